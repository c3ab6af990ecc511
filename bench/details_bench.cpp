// Opens a movie's details page in the application's frame, timed from the push to the first
// drawn frame that shows the catalog's fields (the provider's information is held back, as a
// slow provider would), against opening the player page for the same movie, timed to the first
// drawn frame with its picture (the real engine, a short clip on a loopback server). Both are
// warmed up once and measured five times; prints the medians and their ratio.
//
// Goal: details first frame / player first picture <= 0.5.

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "browse/movie_details_page.h"
#include "core/iptv_repository.h"
#include "player/desktop_player_page.h"
#include "player/engine.h"
#include "player/player_services.h"

#include "support/faulty_streams.h"
#include "support/temp_store.h"
#include "support/test_http_server.h"
#include "support/view_test_util.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Measures how fast a details page and a player page open for the same movie, both pushed through
// one Navigator into one window. Loopback servers stand in for the provider and the stream, and a
// temporary store backs both pages. untilDrawn runs its own event loop around each push and
// decides from frame signals and a readiness test when the page counts as drawn. Each round
// measures details, closes the page, then measures the player, with settle letting the event loop
// run between steps so that one page's leftovers do not load the next measurement.
Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Measured rounds; the loop in main runs one more, round 0, as the warm-up.
constexpr int kRounds = 5;
constexpr int kGiveUpMs = 20000;

// Runs the event loop instead of sleeping, so timers, drawing and the work of closing pages go on
// during the wait.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from `start` until a frame is drawn after `ready` holds; -1 past the limit.
double untilDrawn(QQuickWindow &window, const std::function<void()> &start, const std::function<bool()> &ready)
{
    QElapsedTimer clock;
    QEventLoop loop;
    // Stays -1 if the give-up timer ends the loop first; main tests for a negative value.
    double drawnMs = -1;
    bool readySeen = false;
    // Queued, because the scene graph may emit frameSwapped on its render thread, while `ready`
    // reads items and pages that belong to this one.
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        // A frame counts when what it shows was ready before it was drawn.
        if (readySeen) {
            drawnMs = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
        // Checked after the swap, so this frame does not count: if `ready` turns true here, the
        // time is taken at the next swap. The update below requests that next frame even when
        // nothing in the scene is animating.
        readySeen = ready();
        window.update();
    }, Qt::QueuedConnection);
    // Notices readiness between frames, within about a millisecond, so the next swap can count
    // instead of only arming the one after it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!readySeen && ready()) {
            readySeen = true;
            window.update();
        }
    });
    poll.start(1);
    QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
    // Deferred until the loop runs, so the frame handler and the poll are in place before `start`
    // pushes the page, and the push itself is part of the time.
    QTimer::singleShot(0, [&] {
        clock.start();
        start();
        window.update();
    });
    loop.exec();
    QObject::disconnect(connection);
    return drawnMs;
}

// Takes the upper middle value of an even count; with five rounds it is index 2, the third
// smallest. Empty input gives -1.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so this must be set
    // before it.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    setlocale(LC_NUMERIC, "C");
    QGuiApplication app(argc, argv);
    // Set again because on Unix the application object takes the locale from the environment, and
    // libmpv needs the C numeric locale.
    setlocale(LC_NUMERIC, "C");
    if (!FaultyStreams::haveFfmpeg()) {
        std::printf("ffmpeg is not installed\n");
        return 1;
    }
    FaultyStreams streams;
    if (!streams.start()) {
        std::printf("%s\n", qPrintable(streams.error()));
        return 1;
    }
    // The provider's information comes late: the first frame can only show the catalog's.
    TestHttpServer provider;
    TestReply info = TestReply::json(
        "{\"info\":{\"plot\":\"Told late.\",\"cast\":\"A, B\",\"director\":\"D\",\"releasedate\":\"2020-01-01\","
        "\"duration_secs\":600,\"backdrop_path\":[null]},\"movie_data\":{\"container_extension\":\"mp4\"}}");
    // Holds the reply back 1.5 seconds, so the page is still loading when its first frame is
    // drawn; titleShown relies on that.
    info.headDelayMs = 1500;
    provider.route(QStringLiteral("/player_api.php"), info);
    const IptvProfile profile{provider.baseUrl() + QStringLiteral("/"), QStringLiteral("u"), QStringLiteral("p")};

    TempStore temp;
    // Starts from a copy of the product's services, then points resume, progress and favourites at
    // the temporary store and makes subtitles and downloads do nothing. The lambdas hold a raw
    // pointer into `temp`, which must outlive every page using them.
    auto playerServices = std::make_shared<PlayerServices>(*PlayerServices::forProduct());
    SecureProfileStore *store = temp.store.get();
    playerServices->readResumePosition = [store](IptvItem item) { return store->readResumePosition(std::move(item)); };
    playerServices->savePlaybackProgress = [store](IptvItem item, Millis p, Millis d) {
        return store->savePlaybackProgress(std::move(item), p, d);
    };
    playerServices->isFavorite = [store](IptvItem item) { return store->isFavorite(std::move(item)); };
    playerServices->toggleFavorite = [store](IptvItem item) { return store->toggleFavorite(std::move(item)); };
    playerServices->movieSubtitles = [](IptvProfile, QString) -> QCoro::Task<QList<SubtitleTrack>> { co_return {}; };
    playerServices->startDownload = [](IptvItem) {};

    auto services = std::make_shared<BrowseServices>();
    services->store = store;
    services->makeRepository = [] { return std::make_unique<NetworkIptvRepository>(); };

    Navigator navigator(nullptr);
    navigator.setDisposeDelay(Millis(0));
    QQmlApplicationEngine engine;
    QQuickWindow *window = openFrame(engine, navigator);
    if (!window) {
        std::printf("the frame did not load\n");
        return 1;
    }
    window->resize(1280, 800);
    window->show();
    settle(200);
    // An empty screen at the bottom of the stack, so closing a measured page leaves something
    // beneath it.
    [[maybe_unused]] auto home = navigator.push(new Screen(QUrl()));
    settle(100);

    // Each round gets its own id and name (round 2 is "102", "Movie 2"), while the clip's address
    // is the same for all.
    const auto movie = [&](int round) {
        IptvItem item;
        item.id = QString::number(100 + round);
        item.kind = MediaKind::movie;
        item.name = QStringLiteral("Movie %1").arg(round);
        item.description = QStringLiteral("From the catalog.");
        item.rating = QStringLiteral("7.1");
        item.streamUrl = streams.movieUrl();
        return item;
    };
    // Requires the page to be loading still, so the frame shows catalog fields and not the
    // provider's late answer. Matching the name rules out a title left from an earlier round.
    const auto titleShown = [&](const QString &name) {
        QQuickItem *title = findShownIn(window->contentItem(), QStringLiteral("movieTitle"));
        auto *page = qobject_cast<MovieDetailsPage *>(navigator.top());
        return title && page && page->loading() && title->property("text").toString() == name;
    };
    // A position above zero stands for a picture: playback has moved past its start, not merely
    // been requested.
    const auto picture = [&] {
        auto *page = qobject_cast<DesktopPlayerPage *>(navigator.top());
        return page && page->engine() && page->engine()->playing() && page->engine()->positionSeconds() > 0.0;
    };

    std::vector<double> details;
    std::vector<double> players;
    for (int round = 0; round <= kRounds; ++round) {
        const IptvItem item = movie(round);
        // Every round, warm-up included, opens the details without what an earlier page cached.
        MovieDetailsPage::clearCache();
        const double detailsMs = untilDrawn(*window, [&] {
            [[maybe_unused]] auto shown = navigator.push(new MovieDetailsPage(item, profile, services));
        }, [&] { return titleShown(item.name); });
        navigator.top()->close();
        settle(300);
        const double playerMs = untilDrawn(*window, [&] {
            [[maybe_unused]] auto shown =
                navigator.push(new DesktopPlayerPage(item, profile, playerServices, ChannelList()));
        }, picture);
        navigator.top()->close();
        settle(800);
        // One measurement that timed out ends the run, so a -1 never enters the medians.
        if (detailsMs < 0 || playerMs < 0) {
            std::printf("round %d did not draw: details %.1f ms, player %.1f ms\n", round, detailsMs, playerMs);
            return 1;
        }
        if (round == 0) {
            std::printf("warm-up: details %.1f ms, player %.1f ms\n", detailsMs, playerMs);
            continue;
        }
        details.push_back(detailsMs);
        players.push_back(playerMs);
    }
    const double detailsMs = median(details);
    const double playerMs = median(players);
    std::printf("details page, first frame with the catalog's fields: median %.1f ms (worst %.1f ms)\n", detailsMs,
                *std::max_element(details.begin(), details.end()));
    std::printf("player page for the same movie, first frame with its picture: median %.1f ms\n", playerMs);
    // A median of 50 ms against 200 ms prints 0.25. The ratio is only printed; the exit code does
    // not depend on it.
    std::printf("details first frame / player first picture ratio %.2f (goal <= 0.5)\n", detailsMs / playerMs);
    return 0;
}
