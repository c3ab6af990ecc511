#pragma once

#include "core/models.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tiravond {

class Engine;
class PlayerVolume;
struct PlayerTimings;

// The movie and series control bar: its own small state (shown, seek bar hover and drag,
// full screen) over the page's engine. Play and pause go through the page, so pausing there
// also clears the loading veil; the volume through the page's volume state.
class MovieControlBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player page")
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(int subtitleLift READ subtitleLift NOTIFY shownChanged)
    Q_PROPERTY(double hoverFraction READ hoverFraction NOTIFY seekBarChanged)
    Q_PROPERTY(bool hovering READ isHovering NOTIFY seekBarChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY seekBarChanged)
    Q_PROPERTY(double dragFraction READ dragFraction NOTIFY seekBarChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionTextChanged)
    Q_PROPERTY(QString volumeIcon READ volumeIcon NOTIFY volumeChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    // The level just set through the bar (its keys, wheel, drag, slider or button), shown
    // for a moment: full screen draws no centre message.
    Q_PROPERTY(bool levelShown READ levelShown NOTIFY levelChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY levelChanged)

public:
    static constexpr int kRowHeight = 56;
    static constexpr int kClickExclusion = kRowHeight + 10; // clicks this close to the bottom do nothing

    struct Hooks {
        std::function<void(bool play)> setPlayback;
        std::function<void()> close;
        std::function<qint64()> clockMs;
    };

    MovieControlBar(Engine *engine, PlayerVolume *volume, const PlayerTimings &timings, Hooks hooks,
                    QObject *parent = nullptr);

    bool isShown() const { return m_shown; }
    int subtitleLift() const { return m_shown ? kRowHeight : 0; }
    double hoverFraction() const { return m_hover.value_or(-1.0); }
    bool isHovering() const { return m_hover.has_value(); }
    bool isDragging() const { return m_dragging; }
    double dragFraction() const { return m_dragFraction; }
    bool isFullScreen() const { return m_fullScreen; }
    QString positionText() const;
    QString volumeIcon() const;
    double volume() const;
    bool hideTimerActive() const { return m_hideTimer.isActive(); }
    bool levelShown() const { return m_levelTimer.isActive(); }
    // "🔊 55%", as the page words a volume change.
    QString levelText() const;

    // --- showing and hiding
    Q_INVOKABLE void start();
    Q_INVOKABLE void pointerMoved();
    Q_INVOKABLE void pointerLeft();
    // The pointer is on one of the bar's controls or holds one down. The bar does not hide
    // meanwhile: hiding turns the controls off, and a click begun on one would be lost.
    Q_INVOKABLE void setControlInUse(bool inUse);

    // --- the picture
    // A click released at height y of a picture `height` high.
    Q_INVOKABLE void pictureClicked(double y, double height);
    Q_INVOKABLE void wheel(int steps) { stepVolume(steps); } // positive: scrolled up
    Q_INVOKABLE void dragMoved(double dy); // positive: downwards

    // --- seek bar (fractions of its width)
    Q_INVOKABLE void seekHover(double fraction);
    Q_INVOKABLE void seekHoverEnd();
    Q_INVOKABLE void seekPressed(double fraction);
    Q_INVOKABLE void seekMoved(double fraction);
    Q_INVOKABLE void seekReleased(double fraction);

    // --- buttons
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void volumeButtonClicked();
    Q_INVOKABLE void setVolumeFromSlider(double volume);
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void back();
    // Up (positive) or down by a volume step for each step, within 0 to 100.
    void stepVolume(int steps);
    void leaveFullScreen();

signals:
    void shownChanged();
    void seekBarChanged();
    void fullScreenChanged();
    void positionTextChanged();
    void volumeChanged();
    void levelChanged();

private:
    friend struct MovieControlBarPrivate;

    // "12:04 / 45:00": both in the form the duration asks for (MM:SS up to an hour, HH:MM:SS
    // up to a day, DDD:HH:MM:SS beyond).
    static QString _positionText(double positionSeconds, double durationSeconds);

    void show();
    void hide();
    void restartHideTimer();
    void seekToFraction(double fraction);
    void changeVolume(double volume); // any change but the button's
    void showLevel();

    QPointer<Engine> m_engine;
    const QPointer<PlayerVolume> m_volume;
    Hooks m_hooks;
    QTimer m_hideTimer;
    QTimer m_levelTimer;
    qint64 m_doubleClickMs;
    bool m_shown = true;
    std::optional<double> m_hover;
    bool m_dragging = false;
    bool m_controlInUse = false;
    double m_dragFraction = 0.0;
    bool m_fullScreen = false;
    std::optional<qint64> m_lastClickMs;
};

} // namespace tiravond
