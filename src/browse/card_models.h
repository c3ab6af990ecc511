#pragma once

#include "core/compact_catalog.h"
#include "core/downloads/download_manager.h"
#include "core/models.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tiravond {

// One entry of a page's category list.
struct CategoryEntry {
    QString name;
    qsizetype count = 0;

    friend bool operator==(const CategoryEntry &, const CategoryEntry &) = default;
};

// The category list on the left of a section page: one CategoryRow per entry. Updates keep
// the rows (and the view's focus) when only counts or the selection change.
class CategoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a section page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int allRow READ allRow NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, CountRole, SelectedRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(QList<CategoryEntry> entries, const QString &selected);
    const QList<CategoryEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // The row of "ALL", or -1 when the search hides it.
    int allRow() const;
    // The row of a category, or -1 when it is not listed.
    Q_INVOKABLE int rowOf(const QString &name) const;
    QStringList names() const;

signals:
    void countChanged();

private:
    QList<CategoryEntry> m_entries;
    QString m_selected;
};

// How every card of the grid behaves for the current category.
struct CardRules {
    // Cards open without a stream address (series entries open their episode list).
    bool openWithoutStream = false;
    // A personal list: each card without an unfinished download has the corner button.
    bool removable = false;
    QString actionIcon;  // pictogram name: "favorite" or "delete"
    QString actionLabel; // the corner button's tooltip
    // Cards look up their unfinished download.
    bool showDownloads = false;

    friend bool operator==(const CardRules &, const CardRules &) = default;
};

// The entries a grid shows: rows of the section's catalog, or the items of a personal list.
// Either way a copy shares them.
struct CardList {
    CatalogRows rows;
    QList<IptvItem> items;

    static CardList of(CatalogRows rows)
    {
        CardList list;
        list.rows = std::move(rows);
        return list;
    }
    static CardList of(QList<IptvItem> items)
    {
        CardList list;
        list.items = std::move(items);
        return list;
    }

    bool fromCatalog() const { return rows.catalog != nullptr; }
    qsizetype size() const { return fromCatalog() ? rows.size() : items.size(); }
    // The entry as a value, for the pages that open or act on it.
    IptvItem item(qsizetype index) const { return fromCatalog() ? rows.item(index) : items.at(index); }
    QString id(qsizetype index) const { return fromCatalog() ? rows.catalog->id(rows.at(index)) : items.at(index).id; }
    // The same shared rows or list object (nothing is compared).
    bool sameAs(const CardList &other) const;
};

// Unfinished download tasks by DownloadManager::_key.
using DownloadSnapshot = QHash<QString, ActiveDownload>;

// The item grid of a section page: one ChannelCard per shown item. A row's values are worked
// out when the view asks for them, and for catalog rows read straight from the catalog, so
// 250k shown items cost one shared vector of rows and only the cards on screen make texts. While the
// shown list stays the same, an update only tells the view which roles changed (progress
// every 600 ms while a download runs), so the delegates on screen stay where they are.
class CardGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a section page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LogoUrlRole,
        PosterRole,
        CanOpenRole,
        HasActionRole,
        ActionIconRole,
        ActionLabelRole,
        HasDownloadRole,
        DownloadProgressRole,
        DownloadStatusRole,
        DownloadFailedRole,
        DownloadPausedRole,
        // The item is among the favourites (marked in every category).
        FavouriteRole,
        // Live channels: the provider's number ("" without one) and whether past programmes
        // can be watched again.
        ChannelNumberRole,
        CatchUpRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `favourites` holds the favourite items' keys (favouriteKey).
    void update(CardList list, CardRules rules, DownloadSnapshot downloads, QSet<QString> favourites = {});
    static QString favouriteKey(MediaKind kind, const QString &id);
    bool isFavourite(int row) const;

    int count() const { return int(m_list.size()); }
    const CardList &shown() const { return m_list; }
    // The entry of a row as a value (a default item outside the rows).
    IptvItem itemAt(int row) const;
    QString idAt(int row) const;
    // The row showing the same item (same kind and id), or -1.
    int rowOf(const IptvItem &item) const;
    const CardRules &rules() const { return m_rules; }
    // Row values, as the card gets them.
    bool canOpen(int row) const;
    bool hasAction(int row) const;
    std::optional<ActiveDownload> downloadAt(int row) const;
    // The first row after `after` (wrapping round) whose name begins with `text` in any letter
    // case, leading blanks aside; -1 when none does.
    Q_INVOKABLE int rowStartingWith(const QString &text, int after) const;

signals:
    void countChanged();

private:
    std::optional<ActiveDownload> downloadFor(int row) const;
    bool validRow(int row) const { return row >= 0 && row < m_list.size(); }

    CardList m_list;
    CardRules m_rules;
    DownloadSnapshot m_downloads;
    QSet<QString> m_favourites;
};

// The unfinished tasks of the manager (none without one).
DownloadSnapshot unfinishedDownloads(const DownloadManager *manager);

} // namespace tiravond
