/*
 * Runs each engine operation as a coroutine that logs its arguments, waits in answer(), then
 * throws or finishes, in some cases reporting new state through the base class. The log holds a
 * call as soon as it is made, even one that later fails. After the wait, members may be touched
 * only once answer() has returned true.
 */
#include "support/fake_engine.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace tiravond::test {

namespace {
[[noreturn]] void refuse(const QString &what)
{
    throw EngineError(-1, what);
}
} // namespace

QCoro::Task<bool> FakeEngine::answer()
{
    // Lives in the coroutine frame, so it can be read after the wait even if the engine was
    // destroyed.
    QPointer<FakeEngine> self(this);
    const auto delay = replyDelay;
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
    co_return self && !self->isReleased();
}

QCoro::Task<void> FakeEngine::open(QString url, QStringList headerLines, bool live, std::optional<double> startSeconds)
{
    // As the real engine: what an earlier open played is being replaced. (A first open keeps
    // the state a test has set up.)
    if (!opens.isEmpty()) {
        // Precedes the wait, so a refused reopen has already reset both states.
        updatePlaying(false);
        updateBuffering(true);
    }
    opens.append({url, headerLines, live, startSeconds});
    const bool alive = co_await answer();
    if (!alive)
        refuse(QStringLiteral("released"));
    if (failingOpens.contains(url))
        refuse(QStringLiteral("open refused"));
    if (lateDuration) {
        // Counted from the end of the reply delay: with replyDelay 50 ms and `after` 100 ms, about
        // 150 ms after the call. Destroying the engine cancels it.
        QTimer::singleShot(lateDuration->after, this, [this, seconds = lateDuration->seconds] {
            if (!isReleased())
                updateDuration(seconds);
        });
    }
}

QCoro::Task<void> FakeEngine::setVolume(double volume)
{
    volumes.append(volume);
    const bool alive = co_await answer();
    if (!alive)
        refuse(QStringLiteral("released"));
    updateVolume(volume);
}

QCoro::Task<void> FakeEngine::seek(double seconds)
{
    seeks.append(seconds);
    const bool alive = co_await answer();
    if (!alive)
        refuse(QStringLiteral("released"));
    updatePosition(seconds);
}

QCoro::Task<void> FakeEngine::setPaused(bool paused)
{
    // Only logged: the playing state does not follow, so a test reports it with setPlaying().
    pauses.append(paused);
    const bool alive = co_await answer();
    if (!alive)
        refuse(QStringLiteral("released"));
}

QCoro::Task<void> FakeEngine::selectAudio(QString id)
{
    audioSelections.append(id);
    const bool alive = co_await answer();
    // `alive` comes first so that failSelections is not read from a destroyed engine.
    if (!alive || failSelections)
        refuse(QStringLiteral("aid refused"));
}

QCoro::Task<void> FakeEngine::selectSubtitle(QString id)
{
    subtitleSelections.append(id);
    const bool alive = co_await answer();
    if (!alive || failSelections)
        refuse(QStringLiteral("sid refused"));
}

QCoro::Task<void> FakeEngine::addSubtitle(QString url, QString title, QString language)
{
    subtitleAdds.append({url, title, language});
    const bool alive = co_await answer();
    if (!alive || failSelections)
        refuse(QStringLiteral("sub-add refused"));
}

} // namespace tiravond::test
