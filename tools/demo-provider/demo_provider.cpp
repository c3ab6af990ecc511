/*
 * Answers every request of the demo provider by looking at its path and building one
 * loopback::Response. handle picks the branch: media, catch-up and subtitle paths end in
 * liveStream or serveFile, which make the body while it is sent, and the rest goes through answer
 * with byte ranges switched off. Sign-in is checked inside the separate branches against the one
 * demo account. The fail mode acts on the player API alone, so images, media and the XMLTV guide
 * are the same in every mode. Catalog, images and media are borrowed from the caller; only the
 * guide is owned here.
 */
#include "demo_provider.h"

#include "demo_live.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace tiravond::demo {

namespace {

// Size of one piece read from disk and sent. Together with the pause below it sets the slow rate:
// 64 KB every 200 ms is five pieces a second, 320 KB/s, so changing either number changes the
// speed.
constexpr qint64 kFilePiece = 64 * 1024;
// With --slow-media: about 320 KB/s, several times a clip's bit rate, so a clip plays at once
// while its download lasts long enough to be paused.
constexpr int kSlowMediaPauseMs = 200;
// In seconds, to be added to toSecsSinceEpoch values.
constexpr qint64 kDay = 24 * 3600;

// Both comparisons are exact and case-sensitive, so "Demo" is refused.
bool isDemoAccount(const QString &username, const QString &password)
{
    return username == QLatin1String(kDemoUsername) && password == QLatin1String(kDemoPassword);
}

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Any extension other than "ts" and "mkv" is reported as MP4. media() calls this only after
// clipFor has found a clip, so an extension without a clip never gets that far.
QByteArray contentTypeFor(const QString &extension)
{
    if (extension == u"ts")
        return "video/mp2t";
    if (extension == u"mkv")
        return "video/x-matroska";
    return "video/mp4";
}

} // namespace

// catalog and images are kept as references and media as a plain pointer, so all three must
// outlive the provider. media may be null: each lookup tests it first and then answers 404.
DemoProvider::DemoProvider(QByteArray baseUrl, const DemoCatalog &catalog, DemoImages &images, const DemoMedia *media,
                           FailMode fail, bool slowBody, bool slowMedia)
    : m_baseUrl(std::move(baseUrl))
    , m_catalog(catalog)
    , m_images(images)
    , m_media(media)
    , m_fail(fail)
    , m_slowBody(slowBody)
    , m_slowMedia(slowMedia)
{
    // The guide covers as many channels as the catalog has live ones, so the catalog must be
    // complete before the provider is made.
    m_guide = DemoGuide(m_catalog.count(Section::Live));
}

loopback::Response DemoProvider::handle(const loopback::Request &request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return loopback::Response::text(405, "only GET and HEAD\n");
    // value(0) gives an empty string for "/", which matches none of the names below and so falls
    // through to answer().
    const QString first = request.pathSegments().value(0);
    // Media and subtitle files honour byte ranges; every other answer is sent whole.
    if (first == u"live" || first == u"movie" || first == u"series")
        return media(request);
    if (first == u"timeshift")
        return timeshift(request);
    // The query form of catch-up is matched on its whole path, because its first segment is
    // "streaming" and the test above does not see it.
    if (request.decodedPath() == u"/streaming/timeshift.php")
        return timeshiftQuery(request);
    if (first == u"subtitles")
        return subtitles(request);
    loopback::Response response = answer(request);
    // Set here once for everything answer() returns, so a new endpoint added there is sent whole
    // without doing anything itself.
    response.honourRange = false;
    return response;
}

loopback::Response DemoProvider::answer(const loopback::Request &request)
{
    const QString path = request.decodedPath();
    if (path == u"/api/resolve-portal.php")
        return resolvePortal(request);
    if (path == u"/player_api.php")
        return playerApi(request);
    if (path == u"/xmltv.php") {
        // A wrong sign-in gets a plain 403 here, unlike the player API, which answers with a JSON
        // record holding "auth":0.
        if (!isDemoAccount(request.queryValue(QStringLiteral("username")),
                           request.queryValue(QStringLiteral("password"))))
            return loopback::Response::text(403, "forbidden\n");
        return m_guide.xmltv();
    }
    if (request.pathSegments().value(0) == u"images")
        return image(request);
    if (path == u"/")
        return loopback::Response::text(200, "TIRAVOND demo provider: /api/resolve-portal.php, /player_api.php\n");
    return loopback::Response::text(404, "not found\n");
}

// A wrong sign-in is not an error status: the reply keeps its shape and "servers" is an empty
// array.
loopback::Response DemoProvider::resolvePortal(const loopback::Request &request) const
{
    QJsonArray servers;
    if (isDemoAccount(request.queryValue(QStringLiteral("username")), request.queryValue(QStringLiteral("password"))))
        servers.append(QJsonObject{{QStringLiteral("url"), QString::fromLatin1(m_baseUrl)},
                                   {QStringLiteral("name"), QStringLiteral("Demo portal")}});
    return loopback::Response::json(compact(QJsonObject{{QStringLiteral("servers"), servers}}));
}

// Builds the sign-in record anew for each request, so the expiry moves with the clock: 30 days
// ahead normally, 3 days back in Expired mode. An expired account still has "auth" 1; only
// "status" and "exp_date" tell the client.
QByteArray DemoProvider::accountReply() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool expired = m_fail == FailMode::Expired;
    const qint64 expiry = now.toSecsSinceEpoch() + (expired ? -3 * kDay : 30 * kDay);
    const QJsonObject userInfo{
        {QStringLiteral("username"), QString::fromLatin1(kDemoUsername)},
        {QStringLiteral("password"), QString::fromLatin1(kDemoPassword)},
        {QStringLiteral("message"), QStringLiteral("Welcome to the demo provider")},
        {QStringLiteral("auth"), 1},
        {QStringLiteral("status"), expired ? QStringLiteral("Expired") : QStringLiteral("Active")},
        {QStringLiteral("exp_date"), QString::number(expiry)},
        {QStringLiteral("is_trial"), QStringLiteral("0")},
        {QStringLiteral("active_cons"), QStringLiteral("0")},
        {QStringLiteral("created_at"), QString::number(now.toSecsSinceEpoch() - 200 * kDay)},
        {QStringLiteral("max_connections"), QStringLiteral("1")},
        {QStringLiteral("allowed_output_formats"), QJsonArray::fromStringList(m_allowedFormats)},
    };
    const QJsonObject serverInfo{
        {QStringLiteral("url"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QString::fromLatin1(m_baseUrl.mid(m_baseUrl.lastIndexOf(':') + 1))},
        {QStringLiteral("https_port"), QString()},
        {QStringLiteral("server_protocol"), QStringLiteral("http")},
        {QStringLiteral("rtmp_port"), QString()},
        {QStringLiteral("timezone"), QStringLiteral("UTC")},
        {QStringLiteral("timestamp_now"), now.toSecsSinceEpoch()},
        {QStringLiteral("time_now"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
    return compact(QJsonObject{{QStringLiteral("user_info"), userInfo}, {QStringLiteral("server_info"), serverInfo}});
}

// The order of the tests matters. Sign-in comes first, then the account record, then the 500
// answer, so in ServerError mode a client can still sign in and fails only when it asks for the
// catalog.
loopback::Response DemoProvider::playerApi(const loopback::Request &request) const
{
    if (!isDemoAccount(request.queryValue(QStringLiteral("username")), request.queryValue(QStringLiteral("password"))))
        return loopback::Response::json(R"({"user_info":{"auth":0}})");
    const QString action = request.queryValue(QStringLiteral("action"));
    // Providers answer an expired account's every request with its account record.
    if (action.isEmpty() || m_fail == FailMode::Expired)
        return loopback::Response::json(accountReply());
    if (m_fail == FailMode::ServerError)
        return loopback::Response::text(500, "<html><body>500 Internal Server Error</body></html>\n");

    // The item lists get the broken mode through this style and damage a record themselves, as
    // they may be streamed. The replies that are ready as one string go through cut instead.
    const StreamStyle style{m_slowBody, m_fail == FailMode::BrokenJson};
    // Keeps the first half of the bytes in BrokenJson mode, for example 400 of 801, which leaves
    // the outer object unclosed. Categories and guide replies are not passed through it and stay
    // whole.
    const auto cut = [this](QByteArray json) {
        return m_fail == FailMode::BrokenJson ? json.left(json.size() / 2) : json;
    };
    if (action == u"get_live_categories")
        return loopback::Response::json(m_catalog.categories(Section::Live));
    if (action == u"get_vod_categories")
        return loopback::Response::json(m_catalog.categories(Section::Movies));
    if (action == u"get_series_categories")
        return loopback::Response::json(m_catalog.categories(Section::Series));
    if (action == u"get_live_streams")
        return m_catalog.itemList(Section::Live, style);
    if (action == u"get_vod_streams")
        return m_catalog.itemList(Section::Movies, style);
    if (action == u"get_series")
        return m_catalog.itemList(Section::Series, style);
    if (action == u"get_series_info") {
        const auto info = m_catalog.seriesInfo(request.queryValue(QStringLiteral("series_id")));
        // An unknown series gives a well-formed reply with nothing in it, not a 404. In BrokenJson
        // mode this fallback is cut too.
        return loopback::Response::json(cut(info.value_or(R"({"seasons":[],"info":[],"episodes":[]})")));
    }
    if (action == u"get_vod_info") {
        const auto info = m_catalog.vodInfo(request.queryValue(QStringLiteral("vod_id")));
        return loopback::Response::json(cut(info.value_or(R"({"info":[],"movie_data":[]})")));
    }
    if (action == u"get_short_epg")
        return loopback::Response::json(m_guide.shortListing(request.queryValue(QStringLiteral("stream_id")).toInt(),
                                                             request.queryValue(QStringLiteral("limit")).toInt()));
    if (action == u"get_simple_data_table")
        return loopback::Response::json(m_guide.dataTable(request.queryValue(QStringLiteral("stream_id")).toInt()));
    return loopback::Response::json("[]");
}

loopback::Response DemoProvider::image(const loopback::Request &request)
{
    const QStringList segments = request.pathSegments();
    static const QRegularExpression fileName(QStringLiteral("^(\\d+)\\.png$"));
    // value(2) gives an empty string when the path is shorter, so the match can run before the
    // segment count is tested.
    const auto match = fileName.match(segments.value(2));
    if (segments.size() != 3 || !match.hasMatch())
        return loopback::Response::text(404, "no such image\n");
    const QString kind = segments.at(1);
    const QString id = match.captured(1);
    // Backdrops: "movie-backdrop" and "series-backdrop", wide pictures of the title.
    const bool backdrop = kind == u"movie-backdrop" || kind == u"series-backdrop";
    // The last arm also takes every unknown kind. "/images/banner/7.png" is therefore looked up as
    // series 7, and only the test of the kind names below turns it away. A new kind has to be
    // added in both places.
    const auto [section, imageKind] = kind == u"logo" ? std::pair(Section::Live, ImageKind::Logo)
        : kind == u"poster"                           ? std::pair(Section::Movies, ImageKind::Poster)
        : kind == u"movie-backdrop"                   ? std::pair(Section::Movies, ImageKind::Backdrop)
        : kind == u"series-backdrop"                  ? std::pair(Section::Series, ImageKind::Backdrop)
                                                      : std::pair(Section::Series, ImageKind::Cover);
    const auto title = m_catalog.titleOf(section, id);
    if (!title || (kind != u"logo" && kind != u"poster" && kind != u"cover" && !backdrop))
        return loopback::Response::text(404, "no such image\n");
    loopback::Response response;
    // The second argument joins kind and id, such as "movie-backdrop/5", so one id gives a
    // different string for each kind of picture.
    response.body = m_images.png(imageKind, kind + u'/' + id, *title);
    response.headers.emplaceBack("Content-Type", "image/png");
    response.headers.emplaceBack("Cache-Control", "max-age=86400");
    return response;
}

loopback::Response DemoProvider::media(const loopback::Request &request) const
{
    // /live|movie|series/USER/PASS/ID.EXT
    const QStringList segments = request.pathSegments();
    if (segments.size() != 4)
        return loopback::Response::text(404, "not found\n");
    if (!isDemoAccount(segments.at(1), segments.at(2)))
        return loopback::Response::text(403, "forbidden\n");
    if (segments.at(0) == u"live") {
        static const QRegularExpression channelFile(QStringLiteral("^(\\d+)\\.ts$"));
        const auto channel = channelFile.match(segments.at(3));
        // -1 marks a file name that is not digits followed by ".ts"; the next line then skips the
        // lookup.
        const qint64 id = channel.hasMatch() ? channel.captured(1).toLongLong() : -1;
        const QString stream = id >= 0 && m_media ? m_media->liveStreamFor(id) : QString();
        if (stream.isEmpty())
            return loopback::Response::text(404, "no such stream\n");
        // Channels run out of step with each other, as real ones do.
        return liveStream(stream, kLiveStreamSeconds, id * 7919);
    }
    // Only the extension is captured. The number is not looked up, so all movies and episodes with
    // the same extension play the same clip.
    static const QRegularExpression fileName(QStringLiteral("^\\d+\\.(\\w+)$"));
    const auto match = fileName.match(segments.at(3));
    const QString clip = match.hasMatch() && m_media ? m_media->clipFor(match.captured(1)) : QString();
    if (clip.isEmpty())
        return loopback::Response::text(404, "no such stream\n");
    loopback::Response response = serveFile(clip, contentTypeFor(match.captured(1)));
    // Applies to movie and episode clips only; live channels, catch-up and subtitles keep their
    // own pace.
    if (m_slowMedia)
        response.chunkPauseMs = kSlowMediaPauseMs;
    return response;
}

loopback::Response DemoProvider::subtitles(const loopback::Request &request) const
{
    static const QRegularExpression fileName(QStringLiteral("^demo_(\\w+)\\.srt$"));
    // "demo_de.srt" gives "de". A name that does not match, a language without a file and a
    // missing media object all end in the same 404.
    const auto match = fileName.match(request.pathSegments().value(1));
    const QString file = match.hasMatch() && m_media ? m_media->subtitleFor(match.captured(1)) : QString();
    if (file.isEmpty())
        return loopback::Response::text(404, "no such subtitles\n");
    return serveFile(file, "application/x-subrip; charset=utf-8");
}

loopback::Response DemoProvider::timeshift(const loopback::Request &request) const
{
    const QStringList segments = request.pathSegments();
    static const QRegularExpression channelFile(QStringLiteral("^(\\d+)\\.ts$"));
    // Six segments: "timeshift", user, password, minutes, start and file. In Query mode this form
    // answers 404 even when it is well formed, as a provider without it would.
    if (segments.size() != 6 || m_catchUp == CatchUpServing::Query)
        return loopback::Response::text(404, "not found\n");
    const auto channel = channelFile.match(segments.at(5));
    // The path has minutes and start before the channel, while recording() takes the channel
    // first. A file name that does not match is passed on as channel 0.
    return recording(segments.at(1), segments.at(2), channel.hasMatch() ? channel.captured(1).toInt() : 0,
                     segments.at(3), segments.at(4));
}

loopback::Response DemoProvider::timeshiftQuery(const loopback::Request &request) const
{
    if (m_catchUp == CatchUpServing::Path)
        return loopback::Response::text(404, "not found\n");
    bool numeric = false;
    const int channel = request.queryValue(QStringLiteral("stream")).toInt(&numeric);
    return recording(request.queryValue(QStringLiteral("username")), request.queryValue(QStringLiteral("password")),
                     numeric ? channel : 0, request.queryValue(QStringLiteral("duration")),
                     request.queryValue(QStringLiteral("start")));
}

// Both address forms end here, so they share one set of checks. The account is tested first: a
// wrong sign-in gets 403 whatever the other values are.
loopback::Response DemoProvider::recording(const QString &user, const QString &password, int channel,
                                           const QString &minutes, const QString &start) const
{
    static const QRegularExpression startForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}:\\d{2}-\\d{2}$"));
    if (!isDemoAccount(user, password))
        return loopback::Response::text(403, "forbidden\n");
    // toInt gives 0 for text that is not a number, so "abc" and "-5" are both refused. Minutes and
    // start are only validated; they do not change which bytes are sent, nor how many.
    if (minutes.toInt() <= 0 || !startForm.match(start).hasMatch() || DemoGuide::archiveDays(channel) == 0)
        return loopback::Response::text(404, "no such recording\n");
    // The channel's loop stands in for the recording: a file of its own length, seekable.
    const QString stream = m_media ? m_media->liveStreamFor(channel) : QString();
    if (stream.isEmpty())
        return loopback::Response::text(404, "no such recording\n");
    return serveFile(stream, "video/mp2t");
}

loopback::Response serveFile(const QString &path, const QByteArray &contentType)
{
    // Shared because the body source below is called after this function has returned; the file
    // stays open for as long as a copy of that lambda exists. Copies share one read position.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return loopback::Response::text(404, "not found\n");
    loopback::Response response;
    response.headers.emplaceBack("Content-Type", contentType);
    response.headers.emplaceBack("Accept-Ranges", "bytes");
    // Taken once, when the file is opened, so the file must not change while it is being sent.
    response.bodyLength = file->size();
    response.chunkSize = kFilePiece;
    response.bodySource = [file](qint64 offset, qint64 size) {
        // Pieces read in order need no seek: after the first 65536 bytes the position already is
        // the next offset. A range that starts further in seeks once, at its first piece.
        if (file->pos() != offset)
            file->seek(offset);
        return file->read(size);
    };
    return response;
}

} // namespace tiravond::demo
