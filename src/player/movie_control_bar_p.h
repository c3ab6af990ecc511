#pragma once

// Internal: the bar's position text, for the tests that pin its forms.

#include "player/movie_control_bar.h"

namespace tiravond {

struct MovieControlBarPrivate {
    static QString _positionText(double positionSeconds, double durationSeconds)
    {
        return MovieControlBar::_positionText(positionSeconds, durationSeconds);
    }
};

} // namespace tiravond
