#pragma once

#include "core/models.h"

#include <QStringList>

#include <optional>

namespace tiravond {

// The addresses to try for a stream address, in order: the address itself, then its base
// (the address less a final ".ts", ".m3u8", ".mp4" or ".mkv") followed by ".m3u8",
// "/index.m3u8", ".ts" and nothing; repeats are dropped. A "file:" address is its own only
// candidate; no address gives none.
QStringList _candidates(const std::optional<QString> &streamUrl);

// What the engine may be given for a candidate, or nothing when it must not be opened. Only
// http and https addresses pass (scheme in lower case), and "file:" addresses of files inside
// the offline media directory (as the local path). Everything else, mpv's own protocols and
// playlists named by the provider among them, is refused.
std::optional<QString> playableAddress(const QString &candidate);

// The same rule for external subtitle files: http and https only.
std::optional<QString> subtitleAddress(const QString &url);

} // namespace tiravond
