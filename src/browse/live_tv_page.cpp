#include "browse/live_tv_page.h"

#include "app/navigator.h"
#include "core/category_ordering_p.h"
#include "core/personal_lists_p.h"
#include "core/secure_profile_store.h"

namespace tiravond {

LiveTvPage::LiveTvPage(Screen *host, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr services)
    : SectionPage(MediaKind::live, host, std::move(catalog), std::move(profile), std::move(services))
{
    initialise();
}

void LiveTvPage::setCategoryQuery(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    rebuild();
}

void LiveTvPage::_prepareLiveCatalog(const CatalogPtr &catalog)
{
    prepareSection(catalog);
}

void LiveTvPage::adoptGroups(GroupMap groups)
{
    m_liveByGroup = std::move(groups);
    setBaseGroups(m_liveByGroup);
}

QCoro::Task<void> LiveTvPage::_loadPersonalLists()
{
    QPointer<LiveTvPage> self(this);
    SecureProfileStore *store = m_services->store;
    QList<IptvItem> favorites;
    try {
        favorites = co_await store->readFavorites();
    } catch (const Failure &) {
        co_return; // keep the favourites already shown
    }
    if (!self || !alive())
        co_return;
    m_favorites = _onlyKind(favorites, MediaKind::live);
    rebuild();
}

CardRules LiveTvPage::cardRules() const
{
    CardRules rules;
    if (m_selectedCategory == kFavouritesCategory) {
        rules.removable = true;
        rules.actionIcon = QStringLiteral("favorite");
        rules.actionLabel = kRemoveFavorite;
    }
    return rules;
}

QString LiveTvPage::summaryFor(qsizetype shown) const
{
    return QString::number(shown) + QStringLiteral(" channels");
}

QCoro::Task<void> LiveTvPage::_openPlayer(IptvItem item)
{
    co_await _openAbove(m_services->makePlayer(std::move(item), profile()));
}

QCoro::Task<void> LiveTvPage::_removePersonalItem(IptvItem item)
{
    QPointer<LiveTvPage> self(this);
    SecureProfileStore *store = m_services->store;
    try {
        co_await store->removeFavorite(item);
    } catch (const Failure &) {
        // Not removed: the reload below shows the favourite again.
    }
    _notifyPersonalLibraryChanged();
    if (self && self->alive())
        co_await _loadPersonalLists();
}

} // namespace tiravond
