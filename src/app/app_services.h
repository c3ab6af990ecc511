#pragma once

#include "browse/browse_services.h"
#include "core/iptv_repository.h"
#include "core/models.h"
#include "core/server_config.h"

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

namespace tiravond {

class SecureProfileStore;

// Every period and wait of the shell's screens. Production values are the defaults; tests
// shorten them.
struct ShellTimings {
    Millis splashDelay{300};     // splash shown before the saved session is looked for
    Millis clockPeriod{30000};   // home footer clock
    Millis refreshPause{500};    // between two queued section refreshes
    Millis progressTick{450};    // refresh progress animation
    Millis retryWait{700};       // before attempt i + 1 of a section download: retryWait × (i + 1)
    Millis completedHold{250};   // 100 % stays on the card this long
};

// What the screens use from the rest of the system. One instance for the process, shared
// by the screens; tests build their own around a temporary store and a loopback server.
struct AppServices {
    SecureProfileStore *store = nullptr;
    QString resolvePortalUrl;
    QString fallbackPortalHost;
    Millis resolveTimeout = kResolvePortalTimeout;
    QList<QSslCertificate> trustedCertificates; // tests trust their own HTTPS server
    RepositoryLimits repositoryLimits;
    ShellTimings timings;
    // The browsing pages' services; without them a section shows only its title and item count.
    BrowseServicesPtr browse;
    // The current local time; tests move it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    QDateTime now() const { return clock(); }
    std::unique_ptr<NetworkIptvRepository> makeRepository() const;
    QuelmPortalResolver makeResolver() const;

    // The build's settings and the process-wide store.
    static std::shared_ptr<const AppServices> forProduct();
    // Sets how the process-wide store keeps its key, from the build's settings; called once,
    // before anything uses the store.
    static void configureProcessStore();
};

using Services = std::shared_ptr<const AppServices>;

} // namespace tiravond
