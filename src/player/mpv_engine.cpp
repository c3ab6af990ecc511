#include "player/mpv_engine.h"

#include "core/platform/file_space.h"
#include "player/live_buffer_trim.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>

namespace tiravond {

namespace {

// Reply ids below this mark belong to property observation, above it to commands.
constexpr quint64 kFirstCommandReply = 1000;

enum ObservedProperty : quint64 {
    kPause = 1,
    kCoreIdle,
    kPausedForCache,
    kEofReached,
    kTimePos,
    kDuration,
    kCacheTime,
    kVolume,
    kSubText,
    kTrackList,
    kVideoWidth,
    kVideoHeight,
    kCacheState,
};

// Error messages of these modules feed the error notification; of the ffmpeg module only the
// transport failures (they name the host that refused or timed out).
bool isReportedError(const mpv_event_log_message &message)
{
    if (message.log_level != MPV_LOG_LEVEL_ERROR)
        return false;
    const QByteArray prefix(message.prefix);
    // With hwdec "auto" a hardware decoder that cannot start (no such device) logs this, and
    // mpv goes on with software decoding: not a failure of the stream.
    if (prefix == "vd" && QByteArray(message.text).startsWith("Could not open codec"))
        return false;
    // A machine without a sound device plays the picture without sound.
    if (prefix == "cplayer" && QByteArray(message.text).startsWith("Could not open/initialize audio device"))
        return false;
    if (prefix == "file" || prefix == "stream" || prefix == "cplayer" || prefix == "vd" || prefix == "ad")
        return true;
    return prefix == "ffmpeg" && QByteArray(message.text).startsWith("tcp:");
}

// The transport failure a line of ffmpeg's states: the HTTP status ("http: HTTP error 502 Bad
// Gateway", a warning), kNoConnection for a connection that could not be made ("tcp: Connection
// to ... failed: Connection refused"), kHostNotFound ("tcp: Failed to resolve hostname ..."),
// kCertificateRefused ("tls: Peer certificate failed verification"); nothing for other lines.
std::optional<int> transportStatus(const mpv_event_log_message &message)
{
    if (qstrcmp(message.prefix, "ffmpeg") != 0)
        return std::nullopt;
    const QByteArray text(message.text);
    static const QByteArray kHttpError("http: HTTP error ");
    if (text.startsWith(kHttpError)) {
        bool ok = false;
        const int status = text.mid(kHttpError.size()).split(' ').value(0).trimmed().toInt(&ok);
        return ok ? std::optional<int>(status) : std::nullopt;
    }
    if (text.startsWith("tcp:") && text.contains("resolve hostname"))
        return Engine::kHostNotFound;
    if (text.startsWith("tcp:") && text.contains("failed"))
        return Engine::kNoConnection;
    if (text.startsWith("tls:") && text.toLower().contains("certificate"))
        return Engine::kCertificateRefused;
    return std::nullopt;
}

// mpv's own line once the first picture of a file (or after a seek) has been drawn: the
// earliest moment the picture is known to be on screen, which no property or event marks.
bool isFirstPictureLine(const mpv_event_log_message &message)
{
    return qstrcmp(message.prefix, "cplayer") == 0
        && QByteArray(message.text).startsWith("first video frame after restart shown");
}

std::optional<QString> nodeText(const mpv_node_list *map, const char *key)
{
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], key) == 0 && map->values[i].format == MPV_FORMAT_STRING)
            return QString::fromUtf8(map->values[i].u.string);
    }
    return std::nullopt;
}

std::optional<qint64> nodeInt(const mpv_node_list *map, const char *key)
{
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], key) == 0 && map->values[i].format == MPV_FORMAT_INT64)
            return map->values[i].u.int64;
    }
    return std::nullopt;
}

std::optional<double> nodeDouble(const mpv_node_list *map, const char *key)
{
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], key) != 0)
            continue;
        if (map->values[i].format == MPV_FORMAT_DOUBLE)
            return map->values[i].u.double_;
        if (map->values[i].format == MPV_FORMAT_INT64)
            return double(map->values[i].u.int64);
    }
    return std::nullopt;
}

const mpv_node *nodeMember(const mpv_node_list *map, const char *key)
{
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], key) == 0)
            return &map->values[i];
    }
    return nullptr;
}

// A per-file option's value in mpv's quoted form, so commas, quotes and equal signs in it
// (a folder's name) stay part of it.
QString quotedOptionValue(const QString &value)
{
    return QStringLiteral("%%1%%2").arg(value.toUtf8().size()).arg(value);
}

// The cache state is looked at no more often than this: it changes with every packet.
constexpr qint64 kCacheLookMs = 250;

void setOption(mpv_handle *handle, const char *name, const char *value)
{
    const int error = mpv_set_option_string(handle, name, value);
    if (error < 0)
        throw EngineError(error, QStringLiteral("option %1: %2").arg(QString::fromUtf8(name),
                                                                     QString::fromUtf8(mpv_error_string(error))));
}

} // namespace

MpvEngine::MpvEngine(Options options, QObject *parent)
    : Engine(parent)
    , m_renderReady(options.video != VideoOutput::Render)
{
    // mpv parses numbers with the C locale and refuses to start under another one.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *raw = mpv_create();
    if (!raw)
        throw EngineError(MPV_ERROR_NOMEM, QStringLiteral("mpv_create failed"));
    m_handle = std::shared_ptr<mpv_handle>(raw, [](mpv_handle *h) { mpv_terminate_destroy(h); });

    mpv_handle *h = m_handle.get();
    setOption(h, "config", "no");
    setOption(h, "terminal", "no");
    setOption(h, "load-scripts", "no");
    setOption(h, "osc", "no");
    setOption(h, "input-default-bindings", "no");
    setOption(h, "input-vo-keyboard", "no");
    setOption(h, "idle", "yes");
    // A failed open must not hand the address to an external downloader, which would make
    // requests of its own without our headers.
    setOption(h, "ytdl", "no");
    // Entries of a playlist fetched from the network may not point at local files or at
    // mpv's internal protocols.
    setOption(h, "load-unsafe-playlists", "no");
    // Stream addresses carry the account's password: a server whose certificate does not
    // check out gets no request (libmpv's default is not to check).
    setOption(h, "tls-verify", "yes");
    if (!options.tlsCaFile.isEmpty())
        setOption(h, "tls-ca-file", options.tlsCaFile.toUtf8().constData());
    setOption(h, "keep-open", "yes");
    // A time-shift buffer's file stays visible in its folder while in use, so the part behind
    // the span can be given back to the disk; it is deleted when the stream closes.
    setOption(h, "cache-unlink-files", "whendone");
    setOption(h, "network-timeout", "5");
    // The page draws subtitles itself from sub-text.
    setOption(h, "sub-visibility", "no");
    if (options.video == VideoOutput::Render) {
        setOption(h, "vo", "libmpv");
        setOption(h, "hwdec", "auto");
        setOption(h, "vid", "auto");
        // The video item draws into the whole window and places the picture on its own
        // rectangle through mpv's scale and pan, which apply to a picture kept in aspect.
        setOption(h, "keepaspect", "yes");
    } else {
        setOption(h, "vo", "null");
    }
    if (!options.audio)
        setOption(h, "ao", "null");

    const int initError = mpv_initialize(h);
    if (initError < 0)
        throw EngineError(initError, QStringLiteral("mpv_initialize failed"));
    // Verbose, for the player's own line that a file's first picture is on screen; the error
    // notification still takes errors only.
    mpv_request_log_messages(h, "v");

    mpv_observe_property(h, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kCoreIdle, "core-idle", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kSubText, "sub-text", MPV_FORMAT_STRING);
    mpv_observe_property(h, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(h, kVideoWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(h, kVideoHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(h, kCacheState, "demuxer-cache-state", MPV_FORMAT_NODE);

    mpv_set_wakeup_callback(h, &MpvEngine::onWakeup, this);
}

MpvEngine::~MpvEngine()
{
    release();
}

void MpvEngine::onWakeup(void *context)
{
    // Called on one of mpv's threads: only post a call to the event loop, at most one at a time.
    auto *self = static_cast<MpvEngine *>(context);
    if (!self->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(self, &MpvEngine::drainEvents, Qt::QueuedConnection);
}

void MpvEngine::drainEvents()
{
    m_drainPosted = false;
    // A slot reached from an event may release the engine: keep the handle alive for this loop.
    const std::shared_ptr<mpv_handle> handle = m_handle;
    while (handle && !isReleased()) {
        const mpv_event *event = mpv_wait_event(handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvEngine::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        // Lines that arrive after a newer file was requested belong to the file being
        // replaced: the page has already moved on from it.
        if (m_loadsRequested > 0)
            break;
        if (const auto status = transportStatus(*message))
            reportTransportFailure(*status);
        if (isReportedError(*message)) {
            reportError(QString::fromUtf8(message->text).trimmed());
        } else if (isFirstPictureLine(*message)) {
            const bool first = std::exchange(m_awaitingPicture, false);
            if (!isReleased() && first)
                emit firstPictureShown();
            if (!isReleased())
                emit pictureRestarted();
        }
        break;
    }
    case MPV_EVENT_START_FILE:
        if (m_loadsRequested > 0)
            --m_loadsRequested;
        m_awaitingPicture = true;
        m_fileLoaded = false;
        m_bufferFile.clear();
        updateLiveBuffer({});
        m_eofReached = false;
        recomputePlaying();
        updateBuffering(true);
        break;
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        recomputePlaying();
        break;
    case MPV_EVENT_END_FILE:
        m_fileLoaded = false;
        recomputePlaying();
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        complete(event.reply_userdata, event.error);
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        handleProperty(event.reply_userdata, property->name, property->format, property->data);
        break;
    }
    default:
        break;
    }
}

void MpvEngine::handleProperty(quint64 id, const char *, int format, void *data)
{
    const bool known = format != MPV_FORMAT_NONE && data;
    const auto flag = [&] { return known && format == MPV_FORMAT_FLAG && *static_cast<int *>(data) != 0; };
    const auto number = [&]() -> std::optional<double> {
        if (known && format == MPV_FORMAT_DOUBLE)
            return *static_cast<double *>(data);
        return std::nullopt;
    };
    switch (id) {
    case kPause:
        m_paused = flag();
        recomputePlaying();
        break;
    case kEofReached: {
        const bool reached = flag();
        const bool news = reached && !m_eofReached && m_fileLoaded && m_loadsRequested == 0;
        m_eofReached = reached;
        recomputePlaying();
        if (news)
            reportEndReached();
        break;
    }
    case kCoreIdle:
    case kPausedForCache:
        // Each of the two moves the buffering flag when it changes; the later change wins.
        // Changes of a file being replaced say nothing about the next one.
        if (known && m_loadsRequested == 0)
            updateBuffering(flag());
        break;
    case kTimePos:
        updatePosition(number());
        break;
    case kDuration:
        updateDuration(number());
        break;
    case kCacheTime:
        updateCacheTime(number());
        break;
    case kVolume:
        if (const auto volume = number())
            updateVolume(*volume);
        break;
    case kSubText:
        updateSubText(known && format == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<char **>(data))
                                                           : QString());
        break;
    case kVideoWidth:
    case kVideoHeight: {
        const int value = known && format == MPV_FORMAT_INT64 ? int(*static_cast<int64_t *>(data)) : 0;
        // The last picture stays on screen while the next file opens: it keeps its size until
        // the next file has one, instead of being stretched over the window meanwhile.
        if (value == 0 && (id == kVideoWidth ? videoWidth() : videoHeight()) > 0)
            break;
        if (id == kVideoWidth)
            updateVideoSize(value, videoHeight());
        else
            updateVideoSize(videoWidth(), value);
        break;
    }
    case kTrackList:
        readTrackList(known && format == MPV_FORMAT_NODE ? static_cast<mpv_node *>(data) : nullptr);
        break;
    case kCacheState:
        if (m_trim && m_loadsRequested == 0)
            readCacheState(known && format == MPV_FORMAT_NODE ? static_cast<mpv_node *>(data) : nullptr);
        break;
    default:
        break;
    }
}

void MpvEngine::readTrackList(const mpv_node *node)
{
    QList<EngineTrack> audio;
    QList<EngineTrack> subtitles;
    if (node && node->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < node->u.list->num; ++i) {
            const mpv_node &entry = node->u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            const mpv_node_list *map = entry.u.list;
            const auto type = nodeText(map, "type");
            const auto id = nodeInt(map, "id");
            if (!type || !id)
                continue;
            EngineTrack track{QString::number(*id), nodeText(map, "title"), nodeText(map, "lang")};
            if (*type == QLatin1String("audio"))
                audio.append(track);
            else if (*type == QLatin1String("sub"))
                subtitles.append(track);
        }
    }
    updateTracks(std::move(audio), std::move(subtitles));
}

void MpvEngine::readCacheState(const mpv_node *node)
{
    if (!node || node->format != MPV_FORMAT_NODE_MAP) {
        updateLiveBuffer({});
        return;
    }
    if (m_cacheLook.isValid() && m_cacheLook.elapsed() < kCacheLookMs)
        return;
    m_cacheLook.start();
    const mpv_node_list *map = node->u.list;
    // The seekable range the position is in (the last one while it is unknown).
    std::optional<double> rangeStart;
    std::optional<double> rangeEnd;
    const mpv_node *ranges = nodeMember(map, "seekable-ranges");
    if (ranges && ranges->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < ranges->u.list->num; ++i) {
            const mpv_node &range = ranges->u.list->values[i];
            if (range.format != MPV_FORMAT_NODE_MAP)
                continue;
            const auto start = nodeDouble(range.u.list, "start");
            const auto end = nodeDouble(range.u.list, "end");
            if (!start || !end)
                continue;
            rangeStart = start;
            rangeEnd = end;
            if (position() && *position() >= *start && *position() <= *end)
                break;
        }
    }
    if (!rangeStart || !rangeEnd) {
        updateLiveBuffer({});
        return;
    }
    LiveBufferTrim::Observation seen;
    seen.edge = *rangeEnd;
    seen.seekableStart = *rangeStart;
    seen.position = position();
    seen.fileBytes = nodeInt(map, "file-cache-bytes").value_or(0);
    seen.memoryBytes = nodeInt(map, "total-bytes").value_or(0);
    const LiveBufferTrim::Step step = m_trim->observe(seen);
    if (step.releaseUpTo) {
        const QString file = bufferFile();
        if (!file.isEmpty())
            FileSpace::releaseRange(file, 0, *step.releaseUpTo);
    }
    if (step.backBytes && m_handle) {
        int64_t bytes = *step.backBytes;
        mpv_set_property_async(m_handle.get(), 0, "demuxer-max-back-bytes", MPV_FORMAT_INT64, &bytes);
    }
    updateLiveBuffer({m_trim->start(seen.edge, seen.seekableStart), seen.edge,
                      FileSpace::allocatedBytes(liveBufferConfig().folder)});
}

QString MpvEngine::bufferFile()
{
    if (m_bufferFile.isEmpty()) {
        const QFileInfoList files = QDir(liveBufferConfig().folder)
                                        .entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Time);
        if (!files.isEmpty())
            m_bufferFile = files.first().filePath();
    }
    return m_bufferFile;
}

QCoro::Task<bool> MpvEngine::setStreamRecord(QString path)
{
    const int error = co_await setPropertyText("stream-record", path);
    co_return error >= 0;
}

// Playing means: a file has loaded, it is not paused and it has not reached its end. A file
// that is still opening does not count, so an open failure's error arrives while not playing.
void MpvEngine::recomputePlaying()
{
    updatePlaying(m_fileLoaded && !m_paused && !m_eofReached);
}

std::pair<quint64, MpvEngine::Reply> MpvEngine::newPending()
{
    const quint64 id = kFirstCommandReply + m_nextReplyId++;
    auto pending = std::make_shared<Pending>();
    m_pending.insert(id, pending);
    return {id, Reply{pending}};
}

MpvEngine::Reply MpvEngine::failed(int error)
{
    auto pending = std::make_shared<Pending>();
    pending->done = true;
    pending->error = error;
    return Reply{pending};
}

void MpvEngine::complete(quint64 id, int error)
{
    const auto pending = m_pending.take(id);
    if (!pending)
        return;
    pending->done = true;
    pending->error = error;
    // Resume from the event loop, never from inside the drain loop or release().
    if (const auto waiter = std::exchange(pending->waiter, {}))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

void MpvEngine::check(int error, const char *what)
{
    if (error < 0)
        throw EngineError(error, QString::fromLatin1(what) + QLatin1String(": ") + QString::fromUtf8(mpv_error_string(error)));
}

MpvEngine::Reply MpvEngine::command(const QStringList &args)
{
    if (!m_handle)
        return failed(MPV_ERROR_UNINITIALIZED);
    QList<QByteArray> utf8;
    for (const QString &arg : args)
        utf8.append(arg.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &arg : utf8)
        argv.push_back(arg.constData());
    argv.push_back(nullptr);
    auto [id, reply] = newPending();
    const int error = mpv_command_async(m_handle.get(), id, argv.data());
    if (error < 0) {
        m_pending.remove(id);
        return failed(error);
    }
    return reply;
}

MpvEngine::Reply MpvEngine::setPropertyText(const char *name, const QString &value)
{
    if (!m_handle)
        return failed(MPV_ERROR_UNINITIALIZED);
    const QByteArray utf8 = value.toUtf8();
    const char *data = utf8.constData();
    auto [id, reply] = newPending();
    const int error = mpv_set_property_async(m_handle.get(), id, name, MPV_FORMAT_STRING, &data);
    if (error < 0) {
        m_pending.remove(id);
        return failed(error);
    }
    return reply;
}

MpvEngine::Reply MpvEngine::setPropertyDouble(const char *name, double value)
{
    if (!m_handle)
        return failed(MPV_ERROR_UNINITIALIZED);
    auto [id, reply] = newPending();
    const int error = mpv_set_property_async(m_handle.get(), id, name, MPV_FORMAT_DOUBLE, &value);
    if (error < 0) {
        m_pending.remove(id);
        return failed(error);
    }
    return reply;
}

MpvEngine::Reply MpvEngine::renderReadiness()
{
    if (m_renderReady || !m_handle)
        return failed(m_handle ? 0 : MPV_ERROR_UNINITIALIZED);
    auto [id, reply] = newPending();
    m_renderWaits.append(id);
    return reply;
}

void MpvEngine::renderContextReady()
{
    if (m_renderReady)
        return;
    m_renderReady = true;
    for (const quint64 id : std::exchange(m_renderWaits, {}))
        complete(id, 0);
}

namespace {

// mpv's header option is a comma-separated list: a comma inside a line would split it. The
// User-Agent (a browser's holds commas) goes in its own option instead, its length-prefixed
// form ("%N%text") taking the text as it is.
QString headerOption(const QStringList &headerLines)
{
    static const QString kUserAgent = QStringLiteral("User-Agent: ");
    QStringList fields;
    QString userAgent;
    for (const QString &line : headerLines) {
        if (line.startsWith(kUserAgent, Qt::CaseInsensitive)) {
            userAgent = line.mid(kUserAgent.size());
            continue;
        }
        if (line.contains(QLatin1Char(',')) || line.contains(QLatin1Char('"')))
            throw EngineError(MPV_ERROR_INVALID_PARAMETER, QString::fromLatin1("unsupported header line"));
        fields.append(line);
    }
    QString option = QString::fromLatin1("http-header-fields=\"%1\"").arg(fields.join(QLatin1Char(',')));
    if (!userAgent.isEmpty())
        option += QStringLiteral(",user-agent=%") + QString::number(userAgent.toUtf8().size()) +
                  QLatin1Char('%') + userAgent;
    return option;
}

// For a live stream, per file: a transport stream names its programmes and codecs in its first
// packets, so the stream analysis stops after a tenth of a second and 64 KiB instead of reading
// up to five seconds ahead, and the picture starts at the first keyframe. The decoder runs two
// frame threads instead of one per core: each extra thread holds back one more frame before
// the first comes out, and a live stream delivers frames only as fast as they are shown (16
// threads cost 0.6 s at 25 frames per second); two keep up with high-definition broadcasts.
// A live edge has little in hand, so a short underrun resumes after 0.3 s of data rather than a
// full second.
const QString kLiveOptions = QStringLiteral(
    "demuxer-lavf-analyzeduration=0.1,demuxer-lavf-probesize=65536,vd-lavc-threads=2,cache-pause-wait=0.3");

// The engine's bookkeeping of a stream's packets in memory, about 17 KB a second for a
// standard-definition channel; the buffer then sets it to what the stream needs.
constexpr qint64 kInitialBackBytesPerSecond = 48 * 1024;

void throwIfGone(const QPointer<MpvEngine> &engine)
{
    if (!engine || engine->isReleased())
        throw EngineError(MPV_ERROR_UNINITIALIZED, QString::fromLatin1("released"));
}

} // namespace

QCoro::Task<void> MpvEngine::open(QString url, QStringList headerLines, bool live, std::optional<double> startSeconds)
{
    QString options = headerOption(headerLines);
    if (live)
        options += QLatin1Char(',') + kLiveOptions;
    // An offline file plays as the one file it is: a "movie" whose bytes are a playlist or an
    // EDL must not make the engine open other local files or addresses.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        options += QLatin1String(",access-references=no");
    if (startSeconds)
        options += QStringLiteral(",start=") + QString::number(std::max(0.0, *startSeconds), 'f', 3);
    // A live stream with a time-shift buffer: its past goes to a file of the engine's cache in
    // the buffer's folder, read ahead no further than the span (a long pause stops reading).
    const LiveBufferConfig buffer = liveBufferConfig();
    const bool buffered = live && buffer.enabled() && QDir().mkpath(buffer.folder);
    if (buffered) {
        const qint64 spanSeconds = std::max<qint64>(1, buffer.span.count() / 1000);
        options += QStringLiteral(",cache=yes,cache-on-disk=yes,cache-dir=") + quotedOptionValue(buffer.folder)
            + QStringLiteral(",cache-secs=%1,demuxer-max-back-bytes=%2")
                  .arg(spanSeconds)
                  .arg(std::max<qint64>(4 << 20, spanSeconds * kInitialBackBytesPerSecond));
    }
    const QStringList load{QString::fromLatin1("loadfile"), url, QString::fromLatin1("replace"), options};
    QPointer<MpvEngine> self(this);
    // With vo=libmpv the video output needs the render context before the first frame.
    const int ready = co_await renderReadiness();
    check(ready, "render context");
    throwIfGone(self);
    ++m_loadsRequested;
    if (buffered)
        m_trim = std::make_unique<LiveBufferTrim>(buffer.span);
    else
        m_trim.reset();
    m_cacheLook.invalidate();
    // What played so far is being replaced: until the new file reports, it neither plays
    // nor is done buffering (the session reads this once the load is taken).
    m_fileLoaded = false;
    recomputePlaying();
    updateBuffering(true);
    const int loaded = co_await command(load);
    if (loaded < 0 && self && m_loadsRequested > 0)
        --m_loadsRequested; // refused: no start-file event will come for it
    check(loaded, "loadfile");
    throwIfGone(self);
    const int unpaused = co_await setPropertyText("pause", QString::fromLatin1("no"));
    check(unpaused, "pause");
}

QCoro::Task<void> MpvEngine::setVolume(double volume)
{
    const int error = co_await setPropertyDouble("volume", volume);
    check(error, "volume");
}

QCoro::Task<void> MpvEngine::seek(double seconds)
{
    // Built before the wait: g++ 12 miscompiles a braced list inside a co_await expression.
    const QStringList args{QString::fromLatin1("seek"), QString::number(seconds, 'f', 4),
                           QString::fromLatin1("absolute")};
    const int error = co_await command(args);
    check(error, "seek");
}

QCoro::Task<void> MpvEngine::setPaused(bool paused)
{
    const QString value = paused ? QString::fromLatin1("yes") : QString::fromLatin1("no");
    const int error = co_await setPropertyText("pause", value);
    check(error, "pause");
}

QCoro::Task<void> MpvEngine::selectAudio(QString id)
{
    const int error = co_await setPropertyText("aid", id);
    check(error, "aid");
}

QCoro::Task<void> MpvEngine::selectSubtitle(QString id)
{
    const int error = co_await setPropertyText("sid", id);
    check(error, "sid");
}

QCoro::Task<void> MpvEngine::addSubtitle(QString url, QString title, QString language)
{
    // Asynchronous: the file is downloaded by mpv and the event loop keeps running meanwhile.
    const QStringList args{QString::fromLatin1("sub-add"), url, QString::fromLatin1("select"), title, language};
    const int error = co_await command(args);
    check(error, "sub-add");
}

QString MpvEngine::propertyText(const char *name) const
{
    if (!m_handle)
        return {};
    char *value = mpv_get_property_string(m_handle.get(), name);
    const QString text = value ? QString::fromUtf8(value) : QString();
    mpv_free(value);
    return text;
}

void MpvEngine::release()
{
    if (isReleased())
        return;
    markReleased();
    if (m_handle) {
        mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
        // The renderer may hold the handle a little longer: stop playback now.
        const char *stop[] = {"stop", nullptr};
        mpv_command_async(m_handle.get(), 0, stop);
        m_handle.reset();
    }
    m_renderWaits.clear();
    const auto pending = std::exchange(m_pending, {});
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        it.value()->done = true;
        it.value()->error = MPV_ERROR_UNINITIALIZED;
        if (const auto waiter = std::exchange(it.value()->waiter, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); },
                                      Qt::QueuedConnection);
    }
}

} // namespace tiravond
