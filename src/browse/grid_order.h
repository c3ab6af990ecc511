#pragma once

// The orders a grid can be sorted in, over the values a catalog already holds, and the sort
// index that puts a whole section (250k items) in one of them a slice at a time, so the event
// loop is never held for long. Once built, any category or search result of the section is put
// in that order from the index without comparing a single name.

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tiravond {

enum class GridOrder : int {
    provider, // the provider's own order
    newest,   // newest added first (the provider's ids grow as items are added)
    name,     // A-Z, by the name with letter case folded
    year,     // the year in the name, newest first; names without one last
    rating,   // highest rated first; unrated last
};
inline constexpr int kGridOrderCount = 5;

// The stored name of an order ("provider", "newest", "name", "year", "rating") and back.
QString gridOrderName(GridOrder order);
std::optional<GridOrder> gridOrderFromName(const QString &name);

// The year a title names, 1900-2099 standing alone ("Heat (1995)", "Dune - 2021"), the last one
// when several do; 0 when none.
int yearInName(std::string_view utf8);
// The rating as a number; nothing for an absent or unreadable one.
std::optional<double> ratingValue(std::string_view utf8);

// What A-Z compares: the name with letter case folded and accents dropped ("Éclair" files
// under E), as UTF-8.
std::string nameSortKey(QStringView name);
void appendNameSortKey(std::string_view utf8, std::string &out);

// A few items (a personal list) in the order; items of equal keys keep their order.
QList<IptvItem> sortedItems(const QList<IptvItem> &items, GridOrder order);

class CatalogOrder {
public:
    using Row = CompactCatalog::Row;

    CatalogOrder(CatalogPtr catalog, GridOrder order);

    const CatalogPtr &catalog() const { return m_catalog; }
    GridOrder order() const { return m_order; }
    // Works on the index for about `budget`; true once it is complete.
    bool build(std::chrono::nanoseconds budget);
    bool complete() const { return m_phase == Phase::done; }

    // The rows in this order (equals in the provider's order); as given while incomplete.
    CatalogRows sorted(const CatalogRows &rows) const;
    // Every row of the catalog in this order.
    const std::vector<Row> &all() const { return m_sorted; }

private:
    enum class Phase { keys, blocks, merge, ranks, done };
    // One row with its key: numbers compared first (for names, their first 24 folded bytes),
    // so a comparison rarely reads a text.
    struct Entry {
        std::uint64_t high;
        std::uint64_t mid;
        std::uint64_t low;
        Row row;
    };
    bool less(const Entry &a, const Entry &b) const;
    Entry entryOf(Row row);

    CatalogPtr m_catalog;
    GridOrder m_order;
    Phase m_phase = Phase::keys;
    Row m_next = 0;

    // The folded names, for the ties of their first 24 bytes.
    std::string m_folded;
    std::vector<std::uint32_t> m_foldedBegin;

    // The bottom-up merge sort of the entries, resumable between slices.
    std::vector<Entry> m_entries;
    std::vector<Entry> m_buffer;
    std::vector<Row> m_sorted;
    std::size_t m_width = 0;
    std::size_t m_start = 0; // first pair of runs of this pass not merged yet
    std::size_t m_left = 0, m_right = 0, m_out = 0, m_leftEnd = 0, m_rightEnd = 0;
    bool m_merging = false;

    std::vector<std::uint32_t> m_rank;
};

} // namespace tiravond
