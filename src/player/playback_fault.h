#pragma once

#include "core/provider_failure.h"
#include "player/player_services.h"

#include <QString>

namespace tiravond {

// What a failed stream request says about trying it again.
enum class StreamFault {
    none,
    // The server or the way to it is in trouble (5xx, refused, timed out): it may be back soon.
    transient,
    // The account is at its connection limit: a connection of ours may still be closing.
    tooManyConnections,
    // The address itself is wrong or forbidden (404, 403, ...): trying it again changes nothing.
    final,
};

// The fault of an HTTP status the stream's server answered; 0 stands for no connection at all.
// A full account is what the provider classifier says (458 and 509, what IPTV panels answer);
// a busy provider (429, 5xx) and a time-out are transient.
StreamFault faultOfStatus(int httpStatus);

// The fault of an engine error line when no status explained it: a connection that could not
// be made or timed out is transient; anything else is final.
StreamFault faultOfError(const QString &text);

// The cause behind a failed stream request, for the words the player says: the HTTP status (or
// the engine's k... value) read as any reply of the provider, a refusal of credentials that
// worked at sign-in read as an ended account; engine lines that name no status say only
// whether the network was there.
ProviderFailure streamFailure(int httpStatus, const QString &errorText, const std::optional<QDateTime> &expiry,
                              const QDateTime &now);

// Of two causes, the one that tells the customer more (an ended account over a full one over a
// block, ... over an unknown failure).
const ProviderFailure &moreTelling(const ProviderFailure &a, const ProviderFailure &b);

// The wait before reopen attempt `attempt` (1 for the first) of a dropped stream.
Millis reconnectDelay(const PlayerTimings &timings, int attempt);

} // namespace tiravond
