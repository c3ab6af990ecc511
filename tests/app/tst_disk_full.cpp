// The real window on a full disk: a small file system (tmpfs) holds the store, the catalog and
// guide files, the downloads and every cache; it is filled to its last few kilobytes, then the
// window refreshes a section, writes the guide and downloads a movie, and starts again. Nothing
// may crash, each failure says "not enough disk space", and every stored file reads back whole.
// Mounting needs root: elsewhere the test is skipped and says why.

#include "app/app_window.h"
#include "app/home_screen.h"
#include "core/downloads/download_manager.h"
#include "core/errors.h"

#include "shell_fixture.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStorageInfo>
#include <QtQml/qqmlextensionplugin.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {

constexpr int kMountMiB = 12;
// Set when the process runs in a mount namespace of its own, where it may mount.
bool g_ownMounts = false;

QStringList leftoverTemporaries(const QString &root)
{
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.tmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Fills the file system of `dir` until at most `leave` bytes are free.
bool fill(const QString &dir, qint64 leave)
{
    QFile filler(dir + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(64 * 1024, 'x');
    for (;;) {
        QStorageInfo storage(dir);
        storage.refresh();
        const qint64 free = storage.bytesAvailable();
        if (free <= leave)
            return true;
        const QByteArray piece = block.left(qsizetype(std::min<qint64>(block.size(), free - leave)));
        if (filler.write(piece) != piece.size() || !filler.flush())
            return true; // full
    }
}

QByteArray movieRecords(int count)
{
    QByteArray body = "[";
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + q("{'stream_id':%1,'name':'A film with a long enough name %1','plot':'A plot that takes room'}")
                                     .replace("%1", QByteArray::number(i + 100));
    return body + "]";
}

QByteArray guideDocument(int programmes)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>";
    for (int i = 0; i < programmes; ++i)
        body += "<programme start=\"20250314" + QByteArray::number(100000 + i % 90000).right(6) + " +0000\" stop=\"20250315000000 +0000\" channel=\"c"
            + QByteArray::number(i % 50) + "\"><title>Programme " + QByteArray::number(i) + "</title><desc>"
            + QByteArray(120, 'd') + "</desc></programme>";
    return body + "</tv>";
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;

    static bool waitFor(const std::function<bool()> &condition, int ms = ShellFixture::kWaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!g_ownMounts)
            QSKIP("mounting a small file system needs root (and a mount namespace); the disk-full case is not run here");
        QVERIFY(m_mountPoint.isValid());
        const QByteArray options = "size=" + QByteArray::number(kMountMiB) + "m";
        if (::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs", 0, options.constData()) != 0)
            QSKIP("this machine refuses to mount a tmpfs; the disk-full case is not run here");
        m_mounted = true;
        // Everything the process writes lands on the small file system: the store and catalog
        // (the fixture's temporary folders), Qt's and Mesa's caches, configuration and data.
        for (const char *name : {"tmp", "cache", "config", "data"})
            QVERIFY(QDir().mkpath(m_mountPoint.path() + QLatin1Char('/') + QLatin1String(name)));
        qputenv("TMPDIR", (m_mountPoint.path() + QStringLiteral("/tmp")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (m_mountPoint.path() + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_mountPoint.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_mountPoint.path() + QStringLiteral("/data")).toLocal8Bit());
        AppWindow::prepareProcess();
    }

    void cleanupTestCase()
    {
        // The mount lives in this process's own namespace: it goes with the process, also
        // after a crash; unmounting here lets the temporary folder go too.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }

    void fullDiskNeverCrashes()
    {
        ShellFixture f;
        QVERIFY(f.temp.root.path().startsWith(m_mountPoint.path()));
        const QList<IptvItem> storedMovies{item("m1", MediaKind::movie), item("m2", MediaKind::movie),
                                           item("m3", MediaKind::movie)};
        const QList<IptvItem> storedLive{item("l1", MediaKind::live), item("l2", MediaKind::live)};
        IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        QVERIFY(run(f.temp.store->saveCatalogSection(MediaKind::movie, storedMovies)).ok());
        QVERIFY(run(f.temp.store->saveCatalogSection(MediaKind::live, storedLive)).ok());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(run(f.temp.store->saveSectionRefresh(kind, f.clockNow)).ok());

        // A movie list and a guide larger than the room left, and a movie to download.
        f.portal(QStringLiteral("p1"), authOk(),
                 {{QStringLiteral("get_vod_categories"), TestReply::json("[]")},
                  {QStringLiteral("get_vod_streams"), TestReply::json(movieRecords(20000))}});
        f.server.route(QStringLiteral("/p1/xmltv.php"),
                       TestReply{200, {{"Content-Type", "application/xml"}}, guideDocument(20000)});
        TestReply film;
        film.bodyLength = 3 * 1024 * 1024;
        film.bodySource = [](qint64, qint64 size) { return QByteArray(size, 'v'); };
        f.server.route(QStringLiteral("/film.mp4"), film);

        QVERIFY(fill(m_mountPoint.path(), 48 * 1024));

        // --- first start, on the full disk
        auto app = std::make_unique<AppWindow>(f.services);
        QVERIFY(app->window());
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        QVERIFY(waitFor([&] { return qobject_cast<HomeScreen *>(app->navigator().top()) != nullptr; }));
        auto *home = qobject_cast<HomeScreen *>(app->navigator().top());
        QVERIFY(waitFor([&] { return home->reloadStateLoaded() && home->sectionReady(MediaKind::movie); }));
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), 3);
        QSignalSpy messages(&app->navigator(), &Navigator::messageShown);

        // A refresh whose section file cannot be written: said so, the stored section shown.
        home->refresh(int(MediaKind::movie));
        QVERIFY(waitFor([&] { return !messages.isEmpty() && !home->isRefreshing(MediaKind::movie); }, 30000));
        QCOMPARE(messages.takeFirst().first().toString(),
                 QString::fromUtf8(RefreshQueue::kSectionNotSaved) + QStringLiteral(": ") + QLatin1String(kNotEnoughDiskSpace));
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), 3);
        QCOMPARE(leftoverTemporaries(m_mountPoint.path()), QStringList());

        // A guide write that finds the disk full: said so, nothing half-written left.
        const auto guide = run(home->guide()->refreshFromXmltv());
        QVERIFY(guide.ok());
        QVERIFY(!*guide.value);
        QVERIFY(waitFor([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.takeFirst().first().toString(),
                 QString::fromUtf8(HomeScreen::kGuideNotSaved) + QStringLiteral(": ") + QLatin1String(kNotEnoughDiskSpace));
        QCOMPARE(leftoverTemporaries(m_mountPoint.path()), QStringList());

        // A download that finds the disk full ends, failed, without taking the window down.
        DownloadManagerSettings settings;
        settings.transfer.retryWaitStep = Millis(10);
        DownloadManager downloads(*f.temp.store, settings);
        IptvItem movie = item("film", MediaKind::movie);
        movie.streamUrl = f.server.baseUrl() + QStringLiteral("/film.mp4");
        QVERIFY(run(downloads.start(movie)).ok());
        QCOMPARE(downloads.tasks().size(), 1);
        const ActiveDownload task = downloads.tasks().first();
        QVERIFY(!task.offlineItem);
        QVERIFY(task.error);
        QVERIFY2(task.status.contains(QLatin1String(kNotEnoughDiskSpace)), qPrintable(task.status));

        // --- the next start, on the same full disk: home opens from the stored sections.
        app.reset();
        QCoreApplication::processEvents();
        app = std::make_unique<AppWindow>(f.services);
        QVERIFY(app->window());
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        QVERIFY(waitFor([&] { return qobject_cast<HomeScreen *>(app->navigator().top()) != nullptr; }));
        home = qobject_cast<HomeScreen *>(app->navigator().top());
        QVERIFY(waitFor([&] {
            return home->sectionReady(MediaKind::movie) && home->sectionReady(MediaKind::live);
        }));
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), 3);
        QCOMPARE(int(home->catalogOf(MediaKind::live)->size()), 2);
        app.reset();

        // Every stored file whole.
        const auto catalog = run(f.temp.store->readCatalog());
        QVERIFY(catalog.ok());
        QCOMPARE(*catalog.value, storedLive + storedMovies);
        const auto stored = run(f.temp.store->read());
        QVERIFY(stored.ok() && stored.value->has_value());
        QCOMPARE((*stored.value)->serverUrl, profile.serverUrl);
        QCOMPARE(leftoverTemporaries(m_mountPoint.path()), QStringList());
    }
};

int main(int argc, char *argv[])
{
    // Before any thread exists (a process with threads cannot leave its mount namespace): a
    // namespace of its own, whose mounts no one else sees and which ends with the process.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
        && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        g_ownMounts = true;
    QGuiApplication app(argc, argv);
    TestDiskFull test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_disk_full.moc"
