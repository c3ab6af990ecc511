#pragma once

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <map>
#include <memory>
#include <vector>

namespace tiravond {

class SecureProfileStore;

// A category or an item as the customer's choices name it: the provider's id where it is
// known, and the name, which is what is matched when the id is not (or no longer) offered.
struct LineupRef {
    QString id;
    QString name;

    friend bool operator==(const LineupRef &, const LineupRef &) = default;
};

// The customer's own arrangement of one section.
struct SectionLineup {
    // Categories in the customer's order, first to last; empty: the standard order.
    QList<LineupRef> order;
    QList<LineupRef> hiddenCategories;
    // Items (live channels) by their id, with the name for a renumbered catalog.
    QList<LineupRef> hiddenItems;

    bool empty() const { return order.isEmpty() && hiddenCategories.isEmpty() && hiddenItems.isEmpty(); }
    friend bool operator==(const SectionLineup &, const SectionLineup &) = default;
};

// The category names in the customer's order: the entries of `order` that match one of
// `standard` (by id where both have one, else by name), in that order, then every other
// category in its standard order. `standardIds` is parallel to `standard` (may be empty).
QStringList _customerOrder(const QStringList &standard, const QStringList &standardIds, const QList<LineupRef> &order);
// Whether a category is named by one of the refs (id first, then name).
bool _matchesRef(const QList<LineupRef> &refs, const QString &id, const QString &name);

// What the customer keeps out of sight in one catalog: the rows of hidden categories and
// hidden items. Every list that shows a section's items (the pages, their searches, zapping,
// home rows, global search) asks this one filter.
class LineupFilter {
public:
    LineupFilter() = default;
    // `excludedCategories`: category names whose items are out (hidden, or locked while locked).
    LineupFilter(CatalogPtr catalog, const QStringList &excludedCategories, const QList<LineupRef> &excludedItems);

    bool empty() const { return m_empty; }
    const CatalogPtr &catalog() const { return m_catalog; }
    bool hidesRow(CompactCatalog::Row row) const;
    // An item of any list (favourites, continue watching): by its id and its category.
    bool hides(const IptvItem &item) const;
    bool hidesCategory(const QString &name) const
    {
        return !m_categories.isEmpty() && (m_categories.contains(name) || m_categories.contains(name.trimmed()));
    }
    // The rows without the hidden ones; the same shared rows when none is hidden.
    CatalogRows filter(const CatalogRows &rows) const;
    QList<IptvItem> filter(QList<IptvItem> items) const;

private:
    CatalogPtr m_catalog;
    QSet<QString> m_categories;
    QList<LineupRef> m_items;
    std::vector<bool> m_hiddenGroup; // by the catalog's group index
    bool m_hiddenNoGroup = false;
    std::vector<CompactCatalog::Row> m_hiddenRows; // sorted
    bool m_empty = true;
};

// The signed-in account's arrangement of its three sections, kept in the protected store and
// read once; the pages read it as it stands and follow its changes.
class CustomerLineup : public QObject {
    Q_OBJECT
public:
    CustomerLineup(SecureProfileStore *store, IptvProfile account, QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    // Counts every change (and the load), so a page can tell whether its filter still holds.
    quint64 revision() const { return m_revision; }
    QCoro::Task<void> load();
    const SectionLineup &section(MediaKind kind) const;

    // --- changes: each is stored at once, then `changed` is raised
    QCoro::Task<void> hideCategory(MediaKind kind, QString name);
    QCoro::Task<void> hideItem(MediaKind kind, IptvItem item);
    QCoro::Task<void> unhideCategory(MediaKind kind, QString name);
    QCoro::Task<void> unhideItem(MediaKind kind, QString id);
    // `shown` is the order the page lists now; the category at `from` goes to `to`, and the
    // whole list becomes the customer's order.
    QCoro::Task<void> moveCategory(MediaKind kind, QStringList shown, int from, int to);
    QCoro::Task<void> resetOrder(MediaKind kind);
    // Replaces a section whole (restore from a backup).
    QCoro::Task<void> setSection(MediaKind kind, SectionLineup lineup);

    // The filter of a catalog of this account: its hidden categories and items.
    LineupFilter filterFor(const CatalogPtr &catalog) const;

    // The stored form, for the store and the backup.
    static QByteArray toJson(const std::map<MediaKind, SectionLineup> &sections);
    // Unreadable parts read as nothing.
    static std::map<MediaKind, SectionLineup> fromJson(const QByteArray &json);
    static QString storeKey(const IptvProfile &account);
    static constexpr const char *kKeyPrefix = "tiravond_lineup_v1_";

signals:
    void changed(int kind);

private:
    QCoro::Task<void> _save(MediaKind kind);

    SecureProfileStore *m_store;
    IptvProfile m_account;
    std::map<MediaKind, SectionLineup> m_sections;
    bool m_loaded = false;
    quint64 m_revision = 0;
};

} // namespace tiravond
