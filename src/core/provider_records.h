#pragma once

// The provider's records as catalog rows, category maps and episodes: functions of JSON text and
// parsed JSON only, without the network, so the refresh, the fuzz targets and the tests share them.

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace simdjson::dom {
class element;
class object;
} // namespace simdjson::dom

namespace tiravond {

// Category id (as text) to category name, for one refresh.
using CategoryMap = QHash<QString, QString>;

// Writes one provider record as a row of the section's catalog.
using RowMapper = std::function<void(simdjson::dom::object, CompactCatalog::Builder &)>;

// The categories of a category list given as UTF-8 JSON text: empty for malformed JSON or a
// value other than an array; elements without both an id and a name are skipped.
CategoryMap _categoryMap(const QByteArray &json);

// The mapper of a section's records into rows, bound to the profile and the category map (both
// must outlive it): what the records share is worked out once.
RowMapper _rowMapper(MediaKind kind, const IptvProfile &profile, const CategoryMap &categories);

// The episodes listed in a series information reply (empty when it has another shape). The
// episodes may come as an object keyed by season, as an array of seasons (each an array) or as
// one array of episodes; a season not named by its key comes from the episode's "season", else
// its place.
QList<SeriesEpisode> _episodesOf(simdjson::dom::element info, const IptvProfile &profile);

// What a movie or series information reply says of the title beyond its catalog row. Any
// field may be missing: providers send "info" as [] or leave most of it out.
struct TitleDetails {
    QString plot;     // "plot", else "description"
    QString cast;     // "cast", else "actors"
    QString director;
    QString genre;
    QString releaseDate; // "releasedate", "release_date" or "releaseDate", as given
    QString rating;
    // The provider's trailer: a video id or a web address ("youtube_trailer", "trailer").
    QString trailer;
    std::optional<QString> poster; // web addresses only
    QStringList backdrops;         // web addresses only, nulls and others dropped
    std::optional<Millis> duration; // "duration_secs", else "duration" "HH:MM:SS", else minutes
    // The movie file's extension; nullopt when the reply gives none (or null).
    std::optional<QString> containerExtension;

    // The year of the release date ("" when it has none).
    QString year() const;
    friend bool operator==(const TitleDetails &, const TitleDetails &) = default;
};

struct SeasonInfo {
    QString key; // as the episodes name the season
    QString name;
    std::optional<QString> cover;
    friend bool operator==(const SeasonInfo &, const SeasonInfo &) = default;
};

struct SeriesDetails {
    TitleDetails info;
    // The provider's "seasons" that have episodes, in its order, then seasons only the episodes
    // name; built from the episodes when the reply lists none.
    QList<SeasonInfo> seasons;
    QList<SeriesEpisode> episodes;
};

// Movie information ("get_vod_info"): "info" and "movie_data"; a reply of another shape gives
// empty details.
TitleDetails _movieDetailsOf(simdjson::dom::element reply);
// Series information ("get_series_info").
SeriesDetails _seriesDetailsOf(simdjson::dom::element reply, const IptvProfile &profile);
// "HH:MM:SS", "MM:SS" or plain seconds; nullopt for anything else.
std::optional<Millis> _durationOf(const QString &text);

} // namespace tiravond
