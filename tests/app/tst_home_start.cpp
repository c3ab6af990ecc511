// The home screen opened on a cached catalog: the cards take their states from the refresh
// markers and the stored counts, the items are read from the splash screen on and arrive after
// the first frame when they take longer, an open waits for them, and a refresh that lands
// during the read wins.

#include "app/home_screen_p.h"
#include "app/refreshable_content_page.h"
#include "app/splash_screen_p.h"
#include "core/secure_profile_store_p.h"
#include "core/section_summary.h"

#include "shell_fixture.h"

#include <QFile>

using namespace tiravond;
using namespace tiravond::test;

namespace {

QList<IptvItem> items(MediaKind kind, int count, const QString &prefix = QStringLiteral("c"))
{
    QList<IptvItem> list;
    for (int i = 1; i <= count; ++i)
        list.append(item(prefix + QString::number(i), kind));
    return list;
}

// The section saved as a refresh saves it: its file (with its count), then its marker.
void cache(ShellFixture &f, MediaKind kind, int count, qint64 markerAgeSecs = 60)
{
    QVERIFY(run(f.temp.store->saveCatalogSection(kind, items(kind, count))).ok());
    QVERIFY(run(f.temp.store->saveSectionRefresh(kind, f.clockNow.addSecs(-markerAgeSecs))).ok());
}

CachedSections::Counts storedCounts(ShellFixture &f)
{
    CachedSections::Counts counts;
    for (MediaKind kind : kSectionKinds)
        counts[kind] = *run(section_summary::readCount(*f.temp.store, kind)).value;
    return counts;
}

// Reads every section as the store does, except that the read of `held` waits for `gate`.
CachedSections::Reader heldReader(SecureProfileStore *store, MediaKind held, std::shared_ptr<PendingResult> gate)
{
    return [store, held, gate](MediaKind kind) -> QCoro::Task<CatalogPtr> {
        if (kind == held)
            co_await *gate;
        co_return co_await store->readCatalogSection(kind);
    };
}

struct CardState {
    bool ready = false;
    bool locked = false;
    std::optional<qint64> count;
};

} // namespace

class TestHomeStart : public QObject {
    Q_OBJECT
private slots:
    // Live: a file of an earlier version (no count) with a fresh marker; movie: cached and
    // fresh; series: cached but 8 days old. The reads are held back until the markers have been
    // read: the cards show the counts and states; then the items arrive.
    void cardsShowCountsBeforeItemsAreRead()
    {
        ShellFixture f;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        cache(f, MediaKind::live, 4);
        QVERIFY(run(f.temp.kv->remove(QLatin1String(section_summary::kCountPrefix) + QStringLiteral("live"))).ok());
        cache(f, MediaKind::movie, 2);
        cache(f, MediaKind::series, 1, 8 * 24 * 3600);

        std::map<MediaKind, CardState> atMarkers;
        HomeScreen *home = nullptr;
        connect(&f.navigator, &Navigator::screenReplaced, this, [&](int, Screen *screen) {
            home = qobject_cast<HomeScreen *>(screen);
            if (!home)
                return;
            connect(home, &HomeScreen::stateChanged, this, [&] {
                if (!home->reloadStateLoaded() || !atMarkers.empty())
                    return;
                for (MediaKind kind : kSectionKinds)
                    atMarkers[kind] = {home->sectionReady(kind), HomeScreenPrivate::_sectionLocked(*home, kind),
                                       home->sectionCount(kind)};
            });
        });
        auto *splash = new SplashScreen(f.services);
        const auto gate = PendingResult::make();
        SecureProfileStore *store = f.temp.store.get();
        SplashScreenPrivate::_cachedSections(*splash).setReader(
            [store, gate](MediaKind kind) -> QCoro::Task<CatalogPtr> {
                co_await *gate;
                co_return co_await store->readCatalogSection(kind);
            });
        f.navigator.clearAndShow(splash);
        QTRY_VERIFY_WITH_TIMEOUT(!atMarkers.empty(), ShellFixture::kWaitMs);
        gate->complete(true);

        for (MediaKind kind : kSectionKinds)
            QVERIFY(!atMarkers[kind].ready);
        QVERIFY(!atMarkers[MediaKind::live].count.has_value());
        QVERIFY(!atMarkers[MediaKind::live].locked); // unknown count: the read tells
        QCOMPARE(atMarkers[MediaKind::movie].count.value_or(-1), 2);
        QVERIFY(!atMarkers[MediaKind::movie].locked);
        QCOMPARE(atMarkers[MediaKind::series].count.value_or(-1), 1);
        QVERIFY(atMarkers[MediaKind::series].locked); // stale marker

        for (MediaKind kind : kSectionKinds)
            QTRY_VERIFY_WITH_TIMEOUT(home->sectionReady(kind), ShellFixture::kWaitMs);
        QCOMPARE(int(home->catalogOf(MediaKind::live)->size()), 4);
        QCOMPARE(home->sectionCount(MediaKind::live).value_or(-1), 4);
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), 2);
        QCOMPARE(int(home->catalogOf(MediaKind::series)->size()), 1);
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::live));
        QVERIFY(HomeScreenPrivate::_sectionLocked(*home, MediaKind::series));
        QCOMPARE(f.requestsBesidesAccountCheck(), 0);
    }

    // The splash screen reads the cached sections while it waits: when the reads end first, the
    // home screen has every section's items from its first state on.
    void splashReadsSectionsWhileItWaits()
    {
        ShellFixture f;
        f.services->timings.splashDelay = Millis(300);
        QVERIFY(run(f.temp.store->save(f.profileFor(QStringLiteral("p1")))).ok());
        cache(f, MediaKind::live, 4);
        cache(f, MediaKind::movie, 2);
        std::map<MediaKind, qsizetype> atStart;
        HomeScreen *home = nullptr;
        connect(&f.navigator, &Navigator::screenReplaced, this, [&](int, Screen *screen) {
            home = qobject_cast<HomeScreen *>(screen);
            for (MediaKind kind : kSectionKinds) {
                if (home && home->sectionReady(kind))
                    atStart[kind] = home->catalogOf(kind)->size();
            }
        });
        f.navigator.clearAndShow(new SplashScreen(f.services));
        QTRY_VERIFY_WITH_TIMEOUT(home, ShellFixture::kWaitMs);
        const std::map<MediaKind, qsizetype> expected{
            {MediaKind::live, 4}, {MediaKind::movie, 2}, {MediaKind::series, 0}};
        QCOMPARE(atStart, expected);
        QCOMPARE(home->sectionCount(MediaKind::movie).value_or(-1), 2);
        QTRY_VERIFY(home->reloadStateLoaded());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie));
    }

    void openBeforeItemsAreReadWaitsForThem_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<int>("shown");
        QTest::newRow("cached items") << false << 2;
        // The read finds nothing usable: the section is locked, so the waiting open refreshes it.
        QTest::newRow("unreadable file") << true << 3;
    }

    // Activated twice while the section's read is held back: nothing opens until the read
    // ends, then one page with the section's items.
    void openBeforeItemsAreReadWaitsForThem()
    {
        QFETCH(bool, unreadable);
        QFETCH(int, shown);
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 3));
        cache(f, MediaKind::movie, 2);
        if (unreadable) {
            QFile file(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[{\"id\":");
        }
        const auto gate = PendingResult::make();
        auto *home = new HomeScreen(f.services, f.profileFor(QStringLiteral("p1")), storedCounts(f));
        HomeScreenPrivate::_cachedSections(*home).setReader(heldReader(f.temp.store.get(), MediaKind::movie, gate));
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie));

        home->open(int(MediaKind::movie));
        home->open(int(MediaKind::movie));
        QTest::qWait(50);
        QCOMPARE(f.navigator.depth(), 1);
        QVERIFY(!home->sectionReady(MediaKind::movie));

        gate->complete(true);
        QTRY_COMPARE_WITH_TIMEOUT(f.navigator.depth(), 2, ShellFixture::kWaitMs);
        auto *page = f.topAs<RefreshableContentPage>();
        QVERIFY(page);
        QCOMPARE(page->kind(), MediaKind::movie);
        QCOMPARE(page->itemCount(), shown);
        QTest::qWait(50);
        QCOMPARE(f.navigator.depth(), 2); // opened once
        QCOMPARE(f.actionsOf(QStringLiteral("p1")).contains(itemsAction(MediaKind::movie)), unreadable);
    }

    // The section is refreshed while its cached items are still being read: the fresh items
    // stay, the older ones read afterwards are dropped.
    void refreshDuringReadWins()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 3));
        cache(f, MediaKind::movie, 2);
        const auto gate = PendingResult::make();
        auto readEnded = std::make_shared<bool>(false);
        auto *home = new HomeScreen(f.services, f.profileFor(QStringLiteral("p1")), storedCounts(f));
        SecureProfileStore *store = f.temp.store.get();
        HomeScreenPrivate::_cachedSections(*home).setReader(
            [store, gate, readEnded](MediaKind kind) -> QCoro::Task<CatalogPtr> {
                if (kind == MediaKind::movie)
                    co_await *gate;
                CatalogPtr catalog = co_await store->readCatalogSection(kind);
                if (kind == MediaKind::movie)
                    *readEnded = true;
                co_return catalog;
            });
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());

        QVERIFY(*run(HomeScreenPrivate::_refresh(*home, MediaKind::movie)).value);
        QVERIFY(home->sectionReady(MediaKind::movie));
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), 3);

        gate->complete(true);
        QTRY_VERIFY_WITH_TIMEOUT(*readEnded, ShellFixture::kWaitMs);
        QTest::qWait(20);
        QCOMPARE(int(home->catalogOf(MediaKind::movie)->size()), 3);
        QCOMPARE(home->catalogOf(MediaKind::movie)->id(0), QStringLiteral("1"));

        f.server.clearRequests();
        home->open(int(MediaKind::movie));
        QTRY_COMPARE(f.navigator.depth(), 2);
        QCOMPARE(f.topAs<RefreshableContentPage>()->itemCount(), 3);
        QVERIFY(f.server.requests().isEmpty());
    }
};

QTEST_MAIN(TestHomeStart)
#include "tst_home_start.moc"
