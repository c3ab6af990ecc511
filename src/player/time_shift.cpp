/*
 * Turns the engine's buffer limits and position, all in seconds, into what the live bar shows, and
 * turns the bar's requests into engine seeks. Nothing is cached: each getter reads the engine
 * again, and both engine signals are forwarded as changed(). Without a usable buffer the getters
 * report the live edge and the seeks do nothing. Seeks all pass through seekTo(), which drops them
 * when the shown hook says no.
 */
#include "player/time_shift.h"

#include "core/guarded_task.h"
#include "player/engine.h"

#include <algorithm>
#include <cmath>

namespace tiravond {

TimeShift::TimeShift(Engine *engine, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_hooks(std::move(hooks))
{
    if (m_engine) {
        connect(m_engine, &Engine::liveBufferChanged, this, &TimeShift::changed);
        connect(m_engine, &Engine::positionChanged, this, &TimeShift::changed);
    }
}

// An empty buffer, with its end equal to its start, does not count, so positionFraction() never
// divides by zero. The other methods read the two limits only after this check.
bool TimeShift::available() const
{
    if (!m_engine || !m_engine->liveBufferConfig().enabled())
        return false;
    const LiveBufferState &buffer = m_engine->liveBuffer();
    return buffer.start && buffer.end && *buffer.end > *buffer.start;
}

double TimeShift::behindSeconds() const
{
    if (!available() || !m_engine->position())
        return 0.0;
    return std::max(0.0, *m_engine->liveBuffer().end - *m_engine->position());
}

double TimeShift::positionFraction() const
{
    if (!available())
        return 1.0;
    const LiveBufferState &buffer = m_engine->liveBuffer();
    const double length = *buffer.end - *buffer.start;
    // An unknown position counts as the live edge.
    const double at = m_engine->position().value_or(*buffer.end) - *buffer.start;
    return std::clamp(at / length, 0.0, 1.0);
}

QString TimeShift::behindFormat(double seconds)
{
    // Rounded to whole seconds first: 252.4 gives 252 and "-04:12", 3725 gives "-1:02:05".
    const qint64 total = qint64(std::llround(std::max(0.0, seconds)));
    const qint64 h = total / 3600;
    const qint64 m = total / 60 % 60;
    const qint64 s = total % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h > 0)
        return QStringLiteral("-%1:%2:%3").arg(h).arg(two(m), two(s));
    return QStringLiteral("-%1:%2").arg(two(m), two(s));
}

QString TimeShift::behindText() const
{
    return atLive() ? QString() : behindFormat(behindSeconds());
}

QString TimeShift::spanText() const
{
    if (!available())
        return {};
    const LiveBufferState &buffer = m_engine->liveBuffer();
    return behindFormat(*buffer.end - *buffer.start);
}

QCoro::Task<bool> TimeShift::seekBy(Millis delta)
{
    if (!available() || !m_engine->position())
        co_return false;
    // A copy, so the limits stay the same while the hook runs.
    const LiveBufferState buffer = m_engine->liveBuffer();
    const double target = *m_engine->position() + double(delta.count()) / 1000.0;
    // With a buffer from 100 to 400 and the position at 130, a step of -60 s aims at 70, and the
    // hook is asked for 330 s behind live. If it declines, the seek stops at 100.
    if (target < *buffer.start && m_hooks.beforeBuffer && m_hooks.beforeBuffer(*buffer.end - target))
        co_return true;
    // In a buffer shorter than the guard, the end less the guard lies before the start; the
    // maximum keeps the clamp's bounds in order.
    const double last = std::max(*buffer.start, *buffer.end - kEdgeGuardSeconds);
    co_await seekTo(std::clamp(target, *buffer.start, last));
    co_return true;
}

void TimeShift::goLive()
{
    if (!available())
        return;
    if (!atLive())
        startGuarded(seekTo(*m_engine->liveBuffer().end - kEdgeGuardSeconds), this,
                     ignoreFailure("Returning to the live edge"));
    // Called even when already at live, so a channel paused there resumes; it does not wait for
    // the seek.
    if (m_hooks.play)
        m_hooks.play();
}

void TimeShift::seekToFraction(double fraction)
{
    if (!available())
        return;
    const LiveBufferState &buffer = m_engine->liveBuffer();
    const double last = std::max(*buffer.start, *buffer.end - kEdgeGuardSeconds);
    const double target = *buffer.start + std::clamp(fraction, 0.0, 1.0) * (*buffer.end - *buffer.start);
    // On a buffer from 100 to 400, a fraction of 1 aims at 400 and is held to 399.
    startGuarded(seekTo(std::min(target, last)), this, ignoreFailure("Seeking in the live buffer"));
}

QCoro::Task<void> TimeShift::seekTo(double seconds)
{
    QPointer<Engine> engine = m_engine;
    if (!engine || (m_hooks.shown && !m_hooks.shown()))
        co_return;
    co_await engine->seek(seconds);
}

} // namespace tiravond
