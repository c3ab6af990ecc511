/*
 * Reads a failed stream request in two ways: whether trying again can help, and which cause to
 * show the customer. Both send real HTTP statuses through classifyReply, after taking out the
 * engine's own values. Nothing is kept between calls, so counting attempts and remembering the
 * best cause so far is up to the caller.
 */
#include "player/playback_fault.h"

#include "core/provider_failure.h"
#include "player/engine.h"

namespace tiravond {

StreamFault faultOfStatus(int httpStatus)
{
    // The engine's own values are sorted out before the classifier, which expects an HTTP status.
    if (httpStatus == Engine::kNoConnection || httpStatus == Engine::kHostNotFound || httpStatus == 408)
        return StreamFault::transient;
    if (httpStatus == Engine::kCertificateRefused)
        return StreamFault::final;
    // The engine gives the status alone: the provider classifier reads it as for any reply.
    switch (classifyReply(httpStatus, {}, {}, QDateTime::currentDateTimeUtc()).cause) {
    case FailureCause::TooManyConnections:
        return StreamFault::tooManyConnections;
    case FailureCause::ProviderBusy:
        return StreamFault::transient;
    // Also takes a status in which the classifier finds no failure.
    default:
        return StreamFault::final;
    }
}

StreamFault faultOfError(const QString &text)
{
    static const QLatin1String kTransient[] = {
        QLatin1String("Connection refused"), QLatin1String("timed out"), QLatin1String("Connection reset"),
        QLatin1String("Network is unreachable"), QLatin1String("No route to host"),
    };
    for (const QLatin1String needle : kTransient) {
        if (text.contains(needle, Qt::CaseInsensitive))
            return StreamFault::transient;
    }
    return StreamFault::final;
}

ProviderFailure streamFailure(int httpStatus, const QString &errorText, const std::optional<QDateTime> &expiry,
                              const QDateTime &now)
{
    if (httpStatus == Engine::kCertificateRefused)
        return {FailureCause::SecureConnection, {}, {}};
    // The text is tested before the status, so a line about an unreachable network outweighs a
    // positive status given with it.
    if (httpStatus == Engine::kHostNotFound || errorText.contains(QLatin1String("resolve hostname"))
        || errorText.contains(QLatin1String("Network is unreachable")))
        return {FailureCause::NoNetwork, {}, {}};
    if (httpStatus > 0) {
        ProviderFailure failure = classifyReply(httpStatus, {}, {}, now);
        // The request is already known to have failed, so "no failure" must not reach the caller.
        if (failure.cause == FailureCause::None)
            return {FailureCause::Unknown, {}, {}};
        return signedInFailure(std::move(failure), expiry, now);
    }
    return {FailureCause::Unknown, {}, {}};
}

namespace {

// Only the order of the weights matters; causes of equal weight do not displace each other.
int weight(FailureCause cause)
{
    switch (cause) {
    case FailureCause::AccountExpired:
    case FailureCause::AccountDisabled:
        return 7;
    case FailureCause::TooManyConnections:
        return 6;
    case FailureCause::Blocked:
        return 5;
    case FailureCause::SecureConnection:
        return 4;
    case FailureCause::ProviderBusy:
        return 3;
    case FailureCause::NoNetwork:
        return 2;
    case FailureCause::Unknown:
    case FailureCause::WrongCredentials:
    case FailureCause::DiskFull:
        return 1;
    case FailureCause::None:
        break;
    }
    return 0;
}

} // namespace

const ProviderFailure &moreTelling(const ProviderFailure &a, const ProviderFailure &b)
{
    // A tie keeps `a`. The result refers to one of the arguments, so it must not outlive them.
    return weight(b.cause) > weight(a.cause) ? b : a;
}

Millis reconnectDelay(const PlayerTimings &timings, int attempt)
{
    // Attempts below 1 count as the first, which keeps the unsigned index from wrapping. With
    // three backoff entries, attempt 3 takes the last and attempt 4 onwards waits reconnectEvery.
    const auto index = std::size_t(std::max(attempt, 1) - 1);
    return index < timings.reconnectBackoff.size() ? timings.reconnectBackoff[index] : timings.reconnectEvery;
}

} // namespace tiravond
