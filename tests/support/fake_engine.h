#pragma once

#include "player/engine.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tiravond::test {

// An engine for the player's logic tests: records every operation, answers after an optional
// delay, fails the opens and selections it is told to, and lets the test drive the
// notifications and the observed state.
class FakeEngine : public Engine {
    Q_OBJECT
public:
    struct OpenCall {
        QString url;
        QStringList headers;
        bool live = false;
        std::optional<double> start;
    };
    struct SubtitleAdd {
        QString url;
        QString title;
        QString language;
    };

    explicit FakeEngine(QObject *parent = nullptr) : Engine(parent) {}

    QCoro::Task<void> open(QString url, QStringList headerLines, bool live,
                           std::optional<double> startSeconds = std::nullopt) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> seek(double seconds) override;
    QCoro::Task<void> setPaused(bool paused) override;
    QCoro::Task<void> selectAudio(QString id) override;
    QCoro::Task<void> selectSubtitle(QString id) override;
    QCoro::Task<void> addSubtitle(QString url, QString title, QString language) override;
    void release() override { markReleased(); ++releaseCount; }

    // --- what the page did
    QList<OpenCall> opens;
    QList<double> volumes;
    QList<double> seeks;
    QList<bool> pauses;
    QStringList audioSelections;
    QStringList subtitleSelections;
    QList<SubtitleAdd> subtitleAdds;
    int releaseCount = 0;

    // --- how it answers
    QSet<QString> failingOpens; // addresses whose open throws
    bool failSelections = false;
    std::chrono::milliseconds replyDelay{0};
    // A stream that states its length late: this duration (seconds) is reported this long
    // after each open completes.
    struct LateDuration {
        std::chrono::milliseconds after;
        double seconds;
    };
    std::optional<LateDuration> lateDuration;

    // --- driving the notifications and state
    void setPlaying(bool value) { updatePlaying(value); }
    void setBuffering(bool value) { updateBuffering(value); }
    void sendError(const QString &text) { reportError(text); }
    void sendTransportFailure(int httpStatus) { reportTransportFailure(httpStatus); }
    void sendEndReached() { reportEndReached(); }
    void setDuration(std::optional<double> seconds) { updateDuration(seconds); }
    void setPosition(std::optional<double> seconds) { updatePosition(seconds); }
    void setCacheTime(std::optional<double> seconds) { updateCacheTime(seconds); }
    void setTracks(QList<EngineTrack> audio, QList<EngineTrack> subtitles)
    {
        updateTracks(std::move(audio), std::move(subtitles));
    }
    void setSubText(const QString &text) { updateSubText(text); }
    void setVideoSize(int width, int height) { updateVideoSize(width, height); }
    // A live stream with a time-shift buffer holding `start` to `end` (seconds).
    void setLiveBufferHeld(double start, double end)
    {
        if (!liveBufferConfig().enabled())
            setLiveBuffer(LiveBufferConfig{QStringLiteral("/nowhere"), Millis(3600000)});
        updateLiveBuffer(LiveBufferState{start, end, 0});
    }

private:
    // Waits replyDelay; false when the engine went away or was released meanwhile.
    QCoro::Task<bool> answer();
};

} // namespace tiravond::test
