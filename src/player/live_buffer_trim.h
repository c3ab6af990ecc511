#pragma once

#include "core/models.h"

#include <QList>

#include <optional>

namespace tiravond {

// Keeps a live stream's disk buffer to its span. The engine appends what it receives to one
// file and never gives space back, and it bounds only the packets' bookkeeping in memory by
// bytes: this follows the stream and says how much of the file's start is behind the span
// (safe to release: nothing can seek there any more) and how many bookkeeping bytes the span
// needs. I/O-free: the engine feeds it what it reads of its cache.
class LiveBufferTrim {
public:
    // Kept before the span and the position playing, for packets the engine writes out of
    // order across its audio and video queues.
    static constexpr double kMarginSeconds = 5.0;
    // The file is released in steps of at least this much.
    static constexpr qint64 kReleaseStep = 64 * 1024;

    explicit LiveBufferTrim(Millis span) : m_span(double(span.count()) / 1000.0) {}

    // What the engine's cache holds now: its live edge and first seekable second (the
    // stream's own seconds), the position playing, the bytes written to its file so far and
    // the bookkeeping bytes in memory.
    struct Observation {
        double edge = 0;
        double seekableStart = 0;
        std::optional<double> position;
        qint64 fileBytes = 0;
        qint64 memoryBytes = 0;
    };
    struct Step {
        // The file's bytes before this offset may be released now (more than last time).
        std::optional<qint64> releaseUpTo;
        // The engine's back-buffer limit that keeps about the span (a change worth making).
        std::optional<qint64> backBytes;
    };
    Step observe(const Observation &observation);

    // The first second the buffer offers: the seekable start, or the span before the edge.
    double start(double edge, double seekableStart) const { return std::max(seekableStart, edge - m_span); }
    qint64 released() const { return m_released; }

private:
    struct Sample {
        double edge;
        qint64 fileBytes;
    };

    const double m_span;
    QList<Sample> m_samples;
    qint64 m_released = 0;
    qint64 m_backBytes = 0;
};

} // namespace tiravond
