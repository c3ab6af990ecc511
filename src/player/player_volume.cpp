/*
 * Volume changes all end in apply(), which stores the level and signals it before awaiting the
 * engine. set() and toggleMute() pass a refusal to their caller, while change() and
 * toggleMuteFrom() start the work and ignore it.
 */
#include "player/player_volume.h"

#include "player/engine.h"

#include "core/guarded_task.h"

#include <algorithm>

namespace tiravond {

PlayerVolume::PlayerVolume(Engine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
}

QCoro::Task<void> PlayerVolume::set(double volume)
{
    const double value = std::clamp(volume, 0.0, 100.0);
    m_mutedByButton = false;
    m_muted = value == 0.0;
    co_await apply(value);
}

QCoro::Task<void> PlayerVolume::toggleMute()
{
    // The page may destroy this object while the engine answers, so members are touched afterwards
    // only if it still exists.
    QPointer<PlayerVolume> self(this);
    if (m_muted) {
        m_mutedByButton = false;
        co_await apply(m_beforeMute > 0 ? m_beforeMute : 100);
        if (self)
            m_muted = false;
    } else {
        m_beforeMute = m_level > 0 ? m_level : 100;
        m_mutedByButton = true;
        co_await apply(0);
        if (self)
            m_muted = true;
    }
    if (self)
        emit changed();
}

void PlayerVolume::toggleMuteFrom(double playing)
{
    double level = 100;
    // Playing 60 keeps 60 and mutes; the next press, at 0, restores 60. After set(0) the press
    // gives 100.
    if (playing > 0) {
        m_beforeMute = playing;
        level = 0;
    } else if (m_mutedByButton) {
        level = m_beforeMute;
    }
    m_mutedByButton = level == 0;
    m_muted = level == 0;
    startGuarded(apply(level), this, ignoreFailure("Muting")); // a refusal changes nothing
}

void PlayerVolume::change(double volume)
{
    startGuarded(set(volume), this, ignoreFailure("Changing the volume"));
}

QCoro::Task<void> PlayerVolume::apply(double level)
{
    m_level = level;
    emit changed();
    if (m_engine)
        co_await m_engine->setVolume(level);
}

} // namespace tiravond
