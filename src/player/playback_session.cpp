/*
 * Plays one item through a set of coroutines and engine signal handlers that share the session's
 * state. open() resets that state, builds the candidate addresses and starts openNextCandidate();
 * an error before playback goes through onError() to a further candidate or to giveUpOrRetry().
 * After playback has started, an error, an early end or a stall seen by the watchdog goes through
 * streamDropped() to recover(), which waits and calls attempt() until the stream plays again.
 * Coroutines hold a QPointer to the session and a copy of m_openGeneration, and check them after a
 * wait, so that one left over from an earlier item stops. setAccount() comes before open(), and
 * release() ends the use of the engine.
 */
#include "player/playback_session.h"

#include "player/engine.h"
#include "player/playback_address_p.h"

#include "core/guarded_task.h"
#include "core/ui_text.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// The request headers sent with every candidate; the User-Agent is the account's choice.
QStringList requestHeaders(const UserAgentSetting &userAgent)
{
    return {
        QStringLiteral("User-Agent: ") + playbackUserAgent(userAgent),
        QStringLiteral("Accept: */*"),
        QStringLiteral("Connection: keep-alive"),
        QStringLiteral("Icy-MetaData: 1"),
    };
}

// Rounds down to whole milliseconds: 12.3456 s becomes 12345 ms.
Millis toMillis(double seconds)
{
    return Millis(qint64(std::floor(seconds * 1000.0)));
}

// False for a missing, zero or NaN length as well as a short one: 0.9 fails, 1.0 passes. Callers
// take false as "length not known yet".
bool atLeastOneSecond(std::optional<double> seconds)
{
    return seconds && std::floor(*seconds) >= 1.0;
}

// A movie that stops this close to its stated length has played to its end, not dropped.
constexpr double kEndSlackSeconds = 3.0;
// How far the position must fall below the recorded end before the end counts as left. With the
// end at 100.0, a report of 99.5 changes nothing and 99.4 resumes playback.
constexpr double kLeaveEndSeconds = 0.5;

// Faults that may pass by themselves. One such fault among the candidates is enough for
// giveUpOrRetry() to keep trying.
bool worthRetrying(StreamFault fault)
{
    return fault == StreamFault::transient || fault == StreamFault::tooManyConnections;
}

} // namespace

void PlaybackSession::EngineDeleter::operator()(Engine *engine) const
{
    // Signals of the engine may be on the stack when the session lets it go.
    if (engine)
        engine->deleteLater();
}

// m_engine is made from the member m_services, since the parameter has been moved from by then.
// This relies on m_services being declared before m_engine.
PlaybackSession::PlaybackSession(PlayerServicesPtr services, std::function<bool()> isShown, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_isShown(std::move(isShown))
    , m_engine(m_services->makeEngine().release())
{
    // Sets the interval without starting the timer; startProgressTimer() does that once a
    // candidate is open.
    m_progressTimer.setInterval(m_services->timings.progressSave);
    connect(&m_progressTimer, &QTimer::timeout, this,
            [this] { startGuarded(saveProgress(), this, ignoreFailure("Saving the playback position")); });
    // durationChanged is left out here: resumeIfNeeded() connects it while a resume waits for the
    // length, and open() or onDurationChanged() disconnects it.
    if (m_engine) {
        connect(m_engine.get(), &Engine::playingChanged, this, &PlaybackSession::onPlaying);
        connect(m_engine.get(), &Engine::bufferingChanged, this, &PlaybackSession::onBuffering);
        connect(m_engine.get(), &Engine::errorMessage, this, &PlaybackSession::onError);
        connect(m_engine.get(), &Engine::transportFailure, this, &PlaybackSession::onTransportFailure);
        connect(m_engine.get(), &Engine::endReached, this, &PlaybackSession::onEndReached);
        connect(m_engine.get(), &Engine::positionChanged, this, &PlaybackSession::onPositionChanged);
    }
    // The watchdog starts once a candidate is open and is stopped during recovery, when a still
    // picture is expected.
    m_watchdog.setInterval(m_services->timings.stallCheck);
    connect(&m_watchdog, &QTimer::timeout, this, &PlaybackSession::watchProgress);
    // Both clocks start here because elapsed() on a QElapsedTimer that was not started is
    // undefined.
    m_lastProgress.start();
    m_openClock.start();
}

// The candidate list is built from these in open(), so a later change does not reorder it. The
// User-Agent and expiry date, by contrast, are read from the profile whenever a request or an
// error needs them.
void PlaybackSession::setAccount(IptvProfile profile, QStringList allowedFormats)
{
    m_profile = std::move(profile);
    m_allowedFormats = std::move(allowedFormats);
}

// The connection limit takes precedence over the reconnecting text. Retries of a first open show
// no text unless that limit is the reason.
QString PlaybackSession::recoveryText() const
{
    if (m_recovery == Recovery::none)
        return {};
    if (m_connectionLimit)
        return uiText(kConnectionLimitText);
    return m_recovery == Recovery::reconnecting ? uiText(kReconnectingText) : QString();
}

PlaybackSession::~PlaybackSession() = default;

// Paused or ended gives no spinner, not playing gives one, and otherwise buffering decides.
// Callers emit changed() themselves afterwards.
void PlaybackSession::followLoadingRule()
{
    // At the end nothing more is coming: the last frame shows without a spinner.
    m_loading = !m_wantsPlayback || m_atEnd ? false : !m_playing ? true : m_buffering;
}

// A report that arrives while the page is hidden is dropped, not queued. openNextCandidate() and
// recover() therefore read both flags from the engine again when they finish.
void PlaybackSession::onPlaying(bool value)
{
    if (!shown())
        return;
    m_playing = value;
    afterPlaybackStateChange();
}

void PlaybackSession::onBuffering(bool value)
{
    if (!shown())
        return;
    m_buffering = value;
    afterPlaybackStateChange();
}

// Playing without buffering means playback is really under way, whichever report came last.
void PlaybackSession::afterPlaybackStateChange()
{
    followLoadingRule();
    if (m_playing && !m_buffering) {
        // From here on, once the open is over, an error or an end counts as a drop instead of a
        // failed open. It is also one of the two conditions of progressSavable().
        m_playbackStarted = true;
        m_failed = false;
        emit underway();
    }
    emit changed();
}

// The same error means different things by phase: during recovery it ends the current attempt,
// after playback began it may be a drop, and before that it fails the candidate just tried. The
// branches below must keep that order.
void PlaybackSession::onError(const QString &text)
{
    if (!shown())
        return;
    // The status the server answered explains the error best; a line alone only tells a
    // connection that could not be made from the rest.
    const StreamFault fault = m_lastStatus != -1 ? faultOfStatus(m_lastStatus) : faultOfError(text);
    // Recorded before the early returns, so errors met during recovery also count towards the text
    // failureText() gives.
    m_failure = moreTelling(m_failure, streamFailure(m_lastStatus, text, m_profile.expiresAt,
                                                     QDateTime::currentDateTimeUtc()));
    // attempt() polls m_attemptFault. The first fault of an attempt stands; later ones that follow
    // from it do not replace it.
    if (m_recovery != Recovery::none) {
        if (m_attemptFault == StreamFault::none)
            m_attemptFault = fault;
        return;
    }
    if (m_playbackStarted && !m_opening) {
        // After playing, an error of a stream that stopped means it dropped; while it still
        // plays, only a transport failure does (the engine's own reconnection being refused).
        if (m_wantsPlayback && (!m_playing || fault == StreamFault::transient))
            streamDropped();
        return;
    }
    // The engine plays but is still buffering, or the open has not finished, so the candidate is
    // not given up yet.
    if (m_playing)
        return;
    // m_candidateIndex names the next candidate to try, so the error belongs to the one before it:
    // with the index at 2, candidate 1 failed. Its first recorded fault is kept.
    const int tried = m_candidateIndex - 1;
    if (tried >= 0 && tried < m_candidateFaults.size() && m_candidateFaults.at(tried) == StreamFault::none)
        m_candidateFaults[tried] = fault;
    noteFault(fault);
    if (isLive() && m_candidateIndex < m_candidateUrls.size()) {
        // The index goes along as a token: retryNextLiveCandidate() compares it later to tell
        // whether another error has already caused the move.
        startGuarded(retryNextLiveCandidate(m_candidateIndex), this, ignoreFailure("Trying the next address"));
        return;
    }
    // A movie or episode moves on only from a provider's own address to the pattern's.
    if (!isLive() && m_patternIndex >= 0 && m_candidateIndex == m_patternIndex) {
        // The returned task is not awaited. A QCoro task starts running at the call and carries on
        // after its handle is dropped.
        retryNextLiveCandidate(m_candidateIndex);
        return;
    }
    giveUpOrRetry();
}

// Kept for onError(), which prefers this status to the text of the error. It goes back to -1 when
// another candidate is opened, so an old status is not blamed on a new address.
void PlaybackSession::onTransportFailure(int httpStatus)
{
    if (shown())
        m_lastStatus = httpStatus;
}

void PlaybackSession::onEndReached()
{
    if (!shown())
        return;
    // An end during an attempt fails that attempt. It counts as transient, so the address stays in
    // the rotation.
    if (m_recovery != Recovery::none) {
        if (m_attemptFault == StreamFault::none)
            m_attemptFault = StreamFault::transient;
        return;
    }
    if (!m_playbackStarted || m_opening)
        return;
    if (!isLive()) {
        const std::optional<double> duration = m_engine->duration();
        const std::optional<double> position = m_engine->position();
        // With a duration of 3600 s, an end at 3597 or later is the real one, and an end at 3500
        // is a drop. Without a known length or position the end is taken as real, since there is
        // nothing to show otherwise. A live stream skips this check and counts as dropped.
        if (!duration || !position || *position >= *duration - kEndSlackSeconds) {
            m_atEnd = true;
            m_endPosition = position.value_or(duration.value_or(0.0));
            followLoadingRule();
            emit changed();
            return;
        }
    }
    streamDropped();
}

void PlaybackSession::onPositionChanged()
{
    if (!m_atEnd || !shown() || !m_engine)
        return;
    // Moved back from where it ended, however short the stream.
    const std::optional<double> position = m_engine->position();
    if (!position || *position >= m_endPosition - kLeaveEndSeconds)
        return;
    m_atEnd = false;
    // Time spent on the last frame must not count towards the stall limit.
    m_lastProgress.restart();
    // The engine paused itself on the last frame; the viewer did not.
    if (m_wantsPlayback)
        startGuarded(m_engine->setPaused(false), this, ignoreFailure("Playing on after the end"));
    followLoadingRule();
    emit changed();
}

// Leaves m_atEnd set: onPositionChanged() clears it when the seek arrives, and unpauses the
// engine. m_wantsPlayback has to be true by then, or the picture would stay paused at the start.
void PlaybackSession::replay()
{
    if (m_closing || !m_engine || !m_atEnd)
        return;
    m_wantsPlayback = true;
    startGuarded(m_engine->seek(0.0), this, ignoreFailure("Playing again from the start"));
}

// Any other fault clears the connection limit, so the message follows the latest failure;
// changed() goes out only when it flips.
void PlaybackSession::noteFault(StreamFault fault)
{
    const bool limit = fault == StreamFault::tooManyConnections;
    if (limit != m_connectionLimit) {
        m_connectionLimit = limit;
        emit changed();
    }
}

void PlaybackSession::watchProgress()
{
    const std::optional<double> position = m_engine ? m_engine->position() : std::nullopt;
    const std::optional<double> cache = m_engine ? m_engine->cacheTime() : std::nullopt;
    // Either value moving counts as life: a cache that still fills under a frozen picture is not a
    // stall. Both samples are stored before the early return, so the next tick compares with this
    // one and not with an older state.
    const bool moved = position != m_seenPosition || cache != m_seenCache;
    m_seenPosition = position;
    m_seenCache = cache;
    // In these states standing still is expected, so the clock restarts; a pause, for instance,
    // adds nothing to the stall time once playback goes on.
    if (moved || !shown() || m_recovery != Recovery::none || m_opening || !m_playbackStarted || !m_wantsPlayback
        || m_atEnd) {
        m_lastProgress.restart();
        return;
    }
    if (Millis(m_lastProgress.elapsed()) >= m_services->timings.stallLimit)
        streamDropped();
}

void PlaybackSession::streamDropped()
{
    if (!shown() || m_recovery != Recovery::none || !m_playbackStarted || m_atEnd || !m_engine)
        return;
    if (!isLive()) {
        // Read before the stream is reopened. If the engine reports no position, m_reopenAt keeps
        // its earlier value.
        if (const auto position = m_engine->position())
            m_reopenAt = *position;
        // Kept because seekBy() needs an upper bound while the stream is being reopened.
        if (const auto duration = m_engine->duration())
            m_knownDuration = *duration;
    } else if (m_services->clockMs) {
        // The picture stopped moving when the last frame came, not when the drop was noticed.
        m_droppedAtMs = m_services->clockMs() - m_lastProgress.elapsed();
    }
    recover(Recovery::reconnecting);
}

void PlaybackSession::giveUpOrRetry()
{
    if (!shown())
        return;
    const bool transient = std::any_of(m_candidateFaults.cbegin(), m_candidateFaults.cend(), worthRetrying);
    // The window counts from open(), so time spent on the first pass through the candidates uses
    // it up too.
    if (transient && Millis(m_openClock.elapsed()) < m_services->timings.openRetryWindow) {
        recover(Recovery::opening);
        return;
    }
    showFailure();
}

// m_loading is cleared directly because followLoadingRule() would show a spinner for a stream that
// is wanted but not playing. m_failed is what lets retry() act.
void PlaybackSession::showFailure()
{
    m_recovery = Recovery::none;
    m_attempt = 0;
    m_connectionLimit = false;
    m_loading = false;
    m_failed = true;
    emit changed();
}

QString PlaybackSession::failureText() const
{
    const QString said = failureMessage(m_failure);
    if (said.isEmpty())
        return uiText(kUnableToPlay);
    // A filter on the player's User-Agent is among the commonest reasons for a refusal.
    if (m_failure.cause == FailureCause::Blocked)
        return said + QLatin1Char('\n') + tr("Another User-Agent, chosen in the settings, may be let in.");
    return said;
}

// open() takes the item by value, so m_item is copied before open() resets and reassigns it.
void PlaybackSession::retry()
{
    if (!m_closing && m_failed)
        open(m_item, m_openVolume);
}

// One recovery runs at a time. Reconnecting goes on until the stream plays or the session closes,
// is destroyed or opens another item; opening also stops when the retry window has passed.
QCoro::Task<void> PlaybackSession::recover(Recovery mode)
{
    QPointer<PlaybackSession> self(this);
    if (m_recovery != Recovery::none || m_closing)
        co_return;
    const quint64 generation = m_openGeneration;
    m_recovery = mode;
    m_attempt = 0;
    m_watchdog.stop();
    m_progressTimer.stop();
    // The address that played comes first; addresses known to be wrong are left out.
    QList<int> rotation;
    if (mode == Recovery::reconnecting)
        rotation.append(m_goodCandidate);
    // With three candidates, candidate 1 having played and candidate 0 marked final, the rotation
    // is 1, 2.
    for (int i = 0; i < m_candidateUrls.size(); ++i) {
        if (!rotation.contains(i) && m_candidateFaults.value(i) != StreamFault::final)
            rotation.append(i);
    }
    if (rotation.isEmpty()) {
        showFailure();
        co_return;
    }
    m_loading = true;
    m_failed = false;
    emit changed();
    int turn = 0;
    int candidate = rotation.first();
    while (true) {
        // The delay is asked for the attempt about to be made, counted from 1; m_attempt itself
        // rises after the wait.
        co_await waitBeforeAttempt(reconnectDelay(m_services->timings, m_attempt + 1), generation);
        if (!self || superseded(generation) || m_closing)
            co_return;
        ++m_attempt;
        emit changed();
        // The turn wraps round the list. Removing a wrong address leaves the turn alone, because
        // the next one slides into its place: from 0, 1, 2 at turn 1, dropping 1 leaves 0, 2 and
        // turn 1 now picks 2.
        candidate = rotation.at(turn % rotation.size());
        // Read after the wait, since seekBy() may have moved m_reopenAt meanwhile. A live stream
        // has no start position.
        const std::optional<double> start = isLive() ? std::nullopt : m_reopenAt;
        const Outcome outcome = co_await attempt(candidate, start);
        // self is tested first because the other checks read members of a session that may be
        // gone.
        if (!self || superseded(generation) || m_closing || outcome == Outcome::superseded)
            co_return;
        if (outcome == Outcome::played)
            break;
        noteFault(m_attemptFault);
        // A server in trouble or a full account says nothing against the address: it is tried
        // again. A wrong address leaves the rotation, and one that went silent gives way to the next.
        if (m_attemptFault == StreamFault::final && rotation.size() > 1 && candidate != m_goodCandidate)
            rotation.removeAll(candidate);
        else if (outcome == Outcome::timedOut || m_attemptFault == StreamFault::final)
            ++turn;
        // Checked after an attempt, so one begun just inside the window may run past it.
        if (mode == Recovery::opening && Millis(m_openClock.elapsed()) >= m_services->timings.openRetryWindow) {
            showFailure();
            co_return;
        }
    }
    m_recovery = Recovery::none;
    m_attempt = 0;
    m_connectionLimit = false;
    m_goodCandidate = candidate;
    m_atEnd = false;
    // The first pass may have failed before its resume step. If that step was already attempted,
    // resumeIfNeeded() returns at once.
    if (mode == Recovery::opening) {
        try {
            co_await resumeIfNeeded();
        } catch (const Failure &) {
            // Nothing to resume from: playback goes on from the start.
        }
        if (!self || superseded(generation) || m_closing)
            co_return;
    }
    m_reopenAt.reset();
    m_playing = m_engine->playing();
    m_buffering = m_engine->buffering();
    followLoadingRule();
    emit changed();
    startProgressTimer();
    m_lastProgress.restart();
    m_watchdog.start();
    // The time missed: dropped at 92000 and playing again at 107000 gives 15000 ms.
    if (mode == Recovery::reconnecting && isLive() && m_services->clockMs)
        emit reconnected(Millis(m_services->clockMs() - m_droppedAtMs));
}

// Sleeps in short steps so that a seek, a new item or closing is noticed at the next poll. The
// total may overrun: with a poll of 200 ms and a delay of 500, it ends at about 600. A zero delay
// returns without sleeping.
QCoro::Task<void> PlaybackSession::waitBeforeAttempt(Millis delay, quint64 generation)
{
    QPointer<PlaybackSession> self(this);
    QElapsedTimer waited;
    waited.start();
    // Cleared on entry, so a seek made during an earlier wait does not cut this one short.
    m_attemptNow = false;
    while (Millis(waited.elapsed()) < delay && !m_attemptNow) {
        co_await QCoro::sleepFor(std::min(m_services->timings.retryPoll, delay));
        if (!self || superseded(generation) || m_closing)
            co_return;
    }
}

QCoro::Task<PlaybackSession::Outcome> PlaybackSession::attempt(int candidate, std::optional<double> startSeconds)
{
    QPointer<PlaybackSession> self(this);
    const quint64 generation = m_openGeneration;
    // Fault, status and index are set before the engine opens anything, because the signal
    // handlers write or read them from then on.
    m_attemptFault = StreamFault::none;
    m_lastStatus = -1;
    m_candidateIndex = candidate + 1;
    const std::optional<QString> address = playableAddress(m_candidateUrls.at(candidate));
    if (!address) {
        m_attemptFault = StreamFault::final;
        co_return Outcome::failed;
    }
    // Clears the flags of the previous stream; otherwise the loop below could take an old
    // "playing" for success.
    if (m_isShown()) {
        m_loading = true;
        m_playing = false;
        m_buffering = true;
        emit changed();
    }
    try {
        co_await m_engine->open(*address, requestHeaders(m_profile.userAgent), isLive(), startSeconds);
        if (!self || superseded(generation) || m_closing)
            co_return Outcome::superseded;
        co_await m_engine->setVolume(m_openVolume);
    } catch (const Failure &) {
        if (!self || superseded(generation) || m_closing)
            co_return Outcome::superseded;
        // A refused open counts as transient here, which keeps the address in recover()'s
        // rotation.
        m_attemptFault = StreamFault::transient;
        co_return Outcome::failed;
    }
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (!self || superseded(generation) || m_closing)
            co_return Outcome::superseded;
        // Success is tested before the fault, so an error logged by a stream that plays does not
        // fail the attempt.
        if (m_playing && !m_buffering)
            co_return Outcome::played;
        if (m_attemptFault != StreamFault::none)
            co_return Outcome::failed;
        if (Millis(clock.elapsed()) >= m_services->timings.attemptLimit) {
            m_attemptFault = StreamFault::transient;
            co_return Outcome::timedOut;
        }
        co_await QCoro::sleepFor(m_services->timings.retryPoll);
    }
}

QCoro::Task<void> PlaybackSession::open(IptvItem item, double volume)
{
    if (m_closing)
        co_return;
    // The open in progress (if any) belongs to the item being replaced: it stops at its next
    // wait, and this one need not wait for it.
    ++m_openGeneration;
    // A superseded open leaves without clearing this flag. Left set, it would make
    // openNextCandidate() return at once for the new item.
    m_opening = false;
    m_openVolume = volume;
    m_item = std::move(item);
    m_resumeAttempted = false;
    m_resumeSettled = false;
    m_playbackStarted = false;
    m_pendingResume.reset();
    // Otherwise a duration report could still trigger the resume step that was waiting for the
    // previous item.
    disconnect(m_durationWatch);
    m_candidateUrls = _itemCandidates(m_item, m_profile, m_allowedFormats);
    const QString pattern = _patternAddress(m_profile, m_item);
    // Stays -1 when the item has no address of the provider's own or the pattern's address is not
    // among the candidates; onError() then offers no fall-back for a movie.
    m_patternIndex = m_item.streamUrl && _isProviderOwnAddress(*m_item.streamUrl, pattern)
        ? int(m_candidateUrls.indexOf(pattern))
        : -1;
    m_candidateIndex = 0;
    m_candidateFaults = QList<StreamFault>(m_candidateUrls.size(), StreamFault::none);
    m_recovery = Recovery::none;
    m_attempt = 0;
    m_attemptFault = StreamFault::none;
    m_connectionLimit = false;
    m_lastStatus = -1;
    m_failure = {};
    m_goodCandidate = 0;
    m_reopenAt.reset();
    m_knownDuration.reset();
    m_atEnd = false;
    m_watchdog.stop();
    m_openClock.restart();
    co_await openNextCandidate();
}

// Takes candidates in order until the engine accepts one. Acceptance does not prove that it plays:
// a later error comes through onError(), which may call this again to go on from m_candidateIndex.
QCoro::Task<void> PlaybackSession::openNextCandidate()
{
    QPointer<PlaybackSession> self(this);
    if (m_closing || m_opening)
        co_return;
    const quint64 generation = m_openGeneration;
    m_opening = true;
    while (true) {
        // An empty candidate list ends here too. m_opening is cleared first, so that a retry does
        // not find an open still in progress.
        if (m_closing || m_candidateIndex >= m_candidateUrls.size()) {
            m_opening = false;
            giveUpOrRetry();
            co_return;
        }
        m_lastStatus = -1;
        // The index moves on before the open, so an error reported meanwhile is charged to this
        // candidate.
        const QString candidate = m_candidateUrls.at(m_candidateIndex++);
        if (m_isShown()) {
            m_loading = true;
            m_playing = false;
            m_buffering = true;
            m_wantsPlayback = true;
            m_failed = false;
            emit changed();
        }
        bool opened = false;
        try {
            // Only addresses that pass the safety rule reach the engine; others fail as an
            // open would.
            std::optional<QString> address = playableAddress(candidate);
            // The service is asked about addresses that passed the rule, and its answer replaces
            // the address; an empty answer fails the candidate.
            if (address && m_services->engineAddress) {
                address = co_await m_services->engineAddress(candidate, requestHeaders(m_profile.userAgent));
                if (!self || superseded(generation))
                    co_return;
                // Thrown, not returned: when closing, the catch leads back to the top of the loop,
                // which clears m_opening and ends the open.
                if (m_closing || !m_engine)
                    throw EngineError(-1, QStringLiteral("closing"));
            }
            if (!address)
                throw EngineError(-1, QStringLiteral("address refused"));
            co_await m_engine->open(*address, requestHeaders(m_profile.userAgent), isLive());
            if (!self || superseded(generation))
                co_return;
            if (m_closing || !m_engine)
                throw EngineError(-1, QStringLiteral("closing"));
            co_await m_engine->setVolume(m_openVolume);
            if (!self || superseded(generation))
                co_return;
            co_await resumeIfNeeded();
            if (!self || superseded(generation))
                co_return;
            opened = true;
        } catch (const Failure &) {
            // m_opening is left as it is, since by now it belongs to the newer open.
            if (!self || superseded(generation))
                co_return;
            if (m_candidateIndex - 1 < m_candidateFaults.size())
                m_candidateFaults[m_candidateIndex - 1] = StreamFault::final;
        }
        if (opened)
            break;
    }
    if (!m_isShown() || m_closing) {
        m_opening = false;
        co_return;
    }
    // Asked of the engine directly, as reports may have been dropped while the page was hidden.
    m_playing = m_engine->playing();
    m_buffering = m_engine->buffering();
    if (m_playing && !m_buffering)
        m_playbackStarted = true;
    followLoadingRule();
    emit changed();
    startProgressTimer();
    m_goodCandidate = m_candidateIndex - 1;
    m_lastProgress.restart();
    m_watchdog.start();
    m_opening = false;
}

QCoro::Task<void> PlaybackSession::retryNextLiveCandidate(int failedCandidateIndex)
{
    QPointer<PlaybackSession> self(this);
    const quint64 generation = m_openGeneration;
    // Waits for the open in progress, because openNextCandidate() returns at once while m_opening
    // is set and the move would be lost. Two errors reported while candidate 0 opens both carry 1;
    // the first move raises the index to 2, and the second then finds a mismatch and stops.
    while (m_opening && !m_closing) {
        co_await QCoro::sleepFor(m_services->timings.retryPoll);
        if (!self)
            co_return;
    }
    // Several errors of one candidate (a refused connection logs two) move on once: a later
    // candidate already opened since the error is given its chance, and so is a later item.
    if (failedCandidateIndex != m_candidateIndex || superseded(generation))
        co_return;
    if (!m_closing && !m_playing && m_candidateIndex < m_candidateUrls.size())
        co_await openNextCandidate();
}

QCoro::Task<void> PlaybackSession::resumeIfNeeded()
{
    QPointer<PlaybackSession> self(this);
    // Runs once per item, whichever candidate gets that far. A live channel leaves m_resumeSettled
    // false, which is harmless as its progress is not saved.
    if (m_closing || m_resumeAttempted || isLive())
        co_return;
    m_resumeAttempted = true;
    const quint64 generation = m_openGeneration;
    // A position carried by the item wins over the stored one, which is then not read.
    std::optional<Millis> position = m_item.resumePosition;
    if (!position) {
        try {
            position = co_await m_services->readResumePosition(m_item);
        } catch (...) {
            // Nothing known to protect: progress is saved as usual.
            if (self && !superseded(generation))
                m_resumeSettled = true;
            throw;
        }
        if (!self || superseded(generation))
            co_return;
    }
    // Below 20000 ms the item plays from its start: 19999 is ignored, 20000 is resumed. Settling
    // the step lets progress be saved.
    if (!position || *position < kMinResume) {
        m_resumeSettled = true;
        co_return;
    }
    co_await QCoro::sleepFor(m_services->timings.resumeWait);
    if (!self || m_closing || !m_engine || superseded(generation))
        co_return;
    const std::optional<double> duration = m_engine->duration();
    if (!atLeastOneSecond(duration)) {
        // Some streams state their length only once playback is under way: the resume
        // waits for it, and meanwhile no progress is saved over the position.
        m_pendingResume = position;
        m_durationWatch =
            connect(m_engine.get(), &Engine::durationChanged, this, &PlaybackSession::onDurationChanged);
        co_return;
    }
    co_await seekToResume(*position, *duration);
}

void PlaybackSession::onDurationChanged()
{
    if (!m_pendingResume || !m_engine || !atLeastOneSecond(m_engine->duration()))
        return;
    // The length may be reported repeatedly; disconnecting and clearing the position first means
    // one seek.
    disconnect(m_durationWatch);
    const Millis position = *m_pendingResume;
    m_pendingResume.reset();
    // m_resumeSettled stays false, so the save on closing cannot overwrite the position that was
    // not yet resumed.
    if (m_closing)
        return;
    // A refused seek leaves playback where it is.
    startGuarded(seekToResume(position, *m_engine->duration()), this, ignoreFailure("Seeking to the resume position"));
}

QCoro::Task<void> PlaybackSession::seekToResume(Millis position, double durationSeconds)
{
    QPointer<PlaybackSession> self(this);
    // For a length of 3600 s the limit is 3580000 ms: a position there or later is not sought, as
    // the item was practically finished.
    if (position >= toMillis(durationSeconds) - kResumeTailGuard) {
        m_resumeSettled = true;
        co_return;
    }
    const quint64 generation = m_openGeneration;
    try {
        co_await m_engine->seek(double(position.count()) / 1000.0);
    } catch (...) {
        // A failed seek settles the step too, or progress would not be saved for the rest of the
        // item.
        if (self && !superseded(generation))
            m_resumeSettled = true;
        throw;
    }
    if (!self || superseded(generation))
        co_return;
    // Settled before the check for a visible page: hiding it suppresses the announcement, not
    // later saves.
    m_resumeSettled = true;
    if (!shown())
        co_return;
    emit resumed(position);
}

QString PlaybackSession::_fmt(Millis duration)
{
    // Fractions of a second are dropped and negative times become 0. 3725999 ms gives 3725 s, that
    // is 1 h, 2 min and 5 s, shown as 1:02:05.
    const qint64 total = std::max<qint64>(0, duration.count() / 1000);
    const qint64 h = total / 3600;
    const qint64 m = total / 60 % 60;
    const qint64 s = total % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QCoro::Task<bool> PlaybackSession::setPlayback(bool play)
{
    // The wish is recorded before the engine answers, so handlers that run during the wait follow
    // it. It stays recorded if the engine refuses.
    m_wantsPlayback = play;
    if (!play)
        m_loading = false;
    emit changed();
    try {
        co_await m_engine->setPaused(!play);
    } catch (const Failure &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PlaybackSession::seekBy(Millis delta, SeekBounds bounds)
{
    // While a movie is being reopened the seek moves where it reopens, and the next attempt
    // goes at once.
    if (m_recovery == Recovery::reconnecting && !isLive() && m_reopenAt) {
        // Without a known duration the reopen position is itself the upper bound: from 600 s, a
        // step of +30 stays at 600 and one of -30 gives 570.
        const double duration = m_knownDuration.value_or(*m_reopenAt);
        const double target = *m_reopenAt + double(delta.count()) / 1000.0;
        m_reopenAt = bounds == SeekBounds::Duration ? std::clamp(target, 0.0, std::max(duration, 0.0))
                                                    : std::max(target, 0.0);
        // Ends waitBeforeAttempt() at its next poll.
        m_attemptNow = true;
        co_return true;
    }
    const bool withinDuration = bounds == SeekBounds::Duration;
    // A duration below a millisecond counts as unknown; clamping to it would send the seek to the
    // start.
    if (!m_engine || (withinDuration && m_engine->durationSeconds() < 0.001))
        co_return false;
    // The end is left by the position the seek reaches (onPositionChanged), not by the seek.
    QPointer<PlaybackSession> self(this);
    const double target = m_engine->positionSeconds() + double(delta.count()) / 1000.0;
    try {
        co_await m_engine->seek(withinDuration ? std::clamp(target, 0.0, m_engine->durationSeconds()) : target);
    } catch (const Failure &) {
        co_return false; // the engine refused: nothing moved, nothing to save or show
    }
    if (!self)
        co_return false;
    if (withinDuration)
        saveProgress();
    co_return true;
}

void PlaybackSession::startProgressTimer()
{
    // open() does not stop this timer, so one left over from a movie is stopped here when a live
    // channel follows.
    m_progressTimer.stop();
    if (!isLive())
        m_progressTimer.start();
}

QCoro::Task<void> PlaybackSession::saveProgress(bool force)
{
    // force lifts the closing check alone; a position still waiting to be resumed is protected
    // even on release.
    if (isLive() || (m_closing && !force) || !m_engine || !progressSavable())
        co_return;
    const std::optional<double> duration = m_engine->duration();
    const std::optional<double> position = m_engine->position();
    if (!atLeastOneSecond(duration))
        co_return;
    // Nothing of the session is touched after this wait: release starts this save and goes on.
    co_await m_services->savePlaybackProgress(m_item, toMillis(position.value_or(0.0)), toMillis(*duration));
}

// Takes the values as arguments and does not test m_closing, because close() calls it after
// setting that flag.
void PlaybackSession::saveProgressSnapshot(std::optional<double> positionSeconds,
                                           std::optional<double> durationSeconds)
{
    if (isLive() || !progressSavable() || !atLeastOneSecond(durationSeconds))
        return;
    m_services->savePlaybackProgress(m_item, toMillis(positionSeconds.value_or(0.0)), toMillis(*durationSeconds));
}

void PlaybackSession::close()
{
    if (m_closing)
        return;
    m_watchdog.stop();
    // Read before m_closing is set, which makes shown() false and so silences the handlers and
    // ends the recovery loops.
    const std::optional<double> duration = m_engine ? m_engine->duration() : std::nullopt;
    const std::optional<double> position = m_engine ? m_engine->position() : std::nullopt;
    m_closing = true;
    m_progressTimer.stop();
    saveProgressSnapshot(position, duration);
}

void PlaybackSession::release(bool save)
{
    // No early return when already closing, since release() normally may follow close() and must
    // still stop the engine.
    m_closing = true;
    m_progressTimer.stop();
    m_watchdog.stop();
    // Cut off before the engine stops, so nothing it reports while stopping reaches the session.
    // The object itself is deleted later, through EngineDeleter.
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr);
    if (save)
        saveProgress(true); // reads the engine now, before it goes below
    if (m_engine)
        m_engine->release();
}

} // namespace tiravond
