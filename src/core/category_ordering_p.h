#pragma once

// Internal: the grouping and ordering steps of a section's catalog, for the section pages
// that prepare their lists with them and for the tests that pin them.

#include "core/category_ordering.h"

#include <string_view>

namespace tiravond {

// For the personal lists, which hold items of every kind.
QList<IptvItem> _onlyKind(const QList<IptvItem> &items, MediaKind kind);
// Every row of a catalog, in catalog order.
CatalogRows _allRows(const CatalogPtr &catalog);
// The "ALL" entry shares the given rows (no copy). Items of a provider category named "ALL"
// stay in the all-items entry only, so it still holds every item once.
GroupMap _itemsByGroup(const CatalogRows &rows);
// Adds rows [from, to) to the provider categories of `groups` as _itemsByGroup does (the
// "ALL" entry is left alone), so a large section can be grouped a slice at a time. `rows`
// must be of the map's catalog.
void _groupInto(GroupMap &groups, const CatalogRows &rows, qsizetype from, qsizetype to);
CountMap _groupCounts(const GroupMap &groups);
QStringList _sortedCategoryNames(const QStringList &names);
int _categoryPriority(const QString &name);
int _categoryYearKey(const QString &name);
// Live items keep the provider's order (the same list is returned); others newest first.
QList<IptvItem> _newestFirst(const QList<IptvItem> &items, MediaKind kind);
// The same over catalog rows: live rows are returned as they are (shared).
CatalogRows _newestFirst(const CatalogRows &rows);
qint64 _contentFreshnessKey(const IptvItem &item);
qint64 _contentFreshnessKey(std::string_view idUtf8);

} // namespace tiravond
