#include "player/live_buffer_trim.h"

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// The back-buffer limit is not moved for changes smaller than this share.
constexpr double kBackBytesSlack = 0.1;
constexpr qint64 kLeastBackBytes = 1024 * 1024;
// One sample of the file's growth per this many seconds of stream.
constexpr double kSampleEvery = 0.5;

} // namespace

LiveBufferTrim::Step LiveBufferTrim::observe(const Observation &observation)
{
    Step step;
    // A new stream (a reconnection starts the engine's file afresh) starts the record afresh.
    if (!m_samples.isEmpty() && observation.fileBytes < m_samples.last().fileBytes) {
        m_samples.clear();
        m_released = 0;
    }
    if (m_samples.isEmpty() || observation.edge >= m_samples.last().edge + kSampleEvery)
        m_samples.append({observation.edge, observation.fileBytes});

    // Nothing before this second is read again: the viewer can go back no further than the
    // span, and what the position has yet to play stays.
    double keepFrom = observation.edge - m_span;
    if (observation.position)
        keepFrom = std::min(keepFrom, *observation.position);
    keepFrom -= kMarginSeconds;
    // Everything written before the edge passed keepFrom lies before it in the stream.
    std::optional<qint64> releasable;
    while (m_samples.size() > 1 && m_samples.at(1).edge <= keepFrom) {
        releasable = m_samples.at(1).fileBytes;
        m_samples.removeFirst();
    }
    if (!m_samples.isEmpty() && m_samples.first().edge <= keepFrom)
        releasable = std::max(releasable.value_or(0), m_samples.first().fileBytes);
    if (releasable && *releasable - m_released >= kReleaseStep) {
        m_released = *releasable / kReleaseStep * kReleaseStep;
        step.releaseUpTo = m_released;
    }

    // The bookkeeping grows with the seconds held: enough for the span and the margin.
    const double held = observation.edge - observation.seekableStart;
    if (held >= 1.0 && observation.memoryBytes > 0) {
        const double perSecond = double(observation.memoryBytes) / held;
        const qint64 wanted = std::max(kLeastBackBytes, qint64(std::ceil(perSecond * (m_span + 2 * kMarginSeconds))));
        if (m_backBytes == 0 || std::abs(double(wanted - m_backBytes)) > kBackBytesSlack * double(m_backBytes)) {
            m_backBytes = wanted;
            step.backBytes = wanted;
        }
    }
    return step;
}

} // namespace tiravond
