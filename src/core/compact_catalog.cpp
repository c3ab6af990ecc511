// The compact catalog: fixed records over one UTF-8 text arena per section.

#include "core/compact_catalog.h"

#include "core/errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace tiravond {

namespace {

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

QString fromUtf8(std::string_view text)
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

} // namespace

struct CompactCatalog::Data {
    MediaKind kind = MediaKind::live;
    std::vector<Record> records;
    Arena arena;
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

    const Record &record(Row row) const { return records[row]; }
    std::string_view text(const Record &r, Text field) const
    {
        const std::size_t i = slot(field);
        const std::uint32_t from = i == 0 ? 0 : r.ends[i - 1];
        const std::uint32_t to = i == kLastText ? from + r.lastSize : r.ends[i];
        return {arena.at(r.start) + from, to - from};
    }
    bool has(const Record &r, Text field) const { return (r.present >> slot(field)) & 1u; }
    std::optional<QString> optional(Row row, Text field) const
    {
        const Record &r = record(row);
        if (!has(r, field))
            return std::nullopt;
        return fromUtf8(text(r, field));
    }
};

CompactCatalog::CompactCatalog(MediaKind kind) : d(std::make_unique<Data>())
{
    d->kind = kind;
}

CompactCatalog::~CompactCatalog() = default;

MediaKind CompactCatalog::kind() const
{
    return d->kind;
}

CompactCatalog::Row CompactCatalog::size() const
{
    return static_cast<Row>(d->records.size());
}

std::string_view CompactCatalog::idUtf8(Row row) const
{
    return d->text(d->record(row), Text::id);
}

std::string_view CompactCatalog::nameUtf8(Row row) const
{
    return d->text(d->record(row), Text::name);
}

QString CompactCatalog::id(Row row) const
{
    return fromUtf8(idUtf8(row));
}

QString CompactCatalog::name(Row row) const
{
    return fromUtf8(nameUtf8(row));
}

std::optional<QString> CompactCatalog::logoUrl(Row row) const
{
    return d->optional(row, Text::logoUrl);
}

std::optional<QString> CompactCatalog::streamUrl(Row row) const
{
    const Record &r = d->record(row);
    if (!d->has(r, Text::streamUrl))
        return std::nullopt;
    if (r.prefix == kNoPrefix)
        return fromUtf8(d->text(r, Text::streamUrl));
    const QString &prefix = d->prefixes[r.prefix];
    const QString &extension = d->shared[r.extension];
    const std::string_view id = d->text(r, Text::id);
    QString address;
    address.reserve(prefix.size() + qsizetype(id.size()) + 1 + extension.size());
    address.append(prefix).append(fromUtf8(id)).append(QLatin1Char('.')).append(extension);
    return address;
}

std::optional<QString> CompactCatalog::description(Row row) const
{
    return d->optional(row, Text::description);
}

std::optional<QString> CompactCatalog::rating(Row row) const
{
    const Record &r = d->record(row);
    if (!d->has(r, Text::rating))
        return std::nullopt;
    if (r.rating != kNotShared)
        return d->shared[r.rating];
    return fromUtf8(d->text(r, Text::rating));
}

std::optional<QString> CompactCatalog::epgChannelId(Row row) const
{
    return d->optional(row, Text::epgChannelId);
}

std::optional<QString> CompactCatalog::channelNumber(Row row) const
{
    return d->optional(row, Text::channelNumber);
}

int CompactCatalog::archiveDays(Row row) const
{
    return d->record(row).archiveDays;
}

const QList<SubtitleTrack> &CompactCatalog::subtitles(Row row) const
{
    static const QList<SubtitleTrack> none;
    const std::uint32_t index = d->record(row).subtitles;
    return index == 0 ? none : d->subtitles[index - 1];
}

std::uint32_t CompactCatalog::groupOf(Row row) const
{
    return d->record(row).group;
}

const QStringList &CompactCatalog::groups() const
{
    return d->groups;
}

std::string_view CompactCatalog::groupUtf8(std::uint32_t group) const
{
    return d->groupsUtf8[group];
}

std::optional<std::string_view> CompactCatalog::textUtf8(Row row, Text field, std::string &buffer) const
{
    const Record &r = d->record(row);
    if (field >= Text::count || (field > Text::name && !d->has(r, field)))
        return std::nullopt;
    if (field == Text::streamUrl && r.prefix != kNoPrefix) {
        buffer.assign(d->prefixesUtf8[r.prefix]).append(d->text(r, Text::id)).append(1, '.');
        buffer.append(d->sharedUtf8[r.extension]);
        return std::string_view(buffer);
    }
    if (field == Text::rating && r.rating != kNotShared)
        return std::string_view(d->sharedUtf8[r.rating]);
    return d->text(r, field);
}

IptvItem CompactCatalog::item(Row row) const
{
    IptvItem item;
    item.id = id(row);
    item.name = name(row);
    item.kind = d->kind;
    item.streamUrl = streamUrl(row);
    item.logoUrl = logoUrl(row);
    if (const std::uint32_t group = groupOf(row); group != kNoGroup)
        item.group = d->groups.at(qsizetype(group));
    item.description = description(row);
    item.rating = rating(row);
    item.subtitles = subtitles(row);
    item.epgChannelId = epgChannelId(row);
    item.archiveDays = archiveDays(row);
    item.channelNumber = channelNumber(row);
    return item;
}

CompactCatalog::Row CompactCatalog::find(std::string_view idUtf8) const
{
    if (!d->indexed) {
        d->byId.resize(d->records.size());
        for (Row row = 0; row < size(); ++row)
            d->byId[row] = row;
        // Stable: of equal ids the first row comes first, and find() names it.
        std::stable_sort(d->byId.begin(), d->byId.end(),
                         [this](Row a, Row b) { return this->idUtf8(a) < this->idUtf8(b); });
        d->indexed = true;
    }
    const auto found = std::lower_bound(d->byId.begin(), d->byId.end(), idUtf8,
                                        [this](Row row, std::string_view id) { return this->idUtf8(row) < id; });
    if (found == d->byId.end() || this->idUtf8(*found) != idUtf8)
        return kNoRow;
    return *found;
}

std::size_t CompactCatalog::memoryBytes() const
{
    std::size_t total = sizeof(CompactCatalog) + sizeof(Data) + d->records.capacity() * sizeof(Record)
        + d->arena.bytes() + d->byId.capacity() * sizeof(Row);
    for (const QString &group : d->groups)
        total += sizeof(QString) + std::size_t(group.capacity()) * 2;
    for (const std::string &text : d->groupsUtf8)
        total += sizeof(std::string) + text.capacity();
    for (const auto *texts : {&d->sharedUtf8, &d->prefixesUtf8}) {
        for (const std::string &text : *texts)
            total += sizeof(std::string) + text.capacity();
    }
    for (const QString &text : d->shared)
        total += sizeof(QString) + std::size_t(text.capacity()) * 2;
    for (const QString &text : d->prefixes)
        total += sizeof(QString) + std::size_t(text.capacity()) * 2;
    for (const auto &tracks : d->subtitles) {
        total += sizeof(tracks);
        for (const SubtitleTrack &track : tracks)
            total += sizeof(track) + std::size_t(track.label.capacity() + track.url.capacity()) * 2;
    }
    return total;
}

CatalogPtr CompactCatalog::fromItems(MediaKind kind, const QList<IptvItem> &items)
{
    Builder builder(kind);
    builder.reserve(std::size_t(items.size()));
    for (const IptvItem &item : items)
        builder.append(item);
    return builder.finish();
}

CatalogPtr CompactCatalog::emptyOf(MediaKind kind)
{
    return Builder(kind).finish();
}

// ---- Builder

struct CompactCatalog::Builder::State {
    std::unique_ptr<CompactCatalog> catalog;
    TextIndex groups;
    TextIndex shared;
    TextIndex prefixes;

    // The row being made: its texts gathered here in any order, copied into the arena in
    // their fixed order on commit.
    std::string scratch;
    struct Field {
        std::uint32_t from = 0;
        std::uint32_t size = 0;
        bool set = false;
    };
    std::array<Field, kTexts> fields{};
    std::uint32_t group = kNoGroup;
    std::uint16_t prefix = kNoPrefix;
    std::uint16_t extension = kNotShared;
    std::uint16_t archiveDays = 0;
    QList<SubtitleTrack> subtitles;

    Data &data() { return *catalog->d; }

    void reset(MediaKind kind)
    {
        catalog.reset(new CompactCatalog(kind));
        groups.clear();
        shared.clear();
        prefixes.clear();
        lastShared.fill(kNotShared);
        clearRow();
    }

    void clearRow()
    {
        scratch.clear();
        fields.fill({});
        group = kNoGroup;
        prefix = kNoPrefix;
        extension = kNotShared;
        archiveDays = 0;
        subtitles.clear();
    }

    std::string_view field(Text which) const
    {
        const Field &f = fields[slot(which)];
        return {scratch.data() + f.from, f.size};
    }

    // The shared text last used for each use (rating, extension): rows repeat it, and the two
    // uses take turns, which the index's own one last text cannot follow.
    enum ShareUse { ratingUse, extensionUse, shareUses };
    std::array<std::uint16_t, shareUses> lastShared{kNotShared, kNotShared};

    std::uint16_t share(std::string_view text, ShareUse use)
    {
        std::uint16_t &last = lastShared[use];
        if (last != kNotShared && sameShort(data().sharedUtf8[last], text))
            return last;
        const std::uint16_t index = share(text);
        if (index != kNotShared)
            last = index;
        return index;
    }

    // Equal texts of at most kShortTextBytes, compared in place: a library call costs more.
    static bool sameShort(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    std::uint16_t share(std::string_view text)
    {
        if (text.size() > kShortTextBytes)
            return kNotShared;
        if (const std::uint32_t found = shared.find(text, data().sharedUtf8); found != TextIndex::kMissing)
            return static_cast<std::uint16_t>(found);
        std::vector<QString> &texts = data().shared;
        if (texts.size() >= kNotShared)
            return kNotShared;
        const auto index = static_cast<std::uint16_t>(texts.size());
        texts.push_back(fromUtf8(text));
        data().sharedUtf8.emplace_back(text);
        shared.add(index, data().sharedUtf8);
        return index;
    }

    std::uint16_t prefixOf(std::string_view text)
    {
        if (const std::uint32_t found = prefixes.find(text, data().prefixesUtf8); found != TextIndex::kMissing)
            return static_cast<std::uint16_t>(found);
        std::vector<QString> &texts = data().prefixes;
        if (texts.size() >= kMostPrefixes)
            return kNoPrefix;
        const auto index = static_cast<std::uint16_t>(texts.size());
        texts.push_back(fromUtf8(text));
        data().prefixesUtf8.emplace_back(text);
        prefixes.add(index, data().prefixesUtf8);
        return index;
    }

    // A stored address that reads prefix + id + "." + extension is kept as those parts.
    void findPattern()
    {
        const std::string_view address = field(Text::streamUrl);
        const std::string_view id = field(Text::id);
        const std::size_t slash = address.rfind('/');
        if (slash == std::string_view::npos || id.empty())
            return;
        const std::string_view tail = address.substr(slash + 1);
        if (tail.size() < id.size() + 2 || !tail.starts_with(id) || tail[id.size()] != '.')
            return;
        const std::uint16_t ext = share(tail.substr(id.size() + 1));
        if (ext == kNotShared)
            return;
        const std::uint16_t found = prefixOf(address.substr(0, slash + 1));
        if (found == kNoPrefix)
            return;
        prefix = found;
        extension = ext;
        fields[slot(Text::streamUrl)].size = 0; // kept as parts
    }
};

CompactCatalog::Builder::Builder(MediaKind kind) : s(std::make_unique<State>())
{
    s->reset(kind);
}

CompactCatalog::Builder::~Builder() = default;

MediaKind CompactCatalog::Builder::kind() const
{
    return s->catalog->d->kind;
}

CompactCatalog::Row CompactCatalog::Builder::size() const
{
    return static_cast<Row>(s->catalog->d->records.size());
}

void CompactCatalog::Builder::reserve(std::size_t rows)
{
    s->data().records.reserve(rows);
}

std::size_t CompactCatalog::Builder::capacity() const
{
    return s->catalog->d->records.capacity();
}

void CompactCatalog::Builder::set(Text field, std::string_view utf8)
{
    if (field == Text::count)
        return;
    if (field == Text::streamUrl)
        s->prefix = kNoPrefix;
    State::Field &f = s->fields[slot(field)];
    f.from = static_cast<std::uint32_t>(s->scratch.size());
    f.size = static_cast<std::uint32_t>(utf8.size());
    f.set = true;
    s->scratch.append(utf8);
}

void CompactCatalog::Builder::set(Text field, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    set(field, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::uint32_t CompactCatalog::Builder::group(std::string_view utf8)
{
    if (const std::uint32_t found = s->groups.find(utf8, s->data().groupsUtf8); found != TextIndex::kMissing)
        return found;
    QStringList &groups = s->data().groups;
    const auto index = static_cast<std::uint32_t>(groups.size());
    groups.append(fromUtf8(utf8));
    s->data().groupsUtf8.emplace_back(utf8);
    s->groups.add(index, s->data().groupsUtf8);
    return index;
}

void CompactCatalog::Builder::setGroup(std::string_view utf8)
{
    s->group = group(utf8);
}

void CompactCatalog::Builder::setGroup(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    setGroup(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void CompactCatalog::Builder::setGroup(std::uint32_t index)
{
    s->group = index < std::uint32_t(s->data().groups.size()) ? index : kNoGroup;
}

std::uint32_t CompactCatalog::Builder::streamPrefix(const QString &prefix)
{
    const QByteArray utf8 = prefix.toUtf8();
    return s->prefixOf(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void CompactCatalog::Builder::setStreamPattern(std::uint32_t prefix, std::string_view extensionUtf8)
{
    const std::uint16_t extension = s->share(extensionUtf8, State::extensionUse);
    if (prefix >= s->data().prefixes.size() || extension == kNotShared) {
        // Not expressible as parts: the address is kept whole.
        std::string address = prefix < s->data().prefixes.size() ? s->data().prefixesUtf8[prefix] : std::string();
        address.append(s->field(Text::id)).append(1, '.').append(extensionUtf8);
        set(Text::streamUrl, address);
        return;
    }
    State::Field &f = s->fields[slot(Text::streamUrl)];
    f = {static_cast<std::uint32_t>(s->scratch.size()), 0, true};
    s->prefix = static_cast<std::uint16_t>(prefix);
    s->extension = extension;
}

void CompactCatalog::Builder::setArchiveDays(int days)
{
    s->archiveDays = static_cast<std::uint16_t>(std::clamp(days, 0, 0xFFFF));
}

void CompactCatalog::Builder::setSubtitles(const QList<SubtitleTrack> &tracks)
{
    s->subtitles = tracks;
}

CompactCatalog::Row CompactCatalog::Builder::commit()
{
    Data &data = s->data();
    if (data.records.size() >= kNoRow)
        throw FormatError(QStringLiteral("The catalog holds more items than it can keep"));
    Record record{};
    record.group = s->group;
    record.archiveDays = s->archiveDays;
    record.rating = kNotShared;
    if (s->fields[slot(Text::streamUrl)].set && s->prefix == kNoPrefix)
        s->findPattern();
    record.extension = s->extension;
    record.prefix = s->prefix;
    if (s->fields[slot(Text::rating)].set) {
        record.rating = s->share(s->field(Text::rating), State::ratingUse);
        if (record.rating != kNotShared)
            s->fields[slot(Text::rating)].size = 0;
    }

    // A channel number is a few characters; one that is not is no number and stays out.
    if (s->fields[kLastText].size > 0xFFFF)
        s->fields[kLastText] = {};
    std::size_t total = 0;
    // Mappers mostly set the texts in their fixed order: then they lie back to back at the
    // start of the scratch and go over in one copy instead of one each.
    bool inOrder = true;
    for (const State::Field &f : s->fields) {
        if (f.size > 0 && f.from != total)
            inOrder = false;
        total += f.size;
    }
    if (total > 0xFFFFFFFFu)
        throw FormatError(QStringLiteral("A catalog item holds more text than it can keep"));
    char *out = data.arena.allocate(total, record.start);
    if (inOrder && total > 0)
        std::memcpy(out, s->scratch.data(), total);
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < kTexts; ++i) {
        const State::Field &f = s->fields[i];
        if (!inOrder && f.size > 0)
            std::memcpy(out + end, s->scratch.data() + f.from, f.size);
        end += f.size;
        if (i < kLastText)
            record.ends[i] = end;
        else
            record.lastSize = static_cast<std::uint16_t>(f.size);
        if (f.set)
            record.present |= std::uint16_t(1u << i);
    }
    if (!s->subtitles.isEmpty()) {
        data.subtitles.push_back(std::move(s->subtitles));
        record.subtitles = static_cast<std::uint32_t>(data.subtitles.size());
    }
    data.records.push_back(record);
    s->clearRow();
    return static_cast<Row>(data.records.size() - 1);
}

void CompactCatalog::Builder::clearRow()
{
    s->clearRow();
}

CompactCatalog::Row CompactCatalog::Builder::append(const IptvItem &item)
{
    clearRow();
    set(Text::id, item.id);
    set(Text::name, item.name);
    if (item.streamUrl)
        set(Text::streamUrl, *item.streamUrl);
    if (item.logoUrl)
        set(Text::logoUrl, *item.logoUrl);
    if (item.group)
        setGroup(*item.group);
    if (item.description)
        set(Text::description, *item.description);
    if (item.rating)
        set(Text::rating, *item.rating);
    setSubtitles(item.subtitles);
    if (item.epgChannelId)
        set(Text::epgChannelId, *item.epgChannelId);
    setArchiveDays(item.archiveDays);
    if (item.channelNumber)
        set(Text::channelNumber, *item.channelNumber);
    return commit();
}

CatalogPtr CompactCatalog::Builder::finish()
{
    const MediaKind kind = this->kind();
    Data &data = s->data();
    data.arena.trim();
    // Keep no more room than the rows need: a large catalog lives for the whole session.
    if (data.records.capacity() - data.records.size() > data.records.size() / 32)
        data.records.shrink_to_fit();
    data.subtitles.shrink_to_fit();
    CatalogPtr done(s->catalog.release());
    s->reset(kind);
    return done;
}

// ---- Image

namespace {

static_assert(std::endian::native == std::endian::little, "the stored catalog is little-endian");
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
        const auto n = take<std::uint32_t>();
        if (n > (m_bytes.size() - m_at) / each)
            throw damagedImage();
        return n;
    }

    void texts(std::vector<std::string> &utf8, std::size_t most)
    {
        const std::uint32_t n = count(sizeof(std::uint32_t));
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
        if (size > mostBytes || total > mostBytes)
            throw damagedImage();
        blocks.emplace_back(start, size);
    }
    if (!in.atEnd())
        throw damagedImage();

    for (const std::string &group : d.groupsUtf8)
        d.groups.append(textOf(group));
    for (const std::string &text : d.sharedUtf8)
        d.shared.push_back(textOf(text));
    for (const std::string &text : d.prefixesUtf8)
        d.prefixes.push_back(textOf(text));
    d.records.resize(records);
    s->targets.emplace_back(reinterpret_cast<char *>(d.records.data()), d.records.size() * sizeof(Record));
    for (const auto &[start, size] : blocks) {
        char *data = d.arena.place(start, static_cast<std::size_t>(size));
        s->targets.emplace_back(data, static_cast<std::size_t>(size));
    }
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
    constexpr std::uint16_t kTextBits = std::uint16_t((1u << kTexts) - 1);
    const auto shared = d.shared.size();
    for (const Record &r : d.records) {
        bool ok = (r.present & ~kTextBits) == 0 && (r.group == kNoGroup || r.group < std::size_t(d.groups.size()))
            && (r.rating == kNotShared || r.rating < shared) && r.subtitles <= d.subtitles.size()
            && (r.prefix == kNoPrefix || (r.prefix < d.prefixes.size() && r.extension < shared));
        std::uint32_t previous = 0;
        for (const std::uint32_t end : r.ends) {
            ok = ok && end >= previous;
            previous = end;
        }
        const std::uint64_t unit = r.start >> Arena::kUnitBits;
        const std::uint64_t last = std::uint64_t(r.start) + previous + r.lastSize;
        if (!ok || unit >= ends.size() || r.start >= ends[unit] || last > ends[unit])
            throw damagedImage();
    }
    return CatalogPtr(s->catalog.release());
}

} // namespace tiravond
