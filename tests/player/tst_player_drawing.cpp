// The real player page drawing a real engine under a display (xvfb-run): a clip that ffmpeg
// makes at test time, served by the loopback server, appears in the window. Set
// TIRAVOND_SCREENSHOT_DIR to keep a screenshot of the playing movie with its control bar.
#include "player/mpv_engine.h"
#include "player/mpv_video_item.h"
#include "player_view_fixture.h"
#include "support/test_http_server.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Generous: a loaded machine decodes slowly under software OpenGL; a healthy run takes ~1 s.
constexpr int kDrawWaitMs = 20000;

// Distinct colours in a horizontal band of the image (fractions of its height).
int coloursInBand(const QImage &image, double top, double bottom)
{
    QSet<QRgb> colours;
    for (int y = int(image.height() * top); y < int(image.height() * bottom); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return int(colours.size());
}

// Distinct colours in a vertical band of the image (fractions of its width).
int coloursInColumns(const QImage &image, double left, double right)
{
    return coloursInBand(image.transformed(QTransform().rotate(90)), left, right);
}

} // namespace

class TestPlayerDrawing : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    TestHttpServer m_server;

private slots:
    void initTestCase()
    {
        // mpv draws through OpenGL: chosen before the first window exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        WarningLog::install();
        PlayerWindow::prepare();
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_dir.isValid());
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(m_dir.path());
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "testsrc2=size=640x360:rate=25", "-t", "30", "-c:v", "mpeg4", "-q:v", "5", "clip.mkv"});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        QFile clip(m_dir.filePath(QStringLiteral("clip.mkv")));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        TestReply reply;
        reply.body = clip.readAll();
        reply.headers = {{"Content-Type", "video/x-matroska"}};
        m_server.route("/movie/u/p/clip.mkv", reply);
        reply.headDelayMs = 5000;
        m_server.route("/movie/u/p/slow.mkv", reply);
    }

    void cleanupTestCase() { WarningLog::uninstall(); }

    void aPlayingMovieIsDrawn()
    {
        PlayerFixture f;
        f.timings.barHide = Millis(60000); // the bar stays up for the screenshot
        auto services = std::make_shared<PlayerServices>(*f.services());
        services->makeEngine = [] {
            return std::unique_ptr<Engine>(
                std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::Render, false}));
        };
        PlayerWindow w(f);
        QVERIFY(w.window);
        w.window->resize(1280, 720);
        QVERIFY(w.ready());

        IptvItem item = movie(m_server.baseUrl() + "/movie/u/p/clip.mkv");
        item.name = QStringLiteral("Test Pattern — The Movie");
        QPointer<DesktopPlayerPage> page = new DesktopPlayerPage(item, IptvProfile{"http://portal", "u", "p"}, services);
        f.navigator->push(page);

        // The engine opens only once the video item's render context exists.
        QTRY_VERIFY_WITH_TIMEOUT(page->playing() && !page->loading(), kDrawWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->positionSeconds() > 1.0, kDrawWaitMs);
        QVERIFY(!m_server.requestsFor("/movie/u/p/clip.mkv").isEmpty());

        // Between the top shade and the bottom shade only the picture is drawn: black there
        // means no frame reached the window. The test pattern has hundreds of colours.
        QImage frame;
        QTRY_VERIFY_WITH_TIMEOUT((frame = w.window->grabWindow(), coloursInBand(frame, 0.22, 0.45) > 50), kDrawWaitMs);

        // The picture keeps its aspect ratio in "Auto": a 16:9 clip fills a 16:9 window.
        QQuickItem *video = w.find(QStringLiteral("videoSurface"));
        QVERIFY(video);
        QCOMPARE(video->size(), QSizeF(1280, 720));

        const QString dir = qEnvironmentVariable("TIRAVOND_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(page->engine()->positionSeconds() > 4.0, kDrawWaitMs);
            QTest::qWait(300); // let the centre message and fades settle
            QVERIFY(w.window->grabWindow().save(dir + QStringLiteral("/player.png")));
        }

        page->back();
        QTRY_COMPARE(f.navigator->depth(), 1);
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::text()));
    }

    // While the next file opens, every frame the window draws still shows the last picture
    // (the item draws the engine's current frame again each time), not black.
    void theLastPictureStaysWhileTheNextFileOpens()
    {
        MpvEngine engine(MpvEngine::Options{MpvEngine::VideoOutput::Render, false});
        QQuickWindow window;
        window.resize(640, 360);
        MpvVideoItem video(window.contentItem());
        video.setSize(QSizeF(640, 360));
        video.setEngine(&engine);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto first = engine.open(m_server.baseUrl() + "/movie/u/p/clip.mkv", {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(engine.positionSeconds() > 1.0, kDrawWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(coloursInBand(window.grabWindow(), 0.3, 0.7) > 50, kDrawWaitMs);

        auto next = engine.open(m_server.baseUrl() + "/movie/u/p/slow.mkv", {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requestsFor("/movie/u/p/slow.mkv").isEmpty(), kDrawWaitMs);
        QTest::qWait(500);
        QVERIFY(engine.buffering());
        QCOMPARE_GT(coloursInBand(window.grabWindow(), 0.3, 0.7), 50);
        engine.release();
    }

    // A picture beneath the scene cannot fade with a page: while the item is translucent it
    // draws nothing and says so (the view's backdrop fades instead); opaque again, it draws.
    void aTranslucentItemLeavesItsAreaToTheView()
    {
        MpvEngine engine(MpvEngine::Options{MpvEngine::VideoOutput::Render, false});
        QQuickWindow window;
        window.resize(640, 360);
        window.setColor(Qt::darkGray);
        QQuickItem page(window.contentItem());
        MpvVideoItem video(&page);
        video.setSize(QSizeF(640, 360));
        video.setEngine(&engine);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto opened = engine.open(m_server.baseUrl() + "/movie/u/p/clip.mkv", {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(video.drawing() && engine.positionSeconds() > 1.0, kDrawWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(coloursInBand(window.grabWindow(), 0.3, 0.7) > 50, kDrawWaitMs);

        page.setOpacity(0.5); // as a page's transition does
        QTRY_VERIFY(!video.drawing());
        QImage frame = window.grabWindow();
        QCOMPARE(coloursInBand(frame, 0.0, 1.0), 1);
        QCOMPARE(QColor(frame.pixel(320, 180)), QColor(Qt::darkGray));

        page.setOpacity(1);
        QTRY_VERIFY(video.drawing());
        QTRY_VERIFY_WITH_TIMEOUT(coloursInBand(window.grabWindow(), 0.3, 0.7) > 50, kDrawWaitMs);
        engine.release();
    }

    // The picture is drawn beneath the scene, placed by the engine: in a window taller than
    // 16:9 it must land where the fitted item is, with black above and below in "Auto", and
    // cover the window when stretched ("Fill") or enlarged ("Zoom").
    void thePictureLandsWhereTheItemIs_data()
    {
        QTest::addColumn<int>("cycles"); // presses of the screen-size button from "Auto"
        QTest::addColumn<bool>("bars");
        QTest::newRow("auto") << 0 << true;
        QTest::newRow("fill") << 2 << false;
        QTest::newRow("zoom") << 3 << false;
    }
    void thePictureLandsWhereTheItemIs()
    {
        QFETCH(int, cycles);
        QFETCH(bool, bars);
        PlayerFixture f;
        f.timings.barHide = Millis(100); // the bar's shades leave the edges
        auto services = std::make_shared<PlayerServices>(*f.services());
        services->makeEngine = [] {
            return std::unique_ptr<Engine>(
                std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::Render, false}));
        };
        PlayerWindow w(f);
        QVERIFY(w.window);
        w.window->resize(1280, 900);
        QVERIFY(w.ready());
        QPointer<DesktopPlayerPage> page = new DesktopPlayerPage(movie(m_server.baseUrl() + "/movie/u/p/clip.mkv"),
                                                                 IptvProfile{"http://portal", "u", "p"}, services);
        f.navigator->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->videoHeight() > 0 && page->engine()->positionSeconds() > 1.0,
                                 kDrawWaitMs);
        for (int i = 0; i < cycles; ++i)
            page->cycleAspect();
        QQuickItem *video = w.find(QStringLiteral("videoSurface"));
        QVERIFY(video);
        QTRY_COMPARE(video->width() > 1280, cycles == 3);

        // "Auto" fits 1280x720 into the middle: 90 black rows above and below.
        QImage frame;
        const auto matches = [&] {
            frame = w.window->grabWindow();
            const bool barsBlack = coloursInBand(frame, 0.01, 0.09) == 1 && coloursInBand(frame, 0.91, 0.99) == 1;
            const bool edgesDrawn = coloursInBand(frame, 0.01, 0.09) > 50 && coloursInBand(frame, 0.91, 0.99) > 50;
            // The picture reaches the left and right edges in every mode here (a wrong shift
            // leaves a black strip at one side).
            const bool sidesDrawn = coloursInColumns(frame, 0.0, 0.02) > 5 && coloursInColumns(frame, 0.98, 1.0) > 5;
            return coloursInBand(frame, 0.3, 0.7) > 50 && sidesDrawn && (bars ? barsBlack : edgesDrawn);
        };
        QTRY_VERIFY_WITH_TIMEOUT(matches(), kDrawWaitMs);
        if (bars)
            QCOMPARE(frame.pixel(640, 40) & 0xFFFFFF, 0u);

        page->back();
        QTRY_COMPARE(f.navigator->depth(), 1);
    }
};

QTEST_MAIN(TestPlayerDrawing)
#include "tst_player_drawing.moc"
