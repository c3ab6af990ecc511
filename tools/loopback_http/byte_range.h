#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tiravond::loopback {

// What a Range header asks of a body of known length.
struct ByteRange {
    enum class Kind {
        Whole,         // no usable range: the body is sent whole with 200
        Part,          // first..last (inclusive) is sent with 206
        Unsatisfiable, // nothing of the body lies in the range: 416
    };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1;

    qint64 size() const { return last - first + 1; }
    // The Content-Range value: "bytes a-b/N" for a part, "bytes */N" when unsatisfiable,
    // empty for the whole body.
    QByteArray contentRange(qint64 total) const;
};

// Reads one "bytes=a-b", "bytes=a-" (open) or "bytes=-n" (the last n bytes) against a body of
// `total` bytes. An end past the body is cut to its last byte; a start at or past the end, and
// "bytes=-0", are unsatisfiable. Anything else (no header, several ranges, another unit, an
// inverted range) gives the whole body, as a server that ignores the header would.
ByteRange parseByteRange(const QByteArray &header, qint64 total);

} // namespace tiravond::loopback
