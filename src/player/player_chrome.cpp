/*
 * Keeps the state drawn over the video and changes it on user input and by two single-shot timers,
 * one that hides the controls and one that clears the message. Changes to that state are announced
 * through changed(), so a view reads the getters again. Volume, mute and the control bar belong to
 * child objects built in the constructor. stop() sets a flag that later calls on the controls
 * test, which keeps the idle timer from starting again while the page goes away.
 */
#include "player/player_chrome.h"

#include "player/engine.h"
#include "player/player_keys.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// Swallows back keys in the window for the guard period after a back key closed the page.
// The page may be gone from the window before a second press of a remote's back key
// arrives, and that press must not close the page below it.
class BackKeyGuard : public QObject {
public:
    // The window is the parent, so the guard outlives the page that made it and goes with the
    // window if that is destroyed first.
    BackKeyGuard(QQuickWindow *window, Millis period) : QObject(window)
    {
        setObjectName(QStringLiteral("backKeyGuard")); // tests wait for its period to end
        window->installEventFilter(this);
        QTimer::singleShot(period, this, [this] { deleteLater(); });
    }

protected:
    // Returning true consumes the event. Key releases, pointer events and presses of other keys
    // pass through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        return isBackKey(static_cast<QKeyEvent *>(event)->key());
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
    return {};
}

PlayerChrome::PlayerChrome(Engine *engine, PlayerServicesPtr services, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_services(std::move(services))
    , m_hooks(std::move(hooks))
{
    m_volume = new PlayerVolume(engine, this);
    connect(m_volume, &PlayerVolume::changed, this, &PlayerChrome::changed);
    // Built after m_volume, because the bar takes that pointer.
    m_controlBar =
        new MovieControlBar(engine, m_volume, m_services->timings,
                            MovieControlBar::Hooks{m_hooks.setPlayback, m_hooks.close, m_services->clockMs}, this);
    m_controlsTimer.setSingleShot(true);
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(m_services->timings.overlayMessage);
    // The page may have left the window by the time a timer fires; then nothing changes and no
    // signal is sent.
    connect(&m_controlsTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.isShown()) {
            m_controlsVisible = false;
            emit changed();
        }
    });
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.isShown()) {
            m_message.reset();
            emit changed();
        }
    });
}

void PlayerChrome::stop()
{
    m_stopped = true;
    m_controlsTimer.stop();
    m_messageTimer.stop();
}

void PlayerChrome::scheduleControlsHide()
{
    if (m_stopped)
        return;
    m_controlsTimer.stop();
    // While a control is in use the timer stays stopped; setControlInUse(false) comes back here to
    // start it.
    if (m_controlsVisible && !m_controlInUse) {
        m_controlsTimer.setInterval(m_services->timings.controlsHide);
        m_controlsTimer.start();
    }
}

void PlayerChrome::keepControlsVisible()
{
    if (m_stopped)
        return;
    // The signal goes out only when the controls were hidden, but the countdown restarts on every
    // call.
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        emit changed();
    }
    scheduleControlsHide();
}

void PlayerChrome::hideControlsAfter(Millis period)
{
    // Replaces a countdown already running, and unlike scheduleControlsHide does not look at
    // m_controlInUse.
    m_controlsTimer.stop();
    if (shown()) {
        m_controlsTimer.setInterval(period);
        m_controlsTimer.start();
    }
}

void PlayerChrome::setControlInUse(bool inUse)
{
    if (inUse == m_controlInUse)
        return;
    m_controlInUse = inUse;
    if (inUse)
        m_controlsTimer.stop();
    else
        scheduleControlsHide();
}

void PlayerChrome::toggleControls()
{
    if (m_stopped)
        return;
    m_controlsVisible = !m_controlsVisible;
    emit changed();
    if (m_controlsVisible)
        scheduleControlsHide();
    else
        m_controlsTimer.stop();
}

void PlayerChrome::pointerActivity()
{
    if (m_stopped || m_controlsVisible)
        return;
    // With a period of 500 ms, activity accepted at 1000 makes 1400 too early and 1500 good again.
    // Ignored activity does not move the stored time.
    const qint64 now = m_services->clockMs();
    if (m_lastPointerActivity && now - *m_lastPointerActivity < m_services->timings.pointerActivity.count())
        return;
    m_lastPointerActivity = now;
    keepControlsVisible();
}

void PlayerChrome::showMessage(const QString &text)
{
    m_message = text;
    emit changed();
}

void PlayerChrome::hideMessageSoon()
{
    m_messageTimer.start();
}

void PlayerChrome::flashMessage(const QString &text)
{
    showMessage(text);
    hideMessageSoon();
}

void PlayerChrome::backKey()
{
    const qint64 now = m_services->clockMs();
    if (m_lastBackKey && now - *m_lastBackKey < m_services->timings.backKeyGuard.count())
        return;
    // Only an accepted press is stored, so the repeats of a held key do not lengthen the guard
    // period.
    m_lastBackKey = now;
    // Installed before the close hook runs, while the window pointer is still at hand.
    if (m_window)
        new BackKeyGuard(m_window, m_services->timings.backKeyGuard);
    m_hooks.close();
}

void PlayerChrome::cycleAspect()
{
    // Zoom is 3, so (3 + 1) % 4 leads back to Auto. The 4 must match the number of modes in the
    // enum.
    m_aspectMode = AspectMode((int(m_aspectMode) + 1) % 4);
    flashMessage(aspectLabel(m_aspectMode)); // the view refits on the change
    keepControlsVisible();
}

QCoro::Task<void> PlayerChrome::changeVolume(double volume)
{
    QPointer<PlayerChrome> self(this);
    try {
        co_await m_volume->set(volume);
    } catch (const Failure &) {
        co_return;
    }
    // The object may have been deleted during the wait, so self is tested before any member is
    // read.
    if (!self || !m_engine || !shown())
        co_return;
    // Shows the level PlayerVolume now reports, not the one asked for; 54.6 reads as 55%.
    flashMessage(QStringLiteral("🔊 %1%").arg(std::lround(m_volume->level())));
    keepControlsVisible();
}

QCoro::Task<void> PlayerChrome::toggleMute()
{
    QPointer<PlayerChrome> self(this);
    if (!m_engine)
        co_return;
    try {
        co_await m_volume->toggleMute();
    } catch (const Failure &) {
        co_return;
    }
    if (!self)
        co_return;
    showMessage(m_volume->muted() ? tr("Muted") : tr("Volume on"));
    hideMessageSoon();
    keepControlsVisible();
}

} // namespace tiravond
