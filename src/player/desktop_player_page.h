#pragma once

#include "app/navigator.h"
#include "core/models.h"
#include "player/movie_control_bar.h"
#include "player/player_services.h"
#include "player/track_options.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tiravond {

class Engine;
class WakeLock;

// The screen-size modes, in cycling order.
enum class AspectMode { Auto, Fit, Fill, Zoom };
QString aspectLabel(AspectMode mode);

// The full-window player page: plays one item (live channel, movie or episode) in an engine
// of its own, falls back to other addresses of a live channel, resumes and saves progress,
// and answers the controls and keys. Its view is DesktopPlayerPage.qml.
class DesktopPlayerPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by playerFor")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool live READ isLive CONSTANT)
    Q_PROPERTY(tiravond::Engine *engine READ engine CONSTANT)
    Q_PROPERTY(tiravond::MovieControlBar *controlBar READ controlBar CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool closedView READ closedView NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool favorite READ isFavorite NOTIFY stateChanged)
    Q_PROPERTY(bool downloadStarting READ downloadStarting NOTIFY stateChanged)
    Q_PROPERTY(QString overlayMessage READ overlayMessage NOTIFY stateChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(int aspectMode READ aspectModeValue NOTIFY stateChanged)
    Q_PROPERTY(QString aspectLabel READ currentAspectLabel NOTIFY stateChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList audioRows READ audioRows NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList subtitleRows READ subtitleRows NOTIFY sheetChanged)

public:
    static inline const QString kFailedText = QStringLiteral("Unable to play this stream.");
    static constexpr Millis kMinResume{20000};
    static constexpr Millis kResumeTailGuard{20000};
    static constexpr Millis kKeySeek{10000};

    DesktopPlayerPage(IptvItem item, IptvProfile profile, PlayerServicesPtr services, QObject *parent = nullptr);
    ~DesktopPlayerPage() override;

    const IptvItem &item() const { return m_item; }
    const IptvProfile &profile() const { return m_profile; }

    // --- for the view
    QString title() const { return m_item.name; }
    bool isLive() const { return m_item.kind == MediaKind::live; }
    Engine *engine() const { return _player.get(); }
    MovieControlBar *controlBar() const { return m_controlBar; }
    bool loading() const { return _loading; }
    bool failed() const { return _failed; }
    bool closedView() const { return _closed; }
    bool playing() const { return _playing; }
    bool isFavorite() const { return _isFavorite; }
    bool downloadStarting() const { return _downloadStarting; }
    QString overlayMessage() const { return _overlayMessage.value_or(QString()); }
    bool controlsVisible() const { return _controlsVisible; }
    double volume() const { return _volume; }
    bool muted() const { return _muted; }
    AspectMode aspectMode() const { return _aspectMode; }
    int aspectModeValue() const { return int(_aspectMode); }
    QString currentAspectLabel() const { return aspectLabel(_aspectMode); }
    bool sheetOpen() const { return m_sheetOpen; }
    QVariantList audioRows() const;
    QVariantList subtitleRows() const;

    // --- state read by tests
    bool closing() const { return _closing; }
    bool buffering() const { return _buffering; }
    bool wantsPlayback() const { return _wantsPlayback; }
    const QStringList &candidateUrls() const { return _candidateUrls; }
    int candidateIndex() const { return _candidateIndex; }
    const QList<SubtitleTrack> &movieSubtitles() const { return _movieSubtitles; }
    bool controlsTimerActive() const { return _controlsTimer.isActive(); }
    bool progressTimerActive() const { return _progressTimer.isActive(); }
    const QList<TrackOption> &sheetAudioOptions() const { return m_sheetAudio; }
    const QList<TrackOption> &sheetSubtitleOptions() const { return m_sheetSubtitles; }
    const TrackOption &audioSelection() const { return m_audioSelection; }
    const TrackOption &subtitleSelection() const { return m_subtitleSelection; }

    // --- lifecycle
    QCoro::Task<void> _open();
    QCoro::Task<void> _openNextCandidate();
    QCoro::Task<void> _retryNextLiveCandidate(int failedCandidateIndex);
    QCoro::Task<void> _resumeDesktopIfNeeded();
    void _startDesktopProgressTimer();
    QCoro::Task<void> _saveDesktopProgress(bool force = false);
    void _saveDesktopProgressSnapshot(std::optional<double> positionSeconds, std::optional<double> durationSeconds);
    QCoro::Task<void> _closeDesktopPlayer();
    QCoro::Task<void> _loadFavoriteState();
    QCoro::Task<void> _toggleFavorite();
    void _downloadCurrentItem();
    // "12:04", "0:45", "1:02:05".
    static QString _fmt(Millis duration);

    // --- screen operations
    void _toggleControls();
    void _scheduleControlsHide();
    void _keepControlsVisible();
    void _hideOverlaySoon();
    void _handlePointerActivity();
    // True when the key was handled (it goes no further).
    bool _handleDesktopPlayerKey(const QKeyEvent &event);
    QCoro::Task<void> _seekByDesktop(Millis delta);
    void _cycleAspect();
    QCoro::Task<void> _changeVolume(double volume);
    QCoro::Task<void> _toggleMute();
    QCoro::Task<void> _setDesktopPlayback(bool play);

    // --- audio and subtitles
    QCoro::Task<void> _refreshDesktopMovieSubtitles();
    void _showDesktopAudioSubtitleOptions();
    QCoro::Task<void> _selectDesktopAudio(TrackOption option);
    QCoro::Task<void> _selectDesktopSubtitle(TrackOption option);

    // --- what the view calls
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    Q_INVOKABLE void pointerActivity() { _handlePointerActivity(); }
    Q_INVOKABLE void toggleControls() { _toggleControls(); }
    // The pointer is on one of the live controls or holds one down: they do not hide
    // meanwhile, so a click begun on one is not lost to them turning off.
    Q_INVOKABLE void setControlInUse(bool inUse);
    Q_INVOKABLE void back() { _closeDesktopPlayer(); }
    Q_INVOKABLE void toggleFavorite() { _toggleFavorite(); }
    Q_INVOKABLE void download() { _downloadCurrentItem(); }
    Q_INVOKABLE void cycleAspect() { _cycleAspect(); }
    Q_INVOKABLE void changeVolume(double volume) { _changeVolume(volume); }
    Q_INVOKABLE void toggleMute() { _toggleMute(); }
    Q_INVOKABLE void setPlayback(bool play) { _setDesktopPlayback(play); }
    Q_INVOKABLE void showAudioSubtitleOptions() { _showDesktopAudioSubtitleOptions(); }
    Q_INVOKABLE void chooseAudio(int index);
    Q_INVOKABLE void chooseSubtitle(int index);
    Q_INVOKABLE void dismissSheet();
    // The window that draws this page: closing waits for its next frame (the black one).
    Q_INVOKABLE void setViewWindow(QQuickWindow *window) { m_window = window; }

signals:
    void stateChanged();
    void sheetChanged();

private:
    void _start();
    void _listenToPlayerState();
    void _release();
    void onPlaying(bool value);
    void onBuffering(bool value);
    void onError(const QString &text);
    void onDurationChanged();
    QCoro::Task<void> _seekToResume(Millis position, double durationSeconds);
    // Progress may replace the saved position only once playback has really started from
    // where it should: the engine has played, and the resume step is done.
    bool progressSavable() const { return _playbackStarted && _resumeSettled; }
    void followLoadingRule();
    void setOverlayMessage(const QString &text);
    QCoro::Task<void> waitForDrawnFrame();
    bool shown() const { return isShown() && !_closing; }

    struct EngineDeleter {
        void operator()(Engine *engine) const;
    };

    const IptvItem m_item;
    const IptvProfile m_profile;
    const PlayerServicesPtr m_services;

    // lifecycle state
    std::unique_ptr<Engine, EngineDeleter> _player;
    std::unique_ptr<WakeLock> m_wakeLock;
    QStringList _candidateUrls;
    int _candidateIndex = 0;
    bool _opening = false;
    bool _closing = false;
    bool _closed = false;
    bool _wantsPlayback = true;
    bool _playing = false;
    bool _buffering = true;
    bool _loading = true;
    bool _failed = false;
    bool _isFavorite = false;
    bool _downloadStarting = false;
    bool _resumeAttempted = false;
    // The resume step is done: it seeked, or found nothing to resume.
    bool _resumeSettled = false;
    // The engine has reported playing without buffering since the page opened.
    bool _playbackStarted = false;
    // A position to resume once the engine reports the duration.
    std::optional<Millis> m_pendingResume;
    QMetaObject::Connection m_durationWatch;
    std::optional<QString> _overlayMessage;
    QList<SubtitleTrack> _movieSubtitles;
    QTimer _controlsTimer;
    QTimer _overlayTimer;
    QTimer _progressTimer;
    bool m_started = false;
    bool m_released = false;

    // screen state
    bool _controlsVisible = true;
    bool _controlInUse = false;
    double _volume = 100;
    bool _muted = false;
    double _volumeBeforeMute = 100;
    AspectMode _aspectMode = AspectMode::Auto;
    std::optional<qint64> _lastPointerActivity; // none: long ago
    std::optional<qint64> _lastBackKey;
    MovieControlBar *m_controlBar = nullptr;
    QPointer<QQuickWindow> m_window;

    // audio and subtitle sheet: a snapshot taken when it opens
    bool m_sheetOpen = false;
    QList<TrackOption> m_sheetAudio;
    QList<TrackOption> m_sheetSubtitles;
    TrackOption m_audioSelection = _autoOption();
    TrackOption m_subtitleSelection = _autoOption();
};

// The one way to create the player page: nothing is started until the page is shown.
DesktopPlayerPage *playerFor(IptvItem item, IptvProfile profile);

} // namespace tiravond
