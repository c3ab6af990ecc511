/*
 * Checks the download manager by running real transfers from a test HTTP server into a temporary
 * store, then comparing the task list, the notifications, the files on disk, the saved records and
 * the requests the server saw. A test routes a reply whose chunk size and pauses fix how long the
 * run stays active, starts it, and steps in while it is under way by pausing, deleting or starting
 * again. Starting returns a coroutine task that the test either waits for with run() or holds
 * while the transfer goes on; pauseOrResume returns nothing to wait for, so its effects are polled
 * with QTRY macros. Time-dependent rules are tested by replacing settings such as the clock, the
 * waits or the transfer function before the manager is built.
 */
#include "core/downloads/download_manager_p.h"
#include "core/personal_lists.h"

#include "download_fixture.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// The pause between chunks is the window in which a test can act on a running download: 200 bytes
// in chunks of 85 arrive as 85, 85 and 30, with a pause between them. Tests that only need the
// finished result pass 0 for both values.
TestReply chunked(const QByteArray &body, qint64 chunkSize, int pauseMs)
{
    TestReply reply;
    reply.body = body;
    reply.chunkSize = chunkSize;
    reply.chunkPauseMs = pauseMs;
    return reply;
}

// Replaces only the transfer timing and leaves the other settings at their defaults. Tests that
// need another clock, progress period, sign-out wait or transfer function change the returned copy
// before they build the manager, which takes its settings in the constructor.
DownloadManagerSettings fastSettings()
{
    DownloadManagerSettings settings;
    settings.transfer = fastTiming();
    return settings;
}

// The real transfer, whose record write completes only after `meanwhile` has run: what an
// asynchronous store write, or a partial file that an open handle keeps from being deleted
// (Windows), lets happen when a delete lands as the run finishes.
QCoro::Task<IptvItem> recordingLate(IptvItem item, DownloadProgress onProgress, DownloadContinue shouldContinue,
                                    SecureProfileStore &store, DownloadTiming timing,
                                    std::function<QCoro::Task<void>()> meanwhile)
{
    // The parameters taken by value live in the coroutine frame, so the item and the callbacks,
    // including whatever `meanwhile` has captured, stay valid across each suspension. The store is
    // only a reference and has to outlive the run.
    const IptvItem offline = co_await _downloadForOffline(item, onProgress, shouldContinue, store, timing);
    co_await meanwhile();
    // Writes the record after `meanwhile` has ended. If a delete ran there, this puts its record
    // back, so the manager has to remove it again when the run returns.
    co_await store.saveDownload(offline);
    co_return offline;
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name without the suffix. Each
// test that downloads builds its own fixture and manager, but PersonalLibrarySignal is one
// instance for the whole process, so its value is compared with a reading taken earlier in the
// same test and not with a fixed number.
class TestDownloadManager : public QObject {
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("movie") << int(MediaKind::movie) << "42" << "movie:42";
        // The prefix "offline-movie-" is dropped, which leaves 42, the id of the catalog item.
        // That is how an offline copy finds the task of the title it was made from.
        QTest::newRow("offline copy shares the key") << int(MediaKind::movie) << "offline-movie-42" << "movie:42";
        // Only the prefix goes; the hyphen inside the id 7-2 belongs to the episode and stays.
        QTest::newRow("episode copy") << int(MediaKind::series) << "offline-series-7-2" << "series:7-2";
        // Without the kind after "offline-" this is not the form an offline copy has, so the id is
        // kept whole.
        QTest::newRow("prefix without kind part") << int(MediaKind::movie) << "offline-42" << "movie:offline-42";
        // The same id 42 under another kind gives another key, so a movie and a series with equal
        // ids do not share a task.
        QTest::newRow("kind takes part") << int(MediaKind::series) << "42" << "series:42";
    }

    void keys()
    {
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(QString, key);
        IptvItem item;
        // The kind travels through the data table as an int and is turned back into the enum here.
        item.kind = MediaKind(kind);
        item.id = id;
        QCOMPARE(DownloadManagerPrivate::_key(item), key);
    }

    void percentTexts_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0%";
        // 85 / 200 is 0.425, or 42.5 %, which rounds up to 43. The pause tests get this same
        // fraction from their first chunk and wait for the text "43%".
        QTest::newRow("half rounds up") << 85.0 / 200.0 << "43%";
        // 42.49 % lies just under the half and rounds down, so together with the row above it pins
        // the rounding point.
        QTest::newRow("below half") << 0.4249 << "42%";
        QTest::newRow("whole") << 1.0 << "100%";
    }

    void percentTexts()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(DownloadManagerPrivate::_percentText(progress), text);
    }

    // A live item has no end to download, so starting it succeeds without creating a task, and
    // pausing it does nothing either. The test looks for every trace a download would leave: a
    // task, a notification, a library signal and a request.
    void liveItemIsIgnored()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        DownloadManager manager(*fixture.store, fastSettings());
        QSignalSpy spy(&manager, &DownloadManager::changed);
        const int signalBefore = PersonalLibrarySignal::instance().value();
        IptvItem live = fixture.movie(QStringLiteral("5"), server.url(QStringLiteral("/live/5.ts")));
        live.kind = MediaKind::live;
        QVERIFY(run(manager.start(live)).ok());
        manager.pauseOrResume(live);
        // Lets events that are already queued run first, so that work merely posted by the calls
        // above would show up in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(manager.tasks().isEmpty());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(PersonalLibrarySignal::instance().value(), signalBefore);
        QVERIFY(server.requests().isEmpty());
    }

    void startedTwiceRunsOnce()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 3000);
        // Six chunks of 500 bytes with 20 ms pauses keep the first run active while the second
        // start is made.
        server.route(QStringLiteral("/42.mkv"), chunked(body, 500, 20));
        DownloadManager manager(*fixture.store, fastSettings());
        QStringList seen;
        // Reads the first task without checking for an empty list, which holds here because the
        // task is in the list before the first notification and nothing in this test deletes it.
        connect(&manager, &DownloadManager::changed, this, [&] { seen.append(manager.tasks().constFirst().status); });
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mkv")));
        const int signalBefore = PersonalLibrarySignal::instance().value();

        // The coroutine runs up to its first suspension before start returns, so the task can be
        // inspected on the next line although nothing has been awaited yet.
        auto first = manager.start(movie);
        QCOMPARE(manager.taskFor(movie)->status, QStringLiteral("Starting download"));
        QVERIFY(manager.taskFor(movie)->running);
        QVERIFY(run(manager.start(movie)).ok()); // returns at once: the first run is active
        QCOMPARE(seen.size(), 2);
        QVERIFY(run(std::move(first)).ok());

        QCOMPARE(server.requests().size(), 1);
        const auto tasks = manager.tasks();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.constFirst().status, QStringLiteral("Saved for offline"));
        QCOMPARE(tasks.constFirst().progress, 1.0);
        QVERIFY(!tasks.constFirst().running);
        QVERIFY(tasks.constFirst().offlineItem);
        QCOMPARE(tasks.constFirst().offlineItem->id, QStringLiteral("offline-movie-42"));
        QVERIFY(!manager.taskFor(movie)); // finished tasks are not shown as running downloads
        QCOMPARE(seen.constFirst(), QStringLiteral("Starting download"));
        QVERIFY(seen.at(2).startsWith(QStringLiteral("Downloading "))); // the first progress always passes
        QCOMPARE(seen.constLast(), QStringLiteral("Saved for offline"));
        // Run start and end, plus the transfer's own record.
        QCOMPARE(PersonalLibrarySignal::instance().value(), signalBefore + 3);

        // The offline copy refers to the movie's task: nothing is fetched again.
        QVERIFY(run(manager.start(*tasks.constFirst().offlineItem)).ok());
        // The id offline-movie-42 leads to the key movie:42, so the finished task is found, its
        // file is still there, and neither a second task nor a second request appears.
        QCOMPARE(manager.tasks().size(), 1);
        QCOMPARE(server.requests().size(), 1);
    }

    void pauseAndResume()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 200);
        // The first chunk brings 85 of 200 bytes, and the 150 ms before the next one leave time
        // for the pause to take effect before more data arrives.
        server.route(QStringLiteral("/42.mp4"), chunked(body, 85, 150));
        DownloadManager manager(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);
        QStringList seen;
        connect(&manager, &DownloadManager::changed, this, [&] {
            seen.append(manager.tasks().constFirst().status);
            // Pause as soon as the first chunk (42.5 %) is reported.
            if (seen.constLast() == QLatin1String("Downloading 43%") && !manager.tasks().constFirst().paused) {
                // Called from inside a notification, and itself causes another one. That one
                // carries the status "Pausing...", which does not match the condition above, so
                // the handler does not pause a second time.
                manager.pauseOrResume(movie);
                QCOMPARE(manager.taskFor(movie)->status, QStringLiteral("Pausing..."));
                manager.pauseOrResume(movie); // already pausing: nothing
            }
        });

        QVERIFY(run(manager.start(movie)).ok());
        auto task = manager.taskFor(movie);
        QVERIFY(task);
        QCOMPARE(task->status, QStringLiteral("Paused 43%"));
        QVERIFY(task->paused);
        QVERIFY(!task->running);
        // The exact list also shows that the second pauseOrResume in the handler reported nothing,
        // since "Pausing..." occurs once.
        QCOMPARE(seen, QStringList({"Starting download", "Downloading 43%", "Pausing...", "Paused 43%"}));
        // The partial file ends exactly at the first chunk. The resume relies on this, because it
        // takes its offset from the bytes already on disk.
        QCOMPARE(readAll(files.partial), body.left(85));

        manager.pauseOrResume(movie);
        QCOMPARE(manager.taskFor(movie)->status, QStringLiteral("Resuming download"));
        // pauseOrResume gives no task to wait for, so the end of the resumed run is polled.
        QTRY_VERIFY(!manager.tasks().constFirst().running);
        QCOMPARE(manager.tasks().constFirst().status, QStringLiteral("Saved for offline"));
        // The partial file holds bytes 0 to 84, so the second request asks from byte 85 onward.
        // Comparing the whole body afterwards shows that the two parts were joined without a gap
        // or an overlap.
        QCOMPARE(server.requests().at(1).header("Range"), QByteArray("bytes=85-"));
        QCOMPARE(readAll(files.file), body);
    }

    // A download paused, or still running, when the process ends comes back in the next one as
    // paused with its progress and resumes from its partial file; a partial file that no task
    // points to goes. A finished download leaves nothing to restore.
    void unfinishedDownloadsSurviveARestart()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 200);
        server.route(QStringLiteral("/42.mp4"), chunked(body, 85, 150));
        // Four chunks with 400 ms between them keep this download unfinished for more than a
        // second, long enough to see it in the store and drop the manager while it is still
        // running.
        server.route(QStringLiteral("/7.mp4"), chunked(patternBytes(0, 400), 100, 400));
        const IptvItem paused = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));
        const IptvItem running = fixture.movie(QStringLiteral("7"), server.url(QStringLiteral("/7.mp4")));
        const DownloadFiles pausedFiles = OfflineFixture::filesFor(paused);
        const DownloadFiles runningFiles = OfflineFixture::filesFor(running);
        // Lies in the same folder as a real partial file, where the restore has to tell the two
        // apart by whether a stored task points to them.
        const QString orphan = QFileInfo(pausedFiles.partial).path() + QStringLiteral("/movie_99_Gone.mp4.part");
        writeFile(orphan, "left by a download nobody knows of");
        // Kept only for a signed-in account (its addresses are stored without its credentials).
        QCoro::waitFor(fixture.store->save(IptvProfile{QStringLiteral("http://p.test/"), QStringLiteral("viewer"),
                                                       QStringLiteral("secret")}));
        auto stored = [&] { return QCoro::waitFor(fixture.store->readUnfinishedDownloads()); };
        {
            // Owned by a pointer in an inner scope so that the manager is destroyed at the closing
            // brace, which stands in for the end of the process. The store and the files outlive
            // it, as they would on disk.
            auto first = std::make_unique<DownloadManager>(*fixture.store, fastSettings());
            connect(first.get(), &DownloadManager::changed, this, [&] {
                const auto task = first->taskFor(paused);
                if (task && task->status == QLatin1String("Downloading 43%") && !task->paused)
                    first->pauseOrResume(paused);
            });
            QVERIFY(run(first->start(paused)).ok());
            QCOMPARE(first->taskFor(paused)->status, QStringLiteral("Paused 43%"));
            // Held but not awaited, because the run must still be active when the scope ends.
            [[maybe_unused]] auto going = first->start(running);
            // Waiting for some progress makes sure that the second download has a partial file to
            // come back to.
            QTRY_VERIFY(first->taskFor(running) && first->taskFor(running)->progress > 0);
            // The process ends with the second download still running.
            QTRY_COMPARE(stored().size(), 2);
            QCOMPARE(first->runningCount(), 1);
        }
        server.route(QStringLiteral("/7.mp4"), chunked(patternBytes(0, 400), 100, 0));

        DownloadManager second(*fixture.store, fastSettings());
        QVERIFY(run(second.restore()).ok());
        const QList<ActiveDownload> tasks = second.tasks();
        QCOMPARE(tasks.size(), 2);
        // The tasks come back in the order in which they were started, which the checks by index
        // below depend on.
        QCOMPARE(tasks.at(0).item.id, QStringLiteral("42"));
        QCOMPARE(tasks.at(0).status, QStringLiteral("Paused 43%"));
        QVERIFY(tasks.at(0).paused && !tasks.at(0).running);
        // This download was never paused by anyone, yet it returns as paused: a restore does not
        // start transfers by itself, and the user resumes each one.
        QVERIFY(tasks.at(1).paused && !tasks.at(1).running);
        QVERIFY(tasks.at(1).status.startsWith(QLatin1String("Paused ")));
        QCOMPARE(second.runningCount(), 0);
        QVERIFY(!QFileInfo::exists(orphan));
        QCOMPARE(readAll(pausedFiles.partial), body.left(85));
        QVERIFY(QFileInfo::exists(runningFiles.partial));
        // Restoring again adds nothing.
        QVERIFY(run(second.restore()).ok());
        QCOMPARE(second.tasks().size(), 2);

        // The number of requests so far is also the index of the next one, so the Range check
        // below does not depend on how many requests the first manager made.
        const qsizetype requests = server.requests().size();
        second.pauseOrResume(paused);
        QCOMPARE(second.taskFor(paused)->status, QStringLiteral("Resuming download"));
        QTRY_COMPARE(second.tasks().constFirst().status, QStringLiteral("Saved for offline"));
        QCOMPARE(server.requests().at(requests).header("Range"), QByteArray("bytes=85-"));
        QCOMPARE(readAll(pausedFiles.file), body);
        // Once movie 42 is finished it leaves the list of unfinished downloads, while movie 7,
        // which was not resumed, stays. The list is polled because its update may land after the
        // status has changed.
        QTRY_COMPARE(stored().size(), 1);
        QCOMPARE(stored().constFirst().item.id, QStringLiteral("7"));
    }

    void deletingARunningDownloadLeavesNoFile()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        // Ten chunks with 40 ms pauses, so the delete falls in the middle of the transfer.
        server.route(QStringLiteral("/42.mp4"), chunked(patternBytes(0, 4000), 400, 40));
        DownloadManager manager(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);

        auto running = manager.start(movie);
        QTRY_VERIFY(manager.tasks().constFirst().progress > 0);
        QVERIFY(QFileInfo::exists(files.partial));
        QSignalSpy spy(&manager, &DownloadManager::changed);
        QVERIFY(run(manager.deleteDownload(movie)).ok());
        // The task disappears as soon as the delete returns, even though the transfer behind it
        // has yet to notice that it should stop.
        QVERIFY(manager.tasks().isEmpty());
        QVERIFY(spy.count() >= 2);
        QVERIFY(run(std::move(running)).ok()); // the run stops at its next chunk and cleans up again
        // Checked only after the stopped run has ended, because a run that is still writing could
        // otherwise bring back a file that the delete had removed.
        QVERIFY(!QFileInfo::exists(files.partial));
        QVERIFY(!QFileInfo::exists(files.file));
        QVERIFY(manager.tasks().isEmpty());
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
        QCOMPARE(server.requests().size(), 1);
    }

    // Both runs are for the same title and so use the same partial and final paths. If the new run
    // began before the stopped one had cleaned up, that clean-up would remove the new run's files.
    void startAfterDeleteWaitsForTheStoppedRun()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 2000);
        server.route(QStringLiteral("/42.mp4"), chunked(body, 400, 40));
        DownloadManager manager(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);

        auto first = manager.start(movie);
        QTRY_VERIFY(manager.tasks().constFirst().progress > 0);
        QVERIFY(run(manager.deleteDownload(movie)).ok());
        // Returns successfully without having downloaded anything: the new task is only queued
        // behind the stopped run, which is why its end is polled further down and not awaited
        // here.
        QVERIFY(run(manager.start(movie)).ok());
        // The stopped run has not reached its next chunk yet: the new task waits for it.
        QCOMPARE(manager.taskFor(movie)->status, QStringLiteral("Waiting to download"));
        QVERIFY(run(std::move(first)).ok());
        // Its clean-up done, the waiting task runs and its copy survives.
        QTRY_VERIFY(!manager.tasks().isEmpty() && manager.tasks().constFirst().offlineItem.has_value());
        QCOMPARE(readAll(files.file), body);
        QCOMPARE(run(fixture.store->readDownloads()).value->size(), 1);
    }

    void deletingAFinishedDownloadRemovesRecordAndFile_data()
    {
        QTest::addColumn<bool>("byOfflineCopy");
        QTest::addColumn<bool>("afterRestart");
        QTest::newRow("catalog item") << false << false;
        QTest::newRow("offline copy") << true << false;
        QTest::newRow("catalog item, no task") << false << true;
        QTest::newRow("offline copy, no task") << true << true;
    }

    void deletingAFinishedDownloadRemovesRecordAndFile()
    {
        QFETCH(bool, byOfflineCopy);
        QFETCH(bool, afterRestart);
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(QStringLiteral("/42.mkv"), chunked(patternBytes(0, 1500), 0, 0));
        auto manager = std::make_unique<DownloadManager>(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mkv")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);
        QVERIFY(run(manager->start(movie)).ok());
        // Copied out of the task, because the manager that holds it may be replaced below.
        const IptvItem offline = *manager->tasks().constFirst().offlineItem;
        QVERIFY(QFileInfo::exists(files.file));
        QCOMPARE(run(fixture.store->readDownloads()).value->size(), 1);
        // A leftover partial of an earlier copy goes too.
        writeFile(files.partial, "left over");
        // A new manager that has not been restored knows no tasks, so the delete has to find the
        // record and the files from the item and the store alone.
        if (afterRestart)
            manager = std::make_unique<DownloadManager>(*fixture.store, fastSettings());

        const int signalBefore = PersonalLibrarySignal::instance().value();
        QVERIFY(run(manager->deleteDownload(byOfflineCopy ? offline : movie)).ok());
        QVERIFY(manager->tasks().isEmpty());
        QVERIFY(!QFileInfo::exists(files.file));
        QVERIFY(!QFileInfo::exists(files.partial));
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
        // Removing the record, the file and the leftover partial together counts as one change to
        // the library, whether or not a task existed.
        QCOMPARE(PersonalLibrarySignal::instance().value(), signalBefore + 1);
    }

    // A title whose finished copy is gone (removed from "DOWNLOADS", whose delete removes the
    // record and the file, or deleted by hand) is downloaded again at once by the player's
    // start and the page's pause-or-resume; one whose copy is still there is not.
    void finishedDownloadWhoseFileIsGoneRunsAgain_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<bool>("fromPage");
        QTest::addColumn<int>("requests");
        QTest::newRow("removed from the list, player") << "list" << false << 2;
        QTest::newRow("removed from the list, page") << "list" << true << 2;
        QTest::newRow("file deleted by hand, player") << "file" << false << 2;
        QTest::newRow("copy still there") << "none" << false << 1;
        QTest::newRow("copy still there, page") << "none" << true << 1;
    }

    // The expected number of requests is one for the first download plus one more if the copy is
    // gone.
    void finishedDownloadWhoseFileIsGoneRunsAgain()
    {
        QFETCH(QString, removal);
        QFETCH(bool, fromPage);
        QFETCH(int, requests);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 1500);
        server.route(QStringLiteral("/42.mkv"), chunked(body, 500, 5));
        DownloadManager manager(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mkv")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);
        QVERIFY(run(manager.start(movie)).ok());
        const IptvItem offline = *manager.tasks().constFirst().offlineItem;

        // Goes straight to the store, behind the manager's back. Its task still says that the
        // title is saved, so a second start has to look for the copy itself and cannot rely on
        // that status.
        if (removal == QLatin1String("list"))
            QVERIFY(run(fixture.store->removeDownload(offline)).ok());
        else if (removal == QLatin1String("file"))
            QVERIFY(QFile::remove(files.file));
        if (fromPage) {
            manager.pauseOrResume(movie);
            // In the row where the copy is still there no run begins, so this holds at once.
            QTRY_VERIFY(!manager.tasks().constFirst().running);
        } else {
            QVERIFY(run(manager.start(movie)).ok());
        }

        QCOMPARE(server.requests().size(), requests);
        if (requests > 1)
            QCOMPARE(server.requests().at(1).header("Range"), QByteArray()); // a new copy, not a resume
        QCOMPARE(manager.tasks().size(), 1);
        QCOMPARE(manager.tasks().constFirst().status, QStringLiteral("Saved for offline"));
        QCOMPARE(readAll(files.file), body);
        const auto saved = run(fixture.store->readDownloads());
        // When only the file was deleted by hand, the old record is still in the store during the
        // second download. One record with the same id shows that it was replaced and not doubled.
        QCOMPARE(saved.value->size(), 1);
        QCOMPARE(saved.value->constFirst().id, offline.id);
    }

    void deleteLandingAsTheRunFinishesLeavesNoRecord_data()
    {
        QTest::addColumn<bool>("byOfflineCopy");
        QTest::newRow("catalog item") << false;
        QTest::newRow("offline copy") << true;
    }

    void deleteLandingAsTheRunFinishesLeavesNoRecord()
    {
        QFETCH(bool, byOfflineCopy);
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(QStringLiteral("/42.mkv"), chunked(patternBytes(0, 1500), 500, 5));
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mkv")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);
        // The transfer function needs the manager, but the settings that hold the function must
        // exist before the manager does. The function therefore captures this pointer by reference
        // and reads it when the transfer runs, after it has been set below.
        DownloadManager *manager = nullptr;
        bool deleted = false;
        DownloadManagerSettings settings = fastSettings();
        settings.runTransfer = [&](IptvItem item, DownloadProgress onProgress, DownloadContinue shouldContinue,
                                   SecureProfileStore &store, DownloadTiming timing) {
            const IptvItem target = byOfflineCopy ? _offlineItemFor(movie, files.file) : movie;
            return recordingLate(std::move(item), std::move(onProgress), std::move(shouldContinue), store, timing,
                                 [&deleted, manager, target]() -> QCoro::Task<void> {
                                     // Runs inside the transfer, so the run cannot end until this
                                     // delete returns. A delete that waited for the active run
                                     // would leave the two waiting for each other for good.
                                     co_await manager->deleteDownload(target);
                                     deleted = true;
                                 });
        };
        DownloadManager owned(*fixture.store, settings);
        manager = &owned;

        QVERIFY(run(owned.start(movie)).ok());
        // Proves that the delete really ran within the transfer; without it the checks below could
        // pass for the wrong reason.
        QVERIFY(deleted);
        QVERIFY(owned.tasks().isEmpty());
        // The record was written again after the delete, so an empty list means that the end of
        // the run noticed the deletion and took the record back.
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
        QVERIFY(!QFileInfo::exists(files.file));
        QVERIFY(!QFileInfo::exists(files.partial));
    }

    void progressNotificationsAreThrottledAcrossTasks()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(QStringLiteral("/a.mp4"), chunked(patternBytes(0, 2000), 100, 40));
        server.route(QStringLiteral("/b.mp4"), chunked(patternBytes(0, 2000), 100, 40));
        // This clock moves only when the test adds to it, so the throttling is decided by these
        // values and not by how fast the chunks arrive. The settings hold it by reference, and it
        // is declared before the manager so that it outlives it.
        Millis now(50'000);
        DownloadManagerSettings settings = fastSettings();
        settings.clock = [&now] { return now; };
        DownloadManager manager(*fixture.store, settings);
        const IptvItem a = fixture.movie(QStringLiteral("1"), server.url(QStringLiteral("/a.mp4")));
        const IptvItem b = fixture.movie(QStringLiteral("2"), server.url(QStringLiteral("/b.mp4")));
        QSignalSpy spy(&manager, &DownloadManager::changed);

        auto runA = manager.start(a);
        auto runB = manager.start(b);
        QCOMPARE(spy.count(), 2); // state changes are never throttled
        // Indexes both tasks directly, so it may only be called while both are in the list. Each
        // chunk adds 100 of 2000 bytes, or 5 %, so a fraction of 0.15 is passed with the fourth
        // chunk.
        const auto bothPast = [&manager](double fraction) {
            const auto tasks = manager.tasks();
            return tasks.at(0).progress > fraction && tasks.at(1).progress > fraction;
        };
        // Both report several chunks while the clock stands still: one notification in all.
        QTRY_VERIFY(bothPast(0.15));
        // Two starts and the first progress make three. The limit is shared by all tasks; with one
        // limit per task the first progress of the other download would have made it four.
        QCOMPARE(spy.count(), 3);
        // One period later the next progress of either passes, once.
        now += kDownloadProgressPeriod;
        QTRY_COMPARE(spy.count(), 4);
        // Taking the larger of the two means that both tasks have to report again before the wait
        // below ends, so at least one progress report of each has been held back by then.
        const double reached = std::max(manager.tasks().at(0).progress, manager.tasks().at(1).progress);
        // One millisecond short of a full period since the last notification, which tests the
        // boundary from below.
        now += kDownloadProgressPeriod - Millis(1);
        QTRY_VERIFY(bothPast(reached));
        QCOMPARE(spy.count(), 4);

        QVERIFY(run(std::move(runA)).ok());
        QVERIFY(run(std::move(runB)).ok());
        // The clock has not moved since the last check, so the remaining progress of both runs
        // stays silent and only their endings add to the four.
        QCOMPARE(spy.count(), 6); // the two run endings
        QCOMPARE(manager.tasks().at(0).status, QStringLiteral("Saved for offline"));
        QCOMPARE(manager.tasks().at(1).status, QStringLiteral("Saved for offline"));
    }

    void failedRunShowsItsStatusAndResumesOnRequest()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        TestReply broken;
        broken.status = 500;
        server.route(QStringLiteral("/42.mp4"), broken);
        DownloadManager manager(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));

        QVERIFY(run(manager.start(movie)).ok());
        auto task = manager.taskFor(movie);
        QVERIFY(task);
        QCOMPARE(task->status, QStringLiteral("Unable to download"));
        QVERIFY(!task->running);
        QVERIFY(task->error);
        Outcome<bool> failed;
        // Placed in an Outcome only to read the stored error through errorAs, which gives access
        // to its type and message.
        failed.error = task->error;
        QCOMPARE(failed.errorAs<IptvNetworkException>()->message(), QStringLiteral("download failed"));
        // A server error is retried until the attempts are used up, and only then does the task
        // show the failure.
        QCOMPARE(server.requests().size(), kDownloadAttempts);

        server.route(QStringLiteral("/42.mp4"), chunked(patternBytes(0, 800), 0, 0));
        manager.pauseOrResume(movie);
        // The old error is cleared as soon as the resume is requested, before the new run has any
        // result.
        QVERIFY(!manager.taskFor(movie)->error);
        QTRY_VERIFY(manager.tasks().constFirst().offlineItem.has_value());
        QCOMPARE(manager.tasks().size(), 1);
    }

    // A pause that lands after the last chunk still stops the run before its copy is recorded;
    // the resume finds nothing past the partial file and records it without fetching it again.
    void pauseAfterTheLastChunkRecordsNothingUntilResumed()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 200);
        server.route(QStringLiteral("/42.mp4"), chunked(body, 100, 30));
        DownloadManagerSettings settings = fastSettings();
        settings.progressPeriod = Millis(0); // every chunk's progress is heard
        DownloadManager manager(*fixture.store, settings);
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));
        const DownloadFiles files = OfflineFixture::filesFor(movie);
        connect(&manager, &DownloadManager::changed, this, [&] {
            const ActiveDownload task = manager.tasks().constFirst();
            // All three conditions matter. The handler also hears the final "Paused 100%", when
            // the task is paused and no longer running, and calling pauseOrResume at that moment
            // would resume the download.
            if (task.progress >= 1 && task.running && !task.paused)
                manager.pauseOrResume(movie);
        });

        QVERIFY(run(manager.start(movie)).ok());
        QCOMPARE(manager.tasks().constFirst().status, QStringLiteral("Paused 100%"));
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
        // The data is complete but still under its partial name, because the step that makes it a
        // finished copy comes after the check for a pause.
        QVERIFY(!QFileInfo::exists(files.file));
        QCOMPARE(readAll(files.partial), body);

        // The resumed run also stands at full progress while it is running, so a handler left
        // connected would pause it again.
        disconnect(&manager, &DownloadManager::changed, this, nullptr);
        manager.pauseOrResume(movie);
        QTRY_VERIFY(!manager.tasks().constFirst().running);
        QCOMPARE(manager.tasks().constFirst().status, QStringLiteral("Saved for offline"));
        QCOMPARE(server.requests().size(), 2);
        // The body ends at byte 199, so a request from byte 200 asks for nothing that is missing.
        // The file is then completed from the partial alone.
        QCOMPARE(server.requests().at(1).header("Range"), QByteArray("bytes=200-"));
        QCOMPARE(readAll(files.file), body);
        QCOMPARE(run(fixture.store->readDownloads()).value->size(), 1);
    }

    // Sign-out pauses every run and waits for them to end, but not for one whose server stalls.
    void pauseAllEndsEveryRun_data()
    {
        QTest::addColumn<int>("stalledPauseMs");
        QTest::addColumn<bool>("waitsForAll");
        QTest::newRow("all arriving") << 30 << true;
        // A pause of 1200 ms is three times the sign-out wait of 400 ms set below, so this run
        // cannot reach its next chunk before pauseAll gives up on it.
        QTest::newRow("one stalled") << 1200 << false;
    }

    void pauseAllEndsEveryRun()
    {
        QFETCH(int, stalledPauseMs);
        QFETCH(bool, waitsForAll);
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(QStringLiteral("/1.mp4"), chunked(patternBytes(0, 4000), 100, 30));
        server.route(QStringLiteral("/2.mp4"), chunked(patternBytes(0, 4000), 100, stalledPauseMs));
        server.route(QStringLiteral("/3.mp4"), chunked(patternBytes(0, 300), 0, 0));
        DownloadManagerSettings settings = fastSettings();
        // Longer than the stalled server's pause of 1200 ms, so the transfer keeps waiting for the
        // next chunk and does not treat the gap as a failure.
        settings.transfer.chunkGapLimit = Millis(3000);
        settings.signOutWait = Millis(400);
        DownloadManager manager(*fixture.store, settings);
        QList<IptvItem> movies;
        for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
            movies << fixture.movie(id, server.url(QLatin1Char('/') + id + QStringLiteral(".mp4")));
        // Started first, so it is also the first task in the list. It is looked up by index at the
        // end because taskFor returns nothing for a finished download.
        QVERIFY(run(manager.start(movies.at(2))).ok()); // finished before: stays as it is
        [[maybe_unused]] auto first = manager.start(movies.at(0));
        [[maybe_unused]] auto second = manager.start(movies.at(1));
        QTRY_VERIFY(manager.taskFor(movies.at(0))->progress > 0 && manager.taskFor(movies.at(1))->progress > 0);

        QElapsedTimer waited;
        waited.start();
        QVERIFY(run(manager.pauseAll()).ok());
        // The wait of 400 ms plus 300 ms for a slow machine. Waiting for the stalled run to end
        // would take longer than this.
        QVERIFY(waited.elapsed() < 400 + 300);
        QCOMPARE(!manager.taskFor(movies.at(1))->running, waitsForAll);
        QVERIFY(!manager.taskFor(movies.at(0))->running);
        // The stalled run was told to pause as well; it sees this at its next chunk and then ends
        // like the other one.
        QTRY_VERIFY_WITH_TIMEOUT(!manager.taskFor(movies.at(1))->running, 3000);
        for (const IptvItem &movie : {movies.at(0), movies.at(1)}) {
            const auto task = manager.taskFor(movie);
            QVERIFY(task->paused);
            QVERIFY2(task->status.startsWith(QLatin1String("Paused ")), qPrintable(task->status));
        }
        QCOMPARE(manager.tasks().at(0).status, QStringLiteral("Saved for offline"));
        // Only the download that finished before the pause has a record; neither of the paused
        // ones adds one.
        QCOMPARE(run(fixture.store->readDownloads()).value->size(), 1);
        QVERIFY(run(manager.pauseAll()).ok()); // nothing running: returns at once
    }

    // A download paused while it waits to retry makes no further request.
    void pauseDuringARetryWaitEndsTheRun()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        TestReply broken;
        broken.status = 500;
        server.route(QStringLiteral("/42.mp4"), broken);
        DownloadManagerSettings settings = fastSettings();
        // Makes the wait after the first failed answer long enough for the pause to fall between
        // two attempts.
        settings.transfer.retryWaitStep = Millis(300);
        DownloadManager manager(*fixture.store, settings);
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));

        auto running = manager.start(movie);
        QTRY_COMPARE(server.requests().size(), 1);
        manager.pauseOrResume(movie);
        QVERIFY(run(std::move(running)).ok());
        // No data arrived, so the progress is still zero. The pause takes the place of the
        // failure, and the task carries no error.
        QCOMPARE(manager.taskFor(movie)->status, QStringLiteral("Paused 0%"));
        QVERIFY(!manager.taskFor(movie)->error);
        QCOMPARE(server.requests().size(), 1);
    }

    // The one failure the user can do something about is named on the card.
    void fullDiskShowsWhyTheDownloadStopped()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        // Far more than any disk holds, made only as fast as it is read.
        TestReply huge;
        // 2 to the power of 60 bytes is about 1.15 million terabytes. Only the length is
        // announced; the source function produces the bytes for whatever piece is asked for, so
        // the body never has to fit in memory.
        huge.bodyLength = qint64(1) << 60;
        huge.bodySource = [](qint64 offset, qint64 size) { return patternBytes(offset, size); };
        server.route(QStringLiteral("/42.mp4"), huge);
        DownloadManager manager(*fixture.store, fastSettings());
        const IptvItem movie = fixture.movie(QStringLiteral("42"), server.url(QStringLiteral("/42.mp4")));
        QVERIFY(run(manager.start(movie)).ok());
        const auto task = manager.taskFor(movie);
        QVERIFY(task);
        QCOMPARE(task->status, QStringLiteral("Download stopped: not enough disk space"));
        // Ties the text on the card to the shared constant as well, so that changing one without
        // the other fails here.
        QVERIFY(task->status.contains(QLatin1String(kNotEnoughDiskSpace)));
        // Unlike a server error, a full disk is not tried again, as another attempt would meet the
        // same lack of space.
        QCOMPARE(server.requests().size(), 1);
    }

    // An item may carry a file address in place of a web address. It has to be refused before
    // anything is created, so the test checks that the offline folder does not exist and that the
    // file it points to is unchanged.
    void localAddressFailsWithoutTouchingFiles()
    {
        OfflineFixture fixture;
        DownloadManager manager(*fixture.store, fastSettings());
        const QString secret = fixture.root.path() + QStringLiteral("/secret.mp4");
        writeFile(secret, "private");
        const IptvItem movie = fixture.movie(QStringLiteral("42"), QUrl::fromLocalFile(secret));
        QVERIFY(run(manager.start(movie)).ok());
        QCOMPARE(manager.taskFor(movie)->status, QStringLiteral("Unable to download"));
        QVERIFY(!QFileInfo::exists(AppDirs::offlineDir()));
        QCOMPARE(readAll(secret), QByteArray("private"));
    }
};

// Runs the tests with a core application and no GUI, which still provides the event loop that the
// timers, sockets and coroutines need. The moc include after it is required because the test class
// is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDownloadManager)
#include "tst_download_manager.moc"
