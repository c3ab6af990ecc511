/*
 * Drives a real HomeScreen against a local HTTP server and a temporary store, to pin how a
 * section's refresh is queued, downloaded, retried, saved and shown. Each test scripts its replies
 * or stored state on a ShellFixture, shows the screen through showHome() and waits for
 * reloadStateLoaded() before acting, because locks and refreshes depend on what that load finds.
 * Results are then read from several sides: the screen's catalog and lock, the store, the messages
 * shown and the requests the server recorded. Timing checks use shortened waits put into the
 * services before the screen is built.
 */
#include "app/home_screen_p.h"
#include "app/login_screen.h"
#include "app/refreshable_content_page.h"
#include "core/secure_profile_store_p.h"

#include "shell_fixture.h"
#include "support/catalog_items.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace tiravond;
using namespace tiravond::test;

namespace {
// The text a user sees when a refresh fails for no known cause, converted once so that it compares
// directly with the message a signal carried.
const QString kRefreshFailed = QString::fromUtf8(HomeScreen::kRefreshFailed);

// A signed-in home screen over portal "p1", its reload state loaded.
HomeScreen *showHome(ShellFixture &f, QList<IptvItem> items = {})
{
    IptvProfile profile = f.profileFor(QStringLiteral("p1"));
    profile.expiresAt = QDateTime::fromSecsSinceEpoch(1767225600); // as authOk() says: the start's check keeps it
    // The navigator takes the screen over and deletes it when another one replaces it, so the
    // returned pointer is good only until then. Nothing here waits for the reload state, so
    // callers must wait for it themselves.
    auto *home = new HomeScreen(f.services, std::move(items), profile);
    f.navigator.clearAndShow(home);
    return home;
}

// Joins the reply tables of several sections, keyed by request action, so that one portal can
// serve them all. For a key found in two parts the later part wins.
QHash<QString, TestReply> merged(std::initializer_list<QHash<QString, TestReply>> parts)
{
    QHash<QString, TestReply> all;
    for (const auto &part : parts)
        all.insert(part);
    return all;
}
} // namespace

// Tests share no state: each builds its own fixture, with its own server, store and navigator. A
// slot whose name ends in _data supplies the rows for the slot of the same name without that
// ending.
class TestRefreshCoordinator : public QObject {
    Q_OBJECT
private slots:
    void progressCurveAndWriteOrder()
    {
        ShellFixture f;
        // The download takes long enough for the animation to reach its ceiling.
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 2, 600));
        HomeScreen *home = showHome(f, {item("l1", MediaKind::live)});
        QTRY_VERIFY(home->reloadStateLoaded());
        // Connected before the refresh starts, so that the opening 0 is recorded too. A change for
        // any other section is stored as -1, which would fail the comparison below.
        QList<int> values;
        // What had been written when each late value was shown: memory first, then the file.
        QStringList writes;
        const QString file = SecureProfileStorePrivate::_sectionImageFile(MediaKind::movie);
        // The slot runs inside the signal's emission, so memory and file are sampled at the moment
        // the value is shown, not after the refresh has moved on.
        connect(home, &HomeScreen::refreshProgressChanged, home, [&](int kind, int value) {
            values << (kind == int(MediaKind::movie) ? value : -1);
            if (value >= 88)
                writes << QStringLiteral("%1: memory=%2 file=%3")
                              .arg(value)
                              .arg(home->catalogOf(MediaKind::movie)->size())
                              .arg(QFile::exists(file));
        });

        const auto refreshed = run(HomeScreenPrivate::_refresh(*home, MediaKind::movie));
        QVERIFY(refreshed.ok() && *refreshed.value);

        // The full curve: 0, then 3 to 45 in steps of 3 (15 values), then 46 to 84 one by one (39
        // values), then three fixed marks, 58 values in all. 84 is the ceiling while the download
        // runs; 88, 93 and 100 follow the steps of storing it.
        QList<int> expected{0};
        for (int v = 3; v <= 45; v += 3)
            expected << v;
        for (int v = 46; v <= 84; ++v)
            expected << v;
        expected << 88 << 93 << 100;
        QCOMPARE(values, expected);
        // At 88 neither place has the items, at 93 the screen holds both of them, and only at 100
        // does the file exist. So 100 is never shown before the section is on disk.
        QCOMPARE(writes, (QStringList{QStringLiteral("88: memory=0 file=0"), QStringLiteral("93: memory=2 file=0"),
                                      QStringLiteral("100: memory=2 file=1")}));

        // Merged: other sections keep their items and order, the section's items follow.
        QCOMPARE(int(home->catalogOf(MediaKind::live)->size() + home->catalogOf(MediaKind::movie)->size() + home->catalogOf(MediaKind::series)->size()), 3);
        QCOMPARE(home->catalogOf(MediaKind::live)->id(0), QStringLiteral("l1"));
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie));
        QVERIFY(!home->isRefreshing(MediaKind::movie));
        // The progress falls back to 0 without a signal, since the recorded values ended with 100.
        QCOMPARE(home->refreshProgress(MediaKind::movie), 0);
        // Two and not three: "l1" was handed to the screen but never saved, and a refresh writes
        // only its own section.
        QCOMPARE(run(f.temp.store->readCatalog()).value->size(), 2);
        // The marker carries the fixture's clock and not the system's, so the comparison can be
        // exact.
        QCOMPARE(*run(f.temp.store->readSectionRefresh(MediaKind::movie)).value, std::optional<QDateTime>(f.clockNow));
    }

    // Signing out ends a section download still running: its connection closes at once, not
    // when the body ends, and no retry follows for the account that left.
    void signOutEndsTheRunningDownload()
    {
        ShellFixture f;
        QHash<QString, TestReply> replies = sectionReplies(MediaKind::movie, 3000);
        // Only the item list is slowed down; the category request before it is answered normally,
        // so the download is caught in the middle of its body.
        TestReply &items = replies[QStringLiteral("get_vod_streams")];
        items.chunkSize = 1000; // about a minute of body at this pace
        items.chunkPauseMs = 500;
        f.portal(QStringLiteral("p1"), authOk(), replies);
        QVERIFY(run(f.temp.store->save(f.profileFor(QStringLiteral("p1")))).ok());
        HomeScreen *home = showHome(f);
        QTRY_VERIFY(home->reloadStateLoaded());
        home->refresh(int(MediaKind::movie));
        // Sign-out must come while the body is being sent. Without these two waits the test could
        // pass with no connection ever having been open.
        QTRY_VERIFY_WITH_TIMEOUT(f.actionsOf(QStringLiteral("p1")).contains(QStringLiteral("get_vod_streams")),
                                 ShellFixture::kWaitMs);
        QTRY_COMPARE(f.server.openConnections(), 1);

        QVERIFY(run(HomeScreenPrivate::_logout(*home)).ok());
        QVERIFY(f.topAs<LoginScreen>());
        // Two seconds is far less than the minute the body would take, so reaching zero
        // connections in time means the download was cut off rather than completed.
        QTRY_COMPARE_WITH_TIMEOUT(f.server.openConnections(), 0, 2000);
        QTest::qWait(150); // longer than the retry wait
        QCOMPARE(f.actionsOf(QStringLiteral("p1")).count(QStringLiteral("get_vod_streams")), 1);
        QCOMPARE(f.server.openConnections(), 0);
    }

    void joiningAPendingRefreshDownloadsOnce()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 4, 100));
        HomeScreen *home = showHome(f);
        QTRY_VERIFY(home->reloadStateLoaded());
        // Created after the reload state has loaded, so that it counts only messages caused by the
        // refresh or the open.
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);

        home->refresh(int(MediaKind::movie)); // the card's refresh button
        QVERIFY(home->isRefreshing(MediaKind::movie));
        // The section has no items and no marker, so it is locked and opening it needs a download.
        // The open waits for the refresh already under way instead of queueing a second one, which
        // the single item request below confirms.
        home->open(int(MediaKind::movie));    // then the locked card itself
        QTRY_COMPARE_WITH_TIMEOUT(f.navigator.depth(), 2, ShellFixture::kWaitMs);
        QCOMPARE(f.topAs<RefreshableContentPage>()->itemCount(), 4);
        QCOMPARE(f.actionsOf(QStringLiteral("p1")).count(itemsAction(MediaKind::movie)), 1);
        QVERIFY(messages.isEmpty());
    }

    void openingUnlockedSectionWhileRefreshingOpensAtOnce()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::live, 5, 300));
        // A fresh marker together with one held item makes the section unlocked, which is what
        // lets the open go ahead without waiting for the refresh.
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::live, f.clockNow)).ok());
        HomeScreen *home = showHome(f, {item("old", MediaKind::live)});
        QTRY_VERIFY(home->reloadStateLoaded());
        home->refresh(int(MediaKind::live));
        home->open(int(MediaKind::live));
        // Checked without waiting: the page has to be there when open() returns. It shows the 1
        // item held, not the 5 the server is still preparing.
        QCOMPARE(f.navigator.depth(), 2);
        QCOMPARE(f.topAs<RefreshableContentPage>()->itemCount(), 1); // the items held so far
    }

    void queueRunsInRequestOrderWithAPause()
    {
        ShellFixture f;
        // The timings are changed on a copy of the services, which must be in place before
        // showHome(), as the screen receives its services when it is constructed.
        auto services = std::make_shared<AppServices>(*f.services);
        services->timings.refreshPause = Millis(150);
        f.services = services;
        f.portal(QStringLiteral("p1"), authOk(),
                 merged({sectionReplies(MediaKind::live, 1, 100), sectionReplies(MediaKind::movie, 1),
                         sectionReplies(MediaKind::series, 1)}));
        HomeScreen *home = showHome(f);
        QTRY_VERIFY(home->reloadStateLoaded());

        QElapsedTimer clock;
        clock.start();
        QStringList order;
        QList<qint64> categoriesAt;
        QList<qint64> doneAt;
        // The category list opens a section's refresh, so its arrival at the server marks the
        // start of that refresh; progress 100 marks the end. Both are read from the same clock.
        connect(&f.server, &TestHttpServer::requestReceived, home, [&](const RecordedRequest &request) {
            const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
            if (action.endsWith(QStringLiteral("_categories"))) {
                order << action;
                categoriesAt << clock.elapsed();
            }
        });
        // Samples the two queued sections while the live one is between its first steps and its
        // closing marks, when it is certainly the one running.
        QList<int> waitingProgress;
        connect(home, &HomeScreen::refreshProgressChanged, home, [&](int kind, int value) {
            if (kind == int(MediaKind::live) && value > 3 && value < 88)
                waitingProgress << home->refreshProgress(MediaKind::movie) << home->refreshProgress(MediaKind::series);
            if (value == 100)
                doneAt << clock.elapsed();
        });

        home->refresh(int(MediaKind::live));
        home->refresh(int(MediaKind::movie));
        home->refresh(int(MediaKind::series));
        // A queued section counts as refreshing from the moment it is requested. The series
        // section is last in the queue, so waiting for it waits for all three.
        QVERIFY(home->isRefreshing(MediaKind::series));
        QTRY_VERIFY_WITH_TIMEOUT(!home->isRefreshing(MediaKind::series), ShellFixture::kWaitMs);

        QCOMPARE(order, (QStringList{QStringLiteral("get_live_categories"), QStringLiteral("get_vod_categories"),
                                     QStringLiteral("get_series_categories")}));
        // Without this check the loop below would pass with no samples at all.
        QVERIFY(!waitingProgress.isEmpty());
        for (int value : std::as_const(waitingProgress))
            QCOMPARE(value, 0); // the queued sections show 0 % while the first one runs
        QCOMPARE(doneAt.size(), 3);
        // Each refresh starts a pause after the previous one finished (timers may wake ~5 % early).
        QVERIFY2(categoriesAt[1] - doneAt[0] >= 140, qPrintable(QString::number(categoriesAt[1] - doneAt[0])));
        QVERIFY2(categoriesAt[2] - doneAt[1] >= 140, qPrintable(QString::number(categoriesAt[2] - doneAt[1])));
    }

    void retries_data()
    {
        // 204 is not sent as a status: the route turns it into a successful answer with an empty
        // list, which the refresh has to treat as a failed attempt.
        QTest::addColumn<QList<int>>("statuses"); // status of the item list per attempt
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("attempts");
        // The third status should never be used. A refresh that went on after its success would
        // show up as a wrong number of attempts.
        QTest::newRow("second attempt succeeds") << QList<int>{500, 200, 200} << true << 2;
        QTest::newRow("three failures") << QList<int>{404, 404, 404} << false << 3;
        QTest::newRow("three busy answers") << QList<int>{503, 500, 503} << false << 3;
        QTest::newRow("three empty answers") << QList<int>{204, 204, 204} << false << 3;
    }

    void retries()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, succeeds);
        QFETCH(int, attempts);
        ShellFixture f;
        auto services = std::make_shared<AppServices>(*f.services);
        services->timings.retryWait = Millis(80);
        f.services = services;

        QElapsedTimer clock;
        clock.start();
        QList<qint64> attemptAt;
        f.server.route(QStringLiteral("/p1/player_api.php"), [&](const RecordedRequest &request) {
            const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
            // Categories and the account check are answered before the counter, so attemptAt holds
            // only item list requests.
            if (action == QStringLiteral("get_series_categories"))
                return TestReply::json("[]");
            if (action.isEmpty())
                return authOk(); // the start's account check
            attemptAt << clock.elapsed();
            // The list index is the attempt number less one. An attempt beyond the list gets 500,
            // so an extra retry cannot succeed and is caught by the count.
            const int status = statuses.value(int(attemptAt.size()) - 1, 500);
            return status == 204 ? TestReply::json("[]") : TestReply::json(q("[{'series_id':7,'name':'S'}]"), status);
        });
        HomeScreen *home = showHome(f);
        QTRY_VERIFY(home->reloadStateLoaded());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);

        const auto refreshed = run(HomeScreenPrivate::_refresh(*home, MediaKind::series));
        // A failed download does not surface as an error of the task: the refresh completes
        // normally and reports failure through its bool.
        QVERIFY(refreshed.ok());
        QCOMPARE(*refreshed.value, succeeds);
        QCOMPARE(attemptAt.size(), attempts);
        // The wait doubles between attempts: 80 ms before the second and 160 ms before the third.
        // Less 5 % for early timers, that gives the limits of 76 and 152.
        QVERIFY2(attemptAt[1] - attemptAt[0] >= 76, qPrintable(QString::number(attemptAt[1] - attemptAt[0])));
        if (attempts == 3)
            QVERIFY2(attemptAt[2] - attemptAt[1] >= 152, qPrintable(QString::number(attemptAt[2] - attemptAt[1])));
        QCOMPARE(HomeScreenPrivate::_sectionLocked(*home, MediaKind::series), !succeeds);
        if (succeeds) {
            QVERIFY(messages.isEmpty());
        } else {
            // One message for the whole refresh, not one per attempt. In the 503, 500, 503 row the
            // last answer is 503, so the busy text is expected despite the 500 between.
            QCOMPARE(messages.size(), 1);
            // A busy provider is named; a failure of no known cause keeps the fixed text.
            QCOMPARE(messages.first().first().toString(), statuses.last() == 503
                         ? QString::fromUtf8(failure_text::kProviderBusy) : kRefreshFailed);
            // A failed refresh leaves no marker, so the section stays locked on a later start as
            // well.
            QVERIFY(!run(f.temp.store->readSectionRefresh(MediaKind::series)).value->has_value());
        }
    }

    void failedWrites_data()
    {
        QTest::addColumn<bool>("fileFails");
        QTest::addColumn<bool>("markerWritten");
        QTest::newRow("cache file") << true << false;
        QTest::newRow("marker") << false << false;
    }

    // A section file that cannot be written: the section stays as it is stored (here: none, so
    // it is locked again) and the refresh reports failure. A marker that cannot be written:
    // the new items are stored, so they stay on screen and the section unlocked, but the first
    // open does not proceed; the next one opens without a download.
    void failedWrites()
    {
        QFETCH(bool, fileFails);
        QFETCH(bool, markerWritten);
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 3));
        // A directory with something in it stands where the section's temporary file would go, so
        // that file cannot be created. The other row lets the file through and fails the next
        // three writes to the key-value store.
        if (fileFails)
            QVERIFY(QDir().mkpath(SecureProfileStorePrivate::_sectionImageFile(MediaKind::movie)
                                  + QStringLiteral(".tmp/blocked")));
        else
            // The section's count (dropped, the section saved), then the marker and its one retry.
            f.temp.kv->failOperations(KeyValueStore::Operation::Write, 3);
        HomeScreen *home = showHome(f);
        QTRY_VERIFY(home->reloadStateLoaded());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);

        // The open can be awaited here because it ends without showing a page; depth 1 confirms
        // that the home screen is still alone.
        QVERIFY(run(HomeScreenPrivate::_open(*home, MediaKind::movie)).ok());
        QCOMPARE(f.navigator.depth(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), kRefreshFailed);
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), fileFails ? 0 : 3);
        // In the marker row the section is unlocked although the store has no marker, so the
        // screen keeps its own record of the refresh for this session.
        QCOMPARE(HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie), fileFails);
        QCOMPARE(run(f.temp.store->readSectionRefresh(MediaKind::movie)).value->has_value(), markerWritten);
        QCOMPARE(run(f.temp.store->readCatalog()).value->size(), fileFails ? 0 : 3);
        if (fileFails)
            return;

        // Forgets the requests of the first open, so that any request seen afterwards comes from
        // the second.
        f.server.clearRequests();
        home->open(int(MediaKind::movie)); // completes only when the page closes
        QCOMPARE(f.navigator.depth(), 2);
        QVERIFY(f.server.requests().isEmpty());
    }

    // A section that had stored items and fails to save its refresh shows the stored items again.
    void failedWriteShowsTheStoredSection()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 5));
        const QList<IptvItem> stored{item("s1", MediaKind::movie), item("s2", MediaKind::movie)};
        // Store and screen begin with the same two items and a fresh marker, so the section is
        // unlocked before the refresh is tried.
        QVERIFY(run(f.temp.store->saveCatalogSection(MediaKind::movie, stored)).ok());
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::movie, f.clockNow)).ok());
        HomeScreen *home = showHome(f, stored);
        QTRY_VERIFY(home->reloadStateLoaded());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie));
        QVERIFY(QDir().mkpath(SecureProfileStorePrivate::_sectionImageFile(MediaKind::movie) + QStringLiteral(".tmp/blocked")));
        const auto refreshed = run(HomeScreenPrivate::_refresh(*home, MediaKind::movie));
        QVERIFY(refreshed.ok());
        QVERIFY(!*refreshed.value);
        // The five downloaded items must not remain on screen once their save has failed: screen
        // and store both show the two stored ones, and the old marker keeps the section unlocked.
        QCOMPARE(itemsOf(home->catalogOf(MediaKind::movie)), stored);
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie));
        QCOMPARE(*run(f.temp.store->readCatalog()).value, stored);
    }

    void sevenDayLock_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<qint64>("markerAgeSecs"); // -1: no marker
        QTest::addColumn<bool>("locked");
        // Typed as qint64 because a row's values must match the column's type exactly; the bare
        // numbers below are cast for the same reason.
        const qint64 day = 24 * 3600;
        QTest::newRow("6 days 23 hours") << true << 6 * day + 23 * 3600 << false;
        QTest::newRow("7 days minus a second") << true << 7 * day - 1 << false;
        // The limit is inclusive: an age of 604800 seconds locks the section, 604799 does not.
        QTest::newRow("7 days") << true << 7 * day << true;
        QTest::newRow("30 days") << true << 30 * day << true;
        // A negative age puts the marker 400 days ahead of the clock. Such a marker counts as
        // fresh.
        QTest::newRow("in the future") << true << -400 * day << false;
        QTest::newRow("no marker") << true << qint64(-1) << true;
        // A marker alone does not unlock: with no items to show, the section is locked even a
        // minute after its refresh.
        QTest::newRow("fresh marker, no items") << false << qint64(60) << true;
    }

    void sevenDayLock()
    {
        QFETCH(bool, cached);
        QFETCH(qint64, markerAgeSecs);
        QFETCH(bool, locked);
        ShellFixture f;
        if (markerAgeSecs != -1)
            QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::movie, f.clockNow.addSecs(-markerAgeSecs))).ok());
        QList<IptvItem> items;
        if (cached)
            items << item("m", MediaKind::movie);
        HomeScreen *home = showHome(f, items);
        QTRY_VERIFY(home->reloadStateLoaded());
        QCOMPARE(HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie), locked);
        // The lock shown on the card must agree with the one used for opening. Index 1 is the
        // movie section's card.
        QCOMPARE(home->cards().at(1).toMap().value(QStringLiteral("locked")).toBool(), locked);
    }

    void screenGoneMidRefreshTouchesNothing()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(),
                 merged({sectionReplies(MediaKind::live, 2, 200), sectionReplies(MediaKind::movie, 2)}));
        HomeScreen *home = showHome(f);
        QTRY_VERIFY(home->reloadStateLoaded());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        // The results are shared with the coroutine, which may finish after the screen is gone. An
        // empty optional means that the refresh has not returned yet.
        auto live = std::make_shared<std::optional<bool>>();
        auto movie = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes its values as parameters: parameters are copied
        // into the coroutine's frame, while captures would die with the lambda at the end of this
        // statement. Both refreshes start before either is awaited, so the movie one is queued
        // behind the live one.
        [](HomeScreen *h, auto l, auto m) -> QCoro::Task<void> {
            auto first = HomeScreenPrivate::_refresh(*h, MediaKind::live);
            auto second = HomeScreenPrivate::_refresh(*h, MediaKind::movie);
            *l = co_await std::move(first);
            *m = co_await std::move(second);
        }(home, live, movie);
        // The live item request has arrived but its answer is delayed, so the screen is removed in
        // the middle of a download.
        QTRY_VERIFY(f.actionsOf(QStringLiteral("p1")).contains(itemsAction(MediaKind::live)));

        QPointer<HomeScreen> guard(home);
        f.navigator.clearAndShow(new Screen(QUrl(QStringLiteral("qrc:/other.qml"))));
        QTRY_VERIFY(!guard); // deleted while its download still runs
        // The movie result is written after the live one, so once it is there both can be read.
        QTRY_VERIFY_WITH_TIMEOUT(movie->has_value(), ShellFixture::kWaitMs);
        QCOMPARE(*live, std::optional<bool>(false)); // its download ended with the screen
        QCOMPARE(*movie, std::optional<bool>(false)); // the queued one never asks
        QVERIFY(!f.actionsOf(QStringLiteral("p1")).contains(itemsAction(MediaKind::movie)));
        QVERIFY(messages.isEmpty());
        QVERIFY(!run(f.temp.store->readSectionRefresh(MediaKind::live)).value->has_value());
    }
};

QTEST_GUILESS_MAIN(TestRefreshCoordinator)
#include "tst_refresh_coordinator.moc"
