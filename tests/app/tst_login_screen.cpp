/*
 * Runs the login screen against local HTTP servers and checks what the user sees and what is
 * stored. A resolve endpoint names candidate portals, the screen asks them in list order, and each
 * reply either ends the attempt or lets it move on. Success shows the home screen with the stored
 * profile and an emptied catalog, while failure leaves the login screen up with one message. Each
 * test sets up its server routes and services first, attaches its signal spies next, and calls
 * login() last, because the outcome arrives through the event loop.
 */
#include "app/home_screen.h"
#include "app/login_screen.h"

#include "shell_fixture.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
// How a scripted portal answers. serve() handles each value, but refusedCertificate() tells apart
// only Refuse and Timeout and treats any other value as an accepting portal.
enum class Portal { Accept, AcceptOverride, Refuse, Timeout, Fail500, Expired, Firewall, Busy, Full };

// Its emptiness selects the signed-in branch in signIn() and refusedCertificate(), so a row that
// expects a failure must carry a non-empty text.
const QString kNoMessage;
} // namespace

// Lets the list travel through QVariant as a test data column. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Portal>)

class TestLoginScreen : public QObject {
    Q_OBJECT
private:
    // Serves a resolve reply listing one portal per behaviour ("/p1", "/p2", ...).
    static void serve(ShellFixture &f, const QList<Portal> &portals, int resolveStatus = 200)
    {
        // The JSON is built by hand in the order of the list, which is also the order in which the
        // rows expect the portals to be asked.
        QByteArray list;
        for (int i = 0; i < portals.size(); ++i) {
            const QString name = QStringLiteral("p%1").arg(i + 1);
            QByteArray entry = "{\"url\":\"" + f.portalUrl(name).toUtf8() + "\"";
            // The blanks around the user name are deliberate: the matching row expects
            // "provider-user" to be sent, so they must be trimmed on the way.
            if (portals[i] == Portal::AcceptOverride)
                entry += ",\"authUsername\":\" provider-user \",\"authPassword\":\"provider-pass\"";
            list += (i ? "," : "") + entry + "}";
        }
        // The list is sent whatever the status is. With 500 the body still names a usable portal,
        // which proves that the status alone rules it out.
        f.server.route(QStringLiteral("/api/resolve-portal.php"),
                       TestReply::json("{\"portals\":[" + list + "]}", resolveStatus));
        for (int i = 0; i < portals.size(); ++i) {
            // Each portal starts from the accepting reply, and the cases below replace or adjust
            // it. Accept and AcceptOverride leave it as it is.
            TestReply auth = authOk();
            switch (portals[i]) {
            case Portal::Refuse:
                // A refusal arrives with a successful HTTP status; only the auth field in the body
                // tells it from an accepted sign-in.
                auth = TestReply::json(q("{'user_info':{'auth':0}}"));
                break;
            case Portal::Timeout:
                // The reply is still a good one, only held back. It counts as a time-out only if
                // the client gives up in less than 2000 ms.
                auth.headDelayMs = 2000;
                break;
            case Portal::Fail500:
                auth = TestReply::json("{}", 500);
                break;
            case Portal::Expired:
                // Here auth is 1, so the credentials are right and only the status marks the
                // account as unusable. The exp_date must stay equal to the seconds used for
                // expiredOn in signIn_data().
                auth = TestReply::json(q("{'user_info':{'auth':1,'status':'Expired','exp_date':'1763596800'}}"));
                break;
            case Portal::Firewall:
                auth = TestReply::text(403, "<html><head><title>403 Forbidden</title></head></html>");
                break;
            case Portal::Busy:
                auth = TestReply::text(429, "Too Many Requests");
                // The 30 comes back as "30 seconds" in the text expected by the busy row, so
                // change both together.
                auth.headers.emplaceBack("Retry-After", "30");
                break;
            case Portal::Full:
                auth = TestReply::text(458, "");
                break;
            case Portal::Accept:
            case Portal::AcceptOverride:
                break;
            }
            f.portal(QStringLiteral("p%1").arg(i + 1), auth);
        }
    }

    // A query value as a form decoder reads it ("+" is a blank).
    static QString formValue(const RecordedRequest &request, const QString &key)
    {
        // The value is taken still encoded so that a literal plus (%2B) stays distinct from a
        // blank (+). For example, "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". Decoding before
        // the replacement would turn both into blanks.
        QString raw = QUrlQuery(request.url()).queryItemValue(key, QUrl::FullyEncoded);
        raw.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(raw.toUtf8());
    }

    static QStringList portalsAsked(const ShellFixture &f, int count)
    {
        // Goes through the names by index, so the result tells which portals were asked, not in
        // what order or how often.
        QStringList asked;
        for (int i = 1; i <= count; ++i) {
            if (!f.actionsOf(QStringLiteral("p%1").arg(i)).isEmpty())
                asked << QStringLiteral("p%1").arg(i);
        }
        return asked;
    }

private slots:
    void signIn_data()
    {
        // Each row below streams its values in exactly this column order.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<Portal>>("portals");
        QTest::addColumn<int>("resolveStatus");
        QTest::addColumn<QString>("message");  // empty: signed in
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("sentUsername"); // what the accepting portal received
        QTest::addColumn<QString>("sentPassword");

        const QString enter = QString::fromUtf8(LoginScreen::kEnterCredentials);
        const QString invalid = QString::fromUtf8(LoginScreen::kInvalidCredentials);
        const QString unable = QString::fromUtf8(LoginScreen::kUnableToConnect);
        const QList<Portal> one{Portal::Accept};
        QTest::newRow("empty fields") << "" << "" << one << 200 << enter << QStringList{} << "" << "";
        // A user name made only of blanks counts as missing, unlike a password made of blanks in
        // the row after next.
        QTest::newRow("blank user name") << "   " << "pw" << one << 200 << enter << QStringList{} << "" << "";
        QTest::newRow("empty password") << "user" << "" << one << 200 << enter << QStringList{} << "" << "";
        // Only the user name is trimmed: "  user  " is sent as "user", while the three blanks of
        // the password arrive unchanged.
        QTest::newRow("blank-only password is sent as typed")
            << "  user  " << "   " << one << 200 << kNoMessage << QStringList{"p1"} << "user" << "   ";
        QTest::newRow("no candidates") << "user" << "pw" << QList<Portal>{} << 200 << invalid << QStringList{} << "" << "";
        QTest::newRow("resolve endpoint error status")
            << "user" << "pw" << one << 500 << invalid << QStringList{} << "" << "";
        // Five accepting portals follow the refusal, yet only p1 may be asked: a refusal ends the
        // attempt.
        QTest::newRow("first refusing stops")
            << "user" << "pw" << QList<Portal>{Portal::Refuse, Portal::Accept, Portal::Accept, Portal::Accept,
                                               Portal::Accept, Portal::Accept}
            << 200 << invalid << QStringList{"p1"} << "" << "";
        // With six candidates that all time out, p6 must stay unasked, which pins the limit of
        // five attempts.
        QTest::newRow("six time-outs try five")
            << "user" << "pw" << QList<Portal>(6, Portal::Timeout) << 200 << unable
            << QStringList{"p1", "p2", "p3", "p4", "p5"} << "" << "";
        // Causes the fixed texts fold together are named; the last candidate's cause wins.
        const QString expiredOn = QString::fromUtf8(failure_text::kAccountExpiredOn)
                                      .arg(QDateTime::fromSecsSinceEpoch(1763596800).date().toString(Qt::ISODate));
        // The expected day is computed in local time, because the timestamp is midnight UTC and
        // falls on the previous day in zones west of it. A fixed date string would fail there.
        QTest::newRow("expired account stops and is named")
            << "user" << "pw" << QList<Portal>{Portal::Expired, Portal::Accept} << 200 << expiredOn << QStringList{"p1"}
            << "" << "";
        QTest::newRow("firewall is not a wrong password")
            << "user" << "pw" << QList<Portal>{Portal::Firewall} << 200 << QString::fromUtf8(failure_text::kBlocked)
            << QStringList{"p1"} << "" << "";
        // Unlike a refusal or an expired account, a 403 page does not end the attempt, so p2 is
        // asked and signs in.
        QTest::newRow("firewall, then the next portal accepts")
            << "user" << "pw" << QList<Portal>{Portal::Firewall, Portal::Accept} << 200 << kNoMessage
            << QStringList{"p1", "p2"} << "user" << "pw";
        QTest::newRow("busy provider with its retry")
            << "user" << "pw" << QList<Portal>{Portal::Busy} << 200
            << QString::fromUtf8(failure_text::kProviderBusyFor).arg(QStringLiteral("30 seconds")) << QStringList{"p1"}
            << "" << "";
        QTest::newRow("connection limit") << "user" << "pw" << QList<Portal>{Portal::Full} << 200
                                          << QString::fromUtf8(failure_text::kTooManyConnections) << QStringList{"p1"}
                                          << "" << "";
        // The time-out of p2 replaces the blocked cause of p1, so the general text is expected and
        // not kBlocked.
        QTest::newRow("firewall, then a time-out") << "user" << "pw" << QList<Portal>{Portal::Firewall, Portal::Timeout}
                                                   << 200 << unable << QStringList{"p1", "p2"} << "" << "";
        // A server error and a time-out are both passed over. The credentials in the third entry
        // then replace the typed ones for that portal.
        QTest::newRow("third accepts with override credentials")
            << " typed " << "pw" << QList<Portal>{Portal::Fail500, Portal::Timeout, Portal::AcceptOverride}
            << 200 << kNoMessage << QStringList{"p1", "p2", "p3"} << "provider-user" << "provider-pass";
    }

    // Signs in once per row, then follows one of two paths: a message with nothing stored, or the
    // home screen with the account stored and the old data gone.
    void signIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QList<Portal>, portals);
        QFETCH(int, resolveStatus);
        QFETCH(QString, message);
        QFETCH(QStringList, asked);
        QFETCH(QString, sentUsername);
        QFETCH(QString, sentPassword);

        ShellFixture f;
        serve(f, portals, resolveStatus);
        // A cache and markers from an earlier account: sign-in must empty them.
        QVERIFY(run(f.temp.store->saveCatalogSection(MediaKind::live, {item("old", MediaKind::live)})).ok());
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::live, f.clockNow)).ok());

        auto *login = new LoginScreen(f.services);
        f.navigator.clearAndShow(login);
        // The spies are attached before login(), since a message for empty fields may be shown
        // during the call itself.
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        QSignalSpy busy(login, &LoginScreen::busyChanged);
        login->setUsername(username);
        login->setPassword(password);
        // A successful sign-in removes the login screen, so the raw pointer must not be used after
        // waiting. The guard turns null instead.
        QPointer<LoginScreen> guard(login);
        login->login();
        // Attempts that end at once, such as those with empty fields, are no longer busy here. A
        // second call would then be a new attempt and could show a second message.
        if (login->isBusy())
            login->login(); // ignored while busy: the portals are asked once

        if (!message.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, ShellFixture::kWaitMs);
            QCOMPARE(messages.first().first().toString(), message);
            QVERIFY(guard && guard->isShown());
            QVERIFY(!guard->isBusy());
            QCOMPARE(guard->username(), username); // the fields stay as typed
            QCOMPARE(portalsAsked(f, int(portals.size())), asked);
            // The outer value is the result of the read and the inner one says whether an account
            // exists. A failed sign-in must leave none.
            QVERIFY(!run(f.temp.store->read()).value->has_value());
            // Empty fields must not even reach the resolve endpoint. Other rows that ask no portal
            // do send that one request, so the check is limited to this message.
            if (asked.isEmpty() && message == QString::fromUtf8(LoginScreen::kEnterCredentials))
                QVERIFY(f.server.requests().isEmpty());
            return;
        }

        QTRY_VERIFY_WITH_TIMEOUT(f.topAs<HomeScreen>(), ShellFixture::kWaitMs);
        // A depth of 1 shows that the home screen replaced the login screen, so there is nothing
        // to go back to.
        QCOMPARE(f.navigator.depth(), 1);
        QVERIFY(messages.isEmpty());
        QVERIFY(busy.size() >= 1);
        QCOMPARE(portalsAsked(f, int(portals.size())), asked);
        // Success ends the attempt, so the last portal asked is the one that accepted. Rows that
        // expect success must therefore list at least one.
        const QString accepting = asked.last();
        const RecordedRequest request = f.server.requestsFor(QLatin1Char('/') + accepting + QStringLiteral("/player_api.php")).last();
        QCOMPARE(formValue(request, QStringLiteral("username")), sentUsername);
        QCOMPARE(formValue(request, QStringLiteral("password")), sentPassword);

        const auto stored = run(f.temp.store->read());
        QVERIFY(stored.ok() && stored.value->has_value());
        const IptvProfile &profile = **stored.value;
        QCOMPARE(profile.serverUrl, f.portalUrl(accepting));
        QCOMPARE(profile.username, sentUsername);
        QCOMPARE(profile.password, sentPassword);
        // The typed name is kept apart from the one used for requests. In the override row this is
        // "typed", while username holds "provider-user".
        QCOMPARE(profile.displayUsername, std::optional<QString>(username.trimmed()));
        QVERIFY(!profile.playlistUrl);
        // One expiry fits each successful row because both accepting behaviours send authOk()
        // unchanged.
        QCOMPARE(profile.expiresAt, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1767225600)));
        QCOMPARE(f.topAs<HomeScreen>()->profile(), profile);
        // The old catalog has to be gone from the screen's memory as well as from the store, which
        // the next two checks read directly.
        for (MediaKind kind : kSectionKinds)
            QVERIFY(f.topAs<HomeScreen>()->catalogOf(kind)->empty());
        QVERIFY(run(f.temp.store->readCatalog()).value->isEmpty());
        QVERIFY(!run(f.temp.store->readSectionRefresh(MediaKind::live)).value->has_value());
    }

    // A server whose certificate is refused gets nothing, and the user is told the connection
    // was not safe, unless a later portal signs in or refuses the account.
    void refusedCertificate_data()
    {
        QTest::addColumn<bool>("endpointSecure"); // the resolve endpoint is the HTTPS server
        QTest::addColumn<QList<Portal>>("after"); // plain portals listed after the HTTPS one
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("message"); // empty: signed in
        const QString secure = QString::fromUtf8(LoginScreen::kSecureConnectionFailed);
        QTest::newRow("resolve endpoint") << true << QList<Portal>{} << false << secure;
        QTest::newRow("only portal") << false << QList<Portal>{} << false << secure;
        // The certificate failure outlasts a later time-out. This differs from signIn(), where the
        // cause of the last candidate wins.
        QTest::newRow("then a portal that times out")
            << false << QList<Portal>{Portal::Timeout} << false << secure;
        QTest::newRow("then a portal that refuses")
            << false << QList<Portal>{Portal::Refuse} << false << QString::fromUtf8(LoginScreen::kInvalidCredentials);
        QTest::newRow("then a portal that accepts") << false << QList<Portal>{Portal::Accept} << false << kNoMessage;
        // The same server signs the user in once its certificate is trusted, which shows that the
        // certificate alone made the other rows fail.
        QTest::newRow("trusted certificate") << false << QList<Portal>{} << true << kNoMessage;
    }

    void refusedCertificate()
    {
        QFETCH(bool, endpointSecure);
        QFETCH(QList<Portal>, after);
        QFETCH(bool, trusted);
        QFETCH(QString, message);

        ShellFixture f;
        TestHttpServer secureServer(TestHttpServer::Mode::Https);
        // These entries are plain strings under "servers", while serve() writes objects under
        // "portals", so this test also covers the second form of the resolve reply.
        QByteArray list = "\"" + secureServer.baseUrl().toUtf8() + "/s\"";
        for (int i = 0; i < after.size(); ++i)
            list += ",\"" + f.portalUrl(QStringLiteral("p%1").arg(i + 1)).toUtf8() + "\"";
        const TestReply resolveReply = TestReply::json("{\"servers\":[" + list + "]}");
        f.server.route(QStringLiteral("/api/resolve-portal.php"), resolveReply);
        // Both servers can answer the resolve request, and endpointSecure below picks the one that
        // is used.
        secureServer.route(QStringLiteral("/api/resolve-portal.php"), resolveReply);
        secureServer.route(QStringLiteral("/s/player_api.php"), authOk());
        for (int i = 0; i < after.size(); ++i) {
            TestReply auth = authOk();
            if (after[i] == Portal::Refuse)
                auth = TestReply::json(q("{'user_info':{'auth':0}}"));
            else if (after[i] == Portal::Timeout)
                auth.headDelayMs = 2000;
            f.portal(QStringLiteral("p%1").arg(i + 1), auth);
        }
        if (endpointSecure)
            f.services->resolvePortalUrl = secureServer.baseUrl() + QStringLiteral("/api/resolve-portal.php");
        if (trusted)
            f.services->trustedCertificates = TestHttpServer::certificate();

        auto *login = new LoginScreen(f.services);
        f.navigator.clearAndShow(login);
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        login->setUsername(QStringLiteral("user"));
        login->setPassword(QStringLiteral("pw"));
        login->login();
        if (message.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(f.topAs<HomeScreen>(), ShellFixture::kWaitMs);
            QVERIFY(messages.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, ShellFixture::kWaitMs);
            QCOMPARE(messages.first().first().toString(), message);
            QCOMPARE(f.navigator.top(), login);
            QVERIFY(!login->isBusy());
        }
        // The handshake fails before any request, so the password never reached that server.
        QCOMPARE(secureServer.requests().isEmpty(), !trusted);
    }

    // The portal accepts the account but saving it fails. The user must then stay on the login
    // screen, no longer busy, with the general connection message.
    void storageFailureIsAConnectionFailure()
    {
        ShellFixture f;
        serve(f, {Portal::Accept});
        // Only writes fail, so reads from the store still work and the attempt gets as far as
        // saving the account.
        f.temp.kv->failOperations(KeyValueStore::Operation::Write);
        auto *login = new LoginScreen(f.services);
        f.navigator.clearAndShow(login);
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        login->setUsername(QStringLiteral("user"));
        login->setPassword(QStringLiteral("pw"));
        login->login();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, ShellFixture::kWaitMs);
        QCOMPARE(messages.first().first().toString(), QString::fromUtf8(LoginScreen::kUnableToConnect));
        QCOMPARE(f.navigator.top(), login);
        QVERIFY(!login->isBusy());
    }

    // Replaces the login screen while its request is under way, then checks that the attempt still
    // finishes and stores the account without showing a message or changing the screen.
    void screenGoneMidAttemptLeavesNothingBehind()
    {
        ShellFixture f;
        serve(f, {Portal::Accept});
        auto *login = new LoginScreen(f.services);
        f.navigator.clearAndShow(login);
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        login->setUsername(QStringLiteral("user"));
        login->setPassword(QStringLiteral("pw"));
        // The window goes while the portal is being asked.
        auto *other = new Screen(QUrl(QStringLiteral("qrc:/other.qml")));
        // The earlier resolve request does not match "/p1", so the switch waits for the portal
        // request. The isShown() test keeps later requests to p1 from switching again.
        connect(&f.server, &TestHttpServer::requestReceived, &f.navigator, [&](const RecordedRequest &request) {
            if (request.path().startsWith(QStringLiteral("/p1")) && !other->isShown())
                f.navigator.clearAndShow(other);
        });
        QPointer<LoginScreen> guard(login);
        login->login();
        // The attempt runs to its end (the account is stored) without touching the screen.
        QTRY_VERIFY_WITH_TIMEOUT(run(f.temp.store->read()).value->has_value(), ShellFixture::kWaitMs);
        // Polled rather than checked once, because the replaced screen may be deleted later than
        // the account is stored.
        QTRY_VERIFY(!guard);
        // The finished attempt must not open the home screen over the one that took its place.
        QCOMPARE(f.navigator.depth(), 1);
        QCOMPARE(f.navigator.top(), other);
        QVERIFY(messages.isEmpty());
    }
};

// Runs on a plain QCoreApplication without a GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
