// The compact catalog: fixed records over one UTF-8 text arena per section, read row by row.

#include "core/compact_catalog_p.h"

#include <algorithm>
#include <string>

namespace tiravond {

using namespace compact;

// Answers questions about one row of a finished catalog by joining its fixed record with the arena
// bytes and the shared tables that the record points to. The UTF-8 readers hand out views, the
// QString readers make or copy a string, and item() gathers them into one full value. Rows stay as
// they were built; the one part filled in later is the id index, which find() makes on its first
// call. fromItems() and emptyOf() leave the making of a catalog to Builder.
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
    // A row with a prefix has no address bytes of its own, so the parts are joined here: prefix
    // "a/", id "42" and extension "ts" give "a/42.ts".
    if (r.prefix == kNoPrefix)
        return fromUtf8(d->text(r, Text::streamUrl));
    const QString &prefix = d->prefixes[r.prefix];
    const QString &extension = d->shared[r.extension];
    const std::string_view id = d->text(r, Text::id);
    QString address;
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so the id's byte count is enough
    // room: 2 + 2 + 1 + 2 = 7 in the example above.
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
    // The table comes first because a shared rating leaves no bytes in the arena; the row's own
    // text would read as empty.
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
    // Static because a reference is returned: a row without subtitles needs a list that outlives
    // the call.
    static const QList<SubtitleTrack> none;
    // Lists are counted from 1 so that 0 can mean none: a stored 1 is d->subtitles[0].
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

// Takes a real index into groups(); kNoGroup names no entry, so test for it first, as item() does.
std::string_view CompactCatalog::groupUtf8(std::uint32_t group) const
{
    return d->groupsUtf8[group];
}

std::optional<std::string_view> CompactCatalog::textUtf8(Row row, Text field, std::string &buffer) const
{
    const Record &r = d->record(row);
    // The id and name skip the has() test, so they come back as "" when never set instead of
    // nullopt.
    if (field >= Text::count || (field > Text::name && !d->has(r, field)))
        return std::nullopt;
    if (field == Text::streamUrl && r.prefix != kNoPrefix) {
        // assign() drops what an earlier row left, so one buffer can serve a whole loop if each
        // view is used before the next call.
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
    // kNoGroup is no position in the list, so such a row leaves item.group untouched.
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
    // Rows sorted by id. One sort is enough because the rows no longer change; ids "b", "a", "a"
    // in rows 0 to 2 give the order 1, 2, 0.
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
    // lower_bound() gives the first id not below the one sought, which may be a different id or
    // the end, so both are tested. With the ids above, "aa" lands on "b" and gives kNoRow.
    if (found == d->byId.end() || this->idUtf8(*found) != idUtf8)
        return kNoRow;
    return *found;
}

// Counts capacity, not length, so spare room shows up too; QString units are two bytes each. The
// result grows after the first find(), which fills byId.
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

// Gives a real catalog without rows, not a null pointer.
CatalogPtr CompactCatalog::emptyOf(MediaKind kind)
{
    return Builder(kind).finish();
}

} // namespace tiravond
