#pragma once

#include "app/app_services.h"
#include "app/cached_sections.h"
#include "shell/navigator.h"

#include <QPointer>
#include <QTimer>

namespace tiravond {

// The first screen: the logo, then the saved session (home screen, no network request) or
// the sign-in screen.
class SplashScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
public:
    explicit SplashScreen(Services services, QObject *parent = nullptr);

protected:
    void afterFirstFrame() override;

private:
    friend struct SplashScreenPrivate;

    // Reads the stored profile and the sections' item counts and replaces this screen.
    QCoro::Task<void> _openSavedSession();
    // Replaces this screen with the sign-in screen, then shows `message` when not empty.
    void _showLogin(const QString &message = QString());

    Services m_services;
    QTimer m_start;
    // The cached sections, read from the start: the splash's wait leaves the loop idle. The
    // home screen takes them over; the sign-in screen needs none of them.
    QPointer<CachedSections> m_cached;
};

} // namespace tiravond
