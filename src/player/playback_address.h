#pragma once

#include "core/models.h"

#include <QStringList>

#include <optional>

namespace tiravond {

// What the engine may be given for a candidate, or nothing when it must not be opened. Only
// http and https addresses pass (scheme in lower case), and "file:" addresses of files inside
// the offline media directory (as the local path). Everything else, mpv's own protocols and
// playlists named by the provider among them, is refused.
std::optional<QString> playableAddress(const QString &candidate);

// The same rule for external subtitle files: http and https only.
std::optional<QString> subtitleAddress(const QString &url);

} // namespace tiravond
