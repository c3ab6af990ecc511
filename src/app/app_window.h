#pragma once

#include "app/app_services.h"
#include "shell/navigator.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace tiravond {

// The application window: the navigator and the QML engine drawing the frame, which starts
// with the splash screen; provider pictures load through the engine's ProviderImages. The
// entry builds one for the product; the journey test builds one around its own services, so
// both run the same window.
class AppWindow {
public:
    // Settings the window needs before any window exists: video is drawn through mpv's
    // OpenGL render interface, the controls use the Basic style, and neither Qt nor Mesa keeps
    // shader cache files (a start on a full disk must not write them, nor read torn ones).
    static void prepareProcess();

    explicit AppWindow(Services services);

    // Null when the frame could not be loaded.
    QQuickWindow *window() const { return m_window; }
    Navigator &navigator() { return m_navigator; }

private:
    // Declared in this order so the engine goes first: its views still reach the
    // navigator while they are torn down.
    Navigator m_navigator{nullptr};
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace tiravond
