#pragma once

#include "browse/section_page.h"

namespace tiravond {

// What the movie and series pages share: "CONTINUE WATCHING", "FAVOURITES" and "DOWNLOADS"
// ahead of "ALL", a category search and an item search, poster cards with corner removal
// buttons and the download overlay.
class PosterSectionPage : public SectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
public:
    static inline const QString kDeleteDownload = QStringLiteral("Delete download");
    static inline const QString kRemoveContinueWatching = QStringLiteral("Remove from Continue Watching");
    static inline const QString kRemoveFavorite = QStringLiteral("Remove favorite");

    QString categoryQuery() const override { return _categoryQuery; }
    QString itemQuery() const override { return _itemQuery; }
    void setCategoryQuery(const QString &text) override;
    void setItemQuery(const QString &text) override;

    const QList<IptvItem> &recent() const { return _recent; }
    const QList<IptvItem> &downloads() const { return _downloads; }
    // The unfinished downloads of this section's kind, as "DOWNLOADS" entries, then the
    // saved downloads.
    QList<IptvItem> downloadsList() const;

    QCoro::Task<void> _loadPersonalLists() override;
    QCoro::Task<void> _openItem(IptvItem item);

protected:
    using SectionPage::SectionPage;

    QStringList personalNames() const override;
    QList<IptvItem> personalList(const QString &name) const override;
    CardRules cardRules() const override;
    void clearOnSelect() override { _itemQuery.clear(); }
    QString categoryFilter() const override { return _categoryQuery.toLower(); }
    QString itemFilter() const override { return _itemQuery.toLower(); }
    bool showsDownloads() const override { return true; }
    QCoro::Task<void> _removePersonalItem(IptvItem item) override;

    QString _categoryQuery;
    QString _itemQuery;
    QList<IptvItem> _recent;
    QList<IptvItem> _downloads;
};

// The browser of the movie section. Provider categories show their newest movies first,
// each sorted once per preparation when it is first shown.
class CatalogPage : public PosterSectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
public:
    CatalogPage(Screen *host, QList<IptvItem> items, QString title, IptvProfile profile, BrowseServicesPtr services);

    const QString &title() const { return m_title; }
    QString categorySearchHint() const override;
    QString itemSearchHint() const override;
    QUrl qmlView() const override { return QUrl(QStringLiteral("qrc:/Tiravond/Browse/CatalogPage.qml")); }

    const GroupMap &catalogByGroup() const { return _catalogByGroup; }
    // How many provider categories have been sorted since the last preparation.
    qsizetype sortedCategoryCount() const { return _sortedByCategory.size(); }

    void _prepareCatalog(const QList<IptvItem> &items);
    QList<IptvItem> _displaySourceFor(const QString &category);

protected:
    void prepare(const QList<IptvItem> &items) override { _prepareCatalog(items); }
    void adoptGroups(GroupMap groups) override;
    const GroupMap &groups() const override { return _catalogByGroup; }
    QList<IptvItem> displayFor(const QString &category) override { return _displaySourceFor(category); }
    QString summaryFor(qsizetype shown) const override;
    QCoro::Task<void> _openCardItem(IptvItem item) override { return _openItem(std::move(item)); }

private:
    QString m_title;
    GroupMap _catalogByGroup;
    QHash<QString, QList<IptvItem>> _sortedByCategory;
};

// The browser of the series section. Every group is sorted newest first when the section is
// prepared. A series entry opens its episode list; an episode (a downloaded one, or one from
// the personal lists) plays at once.
class SeriesCatalogPage : public PosterSectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
public:
    static inline const QString kCategorySearchHint = QStringLiteral("Search series categories");
    static inline const QString kItemSearchHint = QStringLiteral("Search series");

    SeriesCatalogPage(Screen *host, QList<IptvItem> items, IptvProfile profile, BrowseServicesPtr services);

    QString categorySearchHint() const override { return kCategorySearchHint; }
    QString itemSearchHint() const override { return kItemSearchHint; }
    QUrl qmlView() const override { return QUrl(QStringLiteral("qrc:/Tiravond/Browse/SeriesCatalogPage.qml")); }

    const GroupMap &seriesByGroup() const { return _seriesByGroup; }

    void _prepareSeriesCatalog(const QList<IptvItem> &items);
    QCoro::Task<void> _openDetails(IptvItem series);

protected:
    void prepare(const QList<IptvItem> &items) override { _prepareSeriesCatalog(items); }
    void adoptGroups(GroupMap groups) override;
    const GroupMap &groups() const override { return _seriesByGroup; }
    CardRules cardRules() const override;
    QString summaryFor(qsizetype shown) const override;
    QCoro::Task<void> _openCardItem(IptvItem item) override;

private:
    GroupMap _seriesByGroup;
    // "ALL" sorted while a large section was still being grouped: not sorted twice.
    QList<IptvItem> m_allSource;
    QList<IptvItem> m_allSorted;
};

} // namespace tiravond
