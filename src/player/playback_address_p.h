#pragma once

// Internal: the candidate addresses of a stream, for the playback session and the tests.

#include "player/playback_address.h"

namespace tiravond {

// The addresses to try for a stream address, in order: the address itself, then its base
// (the address less a final ".ts", ".m3u8", ".mp4" or ".mkv") followed by ".m3u8",
// "/index.m3u8", ".ts" and nothing; repeats are dropped. A "file:" address is its own only
// candidate; no address gives none.
QStringList _candidates(const std::optional<QString> &streamUrl);

} // namespace tiravond
