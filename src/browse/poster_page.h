#pragma once

#include "browse/section_page.h"
#include "core/ui_text.h"

namespace tiravond {

// What the movie and series pages share: "CONTINUE WATCHING", "FAVOURITES" and "DOWNLOADS"
// ahead of "ALL", a category search and an item search, poster cards with corner removal
// buttons and the download overlay.
class PosterSectionPage : public SectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
public:
    static inline const QString kDeleteDownload = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Delete download"));
    static inline const QString kRemoveContinueWatching =
        QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Remove from Continue Watching"));
    static inline const QString kRemoveFavorite = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Remove favorite"));

    bool sortable() const override { return true; }
    QString categoryQuery() const override { return m_categoryQuery; }
    QString itemQuery() const override { return m_itemQuery; }
    void setCategoryQuery(const QString &text) override;
    void setItemQuery(const QString &text) override;

    const QList<IptvItem> &recent() const { return m_recent; }
    const QList<IptvItem> &downloads() const { return m_downloads; }
    // The unfinished downloads of this section's kind, as "DOWNLOADS" entries, then the
    // saved downloads.
    QList<IptvItem> downloadsList() const;

protected:
    using SectionPage::SectionPage;

    QCoro::Task<void> _openItem(IptvItem item);

    QStringList personalNames() const override;
    QList<IptvItem> personalList(const QString &name) const override;
    CardRules cardRules() const override;
    void clearOnSelect() override { m_itemQuery.clear(); }
    QString categoryFilter() const override { return m_categoryQuery.toLower(); }
    QString itemFilter() const override { return m_itemQuery.toLower(); }
    bool showsDownloads() const override { return true; }
    std::optional<IptvItem> savedCopyOf(const IptvItem &item) const override;
    QCoro::Task<void> _removePersonalItem(IptvItem item) override;

    QString m_categoryQuery;
    QString m_itemQuery;
    QList<IptvItem> m_recent;
    QList<IptvItem> m_downloads;

private:
    QCoro::Task<void> _loadPersonalLists() override;
};

// The browser of the movie section. Provider categories show their newest movies first,
// each sorted once per preparation when it is first shown.
class CatalogPage : public PosterSectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
public:
    CatalogPage(Screen *host, CatalogPtr catalog, QString title, IptvProfile profile, BrowseServicesPtr services);

    const QString &title() const { return m_title; }
    QString categorySearchHint() const override;
    QString itemSearchHint() const override;
    QUrl qmlView() const override { return QUrl(QStringLiteral("qrc:/Tiravond/Browse/CatalogPage.qml")); }

    const GroupMap &catalogByGroup() const { return m_catalogByGroup; }
    // How many provider categories have been sorted since the last preparation.
    qsizetype sortedCategoryCount() const { return m_sortedByCategory.size(); }

protected:
    void prepare(const CatalogPtr &catalog) override { _prepareCatalog(catalog); }
    void adoptGroups(GroupMap groups) override;
    const GroupMap &groups() const override { return m_catalogByGroup; }
    CardList displayFor(const QString &category) override { return _displaySourceFor(category); }
    QString summaryFor(qsizetype shown) const override;
    // A movie opens its details first; the card's Play (its actions sheet, the Play key) plays.
    QCoro::Task<void> _openCardItem(IptvItem item) override;
    QCoro::Task<void> _playCardItem(IptvItem item) override { return _openItem(std::move(item)); }

private:
    void _prepareCatalog(const CatalogPtr &catalog);
    CardList _displaySourceFor(const QString &category);

    QString m_title;
    GroupMap m_catalogByGroup;
    QHash<QString, CatalogRows> m_sortedByCategory;
};

// The browser of the series section. Every group is sorted newest first when the section is
// prepared. A series entry opens its episode list; an episode (a downloaded one, or one from
// the personal lists) plays at once.
class SeriesCatalogPage : public PosterSectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
public:
    static inline const QString kCategorySearchHint =
        QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Search series categories"));
    static inline const QString kItemSearchHint = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Search series"));

    SeriesCatalogPage(Screen *host, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr services);

    QString categorySearchHint() const override { return uiText(kCategorySearchHint); }
    QString itemSearchHint() const override { return uiText(kItemSearchHint); }
    QUrl qmlView() const override { return QUrl(QStringLiteral("qrc:/Tiravond/Browse/SeriesCatalogPage.qml")); }

    const GroupMap &seriesByGroup() const { return m_seriesByGroup; }

protected:
    void prepare(const CatalogPtr &catalog) override { _prepareSeriesCatalog(catalog); }
    void adoptGroups(GroupMap groups) override;
    const GroupMap &groups() const override { return m_seriesByGroup; }
    CardRules cardRules() const override;
    QString summaryFor(qsizetype shown) const override;
    QCoro::Task<void> _openCardItem(IptvItem item) override;

private:
    void _prepareSeriesCatalog(const CatalogPtr &catalog);
    QCoro::Task<void> _openDetails(IptvItem series);

    GroupMap m_seriesByGroup;
    // "ALL" sorted while a large section was still being grouped: not sorted twice.
    CatalogRows m_allSource;
    CatalogRows m_allSorted;
};

} // namespace tiravond
