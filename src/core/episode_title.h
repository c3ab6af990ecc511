#pragma once

#include "core/models.h"

#include <QString>

#include <optional>

namespace tiravond {

// How an episode is named on screen. Providers' episode titles often repeat the series' name
// and carry the season and episode as "S01E02"; cards show that part first so that cutting
// a long title never hides it, and the player names the series once.

struct EpisodeTitle {
    QString code; // "S01E02"; empty when neither the title nor the numbers give one
    QString rest; // the title without the series' name and the code; may be empty
};

// `season` and `episodeNumber` (as the provider lists them) give the code when the title
// holds none.
EpisodeTitle splitEpisodeTitle(const QString &seriesName, const QString &title,
                               const std::optional<QString> &season = std::nullopt,
                               const QString &episodeNumber = QString());

// "S01E02 · Pilot", "S01E02" alone, or the title without the series' name when there is no code.
QString episodeLabel(const EpisodeTitle &title);

// A playable episode (a series item with a stream, named "Series — title"): the series once,
// then its label ("Show — S01E02 · Pilot"). Any other item: its name.
QString playerTitle(const IptvItem &item);
// A card's title: an episode's label first ("S01E02 · Pilot", or "S01E02 · Show" when the
// title holds nothing else); any other item: its name.
QString cardTitle(const IptvItem &item);

} // namespace tiravond
