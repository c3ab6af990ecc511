// Starts the real application window (the demo build, one child process per start, each in its
// own home folder) and times it from process start to the first frame drawn with the home screen
// on top, to the home fully drawn (the frame after the splash's cross-fade has ended), and to the
// moment every section's items are ready (a section then opens at once). One
// home has a saved sign-in and nothing cached (as after sign-in); the other has 250k live
// channels, 250k movies and 50k series cached, written by the store's own writer, with fresh
// refresh markers so no section is locked and no network request is made. The sections are
// saved in their compact form, as a refresh saves them. The child reports its
// moments through TIRAVOND_REPORT_STARTUP; its resident memory is read once it has settled.
// Starts alternate between the two homes; the median of each figure is printed.
//
// The reference, started the same way in the same run: a minimal Qt Quick window (this program
// with --minimal-window), timed from process start to its first frame.
//
// Goals: first home frame cached / empty <= 1.2; all sections ready cached / empty first home
// frame <= 2.0; resident memory of the cached home over the empty home <= 200 MB; the cached
// home fully drawn / (the minimal window's first frame + the splash's 300 ms + its 200 ms
// cross-fade) <= 1.2.
//
// Run under xvfb-run (the window's OpenGL needs a display); without DISPLAY the children use the
// offscreen platform. Arguments: [runs] (default 7) [--cores N] (pins this program and the
// children to N processors). STARTUP_BENCH_KEEP=1 keeps the two homes.

#include "core/platform/app_dirs.h"
#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store.h"

#include "bench_cores.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <cstdio>
#include <vector>

using namespace tiravond;

namespace {

constexpr int kLive = 250000;
constexpr int kMovies = 250000;
constexpr int kSeries = 50000;
constexpr int kCategories = 2000;
constexpr int kSettleMs = 1500;    // after the last reported moment, before memory is read
constexpr int kTimeoutMs = 120000; // per start
// The splash's wait before the saved session is looked for, and the cross-fade to the home.
constexpr double kSplashWaitMs = 300;
constexpr double kTransitionMs = 200;
const QString kAppName = QStringLiteral("TIRAVOND-demo");
const QString kServer = QStringLiteral("http://127.0.0.1:8765");

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

IptvProfile demoProfile()
{
    IptvProfile profile;
    profile.serverUrl = kServer;
    profile.username = QStringLiteral("demo");
    profile.password = QStringLiteral("demo");
    profile.displayUsername = QStringLiteral("demo");
    profile.expiresAt = QDateTime::currentDateTime().addDays(300);
    return profile;
}

QString groupName(int i)
{
    static const char *const kinds[] = {"EN | Action", "Hindi",       "PK Drama",  "Kids",   "Hollywood",
                                        "Punjabi",     "Documentary", "Bollywood", "Comedy", "UK Crime"};
    const int category = (i * 31) % kCategories;
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kinds[category % 10])).arg(category).arg(1990 + category % 35);
}

// Items shaped like the ones the player API client maps: addresses that follow the provider's
// pattern, images on another host, repeated groups and ratings, descriptions where providers
// send them.
QList<IptvItem> generate(MediaKind kind, int count)
{
    static const QString ratings[] = {QStringLiteral("7.3"), QStringLiteral("6.1"), QStringLiteral("8.0"),
                                      QStringLiteral("5.5")};
    QList<IptvItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        IptvItem item;
        item.kind = kind;
        const QString id = QString::number(100000 + i);
        item.id = id;
        item.group = groupName(i);
        switch (kind) {
        case MediaKind::live:
            item.name = QStringLiteral("UK: Channel %1 HD").arg(i);
            item.streamUrl = kServer + QStringLiteral("/live/demo/demo/") + id + QStringLiteral(".ts");
            item.logoUrl = QStringLiteral("http://logos.example.test/channels/%1.png").arg(i);
            item.epgChannelId = QStringLiteral("channel%1.uk").arg(i);
            break;
        case MediaKind::movie:
            item.name = QStringLiteral("Generated Movie Title %1 (%2)").arg(i).arg(1990 + i % 35);
            item.streamUrl = kServer + QStringLiteral("/movie/demo/demo/") + id + QStringLiteral(".mkv");
            item.logoUrl = QStringLiteral("https://image.tmdb.example/t/p/w600_and_h900_bestv2/a1B2c3D4%1.jpg").arg(i);
            item.rating = ratings[i % 4];
            if (i % 4 == 0)
                item.description = QStringLiteral("A retired agent returns for one last job in a city that has "
                                                  "forgotten him, number %1.")
                                       .arg(i);
            break;
        case MediaKind::series:
            item.name = QStringLiteral("Generated Series %1").arg(i);
            item.logoUrl = QStringLiteral("https://image.tmdb.example/t/p/w600_and_h900_bestv2/s9T8u7V6%1.jpg").arg(i);
            item.rating = ratings[i % 4];
            item.description = QStringLiteral("Two families share one house and one secret over six seasons, "
                                              "series number %1.")
                                   .arg(i);
            break;
        }
        items.append(std::move(item));
    }
    return items;
}

template<typename T>
T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// One isolated home folder for the child: its own data, configuration and cache directories.
struct Home {
    QString root;
    QString dataHome() const { return root + QStringLiteral("/.local/share"); }
    QString supportDir() const { return dataHome() + QLatin1Char('/') + kAppName; }
    QString reportFile() const { return root + QStringLiteral("/startup-report.txt"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TIRAVOND_REPORT_STARTUP"), reportFile());
        if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};

// The saved sign-in, and with `cached` the three sections and their fresh markers, in the
// demo build's store (its key in its own file) inside the home folder.
void prepare(const Home &home, bool cached)
{
    QDir().mkpath(home.supportDir());
    QDir().mkpath(home.root + QStringLiteral("/runtime"));
    QFile::setPermissions(home.root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    AppDirs::setOverrideForTests(home.supportDir(), home.root + QStringLiteral("/Documents"));
    DataProtection::Options options;
    options.directory = home.supportDir();
    options.forcedBackend = DataProtection::Backend::KeyFile;
    auto protection = std::make_shared<DataProtection>(std::move(options));
    SecureProfileStore store(std::make_shared<KeyValueStore>(
        protection, home.supportDir() + QLatin1Char('/') + QLatin1String(KeyValueStore::kDatabaseName)));
    waited(store.save(demoProfile()));
    if (cached) {
        const std::pair<MediaKind, int> sections[] = {
            {MediaKind::live, kLive}, {MediaKind::movie, kMovies}, {MediaKind::series, kSeries}};
        for (const auto &[kind, count] : sections) {
            waited(store.saveCatalogSection(kind, CompactCatalog::fromItems(kind, generate(kind, count))));
            waited(store.saveSectionRefresh(kind, QDateTime::currentDateTime()));
        }
    }
    AppDirs::setOverrideForTests(QString(), QString());
}

qint64 rssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

struct Start {
    double splashFrameMs = -1;
    double homeFrameMs = -1;
    double homeDrawnMs = -1;
    double readyMs = -1;
    double rssMiB = -1;
};

// Reported moments so far, in ms after `startNs`.
void readReport(const Home &home, qint64 startNs, Start &start)
{
    QFile file(home.reportFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const double ms = double(parts[1].toLongLong() - startNs) / 1e6;
        if (parts[0] == "home_frame" && start.homeFrameMs < 0)
            start.homeFrameMs = ms;
        else if (parts[0] == "splash_frame" && start.splashFrameMs < 0)
            start.splashFrameMs = ms;
        else if (parts[0] == "home_drawn" && start.homeDrawnMs < 0)
            start.homeDrawnMs = ms;
        else if (parts[0] == "sections_ready" && start.readyMs < 0)
            start.readyMs = ms;
    }
}

// The language the client starts in, as the settings store it ("" for none: the system's).
void chooseLanguage(const Home &home, const QByteArray &code)
{
    QFile file(home.supportDir() + QStringLiteral("/language"));
    if (code.isEmpty()) {
        file.remove();
        return;
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(code);
}

bool startOnce(const QString &app, const Home &home, Start &start)
{
    QFile::remove(home.reportFile());
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const qint64 startNs = steadyNs();
    process.start(app, {});
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "startup_bench: %s does not start\n", qPrintable(app));
        return false;
    }
    bool ok = false;
    while (process.state() == QProcess::Running) {
        readReport(home, startNs, start);
        if (start.homeFrameMs >= 0 && start.homeDrawnMs >= 0 && start.readyMs >= 0) {
            ok = true;
            break;
        }
        if (double(steadyNs() - startNs) / 1e6 > kTimeoutMs)
            break;
        QThread::msleep(2);
    }
    if (ok) {
        QThread::msleep(kSettleMs);
        start.rssMiB = double(rssKiB(process.processId())) / 1024;
    } else {
        std::fprintf(stderr, "startup_bench: no home screen reported (sign-in shown, or the start failed)\n");
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return ok && start.rssMiB > 0;
}

// The reference: this program as a minimal Qt Quick window, from process start to its first
// frame (it prints the moment and quits).
bool minimalWindowOnce(const Home &home, double &firstFrameMs)
{
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 startNs = steadyNs();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--minimal-window")});
    if (!process.waitForFinished(kTimeoutMs) || process.exitCode() != 0) {
        std::fprintf(stderr, "startup_bench: the minimal window did not draw\n");
        return false;
    }
    const qint64 frameNs = process.readAllStandardOutput().split('\n').value(0).trimmed().toLongLong();
    firstFrameMs = double(frameNs - startNs) / 1e6;
    return frameNs > startNs;
}

// The minimal window itself: the application window's size and graphics settings, one
// rectangle, the steady clock at its first frame on standard output.
int runMinimalWindow(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 1180; height: 760; visible: true; color: \"#F4F3F8\"\n"
                      "  Rectangle { anchors.fill: parent; anchors.margins: 28; radius: 20; color: \"white\" } }\n",
                      QUrl());
    std::unique_ptr<QObject> window(component.create());
    auto *quick = qobject_cast<QQuickWindow *>(window.get());
    if (!quick) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject::connect(quick, &QQuickWindow::frameSwapped, &app, [] {
        static bool once = false;
        if (std::exchange(once, true))
            return;
        std::printf("%lld\n", static_cast<long long>(steadyNs()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
    return app.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--minimal-window")
        return runMinimalWindow(argc, argv);
    tiravond::bench::pinCoresFromArguments(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString executable = QStringLiteral(STARTUP_BENCH_APP);

    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    // STARTUP_BENCH_KEEP=1 keeps both homes, to start the window by hand against them.
    if (qEnvironmentVariableIsSet("STARTUP_BENCH_KEEP")) {
        root.setAutoRemove(false);
        std::printf("homes kept in %s\n", qPrintable(root.path()));
    }
    const Home empty{root.path() + QStringLiteral("/empty")};
    const Home cached{root.path() + QStringLiteral("/cached")};
    QElapsedTimer preparing;
    preparing.start();
    prepare(empty, false);
    prepare(cached, true);
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    std::printf("startup_bench: %s, %s\n", qPrintable(QFileInfo(executable).fileName()),
                display ? qPrintable(
                    QStringLiteral("on display %1 (run under xvfb-run for Xvfb)").arg(qEnvironmentVariable("DISPLAY")))
                        : "offscreen platform");
    std::printf("cache: %d live, %d movies, %d series; %.1f MB of files; written in %.1f s\n", kLive, kMovies, kSeries,
                double(folderBytes(cached.supportDir())) / 1e6, double(preparing.elapsed()) / 1000);

    // One start of each first: the window's shader and font caches are filled once per home.
    Start warm;
    if (!startOnce(executable, empty, warm) || !startOnce(executable, cached, warm))
        return 1;

    double minimalMs = 0;
    if (!minimalWindowOnce(empty, minimalMs))
        return 1;

    // The cached home in English and in Urdu (mirrored, translated), taken in turns.
    std::vector<double> emptyFrame, emptyRss, cachedFrame, cachedDrawn, cachedReady, cachedRss, minimalFrame,
        englishFrame, urduFrame;
    for (int i = 0; i < runs; ++i) {
        Start e, c, en, ur;
        chooseLanguage(cached, {});
        if (!startOnce(executable, empty, e) || !startOnce(executable, cached, c) || !minimalWindowOnce(empty, minimalMs))
            return 1;
        chooseLanguage(cached, "en");
        if (!startOnce(executable, cached, en))
            return 1;
        chooseLanguage(cached, "ur");
        if (!startOnce(executable, cached, ur))
            return 1;
        chooseLanguage(cached, {});
        englishFrame.push_back(en.homeFrameMs);
        urduFrame.push_back(ur.homeFrameMs);
        std::printf("start %d: empty home frame %.0f ms, %.0f MiB | cached splash frame %.0f ms, home frame %.0f ms, "
                    "fully drawn %.0f ms, sections ready %.0f ms, %.0f MiB | minimal window's first frame %.0f ms\n",
                    i + 1, e.homeFrameMs, e.rssMiB, c.splashFrameMs, c.homeFrameMs, c.homeDrawnMs, c.readyMs, c.rssMiB,
                    minimalMs);
        std::fflush(stdout);
        emptyFrame.push_back(e.homeFrameMs);
        emptyRss.push_back(e.rssMiB);
        cachedFrame.push_back(c.homeFrameMs);
        cachedDrawn.push_back(c.homeDrawnMs);
        minimalFrame.push_back(minimalMs);
        cachedReady.push_back(c.readyMs);
        cachedRss.push_back(c.rssMiB);
    }

    const double emptyMs = median(emptyFrame);
    std::printf("medians of %d starts: empty home frame %.0f ms (%.0f MiB); cached home frame %.0f ms, all sections "
                "ready %.0f ms (%.0f MiB)\n",
                runs, emptyMs, median(emptyRss), median(cachedFrame), median(cachedReady), median(cachedRss));
    std::printf("first home frame, cached / nothing cached:          %.2f (goal <= 1.2)\n",
                median(cachedFrame) / emptyMs);
    std::printf("all sections ready (a section opens at once) / empty start: %.2f (goal <= 2.0)\n",
                median(cachedReady) / emptyMs);
    std::printf("first home frame, Urdu / English (cached home):    %.2f (goal <= 1.05)\n",
                median(urduFrame) / median(englishFrame));
    std::printf("resident memory, cached home over empty home:       %.0f MB (goal <= 200)\n",
                (median(cachedRss) - median(emptyRss)) * 1024 * 1024 / 1e6);
    const double reference = median(minimalFrame) + kSplashWaitMs + kTransitionMs;
    std::printf("start to the home fully drawn, cached account: %.0f ms; minimal Qt Quick window's first frame "
                "%.0f ms + %.0f ms wait + %.0f ms transition = %.0f ms\n",
                median(cachedDrawn), median(minimalFrame), kSplashWaitMs, kTransitionMs, reference);
    std::printf("start to the home fully drawn / (minimal window's first frame + splash wait + transition) ratio "
                "%.2f (goal <= 1.2)\n",
                median(cachedDrawn) / reference);
    return 0;
}
