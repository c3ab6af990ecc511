#pragma once

#include "core/models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tiravond {

inline const QString kAllCategory = QStringLiteral("ALL");
inline const QString kUncategorized = QStringLiteral("UNCATEGORIZED");
inline const QString kContinueWatchingCategory = QStringLiteral("CONTINUE WATCHING");
inline const QString kFavouritesCategory = QStringLiteral("FAVOURITES");
inline const QString kDownloadsCategory = QStringLiteral("DOWNLOADS");

// Category name -> items, in order of first occurrence; "ALL" is always the first key.
class GroupMap {
public:
    const QStringList &keys() const { return m_keys; }
    const QList<IptvItem> &items(const QString &key) const;
    bool contains(const QString &key) const { return m_index.contains(key); }
    qsizetype size() const { return m_keys.size(); }

    QList<IptvItem> &listFor(const QString &key); // adds an empty entry when missing

private:
    QStringList m_keys;
    QHash<QString, qsizetype> m_index;
    std::vector<QList<IptvItem>> m_lists;
};

// Category name -> item count, same order as the group map.
using CountMap = QList<std::pair<QString, qsizetype>>;

QList<IptvItem> _onlyKind(const QList<IptvItem> &items, MediaKind kind);
// The "ALL" entry shares the given list (no copy). Items of a provider category named "ALL"
// stay in the all-items entry only, so it still holds every item once.
GroupMap _itemsByGroup(const QList<IptvItem> &items);
// Adds items [from, to) to the provider categories of `groups` as _itemsByGroup does (the
// "ALL" entry is left alone), so a large section can be grouped a slice at a time.
void _groupInto(GroupMap &groups, const QList<IptvItem> &items, qsizetype from, qsizetype to);
CountMap _groupCounts(const GroupMap &groups);
QStringList _sortedCategoryNames(const QStringList &names);
int _categoryPriority(const QString &name);
int _categoryYearKey(const QString &name);
// Live items keep the provider's order (the same list is returned); others newest first.
QList<IptvItem> _newestFirst(const QList<IptvItem> &items, MediaKind kind);
qint64 _contentFreshnessKey(const IptvItem &item);

} // namespace tiravond
