#pragma once

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace simdjson::dom {
class object;
class parser;
} // namespace simdjson::dom

namespace tiravond {

// How many records a catalog of totalBytes holds, judged from its first seenBytes, which held
// seenRecords: with a little room to spare, and at most `most`. Sizes a list once instead of
// letting it double, each doubling a copy of every item so far.
inline std::int64_t expectedRecords(std::int64_t seenRecords, std::int64_t seenBytes, std::int64_t totalBytes,
                                    std::int64_t most)
{
    if (seenBytes <= 0)
        return seenRecords;
    const double expected = double(seenRecords) * double(totalBytes) / double(seenBytes) * 1.02 + 16;
    return expected < double(most) ? static_cast<std::int64_t>(expected) : most;
}

// Failure texts of a streamed catalog download.
inline const QString kInvalidCatalogData = QStringLiteral("Provider refresh returned invalid data");
inline const QString kIncompleteCatalogData = QStringLiteral("Provider refresh returned incomplete data");

// Strict UTF-8 check of a byte stream that arrives in pieces: a piece may end inside a
// multi-byte sequence. Rejects overlong forms, surrogates and code points above U+10FFFF.
class Utf8StreamValidator {
public:
    // Checks the next piece. Returns nullopt when it is valid so far, else the offset, relative
    // to this piece, where the first malformed sequence begins: negative when that sequence
    // began in an earlier piece.
    std::optional<std::int64_t> check(const char *data, std::size_t size);
    // True when the stream so far ends inside a multi-byte sequence.
    bool midSequence() const { return m_need > 0; }

private:
    // False when the byte makes the stream malformed; m_sequenceStart then names where.
    bool step(unsigned char byte, std::int64_t offset);

    std::int64_t m_sequenceStart = 0; // first byte of the open sequence, relative to the current piece
    std::int64_t m_lastSize = 0;
    int m_need = 0; // continuation bytes still expected
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};

// The streamed object scanner of a catalog body ("[ {...}, {...}, ... ]"), fed piece by piece.
// It looks for the opening "[", then collects every brace-balanced object (strings and escapes
// respected), parses each on its own with one reused strict DOM parser and hands it to the sink.
// Only the object being collected is buffered. Every structural character is ASCII, so the scan
// works on bytes; the bytes are checked as strict UTF-8 as well, in stream order, so that the
// outcome never depends on where the pieces are split.
//
// A UTF-8 byte-order mark at the very start is read as nothing. A string escape of a lone
// surrogate ("\ud800" without its pair, or a stray "\udc00"), which providers write for a name
// cut in the middle of a character, reads as U+FFFD: the one record keeps the rest of its text
// and the section its other records.
//
// Failures: IptvNetworkException kInvalidCatalogData (something other than white space before
// the "[") and kIncompleteCatalogData (finish() before "[" or inside an object); FormatError for
// malformed UTF-8, an object that is not valid JSON, or an object above maxObjectBytes; and
// whatever the sink throws. After a failure the scanner must not be fed again.
class CatalogStreamScanner {
public:
    using ObjectSink = std::function<void(simdjson::dom::object)>;

    // A provider record is a few kilobytes; this bounds the memory a broken or hostile body can take.
    static constexpr std::size_t kMaxObjectBytes = 32u * 1024u * 1024u;

    explicit CatalogStreamScanner(ObjectSink sink, std::size_t maxObjectBytes = kMaxObjectBytes);
    ~CatalogStreamScanner();
    CatalogStreamScanner(const CatalogStreamScanner &) = delete;
    CatalogStreamScanner &operator=(const CatalogStreamScanner &) = delete;

    void feed(const char *data, std::size_t size);
    // The same for a piece the scanner may write into while it is fed, with room bytes behind
    // data in all: whole objects in it are parsed where they lie (the bytes around them are
    // changed for the parse and put back), with no copy, where the room allows.
    void feed(char *data, std::size_t size, std::size_t room);
    // A piece that holds only whole objects, beginning with the "[" of the catalog or with the
    // "," after an earlier piece's last object and perhaps ending with the closing "]" (how
    // catalog files are written, block by block), is parsed in place as one array: no copy and
    // no scan. data needs one more writable byte past size, then SIMDJSON_PADDING more.
    // Returns false, with nothing done and data as it was, for a piece of any other shape or
    // with any fault; feed() then takes it and reports the fault as usual.
    bool feedWholeObjects(char *data, std::size_t size);
    // The body has ended.
    void finish();

    bool started() const { return m_started; }
    int depth() const { return m_depth; }
    std::size_t objectCount() const { return m_objects; }

private:
    // The plain way: the piece checked as UTF-8, then scanned byte by byte.
    void scanChecked(const char *data, std::size_t size);
    // Where the first object that completes in [p, end) ends, found without changing the
    // scan's state; nullptr when none does or the catalog has not begun as one.
    const char *firstObjectEnd(const char *p, const char *end);
    // The run of whole objects from p (between objects: white space, then ",") up to the last
    // "}" before end, parsed as one array without the scan; returns its end, or nullptr with
    // nothing done when the run is not whole objects only or has any fault.
    const char *parseRun(const char *p, const char *end);
    void scan(const char *p, const char *end);
    const char *scanObject(const char *p, const char *end);
    void keep(const char *from, const char *to);
    void checkSize(std::size_t size) const;
    void parseObject(const char *data, std::size_t size);
    // How many bytes at the start of this piece belong to a byte-order mark opening the stream.
    std::size_t byteOrderMark(const char *data, std::size_t size);
    // Whole objects of the current piece wait here and are parsed together as one array: one
    // parse of many small records costs far less than a parse of each.
    void batch(const char *from, const char *to);
    void flushBatch();
    const char *padded(const char *data, std::size_t size);

    ObjectSink m_sink;
    std::size_t m_maxObjectBytes;
    std::unique_ptr<simdjson::dom::parser> m_parser;
    Utf8StreamValidator m_utf8;

    bool m_started = false;
    // Bytes of a byte-order mark seen at the stream's start; kBomDone once the start is past.
    static constexpr int kBomDone = 3;
    int m_bomAt = 0;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    std::size_t m_objects = 0;

    // The object being collected, with zeroed padding behind it for the parser.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferSize = 0;
    std::size_t m_bufferCapacity = 0;

    // The batch: spans of whole objects inside the piece being scanned, only ", " between them.
    static constexpr std::size_t kMaxBatchBytes = 256u * 1024u;
    std::vector<std::pair<const char *, const char *>> m_batch;
    std::vector<char> m_batchText; // "[" + the objects + "]" and zeroed padding
    std::vector<char> m_repaired;  // an object with its lone surrogates replaced, and padding
    // The writable piece being fed, when it is one: [m_writable, m_writableEnd) may be changed.
    char *m_writable = nullptr;
    const char *m_writableEnd = nullptr;
    bool flushBatchInPlace();
};

// The one loop of every catalog that arrives in pieces (a download's body, a protected file's
// blocks): each piece is scanned and its records written as rows of a compact catalog; once
// enough records are held, the rows are sized once for the whole catalog (expectedRecords)
// instead of growing by doubling; and it tells when its work has held the event loop for a
// while. Giving the loop its turn is the caller's: a coroutine wait, then restartBusy().
class CatalogItemsAssembler {
public:
    // Writes one record as a row (set the fields, commit) or leaves it out (commits nothing).
    using RowMapper = std::function<void(simdjson::dom::object, CompactCatalog::Builder &)>;
    // How the rows are sized: for a catalog of totalBytes (unknown when 0 or less: never sized),
    // once at least afterRecords records are held, and never for more than mostRecords.
    struct Sizing {
        std::int64_t totalBytes = 0;
        std::int64_t afterRecords = 1;
        std::int64_t mostRecords = 0;
    };

    CatalogItemsAssembler(MediaKind kind, RowMapper mapper, Sizing sizing, std::int64_t busyLimitMs);

    // Scans and maps the records of the next piece. Throws as the scanner does, and whatever
    // the mapper throws.
    void feed(const char *data, std::size_t size);
    // The same for a writable piece with room bytes behind data (CatalogStreamScanner::feed).
    void feed(char *data, std::size_t size, std::size_t room);
    // The same for a piece that may be whole objects (CatalogStreamScanner::feedWholeObjects:
    // data needs one more writable byte and the parser's padding past size).
    void feedBlock(char *data, std::size_t size);
    // The catalog has ended; throws as the scanner does.
    void finish() { m_scanner.finish(); }

    // The work since the event loop last had a turn has reached the busy limit.
    bool turnDue() const { return m_busy.elapsed() >= m_busyLimitMs; }
    // The event loop has had a turn, or the caller waited for more: the busy time starts anew.
    void restartBusy() { m_busy.restart(); }

    // The opening "[" has been seen.
    bool started() const { return m_scanner.started(); }
    CompactCatalog::Row size() const { return m_builder.size(); }
    // Rows the catalog has room for.
    std::size_t capacity() const { return m_builder.capacity(); }
    // The catalog of the rows so far (after finish(): the whole catalog).
    CatalogPtr take() { return m_builder.finish(); }

private:
    void sizeOnce();

    RowMapper m_mapper;
    Sizing m_sizing;
    std::int64_t m_busyLimitMs;
    CompactCatalog::Builder m_builder;
    CatalogStreamScanner m_scanner;
    std::int64_t m_received = 0;
    bool m_sized = false;
    QElapsedTimer m_busy;
};

} // namespace tiravond
