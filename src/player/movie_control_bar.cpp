/*
 * Turns pointer, click, wheel and seek bar input into play, seek, volume and full-screen actions,
 * and decides when the bar hides. Seeks go straight to the engine, volume changes to PlayerVolume,
 * and play and close to the hooks. Position and volume are read back from the engine, whose
 * signals are passed on to the views. Two single-shot timers run beside this: one hides the bar,
 * the other ends the brief display of the volume level.
 */
#include "player/movie_control_bar.h"

#include "player/engine.h"
#include "player/player_services.h"
#include "player/player_volume.h"

#include "core/guarded_task.h"

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// Pads to at least two digits without cutting longer numbers: 5 gives "05", 120 gives "120".
QString two(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

enum class ClockForm { Minutes, Hours, Days };

// Rounds down to whole seconds and treats negative times as 0. The leading unit of the minutes and
// hours forms does not wrap, so 3605 seconds in the minutes form reads "60:05".
QString clockText(double seconds, ClockForm form)
{
    const qint64 total = std::max<qint64>(0, qint64(std::floor(seconds)));
    const qint64 s = total % 60;
    const qint64 m = total / 60 % 60;
    const qint64 h = total / 3600 % 24;
    const qint64 d = total / 86400;
    switch (form) {
    case ClockForm::Minutes:
        return two(total / 60) + QLatin1Char(':') + two(s);
    case ClockForm::Hours:
        return two(total / 3600) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    case ClockForm::Days:
        return QStringLiteral("%1").arg(d, 3, 10, QLatin1Char('0')) + QLatin1Char(':') + two(h) + QLatin1Char(':')
               + two(m) + QLatin1Char(':') + two(s);
    }
    return {};
}

} // namespace

MovieControlBar::MovieControlBar(Engine *engine, PlayerVolume *volume, const PlayerTimings &timings, Hooks hooks,
                                 QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_volume(volume)
    , m_hooks(std::move(hooks))
    , m_doubleClickMs(timings.doubleClick.count())
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(timings.barHide);
    connect(&m_hideTimer, &QTimer::timeout, this, &MovieControlBar::hide);
    m_levelTimer.setSingleShot(true);
    m_levelTimer.setInterval(timings.overlayMessage);
    // levelShown() is the timer's active state, and a single-shot timer is already inactive when
    // it fires, so this signal makes the views drop the level.
    connect(&m_levelTimer, &QTimer::timeout, this, &MovieControlBar::levelChanged);
    if (engine) {
        connect(engine, &Engine::positionChanged, this, &MovieControlBar::positionTextChanged);
        connect(engine, &Engine::durationChanged, this, &MovieControlBar::positionTextChanged);
        connect(engine, &Engine::volumeChanged, this, &MovieControlBar::volumeChanged);
    }
}

QString MovieControlBar::_positionText(double positionSeconds, double durationSeconds)
{
    // The limits themselves belong to the shorter form: a duration of 3600 reads "60:00", 3601
    // reads "01:00:01".
    const ClockForm form = durationSeconds > 86400 ? ClockForm::Days
                           : durationSeconds > 3600 ? ClockForm::Hours
                                                    : ClockForm::Minutes;
    return clockText(positionSeconds, form) + QStringLiteral(" / ") + clockText(durationSeconds, form);
}

QString MovieControlBar::positionText() const
{
    if (!m_engine)
        return _positionText(0, 0);
    return _positionText(m_engine->positionSeconds(), m_engine->durationSeconds());
}

double MovieControlBar::volume() const
{
    return m_engine ? m_engine->volume() : 0.0;
}

QString MovieControlBar::volumeIcon() const
{
    const double v = volume();
    if (v <= 0)
        return QStringLiteral("volume_off");
    return v < 50 ? QStringLiteral("volume_down") : QStringLiteral("volume_up");
}

QString MovieControlBar::levelText() const
{
    // The level the bar asked for, which the engine reports a moment later.
    const double level = m_volume ? m_volume->level() : volume();
    return QStringLiteral("🔊 ") + QString::number(qRound(level)) + QLatin1Char('%');
}

void MovieControlBar::showLevel()
{
    // Started before the signal, because levelShown() reads the timer. A further change while the
    // level is up restarts the full interval.
    m_levelTimer.start();
    emit levelChanged();
}

void MovieControlBar::start()
{
    // The bar begins shown, so on a fresh bar this emits nothing and the countdown below is what
    // matters.
    show();
    restartHideTimer();
}

void MovieControlBar::show()
{
    if (m_shown)
        return;
    m_shown = true;
    emit shownChanged();
}

void MovieControlBar::hide()
{
    m_hideTimer.stop();
    if (!m_shown)
        return;
    m_shown = false;
    emit shownChanged();
}

void MovieControlBar::restartHideTimer()
{
    // While the seek bar is held or a control is in use the bar stays up; letting go starts
    // the timer again.
    if (m_dragging || m_controlInUse)
        m_hideTimer.stop();
    else
        m_hideTimer.start();
}

void MovieControlBar::pointerMoved()
{
    show();
    restartHideTimer();
}

void MovieControlBar::pointerLeft()
{
    // A drag may carry the pointer off the picture; the bar stays until the seek bar is released.
    if (m_dragging)
        return;
    hide();
}

void MovieControlBar::setControlInUse(bool inUse)
{
    // Repeated reports of the same state must not restart the countdown.
    if (inUse == m_controlInUse)
        return;
    m_controlInUse = inUse;
    restartHideTimer();
}

void MovieControlBar::pictureClicked(double y, double height)
{
    // With the bar shown on a picture 720 high, clicks from y = 654 down are ignored; with it
    // hidden the whole height counts.
    if (m_shown && y >= height - kClickExclusion)
        return;
    // Each click acts at once instead of waiting to see whether a second follows, so a double
    // click requests playback changes twice besides switching full screen.
    togglePlayPause();
    const qint64 now = m_hooks.clockMs ? m_hooks.clockMs() : 0;
    if (m_lastClickMs && now - *m_lastClickMs <= m_doubleClickMs) {
        m_lastClickMs.reset(); // a third click starts a new pair
        toggleFullScreen();
    } else {
        m_lastClickMs = now;
    }
}

void MovieControlBar::stepVolume(int steps)
{
    if (steps != 0)
        changeVolume(volume() + PlayerVolume::kStep * steps);
}

void MovieControlBar::dragMoved(double dy)
{
    // Just the sign of dy counts: each call moves the volume one step, however far the pointer
    // went.
    if (dy > 0)
        changeVolume(volume() - PlayerVolume::kStep);
    else if (dy < 0)
        changeVolume(volume() + PlayerVolume::kStep);
}

void MovieControlBar::seekHover(double fraction)
{
    m_hover = std::clamp(fraction, 0.0, 1.0);
    emit seekBarChanged();
}

void MovieControlBar::seekHoverEnd()
{
    // With no value held, hoverFraction() reads -1.
    m_hover.reset();
    emit seekBarChanged();
}

void MovieControlBar::seekPressed(double fraction)
{
    // Pressing marks the spot and holds the bar open but does not seek yet; seekMoved() and
    // seekReleased() do that, and both ignore calls without a press before them.
    m_dragging = true;
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    m_hideTimer.stop();
    show();
    emit seekBarChanged();
}

void MovieControlBar::seekMoved(double fraction)
{
    if (!m_dragging)
        return;
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    emit seekBarChanged();
    seekToFraction(m_dragFraction);
}

void MovieControlBar::seekReleased(double fraction)
{
    if (!m_dragging)
        return;
    // Cleared before restartHideTimer(), which would otherwise stop the timer instead of starting
    // it.
    m_dragging = false;
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    emit seekBarChanged();
    seekToFraction(m_dragFraction);
    restartHideTimer();
}

// Scales the fraction by the duration: 0.25 of 2400 seconds seeks to 600. An unknown duration
// reads as 0, and then nothing is sought.
void MovieControlBar::seekToFraction(double fraction)
{
    // No progress save here: the page's periodic save records the new position.
    if (m_engine && m_engine->durationSeconds() > 0)
        startGuarded(m_engine->seek(std::clamp(fraction, 0.0, 1.0) * m_engine->durationSeconds()), this,
                     ignoreFailure("Seeking"));
}

void MovieControlBar::togglePlayPause()
{
    // Asks for the opposite of what the engine last reported; the flag itself changes when the
    // engine reports again.
    if (m_engine && m_hooks.setPlayback)
        m_hooks.setPlayback(!m_engine->playing());
}

void MovieControlBar::volumeButtonClicked()
{
    if (m_volume)
        m_volume->toggleMuteFrom(volume());
    showLevel();
}

void MovieControlBar::setVolumeFromSlider(double volume)
{
    changeVolume(volume);
}

void MovieControlBar::changeVolume(double volume)
{
    // Changed before showLevel(), whose signal makes the views read the level from m_volume.
    if (m_volume)
        m_volume->change(volume);
    showLevel();
}

void MovieControlBar::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    emit fullScreenChanged();
}

void MovieControlBar::back()
{
    // Full screen is left first, so its signal goes out before the close hook runs.
    leaveFullScreen();
    if (m_hooks.close)
        m_hooks.close();
}

void MovieControlBar::leaveFullScreen()
{
    if (m_fullScreen)
        toggleFullScreen();
}

} // namespace tiravond
