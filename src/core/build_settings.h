#pragma once

#include <QString>

namespace tiravond {

// Values fixed at build time (CMake cache variables). The product reads no configuration
// file and no environment; the executable links exactly one definition of buildSettings() (and
// of reportStartupMoment()).
struct BuildSettings {
    QString resolvePortalUrl;   // HTTPS resolve-portal endpoint; empty selects the fallback portal
    QString fallbackPortalHost; // host of the built-in fallback portal
    QString orderPhone;
    QString website;
    // The store's key in a key file of its own instead of the credential service: the demo
    // build, so trying it never raises a keyring prompt (such as a new keyring's password).
    bool keyInOwnFile = false;
};

const BuildSettings &buildSettings();

// Notes a moment of the start-up (the window benchmark's timing). Only the demo build records
// anything; in the product it does nothing.
void reportStartupMoment(const char *event);

} // namespace tiravond
