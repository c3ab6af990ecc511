#include "player/playback_fault.h"

#include "core/provider_failure.h"

namespace tiravond {

StreamFault faultOfStatus(int httpStatus)
{
    if (httpStatus == 0 || httpStatus == 408)
        return StreamFault::transient;
    // The engine gives the status alone: the provider classifier reads it as for any reply.
    switch (classifyReply(httpStatus, {}, {}, QDateTime::currentDateTimeUtc()).cause) {
    case FailureCause::TooManyConnections:
        return StreamFault::tooManyConnections;
    case FailureCause::ProviderBusy:
        return StreamFault::transient;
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

Millis reconnectDelay(const PlayerTimings &timings, int attempt)
{
    const auto index = std::size_t(std::max(attempt, 1) - 1);
    return index < timings.reconnectBackoff.size() ? timings.reconnectBackoff[index] : timings.reconnectEvery;
}

} // namespace tiravond
