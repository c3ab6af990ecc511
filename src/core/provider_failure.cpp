#include "provider_failure.h"

#include "core/iptv_repository.h"
#include "core/json_util.h"
#include "core/ui_text.h"

#include <QLocale>
#include <QNetworkReply>

#include <simdjson.h>

#include <algorithm>

namespace tiravond {

namespace {

// Bodies are judged by their beginning: a refusal page or an account reply is small.
constexpr qsizetype kJudgedBytes = 64 * 1024;

QByteArray headerOf(const RawHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<qint64> retryAfter(const RawHeaders &headers, const QDateTime &now)
{
    const QByteArray value = headerOf(headers, "Retry-After").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    if (ok)
        return seconds >= 0 ? std::optional<qint64>(seconds) : std::nullopt;
    // An HTTP date: "Wed, 21 Oct 2026 07:28:00 GMT".
    QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(value), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return std::nullopt;
    at.setTimeSpec(Qt::UTC);
    return std::max<qint64>(0, now.secsTo(at));
}

bool containsAny(const QByteArray &lowerText, std::initializer_list<const char *> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&lowerText](const char *needle) { return lowerText.contains(needle); });
}

// The account verdict of an authentication reply ("user_info"), or nullopt for any other body.
struct AccountReply {
    QString auth;
    QString status;
    std::optional<QDateTime> expiry;
    bool connectionsFull = false;
};

std::optional<AccountReply> accountReply(QByteArrayView body)
{
    const QByteArray trimmed = body.toByteArray().trimmed();
    if (!trimmed.startsWith('{'))
        return std::nullopt;
    simdjson::dom::parser parser;
    try {
        const json::Element root = json::parse(parser, trimmed);
        if (!json::isObject(root))
            return std::nullopt;
        const auto userInfo = json::member(json::asObject(root), "user_info");
        if (!userInfo || !json::isObject(*userInfo))
            return std::nullopt;
        const json::Object info = json::asObject(*userInfo);
        AccountReply reply;
        reply.auth = json::textMember(info, "auth").value_or(QString()).trimmed();
        reply.status = json::textMember(info, "status").value_or(QString()).trimmed().toLower();
        if (const auto expiry = json::textMember(info, "exp_date"))
            reply.expiry = NetworkIptvRepository::parseExpiry(*expiry);
        const qint64 active = json::textMember(info, "active_cons").value_or(QString()).toLongLong();
        const qint64 most = json::textMember(info, "max_connections").value_or(QString()).toLongLong();
        reply.connectionsFull = most > 0 && active >= most;
        return reply;
    } catch (const Failure &) {
        return std::nullopt;
    }
}

} // namespace

ProviderFailure classifyReply(int status, const RawHeaders &headers, QByteArrayView body, const QDateTime &now)
{
    const bool ok = status >= 200 && status <= 399;
    if (const auto account = accountReply(body)) {
        if (account->status == QLatin1String("expired"))
            return {FailureCause::AccountExpired, std::nullopt, account->expiry};
        if (!account->status.isEmpty() && account->status != QLatin1String("active"))
            return {FailureCause::AccountDisabled, std::nullopt, account->expiry};
        if (account->auth == QLatin1String("0"))
            return {FailureCause::WrongCredentials, {}, {}};
        if (!ok && account->connectionsFull)
            return {FailureCause::TooManyConnections, {}, {}};
        if (ok)
            return {};
        // An account reply that accepts: whatever the status refuses, it is not the account.
        if (status == 401)
            return {FailureCause::Blocked, {}, {}};
    }

    const QByteArray text = body.first(std::min(body.size(), kJudgedBytes)).toByteArray().toLower();
    // Anti-bot pages (a challenge to solve in a browser) answer 403, 429, 503 and even 200.
    if (headerOf(headers, "cf-mitigated").toLower().contains("challenge")
        || (text.trimmed().startsWith('<')
            && containsAny(text, {"cf-chl", "challenge-platform", "<title>just a moment", "attention required",
                                  "captcha", "ddos-guard", "are you a robot", "access denied"})))
        return {FailureCause::Blocked, {}, {}};
    if (status == 458 || status == 509
        || (!ok && containsAny(text, {"max connections", "maximum connections", "too many connections",
                                      "connection limit", "max_connections reached"})))
        return {FailureCause::TooManyConnections, {}, {}};
    if (ok)
        return {};
    if (status == 401)
        return {FailureCause::WrongCredentials, {}, {}};
    if (status == 403 || status == 451)
        return {FailureCause::Blocked, {}, {}};
    if (status == 429 || (status >= 500 && status <= 599))
        return {FailureCause::ProviderBusy, retryAfter(headers, now), {}};
    return {FailureCause::Unknown, {}, {}};
}

ProviderFailure causeOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ProviderFailureException &failure) {
        return failure.failure();
    } catch (const AccountInactiveException &failure) {
        return failure.failure();
    } catch (const InvalidCredentialsException &) {
        return {FailureCause::WrongCredentials, {}, {}};
    } catch (const SecureConnectionException &) {
        return {FailureCause::SecureConnection, {}, {}};
    } catch (const HttpFailure &failure) {
        if (failure.kind() == HttpFailure::Kind::SecureConnection)
            return {FailureCause::SecureConnection, {}, {}};
        switch (QNetworkReply::NetworkError(failure.networkError())) {
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            return {FailureCause::NoNetwork, {}, {}};
        default:
            break;
        }
    } catch (const DiskFullError &) {
        return {FailureCause::DiskFull, {}, {}};
    } catch (...) {
    }
    return {FailureCause::Unknown, {}, {}};
}

ProviderFailure signedInFailure(ProviderFailure failure, const std::optional<QDateTime> &storedExpiry,
                                const QDateTime &now)
{
    if (failure.cause == FailureCause::WrongCredentials)
        failure.cause = FailureCause::AccountExpired;
    if (failure.cause == FailureCause::AccountExpired && !failure.expiry && storedExpiry && storedExpiry->isValid()
        && *storedExpiry <= now)
        failure.expiry = storedExpiry;
    return failure;
}

QString expiryDateText(const QDateTime &time)
{
    return dayText(time.date());
}

QString failureMessage(const ProviderFailure &failure, const QString &diskFullText)
{
    using namespace failure_text;
    switch (failure.cause) {
    case FailureCause::None:
    case FailureCause::Unknown:
    case FailureCause::WrongCredentials:
        return {};
    case FailureCause::AccountExpired:
        if (failure.expiry && failure.expiry->isValid())
            return uiText(kAccountExpiredOn).arg(expiryDateText(*failure.expiry));
        return uiText(kAccountExpired);
    case FailureCause::AccountDisabled:
        return uiText(kAccountDisabled);
    case FailureCause::TooManyConnections:
        return uiText(kTooManyConnections);
    case FailureCause::Blocked:
        return uiText(kBlocked);
    case FailureCause::ProviderBusy: {
        if (!failure.retryAfterSeconds || *failure.retryAfterSeconds <= 0 || *failure.retryAfterSeconds > 24 * 3600)
            return uiText(kProviderBusy);
        const qint64 seconds = *failure.retryAfterSeconds;
        const int minutes = int((seconds + 59) / 60);
        QString wait;
        if (seconds < 120)
            //: How long to wait, in "The provider is busy. Please try again in %1."
            wait = QCoreApplication::translate("tiravond", "%Ln seconds", "", int(seconds));
        else
            //: How long to wait, in "The provider is busy. Please try again in %1."
            wait = QCoreApplication::translate("tiravond", "%Ln minutes", "", minutes);
        return uiText(kProviderBusyFor).arg(wait);
    }
    case FailureCause::NoNetwork:
        return uiText(kNoNetwork);
    case FailureCause::SecureConnection:
        return uiText(kSecureConnectionFailed);
    case FailureCause::DiskFull:
        return diskFullText;
    }
    return {};
}

} // namespace tiravond
