/*
 * Builds the addresses of the player API and carries out the sign-in exchange. Every address
 * starts from one base holding the account's credentials and is parsed strictly before use. The
 * sign-in sends one request and judges the reply in steps: HTTP status, JSON shape, then the
 * account fields, each step with its own exception. What remains is the expiry, read from several
 * text forms, and the server's time zone when one is given. Nothing of the account is kept between
 * calls.
 */
#include "iptv_repository.h"

#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/url_util.h"

#include <QRegularExpression>

namespace tiravond {

NetworkIptvRepository::NetworkIptvRepository(RepositoryLimits limits)
    : m_client(std::make_unique<HttpClient>()), m_limits(limits)
{
}

NetworkIptvRepository::~NetworkIptvRepository() = default;

void NetworkIptvRepository::close()
{
    m_client->close();
}

namespace {

// The query part is always present, which is why _endpoint() can append "&action=" without
// checking for a question mark.
QString authBase(const IptvProfile &profile)
{
    return withoutTrailingSlash(profile.serverUrl) + QStringLiteral("/player_api.php?username=")
        + queryComponent(profile.username) + QStringLiteral("&password=") + queryComponent(profile.password);
}

QUrl parsedUrl(const QString &text)
{
    // Strict mode refuses a malformed address where the tolerant mode would try to repair it.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw HttpFailure(HttpFailure::Kind::InvalidUrl, QStringLiteral("Invalid portal address"));
    return url;
}

} // namespace

QUrl NetworkIptvRepository::_authEndpoint(const IptvProfile &profile)
{
    return parsedUrl(authBase(profile));
}

QUrl NetworkIptvRepository::_endpoint(const IptvProfile &profile, const QString &action)
{
    return parsedUrl(authBase(profile) + QStringLiteral("&action=") + action);
}

std::optional<QDateTime> NetworkIptvRepository::parseExpiry(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("0"))
        return std::nullopt;
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (wholeNumber.match(text).hasMatch()) {
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // Whole numbers are epoch seconds: "1700000000" is 14 November 2023, 22:13:20 UTC,
        // returned in local time. A number too large for 64 bits falls through to the date
        // formats.
        if (ok)
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
    }
    QString iso = text.trimmed();
    // Turns "2025-01-31 12:00:00" into the ISO form with a T; the size check keeps at(10) within
    // the text.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate dateOnly = QDate::fromString(iso, Qt::ISODate);
        // A bare date counts from the start of that day in local time.
        if (dateOnly.isValid())
            parsed = dateOnly.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QCoro::Task<std::optional<QDateTime>> NetworkIptvRepository::authenticateAccount(IptvProfile profile)
{
    const AccountStatus status = co_await authenticate(std::move(profile));
    co_return status.expiry;
}

QCoro::Task<NetworkIptvRepository::AccountStatus> NetworkIptvRepository::authenticate(IptvProfile profile)
{
    HttpResponse response;
    try {
        // The address is built inside the try block, so an invalid portal address also reaches the
        // caller as IptvNetworkException.
        response = co_await m_client->get(_authEndpoint(profile), m_limits.authentication);
    } catch (const HttpFailure &failure) {
        throw IptvNetworkException(failure.kindName());
    }
    // Tested ahead of the general range check, which would report refused credentials as a network
    // error.
    if (response.status == 401 || response.status == 403)
        throw InvalidCredentialsException();
    if (response.status < 200 || response.status > 299)
        throw IptvNetworkException(QStringLiteral("Authentication returned %1").arg(response.status));

    const auto invalid = [] { return IptvNetworkException(QStringLiteral("Invalid authentication response")); };
    // The parser owns the memory that root and info point into, so it has to stay alive until the
    // last field is read.
    simdjson::dom::parser parser;
    json::Element root;
    try {
        root = json::parse(parser, response.body);
    } catch (const FormatError &) {
        throw invalid();
    }
    if (!json::isObject(root))
        throw invalid();
    const auto userInfo = json::member(json::asObject(root), "user_info");
    if (!userInfo || !json::isObject(*userInfo))
        throw invalid();
    const json::Object info = json::asObject(*userInfo);

    const QString auth = json::textMember(info, "auth").value_or(QString()).trimmed();
    const QString status = json::textMember(info, "status").value_or(QString()).trimmed().toLower();
    if (auth == QLatin1String("0"))
        throw InvalidCredentialsException();
    // A missing or blank status is accepted. Text is trimmed and lowered first, so " Active "
    // passes and "Expired" is refused.
    if (!status.isEmpty() && status != QLatin1String("active"))
        throw InvalidCredentialsException();

    AccountStatus account;
    // Without "exp_date", or with text parseExpiry() cannot read, the expiry stays empty and the
    // sign-in still succeeds.
    if (const auto expiry = json::textMember(info, "exp_date"))
        account.expiry = parseExpiry(*expiry);
    // The server block is optional and may take any shape; only a time zone given as text counts.
    if (const auto server = json::member(json::asObject(root), "server_info"); server && json::isObject(*server)) {
        if (const auto zone = json::member(json::asObject(*server), "timezone"); zone && json::isString(*zone)) {
            const QString id = json::textOf(*zone).trimmed();
            if (!id.isEmpty())
                account.serverTimeZone = id;
        }
    }
    co_return account;
}

} // namespace tiravond
