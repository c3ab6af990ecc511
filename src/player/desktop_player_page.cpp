/*
 * Runs the desktop player page from construction to teardown. The constructor builds the session,
 * chrome, switcher, guide, time shift and sheet as children wired together by hooks and signals,
 * and the first time the page is shown start() opens the stream. Keys go through route(), which
 * lets the guide and the switcher take an action before dispatch() carries it out. A channel
 * switch or the next episode replaces m_item, announces it and opens it in the same session.
 * Coroutines hold a QPointer to the page and check it after a wait, since the page can be deleted
 * meanwhile; release() ends everything once, whether the screen closes or is destroyed.
 */
#include "player/desktop_player_page.h"

#include "core/platform/wake_lock.h"
#include "player/engine.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTimer>

namespace tiravond {

// The order of construction matters: engine() reads m_session, so the session has to exist before
// the chrome, guide, time shift and sheet are given the engine. The hooks capture `this` and look
// up members when they are called, so they may name parts that are created further down.
DesktopPlayerPage::DesktopPlayerPage(IptvItem item, IptvProfile profile, PlayerServicesPtr services,
                                     ChannelList channels, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/Player/DesktopPlayerPage.qml")), parent)
    , m_item(std::move(item))
    , m_profile(std::move(profile))
    , m_services(std::move(services))
{
    if (m_services->preferences)
        m_subtitleLook = m_services->preferences();
    // The engine exists from the start so the view can bind its video item to it; nothing
    // is opened before the page is shown.
    m_session = new PlaybackSession(m_services, [this] { return isShown(); }, this);
    m_session->setAccount(m_profile, m_profile.allowedOutputFormats);
    m_chrome = new PlayerChrome(engine(), m_services,
                                PlayerChrome::Hooks{
                                    [this] { return isShown(); },
                                    [this](bool play) { setPlayback(play); },
                                    [this] { back(); },
                                },
                                this);
    // Without a list m_switcher stays null, so the channel and digit keys find no taker in offer()
    // and dispatch() lets them pass on to the window.
    if (isLive() && !channels.isEmpty()) {
        m_switcher = new ChannelSwitcher(std::move(channels), m_item, m_services->timings,
                                         ChannelSwitcher::Hooks{
                                             [this] { return shown(); },
                                             [this](const IptvItem &channel) { switchChannel(channel); },
                                             [this](const QString &text) { m_chrome->flashMessage(text); },
                                         },
                                         this);
    }
    // The item's kind decides here, once, whether a guide and a time shift exist. For a movie or
    // episode both pointers stay null, which is why other methods test them before use.
    if (isLive()) {
        m_guide = new PlayerGuide(engine(), m_profile,
                                  PlayerGuide::Hooks{
                                      [this] { return shown(); },
                                      [this](const IptvItem &item) { m_session->open(item, m_chrome->volume()); },
                                      [this](Millis delta) { m_session->seekBy(delta); },
                                      [this] { m_chrome->keepControlsVisible(); },
                                      [this](const QString &text) { m_chrome->flashMessage(text); },
                                  },
                                  this);
        m_guide->setChannel(m_item);
        m_timeShift = new TimeShift(engine(),
                                    TimeShift::Hooks{
                                        [this] { return shown(); },
                                        {},
                                        [this] { setPlayback(true); },
                                    },
                                    this);
        // A catch-up stream tells the guide whether its address form plays at this provider.
        connect(m_session, &PlaybackSession::underway, m_guide, &PlayerGuide::streamUnderway);
        // The changed signal reports more than failures, so the guide is told only when the
        // session is in its failed state.
        connect(m_session, &PlaybackSession::changed, m_guide, [this] {
            if (m_session->failed())
                m_guide->streamFailed();
        });
        // Back after a real gap (not a hiccup the viewer hardly saw): what was missed plays
        // from the archive where the channel keeps one.
        connect(m_session, &PlaybackSession::reconnected, m_guide, [this](Millis missed) {
            // The gap is in milliseconds and the guide takes whole seconds, rounded down: a gap of
            // 12900 is passed on as 12.
            if (missed >= m_services->timings.resumeAfterDrop)
                m_guide->resumeAfterDrop(missed.count() / 1000);
        });
    }
    m_sheet = new TrackSheet(engine(), m_services,
                             TrackSheet::Hooks{
                                 [this] { return shown(); },
                                 [this](const QString &text) {
                                     m_chrome->flashMessage(text);
                                     m_chrome->keepControlsVisible();
                                 },
                             },
                             this);
    connect(m_session, &PlaybackSession::changed, this, &DesktopPlayerPage::stateChanged);
    connect(m_session, &PlaybackSession::underway, m_chrome, &PlayerChrome::scheduleControlsHide);
    connect(m_session, &PlaybackSession::resumed, this,
            [this](Millis position) { m_chrome->flashMessage(tr("Resumed from %1").arg(_fmt(position))); });
    connect(m_chrome, &PlayerChrome::changed, this, &DesktopPlayerPage::stateChanged);
    connect(m_sheet, &TrackSheet::changed, this, &DesktopPlayerPage::sheetChanged);
    // The shown state can change more than once in a page's life; m_started makes sure that only
    // the first showing starts playback.
    connect(this, &Screen::shownChanged, this, [this] {
        if (isShown() && !m_started)
            start();
    });
    // Removed from the window by any means: release everything.
    connect(this, &Screen::closed, this, &DesktopPlayerPage::release);
}

// A page deleted without the closed signal still has to let go of its resources. The child objects
// are alive at this point, because QObject deletes them only after this body has run.
DesktopPlayerPage::~DesktopPlayerPage()
{
    release();
}

void DesktopPlayerPage::start()
{
    // Set before anything else: it blocks a second start, opens the key path in offer(), and is
    // later passed to the session's release.
    m_started = true;
    if (m_services->makeWakeLock) {
        m_wakeLock = m_services->makeWakeLock();
        if (m_wakeLock)
            m_wakeLock->acquire();
    }
    loadFavoriteState();
    // The buffer needs both its length and its root folder. If either service is absent the
    // channel opens directly below, without waiting for a setting.
    if (isLive() && m_services->timeShiftSpan && m_services->timeShiftRoot) {
        startGuarded(startLive(), this, warnOnError("Starting the live channel"));
    } else {
        // Opened from the guide on a past programme: its catch-up plays instead of the live stream.
        if (!(m_startCatchUp && m_guide && m_guide->playCatchUp(*m_startCatchUp)))
            m_session->open(m_item);
        m_startCatchUp.reset();
    }
    // On the live path startLive() may still be waiting for its setting here, so the sheet can
    // learn the item before the stream is opened.
    m_sheet->setItem(m_profile, m_item);
    m_chrome->scheduleControlsHide();
    if (!isLive())
        m_chrome->controlBar()->start();
}

namespace {

// Each page's buffer has a folder of its own, named after the process so a later start can
// tell the leftovers of one that ended without closing its players.
QString newBufferFolder(const QString &root)
{
    // Counts the buffers made by this process, so two pages never share a folder: process 4711
    // gets 4711-1, then 4711-2. Zero also marks the first call, the only one that clears old
    // folders.
    static int made = 0;
    // The dash belongs to the match: without it, process 47 would take 4711-1 for a folder of its
    // own and leave it in place.
    const QString prefix = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
    QDir folder(root);
    if (made == 0) {
        for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!name.startsWith(prefix))
                QDir(folder.filePath(name)).removeRecursively();
        }
    }
    return folder.filePath(prefix + QString::number(++made));
}

} // namespace

// Reads the buffer length, sets up the buffer, then opens the catch-up programme or the live
// stream. The buffer is configured first so that it applies to the stream from its opening.
QCoro::Task<void> DesktopPlayerPage::startLive()
{
    QPointer<DesktopPlayerPage> self(this);
    Millis span(0);
    try {
        span = co_await m_services->timeShiftSpan();
    } catch (const Failure &) {
        // The setting does not read: the channel plays without a buffer.
    }
    // The page may have been deleted, hidden or closed while the setting was read. Going on would
    // create a folder and open a stream for a page nobody sees; self is tested first because
    // shown() reads the page.
    if (!self || !shown())
        co_return;
    // A length of zero, whether it was set so or left by a failed read, means no buffer:
    // m_bufferFolder stays empty and release() has no folder to remove.
    if (span.count() > 0) {
        m_bufferFolder = newBufferFolder(m_services->timeShiftRoot());
        engine()->setLiveBuffer(LiveBufferConfig{m_bufferFolder, span});
    }
    // The live stream is the fallback in three cases: no programme was asked for, there is no
    // guide, or the guide declines to play the programme.
    if (!(m_startCatchUp && m_guide && m_guide->playCatchUp(*m_startCatchUp)))
        m_session->open(m_item);
    m_startCatchUp.reset();
}

// Reached from both the closed signal and the destructor, so m_released turns the second call into
// nothing. The session is released before the folder is deleted, because the engine may still hold
// the buffer file open until then.
void DesktopPlayerPage::release()
{
    if (m_released)
        return;
    m_released = true;
    m_chrome->stop();
    if (m_switcher)
        m_switcher->stop();
    if (m_wakeLock)
        m_wakeLock->release();
    m_session->release(m_started);
    // The engine has let its buffer file go (or lets it go as it stops); what is left goes now.
    if (!m_bufferFolder.isEmpty())
        QDir(m_bufferFolder).removeRecursively();
}

// Only a live page has a guide, so for a movie the call does nothing. The feed can be set at any
// time, but a programme given after the start is dropped, as start() and startLive() are the only
// readers of m_startCatchUp.
void DesktopPlayerPage::setGuide(GuideFeed *feed, std::optional<Programme> catchUp)
{
    if (!m_guide)
        return;
    m_guide->setFeed(feed);
    if (!m_started)
        m_startCatchUp = std::move(catchUp);
}

// For a movie, full screen outranks the focus: even with a button focused the full-screen table
// applies. A live channel ignores both and is told apart only by whether its guide is playing
// catch-up.
KeyMode DesktopPlayerPage::keyMode(bool onControls) const
{
    if (!isLive()) {
        if (controlBar()->isFullScreen())
            return KeyMode::FullScreen;
        return onControls ? KeyMode::MovieControls : KeyMode::Movie;
    }
    return m_guide && m_guide->available() && m_guide->catchUp() ? KeyMode::CatchUp : KeyMode::Live;
}

// In the movie and live modes the guide and switcher are asked first, before the auto-repeat test,
// so a held key reaches them on every repeat whatever its binding says. Even an unbound key brings
// up the controls there before it is passed on. Full screen and the schedule sheet skip that block
// and go straight to the binding.
DesktopPlayerPage::KeyOutcome DesktopPlayerPage::route(int key, bool autoRepeat, KeyMode mode, int row)
{
    const KeyBinding *binding = keyBinding(key, mode);
    const bool movie = mode == KeyMode::Movie || mode == KeyMode::MovieControls;
    if (movie || mode == KeyMode::Live || mode == KeyMode::CatchUp) {
        // A movie's control bar comes back on any key, as on a move of the pointer, so the
        // arrows can reach its controls again once it has hidden.
        if (movie)
            controlBar()->pointerMoved();
        if (binding && offer(binding->action, key))
            return KeyHandled;
        // Every key shows the controls before its action.
        m_chrome->keepControlsVisible();
    }
    if (!binding)
        return KeyPassed;
    // A held key whose action must not repeat is swallowed, not passed on; otherwise the window
    // would receive the repeats of a key the page had already acted on.
    if (autoRepeat && !binding->repeats)
        return KeyHandled;
    return dispatch(binding->action, mode, row);
}

// Nothing is offered before the start or during closing, so no key can switch or seek a session
// that is not running. The guide comes first; the switcher sees only what the guide has declined.
bool DesktopPlayerPage::offer(PlayerAction action, int key)
{
    if (!m_started || closing())
        return false;
    if (m_guide && m_guide->take(action)) {
        m_chrome->keepControlsVisible();
        return true;
    }
    // A channel switch answers with its banner, not with the controls.
    return m_switcher && m_switcher->take(action, digitForKey(key));
}

// Gets the actions that the guide and switcher did not take. The result tells the view whether to
// stop the key, move the focus or let it go on. `row` matters only for choosing a programme and is
// -1 for keys from outside the schedule sheet.
DesktopPlayerPage::KeyOutcome DesktopPlayerPage::dispatch(PlayerAction action, KeyMode mode, int row)
{
    switch (action) {
    case PlayerAction::SeekBack:
    case PlayerAction::SeekForward:
    case PlayerAction::SeekBackShort:
    case PlayerAction::SeekForwardShort:
    case PlayerAction::ProgrammeBack: // not taken by the guide: as a live channel's step
    case PlayerAction::ProgrammeForward:
        // Full screen seeks quietly, as far as the stream goes.
        if (mode == KeyMode::FullScreen)
            startGuarded(m_session->seekBy(seekStep(action), PlaybackSession::SeekBounds::Stream), this,
                         reportOnScreen(this, "Seeking"));
        else
            startGuarded(_seekByDesktop(seekStep(action)), this, reportOnScreen(this, "Seeking"));
        return KeyHandled;
    case PlayerAction::Back:
        // A channel in full screen leaves it first, as a movie does.
        if (controlBar()->isFullScreen())
            controlBar()->leaveFullScreen();
        else
            m_chrome->backKey();
        return KeyHandled;
    case PlayerAction::ToggleControls:
        m_chrome->toggleControls();
        return KeyHandled;
    case PlayerAction::TogglePlayback:
        if (engine())
            setPlayback(!engine()->playing());
        return KeyHandled;
    case PlayerAction::Play:
    case PlayerAction::Pause:
        setPlayback(action == PlayerAction::Play);
        return KeyHandled;
    case PlayerAction::VolumeUp:
    case PlayerAction::VolumeDown:
        controlBar()->stepVolume(action == PlayerAction::VolumeUp ? 1 : -1);
        return KeyHandled;
    case PlayerAction::ToggleFullScreen:
        controlBar()->toggleFullScreen();
        return KeyHandled;
    case PlayerAction::LeaveFullScreen:
        controlBar()->leaveFullScreen();
        return KeyHandled;
    case PlayerAction::ChooseProgramme:
    case PlayerAction::CloseSchedule:
        if (!m_guide)
            return KeyPassed;
        if (action == PlayerAction::ChooseProgramme)
            m_guide->chooseProgramme(row);
        else
            m_guide->closeSchedule();
        return KeyHandled;
    // In catch-up, going live means leaving the archive through the guide; otherwise it means
    // jumping to the live end of the time-shift buffer. With neither, the key is still consumed.
    case PlayerAction::GoLive:
        if (mode == KeyMode::CatchUp && m_guide)
            m_guide->returnToLive();
        else if (m_timeShift)
            m_timeShift->goLive();
        return KeyHandled;
    case PlayerAction::Nothing:
        return KeyHandled;
    case PlayerAction::FocusNext:
        return KeyFocusNext;
    case PlayerAction::FocusPrevious:
        return KeyFocusPrevious;
    case PlayerAction::FocusLeft:
        return KeyFocusLeft;
    case PlayerAction::FocusRight:
        return KeyFocusRight;
    case PlayerAction::FocusUp:
        return KeyFocusUp;
    case PlayerAction::FocusDown:
        return KeyFocusDown;
    // Listed by name instead of under a default label, so a compiler that checks enum switches can
    // point out a newly added action that has no case.
    case PlayerAction::ChannelUp:
    case PlayerAction::ChannelDown:
    case PlayerAction::Digit:
    case PlayerAction::LastChannel:
    case PlayerAction::ToggleSchedule:
        break; // without a channel list or a guide they pass on
    }
    return KeyPassed;
}

void DesktopPlayerPage::setViewWindow(QQuickWindow *window)
{
    m_window = window;
    m_chrome->setWindow(window);
}

// Closes in two stages: playback stops and closedView turns true, then the screen goes once a
// frame with that state has been drawn. A second call while closing returns at once, and a page
// that is not shown has no frame to wait for.
QCoro::Task<void> DesktopPlayerPage::_closeDesktopPlayer()
{
    if (closing())
        co_return;
    QPointer<DesktopPlayerPage> self(this);
    m_chrome->stop();
    if (m_switcher)
        m_switcher->stop();
    m_session->close();
    if (!isShown())
        co_return;
    m_closed = true;
    emit stateChanged();
    co_await waitForDrawnFrame();
    // The page may have been deleted or removed from the window during the wait, in which case
    // there is nothing left to close.
    if (self && self->isShown())
        Screen::close();
}

QCoro::Task<void> DesktopPlayerPage::waitForDrawnFrame()
{
    QPointer<QQuickWindow> window = m_window;
    // A window that is missing or not exposed draws no frame, so waiting would only use up the
    // whole limit. One turn of the event loop is enough.
    if (!window || !window->isExposed()) {
        co_await QCoro::sleepFor(Millis(0));
        co_return;
    }
    // Polled rather than awaited as a signal with a time-out: frameSwapped comes from the
    // render thread, and an awaited signal that arrives after its time-out ran crashed here.
    auto swapped = std::make_shared<bool>(false);
    // The flag is shared because the lambda and this coroutine can each outlive the other. With
    // `this` as context the lambda runs in the page's thread, not the render thread, so the flag
    // needs no lock.
    const QMetaObject::Connection connection =
        connect(window.data(), &QQuickWindow::frameSwapped, this, [swapped] { *swapped = true; });
    window->update();
    // Nothing of the page is read after the first wait: it may be gone by then.
    const Millis limit = m_services->timings.closeFrameLimit;
    const Millis step(4);
    for (Millis waited(0); !*swapped && waited < limit; waited += step)
        co_await QCoro::sleepFor(step);
    QObject::disconnect(connection);
}

QCoro::Task<void> DesktopPlayerPage::_setDesktopPlayback(bool play)
{
    if (closing())
        co_return;
    QPointer<DesktopPlayerPage> self(this);
    const bool taken = co_await m_session->setPlayback(play);
    if (self && taken)
        m_chrome->keepControlsVisible();
}

// On a live channel the controls appear even if nothing can move, and seeking works only inside
// the time-shift buffer. The message is shown only if the seek moved and the page is still in use.
QCoro::Task<void> DesktopPlayerPage::_seekByDesktop(Millis delta)
{
    QPointer<DesktopPlayerPage> self(this);
    if (isLive()) {
        m_chrome->keepControlsVisible();
        // Inside the time-shift buffer, where there is one.
        if (!m_timeShift || !m_timeShift->available())
            co_return;
    }
    const bool moved = isLive() ? co_await m_timeShift->seekBy(delta) : co_await m_session->seekBy(delta);
    if (!moved || !self || !shown())
        co_return;
    m_chrome->flashMessage((delta.count() < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                           + QString::number(kSeekStep.count() / 1000) + QLatin1Char('s'));
    m_chrome->keepControlsVisible();
}

void DesktopPlayerPage::_showDesktopAudioSubtitleOptions()
{
    m_chrome->keepControlsVisible();
    if (!shown())
        return;
    m_sheet->open();
}

// m_item is replaced before the signals go out, because the view reads the title from it when they
// arrive. The favourite mark is cleared first so the old channel's mark does not show on the new
// one while its own is being read.
void DesktopPlayerPage::switchChannel(const IptvItem &channel)
{
    if (!shown())
        return;
    m_item = channel;
    m_isFavorite = false;
    emit itemChanged();
    emit stateChanged();
    loadFavoriteState();
    m_sheet->setItem(m_profile, m_item);
    if (m_guide)
        m_guide->setChannel(m_item);
    m_session->open(m_item, m_chrome->volume());
}

QCoro::Task<void> DesktopPlayerPage::loadFavoriteState()
{
    QPointer<DesktopPlayerPage> self(this);
    // A copy, since m_item can change during the wait. If the viewer goes from channel A to B
    // meanwhile, the answer for A no longer matches m_item and is dropped.
    const IptvItem item = m_item;
    bool favorite = false;
    try {
        favorite = co_await m_services->isFavorite(item);
    } catch (const Failure &) {
        // The mark keeps its value, which is false after a channel or episode change.
        co_return;
    }
    // An answer for a channel switched away from meanwhile is not this channel's.
    if (!self || !self->isShown() || !m_item.sameItemAs(item))
        co_return;
    m_isFavorite = favorite;
    emit stateChanged();
}

QCoro::Task<void> DesktopPlayerPage::_toggleFavorite()
{
    QPointer<DesktopPlayerPage> self(this);
    // A second press while the first is written would toggle back.
    if (m_favoriteRunning)
        co_return;
    m_favoriteRunning = true;
    // Clears the flag on every way out, including a failed write, so the button works again. The
    // guard goes through the QPointer because the page may be gone by then.
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_favoriteRunning = false;
    });
    const IptvItem item = m_item;
    bool favorite = false;
    try {
        favorite = co_await m_services->toggleFavorite(item);
    } catch (const Failure &) {
        co_return;
    }
    if (!self || !self->isShown())
        co_return;
    if (!m_item.sameItemAs(item)) {
        // Written for the channel switched away from: the lists changed, this channel did not.
        if (m_services->notifyPersonalLibraryChanged)
            m_services->notifyPersonalLibraryChanged();
        co_return;
    }
    m_isFavorite = favorite;
    m_chrome->showMessage(favorite ? tr("Added to favorites") : tr("Removed from favorites"));
    if (m_services->notifyPersonalLibraryChanged)
        m_services->notifyPersonalLibraryChanged();
    m_chrome->hideMessageSoon();
    m_chrome->keepControlsVisible();
}

void DesktopPlayerPage::_downloadCurrentItem()
{
    if (isLive() || m_downloadStarting)
        return;
    // Blocks a second download until the cooldown ends. The timer is bound to the page, so it does
    // not fire into a deleted one.
    m_downloadStarting = true;
    m_chrome->showMessage(tr("Download started — check Downloads"));
    m_chrome->hideControlsAfter(m_services->timings.downloadControlsHide);
    m_services->startDownload(m_item);
    QTimer::singleShot(m_services->timings.downloadCooldown, this, [this] {
        if (isShown()) {
            m_downloadStarting = false;
            emit stateChanged();
        }
    });
    m_chrome->hideMessageSoon();
}

// The next-episode properties are announced by itemChanged, so it is emitted here although the
// item itself stays the same.
void DesktopPlayerPage::setEpisodes(QList<IptvItem> episodes)
{
    if (isLive())
        return;
    m_episodes = std::move(episodes);
    emit itemChanged();
}

// Stops one short of the end, so the last episode has no successor and an empty list never enters
// the loop. If an item is listed twice, its first place counts.
std::optional<IptvItem> DesktopPlayerPage::nextEpisode() const
{
    for (qsizetype i = 0; i + 1 < m_episodes.size(); ++i) {
        if (m_episodes.at(i).sameItemAs(m_item))
            return m_episodes.at(i + 1);
    }
    return std::nullopt;
}

QString DesktopPlayerPage::nextEpisodeTitle() const
{
    const std::optional<IptvItem> next = nextEpisode();
    return next ? cardTitle(*next) : QString();
}

// The next episode is looked up and copied before m_item changes, as the search starts from
// m_item. Passing the chrome's volume keeps the level the viewer set.
void DesktopPlayerPage::playNextEpisode()
{
    const std::optional<IptvItem> next = nextEpisode();
    if (!next || !shown())
        return;
    m_item = *next;
    m_isFavorite = false;
    emit itemChanged();
    emit stateChanged();
    loadFavoriteState();
    m_sheet->setItem(m_profile, m_item);
    m_chrome->controlBar()->start();
    m_session->open(m_item, m_chrome->volume());
}

// The connection and the caller share one item, which is overwritten in place on each change. When
// the page is deleted the connection ends, but the shared item keeps the last value, so the caller
// can read it afterwards.
std::shared_ptr<const IptvItem> followPlayedItem(Screen *player, IptvItem opened)
{
    auto played = std::make_shared<IptvItem>(std::move(opened));
    if (auto *page = qobject_cast<DesktopPlayerPage *>(player)) {
        *played = page->item();
        QObject::connect(page, &DesktopPlayerPage::itemChanged, page, [page, played] { *played = page->item(); });
    }
    return played;
}

DesktopPlayerPage *playerFor(IptvItem item, IptvProfile profile, ChannelList channels)
{
    return new DesktopPlayerPage(std::move(item), std::move(profile), PlayerServices::forProduct(),
                                 std::move(channels));
}

} // namespace tiravond
