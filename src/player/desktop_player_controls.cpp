// The player page's screen operations: controls visibility, centre message, keys, seeking,
// screen size, volume and mute, play and pause.
#include "player/desktop_player_page.h"

#include "app/activation.h"
#include "player/engine.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// Swallows back keys in the window for the guard period after a back key closed the page.
// The page may be gone from the window before a second press of a remote's back key
// arrives, and that press must not close the page below it.
class BackKeyGuard : public QObject {
public:
    // The window is the parent, so the guard goes with it even if the timer has not fired. It
    // holds nothing of the page, which may be deleted first.
    BackKeyGuard(QQuickWindow *window, Millis period) : QObject(window)
    {
        window->installEventFilter(this);
        // Deleting the guard also takes its filter off the window, since Qt drops a destroyed
        // filter object.
        QTimer::singleShot(period, this, [this] { deleteLater(); });
    }

protected:
    // Returning true ends the event before the window handles it. Only presses of the two back
    // keys are caught; their releases and other keys pass on.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Escape || key == Qt::Key_Back;
    }
};

} // namespace

QString aspectLabel(AspectMode mode)
{
    switch (mode) {
    case AspectMode::Auto:
        return QStringLiteral("Auto");
    case AspectMode::Fit:
        return QStringLiteral("Fit");
    case AspectMode::Fill:
        return QStringLiteral("Fill");
    case AspectMode::Zoom:
        return QStringLiteral("Zoom");
    }
    // The switch has no default, so a compiler can warn when a new mode is missing above. A value
    // outside the enumeration gives an empty label.
    return {};
}

void DesktopPlayerPage::_scheduleControlsHide()
{
    if (_closing)
        return;
    // Stopped before the test, so that no earlier countdown keeps running while a control is in
    // use. When the test passes, the countdown begins again from its full length.
    _controlsTimer.stop();
    if (_controlsVisible && !_controlInUse) {
        _controlsTimer.setInterval(m_services->timings.controlsHide);
        _controlsTimer.start();
    }
}

void DesktopPlayerPage::_keepControlsVisible()
{
    if (_closing)
        return;
    if (!_controlsVisible) {
        _controlsVisible = true;
        emit stateChanged();
    }
    _scheduleControlsHide();
}

void DesktopPlayerPage::setControlInUse(bool inUse)
{
    if (inUse == _controlInUse)
        return;
    // Stored before the call below, because _scheduleControlsHide reads it: with the old value it
    // would refuse to start the countdown after the control is let go.
    _controlInUse = inUse;
    if (inUse)
        _controlsTimer.stop();
    else
        _scheduleControlsHide();
}

void DesktopPlayerPage::_toggleControls()
{
    if (_closing)
        return;
    _controlsVisible = !_controlsVisible;
    emit stateChanged();
    if (_controlsVisible)
        _scheduleControlsHide();
    else
        _controlsTimer.stop();
}

void DesktopPlayerPage::_hideOverlaySoon()
{
    _overlayTimer.start();
}

void DesktopPlayerPage::_handlePointerActivity()
{
    if (_closing || _controlsVisible)
        return;
    const qint64 now = m_services->clockMs();
    // Moves arrive in bursts, so one too soon after the last accepted move is dropped. With a
    // setting of 200 ms and a move accepted at 1000, a move at 1150 does nothing and one at 1200
    // shows the controls.
    if (_lastPointerActivity && now - *_lastPointerActivity < m_services->timings.pointerActivity.count())
        return;
    _lastPointerActivity = now;
    _keepControlsVisible();
}

bool DesktopPlayerPage::_handleDesktopPlayerKey(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return false; // key-up passes on
    return handleKey(event.key(), event.isAutoRepeat());
}

bool DesktopPlayerPage::handleKey(int key, bool autoRepeat)
{
    _keepControlsVisible();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_AudioRewind:
        _seekByDesktop(-kKeySeek);
        return true;
    case Qt::Key_Right:
    case Qt::Key_AudioForward:
        _seekByDesktop(kKeySeek);
        return true;
    case Qt::Key_Back:
    case Qt::Key_Escape:
        // A held key's repeats are swallowed but never close. Separate presses are spaced by the
        // guard period: with 500 ms and a press taken at 1000, one at 1300 is ignored and one at
        // 1500 counts.
        if (!autoRepeat) {
            const qint64 now = m_services->clockMs();
            if (!_lastBackKey || now - *_lastBackKey >= m_services->timings.backKeyGuard.count()) {
                _lastBackKey = now;
                if (m_window)
                    new BackKeyGuard(m_window, m_services->timings.backKeyGuard);
                _closeDesktopPlayer();
            }
        }
        return true;
    default:
        break;
    }
    if (std::find(kActivationKeys.begin(), kActivationKeys.end(), Qt::Key(key)) != kActivationKeys.end()) {
        _toggleControls();
        return true;
    }
    return false;
}

QCoro::Task<void> DesktopPlayerPage::_seekByDesktop(Millis delta)
{
    if (isLive()) {
        _keepControlsVisible();
        co_return;
    }
    // Without a known duration there is no upper bound to clamp the target to, so the seek is
    // dropped.
    if (!_player || _player->durationSeconds() < 0.001)
        co_return;
    QPointer<DesktopPlayerPage> self(this);
    const double duration = _player->durationSeconds();
    // The delta is in milliseconds, the engine's times in seconds. At position 4 a delta of -10000
    // gives 4 - 10 = -6, which is clamped to 0; a jump past the end stops at the duration.
    const double target = std::clamp(_player->positionSeconds() + double(delta.count()) / 1000.0, 0.0, duration);
    try {
        co_await _player->seek(target);
    } catch (...) {
        co_return; // the engine refused: nothing moved, nothing to save or show
    }
    if (!self)
        co_return;
    _saveDesktopProgress();
    if (!shown())
        co_return;
    setOverlayMessage(delta.count() < 0 ? QStringLiteral("-10s") : QStringLiteral("+10s"));
    _hideOverlaySoon();
    _keepControlsVisible();
}

void DesktopPlayerPage::_cycleAspect()
{
    // Relies on the four modes being numbered 0 to 3: from 3, (3 + 1) % 4 leads back to 0. A fifth
    // mode needs a new modulus.
    _aspectMode = AspectMode((int(_aspectMode) + 1) % 4);
    setOverlayMessage(aspectLabel(_aspectMode)); // the view refits on stateChanged
    _hideOverlaySoon();
    _keepControlsVisible();
}

QCoro::Task<void> DesktopPlayerPage::_changeVolume(double volume)
{
    QPointer<DesktopPlayerPage> self(this);
    const double value = std::clamp(volume, 0.0, 100.0);
    _volume = value;
    // Dragging the volume to exactly 0 counts as muting, so the next _toggleMute restores a volume
    // instead of muting again.
    _muted = value == 0.0;
    emit stateChanged();
    try {
        co_await _player->setVolume(value);
    } catch (...) {
        co_return;
    }
    if (!self || !shown())
        co_return;
    setOverlayMessage(QStringLiteral("🔊 %1%").arg(std::lround(value)));
    _hideOverlaySoon();
    _keepControlsVisible();
}

QCoro::Task<void> DesktopPlayerPage::_toggleMute()
{
    QPointer<DesktopPlayerPage> self(this);
    try {
        if (_muted) {
            // Muting at 40 stores 40 and unmuting brings it back. With no stored volume above 0,
            // full volume is used, so unmuting does not end in silence.
            _volume = _volumeBeforeMute > 0 ? _volumeBeforeMute : 100;
            emit stateChanged();
            co_await _player->setVolume(_volume);
            if (!self)
                co_return;
            _muted = false;
            setOverlayMessage(QStringLiteral("Volume on"));
        } else {
            _volumeBeforeMute = _volume > 0 ? _volume : 100;
            _volume = 0;
            emit stateChanged();
            co_await _player->setVolume(0);
            if (!self)
                co_return;
            _muted = true;
            setOverlayMessage(QStringLiteral("Muted"));
        }
    } catch (...) {
        co_return;
    }
    _hideOverlaySoon();
    _keepControlsVisible();
}

QCoro::Task<void> DesktopPlayerPage::_setDesktopPlayback(bool play)
{
    if (_closing)
        co_return;
    QPointer<DesktopPlayerPage> self(this);
    _wantsPlayback = play;
    // Pausing ends the loading state at once, without waiting for the engine's answer.
    if (!play)
        _loading = false;
    emit stateChanged();
    try {
        co_await _player->setPaused(!play);
    } catch (...) {
        co_return;
    }
    if (self)
        _keepControlsVisible();
}

} // namespace tiravond
