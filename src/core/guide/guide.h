#pragma once

// The programme guide of one account: what is on each live channel, when, and whether a past
// programme can be watched again (catch-up). Listings come from the provider's short guide and
// data table (one channel at a time) and from its XMLTV export (the whole guide, streamed); they
// are kept in a protected file beside the catalog and in memory as compact records.

#include "core/models.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tiravond {

class SecureProfileStore;
namespace guide_store {
class GuideData;
}

// One programme of one channel. Times are epoch seconds (UTC); stop > start always holds for
// programmes the guide hands out.
struct Programme {
    // The guide key of the channel it belongs to (guideKey() of the live item).
    QString channel;
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString description;
    // Not known to be missing from the provider's recordings: the data table says so per
    // programme, other sources leave it to the channel's archive days (canCatchUp()).
    bool archive = false;

    [[nodiscard]] QDateTime startTime() const { return QDateTime::fromSecsSinceEpoch(start, Qt::UTC); }
    [[nodiscard]] QDateTime stopTime() const { return QDateTime::fromSecsSinceEpoch(stop, Qt::UTC); }
    [[nodiscard]] bool isOnAt(qint64 epochSeconds) const { return start <= epochSeconds && epochSeconds < stop; }
    // 0..1 of the programme elapsed at the given time (clamped).
    [[nodiscard]] double progressAt(qint64 epochSeconds) const;

    friend bool operator==(const Programme &, const Programme &) = default;
};

struct NowAndNext {
    std::optional<Programme> now;
    std::optional<Programme> next;
};

// The key under which a live channel's listings are kept: its guide id ("epg_channel_id") when it
// has one, otherwise its stream id marked so that it never equals a guide id. Empty for items
// that are not live.
QString guideKey(const IptvItem &channel);

// The server's time zone from the sign-in reply ("server_info" "timezone", an IANA id such as
// "Europe/London"); UTC when the profile has none or the id is unknown.
QTimeZone serverTimeZone(const IptvProfile &profile);

// True when the programme can be played as catch-up now: the channel keeps an archive, the
// programme has started, and it began within the channel's archive days.
bool canCatchUp(const IptvItem &channel, const Programme &programme, qint64 nowEpochSeconds);

// The two address forms providers answer catch-up on. Path:
// SERVER/timeshift/USER/PASS/MINUTES/YYYY-MM-DD:HH-MM/STREAM_ID.ts; query:
// SERVER/streaming/timeshift.php?username=USER&password=PASS&stream=STREAM_ID&start=YYYY-MM-DD:HH-MM&duration=MINUTES.
// Either way the programme's start is in the server's time zone and its length in whole minutes
// (rounded up, at least 1); ".ts" plays where ".m3u8" may not.
enum class CatchUpForm { Path, Query };

// The programme's catch-up address in one form (user and password encoded as in the stream
// addresses for the path form, as query values for the query form). Empty when the channel
// has no stream id.
QString catchUpAddress(const IptvProfile &profile, const IptvItem &channel, const Programme &programme,
                       CatchUpForm form = CatchUpForm::Path);

// The forms to try for a provider, in order: the one that last played there first (remembered
// for the process by rememberCatchUpForm), then the others, path before query.
QList<CatchUpForm> catchUpForms(const IptvProfile &profile);
void rememberCatchUpForm(const IptvProfile &profile, CatchUpForm form);

// The guide of the signed-in account. Lives as long as the signed-in session (the home screen
// owns it); every call runs on the event loop. Nothing here throws to the caller: a provider
// without a guide, or bad guide data, gives empty listings.
class GuideService : public QObject {
    Q_OBJECT
public:
    // How much of a provider's guide is taken; tests lower them.
    struct Limits {
        // The XMLTV export is read up to this many bytes and programmes; what lies past either
        // is not read (the programmes before it make the guide). Far past the largest real
        // guides (a few hundred thousand programmes), yet bounded in memory: 2 million
        // programmes held some 565 MB.
        qint64 xmltvBytes = kMostXmltvBytes;
        qint64 xmltvProgrammes = kMostXmltvProgrammes;
        // A short listing or data table reply, read whole.
        qint64 listingBytes = kMostListingBytes;
    };
    static constexpr qint64 kMostXmltvBytes = qint64(512) * 1024 * 1024;
    static constexpr qint64 kMostXmltvProgrammes = 1'000'000;
    static constexpr qint64 kMostListingBytes = 64 * 1024 * 1024;

    GuideService(IptvProfile profile, SecureProfileStore &store, QObject *parent = nullptr);
    ~GuideService() override;

    void setLimits(const Limits &limits);
    const Limits &limits() const;

    const IptvProfile &profile() const { return m_profile; }

    // Reads the stored guide of this account (once; later calls return at once). Views may ask
    // before it has finished: they get empty listings, then changed() for each channel.
    QCoro::Task<void> load();

    // What is on now and next, from memory, at once (never waits). When nothing is known for
    // the channel, a short listing is fetched in the background (a few at a time, each channel
    // at most once per few minutes) and changed() tells when it arrives.
    NowAndNext nowAndNext(const IptvItem &channel, qint64 atEpochSeconds);
    NowAndNext nowAndNext(const IptvItem &channel);

    // The programmes kept for the channel, in start order; empty when none (never fetches).
    QList<Programme> cachedSchedule(const IptvItem &channel) const;
    // The channel's schedule over the days the provider lists: from memory when the kept listings
    // reach past now + 1 day, otherwise fetched from the data table first. Empty on any failure.
    QCoro::Task<QList<Programme>> schedule(IptvItem channel);

    // Replaces the whole guide from the provider's XMLTV export, read as it arrives and stored
    // in the account's guide file. progress gets 0..1 (by bytes when the length is known).
    // A guide past limits() is kept up to the limit, and the rest is not fetched.
    // Returns false when the provider has no guide or it could not be read; the guide kept so
    // far then stays. Never throws.
    QCoro::Task<bool> refreshFromXmltv(std::function<void(double)> progress = {});

    // Memory the whole guide holds, in bytes, and how many programmes it has.
    qint64 storedGuideBytes(qint64 *programmes = nullptr) const;

    // Deletes the stored guide of any account (sign-in and sign-out call it).
    static QCoro::Task<void> dropStoredGuide(SecureProfileStore &store);

signals:
    // The listings of one channel (its guideKey()) changed; an empty key means all channels.
    void changed(const QString &channelKey);
    // A guide refresh could not be stored: the disk is full. The guide in memory is unchanged.
    void notSaved();

private:
    struct State;
    void fetchWaiting();
    QCoro::Task<bool> fetchListing(IptvItem channel, bool schedule);
    QCoro::Task<std::shared_ptr<const guide_store::GuideData>> readXmltv(QString tmpPath,
                                                                         std::function<void(double)> progress);

    IptvProfile m_profile;
    std::unique_ptr<State> m_state;
};

} // namespace tiravond
