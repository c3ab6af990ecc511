/*
 * Builds the browsing page that fits the media kind once, in the constructor, and hands it the
 * catalog and profile; without browsing services the section stays null.
 */
#include "app/refreshable_content_page.h"

#include "browse/live_tv_page.h"
#include "browse/poster_page.h"

namespace tiravond {

RefreshableContentPage::RefreshableContentPage(MediaKind kind, CatalogPtr catalog, IptvProfile profile,
                                               BrowseServicesPtr browse, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/App/RefreshableContentPage.qml")), parent)
    , m_kind(kind)
    , m_catalog(std::move(catalog))
    , m_profile(std::move(profile))
{
    if (!browse)
        return;
    // The pages get the members, not the parameters: `catalog` and `profile` were moved from in
    // the initialiser list and no longer hold their values. Each page is given this screen as its
    // first argument, and `browse` is moved into the one page that is built.
    switch (m_kind) {
    case MediaKind::live:
        m_section = new LiveTvPage(this, m_catalog, m_profile, std::move(browse));
        break;
    case MediaKind::movie:
        m_section = new CatalogPage(this, m_catalog, QStringLiteral("Movies"), m_profile, std::move(browse));
        break;
    case MediaKind::series:
        m_section = new SeriesCatalogPage(this, m_catalog, m_profile, std::move(browse));
        break;
    }
}

QString RefreshableContentPage::title() const
{
    switch (m_kind) {
    case MediaKind::live:
        return tr("Live TV");
    case MediaKind::movie:
        return tr("Movies");
    case MediaKind::series:
        return tr("TV Series");
    }
    return {};
}

} // namespace tiravond
