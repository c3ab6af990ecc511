/*
 * Plays small generated clips through the real mpv engine, served by a local HTTP or HTTPS server
 * that records each request. initTestCase makes the media and registers the routes once; the tests
 * then open addresses either on an engine directly or through a DesktopPlayerPage whose services
 * are told to build that engine. Results arrive through the event loop, so tests wait for engine
 * state or signals and then look at what the server was asked. The directory, the server and its
 * request log are shared by all tests, so a test that depends on the log clears it first or uses a
 * path or server of its own.
 */
#include "core/platform/http_client.h"
#include "player/mpv_engine.h"
#include "player/playback_address.h"
#include "player_fixture.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Generous: a loaded CI machine decodes slowly; nothing waits this long when all is well.
constexpr int kEngineWaitMs = 15000;

// The User-Agent has to stay first: theFourHeadersArrive replaces it by index.
const QStringList kHeaders{"User-Agent: VLC/3.0.20", "Accept: */*", "Connection: keep-alive", "Icy-MetaData: 1"};

// Gives an empty array when the file cannot be opened, so a missing clip would be served as an
// empty body and show up as a playback failure.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs in dir, so the arguments can use bare file names. It blocks for up to a minute and returns
// false if the program cannot start, takes longer or exits with an error.
bool ffmpeg(const QString &dir, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Makes an engine that accepts the HTTPS test server, by naming that server's certificate as its
// authority. It returns the base type and takes no arguments, so its address can serve directly as
// the makeEngine service.
std::unique_ptr<Engine> trustingEngine()
{
    MpvEngine::Options options{MpvEngine::VideoOutput::None, false};
    options.tlsCaFile = TestHttpServer::certificatePath();
    return std::make_unique<MpvEngine>(options);
}

TestReply media(const QByteArray &body, const QByteArray &type)
{
    TestReply reply;
    reply.body = body;
    reply.headers = {{"Content-Type", type}};
    return reply;
}

} // namespace

class TestMpvEngine : public QObject {
    Q_OBJECT

private:
    // Clips, playlists and subtitles are written here and removed together with the test object.
    QTemporaryDir m_dir;
    TestHttpServer m_server;

    std::unique_ptr<MpvEngine> headless()
    {
        return std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::None, false});
    }

private slots:
    // A skip or a failed check here keeps all the tests from running, since each one relies on the
    // clips or routes made below.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        const QString d = m_dir.path();
        QFile srt(m_dir.filePath("embedded.srt"));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        // The cue spans the whole two-second clip, so a seek to 0.5 or 0.6 lands inside it. The
        // external file uses the same times with other words, which tells the two tracks apart.
        srt.write("1\n00:00:00,000 --> 00:00:02,000\nHello embedded\n");
        // Closing flushes the text to disk before ffmpeg reads it.
        srt.close();
        QFile external(m_dir.filePath("external.srt"));
        QVERIFY(external.open(QIODevice::WriteOnly));
        external.write("1\n00:00:00,000 --> 00:00:02,000\nHello external\n");
        external.close();

        // Two seconds of video without sound. The tests ask for a duration above 1.5 rather than
        // exactly 2, which leaves room for container rounding.
        QVERIFY(ffmpeg(d, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "2", "-c:v", "mpeg2video",
                           "-f", "mpegts", "clip.ts"}));
        // Inputs 0 to 3 are the picture, two tones and the subtitle file. The maps put them in
        // that order, so the 880 Hz tone becomes the second audio track, the one titled
        // Commentary. The generated sources have no end of their own; -t 2 stops them.
        QVERIFY(ffmpeg(d, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i",
                           "sine=frequency=440", "-f", "lavfi", "-i", "sine=frequency=880", "-i", "embedded.srt",
                           "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-t", "2", "-c:v", "mpeg4",
                           "-c:a", "mp2", "-c:s", "srt", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1",
                           "language=fra", "-metadata:s:a:1", "title=Commentary", "-metadata:s:s:0",
                           "language=eng", "multi.mkv"}));
        // Cuts the same clip into segments without encoding it again. A list size of 0 keeps every
        // segment in the playlist, and their bare names resolve beside 7.m3u8 on the server, where
        // the loop below registers them.
        QVERIFY(ffmpeg(d, {"-i", "clip.ts", "-c", "copy", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                           "-hls_segment_filename", "7_%d.ts", "7.m3u8"}));

        m_server.route("/movie/u/p/clip.ts", media(readFile(m_dir.filePath("clip.ts")), "video/mp2t"));
        m_server.route("/movie/u/p/multi.mkv", media(readFile(m_dir.filePath("multi.mkv")), "video/x-matroska"));
        m_server.route("/subs/external.srt", media(readFile(m_dir.filePath("external.srt")), "application/x-subrip"));
        // The first address tried for the live channel fails, which forces the page on to 7.m3u8.
        m_server.route("/live/u/p/7.ts", TestReply{404, {}, "not here"});
        m_server.route("/live/u/p/7.m3u8", media(readFile(m_dir.filePath("7.m3u8")), "application/vnd.apple.mpegurl"));
        for (const QString &segment : QDir(d).entryList({"7_*.ts"}))
            m_server.route("/live/u/p/" + segment, media(readFile(m_dir.filePath(segment)), "video/mp2t"));
    }

    void theFourHeadersArrive_data()
    {
        QTest::addColumn<QByteArray>("userAgent");
        QTest::newRow("standard") << QByteArray("VLC/3.0.20");
        // A browser's holds commas, which the engine's header list would split on.
        QTest::newRow("browser") << QByteArray(kBrowserUserAgent);
    }

    void theFourHeadersArrive()
    {
        QFETCH(QByteArray, userAgent);
        QStringList headers = kHeaders;
        headers[0] = QStringLiteral("User-Agent: ") + QString::fromLatin1(userAgent);
        m_server.clearRequests();
        auto engine = headless();
        // Attached before open, so the signal cannot be missed.
        QSignalSpy pictures(engine.get(), &Engine::firstPictureShown);
        const QString path = QStringLiteral("/movie/u/p/clip.ts");
        QVERIFY(run(engine->open(m_server.baseUrl() + path, headers, false)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), kEngineWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(pictures.size(), 1, kEngineWaitMs); // once per file, not per frame
        // The duration is an optional and may still be absent here, which value_or(0) turns into
        // "not yet".
        QTRY_VERIFY_WITH_TIMEOUT(engine->duration().value_or(0) > 1.5, kEngineWaitMs);
        const auto requests = m_server.requestsFor(path);
        QVERIFY(!requests.isEmpty());
        // The engine may ask for one file several times, for instance after a seek, and each
        // request must carry the headers.
        for (const RecordedRequest &request : requests) {
            QCOMPARE(request.header("User-Agent"), userAgent);
            QCOMPARE(request.header("Accept"), QByteArray("*/*"));
            QCOMPARE(request.header("Connection"), QByteArray("keep-alive"));
            QCOMPARE(request.header("Icy-MetaData"), QByteArray("1"));
        }
        // Seeking and pausing answer; the end keeps the last frame and reports not playing.
        QVERIFY(run(engine->seek(1.9)).ok());
        // The seek to 1.9 leaves about a tenth of a second of the clip, so the end comes quickly.
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), kEngineWaitMs);
        engine->release();
        QVERIFY(!run(engine->seek(0)).ok()); // released: refused, never hangs
    }

    // Opening another file in place keeps the last picture's size until the new one has its
    // own, so the picture left on screen is not stretched meanwhile.
    void theLastPictureKeepsItsSizeWhileTheNextFileOpens()
    {
        auto engine = headless();
        QVERIFY(run(engine->open(m_server.baseUrl() + "/movie/u/p/clip.ts", kHeaders, false)).ok());
        // The listener below is connected only once a size is known, so the zero size before the
        // first file does not count.
        QTRY_VERIFY_WITH_TIMEOUT(engine->videoWidth() > 0 && engine->videoHeight() > 0, kEngineWaitMs);
        // Holds width times height, 160 * 120 = 19200 for these clips, so a zero in either
        // dimension shows up as 0.
        QList<int> widths;
        connect(engine.get(), &Engine::videoSizeChanged, this,
                [&] { widths << engine->videoWidth() * engine->videoHeight(); });
        QSignalSpy pictures(engine.get(), &Engine::firstPictureShown);
        QVERIFY(run(engine->open(m_server.baseUrl() + "/movie/u/p/multi.mkv", kHeaders, false)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!pictures.isEmpty(), kEngineWaitMs);
        QVERIFY2(!widths.contains(0), qPrintable(QString::number(widths.size())));
        QVERIFY(engine->videoWidth() > 0);
    }

    void aMissingAddressReportsAnError()
    {
        auto engine = headless();
        QSignalSpy errors(engine.get(), &Engine::errorMessage);
        // open succeeds even for an address that does not exist: it only hands the address over,
        // and the 404 comes back later as a signal.
        QVERIFY(run(engine->open(m_server.baseUrl() + "/nothing/here.ts", kHeaders, true)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), kEngineWaitMs);
        QVERIFY(!engine->playing());
    }

    // Stream addresses carry the password: a server whose certificate does not check out must
    // not get as far as a request.
    void anUntrustedCertificateIsRefusedBeforeAnyRequest()
    {
        TestHttpServer secure(TestHttpServer::Mode::Https);
        const QString path = QStringLiteral("/movie/u/p/clip.ts");
        secure.route(path, media(readFile(m_dir.filePath("clip.ts")), "video/mp2t"));
        auto engine = headless();
        QSignalSpy errors(engine.get(), &Engine::errorMessage);
        QSignalSpy transport(engine.get(), &Engine::transportFailure);
        QVERIFY(run(engine->open(secure.baseUrl() + path, kHeaders, false)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), kEngineWaitMs);
        // Gives a late request time to reach the server before the log is checked.
        QTest::qWait(200);
        QVERIFY(!engine->playing());
        QVERIFY(secure.requests().isEmpty());
        // Told as a refused certificate, before the error it explains.
        QVERIFY(!transport.isEmpty());
        // The first argument of the first emission holds the reason.
        QCOMPARE(transport.first().first().toInt(), Engine::kCertificateRefused);

        // The same server with its certificate trusted plays: the refusal was the certificate's.
        auto trusting = trustingEngine();
        QVERIFY(run(trusting->open(secure.baseUrl() + path, kHeaders, false)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(trusting->playing() && trusting->duration().value_or(0) > 1.5, kEngineWaitMs);
        QVERIFY(!secure.requestsFor(path).isEmpty());
    }

    // A hop from HTTPS to plain HTTP is refused when the address carries credentials, in its path
    // or in its query. Without credentials, or when the hop stays on HTTPS, the clip plays.
    void redirectsFromHttps_data()
    {
        QTest::addColumn<QString>("path");   // on the HTTPS server, redirecting
        QTest::addColumn<bool>("toPlain");   // the hop goes to the plain server, else to itself
        QTest::addColumn<bool>("plays");
        QTest::newRow("credentials, to http") << "/movie/u/p/clip.ts" << true << false;
        QTest::newRow("credentials in the query, to http") << "/play/clip.ts?token=1" << true << false;
        QTest::newRow("no credentials, to http") << "/media/clip.ts" << true << true;
        // Redirects from old.ts to clip.ts, because a redirect to its own path would never end.
        QTest::newRow("credentials, to https") << "/movie/u/p/old.ts" << false << true;
    }

    // Through the player page, as the product hands addresses to the real engine.
    void redirectsFromHttps()
    {
        QFETCH(QString, path);
        QFETCH(bool, toPlain);
        QFETCH(bool, plays);
        TestHttpServer secure(TestHttpServer::Mode::Https);
        const QByteArray clip = readFile(m_dir.filePath("clip.ts"));
        secure.route("/movie/u/p/clip.ts", media(clip, "video/mp2t"));
        // The plain server can deliver the target of every row, so a row that fails does so
        // because of the hop and not because of a missing file.
        m_server.route("/media/clip.ts", media(clip, "video/mp2t"));
        m_server.route("/play/clip.ts", media(clip, "video/mp2t"));
        const QString target = toPlain ? m_server.baseUrl() : secure.baseUrl();
        // Routes are registered by path alone, so the query is cut off: /play/clip.ts?token=1
        // becomes /play/clip.ts. Only the old.ts row is changed by the replacement.
        const QString targetPath = path.section(QLatin1Char('?'), 0, 0).replace("/old.ts", "/clip.ts");
        // In the first row this path already serves the clip, and the redirect has to take its
        // place, so it is registered last.
        secure.route(path.section(QLatin1Char('?'), 0, 0), TestReply::redirect((target + targetPath).toUtf8()));
        m_server.clearRequests();

        PlayerFixture f;
        // Works on a copy, so the fixture's own services stay as they were.
        auto services = std::make_shared<PlayerServices>(*f.services());
        services->makeEngine = &trustingEngine;
        services->engineAddress = &trustingEngineAddress;
        QPointer<DesktopPlayerPage> page = new DesktopPlayerPage(movie(secure.baseUrl() + path), IptvProfile{}, services);
        f.navigator->push(page);
        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(page->playing(), kEngineWaitMs);
            QVERIFY(!page->failed());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(page->failed(), kEngineWaitMs);
            QVERIFY(!page->playing());
        }
        // The plain server is asked only where the hop may be followed.
        QCOMPARE(!m_server.requestsFor(targetPath).isEmpty(), plays && toPlain);
        // Closing finishes through the event loop. Waiting for depth 1 lets the page leave the
        // stack before the fixture and the HTTPS server are destroyed.
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
    }

    // An offline file is a provider's bytes: one that is a playlist or an EDL naming other files
    // must not play them. The local file itself plays.
    void anOfflineFileOpensNothingElse_data()
    {
        QTest::addColumn<QByteArray>("content"); // "CLIP" stands for the local clip's path
        QTest::addColumn<bool>("plays");
        // Empty content means that no file is written and the clip is opened directly. This row
        // shows that local files do play, so the refusals below are due to the content.
        QTest::newRow("the clip itself") << QByteArray() << true;
        QTest::newRow("EDL naming a local file") << QByteArray("# mpv EDL v0\nCLIP\n") << false;
        QTest::newRow("playlist naming a local file") << QByteArray("#EXTM3U\n#EXTINF:2,x\nCLIP\n") << false;
        QTest::newRow("playlist naming an address") << QByteArray("#EXTM3U\n#EXTINF:2,x\nADDRESS\n") << false;
    }

    void anOfflineFileOpensNothingElse()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, plays);
        const QString clip = m_dir.filePath("clip.ts");
        QString path = clip;
        m_server.clearRequests();
        if (!content.isEmpty()) {
            // The name ends in .mp4 and gives no hint of a playlist, so only the content could
            // lead the engine to another file.
            path = m_dir.filePath("movie_1_Film.mp4");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file object ends with this block, which flushes and closes it before the engine
            // opens the path. ADDRESS becomes the clip's address on the plain server.
            file.write(QByteArray(content).replace("CLIP", clip.toUtf8())
                           .replace("ADDRESS", (m_server.baseUrl() + "/movie/u/p/clip.ts").toUtf8()));
        }
        auto engine = headless();
        QSignalSpy errors(engine.get(), &Engine::errorMessage);
        QVERIFY(run(engine->open(path, kHeaders, false)).ok());
        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(engine->playing() && engine->duration().value_or(0) > 1.5, kEngineWaitMs);
            return;
        }
        // A refusal may show as an error or only as mpv going idle, and either one ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty() || engine->propertyText("idle-active") == "yes", kEngineWaitMs);
        // An entry named inside the file would open after the file itself, so it gets half a
        // second to appear.
        QTest::qWait(500);
        QVERIFY(!engine->duration());
        QVERIFY(engine->propertyText("playlist-count").toInt() <= 1);
        // Matters most for the row that names an address: the log was cleared above, so a single
        // fetch would show.
        QVERIFY(m_server.requests().isEmpty());
    }

    void liveChannelWhoseFirstAddressGives404PlaysTheNext()
    {
        PlayerFixture f;
        auto library = f.library;
        auto base = f.services();
        auto services = std::make_shared<PlayerServices>(*base);
        // The page builds its engine through this service, so replacing it puts real playback
        // behind the page.
        services->makeEngine = [] {
            return std::unique_ptr<Engine>(
                std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::None, false}));
        };
        m_server.clearRequests();
        QPointer<DesktopPlayerPage> page =
            new DesktopPlayerPage(live(m_server.baseUrl() + "/live/u/p/7.ts"), IptvProfile{}, services);
        f.navigator->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->playing(), kEngineWaitMs);
        QVERIFY(!page->failed());
        QVERIFY(!m_server.requestsFor("/live/u/p/7.ts").isEmpty());
        const auto playlist = m_server.requestsFor("/live/u/p/7.m3u8");
        QVERIFY(!playlist.isEmpty());
        QCOMPARE(playlist.first().header("User-Agent"), QByteArray("VLC/3.0.20"));
        // This address comes after the one that played, so it must not be tried.
        QVERIFY(m_server.requestsFor("/live/u/p/7/index.m3u8").isEmpty());
        const auto segment = m_server.requestsFor("/live/u/p/7_0.ts");
        QVERIFY(!segment.isEmpty());
        // The headers have to reach the segments too, not just the playlist that names them.
        QCOMPARE(segment.first().header("Icy-MetaData"), QByteArray("1"));
        // The address now playing is the second in the list, so the value is 2 and not the
        // zero-based 1.
        QCOMPARE(page->candidateIndex(), 2);
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
    }

    // A movie played to its end holds its last frame without the loading state; a seek back
    // plays on from there (the engine had paused itself at the end).
    void theEndHoldsAndASeekBackPlaysOn()
    {
        PlayerFixture f;
        auto services = std::make_shared<PlayerServices>(*f.services());
        services->makeEngine = [] {
            return std::unique_ptr<Engine>(
                std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::None, false}));
        };
        QPointer<DesktopPlayerPage> page =
            new DesktopPlayerPage(movie(m_server.baseUrl() + "/movie/u/p/clip.ts"), IptvProfile{}, services);
        f.navigator->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->playing(), kEngineWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->ended(), kEngineWaitMs);
        QVERIFY(!page->loading());
        QVERIFY(!page->playing());
        // The key must still work at the end, where it seeks back from the held last frame.
        QVERIFY(page->routeKey(Qt::Key_Left, false) == DesktopPlayerPage::KeyHandled);
        QTRY_VERIFY_WITH_TIMEOUT(!page->ended() && page->playing(), kEngineWaitMs);
        // And at the end again, Replay.
        QTRY_VERIFY_WITH_TIMEOUT(page->ended(), kEngineWaitMs);
        page->replay();
        QTRY_VERIFY_WITH_TIMEOUT(!page->ended() && page->playing(), kEngineWaitMs);
        // Well below the clip's two seconds, which shows that Replay started over instead of
        // resuming at the end.
        QVERIFY(page->engine()->positionSeconds() < 1.5);
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
    }

    void tracksAreListedAndSelectable()
    {
        auto engine = headless();
        QVERIFY(run(engine->open(m_server.baseUrl() + "/movie/u/p/multi.mkv", kHeaders, false)).ok());
        // The track lists fill some time after open returns, so their sizes are waited for before
        // any element is read.
        QTRY_COMPARE_WITH_TIMEOUT(engine->audioTracks().size(), 2, kEngineWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(engine->subtitleTracks().size(), 1, kEngineWaitMs);
        QCOMPARE(engine->audioTracks().at(0).language, std::optional<QString>("eng"));
        QCOMPARE(engine->audioTracks().at(1).title, std::optional<QString>("Commentary"));
        // The second of two tracks sits at index 3, so the options hold two entries ahead of the
        // file's own tracks.
        QCOMPARE(_desktopAudioLabel(audioOptions(engine->audioTracks()).at(3)), QString("Commentary"));
        QCOMPARE(engine->subtitleTracks().at(0).language, std::optional<QString>("eng"));

        // Paused, so the two-second clip cannot run out during the checks and only the seeks move
        // the position.
        QVERIFY(run(engine->setPaused(true)).ok());
        QVERIFY(run(engine->selectAudio(engine->audioTracks().at(1).id)).ok());
        QCOMPARE(engine->propertyText("aid"), engine->audioTracks().at(1).id);
        // An unknown track may be refused or ignored; either way it must not become the current
        // one.
        QVERIFY(!run(engine->selectAudio("99")).ok() || engine->propertyText("aid") != "99");

        QVERIFY(run(engine->selectSubtitle(engine->subtitleTracks().at(0).id)).ok());
        QVERIFY(run(engine->seek(0.5)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(engine->subText(), QString("Hello embedded"), kEngineWaitMs);

        // The external file is fetched asynchronously: the loop keeps serving meanwhile.
        QVERIFY(run(engine->addSubtitle(m_server.baseUrl() + "/subs/external.srt", "External", "auto")).ok());
        QTRY_COMPARE_WITH_TIMEOUT(engine->subtitleTracks().size(), 2, kEngineWaitMs);
        QCOMPARE(engine->subtitleTracks().at(1).title, std::optional<QString>("External"));
        // The added subtitle is selected without a call to selectSubtitle.
        QCOMPARE(engine->propertyText("sid"), engine->subtitleTracks().at(1).id);
        QVERIFY(run(engine->seek(0.6)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(engine->subText(), QString("Hello external"), kEngineWaitMs);
        // The file is fetched once; the seek did not load it again.
        QCOMPARE(m_server.requestsFor("/subs/external.srt").size(), 1);

        // "no" is mpv's own value for no subtitle track.
        QVERIFY(run(engine->selectSubtitle("no")).ok());
        QCOMPARE(engine->propertyText("sid"), QString("no"));
    }
};

QTEST_MAIN(TestMpvEngine)
#include "tst_mpv_engine.moc"
