#pragma once

// A catalog's rows as items, for assertions that compare whole lists.

#include "core/compact_catalog.h"

#include <QList>

namespace tiravond::test {

inline QList<IptvItem> itemsOf(const CompactCatalog &catalog)
{
    QList<IptvItem> items;
    items.reserve(qsizetype(catalog.size()));
    for (CompactCatalog::Row row = 0; row < catalog.size(); ++row)
        items.append(catalog.item(row));
    return items;
}

inline QList<IptvItem> itemsOf(const CatalogPtr &catalog)
{
    return catalog ? itemsOf(*catalog) : QList<IptvItem>{};
}

} // namespace tiravond::test
