#pragma once

#include "browse/guide_lines.h"
#include "browse/section_page.h"
#include "core/ui_text.h"

namespace tiravond {

// The browser of the live section: the live categories beside a grid of channel tiles, with
// the favourite channels as "FAVOURITES". One search text filters both the category list
// and the channels of the current category. Channels keep the provider's order.
class LiveTvPage : public SectionPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
    // The programme guide the channel cards read; null without one.
    Q_PROPERTY(tiravond::LiveGuide *guide READ guide CONSTANT)
    Q_PROPERTY(bool hasGuide READ hasGuide CONSTANT)
public:
    static inline const QString kSearchHint = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Search categories"));
    static inline const QString kRemoveFavorite = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Remove favorite"));

    LiveTvPage(Screen *host, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr services);

    QString categoryQuery() const override { return m_query; }
    QString itemQuery() const override { return m_query; }
    QString categorySearchHint() const override { return uiText(kSearchHint); }
    QString itemSearchHint() const override { return uiText(kSearchHint); }
    QUrl qmlView() const override { return QUrl(QStringLiteral("qrc:/Tiravond/Browse/LiveTvPage.qml")); }
    void setCategoryQuery(const QString &text) override;
    void setItemQuery(const QString &text) override { setCategoryQuery(text); }

    const GroupMap &liveByGroup() const { return m_liveByGroup; }

    LiveGuide *guide() const { return m_guide; }
    bool hasGuide() const { return m_guide != nullptr; }
    // Opens the programme guide of the channels shown (the current category or search).
    Q_INVOKABLE void openGuide();

protected:
    void prepare(const CatalogPtr &catalog) override { _prepareLiveCatalog(catalog); }
    void adoptGroups(GroupMap groups) override;
    QStringList personalNames() const override { return {kFavouritesCategory}; }
    QList<IptvItem> personalList(const QString &) const override { return m_favorites; }
    const GroupMap &groups() const override { return m_liveByGroup; }
    CardRules cardRules() const override;
    QString summaryFor(qsizetype shown) const override;
    void clearOnSelect() override { m_query.clear(); }
    QString categoryFilter() const override { return m_query.toLower(); }
    QString itemFilter() const override { return m_query.toLower(); }
    QCoro::Task<void> _openCardItem(IptvItem item) override { return _openPlayer(std::move(item)); }
    QCoro::Task<void> _removePersonalItem(IptvItem item) override;

private:
    void _prepareLiveCatalog(const CatalogPtr &catalog);
    QCoro::Task<void> _loadPersonalLists() override;
    QCoro::Task<void> _openPlayer(IptvItem item);

    QCoro::Task<void> _openGuide();

    QString m_query;
    GroupMap m_liveByGroup;
    LiveGuide *m_guide = nullptr;
};

} // namespace tiravond
