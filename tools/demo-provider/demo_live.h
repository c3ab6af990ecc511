#pragma once

#include "loopback_http/loopback_server.h"

#include <QString>

namespace tiravond::demo {

inline constexpr int kTsPacket = 188;

// A live channel as IPTV servers send one: MPEG-TS of unknown length (chunked), joined at the
// point where a loop of `path` running on the wall clock is now, so a client arrives between
// keyframes as it would on a real channel; a short burst, then paced at the stream's own bit
// rate, endlessly. `phaseMs` shifts the loop so channels are not in step. Its time stamps run on
// from one pass of the loop to the next (a client can seek back across the seam).
//
// `path` holds whole transport packets and lasts `seconds`.
loopback::Response liveStream(const QString &path, int seconds, qint64 phaseMs);

} // namespace tiravond::demo
