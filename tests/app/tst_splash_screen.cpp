#include "app/home_screen.h"
#include "app/login_screen.h"
#include "app/splash_screen.h"

#include "shell_fixture.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
enum class Stored { Nothing, Complete, EmptyPassword, UnreadableProfile };
enum class Catalog { None, TwoSections, Unreadable };
enum class Opens { Login, Home };
} // namespace

class TestSplashScreen : public QObject {
    Q_OBJECT
private slots:
    void restore_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<Catalog>("catalog");
        QTest::addColumn<Opens>("opens");
        QTest::addColumn<int>("items");
        QTest::newRow("nothing stored") << Stored::Nothing << Catalog::None << Opens::Login << 0;
        QTest::newRow("complete with catalog") << Stored::Complete << Catalog::TwoSections << Opens::Home << 3;
        QTest::newRow("complete without catalog") << Stored::Complete << Catalog::None << Opens::Home << 0;
        QTest::newRow("empty password") << Stored::EmptyPassword << Catalog::TwoSections << Opens::Login << 0;
        QTest::newRow("unreadable profile") << Stored::UnreadableProfile << Catalog::None << Opens::Login << 0;
        QTest::newRow("unreadable catalog") << Stored::Complete << Catalog::Unreadable << Opens::Login << 0;
    }

    void restore()
    {
        QFETCH(Stored, stored);
        QFETCH(Catalog, catalog);
        QFETCH(Opens, opens);
        QFETCH(int, items);

        ShellFixture f;
        SecureProfileStore &store = *f.temp.store;
        IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        switch (stored) {
        case Stored::Nothing:
            break;
        case Stored::Complete:
            QVERIFY(run(store.save(profile)).ok());
            break;
        case Stored::EmptyPassword:
            profile.password.clear();
            QVERIFY(run(store.save(profile)).ok());
            break;
        case Stored::UnreadableProfile:
            QVERIFY(run(f.temp.kv->write(QString::fromUtf8(SecureProfileStore::kProfileKey), QStringLiteral("{\"username\":5}"))).ok());
            break;
        }
        switch (catalog) {
        case Catalog::None:
            break;
        case Catalog::TwoSections:
            QVERIFY(run(store.saveCatalogSection(MediaKind::movie, {item("m1", MediaKind::movie), item("m2", MediaKind::movie)})).ok());
            QVERIFY(run(store.saveCatalogSection(MediaKind::series, {item("s1", MediaKind::series)})).ok());
            break;
        case Catalog::Unreadable:
            // The older catalog key failing to parse fails readCatalog as a whole.
            QVERIFY(run(f.temp.kv->write(QString::fromUtf8(SecureProfileStore::kOlderCatalogKey), QStringLiteral("[{"))).ok());
            break;
        }

        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        f.navigator.clearAndShow(new SplashScreen(f.services));
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<SplashScreen *>(f.navigator.top()), ShellFixture::kWaitMs);
        QCOMPARE(f.navigator.depth(), 1);
        if (opens == Opens::Login) {
            QVERIFY(f.topAs<LoginScreen>());
        } else {
            auto *home = f.topAs<HomeScreen>();
            QVERIFY(home);
            QCOMPARE(home->profile(), profile);
            QCOMPARE(home->items().size(), items);
        }
        QVERIFY(messages.isEmpty());
        QVERIFY(f.server.requests().isEmpty()); // no network request at start
    }
};

QTEST_GUILESS_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
