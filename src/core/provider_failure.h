#pragma once

#include "core/errors.h"
#include "core/platform/http_client.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace tiravond {

// Why the provider did not give what was asked. Providers answer many different things with
// the same status (a 403 is a firewall, a country block, an anti-bot page or a refused
// account), so the cause is read from status, headers and body together.
enum class FailureCause {
    None,               // a sound answer: nothing failed
    Unknown,            // a failure none of the causes below explains
    WrongCredentials,   // the account was refused
    AccountExpired,     // the account's status is "Expired"
    AccountDisabled,    // the account's status is another one than "Active" (banned, disabled, ...)
    TooManyConnections, // the account is at its connection limit
    Blocked,            // the provider's firewall or a country or network block refused us
    ProviderBusy,       // the provider is overloaded or asks us to slow down
    NoNetwork,          // nothing could be reached: no network or no name resolution
    SecureConnection,   // the server's certificate was refused
    DiskFull,           // our own disk had no room for what arrived
};

struct ProviderFailure {
    FailureCause cause = FailureCause::None;
    // How long the provider asked us to wait before asking again (Retry-After), in seconds.
    std::optional<qint64> retryAfterSeconds;
    // The account's expiry as the reply gives it (for an expired account).
    std::optional<QDateTime> expiry;

    bool operator==(const ProviderFailure &) const = default;
};

// What a reply of the provider (player API, stream or image address alike) says, by status,
// headers and body; `now` reads a Retry-After given as a date. Pure: no I/O, no clock.
//  - A body that is an authentication reply ("user_info") decides by its account: status
//    "Expired" is AccountExpired (with its "exp_date"), another status than "Active" is
//    AccountDisabled, "auth" 0 is WrongCredentials, a full connection count on an error status
//    is TooManyConnections.
//  - An anti-bot challenge page is Blocked, whatever its status.
//  - 458 and 509 (what IPTV panels answer for a full account) and a body that says so are
//    TooManyConnections.
//  - 401 is WrongCredentials; 403 without an authentication reply and 451 are Blocked; 429 and
//    5xx are ProviderBusy, with the Retry-After they give; other 2xx and 3xx are None.
ProviderFailure classifyReply(int status, const RawHeaders &headers, QByteArrayView body, const QDateTime &now);

// The cause behind a failure thrown by the player API client, the HTTP client or a file write.
ProviderFailure causeOf(const std::exception_ptr &error);

// A refusal or fault of the provider's reply, with its cause. An IptvNetworkException, so every
// caller that handles network failures handles it; the message is the one it had before the
// cause was known (for diagnosis and tests).
class ProviderFailureException : public IptvNetworkException {
public:
    ProviderFailureException(QString message, ProviderFailure failure)
        : IptvNetworkException(std::move(message)), m_failure(std::move(failure))
    {
    }
    const ProviderFailure &failure() const noexcept { return m_failure; }

private:
    ProviderFailure m_failure;
};

// The provider refused the account because of its status (expired, banned, disabled), not its
// credentials: sign-in stops trying portals as for any refusal, and says which.
class AccountInactiveException : public InvalidCredentialsException {
public:
    explicit AccountInactiveException(ProviderFailure failure) : m_failure(std::move(failure)) {}
    const ProviderFailure &failure() const noexcept { return m_failure; }

private:
    ProviderFailure m_failure;
};

// Texts of our own for the causes that the fixed texts of sign-in, refresh and playback fold
// together. Where the screen has its own text for a cause (a wrong password at sign-in), that
// text stays.
namespace failure_text {
inline constexpr const char *kAccountExpired = QT_TRANSLATE_NOOP("tiravond", "Your subscription has expired");
inline constexpr const char *kAccountExpiredOn = QT_TRANSLATE_NOOP("tiravond", "Your subscription expired on %1");
inline constexpr const char *kAccountDisabled =
    QT_TRANSLATE_NOOP("tiravond", "This account has been disabled by the provider");
inline constexpr const char *kTooManyConnections =
    QT_TRANSLATE_NOOP("tiravond", "Too many devices are using this account right now. Stop one and try again.");
inline constexpr const char *kBlocked = QT_TRANSLATE_NOOP(
    "tiravond", "The provider refused this connection (its firewall, or a block on your country or network)");
inline constexpr const char *kProviderBusy =
    QT_TRANSLATE_NOOP("tiravond", "The provider is busy. Please try again later.");
inline constexpr const char *kProviderBusyFor =
    QT_TRANSLATE_NOOP("tiravond", "The provider is busy. Please try again in %1.");
inline constexpr const char *kNoNetwork =
    QT_TRANSLATE_NOOP("tiravond", "No network connection. Check your connection and try again.");
inline constexpr const char *kSecureConnectionFailed =
    QT_TRANSLATE_NOOP("tiravond", "Secure connection to the service failed");
} // namespace failure_text

// The text of our own for a cause, or an empty text where the screen's own text applies
// (None, Unknown, WrongCredentials). DiskFull gives `diskFullText` (each place names what stopped).
QString failureMessage(const ProviderFailure &failure, const QString &diskFullText = QString());

// A refusal seen while signed in: credentials that worked at sign-in and are refused now mean
// the provider ended the account, so a wrong password reads as an expired subscription. An
// expiry the reply does not give is the stored one, when that has passed.
ProviderFailure signedInFailure(ProviderFailure failure, const std::optional<QDateTime> &storedExpiry,
                                const QDateTime &now);

// "yyyy-MM-dd", the way the home screen writes the expiry.
QString expiryDateText(const QDateTime &time);

} // namespace tiravond
