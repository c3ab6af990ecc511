#pragma once

#include "core/models.h"
#include "player/playback_fault.h"
#include "player/player_services.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tiravond {

class Engine;

// Playback of one item in an engine of its own: tries the item's candidate addresses in turn
// (a live channel also moves on when the engine reports an error before playing), resumes a
// saved position, saves progress, and keeps the loading and failure state the view shows.
// The engine lives as long as the session, so the view binds its picture once.
//
// It also heals playback. A stream that ends, fails or stalls once playing is reopened by
// itself (a movie or episode where it stopped) with growing waits, for as long as the viewer
// stays; an open that meets a server error, a refused connection or a full account is retried
// for a while before the failure shows.
//
// Nothing changes or is announced while the page is not shown, and nothing once closing.
class PlaybackSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    Q_PROPERTY(int reconnectAttempt READ reconnectAttempt NOTIFY changed)
    // What the view says over the picture while the session heals playback; empty otherwise.
    Q_PROPERTY(QString recoveryText READ recoveryText NOTIFY changed)
    // A movie or episode has played to its end: no loading indicator, and a seek back plays on.
    Q_PROPERTY(bool ended READ ended NOTIFY changed)

public:
    static constexpr Millis kMinResume{20000};
    static constexpr Millis kResumeTailGuard{20000};

    // isShown: whether the page that shows the playback is in the window.
    PlaybackSession(PlayerServicesPtr services, std::function<bool()> isShown, QObject *parent = nullptr);
    ~PlaybackSession() override;

    Engine *engine() const { return m_engine.get(); }
    const IptvItem &item() const { return m_item; }
    bool isLive() const { return m_item.kind == MediaKind::live; }

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    // What the failure view says: the cause of the failed requests in our own words, or
    // kUnableToPlay when none of them named one.
    QString failureText() const;
    static constexpr const char *kUnableToPlay = QT_TRANSLATE_NOOP("tiravond", "Unable to play this stream.");
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool wantsPlayback() const { return m_wantsPlayback; }
    bool closing() const { return m_closing; }
    bool ended() const { return m_atEnd; }
    const QStringList &candidateUrls() const { return m_candidateUrls; }
    int candidateIndex() const { return m_candidateIndex; }
    bool progressTimerActive() const { return m_progressTimer.isActive(); }

    static inline const QString kReconnectingText = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Reconnecting..."));
    static inline const QString kConnectionLimitText =
        QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Too many connections on this account. Trying again..."));
    // A dropped stream is being reopened.
    bool reconnecting() const { return m_recovery == Recovery::reconnecting; }
    // The reopen attempts made since the stream dropped (or since the open's first failure).
    int reconnectAttempt() const { return m_attempt; }
    QString recoveryText() const;

    // The account the item belongs to: its pattern gives the fall-back address of a provider's
    // own (direct) address, and its allowed output formats order the candidates. Before open().
    void setAccount(IptvProfile profile, QStringList allowedFormats);

    // Plays the item from its first candidate address; its resume and progress state start
    // afresh. An open still under way for an earlier item is superseded: nothing of it touches
    // the session any more. Each candidate starts at `volume` (the first item at full volume;
    // a channel switch keeps what the viewer set).
    QCoro::Task<void> open(IptvItem item, double volume = 100.0);
    // Play or pause as the user asked. True when the engine took it.
    QCoro::Task<bool> setPlayback(bool play);
    // How far a relative seek may go.
    enum class SeekBounds {
        Duration, // within 0 to the duration, and nowhere while it is unknown; then a progress save
        Stream,   // as far as the engine lets it (it clamps to the stream); nothing saved
    };
    // Every relative seek of the player. False when nothing moved: no duration known (within
    // the duration), or the engine refused.
    QCoro::Task<bool> seekBy(Millis delta, SeekBounds bounds = SeekBounds::Duration);
    QCoro::Task<void> saveProgress(bool force = false);
    // The page closes: the position is saved as it reads now and nothing changes any more.
    void close();
    // The page is gone: a last forced save when asked, then the engine stops and is let go.
    void release(bool save);
    // After a failure: opens the item again from its first candidate.
    Q_INVOKABLE void retry();
    // From the start again: at the end the engine holds the last frame, paused.
    Q_INVOKABLE void replay();

signals:
    // A live stream that had dropped plays again, after this long without it.
    void reconnected(tiravond::Millis missed);
    void changed();
    // Playing without buffering after a change of either: the controls may hide again.
    void underway();
    // The saved position was sought to.
    void resumed(Millis position);

private:
    // The page words its resume message with the session's time text.
    friend class DesktopPlayerPage;

    // "12:04", "0:45", "1:02:05".
    static QString _fmt(Millis duration);

    struct EngineDeleter {
        void operator()(Engine *engine) const;
    };

    enum class Recovery {
        none,
        // The stream dropped while playing: reopened for as long as the viewer stays.
        reconnecting,
        // The open met a transient fault: retried until the open's retry window has passed.
        opening,
    };
    enum class Outcome { played, failed, timedOut, superseded };

    // The stream played and then dropped: reopen it.
    void streamDropped();
    // Every candidate of the open failed: retry when a fault was transient, else show failure.
    void giveUpOrRetry();
    void showFailure();
    QCoro::Task<void> recover(Recovery mode);
    // Opens one candidate and waits until it plays, fails or exceeds the attempt limit.
    QCoro::Task<Outcome> attempt(int candidate, std::optional<double> startSeconds);
    QCoro::Task<void> waitBeforeAttempt(Millis delay, quint64 generation);
    void noteFault(StreamFault fault);
    void watchProgress();
    void onTransportFailure(int httpStatus);
    void onEndReached();
    // At the end, a position moved back by any seek (keys, seek bar, replay) plays again.
    void onPositionChanged();
    QCoro::Task<void> openNextCandidate();
    QCoro::Task<void> retryNextLiveCandidate(int failedCandidateIndex);
    // The open of `generation` has been replaced by a later item's.
    bool superseded(quint64 generation) const { return generation != m_openGeneration; }
    QCoro::Task<void> resumeIfNeeded();
    QCoro::Task<void> seekToResume(Millis position, double durationSeconds);
    void startProgressTimer();
    void saveProgressSnapshot(std::optional<double> positionSeconds, std::optional<double> durationSeconds);
    void onPlaying(bool value);
    void onBuffering(bool value);
    void onError(const QString &text);
    void onDurationChanged();
    void followLoadingRule();
    void afterPlaybackStateChange();
    // Progress may replace the saved position only once playback has really started from
    // where it should: the engine has played, and the resume step is done.
    bool progressSavable() const { return m_playbackStarted && m_resumeSettled; }
    bool shown() const { return m_isShown() && !m_closing; }

    const PlayerServicesPtr m_services;
    const std::function<bool()> m_isShown;
    std::unique_ptr<Engine, EngineDeleter> m_engine;
    IptvItem m_item;
    QStringList m_candidateUrls;
    int m_candidateIndex = 0;
    bool m_opening = false;
    // Counts the items opened; continuations of an earlier one check it after every wait.
    quint64 m_openGeneration = 0;
    double m_openVolume = 100.0;
    bool m_closing = false;
    bool m_wantsPlayback = true;
    bool m_playing = false;
    bool m_buffering = true;
    bool m_loading = true;
    bool m_failed = false;
    bool m_resumeAttempted = false;
    // The resume step is done: it seeked, or found nothing to resume.
    bool m_resumeSettled = false;
    // The engine has reported playing without buffering since the item opened.
    bool m_playbackStarted = false;
    // A position to resume once the engine reports the duration.
    std::optional<Millis> m_pendingResume;
    QMetaObject::Connection m_durationWatch;
    QTimer m_progressTimer;

    IptvProfile m_profile;
    QStringList m_allowedFormats;
    // Healing. The fault of each candidate in the open's first pass (none: not tried or played).
    QList<StreamFault> m_candidateFaults;
    // The status the engine last reported for the request under way (-1: none).
    int m_lastStatus = -1;
    // When the live stream last dropped (clockMs), for what was missed once it is back.
    qint64 m_droppedAtMs = 0;
    // The most telling cause among this open's failed requests.
    ProviderFailure m_failure;
    Recovery m_recovery = Recovery::none;
    int m_attempt = 0;
    // The fault that ended the attempt under way (none while it runs).
    StreamFault m_attemptFault = StreamFault::none;
    bool m_connectionLimit = false;
    // Where the pattern's address stands among the candidates of a provider's own address (-1: not).
    int m_patternIndex = -1;
    // The candidate that last played.
    int m_goodCandidate = 0;
    // A movie or episode reopens here; a seek during recovery moves it and cuts the wait short.
    std::optional<double> m_reopenAt;
    bool m_attemptNow = false;
    std::optional<double> m_knownDuration;
    QElapsedTimer m_openClock;
    // The stall watchdog: when the position or the cached data last moved.
    QTimer m_watchdog;
    QElapsedTimer m_lastProgress;
    std::optional<double> m_seenPosition;
    std::optional<double> m_seenCache;
    // A movie played to its real end: nothing to heal.
    bool m_atEnd = false;
    double m_endPosition = 0.0; // where it ended
};

} // namespace tiravond
