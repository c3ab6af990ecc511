#pragma once

// Internal: the "auto" option and the sheet's row labels, for the track sheet and the tests.

#include "player/track_options.h"

namespace tiravond {

TrackOption _autoOption();

// "Auto", "Off", the trimmed title, the trimmed language in capitals, else "Track <id>".
QString _desktopAudioLabel(const TrackOption &option);
// The same, ending in "Subtitle <id>".
QString _desktopSubtitleLabel(const TrackOption &option);

} // namespace tiravond
