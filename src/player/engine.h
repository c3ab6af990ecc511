#pragma once

#include "core/errors.h"
#include "core/models.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <string>

namespace tiravond {

// One audio or subtitle track of the current stream, as the engine lists it.
struct EngineTrack {
    QString id; // the engine's own identifier, as text
    std::optional<QString> title;
    std::optional<QString> language;

    friend bool operator==(const EngineTrack &, const EngineTrack &) = default;
};

// The time-shift buffer of live streams: the recent past of a live stream is kept on disk in
// `folder` (one per player, removed with it) for `span`, so it can be paused and rewound. An
// empty folder or a zero span keeps no more than the engine's usual read-ahead.
struct LiveBufferConfig {
    QString folder;
    Millis span{0};

    bool enabled() const { return !folder.isEmpty() && span.count() > 0; }
};

// What the buffer of the live stream playing holds, in the stream's own seconds (those of
// position()): from `start` to the live edge `end`. Unknown while nothing is buffered.
struct LiveBufferState {
    std::optional<double> start;
    std::optional<double> end;
    // Bytes the buffer takes on disk now.
    qint64 diskBytes = 0;

    friend bool operator==(const LiveBufferState &, const LiveBufferState &) = default;
};

// The media engine as the player page sees it: one instance per page. Every operation is a
// coroutine that completes when the engine has answered and throws EngineError on refusal.
// The engine's observed state is cached here, in one place, and announced through signals;
// the playing and buffering flags are delivered only when they change.
class Engine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(double position READ positionSeconds NOTIFY positionChanged)
    Q_PROPERTY(double duration READ durationSeconds NOTIFY durationChanged)
    Q_PROPERTY(double cacheTime READ cacheTimeSeconds NOTIFY cacheTimeChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString subText READ subText NOTIFY subTextChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoSizeChanged)

public:
    // Transport failures without an HTTP status.
    static constexpr int kNoConnection = 0;          // refused, reset, timed out, unreachable
    static constexpr int kCertificateRefused = -2;   // the server's certificate did not verify
    static constexpr int kHostNotFound = -3;         // the server's name did not resolve

    explicit Engine(QObject *parent = nullptr) : QObject(parent) {}

    // Loads one address with the given request header lines ("Name: value") for that file only,
    // then unpauses. Completes once the engine has taken the file; a failure to connect comes
    // later as error notifications. A live stream is opened for the quickest first picture.
    // `startSeconds`: where the file starts playing (a file reopened where it stopped).
    virtual QCoro::Task<void> open(QString url, QStringList headerLines, bool live,
                                   std::optional<double> startSeconds = std::nullopt) = 0;
    virtual QCoro::Task<void> setVolume(double volume) = 0; // 0 to 100
    virtual QCoro::Task<void> seek(double seconds) = 0;     // absolute
    virtual QCoro::Task<void> setPaused(bool paused) = 0;
    // "auto", "no" or a track identifier.
    virtual QCoro::Task<void> selectAudio(QString id) = 0;
    virtual QCoro::Task<void> selectSubtitle(QString id) = 0;
    // Loads an external subtitle file and selects it.
    virtual QCoro::Task<void> addSubtitle(QString url, QString title, QString language) = 0;
    // The time-shift buffer for the live streams opened from now on.
    virtual void setLiveBuffer(LiveBufferConfig config) { m_liveBufferConfig = std::move(config); }
    // Records the stream playing, packets as received (no re-encoding), into `path` from now
    // on, on the connection that plays it; an empty path stops the recording. False when the
    // engine cannot.
    virtual QCoro::Task<bool> setStreamRecord(QString path)
    {
        Q_UNUSED(path);
        co_return false;
    }
    // Stops playback and lets the engine go; no notification arrives afterwards. Idempotent.
    virtual void release() = 0;

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    std::optional<double> position() const { return m_position; }
    std::optional<double> duration() const { return m_duration; }
    std::optional<double> cacheTime() const { return m_cacheTime; }
    double volume() const { return m_volume; }
    QString subText() const { return m_subText; }
    QList<EngineTrack> audioTracks() const { return m_audioTracks; }
    QList<EngineTrack> subtitleTracks() const { return m_subtitleTracks; }
    bool isReleased() const { return m_released; }
    const LiveBufferConfig &liveBufferConfig() const { return m_liveBufferConfig; }
    const LiveBufferState &liveBuffer() const { return m_liveBuffer; }
    // The picture's display size; 0 while unknown.
    int videoWidth() const { return m_videoWidth; }
    int videoHeight() const { return m_videoHeight; }

    // Blanks the subtitle on screen until the engine reports the next one.
    void clearSubtitleText() { updateSubText(QString()); }

    // For the views: unknown values read as 0.
    double positionSeconds() const { return m_position.value_or(0.0); }
    double durationSeconds() const { return m_duration.value_or(0.0); }
    double cacheTimeSeconds() const { return m_cacheTime.value_or(0.0); }

signals:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void errorMessage(const QString &text);
    // The request for the stream failed: the HTTP status the server answered, or one of the
    // k... values below when there was none. Comes before the error notification it explains.
    void transportFailure(int httpStatus);
    // The file last opened has played to the end of what it could read (its end, or the point
    // where its connection ended).
    void endReached();
    void positionChanged();
    void durationChanged();
    void cacheTimeChanged();
    void volumeChanged();
    void subTextChanged();
    void tracksChanged();
    void videoSizeChanged();
    // The first picture of the file last opened is on screen.
    void firstPictureShown();
    // A picture is on screen again after a seek or the start of a file.
    void pictureRestarted();
    void liveBufferChanged();

protected:
    // The one place where observed state changes; nothing is announced after release.
    void updatePlaying(bool value);
    void updateBuffering(bool value);
    void reportError(const QString &text);
    void reportTransportFailure(int httpStatus);
    void reportEndReached();
    void updatePosition(std::optional<double> value);
    void updateDuration(std::optional<double> value);
    void updateCacheTime(std::optional<double> value);
    void updateVolume(double value);
    void updateSubText(const QString &value);
    void updateTracks(QList<EngineTrack> audio, QList<EngineTrack> subtitles);
    void updateVideoSize(int width, int height);
    void updateLiveBuffer(LiveBufferState state);
    void markReleased() { m_released = true; }

private:
    bool m_released = false;
    bool m_playing = false;
    bool m_buffering = true;
    std::optional<double> m_position;
    std::optional<double> m_duration;
    std::optional<double> m_cacheTime;
    double m_volume = 100.0;
    QString m_subText;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    QList<EngineTrack> m_audioTracks;
    QList<EngineTrack> m_subtitleTracks;
    LiveBufferConfig m_liveBufferConfig;
    LiveBufferState m_liveBuffer;
};

} // namespace tiravond
