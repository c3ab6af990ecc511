// The compact catalog's stored image: its tables and records written as they lie in memory, and
// read back by opening each piece into place and checking every record before it is trusted.

#include "core/compact_catalog_p.h"

#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tiravond {

using namespace compact;

namespace {

// Turns a catalog into a header plus raw blocks of memory, and builds one again from the same
// bytes. For storing, pieces() lists the tables and block sizes in the header and gives views of
// the records and the arena. For reading, Image takes its calls in a fixed order: readHeader()
// makes room for the blocks, room() and filled() alternate until room() is empty, and finish()
// checks the records and hands over the catalog. Input that doesn't fit ends in FormatError.
static_assert(std::endian::native == std::endian::little, "the stored catalog is little-endian");
// Raise this when the header's contents or the meaning of a Record field change. Fields that swap
// places without changing sizeof(Record) would show in no other value.
constexpr std::uint32_t kImageVersion = 1;

FormatError damagedImage()
{
    return FormatError(QStringLiteral("The stored catalog is damaged"));
}

template<typename T>
void put(std::string &out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// The length goes first, in four bytes, with no terminator after the text: "ts" takes 6 bytes.
void putText(std::string &out, std::string_view text)
{
    put(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

void putTexts(std::string &out, const std::vector<std::string> &texts)
{
    put(out, static_cast<std::uint32_t>(texts.size()));
    for (const std::string &text : texts)
        putText(out, text);
}

// The header, every read checked against its end.
class HeaderReader {
public:
    explicit HeaderReader(std::string_view bytes) : m_bytes(bytes) {}

    template<typename T>
    T take()
    {
        need(sizeof(T));
        T value;
        // Copied instead of read through a pointer, because values are packed without padding:
        // after the version and the kind, the next four-byte number starts at offset 5.
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    std::string_view text()
    {
        const auto size = take<std::uint32_t>();
        need(size);
        const std::string_view text = m_bytes.substr(m_at, size);
        m_at += size;
        return text;
    }

    // A count of entries that take at least `each` bytes: never more than the header holds.
    std::uint32_t count(std::size_t each)
    {
        // Dividing what is left bounds the count before anything is reserved for it: with 10 bytes
        // left and 4 per entry, 3 is refused.
        const auto n = take<std::uint32_t>();
        if (n > (m_bytes.size() - m_at) / each)
            throw damagedImage();
        return n;
    }

    void texts(std::vector<std::string> &utf8, std::size_t most)
    {
        const std::uint32_t n = count(sizeof(std::uint32_t));
        // The limit is the table's "none" marker, so the highest index stays below it.
        if (n > most)
            throw damagedImage();
        utf8.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            utf8.emplace_back(text());
    }

    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    void need(std::size_t size) const
    {
        // m_at never passes the end, so the subtraction can't wrap, whereas m_at + size might.
        if (m_bytes.size() - m_at < size)
            throw damagedImage();
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
};

QString textOf(std::string_view utf8)
{
    return fromUtf8(utf8);
}

} // namespace

// The order written here is the order readHeader() takes, so both must change together. Tables go
// out in UTF-8 only, as the QString ones can be made from them, and the id index is left for
// find() to rebuild.
CompactCatalog::Image::Pieces CompactCatalog::Image::pieces(const CompactCatalog &catalog)
{
    const Data &d = *catalog.d;
    Pieces pieces;
    std::string &h = pieces.header;
    put(h, kImageVersion);
    put(h, static_cast<std::uint8_t>(d.kind));
    put(h, static_cast<std::uint32_t>(sizeof(Record)));
    put(h, static_cast<std::uint32_t>(d.records.size()));
    putTexts(h, d.groupsUtf8);
    putTexts(h, d.sharedUtf8);
    putTexts(h, d.prefixesUtf8);
    put(h, static_cast<std::uint32_t>(d.subtitles.size()));
    for (const QList<SubtitleTrack> &tracks : d.subtitles) {
        put(h, static_cast<std::uint32_t>(tracks.size()));
        for (const SubtitleTrack &track : tracks) {
            putText(h, track.label.toUtf8().toStdString());
            putText(h, track.url.toUtf8().toStdString());
        }
    }
    const std::vector<Arena::Span> spans = d.arena.spans();
    put(h, static_cast<std::uint32_t>(spans.size()));
    for (const Arena::Span &span : spans) {
        put(h, span.start);
        put(h, static_cast<std::uint64_t>(span.bytes.size()));
    }
    // Records first, then the spans in the order the header lists them; the reader fills its
    // targets in that same order.
    pieces.rest.emplace_back(reinterpret_cast<const char *>(d.records.data()), d.records.size() * sizeof(Record));
    for (const Arena::Span &span : spans)
        pieces.rest.push_back(span.bytes);
    return pieces;
}

struct CompactCatalog::Image::State {
    std::unique_ptr<CompactCatalog> catalog;
    bool headerRead = false;
    // Where the pieces after the header go, in order, and how far the current one is filled.
    std::vector<std::span<char>> targets;
    std::size_t piece = 0;
    std::size_t at = 0;

    // Moves past full pieces, and past those of size 0, which would otherwise make room() look
    // finished too early. An empty catalog's record piece is passed this way at once.
    void skipFull()
    {
        while (piece < targets.size() && at == targets[piece].size()) {
            ++piece;
            at = 0;
        }
    }
};

CompactCatalog::Image::Image(MediaKind kind) : s(std::make_unique<State>())
{
    s->catalog.reset(new CompactCatalog(kind));
}

CompactCatalog::Image::~Image() = default;

void CompactCatalog::Image::readHeader(std::string_view header, std::uint64_t mostBytes)
{
    if (s->headerRead)
        throw damagedImage();
    Data &d = *s->catalog->d;
    HeaderReader in(header);
    if (in.take<std::uint32_t>() != kImageVersion || in.take<std::uint8_t>() != static_cast<std::uint8_t>(d.kind)
        || in.take<std::uint32_t>() != sizeof(Record))
        throw damagedImage();
    const auto records = in.take<std::uint32_t>();
    // Multiplied in 64 bits and held against mostBytes, so a false count is refused before records
    // are allocated.
    if (records >= kNoRow || std::uint64_t(records) * sizeof(Record) > mostBytes)
        throw damagedImage();
    in.texts(d.groupsUtf8, kNoGroup);
    in.texts(d.sharedUtf8, kNotShared);
    in.texts(d.prefixesUtf8, kNoPrefix);
    const std::uint32_t lists = in.count(sizeof(std::uint32_t));
    d.subtitles.reserve(lists);
    for (std::uint32_t i = 0; i < lists; ++i) {
        QList<SubtitleTrack> tracks;
        const std::uint32_t n = in.count(2 * sizeof(std::uint32_t));
        for (std::uint32_t k = 0; k < n; ++k) {
            SubtitleTrack track;
            track.label = textOf(in.text());
            track.url = textOf(in.text());
            tracks.append(std::move(track));
        }
        d.subtitles.push_back(std::move(tracks));
    }
    const std::uint32_t spans = in.count(2 * sizeof(std::uint64_t));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks;
    std::uint64_t total = std::uint64_t(records) * sizeof(Record);
    for (std::uint32_t i = 0; i < spans; ++i) {
        const auto start = in.take<std::uint64_t>();
        const auto size = in.take<std::uint64_t>();
        total += size;
        // The size is tested by itself because a huge one could wrap the sum: 100 plus 2^64 - 50
        // comes out as 50.
        if (size > mostBytes || total > mostBytes)
            throw damagedImage();
        blocks.emplace_back(start, size);
    }
    // Bytes left over mean that writer and reader disagree about the header, so it is refused as
    // well.
    if (!in.atEnd())
        throw damagedImage();

    for (const std::string &group : d.groupsUtf8)
        d.groups.append(textOf(group));
    for (const std::string &text : d.sharedUtf8)
        d.shared.push_back(textOf(text));
    for (const std::string &text : d.prefixesUtf8)
        d.prefixes.push_back(textOf(text));
    // The large allocations wait until the whole header has passed. The records must not be
    // resized after this, since the first target points into them.
    d.records.resize(records);
    s->targets.emplace_back(reinterpret_cast<char *>(d.records.data()), d.records.size() * sizeof(Record));
    for (const auto &[start, size] : blocks) {
        char *data = d.arena.place(start, static_cast<std::size_t>(size));
        s->targets.emplace_back(data, static_cast<std::size_t>(size));
    }
    // Set last, so after a failed read room() stays empty and finish() throws.
    s->headerRead = true;
    s->skipFull();
}

std::span<char> CompactCatalog::Image::room()
{
    if (!s->headerRead || s->piece >= s->targets.size())
        return {};
    return s->targets[s->piece].subspan(s->at);
}

void CompactCatalog::Image::filled(std::size_t size)
{
    // Once all pieces are in, room() is empty and any size but 0 throws.
    if (size > room().size())
        throw damagedImage();
    s->at += size;
    s->skipFull();
}

CatalogPtr CompactCatalog::Image::finish()
{
    if (!s->headerRead || s->piece < s->targets.size())
        throw damagedImage();
    const Data &d = *s->catalog->d;
    // Written by this program and authenticated, yet every record is checked before it is
    // trusted: a text outside its block or a table index past its table would be read blindly.
    const std::vector<std::uint64_t> ends = d.arena.unitEnds();
    // One bit for each text, matching the 1u << i that commit() sets; a higher bit belongs to no
    // field.
    constexpr std::uint16_t kTextBits = std::uint16_t((1u << kTexts) - 1);
    const auto shared = d.shared.size();
    for (const Record &r : d.records) {
        // Each index must be its marker or lie inside its table. Subtitles may equal the list
        // count, since they are counted from 1, and the extension matters only with a prefix, as
        // it is not read otherwise.
        bool ok = (r.present & ~kTextBits) == 0 && (r.group == kNoGroup || r.group < std::size_t(d.groups.size()))
            && (r.rating == kNotShared || r.rating < shared) && r.subtitles <= d.subtitles.size()
            && (r.prefix == kNoPrefix || (r.prefix < d.prefixes.size() && r.extension < shared));
        std::uint32_t previous = 0;
        for (const std::uint32_t end : r.ends) {
            // A text runs from the previous end to its own, so a falling end would give it a
            // negative length.
            ok = ok && end >= previous;
            previous = end;
        }
        const std::uint64_t unit = r.start >> Arena::kUnitBits;
        const std::uint64_t last = std::uint64_t(r.start) + previous + r.lastSize;
        // The unit number is tested before ends[unit] is read. The row must start and finish
        // inside the same unit, so its texts never run past the filled part.
        if (!ok || unit >= ends.size() || r.start >= ends[unit] || last > ends[unit])
            throw damagedImage();
    }
    // No new catalog takes its place, unlike in the builder, so an Image serves for one catalog.
    return CatalogPtr(s->catalog.release());
}

} // namespace tiravond
