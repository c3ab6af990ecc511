#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace tiravond {

class Engine;

// The page's one volume and mute state, for every control that changes the volume: the live
// controls' slider and mute button, the movie bar's slider, button, wheel and drag, and the
// full-screen keys. It holds the volume last set, whether that is a mute, and the volume a
// mute keeps to restore; the engine is told every change. Each open sets the engine back to
// its own volume (the session's) without changing this state.
class PlayerVolume : public QObject {
    Q_OBJECT

public:
    static constexpr double kStep = 5.0; // a wheel step, a drag movement, a volume key

    explicit PlayerVolume(Engine *engine, QObject *parent = nullptr);

    double level() const { return m_level; }
    bool muted() const { return m_muted; }

    // A new volume, clamped to 0 to 100; muted exactly at 0. Throws the engine's refusal.
    QCoro::Task<void> set(double volume);
    // The same for the movie bar, whose refusals change nothing on screen: it shows the
    // engine's volume.
    void change(double volume);
    // The live controls' mute button: mutes, or restores the volume the last mute kept (100
    // when it kept none). Throws the engine's refusal.
    QCoro::Task<void> toggleMute();
    // The movie bar's volume button, given what the engine plays: mutes when that is above 0;
    // at 0, restores the volume its mute kept, unless the volume changed since (then 100).
    void toggleMuteFrom(double playing);

signals:
    void changed();

private:
    // The level and mute change now; the engine follows.
    QCoro::Task<void> apply(double level);

    const QPointer<Engine> m_engine;
    double m_level = 100;
    bool m_muted = false;
    double m_beforeMute = 100;
    // The volume is 0 by a mute and nothing changed it since.
    bool m_mutedByButton = false;
};

} // namespace tiravond
