/*
 * Starts the application's first screen over a prepared store and checks where it leads: to
 * sign-in or to the home screen, with which items and which messages. One test varies the stored
 * profile and catalog, the other takes away the key that the saved sign-in depends on. Both wait
 * until the splash screen is no longer on top and then inspect the screen that replaced it. The
 * server is there only to show that a start requests nothing beyond the account check.
 */
#include "app/home_screen.h"
#include "app/login_screen.h"
#include "app/splash_screen.h"

#include "shell_fixture.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
// These three are the columns of restore(): what the store holds for the profile, what it holds
// for the catalog, and which screen must follow.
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
        // The item count is the sum over the sections, here 2 movies and 1 series. Rows that open
        // sign-in carry 0, which is not checked.
        QTest::newRow("complete with catalog") << Stored::Complete << Catalog::TwoSections << Opens::Home << 3;
        QTest::newRow("complete without catalog") << Stored::Complete << Catalog::None << Opens::Home << 0;
        // A readable profile without a password is not enough to open home, even with a catalog
        // stored beside it.
        QTest::newRow("empty password") << Stored::EmptyPassword << Catalog::TwoSections << Opens::Login << 0;
        QTest::newRow("unreadable profile") << Stored::UnreadableProfile << Catalog::None << Opens::Login << 0;
        // The catalog is read after the home screen shows: a section that cannot be read holds nothing.
        QTest::newRow("unreadable catalog") << Stored::Complete << Catalog::Unreadable << Opens::Home << 0;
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
            // Written straight to the key-value store, since save() would not produce it: valid
            // JSON whose username is a number instead of a string.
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
            // The older catalog key failing to parse fails the read of every section.
            QVERIFY(run(f.temp.kv->write(QString::fromUtf8(SecureProfileStore::kOlderCatalogKey), QStringLiteral("[{"))).ok());
            break;
        }

        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        f.navigator.clearAndShow(new SplashScreen(f.services));
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<SplashScreen *>(f.navigator.top()), ShellFixture::kWaitMs);
        // The next screen takes the splash screen's place instead of being stacked on it, so there
        // is no way back to it.
        QCOMPARE(f.navigator.depth(), 1);
        if (opens == Opens::Login) {
            QVERIFY(f.topAs<LoginScreen>());
        } else {
            auto *home = f.topAs<HomeScreen>();
            QVERIFY(home);
            QCOMPARE(home->profile(), profile);
            // Home appears before its catalog has been read, so the items can be counted only
            // after each section reports ready. An unreadable section becomes ready too, with no
            // items and no message.
            for (MediaKind kind : kSectionKinds)
                QTRY_VERIFY_WITH_TIMEOUT(home->sectionReady(kind), ShellFixture::kWaitMs);
            QCOMPARE(int(home->catalogOf(MediaKind::live)->size() + home->catalogOf(MediaKind::movie)->size() + home->catalogOf(MediaKind::series)->size()), items);
        }
        QVERIFY(messages.isEmpty());
        QCOMPARE(f.requestsBesidesAccountCheck(), 0); // no catalog or guide request at start
    }

    // The key of the saved sign-in is gone for good: sign-in opens with one clear message, and
    // the start after a new sign-in opens home without it. A key that is only unreachable
    // discards nothing and says nothing.
    void lostKeyOpensSignInWithNoticeOnce_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("key file missing") << false;
        QTest::newRow("key file unreachable") << true;
    }

    void lostKeyOpensSignInWithNoticeOnce()
    {
        QFETCH(bool, unreachable);
        ShellFixture f;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        // The profile is saved first and the key removed afterwards, so the store holds data whose
        // key is gone.
        const QString keyPath = f.temp.supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName);
        QVERIFY(QFile::remove(keyPath));
        // A directory under the key file's name exists but cannot be opened as a file, which
        // stands for a key that is out of reach for now rather than lost.
        if (unreachable)
            QVERIFY(QDir().mkdir(keyPath)); // there, but does not open

        // Kept outside the lambda because the services hold only a plain pointer: the store must
        // live on after start() returns.
        std::shared_ptr<SecureProfileStore> store;
        auto start = [&f, &store] {
            // Each start of the application loads the key afresh.
            store = std::make_shared<SecureProfileStore>(f.temp.storeWithForeignKey(f.temp.supportDir));
            f.services->store = store.get();
            f.navigator.clearAndShow(new SplashScreen(f.services));
            QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<SplashScreen *>(f.navigator.top()), ShellFixture::kWaitMs);
        };
        QSignalSpy first(&f.navigator, &Navigator::messageShown);
        start();
        QVERIFY(f.topAs<LoginScreen>());
        // With the key out of reach, sign-in opens silently and the stored data stays, so that a
        // later start can still use it.
        if (unreachable) {
            QVERIFY(first.isEmpty());
            QVERIFY(QFileInfo(keyPath).isDir()); // no key was made in its place
            QVERIFY(QFile::exists(f.temp.kv->databasePath()));
            // The local store is destroyed before the fixture, so the services get the fixture's
            // own store back before the test ends. The other path does the same on its last line.
            f.services->store = f.temp.store.get();
            return;
        }
        QCOMPARE(first.size(), 1);
        QCOMPARE(f.navigator.message(), QString::fromUtf8(LoginScreen::kSavedSignInLost));

        // Saved through the store that found the key lost, so this also proves that it can be
        // written again after the loss.
        QVERIFY(run(store->save(profile)).ok()); // what a sign-in stores
        // A new spy counts only the second start, which has to load the key afresh, read the
        // profile just saved and open home without repeating the notice.
        QSignalSpy second(&f.navigator, &Navigator::messageShown);
        start();
        QVERIFY(f.topAs<HomeScreen>());
        QVERIFY(second.isEmpty());
        f.services->store = f.temp.store.get();
    }
};

QTEST_GUILESS_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
