// Pause and rewind of live channels with the real engine drawing into a window, over the demo
// provider's live channels on loopback, each figure against its reference measured in the
// same run:
//   - pause -> play: from play to the next picture drawn, against one frame interval of the stream;
//   - seek back 60 s inside the buffer: to the first picture drawn after it, against a channel
//     switch's first picture (the same engine switching channels the way the player does);
//   - CPU of playback with the time-shift buffer on, against the same playback with it off;
//   - disk taken by the buffer after 1.5x its span, against the bytes of the span.
// Pictures are timed to mpv's own line "first video frame after restart shown" (after a seek,
// a start) and, after an unpause, to the first frame the window swaps once the position moved.
//
// Run under a display with OpenGL, e.g. `xvfb-run -a bench/time_shift_bench`.

#include "demo_provider.h"
#include "core/platform/file_space.h"
#include "player/engine.h"
#include "player/mpv_engine.h"
#include "player/mpv_video_item.h"
#include "player/playback_session.h"
#include "player/time_shift.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

using namespace tiravond;

namespace {

constexpr int kLiveChannels = 12;
constexpr int kPictureLimitMs = 15000;
constexpr int kRepeats = 5;
// The buffer's span for the disk figure: a short setting, fed half as long again.
constexpr int kSpanSeconds = 120;
constexpr int kFedSeconds = kSpanSeconds * 3 / 2;
constexpr int kCpuSeconds = 15;

bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void sleepLoop(qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// The process's CPU time (every thread: the engine's decoders and readers too), in seconds.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void report(const char *figure, double ratio, double goal)
{
    std::printf("%s: ratio %.2f (goal <= %.2f): %s\n", figure, ratio, goal, ratio <= goal ? "met" : "NOT met");
}

class Provider {
public:
    bool start() { return m_provider.start(QStringLiteral(TIME_SHIFT_BENCH_PROVIDER), kLiveChannels); }
    IptvItem channel(int id) const
    {
        return IptvItem{QString::number(id), QStringLiteral("Channel %1").arg(id), MediaKind::live,
                        m_provider.channelAddress(id)};
    }

private:
    bench::DemoProvider m_provider;
};

// One player: a session whose engine draws into a window, as the page's does.
struct Player {
    QTemporaryDir root;
    PlaybackSession session;
    QQuickWindow window;
    TimeShift shift;
    int swaps = 0;
    bool restarted = false;

    static PlayerServicesPtr services()
    {
        auto services = std::make_shared<PlayerServices>();
        services->makeEngine = [] { return std::make_unique<MpvEngine>(); };
        services->clockMs = [] { return qint64(0); };
        return services;
    }

    explicit Player(int spanSeconds)
        : session(services(), [] { return true; })
        , shift(session.engine(), TimeShift::Hooks{})
    {
        if (spanSeconds > 0)
            session.engine()->setLiveBuffer(LiveBufferConfig{folder(), Millis(qint64(spanSeconds) * 1000)});
        window.resize(960, 540);
        window.setColor(Qt::black);
        auto *video = new MpvVideoItem(window.contentItem());
        video->setSize(QSizeF(960, 540));
        video->setEngine(session.engine());
        window.show();
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++swaps; });
        QObject::connect(session.engine(), &Engine::pictureRestarted, &window, [this] { restarted = true; });
    }
    ~Player() { session.release(false); }

    QString folder() const { return root.filePath(QStringLiteral("buffer")); }
    Engine *engine() const { return session.engine(); }
    bool underway() const { return session.playing() && !session.buffering(); }

    // Opens a channel; the time to its first picture, in ms.
    std::optional<double> open(const IptvItem &channel)
    {
        restarted = false;
        QElapsedTimer timer;
        timer.start();
        session.open(channel);
        if (!waitFor([this] { return restarted; }, kPictureLimitMs))
            return std::nullopt;
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    Provider provider;
    if (!provider.start())
        return 1;

    QList<double> resumes;
    QList<double> seeks;
    QList<double> switches;
    double frameMs = 40.0;
    double diskRatio = 0.0;
    qint64 onDisk = 0;
    qint64 spanBytes = 0;
    {
        Player player(kSpanSeconds);
        QElapsedTimer fed;
        fed.start();
        int reopenings = 0;
        const auto written = [&] {
            const QStringList files = QDir(player.folder()).entryList({QStringLiteral("*.dat")}, QDir::Files);
            return files.size() == 1 ? QFileInfo(QDir(player.folder()).filePath(files.first())).size() : qint64(-1);
        };
        qint64 atSpanStart = -1;
        QTimer::singleShot((kFedSeconds - kSpanSeconds) * 1000, &player.window, [&] { atSpanStart = written(); });
        bool reconnecting = false;
        QObject::connect(&player.session, &PlaybackSession::changed, &player.window, [&] {
            if (player.session.reconnecting() && !reconnecting)
                ++reopenings;
            reconnecting = player.session.reconnecting();
        });
        if (!player.open(provider.channel(3)) || !waitFor([&] { return player.underway(); }, kPictureLimitMs)) {
            std::fprintf(stderr, "no picture of the first channel\n");
            return 1;
        }
        auto *mpv = static_cast<MpvEngine *>(player.engine());
        const double fps = mpv->propertyText("container-fps").toDouble();
        if (fps > 1.0)
            frameMs = 1000.0 / fps;
        sleepLoop(3000);

        // Pause -> play: a second paused, then the time from play to the next frame drawn.
        for (int i = 0; i < kRepeats; ++i) {
            QCoro::waitFor(player.session.setPlayback(false));
            sleepLoop(1000);
            const double paused = player.engine()->positionSeconds();
            QElapsedTimer timer;
            timer.start();
            player.session.setPlayback(true);
            waitFor([&] { return player.engine()->positionSeconds() > paused; }, kPictureLimitMs);
            const int swapped = player.swaps;
            waitFor([&] { return player.swaps > swapped; }, kPictureLimitMs);
            resumes.append(double(timer.nsecsElapsed()) / 1e6);
            sleepLoop(1000);
        }

        // Seek back 60 s once the buffer holds more than that, then LIVE again.
        waitFor([&] { return player.shift.available() && player.engine()->liveBuffer().end.value_or(0)
                                 - player.engine()->liveBuffer().start.value_or(0) > 66.0; },
                120000);
        for (int i = 0; i < kRepeats; ++i) {
            player.restarted = false;
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(player.shift.seekBy(Millis(-60000)));
            if (!waitFor([&] { return player.restarted; }, kPictureLimitMs)) {
                std::fprintf(stderr, "no picture after a seek back\n");
                return 1;
            }
            seeks.append(double(timer.nsecsElapsed()) / 1e6);
            sleepLoop(1000);
            player.shift.goLive();
            sleepLoop(2500);
        }

        // The disk after 1.5x the span, against the bytes the stream brought in that span
        // (the growth of the engine's file over exactly the last span).
        sleepLoop(qint64(kFedSeconds) * 1000 - fed.elapsed());
        const qint64 atEnd = written();
        onDisk = FileSpace::allocatedBytes(player.folder());
        if (atSpanStart < 0 || atEnd <= atSpanStart) {
            std::fprintf(stderr, "the buffer's file did not grow steadily (%lld, %lld)\n", qlonglong(atSpanStart),
                         qlonglong(atEnd));
            return 1;
        }
        spanBytes = atEnd - atSpanStart;
        diskRatio = double(onDisk) / double(spanBytes);
        std::printf("  (the stream reopened %d times meanwhile)\n", reopenings);

        // The reference: channel switches in the same engine.
        for (int i = 0; i < kRepeats; ++i) {
            const std::optional<double> ms = player.open(provider.channel(4 + i));
            if (!ms) {
                std::fprintf(stderr, "no picture after a switch\n");
                return 1;
            }
            switches.append(*ms);
            sleepLoop(1500);
        }
    }
    sleepLoop(500);

    // CPU of the same playback with the buffer off and on, in turns.
    double cpuOff = 0;
    double cpuOn = 0;
    for (int round = 0; round < 2; ++round) {
        for (const bool on : {false, true}) {
            Player player(on ? kSpanSeconds : 0);
            if (!player.open(provider.channel(6)))
                return 1;
            sleepLoop(1000);
            const double before = cpuSeconds();
            sleepLoop(qint64(kCpuSeconds) * 1000);
            (on ? cpuOn : cpuOff) += cpuSeconds() - before;
        }
    }

    std::printf("live time-shift over loopback MPEG-TS, the engine drawing into a 960x540 window:\n");
    std::printf("  pause -> play, next picture drawn: median %.1f ms; one frame interval %.1f ms\n", median(resumes),
                frameMs);
    std::printf("  seek back 60 s, first picture: median %.1f ms; channel switch, first picture: median %.1f ms\n",
                median(seeks), median(switches));
    std::printf("  CPU over %d s x2: time-shift on %.2f s, off %.2f s\n", kCpuSeconds, cpuOn, cpuOff);
    std::printf("  buffer of %d s fed %d s: %lld bytes on disk, the span's bytes %lld\n", kSpanSeconds, kFedSeconds,
                qlonglong(onDisk), qlonglong(spanBytes));
    report("pause -> play to the next picture / one frame interval", median(resumes) / frameMs, 3.0);
    report("seek back 60 s to the first picture / a channel switch's first picture", median(seeks) / median(switches),
           0.5);
    report("CPU of playback with time-shift on / off", cpuOff > 0 ? cpuOn / cpuOff : 99.0, 1.10);
    report("disk of the buffer after 1.5x its span / the span's bytes", diskRatio, 1.10);
    return 0;
}
