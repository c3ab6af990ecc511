#pragma once

// Internal: the grouping and ordering steps of a section's catalog, for the section pages
// that prepare their lists with them and for the tests that pin them.

#include "core/category_ordering.h"

namespace tiravond {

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
