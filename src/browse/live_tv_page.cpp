#include "browse/live_tv_page.h"

#include "shell/navigator.h"
#include "browse/guide_view.h"
#include "core/category_ordering_p.h"
#include "core/personal_lists_p.h"
#include "core/secure_profile_store.h"
#include "player/desktop_player_page.h"
#include "core/ui_text.h"

namespace tiravond {

namespace {

// The shown rows as they are (shared, no value per channel), or the personal list's items.
ChannelList channelsOf(const CardList &list)
{
    return list.fromCatalog() ? ChannelList(list.rows) : ChannelList(list.items);
}

// The player of a live channel shows the guide's now and next and schedule.
void withGuide(Screen *screen, GuideFeed *feed, std::optional<Programme> catchUp = std::nullopt)
{
    if (auto *player = qobject_cast<DesktopPlayerPage *>(screen); player && feed)
        player->setGuide(feed, std::move(catchUp));
}

} // namespace

LiveTvPage::LiveTvPage(Screen *host, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr services)
    : SectionPage(MediaKind::live, host, std::move(catalog), std::move(profile), std::move(services))
{
    if (m_services->guide)
        m_guide = new LiveGuide(m_services->guide, cards(), this);
    initialise();
}

void LiveTvPage::openGuide()
{
    if (m_guide)
        runOnce(QStringLiteral("guide"), [this] { return _openGuide(); });
}

QCoro::Task<void> LiveTvPage::_openGuide()
{
    // The player opened from the guide switches within the guide's channels, and starts as
    // catch-up when a past programme was chosen.
    const CardList channels = cards()->shown();
    const BrowseServicesPtr services = m_services;
    const IptvProfile account = profile();
    QPointer<GuideFeed> feed = m_services->guide;
    auto makePlayer = [services, account, channels, feed](IptvItem channel,
                                                          std::optional<Programme> catchUp) -> Screen * {
        Screen *player = services->makeChannelPlayer
            ? services->makeChannelPlayer(channel, account, channelsOf(channels))
            : services->makePlayer(channel, account);
        withGuide(player, feed, std::move(catchUp));
        return player;
    };
    co_await _openAbove(new GuideScreen(m_selectedCategory, channels, feed, profile(), std::move(makePlayer)));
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
        rules.actionLabel = uiText(kRemoveFavorite);
    }
    return rules;
}

QString LiveTvPage::summaryFor(qsizetype shown) const
{
    return countText(shown) + (shown == 1 ? QStringLiteral(" channel") : QStringLiteral(" channels"));
}

QCoro::Task<void> LiveTvPage::_openPlayer(IptvItem item)
{
    // The player switches within the channels shown: the category in its order, or the
    // search result.
    const IptvItem opened = item;
    Screen *player = m_services->makeChannelPlayer
        ? m_services->makeChannelPlayer(std::move(item), profile(), channelsOf(cards()->shown()))
        : m_services->makePlayer(std::move(item), profile());
    withGuide(player, m_services->guide);
    // Back from zapping, the channel last watched has the focus.
    auto played = followPlayedItem(player, opened);
    co_await _openAbove(player, std::move(played));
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
