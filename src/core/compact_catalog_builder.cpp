// The compact catalog's builder: a row's texts gathered in any order, then laid into the arena
// in their fixed order, with the texts rows repeat kept once in the catalog's tables.

#include "core/compact_catalog_p.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace tiravond {

using namespace compact;

// Gathers the texts and numbers of one row, then turns them into a record and a run of arena bytes
// when commit() is called. Setters write to State only, apart from the tables of repeated texts,
// which grow as soon as a new group, prefix or extension is named. commit() decides which texts
// can be replaced by table indexes, lays out the rest and clears the row for the next one.
// finish() hands the catalog over and starts an empty one of the same kind, so the builder can be
// used again.
struct CompactCatalog::Builder::State {
    std::unique_ptr<CompactCatalog> catalog;
    // These indexes find a text's position in the matching table of the catalog being made. They
    // hold positions only for that catalog, so reset() must clear them whenever it replaces the
    // catalog.
    TextIndex groups;
    TextIndex shared;
    TextIndex prefixes;

    // The row being made: its texts gathered here in any order, copied into the arena in
    // their fixed order on commit.
    std::string scratch;
    // A text's place in scratch. The flag is separate from the size so that a text given as ""
    // stays present, while one never given stays absent.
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
        // Plain new, since the constructor is private and std::make_unique could not reach it.
        catalog.reset(new CompactCatalog(kind));
        groups.clear();
        shared.clear();
        prefixes.clear();
        // A remembered index belongs to the old catalog's table; in the new, empty one it would
        // point past the end.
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
        // Tries the last text of this use before the index. Only real indexes are remembered, so a
        // text that could not be shared does not push out a useful one.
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

    // Gives the text's index in the shared table, adding it when new. kNotShared means it is too
    // long or the table is full, and the caller must then keep the text itself.
    std::uint16_t share(std::string_view text)
    {
        if (text.size() > kShortTextBytes)
            return kNotShared;
        if (const std::uint32_t found = shared.find(text, data().sharedUtf8); found != TextIndex::kMissing)
            return static_cast<std::uint16_t>(found);
        std::vector<QString> &texts = data().shared;
        // Stopping here keeps every index below kNotShared, so a real entry can't be mistaken for
        // the marker, and the casts to 16 bits lose nothing.
        if (texts.size() >= kNotShared)
            return kNotShared;
        const auto index = static_cast<std::uint16_t>(texts.size());
        // The QString and UTF-8 tables are read with the same index, so both must grow together.
        texts.push_back(fromUtf8(text));
        data().sharedUtf8.emplace_back(text);
        shared.add(index, data().sharedUtf8);
        return index;
    }

    // Works like share() with a table of its own and no limit on length, as one prefix serves many
    // rows. kNoPrefix means the table is full.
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
        // For id "42" and address "a/42.ts" the slash is at 1, so the tail is "42.ts" and the
        // prefix "a/". An id that itself holds a slash never matches, as the tail has none.
        const std::size_t slash = address.rfind('/');
        if (slash == std::string_view::npos || id.empty())
            return;
        const std::string_view tail = address.substr(slash + 1);
        // The 2 stands for the dot and at least one character of extension. The length test must
        // come first, since tail[id.size()] is read after it.
        if (tail.size() < id.size() + 2 || !tail.starts_with(id) || tail[id.size()] != '.')
            return;
        const std::uint16_t ext = share(tail.substr(id.size() + 1));
        if (ext == kNotShared)
            return;
        const std::uint16_t found = prefixOf(address.substr(0, slash + 1));
        if (found == kNoPrefix)
            return;
        // Set only once both parts have an index; until then an early return leaves the address
        // whole.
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
    // The new text replaces an address kept as parts. Were the prefix to stay, readers would go on
    // building the old address.
    if (field == Text::streamUrl)
        s->prefix = kNoPrefix;
    State::Field &f = s->fields[slot(field)];
    // Text is only ever appended: setting a field twice leaves the first bytes unused in scratch,
    // and commit() sees the gap and copies field by field.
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

// Names are looked up in full, so equal names get one index, and a new one gets the next number:
// the first distinct name is 0, the second 1.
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
    // An index past the table becomes kNoGroup, so no record is made with a group that does not
    // exist.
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
    // Present, but with no bytes of its own: the size of 0 adds nothing to the arena, while the
    // flag still makes the row read as having an address.
    f = {static_cast<std::uint32_t>(s->scratch.size()), 0, true};
    s->prefix = static_cast<std::uint16_t>(prefix);
    s->extension = extension;
}

void CompactCatalog::Builder::setArchiveDays(int days)
{
    // The record keeps 16 bits: -3 becomes 0 and 70000 becomes 65535 instead of wrapping round.
    s->archiveDays = static_cast<std::uint16_t>(std::clamp(days, 0, 0xFFFF));
}

void CompactCatalog::Builder::setSubtitles(const QList<SubtitleTrack> &tracks)
{
    s->subtitles = tracks;
}

CompactCatalog::Row CompactCatalog::Builder::commit()
{
    Data &data = s->data();
    // Row numbers stay below kNoRow, which find() needs as its answer for an unknown id.
    if (data.records.size() >= kNoRow)
        throw FormatError(QStringLiteral("The catalog holds more items than it can keep"));
    Record record{};
    record.group = s->group;
    record.archiveDays = s->archiveDays;
    record.rating = kNotShared;
    // Waits until commit() because the comparison needs the id, which may be set after the
    // address. A row that already has a prefix needs no search.
    if (s->fields[slot(Text::streamUrl)].set && s->prefix == kNoPrefix)
        s->findPattern();
    record.extension = s->extension;
    record.prefix = s->prefix;
    if (s->fields[slot(Text::rating)].set) {
        record.rating = s->share(s->field(Text::rating), State::ratingUse);
        // With the size at 0 the rating takes no arena room; its flag stays set, so it still
        // counts as present.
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
        // A field out of its place, or bytes skipped between two fields, rules out the single
        // copy. With id "7", name "News", a shared rating "8.1" and channel id "bbc", the last
        // starts at 8 while total is 5.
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
        // Ends are running totals from the row's start: id "7" and name "News" give 1 and 5. An
        // absent text repeats the previous end, so its length comes out as 0.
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
        // Taken after the push, so the first list is stored as 1 and 0 is left to mean no
        // subtitles.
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
    // Leftovers of an unfinished row would otherwise show through wherever this item has no value,
    // as absent optionals are not set below.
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
    // Read before the release below, since kind() goes through the catalog.
    const MediaKind kind = this->kind();
    Data &data = s->data();
    data.arena.trim();
    // Keep no more room than the rows need: a large catalog lives for the whole session.
    if (data.records.capacity() - data.records.size() > data.records.size() / 32)
        data.records.shrink_to_fit();
    data.subtitles.shrink_to_fit();
    // From here the shared pointer owns the catalog; reset() gives the builder a new one, so later
    // rows can't reach the finished one.
    CatalogPtr done(s->catalog.release());
    s->reset(kind);
    return done;
}

// ---- Image

} // namespace tiravond
