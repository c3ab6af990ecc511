#include "demo_live.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <memory>

namespace tiravond::demo {

namespace {

// What a server has ready when a client joins; the rest comes as it is "broadcast".
constexpr qint64 kBurstMs = 500;
constexpr int kPieceMs = 40;
constexpr qint64 kLargestPiece = 256 * 1024;

struct LiveState {
    QFile file;
    qint64 size = 0;
    double bytesPerMs = 0;
    qint64 position = 0; // in the file, packet-aligned
    qint64 sent = 0;
    QElapsedTimer clock;

    // The next `bytes` of the loop, wrapping at the file's end.
    QByteArray read(qint64 bytes)
    {
        QByteArray out;
        out.reserve(bytes);
        while (bytes > 0) {
            if (position >= size)
                position = 0;
            file.seek(position);
            const QByteArray piece = file.read(std::min(bytes, size - position));
            if (piece.isEmpty())
                break;
            out += piece;
            position += piece.size();
            bytes -= piece.size();
        }
        return out;
    }
};

} // namespace

loopback::Response liveStream(const QString &path, int seconds, qint64 phaseMs)
{
    auto state = std::make_shared<LiveState>();
    state->file.setFileName(path);
    if (seconds <= 0 || !state->file.open(QIODevice::ReadOnly))
        return loopback::Response::text(404, "no such stream\n");
    state->size = state->file.size() / kTsPacket * kTsPacket;
    if (state->size == 0)
        return loopback::Response::text(404, "no such stream\n");
    const qint64 loopMs = qint64(seconds) * 1000;
    state->bytesPerMs = double(state->size) / double(loopMs);
    const qint64 now = (QDateTime::currentMSecsSinceEpoch() + phaseMs) % loopMs;
    state->position = qint64(double(now) * state->bytesPerMs) / kTsPacket * kTsPacket;
    state->clock.start();

    loopback::Response response;
    response.headers.emplaceBack("Content-Type", "video/mp2t");
    response.chunkPauseMs = kPieceMs;
    response.producer = [state] {
        // Whole packets, at least one per piece (an empty piece would end the stream).
        const double due = double(kBurstMs + state->clock.elapsed()) * state->bytesPerMs;
        qint64 bytes = std::clamp<qint64>(qint64(due) - state->sent, kTsPacket, kLargestPiece);
        bytes = bytes / kTsPacket * kTsPacket;
        const QByteArray piece = state->read(bytes);
        state->sent += piece.size();
        return piece;
    };
    return response;
}

} // namespace tiravond::demo
