// Channel switching: the time from a switch to the first picture of the new channel on screen,
// for the player (one engine and video item, switched the way the player page switches)
// against bare mpv on the same output path: the same kind of window, video item and render
// context, the engine's handle reset to mpv's own defaults and each channel loaded with a
// plain "loadfile", in the same run, over the demo provider's live channels on loopback.
//
// Both are timed to the same moment: mpv's own line "first video frame after restart shown",
// which mpv writes once its video output has drawn a file's first picture into the window
// (the engine reports the line to the event loop, which is counted too). Runs alternate
// (player, bare mpv); the median of each run's ratio is the figure.
//
// Run under a display with OpenGL, e.g. `xvfb-run -a bench/channel_switch_bench [--cores 2]
// [--runs 3]`.

#include "demo_provider.h"
#include "player/engine.h"
#include "player/mpv_engine.h"
#include "player/mpv_video_item.h"
#include "player/playback_session.h"

#include "bench_cores.h"

#include <mpv/client.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace tiravond;

namespace {

constexpr int kSwitches = 20;
constexpr double kGoal = 0.8;
constexpr int kLiveChannels = 24;
constexpr int kPictureLimitMs = 15000;
// Each channel is watched a little before the next switch, as a viewer would.
constexpr int kDwellMs = 800;

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void sleepLoop(int ms)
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

QString describe(const QList<double> &values)
{
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (const double v : sorted)
        parts << QString::number(v, 'f', 0);
    return parts.join(QLatin1Char(' '));
}

// The demo provider on a free port; its media are made on the first start (ffmpeg).
class Provider {
public:
    bool start() { return m_provider.start(QStringLiteral(CHANNEL_BENCH_PROVIDER), kLiveChannels); }
    QString channel(int id) const { return m_provider.channelAddress(id); }

private:
    bench::DemoProvider m_provider;
};

// The channels switched to, in turn: neighbours in the list, as zapping goes, wrapping.
int channelAt(int step)
{
    return 1 + (step % kLiveChannels);
}

// Options the engine sets on its handle that differ from mpv's defaults, put back for the
// bare reference (the ones that only guard addresses or files change nothing here).
void resetToDefaults(mpv_handle *handle)
{
    for (const auto &[name, value] : {std::pair{"hwdec", "no"}, std::pair{"keep-open", "no"},
                                      std::pair{"network-timeout", "60"}}) {
        mpv_set_property_string(handle, name, value);
    }
}

// One run: a window with a video item and an engine, open on a first channel, then
// `kSwitches` switches, each timed to its first picture. `bare` loads each channel with a
// plain loadfile on a handle reset to mpv's defaults; otherwise the session switches.
std::optional<QList<double>> switchRun(const Provider &provider, bool bare, int offset)
{
    auto services = std::make_shared<PlayerServices>();
    services->makeEngine = [] { return std::make_unique<MpvEngine>(); };
    services->clockMs = [] { return qint64(0); };
    PlaybackSession session(services, [] { return true; });
    auto *engine = qobject_cast<MpvEngine *>(session.engine());

    QQuickWindow window;
    window.resize(960, 540);
    window.setColor(Qt::black);
    auto *video = new MpvVideoItem(window.contentItem());
    video->setSize(QSizeF(960, 540));
    video->setEngine(engine);
    window.show();
    if (bare) {
        resetToDefaults(engine->handle().get());
        // The render context first, as the engine's own opens wait for it.
        if (!waitFor([&] { return video->drawing(); }, kPictureLimitMs)) {
            std::fprintf(stderr, "the bare engine's render context was not made\n");
            return std::nullopt;
        }
    }

    bool shown = false;
    QObject::connect(engine, &Engine::firstPictureShown, [&shown] { shown = true; });
    const auto play = [&](int id) -> std::optional<double> {
        shown = false;
        QElapsedTimer timer;
        timer.start();
        if (bare) {
            const QByteArray url = provider.channel(id).toUtf8();
            const char *load[] = {"loadfile", url.constData(), "replace", nullptr};
            mpv_command_async(engine->handle().get(), 0, load);
        } else {
            session.open(IptvItem{QString::number(id), QStringLiteral("Channel %1").arg(id), MediaKind::live,
                                  provider.channel(id)});
        }
        if (!waitFor([&] { return shown; }, kPictureLimitMs))
            return std::nullopt;
        return double(timer.nsecsElapsed()) / 1e6;
    };
    // Open on a channel before the first switch.
    if (!play(channelAt(offset))) {
        std::fprintf(stderr, "%s showed no picture of the first channel\n", bare ? "bare mpv" : "the player");
        return std::nullopt;
    }
    sleepLoop(kDwellMs);
    QList<double> times;
    for (int i = 1; i <= kSwitches; ++i) {
        const std::optional<double> ms = play(channelAt(offset + i));
        if (!ms) {
            std::fprintf(stderr, "%s: no picture after switch %d (channel %d)\n", bare ? "bare mpv" : "the player", i,
                         channelAt(offset + i));
            return std::nullopt;
        }
        times.append(*ms);
        sleepLoop(kDwellMs);
    }
    session.release(false);
    sleepLoop(300);
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    const int cores = bench::pinCoresFromArguments(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    int runs = 3;
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());

    Provider provider;
    if (!provider.start())
        return 1;

    std::printf("channel switch to first picture over loopback live MPEG-TS, %d runs of %d switches%s:\n", runs,
                kSwitches, cores ? qPrintable(QStringLiteral(", %1 cores").arg(cores)) : "");
    QList<double> ratios;
    for (int run = 0; run < runs; ++run) {
        // Each run starts elsewhere in the list, so the runs join different keyframe phases.
        const int offset = run * 7;
        const auto ours = switchRun(provider, false, offset);
        const auto theirs = ours ? switchRun(provider, true, offset) : std::nullopt;
        if (!ours || !theirs)
            return 1;
        const double ratio = median(*ours) / median(*theirs);
        ratios << ratio;
        std::printf("  run %d: player %7.1f ms [%s]\n", run + 1, median(*ours), qPrintable(describe(*ours)));
        std::printf("         bare   %7.1f ms [%s]  ratio %.2f\n", median(*theirs), qPrintable(describe(*theirs)), ratio);
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    std::printf("channel switch to first picture / bare mpv, same output path, median of %d runs: ratio %.2f "
                "(goal <= %.1f): %s\n",
                runs, ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
    return 0;
}
