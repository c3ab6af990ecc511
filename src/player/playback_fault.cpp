#include "player/playback_fault.h"

namespace tiravond {

StreamFault faultOfStatus(int httpStatus)
{
    if (httpStatus == 0 || (httpStatus >= 500 && httpStatus <= 599 && httpStatus != 509))
        return StreamFault::transient;
    if (httpStatus == 458 || httpStatus == 509 || httpStatus == 429)
        return StreamFault::tooManyConnections;
    if (httpStatus == 408)
        return StreamFault::transient;
    return StreamFault::final;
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
