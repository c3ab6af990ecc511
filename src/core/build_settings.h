#pragma once

#include <QString>

namespace tiravond {

// Values fixed at build time (CMake cache variables). The product reads no configuration
// file and no environment; the executable links exactly one definition of buildSettings().
struct BuildSettings {
    QString resolvePortalUrl;   // HTTPS resolve-portal endpoint; empty selects the fallback portal
    QString fallbackPortalHost; // host of the built-in fallback portal
    QString orderPhone;
    QString website;
};

const BuildSettings &buildSettings();

} // namespace tiravond
