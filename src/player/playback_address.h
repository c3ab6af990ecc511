#pragma once

#include "core/models.h"

#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tiravond {

class HttpClient;

// What the engine may be given for a candidate, or nothing when it must not be opened. Only
// http and https addresses pass (scheme in lower case), and "file:" addresses of files inside
// the offline media directory (as the local path). Everything else, mpv's own protocols and
// playlists named by the provider among them, is refused.
std::optional<QString> playableAddress(const QString &candidate);

// The same rule for external subtitle files: http and https only.
std::optional<QString> subtitleAddress(const QString &url);

// What the engine is given for a candidate: playableAddress(), and for an https address that
// carries credentials, the end of its redirect chain as RedirectRule::LikePlaybackNeverLessSafe
// follows it (asked with the engine's own headers, the answer's body left unread), or nothing
// when that chain goes down to http or does not answer within headLimit. The engine follows
// hops itself without telling https from http, so it must be handed an address past them.
QCoro::Task<std::optional<QString>> engineAddress(QString candidate, QStringList headerLines, HttpClient &client,
                                                  Millis headLimit);

} // namespace tiravond
