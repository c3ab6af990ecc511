#include "app/home_screen_p.h"
#include "app/login_screen.h"
#include "app/refreshable_content_page.h"

#include "shell_fixture.h"

#include <QFile>

using namespace tiravond;
using namespace tiravond::test;

class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    void clockTexts_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << QTime(0, 0) << "12:00 AM";
        QTest::newRow("just after midnight") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("morning, no padding") << QTime(9, 7) << "9:07 AM";
        QTest::newRow("noon") << QTime(12, 0) << "12:00 PM";
        QTest::newRow("half past noon") << QTime(12, 30) << "12:30 PM";
        QTest::newRow("afternoon") << QTime(13, 7) << "1:07 PM";
        QTest::newRow("last minute") << QTime(23, 59) << "11:59 PM";
    }

    void clockTexts()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(HomeScreenPrivate::_time(QDateTime(QDate(2024, 1, 1), time)), expected);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << QDateTime(QDate(2026, 1, 5), QTime(23, 59)) << "2026-01-05";
        QTest::newRow("two digits") << QDateTime(QDate(2025, 12, 31), QTime(0, 0)) << "2025-12-31";
        // The date-time's own fields, without converting a UTC instant to local time.
        QTest::newRow("utc late evening") << QDateTime(QDate(2025, 6, 30), QTime(23, 30), Qt::UTC) << "2025-06-30";
        QTest::newRow("offset") << QDateTime(QDate(2025, 7, 1), QTime(0, 30), QTimeZone(14 * 3600)) << "2025-07-01";
    }

    void dateTexts()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(HomeScreenPrivate::_date(time), expected);
    }

    void footer_data()
    {
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<std::optional<QDateTime>>("expiry");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expires");
        QTest::newRow("display name and expiry")
            << std::optional<QString>(QStringLiteral("Typed Name")) << std::optional<QDateTime>(QDateTime(QDate(2026, 2, 3), QTime(4, 5)))
            << "User: Typed Name" << "Expires: 2026-02-03";
        QTest::newRow("user name, no expiry") << std::optional<QString>() << std::optional<QDateTime>() << "User: user"
                                              << "Expiry unavailable";
    }

    void footer()
    {
        QFETCH(std::optional<QString>, display);
        QFETCH(std::optional<QDateTime>, expiry);
        QFETCH(QString, user);
        QFETCH(QString, expires);
        ShellFixture f;
        IptvProfile profile{QStringLiteral("http://x.invalid"), QStringLiteral("user"), QStringLiteral("pw")};
        profile.displayUsername = display;
        profile.expiresAt = expiry;
        HomeScreen home(f.services, {}, profile);
        QCOMPARE(home.userText(), user);
        QCOMPARE(home.expiryText(), expires);
    }

    void clockTicksWhileShown()
    {
        ShellFixture f;
        auto services = std::make_shared<AppServices>(*f.services);
        services->timings.clockPeriod = Millis(10);
        auto *home = new HomeScreen(services, {}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QCOMPARE(home->timeText(), QStringLiteral("Time: 9:26 AM"));
        f.clockNow = QDateTime(QDate(2025, 3, 14), QTime(13, 5));
        QTRY_COMPARE_WITH_TIMEOUT(home->timeText(), QStringLiteral("Time: 1:05 PM"), ShellFixture::kWaitMs);
    }

    void beforeReloadStateEverythingIsLockedAndInert()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 2));
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::movie, f.clockNow)).ok());
        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QVERIFY(!home->reloadStateLoaded());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(HomeScreenPrivate::_sectionLocked(*home, kind));
        // Both answer at once, before any wait.
        HomeScreenPrivate::_refresh(*home, MediaKind::movie);
        HomeScreenPrivate::_open(*home, MediaKind::movie);
        QVERIFY(!home->isRefreshing(MediaKind::movie));
        QTRY_VERIFY(home->reloadStateLoaded());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie)); // cached items with a fresh marker
        QCOMPARE(f.navigator.depth(), 1);
        QVERIFY(f.server.requests().isEmpty());
    }

    void openingLockedSectionRefreshesThenOpens()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::live, 3));
        auto *home = new HomeScreen(f.services, {}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(HomeScreenPrivate::_sectionLocked(*home, kind));
        QVERIFY(home->cards().at(0).toMap().value(QStringLiteral("locked")).toBool());

        // Activated twice while the refresh runs: one page opens.
        home->open(int(MediaKind::live));
        home->open(int(MediaKind::live));
        QTRY_COMPARE_WITH_TIMEOUT(f.navigator.depth(), 2, ShellFixture::kWaitMs);
        auto *page = f.topAs<RefreshableContentPage>();
        QVERIFY(page);
        QCOMPARE(page->kind(), MediaKind::live);
        QCOMPARE(page->itemCount(), 3);
        QCOMPARE(page->profile(), home->profile());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::live));

        // Unlocked now: opening again needs no download.
        page->close();
        QCOMPARE(f.navigator.depth(), 1);
        f.server.clearRequests();
        home->open(int(MediaKind::live));
        QTRY_COMPARE(f.navigator.depth(), 2);
        QVERIFY(f.server.requests().isEmpty());
    }

    void openingEmptyUnlockedSectionDoesNothing()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk()); // every section answers no items
        auto *home = new HomeScreen(f.services, {}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        const auto opened = run(HomeScreenPrivate::_open(*home, MediaKind::series));
        QVERIFY(opened.ok());
        QCOMPARE(f.navigator.depth(), 1);
        QCOMPARE(messages.size(), 1); // the refresh reported its failure once
    }

    void settingsSheetSignsOut()
    {
        ShellFixture f;
        SecureProfileStore &store = *f.temp.store;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(store.save(profile)).ok());
        QVERIFY(run(store.saveCatalogSection(MediaKind::movie, {item("m", MediaKind::movie)})).ok());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(run(store.saveSectionRefresh(kind, f.clockNow)).ok());
        QVERIFY(run(f.temp.kv->write(QString::fromUtf8(SecureProfileStore::kLastFullRefreshKey), QStringLiteral("x"))).ok());

        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        home->open(int(MediaKind::movie));
        QCOMPARE(f.navigator.depth(), 2); // a section page above home

        // Dismissing the sheet does nothing.
        home->showSettings();
        QVERIFY(f.navigator.sheetOpen());
        f.navigator.dismissSheet();
        QCoreApplication::processEvents();
        QVERIFY(home->isShown());

        home->showSettings();
        const QVariantMap entry = f.navigator.sheetEntries().value(0).toMap();
        QCOMPARE(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Logout"));
        QCOMPARE(entry.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Return to sign in"));
        f.navigator.chooseSheetEntry(0);
        QTRY_VERIFY_WITH_TIMEOUT(f.topAs<LoginScreen>(), ShellFixture::kWaitMs);
        QCOMPARE(f.navigator.depth(), 1); // back cannot return to home
        QVERIFY(!f.navigator.sheetOpen());

        QVERIFY(!run(store.read()).value->has_value());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(!run(store.readSectionRefresh(kind)).value->has_value());
        QVERIFY(!run(f.temp.kv->read(QString::fromUtf8(SecureProfileStore::kLastFullRefreshKey))).value->has_value());
        // The catalog stays on the device until the next sign-in.
        QCOMPARE(run(store.readCatalog()).value->size(), 1);
    }

    void signOutStopsWhenTheAccountCannotBeDeleted()
    {
        ShellFixture f;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::live, f.clockNow)).ok());
        auto *home = new HomeScreen(f.services, {}, profile);
        f.navigator.clearAndShow(home);
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        f.temp.kv->failOperations(KeyValueStore::Operation::Delete, 1);
        QVERIFY(run(HomeScreenPrivate::_logout(*home)).ok());
        QCOMPARE(f.navigator.top(), home);
        QVERIFY(messages.isEmpty());
        QVERIFY(run(f.temp.store->readSectionRefresh(MediaKind::live)).value->has_value());
    }
};

QTEST_GUILESS_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
