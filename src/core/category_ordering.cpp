/*
 * Sorts a section's catalog rows into categories, ranks category names, and puts items with the
 * highest number in their id first. Grouping gives each category a numbered slot: slotFor creates
 * it, listAt returns its list for appending, and _groupInto sends rows through both. The map
 * remembers which slot each group name took, so one slice of rows can follow another. Row lists
 * are shared with their readers and copied before they change. The sorts compute their keys once
 * and are stable, so ties keep their incoming order.
 */
#include "core/category_ordering_p.h"
#include "core/ui_text.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tiravond {

QString categoryLabel(const QString &name)
{
    // Pointers, because an initializer list of QString values would copy each name on every call.
    for (const QString *own :
         {&kAllCategory, &kUncategorized, &kContinueWatchingCategory, &kFavouritesCategory, &kDownloadsCategory}) {
        if (name == *own)
            return uiText(name);
    }
    return name;
}

GroupMap::GroupMap(CatalogPtr catalog) : m_catalog(std::move(catalog))
{
}

CatalogRows GroupMap::items(const QString &key) const
{
    // One shared empty vector answers for every missing key, so the rows returned always point at
    // a vector.
    static const auto none = std::make_shared<const std::vector<Row>>();
    const auto found = m_index.constFind(key);
    return CatalogRows{m_catalog, found == m_index.constEnd() ? none : m_lists[size_t(*found)]};
}

qsizetype GroupMap::count(const QString &key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? 0 : qsizetype(m_lists[size_t(*found)]->size());
}

// A slot is one index into m_keys, m_lists and m_growing, and m_index maps the name to it. All
// four must grow together, and a slot never moves once given.
qsizetype GroupMap::slotFor(const QString &key)
{
    auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        found = m_index.insert(key, qsizetype(m_lists.size()));
        m_keys.append(key);
        auto fresh = std::make_shared<std::vector<Row>>();
        // The raw pointer has to be taken before the move below, which leaves fresh empty.
        m_growing.push_back(fresh.get());
        m_lists.push_back(std::move(fresh));
    }
    return *found;
}

// The reference is to a vector on the heap, so it survives new slots being added, but not a later
// copy made here for the same slot. For example, when a caller still holds items() from an earlier
// slice, the use count is 2: the next append goes to a copy, and the caller's rows keep their
// length.
std::vector<GroupMap::Row> &GroupMap::listAt(qsizetype slot)
{
    std::shared_ptr<const std::vector<Row>> &list = m_lists[size_t(slot)];
    std::vector<Row> *&growing = m_growing[size_t(slot)];
    // Rows handed out stay as they were: a list still shared, or not made here, is copied
    // before it grows.
    if (!growing || list.use_count() > 1) {
        auto copy = std::make_shared<std::vector<Row>>(*list);
        growing = copy.get();
        list = std::move(copy);
    }
    return *growing;
}

void GroupMap::setRows(const QString &key, std::shared_ptr<const std::vector<Row>> rows)
{
    const auto slot = size_t(slotFor(key));
    // Null rows become an empty list, since count() and listAt() dereference the entry without a
    // check.
    m_lists[slot] = rows ? std::move(rows) : std::make_shared<const std::vector<Row>>();
    // Null marks the vector as not made by this map, so listAt copies it even when nobody else
    // holds it.
    m_growing[slot] = nullptr;
}

QList<IptvItem> _onlyKind(const QList<IptvItem> &items, MediaKind kind)
{
    QList<IptvItem> result;
    for (const IptvItem &item : items) {
        if (item.kind == kind)
            result.append(item);
    }
    return result;
}

CatalogRows _allRows(const CatalogPtr &catalog)
{
    // A null catalog gives an empty row list, not a null one.
    auto rows = std::make_shared<std::vector<CompactCatalog::Row>>(catalog ? catalog->size() : 0);
    std::iota(rows->begin(), rows->end(), CompactCatalog::Row(0));
    return CatalogRows{catalog, std::move(rows)};
}

GroupMap _itemsByGroup(const CatalogRows &rows)
{
    GroupMap groups(rows.catalog);
    // Done before grouping, so that "ALL" takes the first slot with the caller's own vector;
    // _groupInto never appends to it.
    groups.setRows(kAllCategory, rows.rows);
    _groupInto(groups, rows, 0, rows.size());
    return groups;
}

void _groupInto(GroupMap &groups, const CatalogRows &rows, qsizetype from, qsizetype to)
{
    groups.slotFor(kAllCategory); // "ALL" stays the first key
    // Leaves before the catalog is dereferenced, so an empty range is fine on a map without one.
    if (from >= to)
        return;
    const CompactCatalog &catalog = *groups.m_catalog;
    // Each of the catalog's group names is trimmed and looked up once, on its first row; a
    // row then costs a table look-up. Keys still come in order of first occurrence.
    const QStringList &names = catalog.groups();
    // Indexed by the catalog's group number and only ever grown, so slots found by earlier slices
    // stay known.
    if (groups.m_slotOfGroup.size() < size_t(names.size()))
        groups.m_slotOfGroup.resize(size_t(names.size()), GroupMap::kUnknownSlot);
    // Names that differ only in outer white space share a slot: " News " and "News" are one
    // category. A blank name joins the items without a group. The "ALL" test is case-sensitive, so
    // "All" gets a category of its own.
    auto slotOfName = [&groups](const QString &raw) {
        QString key = raw.trimmed();
        if (key.isEmpty())
            key = kUncategorized;
        return key == kAllCategory ? GroupMap::kSkipSlot : groups.slotFor(key);
    };
    // Neighbouring rows often share a category, and a run of them then needs listAt just once. The
    // start value equals no real slot, so the first row kept always fetches its list.
    qsizetype lastSlot = GroupMap::kUnknownSlot;
    std::vector<CompactCatalog::Row> *lastList = nullptr;
    for (qsizetype i = from; i < to; ++i) {
        const CompactCatalog::Row row = rows.at(i);
        const std::uint32_t group = catalog.groupOf(row);
        qsizetype slot;
        if (group == CompactCatalog::kNoGroup) {
            // Looked up on the first row without a group, so the entry takes its place by first
            // occurrence and is not created when no row needs it.
            if (groups.m_noGroupSlot == GroupMap::kUnknownSlot)
                groups.m_noGroupSlot = groups.slotFor(kUncategorized);
            slot = groups.m_noGroupSlot;
        } else {
            qsizetype &known = groups.m_slotOfGroup[group];
            if (known == GroupMap::kUnknownSlot)
                known = slotOfName(names.at(group));
            slot = known;
        }
        if (slot == GroupMap::kSkipSlot)
            continue;
        if (slot != lastSlot) {
            lastList = &groups.listAt(slot);
            lastSlot = slot;
        }
        lastList->push_back(row);
    }
}

CountMap _groupCounts(const GroupMap &groups)
{
    CountMap counts;
    counts.reserve(groups.size());
    for (const QString &key : groups.keys())
        counts.append(std::pair<QString, qsizetype>(key, groups.count(key)));
    return counts;
}

namespace {

// The band of a lower-cased category name.
int priorityOfLower(QStringView lower)
{
    static const QString continueWatching = kContinueWatchingCategory.toLower();
    static const QString favourites = kFavouritesCategory.toLower();
    static const QString downloads = kDownloadsCategory.toLower();
    if (lower == continueWatching)
        return 0;
    if (lower == favourites)
        return 1;
    if (lower == downloads)
        return 2;
    // The first matching band wins: "hindi english" is 4, not 5. Our own names were compared whole
    // above, so a provider name that merely contains one of them is judged by these tests.
    auto has = [lower](QStringView text) { return lower.contains(text); };
    if (has(u"pakistan") || has(u"pak ") || lower.startsWith(u"pk") || has(u"punjabi"))
        return 3;
    if (has(u"bollywood") || has(u"hindi") || has(u"indian"))
        return 4;
    if (has(u"hollywood") || has(u"english") || has(u"usa") || has(u"uk"))
        return 5;
    if (lower == u"all")
        return 6;
    return 20;
}

} // namespace

int _categoryPriority(const QString &name)
{
    return priorityOfLower(name.toLower());
}

int _categoryYearKey(const QString &name)
{
    // "(19|20)\d{2}" from left to right without overlaps; the largest match wins.
    int best = 0;
    const qsizetype n = name.size();
    // A name shorter than four characters never enters the loop and yields 0.
    for (qsizetype i = 0; i + 3 < n;) {
        const QChar a = name.at(i), b = name.at(i + 1), c = name.at(i + 2), d = name.at(i + 3);
        const bool century = (a == QLatin1Char('1') && b == QLatin1Char('9')) || (a == QLatin1Char('2') && b == QLatin1Char('0'));
        auto isDigit = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
        if (century && isDigit(c) && isDigit(d)) {
            const int year = (a.unicode() - '0') * 1000 + (b.unicode() - '0') * 100 + (c.unicode() - '0') * 10
                + (d.unicode() - '0');
            best = std::max(best, year);
            // Skipping the whole match is what rules out overlaps: "192020" gives 1920, and the
            // 2020 inside it is not seen.
            i += 4;
        } else {
            ++i;
        }
    }
    return best;
}

QStringList _sortedCategoryNames(const QStringList &names)
{
    struct Keyed {
        int band;
        int year;
        QString lower;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString &name : names) {
        QString lower = name.toLower();
        const int band = priorityOfLower(lower);
        keyed.push_back({band, _categoryYearKey(name), std::move(lower), name});
    }
    // Lower bands come first, then later years, then the text. Within a band, "English 2024"
    // precedes "English 2020", and plain "English" with year 0 follows both. Names that differ
    // only in case keep their given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.band != b.band)
            return a.band < b.band;
        if (a.year != b.year)
            return a.year > b.year;
        return a.lower < b.lower; // UTF-16 code unit order
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Keyed &entry : keyed)
        sorted.append(entry.name);
    return sorted;
}

namespace {

// The last run of ASCII digits of an id, as a number; 0 without digits or on overflow.
template<typename Text, typename Char>
qint64 lastNumber(const Text &id, Char (*unit)(const Text &, qsizetype))
{
    auto isDigit = [&](qsizetype i) { return unit(id, i) >= '0' && unit(id, i) <= '9'; };
    qsizetype end = qsizetype(id.size());
    // Trims whatever follows the last digit, then start walks back over that run: "a12b345x" gives
    // 345.
    while (end > 0 && !isDigit(end - 1))
        --end;
    if (end == 0)
        return 0;
    qsizetype start = end;
    while (start > 0 && isDigit(start - 1))
        --start;
    qint64 value = 0;
    for (qsizetype i = start; i < end; ++i) {
        const int digit = int(unit(id, i) - '0');
        // Tested before multiplying, as signed overflow is undefined. With value
        // 922337203685477580, a digit 7 still fits and reaches the maximum exactly, while a digit
        // 8 returns 0.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

char16_t utf16Unit(const QString &text, qsizetype i)
{
    return text.at(i).unicode();
}

char utf8Unit(const std::string_view &text, qsizetype i)
{
    return text[size_t(i)];
}

} // namespace

qint64 _contentFreshnessKey(const IptvItem &item)
{
    return lastNumber(item.id, &utf16Unit);
}

qint64 _contentFreshnessKey(std::string_view idUtf8)
{
    // Bytes of other characters in UTF-8 are never ASCII digits: the same key as the text's.
    return lastNumber(idUtf8, &utf8Unit);
}

QList<IptvItem> _newestFirst(const QList<IptvItem> &items, MediaKind kind)
{
    if (kind == MediaKind::live)
        return items;
    // Decorate once rather than re-deriving the key in every comparison: same order, far cheaper.
    std::vector<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.emplace_back(_contentFreshnessKey(items.at(i)), i);
    // Keys compare as numbers, so id "10" comes before "9". Ids without a usable number have key 0
    // and end up behind all positive ones, in their original order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<IptvItem> sorted;
    sorted.reserve(items.size());
    for (const auto &entry : keyed)
        sorted.append(items.at(entry.second));
    return sorted;
}

CatalogRows _newestFirst(const CatalogRows &rows)
{
    if (!rows.catalog || rows.catalog->kind() == MediaKind::live)
        return rows;
    const CompactCatalog &catalog = *rows.catalog;
    std::vector<std::pair<qint64, CompactCatalog::Row>> keyed;
    keyed.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CompactCatalog::Row row = rows.at(i);
        // Reads the id's bytes straight from the catalog, without building an item for each row.
        keyed.emplace_back(_contentFreshnessKey(catalog.idUtf8(row)), row);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // The order goes into a new vector, because the incoming one may be shared with other holders.
    auto sorted = std::make_shared<std::vector<CompactCatalog::Row>>();
    sorted->reserve(keyed.size());
    for (const auto &entry : keyed)
        sorted->push_back(entry.second);
    return CatalogRows{rows.catalog, std::move(sorted)};
}

} // namespace tiravond
