/*
 * Checks how a portal lookup reply becomes an ordered list of server candidates, and how a
 * candidate and the typed credentials become a profile. Reply shapes are tested on the static
 * parser without a network; the resolver is then run against a local server for the request it
 * sends, its encryption and its failures. Most lookup failures end in an empty list, but a
 * rejected certificate is reported as an error.
 */
#include "core/platform/http_client.h"
#include "core/server_config.h"

#include "support/test_http_server.h"
#include "support/test_util.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
const QString kResolvePath = QStringLiteral("/api/resolve-portal.php");

// Keeps the list's order, because the order of the candidates is part of what the tests check.
QStringList urlsOf(const QList<ServerConfig> &configs)
{
    QStringList urls;
    for (const auto &config : configs)
        urls << config.url;
    return urls;
}
} // namespace

class TestServerConfig : public QObject {
    Q_OBJECT
private slots:
    void replyShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("urls");
        // Entries whose scheme is neither http nor https are left out without failing the rest.
        QTest::newRow("strings, other scheme dropped")
            << q("{'servers':['http://a.test','ftp://b.test','https://c.test']}")
            << QStringList{"http://a.test", "https://c.test"};
        // At most five candidates are kept, the earliest ones.
        QTest::newRow("first five of seven")
            << q("{'urls':['http://1','http://2','http://3','http://4','http://5','http://6','http://7']}")
            << QStringList{"http://1", "http://2", "http://3", "http://4", "http://5"};
        // The address may stand under several keys, here baseUrl and portal. An object without one
        // is skipped.
        QTest::newRow("objects with url keys")
            << q("{'portals':[{'baseUrl':'http://x.test'},{'name':'no url'},{'portal':'https://y.test/p'}]}")
            << QStringList{"http://x.test", "https://y.test/p"};
        QTest::newRow("mixed strings and objects in order")
            << q("{'servers':[{'url':'http://o.test'},'http://s.test',null,42]}")
            << QStringList{"http://o.test", "http://s.test"};
        // With no list in the reply, the top-level object is itself read as one portal.
        QTest::newRow("single portal object") << q("{'url':'http://one.test','providerUsername':'u'}")
                                              << QStringList{"http://one.test"};
        // The scheme is matched by exact case, so this address is dropped.
        QTest::newRow("capital scheme is not a scheme") << q("{'url':'HTTP://one.test'}") << QStringList{};
        QTest::newRow("blank url falls to serverUrl")
            << q("{'url':'   ','serverUrl':'http://s.test'}") << QStringList{"http://s.test"};
        // A bare string is tested as it stands, so its leading blank hides the scheme. The
        // object's value is trimmed first, which makes it the one result.
        QTest::newRow("string with leading blank dropped, object trimmed")
            << q("{'servers':[' http://a.test',{'url':' http://a.test '}]}") << QStringList{"http://a.test"};
        // A bare string in place of the list is not taken as a portal.
        QTest::newRow("servers as a single string") << q("{'servers':'http://a.test'}") << QStringList{};
        QTest::newRow("top-level array") << q("['http://a.test']") << QStringList{};
        QTest::newRow("top-level string") << q("'http://a.test'") << QStringList{};
        QTest::newRow("top-level number") << QByteArray("12") << QStringList{};
        // An https address moves up to just before the first http address of the same host. The
        // port and path don't count: a.test:8080 and a.test are one host, while b.test and c.test
        // keep their places.
        QTest::newRow("https before http of the same host")
            << q("{'servers':['http://a.test:8080/x','http://b.test','https://a.test/y','https://c.test']}")
            << QStringList{"https://a.test/y", "http://a.test:8080/x", "http://b.test", "https://c.test"};
        QTest::newRow("several of one host keep their order within each scheme")
            << q("{'servers':['http://a.test/1','http://a.test/2','https://a.test/3','https://a.test/4']}")
            << QStringList{"https://a.test/3", "https://a.test/4", "http://a.test/1", "http://a.test/2"};
        // Hosts compare without regard to case, so B.test moves ahead of b.test. a.test already
        // has its https address first, and its http address stays behind b.test.
        QTest::newRow("https already first and other hosts stay")
            << q("{'servers':['https://a.test','http://b.test','http://a.test','https://B.test']}")
            << QStringList{"https://a.test", "https://B.test", "http://b.test", "http://a.test"};
    }

    // An empty expected list means the reply was read and held no usable portal; malformed JSON
    // throws instead.
    void replyShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, urls);
        QCOMPARE(urlsOf(BackendPortalResolver::candidatesFromReply(body)), urls);
    }

    // A null list counts as absent, so the next key is tried. The provider's credentials are
    // stored with their blanks and trimmed only when the profile is made, where they replace the
    // typed ones.
    void nullServersFallsToPortalsWithOverrides()
    {
        const auto configs = BackendPortalResolver::candidatesFromReply(
            q("{'servers':null,'portals':[{'portal_url':'  http://p.test:8080  ','xtream_username':' pu ','xtream_password':' pp '}]}"));
        QCOMPARE(configs.size(), 1);
        QCOMPARE(configs[0].url, QStringLiteral("http://p.test:8080"));
        QCOMPARE(configs[0].providerUsername, std::optional<QString>(QStringLiteral(" pu ")));
        const IptvProfile profile = configs[0].profile(QStringLiteral("typed"), QStringLiteral("secret"));
        QCOMPARE(profile.serverUrl, QStringLiteral("http://p.test:8080"));
        QCOMPARE(profile.username, QStringLiteral("pu"));
        QCOMPARE(profile.password, QStringLiteral("pp"));
        QVERIFY(!profile.displayUsername && !profile.playlistUrl && !profile.expiresAt);
    }

    // A provider name of blanks only must not replace the typed one. The typed password passes
    // through untouched, blanks included, because they may belong to it.
    void blankProviderUserNameIsIgnored()
    {
        const ServerConfig config{QStringLiteral("http://p.test"), QStringLiteral("   "), std::nullopt};
        const IptvProfile profile = config.profile(QStringLiteral("typed"), QStringLiteral(" pw "));
        QCOMPARE(profile.username, QStringLiteral("typed"));
        QCOMPARE(profile.password, QStringLiteral(" pw "));
    }

    // The parser throws on broken JSON; it is resolveAll() that turns this into an empty list.
    void malformedJsonFails()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, BackendPortalResolver::candidatesFromReply("{not json"));
    }

    void requestCarriesCredentialsOverHttps()
    {
        TestHttpServer server(TestHttpServer::Mode::Https);
        server.route(kResolvePath, TestReply::json(q("{'servers':['http://portal.test']}")));
        // The endpoint already has a query. Its client parameter must survive, while the old
        // username must be replaced, not sent twice.
        QuelmPortalResolver resolver(server.baseUrl() + kResolvePath + QStringLiteral("?client=desk&username=old"),
                                     QStringLiteral("unused"));
        // Without this the handshake fails, as the next test shows.
        resolver.setTrustedCertificates(TestHttpServer::certificate());
        const auto outcome = run(resolver.resolveAll(QStringLiteral("john doe&co"), QStringLiteral("p+w d")));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(urlsOf(*outcome.value), QStringList{"http://portal.test"});
        QCOMPARE(server.requests().size(), 1);
        // The reserved characters are escaped so they can't split or change a value: & becomes
        // %26, + becomes %2B, and a blank becomes +.
        QCOMPARE(server.requests()[0].target,
                 QByteArray("/api/resolve-portal.php?client=desk&username=john+doe%26co&password=p%2Bw+d"));
    }

    // A certificate that isn't trusted must be told apart from "no portals", so it comes back as
    // an error. No request may arrive, since its query would carry the user name and password.
    void untrustedCertificateIsASecureConnectionFailure()
    {
        TestHttpServer server(TestHttpServer::Mode::Https);
        server.route(kResolvePath, TestReply::json(q("{'servers':['http://portal.test']}")));
        QuelmPortalResolver resolver(server.baseUrl() + kResolvePath, QStringLiteral("unused"));
        const auto outcome = run(resolver.resolveAll(QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY2(outcome.errorAs<SecureConnectionException>(), qPrintable(describe(outcome.error)));
        QVERIFY(server.requests().isEmpty());
    }

    void failuresYieldTheEmptyList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("headDelayMs");
        QTest::newRow("404") << 404 << q("{'servers':['http://a.test']}") << 0;
        QTest::newRow("500") << 500 << q("{'servers':['http://a.test']}") << 0;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << 0;
        // A good reply that comes after 600 ms, three times the 200 ms limit set in the test,
        // counts as none.
        QTest::newRow("too late") << 200 << q("{'servers':['http://a.test']}") << 600;
    }

    void failuresYieldTheEmptyList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, headDelayMs);
        TestHttpServer server;
        TestReply reply = TestReply::json(body, status);
        reply.headDelayMs = headDelayMs;
        server.route(kResolvePath, reply);
        QuelmPortalResolver resolver(server.baseUrl() + kResolvePath, QStringLiteral("unused"));
        resolver.setTimeout(Millis(200));
        const auto outcome = run(resolver.resolveAll(QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->isEmpty());
        // The one request shows that the server was really asked and that a failure is not tried
        // again.
        QCOMPARE(server.requests().size(), 1);
    }

    // A blank endpoint means no lookup at all: the fallback host becomes the one candidate,
    // completed to http and port 80. It carries no provider name, so the typed credentials apply.
    void noEndpointUsesTheFallbackPortal()
    {
        QuelmPortalResolver resolver(QStringLiteral("   "), QStringLiteral("fallback.test"));
        const auto outcome = run(resolver.resolveAll(QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(outcome.ok());
        QCOMPARE(urlsOf(*outcome.value), QStringList{"http://fallback.test:80"});
        QVERIFY(!outcome.value->first().providerUsername);
    }

    // The fallback host stands in for a missing endpoint only. When an endpoint is given but can't
    // be reached, the list stays empty.
    void unreachableEndpointYieldsNothing()
    {
        // The server lives just long enough to be given a port. Once the inner block ends nothing
        // listens there, so the connection is refused.
        quint16 closedPort = 0;
        {
            TestHttpServer server;
            closedPort = server.port();
        }
        QuelmPortalResolver resolver(QStringLiteral("http://127.0.0.1:%1/api/resolve-portal.php").arg(closedPort),
                                     QStringLiteral("fallback.test"));
        const auto outcome = run(resolver.resolveAll(QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_server_config.moc"
