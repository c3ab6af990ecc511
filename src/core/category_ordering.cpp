#include "core/category_ordering_p.h"

#include <algorithm>
#include <limits>

namespace tiravond {

const QList<IptvItem> &GroupMap::items(const QString &key) const
{
    static const QList<IptvItem> empty;
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? empty : m_lists[size_t(*found)];
}

QList<IptvItem> &GroupMap::listFor(const QString &key)
{
    auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        found = m_index.insert(key, qsizetype(m_lists.size()));
        m_keys.append(key);
        m_lists.emplace_back();
    }
    return m_lists[size_t(*found)];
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

GroupMap _itemsByGroup(const QList<IptvItem> &items)
{
    GroupMap groups;
    groups.listFor(kAllCategory) = items;
    _groupInto(groups, items, 0, items.size());
    return groups;
}

void _groupInto(GroupMap &groups, const QList<IptvItem> &items, qsizetype from, qsizetype to)
{
    groups.listFor(kAllCategory); // "ALL" stays the first key
    // Catalog groups repeat the same few strings: remember the last one to skip most hash lookups.
    QString lastGroup;
    QList<IptvItem> *lastList = nullptr;
    for (qsizetype i = from; i < to; ++i) {
        const IptvItem &item = items.at(i);
        QString key = item.group ? item.group->trimmed() : QString();
        if (key.isEmpty())
            key = kUncategorized;
        if (key == kAllCategory)
            continue;
        if (!lastList || key != lastGroup) {
            lastList = &groups.listFor(key);
            lastGroup = key;
        }
        lastList->append(item);
    }
}

CountMap _groupCounts(const GroupMap &groups)
{
    CountMap counts;
    counts.reserve(groups.size());
    for (const QString &key : groups.keys())
        counts.append(std::pair<QString, qsizetype>(key, groups.items(key).size()));
    return counts;
}

int _categoryPriority(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == kContinueWatchingCategory.toLower())
        return 0;
    if (lower == kFavouritesCategory.toLower())
        return 1;
    if (lower == kDownloadsCategory.toLower())
        return 2;
    auto has = [&lower](const char *text) { return lower.contains(QLatin1String(text)); };
    if (has("pakistan") || has("pak ") || lower.startsWith(QLatin1String("pk")) || has("punjabi"))
        return 3;
    if (has("bollywood") || has("hindi") || has("indian"))
        return 4;
    if (has("hollywood") || has("english") || has("usa") || has("uk"))
        return 5;
    if (lower == QLatin1String("all"))
        return 6;
    return 20;
}

int _categoryYearKey(const QString &name)
{
    // "(19|20)\d{2}" from left to right without overlaps; the largest match wins.
    int best = 0;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i + 3 < n;) {
        const QChar a = name.at(i), b = name.at(i + 1), c = name.at(i + 2), d = name.at(i + 3);
        const bool century = (a == QLatin1Char('1') && b == QLatin1Char('9')) || (a == QLatin1Char('2') && b == QLatin1Char('0'));
        auto isDigit = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
        if (century && isDigit(c) && isDigit(d)) {
            const int year = (a.unicode() - '0') * 1000 + (b.unicode() - '0') * 100 + (c.unicode() - '0') * 10
                + (d.unicode() - '0');
            best = std::max(best, year);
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
    for (const QString &name : names)
        keyed.push_back({_categoryPriority(name), _categoryYearKey(name), name.toLower(), name});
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

qint64 _contentFreshnessKey(const IptvItem &item)
{
    // The last run of ASCII digits of the id, as a number; 0 without digits or on overflow.
    const QString &id = item.id;
    qsizetype end = id.size();
    while (end > 0 && !(id.at(end - 1) >= QLatin1Char('0') && id.at(end - 1) <= QLatin1Char('9')))
        --end;
    if (end == 0)
        return 0;
    qsizetype start = end;
    while (start > 0 && id.at(start - 1) >= QLatin1Char('0') && id.at(start - 1) <= QLatin1Char('9'))
        --start;
    qint64 value = 0;
    for (qsizetype i = start; i < end; ++i) {
        const int digit = id.at(i).unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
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
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<IptvItem> sorted;
    sorted.reserve(items.size());
    for (const auto &entry : keyed)
        sorted.append(items.at(entry.second));
    return sorted;
}

} // namespace tiravond
