/*
 * Drives the poster grids of movies and series. The shared base holds two independent search texts
 * and the personal lists (continue watching, favourites, downloads), reads those from the store
 * and removes items from them; a change to either ends in rebuild(). The two subclasses supply the
 * catalog side: they take over the grouped rows, put them newest first and decide what a card
 * opens. Movies sort a category when it is first shown, series sort all groups on arrival. Code
 * that resumes after a wait checks that the page still exists before touching its members.
 */
#include "browse/poster_page.h"

#include "shell/navigator.h"
#include "core/category_ordering_p.h"
#include "browse/movie_details_page.h"
#include "browse/series_details_page.h"
#include "core/downloads/download_manager.h"
#include "core/downloads/download_manager_p.h"
#include "core/personal_lists_p.h"
#include "core/secure_profile_store.h"
#include "core/ui_text.h"

namespace tiravond {

// --- PosterSectionPage

void PosterSectionPage::setCategoryQuery(const QString &text)
{
    // Setting the same text again must not rebuild the grid for nothing.
    if (text == m_categoryQuery)
        return;
    m_categoryQuery = text;
    rebuild();
}

void PosterSectionPage::setItemQuery(const QString &text)
{
    if (text == m_itemQuery)
        return;
    m_itemQuery = text;
    rebuild();
}

QStringList PosterSectionPage::personalNames() const
{
    return {kContinueWatchingCategory, kFavouritesCategory, kDownloadsCategory};
}

// Tasks of this section come first, then the stored downloads. A task that already has an offline
// item is left out: one running task, one with an offline item and three stored downloads give
// four cards.
QList<IptvItem> PosterSectionPage::downloadsList() const
{
    QList<IptvItem> list;
    if (m_services->downloads) {
        for (const ActiveDownload &task : m_services->downloads->tasks()) {
            if (task.item.kind == kind() && !task.offlineItem)
                list.append(task.item.copyWith(kDownloadsCategory));
        }
    }
    list.append(m_downloads);
    return list;
}

// Looks for a stored download of the same kind and key whose address is a local file; entries with
// another address are passed over and the search goes on. Running tasks are not considered.
std::optional<IptvItem> PosterSectionPage::savedCopyOf(const IptvItem &item) const
{
    const QString key = DownloadManagerPrivate::_key(item);
    for (const IptvItem &saved : m_downloads) {
        if (saved.kind == item.kind && DownloadManagerPrivate::_key(saved) == key
            && QUrl(saved.streamUrl.value_or(QString())).isLocalFile())
            return saved;
    }
    return std::nullopt;
}

QList<IptvItem> PosterSectionPage::personalList(const QString &name) const
{
    if (name == kContinueWatchingCategory)
        return m_recent;
    if (name == kFavouritesCategory)
        return m_favorites;
    if (name == kDownloadsCategory)
        return downloadsList();
    return {};
}

// Offers a remove button in the three personal categories, the same ones _removePersonalItem()
// handles; in catalog categories just the download display is switched on.
CardRules PosterSectionPage::cardRules() const
{
    CardRules rules;
    rules.showDownloads = true;
    if (m_selectedCategory == kDownloadsCategory) {
        rules.removable = true;
        rules.actionIcon = QStringLiteral("delete");
        rules.actionLabel = uiText(kDeleteDownload);
    } else if (m_selectedCategory == kContinueWatchingCategory) {
        rules.removable = true;
        rules.actionIcon = QStringLiteral("delete");
        rules.actionLabel = uiText(kRemoveContinueWatching);
    } else if (m_selectedCategory == kFavouritesCategory) {
        rules.removable = true;
        rules.actionIcon = QStringLiteral("favorite");
        rules.actionLabel = uiText(kRemoveFavorite);
    }
    return rules;
}

QCoro::Task<void> PosterSectionPage::_loadPersonalLists()
{
    // The page can be destroyed while the store is reading; this pointer then turns null, whereas
    // `this` would dangle.
    QPointer<PosterSectionPage> self(this);
    SecureProfileStore *store = m_services->store;
    QList<IptvItem> favorites;
    QList<IptvItem> recent;
    QList<IptvItem> downloads;
    try {
        // All three reads run at once; a failure of any leaves all three lists as they were.
        auto readingFavorites = store->readFavorites();
        auto readingRecent = store->readRecentlyWatched();
        auto readingDownloads = store->readDownloads();
        favorites = co_await std::move(readingFavorites);
        recent = co_await std::move(readingRecent);
        downloads = co_await std::move(readingDownloads);
    } catch (const Failure &) {
        co_return;
    }
    if (!self || !alive())
        co_return;
    // The lists read are cut down to this section's kind, so a favourite series does not appear
    // among the movies.
    m_favorites = _onlyKind(favorites, kind());
    m_recent = _onlyKind(recent, kind());
    m_downloads = _onlyKind(downloads, kind());
    rebuild();
}

// Goes straight to the player, without a details page in between.
QCoro::Task<void> PosterSectionPage::_openItem(IptvItem item)
{
    co_await _openAbove(m_services->makePlayer(std::move(item), profile()));
}

QCoro::Task<void> PosterSectionPage::_removePersonalItem(IptvItem item)
{
    QPointer<PosterSectionPage> self(this);
    SecureProfileStore *store = m_services->store;
    // Copied before the first wait: the user may select another category while the question is
    // open, and the item must still be removed from the list it was chosen in.
    const QString category = m_selectedCategory;
    if (category == kDownloadsCategory) {
        const bool confirmed = co_await _confirmDeleteDownload(item);
        // A declined question ends here, with nothing changed and no other page notified.
        if (!self || !confirmed)
            co_return;
    }
    // A store operation that fails leaves the item stored: reloading shows it again instead
    // of leaving a card missing that is still in the list.
    bool reload = true;
    try {
        if (category == kDownloadsCategory) {
            // The card stays until the store is done, and the reload flag stays true, so the list
            // is read again after success as well as failure.
            co_await store->removeDownload(item);
        } else if (category == kFavouritesCategory || category == kContinueWatchingCategory) {
            const bool favourites = category == kFavouritesCategory;
            // The card goes at once; the store follows.
            if (alive()) {
                // Only the page's own copy changes here. If the store then fails, the reload
                // brings the card back.
                removeSame(favourites ? m_favorites : m_recent, item);
                rebuild();
            }
            if (favourites)
                co_await store->removeFavorite(item);
            else
                co_await store->removeRecentlyWatched(item);
            // Reached only when the store has succeeded; the list on screen is already right and
            // needs no second read.
            reload = false;
        }
    } catch (const Failure &) {
        // C++ does not allow co_await inside a catch handler, so the handler just sets the flag
        // and the reload happens below.
        reload = true;
    }
    // Sent after failures too, and even when this page is gone, since other pages show the same
    // lists.
    _notifyPersonalLibraryChanged();
    if (reload && self && self->alive())
        co_await _loadPersonalLists();
}

// --- CatalogPage

CatalogPage::CatalogPage(Screen *host, CatalogPtr catalog, QString title, IptvProfile profile,
                         BrowseServicesPtr services)
    : PosterSectionPage(MediaKind::movie, host, std::move(catalog), std::move(profile), std::move(services))
    , m_title(std::move(title))
{
    // Called from the final class and not from the base constructor, where virtual calls would not
    // yet reach this class's overrides.
    initialise();
}

QString CatalogPage::categorySearchHint() const
{
    //: The category search field's hint; %1 is the section, such as Movies.
    return tr("Search %1 categories").arg(m_title);
}

QString CatalogPage::itemSearchHint() const
{
    //: The item search field's hint; %1 is the section, such as Movies.
    return tr("Search %1").arg(m_title);
}

QString CatalogPage::summaryFor(qsizetype shown) const
{
    // "1 movie", "2,500 movies": the title names many.
    QString noun = m_title.toLower();
    // Only a count of exactly one drops the final "s"; a title without one, such as "Anime", is
    // used unchanged.
    if (shown == 1 && noun.endsWith(QLatin1Char('s')))
        noun.chop(1);
    return countText(shown) + QLatin1Char(' ') + noun;
}

void CatalogPage::_prepareCatalog(const CatalogPtr &catalog)
{
    prepareSection(catalog);
}

void CatalogPage::adoptGroups(GroupMap groups)
{
    m_catalogByGroup = std::move(groups);
    // The sorted rows were made from the previous groups and would otherwise still be shown for
    // categories of the same name.
    m_sortedByCategory.clear();
    // Passes the member, because `groups` has been moved from.
    setBaseGroups(m_catalogByGroup);
}

// The full list keeps its given order, personal lists are sorted at each call because they change
// often, and a catalog category is sorted once and then kept until new groups arrive. Personal
// names are tested before the catalog, so a provider's category of the same name is covered by the
// personal list.
CardList CatalogPage::_displaySourceFor(const QString &category)
{
    if (category == kAllCategory)
        return CardList::of(m_catalogByGroup.items(kAllCategory));
    if (personalNames().contains(category))
        return CardList::of(_newestFirst(personalList(category), MediaKind::movie));
    const auto cached = m_sortedByCategory.constFind(category);
    if (cached != m_sortedByCategory.cend())
        return CardList::of(*cached);
    // Returned before the sorting step, so unknown names leave no entry in the cache.
    if (!m_catalogByGroup.contains(category))
        return CardList::of(m_catalogByGroup.items(category)); // none
    const CatalogRows sorted = _newestFirst(m_catalogByGroup.items(category));
    m_sortedByCategory.insert(category, sorted);
    return CardList::of(sorted);
}

// A movie card leads to its details page, where playing is one of the actions.
QCoro::Task<void> CatalogPage::_openCardItem(IptvItem item)
{
    co_await _openAbove(new MovieDetailsPage(std::move(item), profile(), m_services));
}

// --- SeriesCatalogPage

SeriesCatalogPage::SeriesCatalogPage(Screen *host, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr services)
    : PosterSectionPage(MediaKind::series, host, std::move(catalog), std::move(profile), std::move(services))
{
    initialise();
}

void SeriesCatalogPage::_prepareSeriesCatalog(const CatalogPtr &catalog)
{
    prepareSection(catalog);
}

// Replaces the rows of each group with the same rows newest first, before the base receives them,
// so no sorting is left for when a category is shown.
void SeriesCatalogPage::adoptGroups(GroupMap groups)
{
    m_seriesByGroup = std::move(groups);
    for (const QString &name : m_seriesByGroup.keys()) {
        const CatalogRows rows = m_seriesByGroup.items(name);
        if (name == kAllCategory) {
            // The group of all series is sorted again only if its catalog or rows differ from last
            // time; otherwise the earlier result is reused.
            const bool sortedBefore = rows.catalog == m_allSource.catalog && rows.rows == m_allSource.rows;
            if (!sortedBefore) {
                // Keeps the rows as they came, unsorted: the comparison above is with incoming
                // rows, and sorted ones would seldom match.
                m_allSource = rows;
                m_allSorted = _newestFirst(rows);
            }
            m_seriesByGroup.setRows(name, m_allSorted.rows);
        } else {
            m_seriesByGroup.setRows(name, _newestFirst(rows).rows);
        }
    }
    setBaseGroups(m_seriesByGroup);
}

CardRules SeriesCatalogPage::cardRules() const
{
    // Starts from the shared rules, so the remove buttons stay, and adds that cards open without a
    // stream address, which series entries lack.
    CardRules rules = PosterSectionPage::cardRules();
    rules.openWithoutStream = true;
    return rules;
}

QString SeriesCatalogPage::summaryFor(qsizetype shown) const
{
    return countText(shown) + QStringLiteral(" series");
}

QCoro::Task<void> SeriesCatalogPage::_openCardItem(IptvItem item)
{
    // Episodes carry their own address and play at once: downloaded ones, unfinished
    // downloads, and the episodes of the personal lists (whose id is the episode's, so the
    // details page could not list their series). Series entries have none.
    const bool playable = m_selectedCategory == kDownloadsCategory
        || (item.streamUrl && !item.streamUrl->isEmpty());
    if (playable)
        co_await _openItem(std::move(item));
    else
        co_await _openDetails(std::move(item));
}

// Used for entries that cannot play themselves; the details page gets the series together with the
// account.
QCoro::Task<void> SeriesCatalogPage::_openDetails(IptvItem series)
{
    co_await _openAbove(new SeriesDetailsPage(std::move(series), profile(), m_services));
}

} // namespace tiravond
