/*
 * Checks how a provider's reply or a caught exception becomes a FailureCause, and how that becomes
 * the sentence a user reads. The first table sends status, headers and body through classifyReply,
 * with a fixed clock in place of the real time. A second test wraps exceptions in an exception_ptr
 * and passes them to causeOf, which must also keep the wait and the expiry date they carry. The
 * last table gives failures to failureMessage together with a fallback text. In the tables -1 and
 * an invalid QDateTime stand for an absent value, and the test bodies turn them into empty
 * optionals before comparing.
 */
#include "core/provider_failure.h"

#include <QNetworkReply>
#include <QTest>

using namespace tiravond;

// QTest keeps table cells as QVariant, so both types need a metatype before addColumn and QFETCH
// can use them. The macro specialises a Qt template and therefore has to stand outside any
// namespace, with the full type name.
Q_DECLARE_METATYPE(tiravond::FailureCause)
Q_DECLARE_METATYPE(tiravond::RawHeaders)

namespace {
// The clock handed to classifyReply. A Retry-After given as a date is measured from it, so the
// "429 date" row yields the same 90 seconds whenever the test runs.
const QDateTime kNow(QDate(2026, 11, 20), QTime(12, 0), Qt::UTC);

// Keeps names exactly as written, along with their order and any duplicates, so a row can test a
// different spelling such as "retry-after".
RawHeaders headers(std::initializer_list<std::pair<const char *, const char *>> list)
{
    RawHeaders result;
    for (const auto &[name, value] : list)
        result.append(std::pair<QByteArray, QByteArray>(name, value));
    return result;
}

// An HTML error page with no account data in it; with status 403 it must give the same cause as an
// empty body.
const QByteArray kNginx403 = "<html>\r\n<head><title>403 Forbidden</title></head>\r\n<body>\r\n<center><h1>403 "
                             "Forbidden</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
const QByteArray kCloudflareBlock =
    "<!DOCTYPE html>\n<!--[if lt IE 7]> <html class=\"no-js ie6 oldie\" lang=\"en-US\"> <![endif]-->\n<head>\n"
    "<title>Attention Required! | Cloudflare</title>\n</head><body><h1>Sorry, you have been blocked</h1></body></html>";
// This page is sent with status 200 in its row and without any telling header, so only the body
// reveals that the provider was not reached.
const QByteArray kCloudflareChallenge =
    "<!DOCTYPE html><html lang=\"en-US\"><head><title>Just a moment...</title><script "
    "src=\"/cdn-cgi/challenge-platform/h/b/orchestrate/chl_page/v1\"></script></head><body></body></html>";
// An accepted account: auth 1, Active, no connection in use out of one, expiring on 1 January 2027
// UTC, after kNow. Rows derive their variants by replacing exact pieces of this text. A changed
// spelling here would make a replace find nothing, and that row would then silently test the
// active account.
const QByteArray kAccount = R"({"user_info":{"username":"u","password":"p","message":"","auth":1,"status":"Active",)"
                            R"("exp_date":"1798761600","is_trial":"0","active_cons":"0","created_at":"1767225600",)"
                            R"("max_connections":"1","allowed_output_formats":["m3u8","ts"]},)"
                            R"("server_info":{"url":"p.example","port":"8080","timezone":"Europe/London"}})";
} // namespace

class TestProviderFailure : public QObject {
    Q_OBJECT
private slots:
    // What providers answer, as customers of IPTV clients report it.
    void classifiesReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<RawHeaders>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<FailureCause>("cause");
        QTest::addColumn<qint64>("retryAfter"); // -1: none
        QTest::addColumn<QDateTime>("expiry");  // invalid: none
        const RawHeaders none;
        const RawHeaders json = headers({{"Content-Type", "application/json"}});
        // Midnight UTC on 20 November 2025, a year before kNow. QDateTime equality compares
        // moments, so the machine's time zone does not affect the result.
        const QDateTime expiry = QDateTime::fromSecsSinceEpoch(1763596800, Qt::UTC).toLocalTime();
        QByteArray expired = kAccount;
        // The quotes are part of the search text so that only the status value matches. The date
        // changes as well, because the row also expects the expiry to be reported.
        expired.replace("\"Active\"", "\"Expired\"").replace("1798761600", "1763596800");
        QByteArray banned = kAccount;
        banned.replace("\"Active\"", "\"Banned\"");
        // No status field here, so auth alone has to lead to WrongCredentials.
        QByteArray refused = R"({"user_info":{"auth":0}})";
        QByteArray full = kAccount;
        // One connection in use out of max_connections 1. The same body is used below with 200 and
        // with 403, and only the latter is a failure.
        full.replace("\"active_cons\":\"0\"", "\"active_cons\":\"1\"");

        // The body holds an exp_date, yet no expiry is expected: without a failure the result
        // carries no date.
        QTest::newRow("account active") << 200 << json << kAccount << FailureCause::None << qint64(-1) << QDateTime();
        QTest::newRow("list") << 200 << json << QByteArray("[{\"stream_id\":1}]") << FailureCause::None << qint64(-1)
                              << QDateTime();
        QTest::newRow("auth 0") << 200 << json << refused << FailureCause::WrongCredentials << qint64(-1) << QDateTime();
        QTest::newRow("expired, with its date") << 200 << json << expired << FailureCause::AccountExpired << qint64(-1)
                                                << expiry;
        // The status outranks auth 0, which alone would mean wrong credentials, and it matches in
        // lower case too. Without exp_date the expiry stays empty.
        QTest::newRow("expired, auth 0") << 200 << json << QByteArray(R"({"user_info":{"auth":0,"status":"expired"}})")
                                         << FailureCause::AccountExpired << qint64(-1) << QDateTime();
        // The expiry is passed on for a disabled account as well, even though the date is still
        // ahead.
        QTest::newRow("banned") << 200 << json << banned << FailureCause::AccountDisabled << qint64(-1)
                                << QDateTime::fromSecsSinceEpoch(1798761600, Qt::UTC).toLocalTime();
        // Blanks around the status and its case are ignored, and auth may be missing.
        QTest::newRow("disabled") << 200 << json << QByteArray(R"({"user_info":{"status":" Disabled "}})")
                                  << FailureCause::AccountDisabled << qint64(-1) << QDateTime();
        // Connections in use at sign-in are the account's business, not a failure.
        QTest::newRow("full account, 200") << 200 << json << full << FailureCause::None << qint64(-1) << QDateTime();
        QTest::newRow("full account, 403") << 403 << json << full << FailureCause::TooManyConnections << qint64(-1)
                                           << QDateTime();
        QTest::newRow("401 empty") << 401 << none << QByteArray() << FailureCause::WrongCredentials << qint64(-1)
                                   << QDateTime();
        // The body shows the credentials were accepted and a connection is free, so 401 cannot
        // mean a wrong password here, unlike the empty 401 above.
        QTest::newRow("401 with an accepting account reply")
            << 401 << json << kAccount << FailureCause::Blocked << qint64(-1) << QDateTime();
        QTest::newRow("403 empty") << 403 << none << QByteArray() << FailureCause::Blocked << qint64(-1) << QDateTime();
        QTest::newRow("403 nginx page") << 403 << headers({{"Content-Type", "text/html"}, {"Server", "nginx"}})
                                        << kNginx403 << FailureCause::Blocked << qint64(-1) << QDateTime();
        QTest::newRow("403 json error") << 403 << json << QByteArray(R"({"error":"Forbidden"})") << FailureCause::Blocked
                                        << qint64(-1) << QDateTime();
        // The account data in the body decides before the status: a bare 403 would be Blocked.
        QTest::newRow("403 auth 0") << 403 << json << refused << FailureCause::WrongCredentials << qint64(-1)
                                    << QDateTime();
        QTest::newRow("403 expired") << 403 << json << expired << FailureCause::AccountExpired << qint64(-1) << expiry;
        QTest::newRow("403 Cloudflare block") << 403 << headers({{"Server", "cloudflare"}}) << kCloudflareBlock
                                              << FailureCause::Blocked << qint64(-1) << QDateTime();
        // Without the cf-mitigated header a 503 is ProviderBusy. With it the cause is Blocked, and
        // the Retry-After of 5 is not reported.
        QTest::newRow("503 challenge header") << 503 << headers({{"cf-mitigated", "challenge"}, {"Retry-After", "5"}})
                                              << QByteArray() << FailureCause::Blocked << qint64(-1) << QDateTime();
        QTest::newRow("200 challenge page") << 200 << headers({{"Content-Type", "text/html"}}) << kCloudflareChallenge
                                            << FailureCause::Blocked << qint64(-1) << QDateTime();
        QTest::newRow("451") << 451 << none << QByteArray("Unavailable For Legal Reasons") << FailureCause::Blocked
                             << qint64(-1) << QDateTime();
        QTest::newRow("429 seconds") << 429 << headers({{"Retry-After", " 30 "}}) << QByteArray("Too Many Requests")
                                     << FailureCause::ProviderBusy << qint64(30) << QDateTime();
        // Header names match in any case. 12:01:30 less kNow's 12:00:00 gives 90 seconds.
        QTest::newRow("429 date") << 429 << headers({{"retry-after", "Fri, 20 Nov 2026 12:01:30 GMT"}}) << QByteArray()
                                  << FailureCause::ProviderBusy << qint64(90) << QDateTime();
        // An hour before kNow gives 0, not -3600. Zero is a known wait and differs from -1, which
        // means that no wait was given.
        QTest::newRow("429 date passed") << 429 << headers({{"Retry-After", "Fri, 20 Nov 2026 11:00:00 GMT"}})
                                         << QByteArray() << FailureCause::ProviderBusy << qint64(0) << QDateTime();
        // An unreadable wait is dropped, while the cause still follows from the status.
        QTest::newRow("429 garbage retry") << 429 << headers({{"Retry-After", "soon"}}) << QByteArray()
                                           << FailureCause::ProviderBusy << qint64(-1) << QDateTime();
        QTest::newRow("503 no retry") << 503 << none << QByteArray("Service Unavailable") << FailureCause::ProviderBusy
                                      << qint64(-1) << QDateTime();
        // An HTML body alone does not make a reply Blocked; the 502 still counts as busy.
        QTest::newRow("502 gateway page") << 502 << headers({{"Content-Type", "text/html"}})
                                          << QByteArray("<html><title>502 Bad Gateway</title></html>")
                                          << FailureCause::ProviderBusy << qint64(-1) << QDateTime();
        QTest::newRow("458") << 458 << none << QByteArray() << FailureCause::TooManyConnections << qint64(-1)
                             << QDateTime();
        QTest::newRow("509") << 509 << none << QByteArray() << FailureCause::TooManyConnections << qint64(-1)
                             << QDateTime();
        // The wording of a plain text body can override what the bare 403 would mean.
        QTest::newRow("403 max connections text") << 403 << none << QByteArray("Max Connections Reached")
                                                  << FailureCause::TooManyConnections << qint64(-1) << QDateTime();
        QTest::newRow("404") << 404 << none << QByteArray("Not Found") << FailureCause::Unknown << qint64(-1)
                             << QDateTime();
        QTest::newRow("302") << 302 << none << QByteArray() << FailureCause::None << qint64(-1) << QDateTime();
        // The text shows auth 0, but the JSON is cut off. It must not be read as an account reply,
        // so the 403 alone decides.
        QTest::newRow("broken json is no account reply")
            << 403 << json << QByteArray(R"({"user_info":{"auth":0)") << FailureCause::Blocked << qint64(-1)
            << QDateTime();
    }

    // Runs once for each row. QFETCH finds cells by name and type, so these variables must match
    // the columns declared in classifiesReplies_data().
    void classifiesReplies()
    {
        QFETCH(int, status);
        QFETCH(RawHeaders, headers);
        QFETCH(QByteArray, body);
        QFETCH(FailureCause, cause);
        QFETCH(qint64, retryAfter);
        QFETCH(QDateTime, expiry);
        const ProviderFailure failure = classifyReply(status, headers, body, kNow);
        QCOMPARE(failure.cause, cause);
        QCOMPARE(failure.retryAfterSeconds, retryAfter < 0 ? std::nullopt : std::optional<qint64>(retryAfter));
        QCOMPARE(failure.expiry, expiry.isValid() ? std::optional<QDateTime>(expiry) : std::nullopt);
    }

    void causesOfFailures()
    {
        // The auto parameter keeps the concrete type of each exception. With a base class as
        // parameter, make_exception_ptr would copy only the base part and causeOf could not tell
        // the types apart.
        const auto cause = [](auto failure) { return causeOf(std::make_exception_ptr(failure)).cause; };
        QCOMPARE(cause(InvalidCredentialsException()), FailureCause::WrongCredentials);
        QCOMPARE(cause(SecureConnectionException()), FailureCause::SecureConnection);
        QCOMPARE(cause(HttpFailure(HttpFailure::Kind::SecureConnection, QString())), FailureCause::SecureConnection);
        QCOMPARE(cause(HttpFailure(HttpFailure::Kind::Transport, QString()).withNetworkError(QNetworkReply::HostNotFoundError)),
                 FailureCause::NoNetwork);
        QCOMPARE(cause(HttpFailure(HttpFailure::Kind::Transport, QString())
                           .withNetworkError(QNetworkReply::TemporaryNetworkFailureError)),
                 FailureCause::NoNetwork);
        // A refused connection is a provider that is down, not a missing network.
        QCOMPARE(cause(HttpFailure(HttpFailure::Kind::Transport, QString())
                           .withNetworkError(QNetworkReply::ConnectionRefusedError)),
                 FailureCause::Unknown);
        QCOMPARE(cause(HttpFailure(HttpFailure::Kind::Timeout, QString())), FailureCause::Unknown);
        QCOMPARE(cause(DiskFullError(QStringLiteral("Section not saved"))), FailureCause::DiskFull);
        QCOMPARE(cause(FormatError(QStringLiteral("Invalid JSON"))), FailureCause::Unknown);
        QCOMPARE(cause(IptvNetworkException(QStringLiteral("portal failed"))), FailureCause::Unknown);
        // The next comparisons take the whole ProviderFailure, not just the cause, so a wait or
        // expiry lost on the way through the exception would show.
        const ProviderFailure busy{FailureCause::ProviderBusy, 30, std::nullopt};
        QCOMPARE(causeOf(std::make_exception_ptr(ProviderFailureException(QStringLiteral("x"), busy))), busy);
        const ProviderFailure expired{FailureCause::AccountExpired, std::nullopt, kNow};
        QCOMPARE(causeOf(std::make_exception_ptr(AccountInactiveException(expired))), expired);
        // A null exception_ptr may not be rethrown, so causeOf has to answer None for it.
        QCOMPARE(causeOf(std::exception_ptr()).cause, FailureCause::None);
    }

    void messages_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<qint64>("retryAfter");
        QTest::addColumn<QDateTime>("expiry");
        QTest::addColumn<QString>("expected");
        // The time is local and the message shows the local day. Converted to UTC, 23:00 would
        // already be the 15th on a machine an hour or more west of Greenwich.
        QTest::newRow("expired on") << int(FailureCause::AccountExpired) << qint64(-1)
                                    << QDateTime(QDate(2026, 11, 14), QTime(23, 0)) << "Your subscription expired on 2026-11-14";
        QTest::newRow("expired, no date") << int(FailureCause::AccountExpired) << qint64(-1) << QDateTime()
                                          << "Your subscription has expired";
        QTest::newRow("busy 30 s") << int(FailureCause::ProviderBusy) << qint64(30) << QDateTime()
                                   << "The provider is busy. Please try again in 30 seconds.";
        // 570 seconds are 9.5 minutes, shown as 10.
        QTest::newRow("busy 10 min") << int(FailureCause::ProviderBusy) << qint64(570) << QDateTime()
                                     << "The provider is busy. Please try again in 10 minutes.";
        // Seven days, 604800 seconds, are not spelled out; the text falls back to "later", as it
        // does for a wait of 0 in the next row.
        QTest::newRow("busy, asks for days") << int(FailureCause::ProviderBusy) << qint64(7 * 86400) << QDateTime()
                                             << "The provider is busy. Please try again later.";
        QTest::newRow("busy now") << int(FailureCause::ProviderBusy) << qint64(0) << QDateTime()
                                  << "The provider is busy. Please try again later.";
        // The expected text is the fallback that messages() passes in, returned unchanged.
        QTest::newRow("disk full") << int(FailureCause::DiskFull) << qint64(-1) << QDateTime() << "the place's text";
        // The screen's own text stays for these.
        QTest::newRow("wrong credentials") << int(FailureCause::WrongCredentials) << qint64(-1) << QDateTime() << "";
        QTest::newRow("unknown") << int(FailureCause::Unknown) << qint64(-1) << QDateTime() << "";
    }

    // Builds the failure directly from the row, without classifyReply, so the wording is tested
    // apart from the classification. An empty result means there is no text for this cause.
    void messages()
    {
        QFETCH(int, cause);
        QFETCH(qint64, retryAfter);
        QFETCH(QDateTime, expiry);
        QFETCH(QString, expected);
        const ProviderFailure failure{FailureCause(cause),
                                      retryAfter < 0 ? std::nullopt : std::optional<qint64>(retryAfter),
                                      expiry.isValid() ? std::optional<QDateTime>(expiry) : std::nullopt};
        QCOMPARE(failureMessage(failure, QStringLiteral("the place's text")), expected);
    }
};

// Starts a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProviderFailure)
#include "tst_provider_failure.moc"
