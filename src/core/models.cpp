/*
 * Converts media kinds to and from their stored names and derives new items from existing ones.
 * Name lookup runs through the same function that produces the names, so the two directions cannot
 * drift apart.
 */
#include "models.h"

#include <array>

namespace tiravond {

namespace {
// A kind left out of this list would be written under its name but read back as live.
constexpr std::array<MediaKind, 3> kAllKinds{MediaKind::live, MediaKind::movie, MediaKind::series};
}

QString mediaKindName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::live:
        return QStringLiteral("live");
    case MediaKind::movie:
        return QStringLiteral("movie");
    case MediaKind::series:
        return QStringLiteral("series");
    }
    return QStringLiteral("live");
}

MediaKind mediaKindFromName(const QString &name)
{
    for (MediaKind kind : kAllKinds) {
        // The match is exact and case-sensitive: "movie" gives movie, "Movie" falls through to
        // live.
        if (mediaKindName(kind) == name)
            return kind;
    }
    return MediaKind::live;
}

IptvItem IptvItem::copyWith(std::optional<QString> newGroup, std::optional<Millis> newResumePosition,
                            std::optional<Millis> newResumeDuration) const
{
    IptvItem copy = *this;
    if (newGroup)
        copy.group = std::move(newGroup);
    if (newResumePosition)
        copy.resumePosition = newResumePosition;
    if (newResumeDuration)
        copy.resumeDuration = newResumeDuration;
    return copy;
}

IptvItem episodeItem(const IptvItem &series, const SeriesEpisode &episode)
{
    IptvItem item;
    // The id is the episode's own, so episodes of one series stay distinct items in lists that
    // compare kind and id.
    item.id = episode.id;
    item.name = series.name + QStringLiteral(" \u2014 ") + episode.title;
    item.kind = MediaKind::series;
    item.streamUrl = episode.streamUrl;
    item.logoUrl = series.logoUrl;
    item.group = series.group;
    item.subtitles = episode.subtitles;
    return item;
}

} // namespace tiravond
