#pragma once

#include "core/errors.h"
#include "core/user_agent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace tiravond {

// The three sections, in this order; the order matters for name lookup.
enum class MediaKind { live, movie, series };

QString mediaKindName(MediaKind kind);
// Looks a stored name up over the three kinds in order; unknown names read as live.
MediaKind mediaKindFromName(const QString &name);

struct SubtitleTrack {
    QString label;
    QString url;

    friend bool operator==(const SubtitleTrack &, const SubtitleTrack &) = default;
};

using Millis = std::chrono::milliseconds;

// One catalog entry. A value: a changed item is a copy made with copyWith().
struct IptvItem {
    QString id;
    QString name;
    MediaKind kind = MediaKind::live;
    std::optional<QString> streamUrl;
    // A personal-list entry whose address held the account's user name or password, as it is
    // stored: the address with them left out (account_address.h). The address is formed from it
    // with the signed-in account when the list is read; without one the entry has no streamUrl.
    std::optional<QString> streamTemplate;
    std::optional<QString> logoUrl;
    std::optional<QString> group;
    std::optional<QString> description;
    std::optional<QString> rating;
    // Implicitly shared: copies share one list, never modified after construction.
    QList<SubtitleTrack> subtitles;
    std::optional<Millis> resumePosition;
    std::optional<Millis> resumeDuration;
    // Live channels: the id the programme guide lists the channel under, and how many days of
    // past programmes the provider keeps for catch-up (0: none).
    std::optional<QString> epgChannelId;
    int archiveDays = 0;
    // Live channels: the number the provider gives the channel ("7", "101A"), shown and dialled in
    // the player.
    std::optional<QString> channelNumber;

    // Sets the given fields; an absent argument keeps the existing value (never clears).
    [[nodiscard]] IptvItem copyWith(std::optional<QString> newGroup = std::nullopt,
                                    std::optional<Millis> newResumePosition = std::nullopt,
                                    std::optional<Millis> newResumeDuration = std::nullopt) const;

    // Item identity: same kind and same id; no other field takes part.
    [[nodiscard]] bool sameItemAs(const IptvItem &other) const { return kind == other.kind && id == other.id; }

    friend bool operator==(const IptvItem &, const IptvItem &) = default;
};

struct SeriesEpisode {
    QString id;
    QString title;
    QString streamUrl;
    std::optional<QString> season;
    QString episodeNumber;
    QList<SubtitleTrack> subtitles;
    // What the reply tells of the episode itself, when it does.
    std::optional<Millis> duration;
    QString plot;
    std::optional<QString> thumbnail;

    friend bool operator==(const SeriesEpisode &, const SeriesEpisode &) = default;
};

// Only Qt containers, strings and optionals of them: safe to move in memory, so large lists
// (a catalog holds 100k+ items) grow by reallocation instead of moving item by item.
} // namespace tiravond
Q_DECLARE_TYPEINFO(tiravond::SubtitleTrack, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tiravond::IptvItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tiravond::SeriesEpisode, Q_RELOCATABLE_TYPE);
namespace tiravond {

// An episode as a playable item of kind series (it has a stream address, unlike a series entry).
IptvItem episodeItem(const IptvItem &series, const SeriesEpisode &episode);

struct IptvProfile {
    QString serverUrl;
    QString username;
    QString password;
    std::optional<QString> displayUsername;
    std::optional<QString> playlistUrl;
    std::optional<QDateTime> expiresAt;
    // The provider's time zone (an IANA id) from the sign-in reply, when it gave one.
    std::optional<QString> serverTimeZone;
    // The stream formats the account may use ("ts", "m3u8"), from the sign-in reply; empty
    // when it named none.
    QStringList allowedOutputFormats;
    // Not part of the account record: kept beside it for the account, so it outlives a sign-out
    // (SecureProfileStore::readUserAgent). read() fills it in.
    UserAgentSetting userAgent;

    [[nodiscard]] bool isComplete() const { return !username.isEmpty() && !password.isEmpty(); }

    friend bool operator==(const IptvProfile &, const IptvProfile &) = default;
};

} // namespace tiravond
