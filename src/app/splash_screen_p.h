#pragma once

// Internal: the splash screen's reads of the cached sections, for the tests that hold them back.

#include "app/splash_screen.h"

namespace tiravond {

struct SplashScreenPrivate {
    static CachedSections &_cachedSections(SplashScreen &splash) { return *splash.m_cached; }
};

} // namespace tiravond
