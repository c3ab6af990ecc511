#pragma once

#include "core/models.h"
#include "player/movie_control_bar.h"
#include "player/player_services.h"
#include "player/player_volume.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <optional>

namespace tiravond {

class Engine;

// The screen-size modes, in cycling order.
enum class AspectMode { Auto, Fit, Fill, Zoom };
QString aspectLabel(AspectMode mode);

// What the player page draws over the picture and how it answers the user: the controls'
// visibility and idle timer, the centre message, the back keys' guard, volume and mute, the
// screen size, and the movie and series control bar. Playback itself is reached through the
// hooks; the keys come through the page's router.
class PlayerChrome : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool()> isShown; // the page is in the window
        std::function<void(bool play)> setPlayback;
        std::function<void()> close;
    };

    PlayerChrome(Engine *engine, PlayerServicesPtr services, Hooks hooks, QObject *parent = nullptr);

    MovieControlBar *controlBar() const { return m_controlBar; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool controlsTimerActive() const { return m_controlsTimer.isActive(); }
    QString message() const { return m_message.value_or(QString()); }
    double volume() const { return m_volume->level(); }
    bool muted() const { return m_volume->muted(); }
    AspectMode aspectMode() const { return m_aspectMode; }

    // The page closes: the timers stop and the controls stay as they are.
    void stop();
    // The window the back-key guard watches.
    void setWindow(QQuickWindow *window) { m_window = window; }

    // --- controls
    void scheduleControlsHide();
    void keepControlsVisible();
    void toggleControls();
    // Hides the controls after the given period, whatever the usual one.
    void hideControlsAfter(Millis period);
    // The pointer is on one of the controls or holds one down: they do not hide meanwhile.
    void setControlInUse(bool inUse);
    void pointerActivity();

    // --- centre message
    // Stays until hideMessageSoon.
    void showMessage(const QString &text);
    void hideMessageSoon();
    // Shown, then hidden after the usual period.
    void flashMessage(const QString &text);

    // A back key: closes the page unless one did within the guard period.
    void backKey();

    // --- picture and sound
    void cycleAspect();
    QCoro::Task<void> changeVolume(double volume);
    QCoro::Task<void> toggleMute();

signals:
    void changed();

private:
    bool shown() const { return m_hooks.isShown() && !m_stopped; }

    const QPointer<Engine> m_engine;
    const PlayerServicesPtr m_services;
    const Hooks m_hooks;
    PlayerVolume *m_volume = nullptr;
    MovieControlBar *m_controlBar = nullptr;
    QTimer m_controlsTimer;
    QTimer m_messageTimer;
    bool m_stopped = false;
    bool m_controlsVisible = true;
    bool m_controlInUse = false;
    std::optional<QString> m_message;
    AspectMode m_aspectMode = AspectMode::Auto;
    std::optional<qint64> m_lastPointerActivity; // none: long ago
    std::optional<qint64> m_lastBackKey;
    QPointer<QQuickWindow> m_window;
};

} // namespace tiravond
