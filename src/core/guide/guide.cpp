// The guide of the signed-in account: programmes in memory and in the account's guide file,
// filled from the player API one channel at a time and from the XMLTV export as a whole.

#include "core/guide/guide.h"

#include "core/catalog_file.h"
#include "core/errors.h"
#include "core/guarded_task.h"
#include "core/guide/guide_sources.h"
#include "core/guide/guide_store.h"
#include "core/guide/xmltv_reader.h"
#include "core/iptv_repository.h"
#include "core/platform/app_dirs.h"
#include "core/platform/http_client.h"
#include "core/secure_profile_store.h"
#include "core/url_util.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace tiravond {

double Programme::progressAt(qint64 epochSeconds) const
{
    // Keeps the division below from a zero or negative length; such a programme counts as not
    // begun.
    if (stop <= start)
        return 0.0;
    // For a programme from 1000 to 1600, time 1150 gives 150 / 600 = 0.25. Times before the start
    // come out negative and become 0, times past the stop become 1.
    return std::clamp(static_cast<double>(epochSeconds - start) / static_cast<double>(stop - start), 0.0, 1.0);
}

QString guideKey(const IptvItem &channel)
{
    if (channel.kind != MediaKind::live)
        return {};
    // An empty id counts as none; otherwise all such channels would share one key and show each
    // other's listings.
    if (channel.epgChannelId && !channel.epgChannelId->isEmpty())
        return *channel.epgChannelId;
    // A control character never appears in a guide id read from the provider (it is trimmed).
    return channel.id.isEmpty() ? QString() : QStringLiteral("\x01") + channel.id;
}

QTimeZone serverTimeZone(const IptvProfile &profile)
{
    if (profile.serverTimeZone && !profile.serverTimeZone->isEmpty()) {
        // An unknown id makes an invalid zone rather than an exception, so the check below is what
        // leads to UTC.
        const QTimeZone zone(profile.serverTimeZone->toUtf8());
        if (zone.isValid())
            return zone;
    }
    return QTimeZone::utc();
}

bool canCatchUp(const IptvItem &channel, const Programme &programme, qint64 nowEpochSeconds)
{
    // Only the start is tested, so a programme still running qualifies. With 3 archive days the
    // oldest start allowed is 259200 seconds ago, that second included; the cast keeps the product
    // in 64 bits.
    return channel.kind == MediaKind::live && channel.archiveDays > 0 && programme.archive
        && programme.start <= nowEpochSeconds
        && programme.start >= nowEpochSeconds - qint64(channel.archiveDays) * 86400;
}

QString catchUpAddress(const IptvProfile &profile, const IptvItem &channel, const Programme &programme,
                       CatchUpForm form)
{
    if (channel.id.isEmpty() || programme.stop <= programme.start)
        return {};
    // Adding 59 before the division rounds up: 3600 seconds give 60 minutes, 3601 give 61.
    const qint64 minutes = std::max<qint64>(1, (programme.stop - programme.start + 59) / 60);
    // The instant stays the same and only its wall clock changes: 18:00 UTC in July is written
    // 19-00 for a server in Europe/London.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(programme.start, Qt::UTC).toTimeZone(serverTimeZone(profile));
    const QString startText = start.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    if (form == CatchUpForm::Query)
        return withoutTrailingSlash(profile.serverUrl) + QStringLiteral("/streaming/timeshift.php?username=")
            + queryComponent(profile.username) + QStringLiteral("&password=") + queryComponent(profile.password)
            + QStringLiteral("&stream=") + queryComponent(channel.id) + QStringLiteral("&start=") + startText
            + QStringLiteral("&duration=") + QString::number(minutes);
    return withoutTrailingSlash(profile.serverUrl) + QStringLiteral("/timeshift/") + uriComponent(profile.username)
        + QLatin1Char('/') + uriComponent(profile.password) + QLatin1Char('/') + QString::number(minutes)
        + QLatin1Char('/') + startText + QLatin1Char('/') + uriComponent(channel.id) + QStringLiteral(".ts");
}

namespace {
// The form that last played, per provider (its server address), for this process.
QHash<QString, CatchUpForm> &playedForms()
{
    // Built on first use and shared by all services of the process. It has no lock, so it relies
    // on calls staying on the event loop's thread.
    static QHash<QString, CatchUpForm> forms;
    return forms;
}
} // namespace

QList<CatchUpForm> catchUpForms(const IptvProfile &profile)
{
    // The trailing slash is removed here and in rememberCatchUpForm() alike, so both spellings of
    // an address find the same entry. A provider not seen yet gets the path form first.
    const auto played = playedForms().constFind(withoutTrailingSlash(profile.serverUrl));
    if (played != playedForms().constEnd() && *played == CatchUpForm::Query)
        return {CatchUpForm::Query, CatchUpForm::Path};
    return {CatchUpForm::Path, CatchUpForm::Query};
}

void rememberCatchUpForm(const IptvProfile &profile, CatchUpForm form)
{
    playedForms().insert(withoutTrailingSlash(profile.serverUrl), form);
}

namespace {

constexpr Millis kListingLimit{15000};
// The first limit is for opening the export, the second is given anew to each chunk read, so a
// long export is not held to one total time.
constexpr Millis kXmltvHead{60000};
constexpr Millis kXmltvGap{60000};
// The most of the guide read and handled in one step: a step stays near a millisecond, so the
// event loop gets its turn within kBusyMs plus that.
constexpr qint64 kXmltvPieceBytes = 128 * 1024;
constexpr int kShortListingCount = 4;
constexpr int kFetchesAtOnce = 3;
// How long nowAndNext() waits before it asks again for the same channel, whether or not the last
// request brought anything.
constexpr qint64 kRetryAfterSeconds = 300;
constexpr qint64 kScheduleFreshSeconds = 1800;
// Reaching this count empties the whole memo when a new channel arrives, rather than dropping
// single entries.
constexpr qsizetype kMostFetchedChannels = 2000;

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString guideDirectory()
{
    return AppDirs::supportDir();
}

// One file per account, named by a digest of the account so no name or address is on disk.
QString guideFile(const IptvProfile &profile)
{
    // The line break keeps the two parts apart: without it, address "ab" with user "c" and address
    // "a" with user "bc" would share a file.
    const QByteArray account =
        (withoutTrailingSlash(profile.serverUrl) + QLatin1Char('\n') + profile.username).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(account, QCryptographicHash::Sha256).toHex().left(16);
    // dropStoredGuide() finds files by this prefix, so the two must change together.
    return guideDirectory() + QStringLiteral("/tiravond_guide_v1_") + QString::fromLatin1(digest)
        + QStringLiteral(".bin");
}

// The programme on at the given time and the one after it, from programmes in start order.
template<typename StartAt, typename StopAt, typename Make>
NowAndNext pick(qsizetype count, qint64 at, StartAt startAt, StopAt stopAt, Make make)
{
    // The search needs stop times in ascending order too. The stop is exclusive: with programmes
    // 10 to 20 and 20 to 30, time 20 skips the first, so the second is on now.
    NowAndNext result;
    qsizetype low = 0, high = count;
    while (low < high) { // first programme that ends after the time
        const qsizetype middle = low + (high - low) / 2;
        if (stopAt(middle) <= at)
            low = middle + 1;
        else
            high = middle;
    }
    // No programmes at all, or all of them have ended: both fields stay empty.
    if (low >= count)
        return result;
    // When the programme found has not started yet, the time falls in a gap or before the first
    // one, so nothing is on now and that programme is next.
    if (startAt(low) <= at) {
        result.now = make(low);
        if (low + 1 < count)
            result.next = make(low + 1);
    } else {
        result.next = make(low);
    }
    return result;
}

} // namespace

// What the methods share: the whole guide in base, replies for single channels in fetched, and the
// queue of background requests. Listings are looked up by guideKey().
struct GuideService::State {
    explicit State(SecureProfileStore &s) : store(s) {}

    struct Fetched {
        QList<Programme> programmes;
        // When the reply was stored, in epoch seconds; schedule() judges freshness by it.
        qint64 at = 0;
        bool schedule = false; // the data table (several days), not only the short listing
    };

    SecureProfileStore &store;
    HttpClient http;
    Limits limits;
    // Replaced as a whole and never edited in place. Null until a stored guide is read or a
    // refresh succeeds.
    std::shared_ptr<const guide_store::GuideData> base;
    QHash<QString, Fetched> fetched;
    // Time of the last background request per guide key, noted when the channel is queued, so
    // failures count as well.
    QHash<QString, qint64> attempted;
    QList<IptvItem> waiting;
    int running = 0;
    bool loaded = false;
    bool refreshing = false;
};

GuideService::GuideService(IptvProfile profile, SecureProfileStore &store, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_state(std::make_unique<State>(store))
{
    // Goes through the setter so the HTTP client gets the default listing limit too.
    setLimits(Limits{});
}

void GuideService::setLimits(const Limits &limits)
{
    m_state->limits = limits;
    m_state->http.setWholeBodyLimit(limits.listingBytes);
}

const GuideService::Limits &GuideService::limits() const
{
    return m_state->limits;
}

GuideService::~GuideService()
{
    // Requests in flight fail at once; nothing waiting may start one meanwhile.
    m_state->waiting.clear();
    m_state->http.close();
}

QCoro::Task<void> GuideService::load()
{
    if (m_state->loaded)
        co_return;
    // Set before the first await, so a second call made while the file is being read returns at
    // once instead of reading it again.
    m_state->loaded = true;
    const QString path = guideFile(m_profile);
    if (!QFile::exists(path))
        co_return;
    QPointer<GuideService> self(this);
    std::shared_ptr<const guide_store::GuideData> data;
    bool damaged = false;
    try {
        // The service may be destroyed during this await or the next; until self is checked below,
        // only local variables may be used.
        const SecretKey key = co_await m_state->store.keyValueStore()->protection()->fileKey();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            data = co_await guide_store::GuideBuilder::readFile(file, key);
    } catch (const Failure &) {
        damaged = true;
    } catch (const std::exception &) {
        damaged = true;
    }
    if (damaged)
        QFile::remove(path); // a damaged or foreign guide never reads: the next refresh writes anew
    if (!self || !data || m_state->refreshing)
        co_return;
    m_state->base = std::move(data);
    emit changed(QString());
}

NowAndNext GuideService::nowAndNext(const IptvItem &channel)
{
    return nowAndNext(channel, nowSeconds());
}

NowAndNext GuideService::nowAndNext(const IptvItem &channel, qint64 atEpochSeconds)
{
    const QString key = guideKey(channel);
    if (key.isEmpty())
        return {};
    NowAndNext result;
    // A reply fetched for this channel goes before the whole guide.
    if (const auto found = m_state->fetched.constFind(key); found != m_state->fetched.constEnd()) {
        const QList<Programme> &list = found->programmes;
        result = pick(
            list.size(), atEpochSeconds, [&](qsizetype i) { return list.at(i).start; },
            [&](qsizetype i) { return list.at(i).stop; }, [&](qsizetype i) { return list.at(i); });
    }
    // The whole guide is asked only when the fetched reply has nothing on at this time, for
    // instance because its few programmes have all ended.
    if (!result.now && m_state->base) {
        const guide_store::GuideData &data = *m_state->base;
        const auto range = data.find(key);
        if (range.count > 0) {
            NowAndNext fromBase = pick(
                range.count, atEpochSeconds, [&](qsizetype i) { return data.startAt(range.first + i); },
                [&](qsizetype i) { return data.stopAt(range.first + i); },
                [&](qsizetype i) { return data.at(range.first + i); });
            // The sources are not mixed: the whole guide's pair replaces the fetched one if it
            // knows what is on now, or if the fetched one has no next programme. Otherwise the
            // fetched next programme stands.
            if (fromBase.now || !result.next)
                result = std::move(fromBase);
        }
    }
    if (!result.now && !channel.id.isEmpty()) {
        // The retry wait runs on the real clock, not on the time asked about, which may lie in the
        // past or future.
        const qint64 now = nowSeconds();
        // The default lies 301 seconds before zero, so a channel never asked for passes. After an
        // attempt at second 1000, calls up to 1300 are held back and 1301 asks again.
        if (now - m_state->attempted.value(key, -kRetryAfterSeconds - 1) > kRetryAfterSeconds) {
            m_state->attempted.insert(key, now);
            m_state->waiting.append(channel);
            // Starts the request at once if a slot is free; the result returned below does not
            // wait for it.
            fetchWaiting();
        }
    }
    return result;
}

void GuideService::fetchWaiting()
{
    while (m_state->running < kFetchesAtOnce && !m_state->waiting.isEmpty()) {
        // Newest first: the cards asked for last are the ones on screen now.
        IptvItem channel = m_state->waiting.takeLast();
        ++m_state->running;
        // Not awaited by anyone; the next fetch starts only while the service is still there.
        startGuarded(fetchListing(std::move(channel), false), this, warnOnError("Fetching a short listing"), [this] {
            // Runs after a true or a false result alike, since fetchListing() turns a Failure into
            // false; a refused request therefore frees its slot and lets the next one start.
            --m_state->running;
            fetchWaiting();
        });
    }
}

// Takes the channel by value because the coroutine outlives the call that started it. True means a
// usable reply was handled, even if it listed nothing.
QCoro::Task<bool> GuideService::fetchListing(IptvItem channel, bool schedule)
{
    QPointer<GuideService> self(this);
    const QString key = guideKey(channel);
    const QString action = schedule ? QStringLiteral("get_simple_data_table&stream_id=") + queryComponent(channel.id)
                                    : QStringLiteral("get_short_epg&stream_id=") + queryComponent(channel.id)
            + QStringLiteral("&limit=") + QString::number(kShortListingCount);
    HttpResponse response;
    try {
        const QUrl url = _endpoint(m_profile, action);
        response = co_await m_state->http.get(url, kListingLimit);
    } catch (const Failure &) {
        co_return false;
    }
    // self must be tested first: the lines below read the profile and the shared state, which are
    // gone with the service.
    if (!self || response.status < 200 || response.status > 299)
        co_return false;
    QList<Programme> programmes = guide_sources::listingsFromReply(response.body, key, serverTimeZone(m_profile));
    if (!schedule) {
        // The short listing says nothing of the archive: the channel's archive days decide.
        for (Programme &programme : programmes)
            programme.archive = true;
    }
    auto &fetched = m_state->fetched;
    // Replacing an entry does not make the memo grow, so a channel already in it never triggers
    // the clearing.
    if (fetched.size() >= kMostFetchedChannels && !fetched.contains(key))
        fetched.clear(); // a bounded memo: the guide file holds the long-lived part
    // Looked up only after the possible clearing, which would have made an earlier iterator
    // invalid.
    const auto existing = fetched.constFind(key);
    if (!schedule && existing != fetched.constEnd() && existing->schedule && programmes.isEmpty())
        co_return true; // keep the schedule already known
    // An empty reply is stored as well, with its time, and announced like any other.
    fetched.insert(key, State::Fetched{std::move(programmes), nowSeconds(), schedule});
    emit changed(key);
    co_return true;
}

QList<Programme> GuideService::cachedSchedule(const IptvItem &channel) const
{
    const QString key = guideKey(channel);
    if (key.isEmpty())
        return {};
    // Order of preference: a fetched data table, then the whole guide, then a fetched short
    // listing.
    const auto found = m_state->fetched.constFind(key);
    if (found != m_state->fetched.constEnd() && found->schedule)
        return found->programmes;
    QList<Programme> programmes;
    if (m_state->base) {
        const auto range = m_state->base->find(key);
        programmes.reserve(range.count);
        for (qsizetype i = 0; i < range.count; ++i)
            programmes.append(m_state->base->at(range.first + i));
    }
    // Reached with a short listing at most, as a data table was returned above; a few programmes
    // are better than an empty list.
    if (programmes.isEmpty() && found != m_state->fetched.constEnd())
        return found->programmes;
    return programmes;
}

QCoro::Task<QList<Programme>> GuideService::schedule(IptvItem channel)
{
    const QString key = guideKey(channel);
    if (key.isEmpty())
        co_return QList<Programme>{};
    const qint64 now = nowSeconds();
    const auto found = m_state->fetched.constFind(key);
    // A data table younger than 30 minutes is used even if it ends soon, so opening a channel
    // again does not repeat the request.
    if (found != m_state->fetched.constEnd() && found->schedule && now - found->at < kScheduleFreshSeconds)
        co_return found->programmes;
    QList<Programme> kept = cachedSchedule(channel);
    // Only the last programme's stop is looked at: listings that end 25 hours from now are
    // returned without a request, those that end in 23 hours lead to a fetch.
    if (!kept.isEmpty() && kept.constLast().stop > now + 86400)
        co_return kept;
    if (channel.id.isEmpty())
        co_return kept;
    QPointer<GuideService> self(this);
    // The result is not checked: after a failure the cached lookup below returns what was known
    // before.
    co_await fetchListing(channel, true);
    if (!self)
        co_return QList<Programme>{};
    co_return cachedSchedule(channel);
}

QCoro::Task<bool> GuideService::refreshFromXmltv(std::function<void(double)> progress)
{
    // One refresh runs at a time, as both would write the same temporary file. A second caller
    // gets false at once and does not wait for the first.
    if (m_state->refreshing)
        co_return false;
    m_state->refreshing = true;
    QPointer<GuideService> self(this);
    const QString path = guideFile(m_profile);
    // The new guide grows beside the old file, which stays untouched until the rename.
    const QString tmpPath = path + QStringLiteral(".tmp");
    std::shared_ptr<const guide_store::GuideData> data;
    bool diskFull = false;
    try {
        data = co_await readXmltv(tmpPath, std::move(progress));
    } catch (const DiskFullError &) {
        diskFull = true;
    } catch (const Failure &) {
        data.reset();
    } catch (const std::exception &) {
        data.reset();
    }
    // No partial guide stays on the disk, whoever asked for it is still there or not.
    if (!data)
        QFile::remove(tmpPath);
    if (!self)
        co_return false;
    // Cleared on success and failure alike; otherwise no later refresh could start.
    m_state->refreshing = false;
    if (!data) {
        if (diskFull)
            emit notSaved();
        co_return false;
    }
    std::error_code error;
    // This rename replaces an existing file, which QFile::rename() refuses to do. The overload
    // with an error code reports failure there instead of throwing.
    std::filesystem::rename(std::filesystem::path(tmpPath.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        QFile::remove(tmpPath); // the guide still serves from memory; the next refresh writes again
    m_state->base = std::move(data);
    // A later load() must not read the file again over the guide just set.
    m_state->loaded = true;
    // Short listings fetched before are older than the new guide; schedules stay until stale.
    m_state->fetched.removeIf([](const auto &entry) { return !entry.value().schedule; });
    // Channels missing from the new guide may be asked for at once, without waiting out the retry
    // time, since their short listings were just dropped.
    m_state->attempted.clear();
    emit changed(QString());
    co_return true;
}

// A null result means no guide was obtained. The service can vanish at any await, so self is
// tested after each one before a member is used again.
QCoro::Task<std::shared_ptr<const guide_store::GuideData>> GuideService::readXmltv(QString tmpPath,
                                                                                   std::function<void(double)> progress)
{
    QPointer<GuideService> self(this);
    const QUrl url(withoutTrailingSlash(m_profile.serverUrl) + QStringLiteral("/xmltv.php?username=")
                       + queryComponent(m_profile.username) + QStringLiteral("&password=")
                       + queryComponent(m_profile.password),
                   QUrl::StrictMode);
    if (!url.isValid())
        co_return std::shared_ptr<const guide_store::GuideData>{};
    ReplyHandle reply = co_await m_state->http.openStream(url, kXmltvHead);
    if (!self)
        co_return std::shared_ptr<const guide_store::GuideData>{};
    const int status = HttpClient::statusOf(reply.get());
    if (status < 200 || status > 299)
        co_return std::shared_ptr<
            const guide_store::GuideData>{}; // no guide at this provider: nothing to say to the user
    // Without a length header this is 0, and progress is then reported only once, at the end.
    const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();

    const SecretKey key = co_await m_state->store.keyValueStore()->protection()->fileKey();
    if (!self)
        co_return std::shared_ptr<const guide_store::GuideData>{};
    QDir().mkpath(QFileInfo(tmpPath).absolutePath());
    catalog_file::SealingWriter file(tmpPath, key);
    guide_store::GuideBuilder builder;
    // Has the builder write to the file while programmes come in; the writer must therefore
    // outlive that use.
    builder.writeTo(&file);
    // Past either limit the guide ends with the programmes read so far: those are whole, and a
    // partial guide (the first channels of a huge export) serves better than none.
    const Limits limits = m_state->limits;
    bool full = false;
    guide_sources::XmltvReader reader([&builder, &full, &limits](const guide_sources::XmltvReader::Item &item) {
        // The rest of the current piece may still bring programmes after the limit is reached;
        // they are dropped here, and the read loop stops at its next check.
        if (builder.size() >= limits.xmltvProgrammes) {
            full = true;
            return;
        }
        builder.add(item.channel, item.start, item.stop, item.title, item.description, true);
    });

    QByteArray buffer;
    qint64 received = 0;
    QElapsedTimer busy;
    busy.start();
    while (!full) {
        // Caps the last read: with 50 KiB left of the limit, 50 KiB are asked for instead of 128.
        const qint64 room = limits.xmltvBytes - received;
        if (room <= 0)
            break;
        if (!co_await HttpClient::readChunk(reply.get(), kXmltvGap, buffer, std::min(kXmltvPieceBytes, room))) {
            if (!self)
                co_return std::shared_ptr<const guide_store::GuideData>{};
            // With no further chunk to read, the reader decides whether the document is
            // acceptable. If not, everything read is given up, unlike a guide cut at a limit.
            if (!reader.finish())
                co_return std::shared_ptr<const guide_store::GuideData>{};
            break;
        }
        if (!self)
            co_return std::shared_ptr<const guide_store::GuideData>{};
        received += buffer.size();
        // Data the reader rejects also discards the whole guide, so the one kept so far stays in
        // use.
        if (!reader.feed(buffer.constData(), static_cast<std::size_t>(buffer.size())))
            co_return std::shared_ptr<const guide_store::GuideData>{};
        builder.flushFileIfDue();
        if (progress && total > 0)
            progress(std::min(0.99, static_cast<double>(received) / static_cast<double>(total)));
        if (busy.elapsed() >= guide_store::kBusyMs) {
            // A pause of zero length hands control to the event loop so the screen stays
            // responsive. The service may be destroyed meanwhile, hence the check.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return std::shared_ptr<const guide_store::GuideData>{};
            busy.restart();
        }
    }
    reply.reset(); // stops a guide cut at a limit from being fetched any further
    // The builder ends its part while the writer is still open, and the file is closed before this
    // coroutine returns, because the caller then renames it.
    builder.endFile();
    file.close();
    // No test of self follows, because from here on only local variables are used.
    auto data = co_await builder.finish();
    if (progress)
        progress(1.0);
    co_return data;
}

// Counts only the whole guide, not the replies fetched for single channels. The pointer may be
// null; without a guide both numbers are 0.
qint64 GuideService::storedGuideBytes(qint64 *programmes) const
{
    if (programmes)
        *programmes = m_state->base ? m_state->base->size() : 0;
    return m_state->base ? m_state->base->memoryBytes() : 0;
}

QCoro::Task<void> GuideService::dropStoredGuide(SecureProfileStore &)
{
    const QDir directory(guideDirectory());
    // The pattern has no account digest and no file ending, so it covers the files of all accounts
    // and temporary files left by an interrupted refresh.
    const QStringList names = directory.entryList({QStringLiteral("tiravond_guide_v1_*")}, QDir::Files);
    for (const QString &name : names)
        QFile::remove(directory.filePath(name));
    // Nothing is awaited here; this statement is what makes the function a coroutine, as its
    // return type requires.
    co_return;
}

} // namespace tiravond
