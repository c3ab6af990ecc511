#pragma once

#include "core/models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tiravond {

class Engine;

// Pause and rewind of a live channel: what the stream's time-shift buffer holds and where the
// position is in it (the bar from the buffer's start to the live edge, "-04:12" behind live),
// seeks inside it and the jump back to the live edge. A channel with catch-up goes further
// back than the buffer through its catch-up programmes (a hook of the page's guide).
class TimeShift : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player page")
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool atLive READ atLive NOTIFY changed)
    // 0..1 from the buffer's start to the live edge.
    Q_PROPERTY(double positionFraction READ positionFraction NOTIFY changed)
    Q_PROPERTY(QString behindText READ behindText NOTIFY changed)
    Q_PROPERTY(QString spanText READ spanText NOTIFY changed)

public:
    // Within this of the live edge, the position is live (the engine plays a moment behind
    // what it has received).
    static constexpr double kLiveSlackSeconds = 3.0;
    // LIVE and a seek forward to the edge stop this short of it, where there is a picture to show.
    static constexpr double kEdgeGuardSeconds = 1.0;

    struct Hooks {
        std::function<bool()> shown;
        // A seek to this many seconds behind the live edge, past the buffer's start: true
        // when catch-up takes it.
        std::function<bool(double)> beforeBuffer;
        // Playback resumes (LIVE while paused).
        std::function<void()> play;
    };

    TimeShift(Engine *engine, Hooks hooks, QObject *parent = nullptr);

    bool available() const;
    bool atLive() const { return behindSeconds() < kLiveSlackSeconds; }
    double behindSeconds() const;
    double positionFraction() const;
    // "-04:12" behind the live edge; empty at live.
    QString behindText() const;
    // How far back the buffer goes: "-12:40".
    QString spanText() const;

    // A relative seek inside the buffer, clamped to it. False when there is no buffer.
    QCoro::Task<bool> seekBy(Millis delta);
    // To the live edge, playing.
    Q_INVOKABLE void goLive();
    // To a point of the bar, 0..1.
    Q_INVOKABLE void seekToFraction(double fraction);

    // "-4:12" as minutes and seconds behind, hours first from one hour on.
    static QString behindFormat(double seconds);

signals:
    void changed();

private:
    QCoro::Task<void> seekTo(double seconds);

    QPointer<Engine> m_engine;
    const Hooks m_hooks;
};

} // namespace tiravond
