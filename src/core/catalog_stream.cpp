#include "catalog_stream.h"

#include "core/errors.h"
#include "core/json_util.h"
#include "core/models.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tiravond {

namespace {
// Hands the objects of a batch parsed as one array to the sink, in order; yields how many.
// Elements other than objects are passed over (the batches are made of objects only).
template<typename Sink>
std::size_t handOverObjects(simdjson::dom::array array, const Sink &sink)
{
    std::size_t count = 0;
    for (const simdjson::dom::element item : array) {
        simdjson::dom::object object;
        if (item.get_object().get(object))
            continue;
        ++count;
        sink(object);
    }
    return count;
}

bool hexValue(const char *at, unsigned &value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = at[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return false;
        value = value * 16 + unsigned(digit);
    }
    return true;
}

// Rewrites every "\u" escape of a lone surrogate in text as "\ufffd", which has the same length;
// true when there was one. A pair (high then low) stays as written.
bool replaceLoneSurrogates(char *text, std::size_t size)
{
    const auto escapeAt = [text, size](std::size_t at, unsigned &value) {
        return at + 6 <= size && text[at] == '\\' && text[at + 1] == 'u' && hexValue(text + at + 2, value);
    };
    bool replaced = false;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (text[i] != '\\')
            continue;
        unsigned value = 0;
        if (!escapeAt(i, value)) {
            ++i; // an escape of one character (perhaps a backslash): never the start of another
            continue;
        }
        unsigned low = 0;
        if (value >= 0xD800 && value <= 0xDBFF && escapeAt(i + 6, low) && low >= 0xDC00 && low <= 0xDFFF) {
            i += 11;
            continue;
        }
        if (value >= 0xD800 && value <= 0xDFFF) {
            std::memcpy(text + i, "\\ufffd", 6);
            replaced = true;
        }
        i += 5;
    }
    return replaced;
}
} // namespace

// ---- UTF-8 ----

bool Utf8StreamValidator::step(unsigned char byte, std::int64_t offset)
{
    if (m_need == 0) {
        if (byte < 0x80)
            return true;
        m_sequenceStart = offset;
        m_low = 0x80;
        m_high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            m_need = 1;
        } else if (byte == 0xE0) {
            m_need = 2;
            m_low = 0xA0; // no overlong forms
        } else if ((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE || byte == 0xEF) {
            m_need = 2;
        } else if (byte == 0xED) {
            m_need = 2;
            m_high = 0x9F; // no surrogates
        } else if (byte == 0xF0) {
            m_need = 3;
            m_low = 0x90;
        } else if (byte >= 0xF1 && byte <= 0xF3) {
            m_need = 3;
        } else if (byte == 0xF4) {
            m_need = 3;
            m_high = 0x8F; // nothing above U+10FFFF
        } else {
            return false; // stray continuation byte or a lead byte that UTF-8 never uses
        }
        return true;
    }
    if (byte < m_low || byte > m_high)
        return false;
    m_low = 0x80;
    m_high = 0xBF;
    --m_need;
    return true;
}

std::optional<std::int64_t> Utf8StreamValidator::check(const char *data, std::size_t size)
{
    m_sequenceStart -= m_lastSize;
    m_lastSize = static_cast<std::int64_t>(size);
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);

    // Finish a sequence that the previous piece left open.
    std::size_t i = 0;
    for (; m_need > 0 && i < size; ++i) {
        if (!step(bytes[i], static_cast<std::int64_t>(i)))
            return m_sequenceStart;
    }
    if (i == size)
        return std::nullopt;

    // Leave a trailing incomplete sequence to the byte-wise check so the fast check sees
    // whole characters only.
    std::size_t tail = size;
    for (std::size_t back = 1; back <= 3 && back <= size - i; ++back) {
        const unsigned char byte = bytes[size - back];
        if ((byte & 0xC0) == 0x80)
            continue;
        if (byte >= 0xC0) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (length > back)
                tail = size - back;
        }
        break;
    }
    const std::size_t slowFrom = simdjson::validate_utf8(data + i, tail - i) ? tail : i;
    for (std::size_t j = slowFrom; j < size; ++j) {
        if (!step(bytes[j], static_cast<std::int64_t>(j)))
            return m_sequenceStart;
    }
    return std::nullopt;
}

// ---- Scanner ----

CatalogStreamScanner::CatalogStreamScanner(ObjectSink sink, std::size_t maxObjectBytes)
    : m_sink(std::move(sink)),
      m_maxObjectBytes(maxObjectBytes),
      m_parser(std::make_unique<simdjson::dom::parser>())
{
}

CatalogStreamScanner::~CatalogStreamScanner() = default;

std::size_t CatalogStreamScanner::byteOrderMark(const char *data, std::size_t size)
{
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    std::size_t i = 0;
    for (; m_bomAt < kBomDone && i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) != kMark[m_bomAt]) {
            // Part of a mark and then something else: not white space before the "[".
            if (m_bomAt > 0)
                throw IptvNetworkException(kInvalidCatalogData);
            m_bomAt = kBomDone;
            break;
        }
        ++m_bomAt;
    }
    return i;
}

void CatalogStreamScanner::feed(const char *data, std::size_t size)
{
    if (m_bomAt < kBomDone) {
        const std::size_t mark = byteOrderMark(data, size);
        data += mark;
        size -= mark;
    }
    // Most of a piece is whole objects. The run between the end of its first object and its
    // last "}" is parsed as one array, and when that gives objects only they are exactly the
    // objects the scan would find: the byte-wise scan and the UTF-8 pass (the parser checks
    // UTF-8 as strictly) are spared. The outcome never depends on where a piece is split, so
    // taking it in three parts (lead, run, rest) gives what the piece gives whole.
    const char *p = data;
    const char *const end = data + size;
    if (const char *lead = firstObjectEnd(p, end)) {
        scanChecked(p, std::size_t(lead - p));
        p = lead;
        while (const char *after = parseRun(p, end))
            p = after;
    }
    scanChecked(p, std::size_t(end - p));
}

const char *CatalogStreamScanner::firstObjectEnd(const char *p, const char *end)
{
    struct Saved {
        CatalogStreamScanner *scanner;
        int depth;
        bool inString, escaped;
        ~Saved() { scanner->m_depth = depth, scanner->m_inString = inString, scanner->m_escaped = escaped; }
    } saved{this, m_depth, m_inString, m_escaped};
    if (!m_started) {
        while (p < end && static_cast<unsigned char>(*p) <= 0x20)
            ++p;
        if (p == end || *p != '[')
            return nullptr;
        ++p;
    }
    if (m_depth == 0) {
        const void *brace = std::memchr(p, '{', static_cast<std::size_t>(end - p));
        if (!brace)
            return nullptr;
        p = static_cast<const char *>(brace) + 1;
        m_depth = 1;
        m_inString = false;
        m_escaped = false;
    }
    const char *objectEnd = scanObject(p, end);
    return m_depth == 0 ? objectEnd : nullptr;
}

const char *CatalogStreamScanner::parseRun(const char *p, const char *end)
{
    if (!m_started || m_depth != 0 || m_utf8.midSequence() || !m_batch.empty())
        return nullptr;
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
        ++p;
    if (p == end || *p != ',')
        return nullptr;
    const char *comma = p;
    // A run is at most a batch long, so a large piece takes a few runs.
    const char *runEnd = end - comma > std::ptrdiff_t(kMaxBatchBytes) ? comma + kMaxBatchBytes : end;
    while (runEnd > comma && runEnd[-1] != '}')
        --runEnd;
    // No object of the run can be larger than the run.
    if (runEnd == comma || std::size_t(runEnd - comma) > m_maxObjectBytes)
        return nullptr;

    // "[" in place of the comma, "]" after the last "}", and the parser's padding: in the
    // writable piece when it has the room (put back afterwards), else in a copy.
    constexpr std::size_t kChanged = 1 + simdjson::SIMDJSON_PADDING;
    const std::size_t size = std::size_t(runEnd - comma) + 1;
    char *text = nullptr;
    struct Restore {
        char *first = nullptr;
        char *after = nullptr;
        char firstByte = 0;
        char tail[kChanged] = {};
        ~Restore()
        {
            if (first) {
                *first = firstByte;
                std::memcpy(after, tail, kChanged);
            }
        }
    } restore;
    if (m_writable && comma >= m_writable && runEnd + kChanged <= m_writableEnd) {
        text = const_cast<char *>(comma);
        restore.after = const_cast<char *>(runEnd);
        restore.firstByte = *text;
        std::memcpy(restore.tail, runEnd, kChanged);
        restore.first = text;
    } else {
        if (m_batchText.size() < size + simdjson::SIMDJSON_PADDING)
            m_batchText.resize(size + simdjson::SIMDJSON_PADDING);
        text = m_batchText.data();
        std::memcpy(text, comma, size - 1);
    }
    text[0] = '[';
    text[size - 1] = ']';
    std::memset(text + size, 0, simdjson::SIMDJSON_PADDING);

    simdjson::dom::element element;
    simdjson::dom::array array;
    if (m_parser->parse(text, size, false).get(element) || element.get_array().get(array))
        return nullptr;
    for (const simdjson::dom::element item : array) {
        if (item.type() != simdjson::dom::element_type::OBJECT)
            return nullptr;
    }
    m_objects += handOverObjects(array, m_sink);
    return runEnd;
}

void CatalogStreamScanner::scanChecked(const char *data, std::size_t size)
{
    const auto malformedAt = m_utf8.check(data, size);
    if (!malformedAt) {
        scan(data, data + size);
        return;
    }
    // Errors are reported in stream order whatever the split: scan up to and including the
    // malformed sequence's first byte (a structural failure there comes first), then fail.
    if (*malformedAt >= 0)
        scan(data, data + *malformedAt + 1);
    throw FormatError(QStringLiteral("Invalid UTF-8 text"));
}

void CatalogStreamScanner::feed(char *data, std::size_t size, std::size_t room)
{
    m_writable = data;
    m_writableEnd = data + room;
    struct Forget {
        CatalogStreamScanner *scanner;
        ~Forget() { scanner->m_writable = nullptr, scanner->m_writableEnd = nullptr; }
    } forget{this};
    feed(static_cast<const char *>(data), size);
}

void CatalogStreamScanner::finish()
{
    if (m_bomAt > 0 && m_bomAt < kBomDone)
        throw IptvNetworkException(kInvalidCatalogData);
    if (m_utf8.midSequence())
        throw FormatError(QStringLiteral("Invalid UTF-8 text"));
    if (!m_started || m_depth != 0)
        throw IptvNetworkException(kIncompleteCatalogData);
}

void CatalogStreamScanner::scan(const char *p, const char *end)
{
    while (p < end) {
        if (!m_started) {
            for (; p < end; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                if (c == '[') {
                    m_started = true;
                    ++p;
                    break;
                }
                if (c > 0x20)
                    throw IptvNetworkException(kInvalidCatalogData);
            }
            continue;
        }
        const char *from = p;
        if (m_depth == 0) {
            // Between objects everything but "{" is skipped unexamined.
            const void *brace = std::memchr(p, '{', static_cast<std::size_t>(end - p));
            if (!brace) {
                flushBatch();
                return;
            }
            from = static_cast<const char *>(brace);
            p = from + 1;
            m_depth = 1;
            m_inString = false;
            m_escaped = false;
            m_bufferSize = 0;
        }
        p = scanObject(p, end);
        if (m_depth == 0 && m_bufferSize == 0) {
            // The whole object lies in this piece.
            if (std::size_t(p - from) > m_maxObjectBytes)
                flushBatch(); // the objects before it come first
            checkSize(std::size_t(p - from));
            batch(from, p);
            continue;
        }
        flushBatch();
        keep(from, p);
        if (m_depth == 0) {
            const std::size_t size = m_bufferSize;
            m_bufferSize = 0;
            parseObject(m_buffer.get(), size);
        }
    }
    flushBatch();
}

void CatalogStreamScanner::batch(const char *from, const char *to)
{
    if (!m_batch.empty()) {
        // Only white space and one comma may lie between batched objects, so that the array
        // holds exactly the objects the scan found; anything else starts a new batch.
        bool comma = false;
        bool joinable = std::size_t(to - m_batch.front().first) <= kMaxBatchBytes;
        for (const char *c = m_batch.back().second; joinable && c < from; ++c) {
            if (*c == ',' && !comma)
                comma = true;
            else if (*c != ' ' && *c != '\n' && *c != '\r' && *c != '\t')
                joinable = false;
        }
        if (!joinable || !comma)
            flushBatch();
    }
    m_batch.emplace_back(from, to);
}

const char *CatalogStreamScanner::padded(const char *data, std::size_t size)
{
    if (m_batchText.size() < size + simdjson::SIMDJSON_PADDING)
        m_batchText.resize(size + simdjson::SIMDJSON_PADDING);
    std::memcpy(m_batchText.data(), data, size);
    std::memset(m_batchText.data() + size, 0, simdjson::SIMDJSON_PADDING);
    return m_batchText.data();
}

bool CatalogStreamScanner::flushBatchInPlace()
{
    // The byte before the first object becomes "[", the one after the last "]", and the parser's
    // padding follows: all inside the writable piece, and all put back afterwards.
    char *before = const_cast<char *>(m_batch.front().first) - 1;
    char *after = const_cast<char *>(m_batch.back().second);
    if (!m_writable || before < m_writable || after + 1 + simdjson::SIMDJSON_PADDING > m_writableEnd)
        return false;
    constexpr std::size_t kChanged = 1 + simdjson::SIMDJSON_PADDING;
    struct Restore {
        char *before;
        char *after;
        char first;
        char tail[kChanged];
        ~Restore()
        {
            *before = first;
            std::memcpy(after, tail, kChanged);
        }
    } restore{before, after, *before, {}};
    std::memcpy(restore.tail, after, kChanged);
    *before = '[';
    *after = ']';
    std::memset(after + 1, 0, simdjson::SIMDJSON_PADDING);
    const std::size_t size = std::size_t(after + 1 - before);

    simdjson::dom::element element;
    simdjson::dom::array array;
    if (m_parser->parse(before, size, false).get(element) || element.get_array().get(array)
        || array.size() != m_batch.size())
        return false;
    m_batch.clear();
    m_objects += handOverObjects(array, m_sink);
    return true;
}

void CatalogStreamScanner::flushBatch()
{
    if (m_batch.empty())
        return;
    if (m_batch.size() > 1 && flushBatchInPlace())
        return;
    if (m_batch.size() == 1) {
        const auto [from, to] = m_batch.front();
        m_batch.clear();
        parseObject(padded(from, std::size_t(to - from)), std::size_t(to - from));
        return;
    }
    const char *first = m_batch.front().first;
    const std::size_t span = std::size_t(m_batch.back().second - first);
    const std::size_t size = span + 2;
    if (m_batchText.size() < size + simdjson::SIMDJSON_PADDING)
        m_batchText.resize(size + simdjson::SIMDJSON_PADDING);
    char *text = m_batchText.data();
    text[0] = '[';
    std::memcpy(text + 1, first, span);
    text[size - 1] = ']';
    std::memset(text + size, 0, simdjson::SIMDJSON_PADDING);

    simdjson::dom::element element;
    simdjson::dom::array array;
    if (!m_parser->parse(text, size, false).get(element) && !element.get_array().get(array)
        && array.size() == m_batch.size()) {
        m_batch.clear();
        m_objects += handOverObjects(array, m_sink);
        return;
    }
    // Some object is broken: parse them one by one so the earlier ones are handed over and
    // the failure is the one a single object gives.
    std::vector<std::pair<const char *, const char *>> spans;
    spans.swap(m_batch);
    for (const auto &[from, to] : spans)
        parseObject(padded(from, std::size_t(to - from)), std::size_t(to - from));
}

const char *CatalogStreamScanner::scanObject(const char *p, const char *end)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: only quotes, backslashes and braces can change the state, so
    // the block's mask of those is walked bit by bit; everything else is skipped in bulk.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const auto maskOf = [](const char *at, __m128i wanted) {
        return std::uint64_t(static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), wanted))));
    };
    const auto blockMask = [&maskOf](const char *at, __m128i wanted) {
        return maskOf(at, wanted) | maskOf(at + 16, wanted) << 16 | maskOf(at + 32, wanted) << 32
            | maskOf(at + 48, wanted) << 48;
    };
    while (end - p >= 16) {
        // Sixty-four bytes at a time where no backslash can change what a quote means: the
        // quotes' running parity marks the bytes inside strings, and only the braces outside
        // them are walked, a few per record instead of every quote. Sixteen bytes with a
        // backslash, or whose first byte is escaped, go the exact way below.
        if (end - p >= 64 && !m_escaped && blockMask(p, backslash) == 0) {
            std::uint64_t inside = blockMask(p, quote);
            inside ^= inside << 1;
            inside ^= inside << 2;
            inside ^= inside << 4;
            inside ^= inside << 8;
            inside ^= inside << 16;
            inside ^= inside << 32;
            if (m_inString)
                inside = ~inside;
            const std::uint64_t opens = blockMask(p, open) & ~inside;
            std::uint64_t braces = (opens | blockMask(p, close)) & ~inside;
            while (braces != 0) {
                const int i = std::countr_zero(braces);
                braces &= braces - 1;
                if (opens >> i & 1) {
                    ++m_depth;
                } else if (--m_depth == 0) {
                    m_inString = false;
                    return p + i + 1;
                }
            }
            m_inString = inside >> 63;
            p += 64;
            continue;
        }
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                          _mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (m_escaped) { // the first byte is the escaped one
            mask &= ~1u;
            m_escaped = false;
        }
        while (mask != 0) {
            const int i = std::countr_zero(mask);
            mask &= mask - 1;
            const char c = p[i];
            if (m_inString) {
                if (c == '\\') {
                    if (i == 15)
                        m_escaped = true;
                    else
                        mask &= ~(1u << (i + 1));
                } else if (c == '"') {
                    m_inString = false;
                }
            } else if (c == '"') {
                m_inString = true;
            } else if (c == '{') {
                ++m_depth;
            } else if (c == '}') {
                if (--m_depth == 0)
                    return p + i + 1;
            }
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
        } else if (c == '"') {
            m_inString = true;
        } else if (c == '{') {
            ++m_depth;
        } else if (c == '}') {
            if (--m_depth == 0)
                return p + 1;
        }
    }
    return end;
}

void CatalogStreamScanner::keep(const char *from, const char *to)
{
    const auto count = static_cast<std::size_t>(to - from);
    if (count == 0)
        return;
    const std::size_t needed = m_bufferSize + count;
    checkSize(needed);
    if (needed + simdjson::SIMDJSON_PADDING > m_bufferCapacity) {
        const std::size_t capacity =
            std::min(std::max(needed, m_bufferCapacity * 2), m_maxObjectBytes) + simdjson::SIMDJSON_PADDING;
        auto grown = std::make_unique<char[]>(capacity); // zeroed, padding included
        if (m_bufferSize > 0)
            std::memcpy(grown.get(), m_buffer.get(), m_bufferSize);
        m_buffer = std::move(grown);
        m_bufferCapacity = capacity;
    }
    std::memcpy(m_buffer.get() + m_bufferSize, from, count);
    m_bufferSize = needed;
}

void CatalogStreamScanner::checkSize(std::size_t size) const
{
    if (size > m_maxObjectBytes)
        throw FormatError(QStringLiteral("Catalog record larger than %1 bytes").arg(m_maxObjectBytes));
}

// data must be followed by SIMDJSON_PADDING readable bytes.
void CatalogStreamScanner::parseObject(const char *data, std::size_t size)
{
    simdjson::dom::element element;
    auto error = m_parser->parse(data, size, false).get(element);
    if (error == simdjson::STRING_ERROR) {
        m_repaired.assign(data, data + size);
        m_repaired.resize(size + simdjson::SIMDJSON_PADDING, '\0');
        if (replaceLoneSurrogates(m_repaired.data(), size))
            error = m_parser->parse(m_repaired.data(), size, false).get(element);
    }
    if (error)
        throw json::invalidJson(error);
    simdjson::dom::object object;
    if (element.get_object().get(object))
        return; // cannot happen: the text begins with "{" and parsed
    ++m_objects;
    m_sink(object);
}

bool CatalogStreamScanner::feedWholeObjects(char *data, std::size_t size)
{
    if (size < 2 || m_depth != 0 || m_utf8.midSequence() || (m_bomAt > 0 && m_bomAt < kBomDone))
        return false;
    const char first = data[0];
    if (m_started ? first != ',' : first != '[')
        return false;
    const bool closes = data[size - 1] == ']';
    const std::size_t length = closes ? size : size + 1;
    const char after = data[size];
    data[0] = '[';
    data[size] = ']';
    std::memset(data + length, 0, simdjson::SIMDJSON_PADDING);
    simdjson::dom::element element;
    simdjson::dom::array array;
    bool whole = !m_parser->parse(data, length, false).get(element) && !element.get_array().get(array);
    // Objects only: the scan finds objects at any depth of arrays and does not look into values
    // between objects (a "{" in a string there starts an object for it), so any other element
    // leaves the piece to the scan.
    // A failed parse leaves the array empty-handed: it must not be walked.
    if (whole) {
        for (auto it = array.begin(); whole && it != array.end(); ++it)
            whole = (*it).type() == simdjson::dom::element_type::OBJECT;
    }
    if (!whole) {
        data[0] = first;
        data[size] = after;
        return false;
    }
    m_started = true; // a closing "]" leaves the state as it finds it: between objects
    m_bomAt = kBomDone;
    m_objects += handOverObjects(array, m_sink);
    return true;
}

// ---- items assembler ----

CatalogItemsAssembler::CatalogItemsAssembler(MediaKind kind, RowMapper mapper, Sizing sizing, std::int64_t busyLimitMs)
    : m_mapper(std::move(mapper))
    , m_sizing(sizing)
    , m_busyLimitMs(busyLimitMs)
    , m_builder(kind)
    , m_scanner([this](simdjson::dom::object record) { m_mapper(record, m_builder); })
    , m_sized(sizing.totalBytes <= 0)
{
    m_busy.start();
}

void CatalogItemsAssembler::feed(const char *data, std::size_t size)
{
    m_scanner.feed(data, size);
    m_received += static_cast<std::int64_t>(size);
    sizeOnce();
}

void CatalogItemsAssembler::feed(char *data, std::size_t size, std::size_t room)
{
    m_scanner.feed(data, size, room);
    m_received += static_cast<std::int64_t>(size);
    sizeOnce();
}

void CatalogItemsAssembler::feedBlock(char *data, std::size_t size)
{
    if (!m_scanner.feedWholeObjects(data, size))
        m_scanner.feed(data, size);
    m_received += static_cast<std::int64_t>(size);
    sizeOnce();
}

void CatalogItemsAssembler::sizeOnce()
{
    if (!m_sized && std::int64_t(m_builder.size()) >= m_sizing.afterRecords) {
        // The records so far tell the size of one: the rows are sized once, never beyond the most.
        m_sized = true;
        m_builder.reserve(static_cast<std::size_t>(
            expectedRecords(m_builder.size(), m_received, m_sizing.totalBytes, m_sizing.mostRecords)));
    }
}

} // namespace tiravond
