// Channel switching: the time from a switch to the first picture of the new channel on screen,
// for the player (one engine and video item, switched the way the player page switches) against
// the mpv command-line player with its default options started on the same streams, in the
// same run, over the demo provider's live channels on loopback.
//
// Both are timed to the same moment: mpv's own line "first video frame after restart shown",
// which mpv writes once its video output has drawn a file's first picture. For the command-line
// player that is its window; for the player it is the item's render context drawing into the
// window's scene (the engine reports the line to the event loop, which is counted too). The
// command line is timed from the start of the process, the player from the switch.
//
// Run under a display with OpenGL, e.g. `xvfb-run -a bench/channel_switch_bench`.

#include "player/engine.h"
#include "player/mpv_engine.h"
#include "player/mpv_video_item.h"
#include "player/playback_session.h"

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
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(CHANNEL_BENCH_PROVIDER),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--live"),
                         QString::number(kLiveChannels), QStringLiteral("--movies"), QStringLiteral("1"),
                         QStringLiteral("--series"), QStringLiteral("1")});
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 180000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            output += m_process.readAll();
            const auto match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch() && output.contains("demo password")) {
                m_base = match.captured(1);
                return true;
            }
        }
        std::fprintf(stderr, "demo provider did not start:\n%s\n", output.constData());
        return false;
    }
    ~Provider()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    QString channel(int id) const { return m_base + QStringLiteral("/live/demo/demo/%1.ts").arg(id); }

private:
    QProcess m_process;
    QString m_base;
};

// The channels switched to, in turn: neighbours in the list, as zapping goes, wrapping.
int channelAt(int step)
{
    return 1 + (step % kLiveChannels);
}

// One start of the command-line player, timed to its first picture; none when it shows none.
std::optional<double> commandLineFirstPicture(const QString &url)
{
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    // Default options; the message level only adds the timing line to its output.
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--msg-level=cplayer=v"), url});
    std::optional<double> result;
    QByteArray pending;
    while (timer.elapsed() < kPictureLimitMs && mpv.state() != QProcess::NotRunning) {
        if (!mpv.waitForReadyRead(20))
            continue;
        pending += mpv.readAll();
        if (pending.contains("first video frame after restart shown")) {
            result = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
        // Keep only the unfinished last line.
        pending = pending.mid(pending.lastIndexOf('\n') + 1);
    }
    mpv.kill();
    mpv.waitForFinished(5000);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    QProcess probe;
    probe.start(QStringLiteral("mpv"), {QStringLiteral("--version")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        std::fprintf(stderr, "the mpv command-line player is needed (scripts/install-deps)\n");
        return 1;
    }
    Provider provider;
    if (!provider.start())
        return 1;

    QList<double> player;
    {
        auto services = std::make_shared<PlayerServices>();
        services->makeEngine = [] { return std::make_unique<MpvEngine>(); };
        services->clockMs = [] { return qint64(0); };
        PlaybackSession session(services, [] { return true; });

        QQuickWindow window;
        window.resize(960, 540);
        window.setColor(Qt::black);
        auto *video = new MpvVideoItem(window.contentItem());
        video->setSize(QSizeF(960, 540));
        video->setEngine(session.engine());
        window.show();

        bool shown = false;
        QObject::connect(session.engine(), &Engine::firstPictureShown, [&shown] { shown = true; });
        const auto play = [&](int id) -> std::optional<double> {
            shown = false;
            QElapsedTimer timer;
            timer.start();
            session.open(IptvItem{QString::number(id), QStringLiteral("Channel %1").arg(id), MediaKind::live,
                                  provider.channel(id)});
            if (!waitFor([&] { return shown; }, kPictureLimitMs))
                return std::nullopt;
            return double(timer.nsecsElapsed()) / 1e6;
        };
        // The player is open on a channel before the first switch.
        if (!play(channelAt(0))) {
            std::fprintf(stderr, "the player showed no picture of the first channel (failed: %d)\n",
                         int(session.failed()));
            return 1;
        }
        sleepLoop(kDwellMs);
        for (int i = 1; i <= kSwitches; ++i) {
            const std::optional<double> ms = play(channelAt(i));
            if (!ms) {
                std::fprintf(stderr, "no picture after switch %d (channel %d)\n", i, channelAt(i));
                return 1;
            }
            player.append(*ms);
            sleepLoop(kDwellMs);
        }
        session.release(false);
    }
    sleepLoop(300);

    QList<double> commandLine;
    for (int i = 1; i <= kSwitches; ++i) {
        const std::optional<double> ms = commandLineFirstPicture(provider.channel(channelAt(i)));
        if (!ms) {
            std::fprintf(stderr, "the command-line player showed no picture of channel %d\n", channelAt(i));
            return 1;
        }
        commandLine.append(*ms);
    }

    const double ours = median(player);
    const double theirs = median(commandLine);
    std::printf("channel switch to first picture, median of %d over loopback live MPEG-TS:\n", kSwitches);
    std::printf("  player (switch in place):     %7.1f ms   [%s]\n", ours, qPrintable(describe(player)));
    std::printf("  mpv command line (defaults):  %7.1f ms   [%s]\n", theirs, qPrintable(describe(commandLine)));
    const double ratio = ours / theirs;
    std::printf("ratio %.2fx (goal <= %.1fx): %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
    return 0;
}
