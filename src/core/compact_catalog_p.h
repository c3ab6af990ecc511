#pragma once

// Internal: how a compact catalog lies in memory (its records, text arena and tables), shared by
// its readers, its builder and its stored image. Not part of the catalog's interface.

#include "core/compact_catalog.h"

#include "core/errors.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tiravond {

namespace compact {

using Text = CompactCatalog::Builder::Text;
constexpr std::size_t kTexts = static_cast<std::size_t>(Text::count);
constexpr std::size_t slot(Text field)
{
    return static_cast<std::size_t>(field);
}

// Short texts that repeat across a catalog (ratings, file extensions) are kept once and named
// by a 16-bit index; longer ones, or new ones once the table is full, stay in the row.
constexpr std::size_t kShortTextBytes = 24;
constexpr std::uint16_t kNotShared = 0xFFFF;
// Address prefixes of a section are few (one per account and path); beyond this many the
// addresses are not following one pattern and are kept whole.
constexpr std::size_t kMostPrefixes = 64;
constexpr std::uint16_t kNoPrefix = 0xFFFF;

// The index of a text among texts kept elsewhere (the catalog's tables): open addressing over
// indices, and the last text found tried first, since a catalog's rows tend to repeat the text
// of the row before (one address prefix, one extension, runs of one group).
class TextIndex {
public:
    static constexpr std::uint32_t kMissing = ~std::uint32_t(0);

    std::uint32_t find(std::string_view text, const std::vector<std::string> &texts) const
    {
        if (m_last != kMissing && texts[m_last] == text)
            return m_last;
        if (m_slots.empty())
            return kMissing;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash(text) & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = m_slots[at];
            if (slot == 0)
                return kMissing;
            if (texts[slot - 1] == text)
                return m_last = slot - 1;
        }
    }

    // texts[index] was just added.
    void add(std::uint32_t index, const std::vector<std::string> &texts)
    {
        if ((texts.size() + 1) * 2 > m_slots.size()) {
            m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), 0);
            for (std::uint32_t i = 0; i < index; ++i)
                place(i, texts);
        }
        place(index, texts);
        m_last = index;
    }

    void clear()
    {
        m_slots.clear();
        m_last = kMissing;
    }

private:
    static std::size_t hash(std::string_view text)
    {
        std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
        for (const char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void place(std::uint32_t index, const std::vector<std::string> &texts)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash(texts[index]) & mask;
        while (m_slots[at] != 0)
            at = (at + 1) & mask;
        m_slots[at] = index + 1;
    }

    std::vector<std::uint32_t> m_slots; // index + 1; 0 is free
    mutable std::uint32_t m_last = kMissing;
};

inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text storage in blocks that never move, addressed by a 32-bit offset: the offset space is
// cut into 1 MiB units and each block starts on a unit, so an offset finds its memory with one
// table lookup. Rows never straddle two blocks. Blocks start small (a catalog of a few items
// costs a few kilobytes) and grow to 1 MiB; a row longer than that gets a block of its own.
class Arena {
public:
    static constexpr unsigned kUnitBits = 20;
    static constexpr std::uint64_t kUnit = std::uint64_t(1) << kUnitBits;

    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    Arena(Arena &&other) noexcept { *this = std::move(other); }
    Arena &operator=(Arena &&other) noexcept
    {
        release();
        m_units = std::move(other.m_units);
        m_blocks = std::move(other.m_blocks);
        m_used = std::exchange(other.m_used, 0);
        m_blockStart = std::exchange(other.m_blockStart, 0);
        m_blockEnd = std::exchange(other.m_blockEnd, 0);
        m_blockCapacity = std::exchange(other.m_blockCapacity, 0);
        return *this;
    }
    ~Arena() { release(); }

    // Room for size bytes; offset names it from now on.
    char *allocate(std::size_t size, std::uint32_t &offset)
    {
        // A row without text starts where its block does: never at the end of the bytes given
        // out, which is past the block once it is stored with only those bytes.
        if (size == 0 && !m_blocks.empty()) {
            offset = static_cast<std::uint32_t>(m_blockStart);
            return m_units[m_blockStart >> kUnitBits];
        }
        if (m_used + size > m_blockEnd || m_used == m_blockEnd) // also no empty text past the end
            grow(size);
        offset = static_cast<std::uint32_t>(m_used);
        char *at = m_units[m_used >> kUnitBits] + (m_used & (kUnit - 1));
        m_used += size;
        return at;
    }

    const char *at(std::uint32_t offset) const { return m_units[offset >> kUnitBits] + (offset & (kUnit - 1)); }

    // Gives back the unused end of the last block.
    void trim()
    {
        if (m_blocks.empty())
            return;
        Block &last = m_blocks.back();
        const std::size_t used = std::max<std::size_t>(1, static_cast<std::size_t>(m_used - m_blockStart));
        if (used >= last.capacity)
            return;
        if (char *moved = static_cast<char *>(std::realloc(last.data, used))) {
            last.data = moved;
            last.capacity = used;
            for (std::uint64_t unit = m_blockStart >> kUnitBits, k = 0; unit < m_units.size(); ++unit, ++k)
                m_units[unit] = moved + k * kUnit;
        }
    }

    // The texts as they lie: each block's offset and the bytes given out of it.
    struct Span {
        std::uint64_t start;
        std::string_view bytes;
    };
    std::vector<Span> spans() const
    {
        std::vector<Span> all;
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            const Block &block = m_blocks[i];
            const std::size_t used =
                i + 1 < m_blocks.size() ? block.used : static_cast<std::size_t>(m_used - m_blockStart);
            all.push_back({block.start, {block.data, used}});
        }
        return all;
    }

    // A block of `size` bytes at `start` (past every block so far, on a unit), for texts read
    // back as they were written; its bytes are to be filled in by the caller. Never less than
    // a byte, so that an empty text at its start lies inside it.
    char *place(std::uint64_t start, std::size_t size)
    {
        const std::size_t capacity = std::max<std::size_t>(size, 1);
        if ((start & (kUnit - 1)) != 0 || start < roundUp(m_blockEnd) || start + capacity > (std::uint64_t(1) << 32))
            throw FormatError(QStringLiteral("The stored catalog's texts are out of place"));
        char *data = static_cast<char *>(std::calloc(capacity, 1));
        if (!data)
            throw std::bad_alloc();
        m_blocks.push_back({data, capacity, start, size});
        const std::uint64_t end = start + roundUp(capacity);
        m_units.resize(static_cast<std::size_t>(end >> kUnitBits), nullptr);
        for (std::uint64_t unit = start >> kUnitBits, k = 0; unit < (end >> kUnitBits); ++unit, ++k)
            m_units[unit] = data + k * kUnit;
        m_blockStart = start;
        m_used = start + size;
        m_blockEnd = start + capacity;
        m_blockCapacity = capacity;
        return data;
    }

    // For each unit, the end of the block that covers it (0 for none): a text at offset lies
    // inside one block when offset + size <= ends[offset >> kUnitBits] (and offset is below it).
    std::vector<std::uint64_t> unitEnds() const
    {
        std::vector<std::uint64_t> ends(m_units.size(), 0);
        for (const Block &block : m_blocks) {
            const std::uint64_t end = block.start + block.capacity;
            for (std::uint64_t unit = block.start >> kUnitBits; unit < ends.size() && (unit << kUnitBits) < end; ++unit)
                ends[unit] = end;
        }
        return ends;
    }

    std::size_t bytes() const
    {
        std::size_t total = m_units.capacity() * sizeof(char *) + m_blocks.capacity() * sizeof(Block);
        for (const Block &block : m_blocks)
            total += block.capacity;
        return total;
    }

private:
    struct Block {
        char *data;
        std::size_t capacity;
        std::uint64_t start; // offset of data
        std::size_t used;    // bytes given out, once the block is no longer the last
    };

    static std::uint64_t roundUp(std::uint64_t size) { return (size + kUnit - 1) & ~(kUnit - 1); }

    void grow(std::size_t size)
    {
        const std::uint64_t start = roundUp(m_blockEnd);
        m_blockCapacity = std::clamp<std::size_t>(m_blockCapacity * 4, 4096, kUnit);
        const std::size_t capacity = std::max(m_blockCapacity, size);
        const std::uint64_t end = start + roundUp(capacity);
        if (end > (std::uint64_t(1) << 32))
            throw FormatError(QStringLiteral("The catalog holds more text than it can keep"));
        char *data = static_cast<char *>(std::malloc(capacity));
        if (!data)
            throw std::bad_alloc();
        if (!m_blocks.empty())
            m_blocks.back().used = static_cast<std::size_t>(m_used - m_blockStart);
        m_blocks.push_back({data, capacity, start, 0});
        m_units.resize(static_cast<std::size_t>(end >> kUnitBits), nullptr);
        for (std::uint64_t unit = start >> kUnitBits, k = 0; unit < (end >> kUnitBits); ++unit, ++k)
            m_units[unit] = data + k * kUnit;
        m_used = start;
        m_blockStart = start;
        m_blockEnd = start + capacity;
    }

    void release()
    {
        for (const Block &block : m_blocks)
            std::free(block.data);
        m_blocks.clear();
    }

    std::vector<char *> m_units;
    std::vector<Block> m_blocks;
    std::uint64_t m_used = 0;
    std::uint64_t m_blockStart = 0;
    std::uint64_t m_blockEnd = 0;
    std::size_t m_blockCapacity = 0;
};

// One item. Its texts lie back to back in the arena from start, in the order of Text; ends
// holds where each ends, counted from start. The last text (the channel number, absent for
// most items) is a few bytes long: its size sits in what would be padding, so it costs the
// record no room.
static_assert(Text::channelNumber == Text(kTexts - 1));
constexpr std::size_t kLastText = kTexts - 1;
struct Record {
    std::uint32_t start;
    std::array<std::uint32_t, kLastText> ends;
    std::uint32_t group;
    std::uint32_t subtitles; // 0 for none, else the index in the subtitle lists + 1
    std::uint16_t present;   // one bit per Text: the optional text is there (id and name always are)
    std::uint16_t archiveDays;
    std::uint16_t rating;    // shared text, or kNotShared: then in the row
    std::uint16_t extension; // shared text of a patterned stream address
    std::uint16_t prefix;    // prefix of a patterned stream address, or kNoPrefix
    std::uint16_t lastSize;  // bytes of the last text, after ends.back()
};
static_assert(sizeof(Record) == 52);

} // namespace compact

struct CompactCatalog::Data {
    MediaKind kind = MediaKind::live;
    std::vector<compact::Record> records;
    compact::Arena arena;
    QStringList groups;
    std::vector<std::string> groupsUtf8;
    // Short texts and stream address prefixes, each also as UTF-8 for the writers.
    std::vector<QString> shared;
    std::vector<std::string> sharedUtf8;
    std::vector<QString> prefixes;
    std::vector<std::string> prefixesUtf8;
    std::vector<QList<SubtitleTrack>> subtitles;
    // Rows ordered by id, for find(); made on first use.
    mutable std::vector<Row> byId;
    mutable bool indexed = false;

    const compact::Record &record(Row row) const { return records[row]; }
    std::string_view text(const compact::Record &r, Text field) const
    {
        const std::size_t i = compact::slot(field);
        const std::uint32_t from = i == 0 ? 0 : r.ends[i - 1];
        const std::uint32_t to = i == compact::kLastText ? from + r.lastSize : r.ends[i];
        return {arena.at(r.start) + from, to - from};
    }
    bool has(const compact::Record &r, Text field) const { return (r.present >> compact::slot(field)) & 1u; }
    std::optional<QString> optional(Row row, Text field) const
    {
        const compact::Record &r = record(row);
        if (!has(r, field))
            return std::nullopt;
        return compact::fromUtf8(text(r, field));
    }
};

} // namespace tiravond
