#pragma once

// Internal: how provider records list external subtitles, for the record readers of the
// player API client and the tests that pin them.

#include "core/models.h"

#include <QList>

namespace simdjson::dom {
class element;
class object;
} // namespace simdjson::dom

namespace tiravond {

// The external subtitle tracks that a provider record lists under its subtitle keys
// ("subtitle", "subtitles", "subtitle_url", ..., "closed_captions") as text, array or
// object. Addresses without a dot, empty or "null" are dropped; of equal addresses the
// first wins.
QList<SubtitleTrack> _subtitleTracks(simdjson::dom::element value);
QList<SubtitleTrack> _subtitleTracks(simdjson::dom::object record);

// The tracks of the record itself, then of its "info", "movie_data" and "episode_data"
// objects, with equal addresses dropped after the first.
QList<SubtitleTrack> _subtitleTracksDeep(simdjson::dom::element value);
QList<SubtitleTrack> _subtitleTracksDeep(simdjson::dom::object record);

} // namespace tiravond
