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
constexpr qint64 kClockHz = 90000;
constexpr quint64 kTimestampMask = (quint64(1) << 33) - 1;

// The 33-bit 90 kHz timestamp in a PES header's five bytes, and back (marker bits kept).
quint64 readTimestamp(const uchar *p)
{
    return (quint64(p[0] >> 1) & 7) << 30 | quint64(p[1]) << 22 | quint64(p[2] >> 1) << 15 | quint64(p[3]) << 7
        | quint64(p[4] >> 1);
}

void writeTimestamp(uchar *p, quint64 value)
{
    p[0] = uchar((p[0] & 0xF1) | ((value >> 29) & 0x0E));
    p[1] = uchar(value >> 22);
    p[2] = uchar((p[2] & 0x01) | ((value >> 14) & 0xFE));
    p[3] = uchar(value >> 7);
    p[4] = uchar((p[4] & 0x01) | ((value << 1) & 0xFE));
}

// Moves every clock reference and time stamp of the transport packets in `data` on by `ticks`,
// so a loop played again continues the time line instead of jumping back, as a channel's does.
void shiftTimestamps(QByteArray &data, quint64 ticks)
{
    if (ticks == 0)
        return;
    auto *bytes = reinterpret_cast<uchar *>(data.data());
    for (qsizetype at = 0; at + kTsPacket <= data.size(); at += kTsPacket) {
        uchar *packet = bytes + at;
        if (packet[0] != 0x47)
            continue;
        const bool unitStart = packet[1] & 0x40;
        const int control = (packet[3] >> 4) & 3;
        int payload = 4;
        if (control & 2) {
            const int length = packet[4];
            if (length > 0 && (packet[5] & 0x10) && length >= 7) {
                uchar *pcr = packet + 6;
                quint64 base = quint64(pcr[0]) << 25 | quint64(pcr[1]) << 17 | quint64(pcr[2]) << 9
                    | quint64(pcr[3]) << 1 | quint64(pcr[4] >> 7);
                base = (base + ticks) & kTimestampMask;
                pcr[0] = uchar(base >> 25);
                pcr[1] = uchar(base >> 17);
                pcr[2] = uchar(base >> 9);
                pcr[3] = uchar(base >> 1);
                pcr[4] = uchar((pcr[4] & 0x7F) | ((base & 1) << 7));
            }
            payload = 5 + length;
        }
        if (!unitStart || !(control & 1) || payload + 19 > kTsPacket)
            continue;
        uchar *pes = packet + payload;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
            continue;
        const int flags = pes[7] >> 6;
        if (flags & 2)
            writeTimestamp(pes + 9, (readTimestamp(pes + 9) + ticks) & kTimestampMask);
        if (flags == 3)
            writeTimestamp(pes + 14, (readTimestamp(pes + 14) + ticks) & kTimestampMask);
    }
}

// Loops counted from the provider's start, so time stamps stay far from their wrap.
qint64 firstLoopSeen(qint64 loop)
{
    static const qint64 first = loop;
    return first;
}

struct LiveState {
    QFile file;
    qint64 size = 0;
    double bytesPerMs = 0;
    qint64 position = 0; // in the file, packet-aligned
    qint64 sent = 0;
    quint64 loopTicks = 0; // one pass of the file on the 90 kHz clock
    qint64 loop = 0;       // passes since the provider started
    QElapsedTimer clock;

    // The next `bytes` of the loop, wrapping at the file's end.
    QByteArray read(qint64 bytes)
    {
        QByteArray out;
        out.reserve(bytes);
        while (bytes > 0) {
            if (position >= size) {
                position = 0;
                ++loop;
            }
            file.seek(position);
            QByteArray piece = file.read(std::min(bytes, size - position));
            if (piece.isEmpty())
                break;
            shiftTimestamps(piece, quint64(loop) * loopTicks);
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
    const qint64 wall = QDateTime::currentMSecsSinceEpoch() + phaseMs;
    const qint64 now = wall % loopMs;
    state->loopTicks = quint64(seconds) * kClockHz;
    // Every channel's time line starts at the provider's start and runs on with the wall clock,
    // across reconnections.
    state->loop = wall / loopMs - firstLoopSeen(QDateTime::currentMSecsSinceEpoch() / loopMs) + 1;
    state->loop = std::max<qint64>(state->loop, 0);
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
