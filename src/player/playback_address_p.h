#pragma once

// Internal: the candidate addresses of a stream, for the playback session and the tests.

#include "player/playback_address.h"

namespace tiravond {

// The addresses to try for a stream address, in order: the address itself, then its base
// (the address less a final ".ts", ".m3u8", ".mp4" or ".mkv") followed by ".m3u8",
// "/index.m3u8", ".ts" and nothing; repeats are dropped. A "file:" address is its own only
// candidate; no address gives none.
QStringList _candidates(const std::optional<QString> &streamUrl);

// The address the provider's pattern gives the item: SERVER/live|movie|series/USER/PASS/ID.EXT,
// the extension being the stream address's own (".ts", ".m3u8", ".mp4", ".mkv") or, without one,
// "ts" for a live channel and "mp4" otherwise. Empty without a server, user name or id, and for a
// "file:" address.
QString _patternAddress(const IptvProfile &profile, const IptvItem &item);

// True when `streamUrl` is an http(s) address of the provider's own (a "direct_source"), not
// the pattern's address `pattern` (on any of the provider's servers).
bool _isProviderOwnAddress(const QString &streamUrl, const QString &pattern);

// The candidates of an item: those of its stream address and, when that is not the address the
// pattern gives (a "direct_source" of the provider's), the pattern's address next with its own
// candidates after all the others, so a dead direct address does not leave the item unplayable.
// Candidates in a format the account does not allow (of "ts" and "m3u8") go last, each group
// keeping its order; no allowed formats keep the order as it is.
QStringList _itemCandidates(const IptvItem &item, const IptvProfile &profile, const QStringList &allowedFormats);

} // namespace tiravond
