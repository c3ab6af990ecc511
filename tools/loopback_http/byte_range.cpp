/*
 * Reads an HTTP Range header against a body of known length and writes the matching Content-Range
 * value. A header that is malformed or of another unit gives a default range, while a well-formed
 * one that lies outside the body is reported as unsatisfiable.
 */
#include "byte_range.h"

#include <optional>

namespace tiravond::loopback {

namespace {

// Empty text passes too, since either end of a range may be left out. The caller refuses the case
// where both are.
bool allDigits(const QByteArray &text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A position of a range; nullopt when it does not fit in 64 bits (it is past any body).
std::optional<qint64> positionOf(const QByteArray &digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QByteArray ByteRange::contentRange(qint64 total) const
{
    switch (kind) {
    case Kind::Part:
        return "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(total);
    case Kind::Unsatisfiable:
        return "bytes */" + QByteArray::number(total);
    case Kind::Whole:
        break;
    }
    return {};
}

ByteRange parseByteRange(const QByteArray &header, qint64 total)
{
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes="))
        return {};
    const QByteArray bounds = value.mid(6);
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0)
        return {};
    const QByteArray from = bounds.left(dash);
    const QByteArray to = bounds.mid(dash + 1);
    // A list such as "0-1,5-6" fails here, because the comma ends up in the second half.
    if (!allDigits(from) || !allDigits(to) || (from.isEmpty() && to.isEmpty()))
        return {};

    ByteRange range;
    if (from.isEmpty()) { // the last n bytes
        const std::optional<qint64> n = positionOf(to);
        if (n == 0 || total <= 0)
            return {ByteRange::Kind::Unsatisfiable};
        // For 1000 bytes, "-300" gives 700 to 999. A count above the total, or too big for 64
        // bits, gives the whole body.
        range.first = n ? qMax<qint64>(0, total - *n) : 0;
        range.last = total - 1;
    } else {
        const std::optional<qint64> start = positionOf(from);
        if (!start || *start >= total)
            return {ByteRange::Kind::Unsatisfiable};
        const std::optional<qint64> end = to.isEmpty() ? std::nullopt : positionOf(to);
        range.first = *start;
        // The end is inclusive and capped: "200-5000" of 1000 bytes becomes 200 to 999.
        range.last = end ? qMin(*end, total - 1) : total - 1;
        if (range.first > range.last) // inverted: ignored
            return {};
    }
    range.kind = ByteRange::Kind::Part;
    return range;
}

} // namespace tiravond::loopback
