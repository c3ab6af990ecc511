// Playback cost: the player's picture (the engine, the video item and the picture's QML, in a
// window) playing a 1080p30 file, against the mpv command-line player (--vo=gpu) playing the
// same file in a window of the same size, in the same run and on the same OpenGL (under
// Xvfb that is Mesa's software renderer). Each runs as its own process; its CPU time over the
// measured stretch comes from /proc, its resident memory is read at the end of it. Runs
// alternate (ours, mpv) and the medians of the ratios are printed. Both report the frames
// their video output dropped, so neither wins by drawing less.
//
// Run under a display with OpenGL, e.g. `xvfb-run -a -s "-screen 0 1920x1080x24"
// bench/playback_bench [--cores 2] [--runs 3] [--seconds 20]`.

#include "player/engine.h"
#include "player/mpv_engine.h"
#include "player/mpv_video_item.h"

#include "bench_cores.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;

namespace {

constexpr double kCpuGoal = 1.10;
constexpr double kMemoryGoal = 1.25;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Playback settles (decoder threads started, caches warm) before the measured stretch.
constexpr int kWarmUpMs = 3000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// utime + stime of a process, in seconds (all its threads, children excluded).
std::optional<double> cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces: fields are counted after its closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

std::optional<double> residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return std::nullopt;
}

struct Sample {
    double cpuSeconds = 0;
    double rssMiB = 0;
    QString drops;
};

// Waits `ms` while the child runs; false if it ended.
bool runFor(QProcess &child, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (child.state() == QProcess::NotRunning)
            return false;
        child.waitForFinished(50);
    }
    return child.state() != QProcess::NotRunning;
}

// Starts a child, lets it settle, and measures it over `seconds`. `drops` asks the child,
// after the stretch, how many frames it dropped.
std::optional<Sample> measure(QProcess &child, int seconds, const std::function<QString()> &drops)
{
    if (!child.waitForStarted(10000))
        return std::nullopt;
    const qint64 pid = child.processId();
    if (!runFor(child, kWarmUpMs))
        return std::nullopt;
    const auto before = cpuSeconds(pid);
    if (!before || !runFor(child, seconds * 1000))
        return std::nullopt;
    const auto after = cpuSeconds(pid);
    const auto rss = residentMiB(pid);
    if (!after || !rss)
        return std::nullopt;
    Sample sample{*after - *before, *rss, drops()};
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    return sample;
}

// The player's side: one engine drawn by the picture's QML in a window of the bench size. It
// prints its drop counts on a line of its own when asked on stdin.
int playInWindow(const QString &file)
{
    QQmlEngine qml;
    QQuickWindow window;
    window.resize(kWidth, kHeight);
    window.setColor(Qt::black);
    MpvEngine engine(MpvEngine::Options{MpvEngine::VideoOutput::Render, false});
    QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/Tiravond/Player/PlayerPicture.qml")));
    auto *picture = component.isReady() ? qobject_cast<QQuickItem *>(component.create()) : nullptr;
    if (!picture) {
        for (const QQmlError &error : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    picture->setProperty("engine", QVariant::fromValue(static_cast<QObject *>(&engine)));
    picture->setSize(QSizeF(kWidth, kHeight));
    picture->setParentItem(window.contentItem());
    // Frames the window presented, to see the scene is not drawn more often than the video.
    std::atomic<int> frames{0};
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    window.show();
    auto opened = engine.open(QUrl::fromLocalFile(file).toString(), {}, false);
    Q_UNUSED(opened);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    QSocketNotifier asked(0, QSocketNotifier::Read);
    QObject::connect(&asked, &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (::read(0, &byte, 1) <= 0) {
            QCoreApplication::quit();
            return;
        }
        std::printf("drops %s/%s position %s window frames %d\n",
                    qPrintable(engine.propertyText("frame-drop-count")),
                    qPrintable(engine.propertyText("decoder-frame-drop-count")),
                    qPrintable(engine.propertyText("time-pos")), frames.load());
        if (qEnvironmentVariableIsSet("PLAYBACK_BENCH_PASSES"))
            std::printf("%s\n", qPrintable(engine.propertyText("vo-passes")));
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}

QString askPlayer(QProcess &child)
{
    child.readAllStandardOutput();
    child.write("?");
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    while (!line.contains('\n') && timer.elapsed() < 5000) {
        child.waitForReadyRead(100);
        line += child.readAllStandardOutput();
    }
    return QString::fromUtf8(line).trimmed();
}

QString askMpv(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return QStringLiteral("(no answer)");
    QStringList values;
    for (const char *name : {"frame-drop-count", "decoder-frame-drop-count", "time-pos"}) {
        socket.write(QJsonDocument(QJsonObject{{QStringLiteral("command"), QJsonArray{QStringLiteral("get_property"),
                                                                                      QString::fromLatin1(name)}}})
                         .toJson(QJsonDocument::Compact)
                     + '\n');
        QByteArray reply;
        QElapsedTimer timer;
        timer.start();
        // Lines without "error" are events; the answer carries "error".
        while (timer.elapsed() < 2000) {
            socket.waitForReadyRead(100);
            reply += socket.readAll();
            const int end = reply.indexOf('\n');
            if (end < 0)
                continue;
            const QJsonObject object = QJsonDocument::fromJson(reply.left(end)).object();
            reply = reply.mid(end + 1);
            if (object.contains(QStringLiteral("error"))) {
                values << object.value(QStringLiteral("data")).toVariant().toString();
                break;
            }
        }
    }
    return QStringLiteral("drops %1/%2 position %3").arg(values.value(0), values.value(1), values.value(2));
}

// A 1080p30 H.264 clip, made once and kept in the cache folder.
QString makeClip()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        + QStringLiteral("/tiravond-bench");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/playback-1080p30.mkv");
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=1920x1080:rate=30", "-t", "90", "-c:v", "libx264", "-preset", "veryfast",
                  "-pix_fmt", "yuv420p", "-g", "60", path + QStringLiteral(".part.mkv")});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip:\n%s\n", ffmpeg.readAll().constData());
        return {};
    }
    QFile::rename(path + QStringLiteral(".part.mkv"), path);
    return path;
}

} // namespace

int main(int argc, char *argv[])
{
    const int cores = bench::pinCoresFromArguments(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption playOption(QStringLiteral("play"), QStringLiteral("internal: play FILE in the window"),
                                        QStringLiteral("file"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs of each (default 3)"),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("measured seconds (default 20)"),
                                           QStringLiteral("s"), QStringLiteral("20"));
    parser.addOptions({playOption, runsOption, secondsOption});
    parser.process(app);
    if (parser.isSet(playOption))
        return playInWindow(parser.value(playOption));

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int seconds = std::max(5, parser.value(secondsOption).toInt());
    const QString clip = makeClip();
    if (clip.isEmpty())
        return 1;

    QList<double> cpuRatios;
    QList<double> memoryRatios;
    std::printf("playback of a 1080p30 file in a %dx%d window, %d s measured after %d s%s:\n", kWidth, kHeight,
                seconds, kWarmUpMs / 1000, cores ? qPrintable(QStringLiteral(", %1 cores").arg(cores)) : "");
    for (int run = 1; run <= runs; ++run) {
        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play"), clip});
        const auto ours = measure(player, seconds, [&] { return askPlayer(player); });

        const QString socketPath = QDir::tempPath() + QStringLiteral("/playback-bench-%1.sock").arg(getpid());
        QProcess mpv;
        mpv.setProcessChannelMode(QProcess::MergedChannels);
        mpv.setStandardOutputFile(QProcess::nullDevice());
        mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-sw=yes"),
                                          QStringLiteral("--ao=null"),
                                          QStringLiteral("--geometry=%1x%2").arg(kWidth).arg(kHeight),
                                          QStringLiteral("--input-ipc-server=") + socketPath, clip});
        const auto theirs = measure(mpv, seconds, [&] { return askMpv(socketPath); });
        QFile::remove(socketPath);
        if (!ours || !theirs) {
            std::fprintf(stderr, "run %d: %s ended early\n", run, ours ? "mpv" : "the player");
            return 1;
        }
        const double cpu = ours->cpuSeconds / theirs->cpuSeconds;
        const double memory = ours->rssMiB / theirs->rssMiB;
        cpuRatios << cpu;
        memoryRatios << memory;
        std::printf("  run %d: player %.1f CPU-s %.0f MiB (%s) | mpv %.1f CPU-s %.0f MiB (%s) | cpu %.2f memory %.2f\n",
                    run, ours->cpuSeconds, ours->rssMiB, qPrintable(ours->drops), theirs->cpuSeconds, theirs->rssMiB,
                    qPrintable(theirs->drops), cpu, memory);
        std::fflush(stdout);
    }
    const double cpu = median(cpuRatios);
    const double memory = median(memoryRatios);
    std::printf("playback CPU, 1080p30 in the window / mpv --vo=gpu, median of %d: ratio %.2f (goal <= %.2f): %s\n",
                runs, cpu, kCpuGoal, cpu <= kCpuGoal ? "met" : "NOT met");
    std::printf("playback resident memory / mpv's, median of %d: ratio %.2f (goal <= %.2f): %s\n", runs, memory,
                kMemoryGoal, memory <= kMemoryGoal ? "met" : "NOT met");
    return 0;
}
