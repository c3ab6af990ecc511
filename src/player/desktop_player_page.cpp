#include "player/desktop_player_page.h"

#include "core/platform/wake_lock.h"
#include "player/engine.h"
#include "player/movie_control_bar.h"
#include "player/playback_address.h"

#include <QCoroTimer>
#include <QQuickWindow>

#include <cmath>

namespace tiravond {

namespace {

// The fixed request headers sent with every candidate.
const QStringList kRequestHeaders{
    QStringLiteral("User-Agent: VLC/3.0.20"),
    QStringLiteral("Accept: */*"),
    QStringLiteral("Connection: keep-alive"),
    QStringLiteral("Icy-MetaData: 1"),
};

Millis toMillis(double seconds)
{
    return Millis(qint64(std::floor(seconds * 1000.0)));
}

bool atLeastOneSecond(std::optional<double> seconds)
{
    return seconds && std::floor(*seconds) >= 1.0;
}

} // namespace

void DesktopPlayerPage::EngineDeleter::operator()(Engine *engine) const
{
    // Signals of the engine may be on the stack when the page lets it go.
    if (engine)
        engine->deleteLater();
}

DesktopPlayerPage::DesktopPlayerPage(IptvItem item, IptvProfile profile, PlayerServicesPtr services, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/Player/DesktopPlayerPage.qml")), parent)
    , m_item(std::move(item))
    , m_profile(std::move(profile))
    , m_services(std::move(services))
{
    const PlayerTimings &t = m_services->timings;
    _controlsTimer.setSingleShot(true);
    _overlayTimer.setSingleShot(true);
    _overlayTimer.setInterval(t.overlayMessage);
    _progressTimer.setInterval(t.progressSave);
    connect(&_controlsTimer, &QTimer::timeout, this, [this] {
        if (isShown()) {
            _controlsVisible = false;
            emit stateChanged();
        }
    });
    connect(&_overlayTimer, &QTimer::timeout, this, [this] {
        if (isShown()) {
            _overlayMessage.reset();
            emit stateChanged();
        }
    });
    connect(&_progressTimer, &QTimer::timeout, this, [this] { _saveDesktopProgress(); });

    // The engine exists from the start so the view can bind its video item to it; nothing
    // is opened before the page is shown.
    _player.reset(m_services->makeEngine().release());
    m_controlBar = new MovieControlBar(_player.get(), t,
                                       MovieControlBar::Hooks{
                                           [this](bool play) { _setDesktopPlayback(play); },
                                           [this] { _closeDesktopPlayer(); },
                                           m_services->clockMs,
                                       },
                                       this);
    connect(this, &Screen::shownChanged, this, [this] {
        if (isShown() && !m_started)
            _start();
    });
    // Removed from the window by any means: release everything.
    connect(this, &Screen::closed, this, &DesktopPlayerPage::_release);
}

DesktopPlayerPage::~DesktopPlayerPage()
{
    _release();
}

void DesktopPlayerPage::_start()
{
    m_started = true;
    _listenToPlayerState();
    if (m_services->makeWakeLock) {
        m_wakeLock = m_services->makeWakeLock();
        if (m_wakeLock)
            m_wakeLock->acquire();
    }
    _loadFavoriteState();
    _open();
    if (m_item.kind == MediaKind::movie)
        _refreshDesktopMovieSubtitles();
    _scheduleControlsHide();
    if (m_item.kind != MediaKind::live)
        m_controlBar->start();
}

void DesktopPlayerPage::_listenToPlayerState()
{
    if (!_player)
        return;
    connect(_player.get(), &Engine::playingChanged, this, &DesktopPlayerPage::onPlaying);
    connect(_player.get(), &Engine::bufferingChanged, this, &DesktopPlayerPage::onBuffering);
    connect(_player.get(), &Engine::errorMessage, this, &DesktopPlayerPage::onError);
}

void DesktopPlayerPage::followLoadingRule()
{
    _loading = !_wantsPlayback ? false : !_playing ? true : _buffering;
}

void DesktopPlayerPage::onPlaying(bool value)
{
    if (!shown())
        return;
    _playing = value;
    followLoadingRule();
    if (_playing && !_buffering)
        _playbackStarted = true;
    if (value && !_buffering) {
        _loading = false;
        _failed = false;
        _scheduleControlsHide();
    }
    emit stateChanged();
}

void DesktopPlayerPage::onBuffering(bool value)
{
    if (!shown())
        return;
    _buffering = value;
    followLoadingRule();
    if (_playing && !_buffering)
        _playbackStarted = true;
    if (_playing && !value) {
        _failed = false;
        _scheduleControlsHide();
    }
    emit stateChanged();
}

void DesktopPlayerPage::onError(const QString &)
{
    if (!shown() || _playing)
        return;
    if (isLive() && _candidateIndex < _candidateUrls.size()) {
        _retryNextLiveCandidate(_candidateIndex);
        return;
    }
    _loading = false;
    _failed = true;
    emit stateChanged();
}

QCoro::Task<void> DesktopPlayerPage::_open()
{
    if (_closing)
        co_return;
    _candidateUrls = _candidates(m_item.streamUrl);
    _candidateIndex = 0;
    co_await _openNextCandidate();
}

QCoro::Task<void> DesktopPlayerPage::_openNextCandidate()
{
    QPointer<DesktopPlayerPage> self(this);
    if (_closing || _opening)
        co_return;
    _opening = true;
    while (true) {
        if (_closing || _candidateIndex >= _candidateUrls.size()) {
            if (shown()) {
                _loading = false;
                _failed = true;
                emit stateChanged();
            }
            _opening = false;
            co_return;
        }
        const QString candidate = _candidateUrls.at(_candidateIndex++);
        if (isShown()) {
            _loading = true;
            _playing = false;
            _buffering = true;
            _wantsPlayback = true;
            _failed = false;
            emit stateChanged();
        }
        bool opened = false;
        try {
            // Only addresses that pass the safety rule reach the engine; others fail as an
            // open would.
            const std::optional<QString> address = playableAddress(candidate);
            if (!address)
                throw EngineError(-1, QStringLiteral("address refused"));
            co_await _player->open(*address, kRequestHeaders);
            if (!self)
                co_return;
            if (_closing || !_player)
                throw EngineError(-1, QStringLiteral("closing"));
            co_await _player->setVolume(100);
            if (!self)
                co_return;
            co_await _resumeDesktopIfNeeded();
            if (!self)
                co_return;
            opened = true;
        } catch (...) {
            if (!self)
                co_return;
        }
        if (opened)
            break;
    }
    if (!isShown() || _closing) {
        _opening = false;
        co_return;
    }
    _playing = _player->playing();
    _buffering = _player->buffering();
    if (_playing && !_buffering)
        _playbackStarted = true;
    followLoadingRule();
    emit stateChanged();
    _startDesktopProgressTimer();
    _opening = false;
}

QCoro::Task<void> DesktopPlayerPage::_retryNextLiveCandidate(int failedCandidateIndex)
{
    QPointer<DesktopPlayerPage> self(this);
    while (_opening && !_closing) {
        co_await QCoro::sleepFor(m_services->timings.retryPoll);
        if (!self)
            co_return;
    }
    // Several errors of one candidate (a refused connection logs two) move on once: a later
    // candidate already opened since the error is given its chance.
    if (failedCandidateIndex != _candidateIndex)
        co_return;
    if (!_closing && !_playing && _candidateIndex < _candidateUrls.size())
        co_await _openNextCandidate();
}

QCoro::Task<void> DesktopPlayerPage::_resumeDesktopIfNeeded()
{
    QPointer<DesktopPlayerPage> self(this);
    if (_closing || _resumeAttempted || isLive())
        co_return;
    _resumeAttempted = true;
    std::optional<Millis> position = m_item.resumePosition;
    if (!position) {
        try {
            position = co_await m_services->readResumePosition(m_item);
        } catch (...) {
            // Nothing known to protect: progress is saved as usual.
            if (self)
                _resumeSettled = true;
            throw;
        }
        if (!self)
            co_return;
    }
    if (!position || *position < kMinResume) {
        _resumeSettled = true;
        co_return;
    }
    co_await QCoro::sleepFor(m_services->timings.resumeWait);
    if (!self || _closing || !_player)
        co_return;
    const std::optional<double> duration = _player->duration();
    if (!atLeastOneSecond(duration)) {
        // Some streams state their length only once playback is under way: the resume
        // waits for it, and meanwhile no progress is saved over the position.
        m_pendingResume = position;
        m_durationWatch = connect(_player.get(), &Engine::durationChanged, this, &DesktopPlayerPage::onDurationChanged);
        co_return;
    }
    co_await _seekToResume(*position, *duration);
}

void DesktopPlayerPage::onDurationChanged()
{
    if (!m_pendingResume || !_player || !atLeastOneSecond(_player->duration()))
        return;
    disconnect(m_durationWatch);
    const Millis position = *m_pendingResume;
    m_pendingResume.reset();
    if (_closing)
        return;
    [](QPointer<DesktopPlayerPage> self, Millis position, double duration) -> QCoro::Task<void> {
        try {
            co_await self->_seekToResume(position, duration);
        } catch (...) {
            // The engine refused the seek: playback goes on where it is.
        }
    }(QPointer<DesktopPlayerPage>(this), position, *_player->duration());
}

QCoro::Task<void> DesktopPlayerPage::_seekToResume(Millis position, double durationSeconds)
{
    QPointer<DesktopPlayerPage> self(this);
    if (position >= toMillis(durationSeconds) - kResumeTailGuard) {
        _resumeSettled = true;
        co_return;
    }
    try {
        co_await _player->seek(double(position.count()) / 1000.0);
    } catch (...) {
        if (self)
            _resumeSettled = true;
        throw;
    }
    if (!self)
        co_return;
    _resumeSettled = true;
    if (!shown())
        co_return;
    setOverlayMessage(QStringLiteral("Resumed from ") + _fmt(position));
    _hideOverlaySoon();
}

QString DesktopPlayerPage::_fmt(Millis duration)
{
    const qint64 total = std::max<qint64>(0, duration.count() / 1000);
    const qint64 h = total / 3600;
    const qint64 m = total / 60 % 60;
    const qint64 s = total % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

void DesktopPlayerPage::_startDesktopProgressTimer()
{
    _progressTimer.stop();
    if (!isLive())
        _progressTimer.start();
}

QCoro::Task<void> DesktopPlayerPage::_saveDesktopProgress(bool force)
{
    if (isLive() || (_closing && !force) || !_player || !progressSavable())
        co_return;
    const std::optional<double> duration = _player->duration();
    const std::optional<double> position = _player->position();
    if (!atLeastOneSecond(duration))
        co_return;
    // Nothing of the page is touched after this wait: release starts this save and goes on.
    co_await m_services->savePlaybackProgress(m_item, toMillis(position.value_or(0.0)), toMillis(*duration));
}

void DesktopPlayerPage::_saveDesktopProgressSnapshot(std::optional<double> positionSeconds,
                                                     std::optional<double> durationSeconds)
{
    if (isLive() || !progressSavable() || !atLeastOneSecond(durationSeconds))
        return;
    m_services->savePlaybackProgress(m_item, toMillis(positionSeconds.value_or(0.0)), toMillis(*durationSeconds));
}

QCoro::Task<void> DesktopPlayerPage::_closeDesktopPlayer()
{
    if (_closing)
        co_return;
    QPointer<DesktopPlayerPage> self(this);
    const std::optional<double> duration = _player ? _player->duration() : std::nullopt;
    const std::optional<double> position = _player ? _player->position() : std::nullopt;
    _closing = true;
    _controlsTimer.stop();
    _overlayTimer.stop();
    _progressTimer.stop();
    _saveDesktopProgressSnapshot(position, duration);
    if (!isShown())
        co_return;
    _closed = true;
    emit stateChanged();
    co_await waitForDrawnFrame();
    if (self && self->isShown())
        Screen::close();
}

QCoro::Task<void> DesktopPlayerPage::waitForDrawnFrame()
{
    QPointer<QQuickWindow> window = m_window;
    if (!window || !window->isExposed()) {
        co_await QCoro::sleepFor(Millis(0));
        co_return;
    }
    // Polled rather than awaited as a signal with a time-out: frameSwapped comes from the
    // render thread, and an awaited signal that arrives after its time-out ran crashed here.
    auto swapped = std::make_shared<bool>(false);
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

void DesktopPlayerPage::_release()
{
    if (m_released)
        return;
    m_released = true;
    _closing = true;
    _controlsTimer.stop();
    _overlayTimer.stop();
    _progressTimer.stop();
    if (_player)
        disconnect(_player.get(), nullptr, this, nullptr);
    if (m_started)
        _saveDesktopProgress(true); // reads the engine now, before it goes below
    if (m_wakeLock)
        m_wakeLock->release();
    if (_player)
        _player->release();
}

QCoro::Task<void> DesktopPlayerPage::_loadFavoriteState()
{
    QPointer<DesktopPlayerPage> self(this);
    bool favorite = false;
    try {
        favorite = co_await m_services->isFavorite(m_item);
    } catch (...) {
        co_return;
    }
    if (!self || !self->isShown())
        co_return;
    _isFavorite = favorite;
    emit stateChanged();
}

QCoro::Task<void> DesktopPlayerPage::_toggleFavorite()
{
    QPointer<DesktopPlayerPage> self(this);
    bool favorite = false;
    try {
        favorite = co_await m_services->toggleFavorite(m_item);
    } catch (...) {
        co_return;
    }
    if (!self || !self->isShown())
        co_return;
    _isFavorite = favorite;
    setOverlayMessage(favorite ? QStringLiteral("Added to favorites") : QStringLiteral("Removed from favorites"));
    if (m_services->notifyPersonalLibraryChanged)
        m_services->notifyPersonalLibraryChanged();
    _hideOverlaySoon();
    _keepControlsVisible();
}

void DesktopPlayerPage::_downloadCurrentItem()
{
    if (isLive() || _downloadStarting)
        return;
    _downloadStarting = true;
    setOverlayMessage(QStringLiteral("Download started — check Downloads"));
    _controlsTimer.stop();
    if (isShown() && !_closing) {
        _controlsTimer.setInterval(m_services->timings.downloadControlsHide);
        _controlsTimer.start();
    }
    m_services->startDownload(m_item);
    QTimer::singleShot(m_services->timings.downloadCooldown, this, [this] {
        if (isShown()) {
            _downloadStarting = false;
            emit stateChanged();
        }
    });
    _hideOverlaySoon();
}

void DesktopPlayerPage::setOverlayMessage(const QString &text)
{
    _overlayMessage = text;
    emit stateChanged();
}

DesktopPlayerPage *playerFor(IptvItem item, IptvProfile profile)
{
    return new DesktopPlayerPage(std::move(item), std::move(profile), PlayerServices::forProduct());
}

} // namespace tiravond
