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

// The grouping and ordering functions the section pages prepare their lists with are in
// category_ordering_p.h.

} // namespace tiravond
