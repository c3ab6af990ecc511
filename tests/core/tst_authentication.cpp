/*
 * Checks the sign-in exchange of the repository against a local server: the address it builds, the
 * verdict it draws from status and body, and the account details it reads from an accepted reply.
 * Most tests register a reply, run one call to its end and look at either the value or the type of
 * the error. Refusals, network failures and certificate failures are kept apart by exception type,
 * and the exact message is compared for network failures alone. Each test has its own server and
 * repository, so trusted certificates and limits do not carry over.
 */
#include "core/iptv_repository.h"
#include "core/platform/http_client.h"
#include "core/provider_failure.h"

#include "support/test_http_server.h"
#include "support/test_util.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
const QString kApi = QStringLiteral("/player_api.php");

// The suffix lands between the base address and the API path, which lets a test add a trailing
// slash or a directory such as "/old".
IptvProfile profileFor(const TestHttpServer &server, const QString &suffix = QString())
{
    IptvProfile profile;
    profile.serverUrl = server.baseUrl() + suffix;
    profile.username = QStringLiteral("user");
    profile.password = QStringLiteral("pass");
    return profile;
}

// Refused: the credentials; Inactive: the account's status (a refusal too, that names its cause).
enum class Expect { Success, Refused, Inactive, Network };
} // namespace

// Lets the enum travel through QVariant, which addColumn and QFETCH need. It must stand at global
// scope and before the first use as a column.
Q_DECLARE_METATYPE(Expect)

class TestAuthentication : public QObject {
    Q_OBJECT
private slots:
    void urls_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no slash") << "http://h.test:8080" << "u" << "get_live_streams"
                                  << "http://h.test:8080/player_api.php?username=u&password=p&action=get_live_streams";
        QTest::newRow("one slash removed") << "http://h.test:8080/" << "u" << "get_live_streams"
                                           << "http://h.test:8080/player_api.php?username=u&password=p&action=get_live_streams";
        QTest::newRow("two slashes keep one") << "http://h.test//" << "u" << "a"
                                              << "http://h.test//player_api.php?username=u&password=p&action=a";
        // The user name is form encoded, blank to "+" and "&" to "%26", so it cannot end its own
        // field. The action goes in as it stands, which is how a caller appends a further
        // parameter like series_id.
        QTest::newRow("blank and ampersand") << "http://h.test" << "john doe&co" << "get_series_info&series_id=5"
                                             << "http://h.test/player_api.php?username=john+doe%26co&password=p&action=get_series_info&series_id=5";
    }

    void urls()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        const IptvProfile profile{server, user, QStringLiteral("p")};
        // The full encoding is requested because the default text form of a QUrl may decode some
        // characters, and the comparison is about what goes over the wire.
        QCOMPARE(_endpoint(profile, action).toString(QUrl::FullyEncoded), expected);
        // Signing in uses the same address without an action, so the expected text is cut before
        // "&action=": what remains ends in "password=p".
        QCOMPARE(_authEndpoint(profile).toString(QUrl::FullyEncoded),
                 expected.left(expected.indexOf(QStringLiteral("&action="))));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<QString>("message");
        // Unlike a 403, a 401 is a refusal whatever the body says; here the body is an empty
        // object.
        QTest::newRow("401") << 401 << QByteArray("{}") << Expect::Refused << "";
        // A 403 is a refused account only when its body says so: firewalls answer 403 too.
        QTest::newRow("403 page") << 403 << QByteArray("not even json") << Expect::Network << "Authentication returned 403";
        QTest::newRow("403 empty") << 403 << QByteArray() << Expect::Network << "Authentication returned 403";
        QTest::newRow("403 auth 0") << 403 << QByteArray(R"({"user_info":{"auth":0}})") << Expect::Refused << "";
        // The status names the cause and wins over auth 0, so this is Inactive, while the row
        // above without a status is only Refused.
        QTest::newRow("403 expired") << 403 << QByteArray(R"({"user_info":{"auth":0,"status":"Expired"}})")
                                     << Expect::Inactive << "";
        QTest::newRow("451") << 451 << QByteArray("<html>Unavailable For Legal Reasons</html>") << Expect::Network
                             << "Authentication returned 451";
        QTest::newRow("anti-bot page") << 200 << QByteArray("<html><title>Just a moment...</title></html>")
                                       << Expect::Network << "Invalid authentication response";
        QTest::newRow("500") << 500 << QByteArray("{}") << Expect::Network << "Authentication returned 500";
        QTest::newRow("404") << 404 << QByteArray("{}") << Expect::Network << "Authentication returned 404";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << Expect::Network << "Invalid authentication response";
        QTest::newRow("json array") << 200 << QByteArray(R"([{"user_info":{}}])") << Expect::Network
                                    << "Invalid authentication response";
        QTest::newRow("no user_info") << 200 << QByteArray(R"({"server_info":{}})") << Expect::Network
                                      << "Invalid authentication response";
        QTest::newRow("user_info not object") << 200 << QByteArray(R"({"user_info":"x"})") << Expect::Network
                                              << "Invalid authentication response";
        // Only an explicit zero refuses. With auth 1 and no status, or with neither field in the
        // next row, the account is accepted.
        QTest::newRow("auth 1 no status") << 200 << QByteArray(R"({"user_info":{"auth":1}})") << Expect::Success << "";
        QTest::newRow("empty user_info") << 200 << QByteArray(R"({"user_info":{}})") << Expect::Success << "";
        QTest::newRow("auth number 0") << 200 << QByteArray(R"({"user_info":{"auth":0}})") << Expect::Refused << "";
        // Providers may send the flag as text, so it is trimmed before it is compared with zero.
        QTest::newRow("auth text 0") << 200 << QByteArray(R"({"user_info":{"auth":" 0 "}})") << Expect::Refused << "";
        QTest::newRow("Active") << 200 << QByteArray(R"({"user_info":{"auth":1,"status":" Active "}})") << Expect::Success << "";
        QTest::newRow("Expired") << 200 << QByteArray(R"({"user_info":{"auth":1,"status":"Expired"}})") << Expect::Inactive << "";
        QTest::newRow("Disabled") << 200 << QByteArray(R"({"user_info":{"status":"Disabled"}})") << Expect::Inactive << "";
        QTest::newRow("Banned, auth 0") << 200 << QByteArray(R"({"user_info":{"auth":0,"status":"Banned"}})")
                                        << Expect::Inactive << "";
        // A status of blanks counts as no status at all; taken literally it would be something
        // other than Active and lock the account out.
        QTest::newRow("blank status") << 200 << QByteArray(R"({"user_info":{"status":"  "}})") << Expect::Success << "";
    }

    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Expect, expect);
        QFETCH(QString, message);
        TestHttpServer server;
        server.route(kApi, TestReply::json(body, status));
        NetworkIptvRepository repository;
        // run() carries the asynchronous call through to its outcome, so the server's reply is
        // handled before the next line.
        const auto outcome = run(repository.authenticateAccount(profileFor(server)));
        switch (expect) {
        case Expect::Success:
            QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
            break;
        case Expect::Refused:
            QVERIFY(outcome.errorAs<InvalidCredentialsException>());
            // An inactive account is a kind of refusal too, so the check above would accept it.
            // This one makes sure that a plain refusal does not claim a cause.
            QVERIFY(!outcome.errorAs<AccountInactiveException>());
            break;
        case Expect::Inactive:
            QVERIFY2(outcome.errorAs<AccountInactiveException>(), qPrintable(describe(outcome.error)));
            break;
        case Expect::Network: {
            const auto failure = outcome.errorAs<IptvNetworkException>();
            // The pointer is checked before its message is read: QVERIFY2 returns from the test on
            // failure, so the next line never follows a null.
            QVERIFY2(failure, qPrintable(describe(outcome.error)));
            QCOMPARE(failure->message(), message);
            break;
        }
        }
    }

    void expiry_data()
    {
        QTest::addColumn<QByteArray>("expDate");
        QTest::addColumn<QDateTime>("expected");
        // The number counts seconds since the epoch in UTC. It is turned into local time here to
        // match the form in which the expiry is expected.
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC).toLocalTime();
        QTest::newRow("number") << QByteArray("1767225600") << instant;
        QTest::newRow("text") << QByteArray("\"1767225600\"") << instant;
        // Zero, as text or number, means that no expiry is given, not an account that ran out in
        // 1970.
        QTest::newRow("zero text") << QByteArray("\"0\"") << QDateTime();
        QTest::newRow("zero number") << QByteArray("0") << QDateTime();
        QTest::newRow("empty") << QByteArray("\"\"") << QDateTime();
        QTest::newRow("null") << QByteArray("null") << QDateTime();
        // An unreadable date costs only the expiry: the test still demands a successful sign-in
        // for this row.
        QTest::newRow("unparsable") << QByteArray("\"next tuesday\"") << QDateTime();
        // Without a zone the time is taken as local, whereas the trailing Z in the next row makes
        // it UTC.
        QTest::newRow("iso with space") << QByteArray("\"2027-03-04 05:06:07\"")
                                        << QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7));
        QTest::newRow("iso utc") << QByteArray("\"2027-03-04T05:06:07Z\"")
                                 << QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7), Qt::UTC);
    }

    void expiry()
    {
        QFETCH(QByteArray, expDate);
        QFETCH(QDateTime, expected);
        TestHttpServer server;
        // The column holds raw JSON that is pasted into the reply, so the quotes in a row decide
        // whether the field arrives as text or as a number.
        server.route(kApi, TestReply::json(R"({"user_info":{"auth":1,"status":"Active","exp_date":)" + expDate + "}}"));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticateAccount(profileFor(server)));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        // Two layers: the outer value says that the call succeeded, the inner one whether an
        // expiry was given. An invalid QDateTime in the table stands for an empty inner value.
        QCOMPARE(outcome.value->has_value(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(**outcome.value, expected);
            QCOMPARE((*outcome.value)->toSecsSinceEpoch(), expected.toSecsSinceEpoch());
        }
    }

    // The zone is optional information. An empty, mistyped or missing one is left out, and even a
    // server_info that is no object must not spoil the sign-in.
    void serverTimeZone_data()
    {
        QTest::addColumn<QByteArray>("serverInfo");
        QTest::addColumn<QString>("expected"); // "<none>" when the reply gives none
        QTest::newRow("given") << QByteArray(R"({"timezone":"Europe/London","url":"x"})") << "Europe/London";
        QTest::newRow("trimmed") << QByteArray(R"({"timezone":" Asia/Kolkata "})") << "Asia/Kolkata";
        QTest::newRow("empty") << QByteArray(R"({"timezone":""})") << "<none>";
        QTest::newRow("not text") << QByteArray(R"({"timezone":3})") << "<none>";
        QTest::newRow("no key") << QByteArray(R"({"url":"x"})") << "<none>";
        QTest::newRow("not an object") << QByteArray(R"("Europe/London")") << "<none>";
    }

    void serverTimeZone()
    {
        QFETCH(QByteArray, serverInfo);
        QFETCH(QString, expected);
        TestHttpServer server;
        server.route(
            kApi,
            TestReply::json(R"({"user_info":{"auth":1,"exp_date":"1767225600"},"server_info":)" + serverInfo + "}"));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticate(profileFor(server)));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        // The marker turns a missing zone into a text the table can hold, and keeps it distinct
        // from a zone that was stored as an empty string.
        QCOMPARE(outcome.value->serverTimeZone.value_or(QStringLiteral("<none>")), expected);
        // The expiry sits in user_info, so it must come through whatever shape server_info has.
        QVERIFY(outcome.value->expiry.has_value());
    }

    // Entries are trimmed and put in lower case, and keep the reply's order. In
    // ["ts",1,null,"ts",""] the number, the null, the repeat and the empty text go, which leaves
    // one "ts".
    void allowedOutputFormats_data()
    {
        QTest::addColumn<QByteArray>("formats");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("both") << QByteArray(R"(["m3u8","ts"])") << QStringList{"m3u8", "ts"};
        QTest::newRow("one, in capitals and padded") << QByteArray(R"([" TS "])") << QStringList{"ts"};
        QTest::newRow("repeats and non-texts dropped") << QByteArray(R"(["ts",1,null,"ts",""])") << QStringList{"ts"};
        QTest::newRow("not a list") << QByteArray(R"("ts")") << QStringList{};
        QTest::newRow("empty") << QByteArray(R"([])") << QStringList{};
    }

    void allowedOutputFormats()
    {
        QFETCH(QByteArray, formats);
        QFETCH(QStringList, expected);
        TestHttpServer server;
        server.route(kApi, TestReply::json(R"({"user_info":{"auth":1,"allowed_output_formats":)" + formats + "}}"));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticate(profileFor(server)));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->allowedOutputFormats, expected);
    }

    // A missing exp_date still signs in: the call succeeds and its inner value is empty.
    void missingExpiryYieldsNothing()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(R"({"user_info":{"auth":1}})"));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticateAccount(profileFor(server)));
        QVERIFY(outcome.ok());
        QVERIFY(!outcome.value->has_value());
    }

    void requestEncodesCredentials()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(R"({"user_info":{"auth":1}})"));
        NetworkIptvRepository repository;
        // The trailing slash also checks the join on a real request, whose target must start with
        // a single slash.
        IptvProfile profile = profileFor(server, QStringLiteral("/"));
        profile.username = QStringLiteral("john doe&co");
        profile.password = QStringLiteral("p\u00e4ss");
        QVERIFY(run(repository.authenticateAccount(profile)).ok());
        QCOMPARE(server.requests().size(), 1);
        // The umlaut is sent as its two UTF-8 bytes, C3 and A4. The raw target is compared because
        // decoding it would hide a wrong encoding.
        QCOMPARE(server.requests()[0].target, QByteArray("/player_api.php?username=john+doe%26co&password=p%C3%A4ss"));
    }

    void timeOutIsANetworkFailure()
    {
        TestHttpServer server;
        TestReply slow = TestReply::json(R"({"user_info":{"auth":1}})");
        // Well above the 150 ms limit set below, so a slow machine cannot turn the time-out into a
        // normal answer.
        slow.headDelayMs = 800;
        server.route(kApi, slow);
        RepositoryLimits limits;
        limits.authentication = Millis(150);
        NetworkIptvRepository repository(limits);
        const auto outcome = run(repository.authenticateAccount(profileFor(server)));
        const auto failure = outcome.errorAs<IptvNetworkException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("TimeoutException"));
    }

    void bodyStallingPastTheLimitTimesOut()
    {
        TestHttpServer server;
        TestReply slow = TestReply::json(R"({"user_info":{"auth":1}})");
        // The 24 byte body goes out in five pieces with 100 ms between them, about 400 ms in all.
        // No single pause reaches the 200 ms limit, so the test passes only if the limit covers
        // the whole exchange and does not start again with each piece.
        slow.chunkSize = 5;
        slow.chunkPauseMs = 100;
        server.route(kApi, slow);
        RepositoryLimits limits;
        limits.authentication = Millis(200);
        NetworkIptvRepository repository(limits);
        const auto failure = run(repository.authenticateAccount(profileFor(server))).errorAs<IptvNetworkException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("TimeoutException"));
    }

    void transportErrorsAreNetworkFailures()
    {
        // The server takes a free port and gives it up at the end of the inner scope, which leaves
        // an address where the connection is refused at once.
        quint16 closedPort = 0;
        {
            TestHttpServer server;
            closedPort = server.port();
        }
        NetworkIptvRepository repository;
        const IptvProfile profile{QStringLiteral("http://127.0.0.1:%1").arg(closedPort), QStringLiteral("u"),
                                  QStringLiteral("p")};
        const auto failure = run(repository.authenticateAccount(profile)).errorAs<IptvNetworkException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("ClientException"));

        // The unclosed bracket makes the host invalid, so this fails as an address, with a message
        // of its own, rather than as a connection.
        const IptvProfile broken{QStringLiteral("http://[bad"), QStringLiteral("u"), QStringLiteral("p")};
        const auto invalid = run(repository.authenticateAccount(broken)).errorAs<IptvNetworkException>();
        QVERIFY(invalid);
        QCOMPARE(invalid->message(), QStringLiteral("InvalidUrlException"));
    }

    void refusedCertificateIsASecureConnectionFailure()
    {
        TestHttpServer server(TestHttpServer::Mode::Https);
        server.route(kApi, TestReply::json(R"({"user_info":{"auth":1}})"));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticateAccount(profileFor(server)));
        QVERIFY2(outcome.errorAs<SecureConnectionException>(), qPrintable(describe(outcome.error)));
        // The handshake fails before any HTTP is sent, so the address with the user name and
        // password in it never reaches the server.
        QVERIFY(server.requests().isEmpty());

        // The same server trusted explicitly signs in: the refusal was the certificate's.
        NetworkIptvRepository trusting;
        // The trust belongs to this repository's own client, which is why a second repository is
        // created instead of changing the first.
        trusting.httpClient().addTrustedCertificates(TestHttpServer::certificate());
        QVERIFY(run(trusting.authenticateAccount(profileFor(server))).ok());
    }

    void followsRedirects()
    {
        TestHttpServer server;
        // With the suffix "/old" the first request lands here. Only the second route answers with
        // an account, so signing in succeeds only when the redirect is followed.
        server.route(QStringLiteral("/old/player_api.php"), TestReply::redirect(server.url(kApi).toEncoded()));
        server.route(kApi, TestReply::json(R"({"user_info":{"auth":1}})"));
        NetworkIptvRepository repository;
        QVERIFY(run(repository.authenticateAccount(profileFor(server, QStringLiteral("/old")))).ok());
    }
};

// The event loop of a QCoreApplication is enough for the sockets and timers used here, so no
// display is needed.
QTEST_GUILESS_MAIN(TestAuthentication)
#include "tst_authentication.moc"
