#pragma once

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tiravond {

// The names of the categories of our own are keys (a provider's category may share one); they
// are shown through categoryLabel.
inline const QString kAllCategory = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "ALL"));
inline const QString kUncategorized = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "UNCATEGORIZED"));
inline const QString kContinueWatchingCategory = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "CONTINUE WATCHING"));
inline const QString kFavouritesCategory = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "FAVOURITES"));
inline const QString kDownloadsCategory = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "DOWNLOADS"));

// A category's name as shown: ours in the language applied, a provider's as it is.
QString categoryLabel(const QString &name);

// Category name -> rows of one section's catalog, in order of first occurrence; "ALL" is
// always the first key. A category's rows are one shared vector: handing them out copies
// nothing.
class GroupMap {
public:
    using Row = CompactCatalog::Row;

    GroupMap() = default;
    explicit GroupMap(CatalogPtr catalog);

    const CatalogPtr &catalog() const { return m_catalog; }
    const QStringList &keys() const { return m_keys; }
    // The rows of a category; none when it is missing.
    CatalogRows items(const QString &key) const;
    qsizetype count(const QString &key) const;
    bool contains(const QString &key) const { return m_index.contains(key); }
    qsizetype size() const { return m_keys.size(); }

    // Replaces a category's rows (adds the entry when missing).
    void setRows(const QString &key, std::shared_ptr<const std::vector<Row>> rows);

private:
    friend void _groupInto(GroupMap &groups, const CatalogRows &rows, qsizetype from, qsizetype to);

    qsizetype slotFor(const QString &key);
    std::vector<Row> &listAt(qsizetype slot);

    CatalogPtr m_catalog;
    QStringList m_keys;
    QHash<QString, qsizetype> m_index;
    std::vector<std::shared_ptr<const std::vector<Row>>> m_lists;
    // The same lists where this map made them and may still append to them; null for rows
    // given to setRows, which are copied before they change.
    std::vector<std::vector<Row> *> m_growing;
    // The entry each of the catalog's group names lands in (kUnknownSlot until first seen,
    // kSkipSlot for a provider category named "ALL"), and the one of items without a group.
    static constexpr qsizetype kUnknownSlot = -2;
    static constexpr qsizetype kSkipSlot = -1;
    std::vector<qsizetype> m_slotOfGroup;
    qsizetype m_noGroupSlot = kUnknownSlot;
};

// Category name -> item count, same order as the group map.
using CountMap = QList<std::pair<QString, qsizetype>>;

// The grouping and ordering functions the section pages prepare their lists with are in
// category_ordering_p.h.

} // namespace tiravond
