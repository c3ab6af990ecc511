/*
 * Runs the browsing page of one section: it groups a catalog by category, applies the customer's
 * arrangement, the grid's order and the searches, and hands the result to the category and card
 * models. Grouping and sorting go in slices through the event loop, so a large section shows "ALL"
 * first and fills in later. State changes lead to rebuild(), which derives both models from the
 * members. Work that waits for the store, a sheet or another screen runs as a coroutine and tests
 * a QPointer before it touches the page again. initialise() must follow construction, and start()
 * connects the signals once the host is shown.
 */
#include "browse/section_page.h"

#include "shell/navigator.h"
#include "core/category_ordering_p.h"
#include "core/downloads/download_manager.h"
#include "core/lineup.h"
#include "core/episode_title.h"
#include "core/personal_lists.h"
#include "core/personal_lists_p.h"
#include "core/secure_profile_store.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tiravond {

SectionPage::SectionPage(MediaKind kind, Screen *host, CatalogPtr catalog, IptvProfile profile,
                         BrowseServicesPtr services)
    : QObject(host)
    , m_host(host)
    , m_services(std::move(services))
    , m_catalog(std::move(catalog))
    , m_kind(kind)
    , m_profile(std::move(profile))
{
}

SectionPage::~SectionPage() = default;

// Kept apart from the constructor because prepare() and the hooks that rebuild() calls are
// virtual: during base construction the derived page's versions cannot be reached yet.
void SectionPage::initialise()
{
    prepare(m_catalog);
    rebuild();
    // Observing and reading the lists begin once the host is on the stack, so a result can
    // never arrive before the page counts as shown.
    if (alive()) {
        start();
    } else if (m_host) {
        connect(m_host, &Screen::shownChanged, this, [this] {
            if (alive())
                start();
        });
    }
}

void SectionPage::start()
{
    // shownChanged can arrive more than once, and a second pass would connect every signal twice.
    if (m_started)
        return;
    m_started = true;
    connect(&PersonalLibrarySignal::instance(), &PersonalLibrarySignal::changed, this,
            &SectionPage::_onPersonalLibraryChanged);
    if (showsDownloads() && m_services->downloads)
        connect(m_services->downloads, &DownloadManager::changed, this, &SectionPage::_onDownloadProgressChanged);
    if (m_services->lineup) {
        connect(m_services->lineup, &CustomerLineup::changed, this, [this](int kind) {
            if (kind != int(m_kind) || !alive())
                return;
            applyLineup();
            rebuild();
        });
    }
    // Leaving the stack ends both observations.
    connect(m_host, &Screen::closed, this, [this] {
        disconnect(&PersonalLibrarySignal::instance(), nullptr, this, nullptr);
        if (m_services->downloads)
            disconnect(m_services->downloads, nullptr, this, nullptr);
    });
    startGuarded(_loadPersonalLists(), this, reportOnScreen(m_host, "Reading the personal lists"));
    // A failed read only costs the remembered order, so it is ignored, while a failure to read the
    // personal lists is reported on screen.
    if (sortable() && m_services->store)
        startGuarded(_loadGridOrder(), this, ignoreFailure("Reading the grid's order"));
}

bool SectionPage::alive() const
{
    return m_host && m_host->isShown();
}

// Stricter than alive(): opening a card or refreshing after a library or download signal needs the
// page on top, while results of work already running only need it to be shown.
bool SectionPage::topmost() const
{
    return alive() && m_host->isTopmost();
}

void SectionPage::setItems(CatalogPtr catalog)
{
    if (catalog == m_catalog)
        return;
    // The member is set before prepare() because applyLineup(), reached through the adopted
    // groups, builds its filter from m_catalog.
    m_catalog = std::move(catalog);
    prepare(m_catalog);
    rebuild();
}

void SectionPage::prepareSection(const CatalogPtr &catalog)
{
    // The host hands over one section; a catalog of another kind holds none of this page's.
    const CatalogPtr own = catalog && catalog->kind() == m_kind ? catalog : CompactCatalog::emptyOf(m_kind);
    m_preparation.reset(); // a preparation still running is for an older catalog
    m_names = std::make_shared<NameIndex>(own);
    const CatalogRows all = _allRows(own);
    // At least one row per slice, so a setting of zero or less still makes progress.
    const qsizetype slice = std::max<qsizetype>(1, m_services->preparationSlice);
    // A section that fits in one slice is indexed and grouped right here, with no timer and no
    // intermediate state.
    if (all.size() <= slice) {
        m_names->build(all.size());
        adoptGroups(_itemsByGroup(all));
        return;
    }
    auto preparation = std::make_shared<Preparation>();
    preparation->all = all;
    preparation->groups = GroupMap(own);
    preparation->groups.setRows(kAllCategory, all.rows);
    // "ALL" needs no grouping, so it is adopted alone and can be browsed while the other
    // categories are still being collected.
    GroupMap allOnly(own);
    allOnly.setRows(kAllCategory, all.rows);
    adoptGroups(std::move(allOnly));
    m_preparation = preparation;
    QTimer::singleShot(0, this, [this, preparation] { prepareNextSlice(preparation); });
}

void SectionPage::prepareNextSlice(const std::shared_ptr<Preparation> &preparation)
{
    // The shared pointer doubles as a token. A newer catalog resets or replaces m_preparation, so
    // a timer left over from the older one ends here without touching the new groups.
    if (m_preparation != preparation)
        return;
    const qsizetype slice = std::max<qsizetype>(1, m_services->preparationSlice);
    auto again = [this, preparation] {
        QTimer::singleShot(0, this, [this, preparation] { prepareNextSlice(preparation); });
    };
    if (!preparation->grouped) {
        // With 25 rows and a slice of 10, three runs cover rows 0 to 9, 10 to 19 and 20 to 24.
        // Control goes back to the event loop between them.
        const qsizetype end = std::min(preparation->next + slice, preparation->all.size());
        _groupInto(preparation->groups, preparation->all, preparation->next, end);
        preparation->next = end;
        if (end < preparation->all.size())
            return again();
        // Set before the groups are moved out, so later runs go on to the names and do not use the
        // emptied map.
        preparation->grouped = true;
        adoptGroups(std::move(preparation->groups));
        rebuild();
        emit prepared();
        // rebuild() and the listeners of prepared() run other code, which may have begun a newer
        // preparation. Only the current one goes on.
        if (m_preparation == preparation)
            again(); // the names for the item search next
        return;
    }
    // The name index is filled last and also slice by slice. Once it is complete, dropping the
    // preparation releases the rows it held.
    if (!m_names->build(slice))
        return again();
    m_preparation.reset();
}

// The standard names and counts are kept apart from the arranged ones, so applyLineup() can start
// afresh from them each time and no earlier arrangement leaves traces.
void SectionPage::setBaseGroups(const GroupMap &groups)
{
    m_baseGroups = _groupCounts(groups);
    QStringList names;
    names.reserve(m_baseGroups.size());
    m_standardCountIndex.clear();
    m_standardCountIndex.reserve(m_baseGroups.size());
    for (const auto &[name, count] : std::as_const(m_baseGroups)) {
        names.append(name);
        m_standardCountIndex.insert(name, count);
    }
    m_standardCategoryNames = _sortedCategoryNames(names);
    applyLineup();
}

// Derives the shown category names, their counts and the item filter from the standard ones. It
// may run any number of times, but it does not refresh the models: the caller follows it with
// rebuild().
void SectionPage::applyLineup()
{
    const CustomerLineup *lineup = m_services->lineup;
    if (!lineup) {
        m_filter = {};
        m_filterCatalog.reset();
        m_baseCategoryNames = m_standardCategoryNames;
        m_baseCountIndex = m_standardCountIndex;
        return;
    }
    const SectionLineup &section = lineup->section(m_kind);
    const CatalogPtr own = m_catalog && m_catalog->kind() == m_kind ? m_catalog : CatalogPtr();
    // A large section adopts its groups twice (its "ALL" first): the filter and the lists it
    // made hold until the catalog or the arrangement changes.
    if (own != m_filterCatalog || lineup->revision() != m_filterRevision) {
        m_filter = lineup->filterFor(own);
        m_filterCatalog = own;
        m_filterRevision = lineup->revision();
        // visible() compares only the rows and not the filter, so a result made by the old filter
        // has to be dropped here or it would be shown again.
        m_visibleSource = {};
        m_visibleResult = {};
    }
    QStringList names = _customerOrder(m_standardCategoryNames, {}, section.order);
    // "ALL" has its fixed place above; the rest is what the customer arranges.
    names.removeIf([this](const QString &name) {
        return name == kAllCategory || (!m_filter.empty() && m_filter.hidesCategory(name));
    });
    m_baseCategoryNames = std::move(names);
    m_baseCountIndex = m_standardCountIndex;
    if (m_filter.empty())
        return;
    // The counts say what the lists show: "ALL" without the hidden categories and items, each
    // category without its hidden items.
    const CatalogRows all = groups().items(kAllCategory);
    // Counting through visible() also keeps the filtered rows, so a following call with the same
    // rows takes that result instead of filtering again.
    m_baseCountIndex.insert(kAllCategory, visible(CardList::of(all)).size());
    // While "ALL" is the only group adopted there are no categories to count. Otherwise a category
    // of 120 rows with 3 hidden ones gets the count 117.
    if (!section.hiddenItems.isEmpty() && groups().size() > 1) {
        for (const QString &name : groups().keys()) {
            if (name == kAllCategory || m_filter.hidesCategory(name))
                continue;
            const CatalogRows rows = groups().items(name);
            qsizetype hidden = 0;
            for (qsizetype i = 0; i < rows.size(); ++i)
                hidden += m_filter.hidesRow(rows.at(i)) ? 1 : 0;
            // The index began as a copy of the standard counts, so only categories that lose rows
            // need a new entry.
            if (hidden > 0)
                m_baseCountIndex.insert(name, rows.size() - hidden);
        }
    }
    // A selected category that has just been hidden would leave the grid on a list with no entry,
    // so the selection falls back to "ALL". Personal lists are exempt even if a hidden provider
    // category has the same name.
    if (m_selectedCategory != kAllCategory && !personalNames().contains(m_selectedCategory)
        && m_filter.hidesCategory(m_selectedCategory))
        m_selectedCategory = kAllCategory;
}

// Personal lists are filtered anew each time. For catalog rows the last result is kept and reused
// while the same row list of the same catalog comes in.
CardList SectionPage::visible(const CardList &display)
{
    if (m_filter.empty())
        return display;
    if (!display.fromCatalog())
        return CardList::of(m_filter.filter(display.items));
    if (display.rows.rows == m_visibleSource.rows && display.rows.catalog == m_visibleSource.catalog)
        return CardList::of(m_visibleResult);
    m_visibleSource = display.rows;
    m_visibleResult = m_filter.filter(display.rows);
    return CardList::of(m_visibleResult);
}

// A personal list wins over a provider category of the same name, in line with rebuild(), which
// lists such a name once.
CardList SectionPage::displayFor(const QString &category)
{
    if (personalNames().contains(category))
        return CardList::of(personalList(category));
    return CardList::of(groups().items(category));
}

// Narrows a list to the names that hold the query. The results in m_searches all belong to the
// list in m_filterSource, so they are cleared whenever another list comes in.
CardList SectionPage::filtered(const CardList &display, const QString &query)
{
    if (query.isEmpty())
        return display;
    if (!display.fromCatalog()) {
        // A personal list: a few entries, searched as they are.
        if (query == m_filterQuery && display.sameAs(m_filterSource))
            return m_filterResult;
        QList<IptvItem> shown;
        for (const IptvItem &item : display.items) {
            if (item.name.contains(query, Qt::CaseInsensitive))
                shown.append(item);
        }
        m_filterSource = display;
        m_filterQuery = query;
        m_filterResult = CardList::of(std::move(shown));
        // m_filterSource now names a personal list, so the row results kept for a catalog list no
        // longer match it.
        m_searches.clear();
        return m_filterResult;
    }
    if (!display.sameAs(m_filterSource))
        m_searches.clear();
    m_filterSource = display;
    m_filterQuery = query;
    // Kept searches are compared by their folded text, so queries that differ only in what folding
    // evens out share one result.
    std::string needle = NameIndex::fold(query);
    // Each name that holds the new query holds every query inside it too: the smallest such
    // result is searched instead of the whole list.
    const CatalogRows *from = &display.rows;
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
        if (it->first == needle) {
            std::rotate(it, it + 1, m_searches.end()); // the newest again
            m_filterResult = CardList::of(m_searches.back().second);
            return m_filterResult;
        }
        // If "star" left 40 of 5000 rows, "start" tests just those 40. With a kept "tar" of 90
        // rows as well, the smaller result of "star" is used. Going back to "star" finds its own
        // entry above.
        if (needle.find(it->first) != std::string::npos && it->second.size() < from->size())
            from = &it->second;
    }
    std::shared_ptr<NameIndex> names = m_names;
    // Row numbers mean something only within their own catalog, so an index made for another one
    // would test the wrong names.
    if (!names || names->catalog() != display.rows.catalog)
        names = std::make_shared<NameIndex>(display.rows.catalog); // folds as it tests
    auto rows = std::make_shared<std::vector<CompactCatalog::Row>>();
    for (qsizetype i = 0; i < from->size(); ++i) {
        const CompactCatalog::Row row = from->at(i);
        if (names->contains(row, needle))
            rows->push_back(row);
    }
    const CatalogRows result{display.rows.catalog, std::move(rows)};
    // A few queries' results are kept, up to about as many rows as the section holds twice.
    constexpr std::size_t kSearchesKept = 24;
    qsizetype keptRows = result.size();
    for (const auto &search : m_searches)
        keptRows += search.second.size();
    // The new result is already counted. For a list of 1000 rows, 1500 kept and 800 new ones make
    // 2300, above the limit of 2000, so results go from the front, where the least recently used
    // stand. The new result fits even alone, since it is never larger than the list.
    while (!m_searches.empty()
           && (m_searches.size() >= kSearchesKept || keptRows > 2 * std::max<qsizetype>(display.size(), 1))) {
        keptRows -= m_searches.front().second.size();
        m_searches.erase(m_searches.begin());
    }
    m_searches.emplace_back(std::move(needle), result);
    m_filterResult = CardList::of(result);
    return m_filterResult;
}

// Derives the category list, the summary and the cards from the current members, so callers change
// the state first and then call this. The order, visibility and search steps reuse their last
// results, which keeps repeated calls for unchanged catalog rows cheap.
void SectionPage::rebuild()
{
    // Category list: the personal lists, "ALL", then the provider's categories in order.
    const QString categoryText = categoryFilter();
    QList<CategoryEntry> entries;
    entries.reserve(m_baseCategoryNames.size() + 4);
    auto add = [&](const QString &name, qsizetype count) {
        // The search applies to the personal lists and "ALL" as well, so a row number alone does
        // not tell which kind of entry it is. Only the name is lowered here: the filter text has
        // to arrive in lower case.
        if (categoryText.isEmpty() || name.toLower().contains(categoryText))
            entries.append(CategoryEntry{name, count});
    };
    const QStringList personal = personalNames();
    // With a filter active the personal lists are counted after filtering, so the number agrees
    // with the cards that selecting the list shows.
    for (const QString &name : personal)
        add(name, m_filter.empty() ? personalList(name).size() : m_filter.filter(personalList(name)).size());
    add(kAllCategory, m_baseCountIndex.value(kAllCategory));
    for (const QString &name : std::as_const(m_baseCategoryNames)) {
        // A provider category named like a fixed entry would list that name twice, and
        // selecting either shows the fixed entry: list it once.
        if (name != kAllCategory && !personal.contains(name))
            add(name, m_baseCountIndex.value(name));
    }
    m_categories.update(std::move(entries), m_selectedCategory);

    // Hidden entries go after the grid's order is applied, so each step keeps its own cache.
    const CardList shown = filtered(visible(ordered(displayFor(m_selectedCategory))), itemFilter());
    m_summary = summaryFor(shown.size());
    QSet<QString> favourites;
    for (const IptvItem &item : std::as_const(m_favorites))
        favourites.insert(CardGridModel::favouriteKey(item.kind, item.id));
    // The unfinished downloads are read anew on each call, which is why a progress signal needs
    // nothing more than a rebuild.
    m_cards.update(shown, cardRules(),
                   showsDownloads() ? unfinishedDownloads(m_services->downloads) : DownloadSnapshot(),
                   std::move(favourites));
    // Sent last, so a listener finds the categories, the summary and the cards of the same
    // rebuild.
    emit stateChanged();
}

// Groups the digits the same way whatever the system's locale: 1234567 becomes "1,234,567".
QString SectionPage::countText(qsizetype count)
{
    // The window's one locale, English (United States).
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(count));
}

// --- the grid's order

QString SectionPage::orderText(GridOrder order)
{
    switch (order) {
    case GridOrder::provider:
        return tr("Provider order");
    case GridOrder::newest:
        return tr("Newest added");
    case GridOrder::name:
        return tr("A-Z");
    case GridOrder::year:
        return tr("Year");
    case GridOrder::rating:
        return tr("Rating");
    }
    return {};
}

QString SectionPage::gridOrderText() const
{
    if (sorting())
        return tr("Sorting...");
    return m_gridOrder ? orderText(*m_gridOrder) : tr("Sort");
}

// True only between the choice of an order and the last slice of its index. The grid keeps its
// previous arrangement of rows from displayFor() until then.
bool SectionPage::sorting() const
{
    return m_gridOrder && m_orderIndex && !m_orderIndex->complete();
}

void SectionPage::setGridOrder(GridOrder order)
{
    // Set even when the order stays the same: a stored order that is still being read must not
    // replace what the user has just confirmed.
    m_orderChosen = true;
    if (m_gridOrder == order)
        return;
    m_gridOrder = order;
    rebuild();
    emit scrollToTopRequested();
}

// Without a chosen order the list passes through unchanged. Personal lists are sorted directly,
// while catalog rows go through one index of the whole catalog, so changing category picks from an
// order already worked out.
CardList SectionPage::ordered(const CardList &display)
{
    if (!m_gridOrder)
        return display;
    if (!display.fromCatalog())
        return CardList::of(sortedItems(display.items, *m_gridOrder));
    if (!m_orderIndex || m_orderIndex->catalog() != display.rows.catalog || m_orderIndex->order() != *m_gridOrder) {
        m_orderIndex = std::make_shared<CatalogOrder>(display.rows.catalog, *m_gridOrder);
        // The kept result was sorted by the previous index. The source is cleared so that the same
        // list is not taken for already sorted.
        m_orderedSource = {};
        // A small catalog is finished by this first slice and shown sorted at once. A larger one
        // goes on from the timer, and the unsorted list is returned meanwhile.
        if (!m_orderIndex->build(kSortSlice)) {
            const std::shared_ptr<CatalogOrder> index = m_orderIndex;
            QTimer::singleShot(0, this, [this, index] { sortNextSlice(index); });
        }
    }
    if (!m_orderIndex->complete())
        return display;
    if (!display.sameAs(m_orderedSource)) {
        m_orderedSource = display;
        m_orderedResult = CardList::of(m_orderIndex->sorted(display.rows));
    }
    return m_orderedResult;
}

void SectionPage::sortNextSlice(const std::shared_ptr<CatalogOrder> &index)
{
    if (m_orderIndex != index)
        return; // another order or catalog since
    if (!index->build(kSortSlice)) {
        QTimer::singleShot(0, this, [this, index] { sortNextSlice(index); });
        return;
    }
    // The index is complete now, so this rebuild shows sorted rows. The cards have changed places,
    // hence the jump to the top.
    rebuild();
    emit scrollToTopRequested();
}

QCoro::Task<void> SectionPage::_loadGridOrder()
{
    QPointer<SectionPage> self(this);
    const std::optional<QString> stored = co_await m_services->store->readPreference(
        QString::fromLatin1(SecureProfileStore::kGridOrderPrefix) + mediaKindName(m_kind));
    // The page may have been deleted during the read, so the pointer is tested before any member
    // is used. A choice made in the meantime outranks the stored one.
    if (!self || !alive() || m_orderChosen || !stored)
        co_return;
    if (const std::optional<GridOrder> order = gridOrderFromName(*stored)) {
        m_gridOrder = order;
        rebuild();
    }
}

void SectionPage::chooseGridOrder()
{
    if (sortable() && topmost())
        startGuarded(_chooseGridOrder(), this, reportOnScreen(m_host, "Choosing the grid's order"));
}

QCoro::Task<void> SectionPage::_chooseGridOrder()
{
    QPointer<SectionPage> self(this);
    QList<SheetEntry> entries;
    // Entries are added in the numeric order of GridOrder, so the position chosen in the sheet
    // converts straight back to the enum. The values must therefore run from 0 to kGridOrderCount
    // - 1 without gaps.
    for (int i = 0; i < kGridOrderCount; ++i) {
        const bool current = m_gridOrder == GridOrder(i);
        entries.append(SheetEntry{current ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                                  orderText(GridOrder(i)), QString()});
    }
    const int chosen = co_await m_host->navigator()->showSheet(std::move(entries));
    if (!self || !alive() || chosen < 0 || chosen >= kGridOrderCount)
        co_return;
    // The grid changes before the choice is saved, so a slow or failing store does not hold it
    // back.
    setGridOrder(GridOrder(chosen));
    if (m_services->store)
        co_await m_services->store->savePreference(
            QString::fromLatin1(SecureProfileStore::kGridOrderPrefix) + mediaKindName(m_kind),
            gridOrderName(GridOrder(chosen)));
}

void SectionPage::_selectCategory(const QString &name)
{
    m_selectedCategory = name;
    // Runs before the rebuild so that a page which drops its item search here, as the poster pages
    // do, shows the whole new category.
    clearOnSelect();
    rebuild();
    emit scrollToTopRequested();
}

namespace {

// Names an item in the names of running operations.
QString itemName(const IptvItem &item)
{
    // The kind is part of the name because an id alone may occur in two kinds: kind 1 with id 42
    // gives "1:42".
    return QString::number(int(item.kind)) + QLatin1Char(':') + item.id;
}

} // namespace

// Starts an operation unless one with the same name is still running, so a second key press does
// nothing. Operations with different names may overlap.
void SectionPage::runOnce(const QString &name, std::function<QCoro::Task<void>()> start)
{
    if (m_running.contains(name))
        return;
    m_running.insert(name);
    // The lambda captures nothing and takes its values as parameters. Parameters are kept in the
    // coroutine's frame, whereas captures would be gone with the lambda object once this method
    // returns.
    auto run = [](QPointer<SectionPage> self, QString name,
                  std::function<QCoro::Task<void>()> start) -> QCoro::Task<void> {
        // Also when the operation fails, the name is free again afterwards.
        struct Release {
            QPointer<SectionPage> self;
            QString name;
            // Runs when the coroutine ends, by an exception too. The page may have been deleted by
            // then, so the set is reached through the QPointer.
            ~Release()
            {
                if (self)
                    self->m_running.remove(name);
            }
        } release{self, name};
        co_await start();
    };
    startGuarded(run(QPointer<SectionPage>(this), name, std::move(start)), this,
                 reportOnScreen(m_host, "A card's action"));
}

void SectionPage::openCard(int row)
{
    // Once a page is opened above this one, a second activation finds the page covered.
    if (!m_cards.canOpen(row) || !topmost())
        return;
    startGuarded(_openCardItem(m_cards.itemAt(row)), this, reportOnScreen(m_host, "Opening a card"));
}

void SectionPage::playCard(int row)
{
    if (!m_cards.canOpen(row) || !topmost())
        return;
    const IptvItem item = m_cards.itemAt(row);
    // An item without a stream, such as a series entry, has nothing to play and is opened instead.
    if (!item.streamUrl) {
        openCard(row);
        return;
    }
    startGuarded(_playCardItem(item), this, reportOnScreen(m_host, "Playing a card"));
}

void SectionPage::cardAction(int row)
{
    if (!m_cards.hasAction(row))
        return;
    const IptvItem item = m_cards.itemAt(row);
    // The actions sheet uses the same name for its removal, so the corner button and the sheet
    // cannot remove one item twice at the same time.
    runOnce(QStringLiteral("remove:") + itemName(item), [this, item] { return _removePersonalItem(item); });
}

void SectionPage::pauseOrResume(int row)
{
    if (!m_services->downloads || !m_cards.downloadAt(row))
        return;
    m_services->downloads->pauseOrResume(m_cards.itemAt(row));
}

void SectionPage::deleteDownload(int row)
{
    const std::optional<ActiveDownload> download = m_cards.downloadAt(row);
    // Only a paused or failed download can be deleted. One that is still fetching has to be paused
    // first.
    if (!m_services->downloads || !download || !(download->paused || download->error))
        return;
    const IptvItem item = m_cards.itemAt(row);
    runOnce(QStringLiteral("delete:") + itemName(item), [this, item]() -> QCoro::Task<void> {
        // The values go in as parameters for the same reason as in runOnce(): they must outlive
        // the lambda while the coroutine waits for the answer.
        return [](QPointer<SectionPage> self, DownloadManager *manager, IptvItem item) -> QCoro::Task<void> {
            const bool confirmed = co_await self->_confirmDeleteDownload(item);
            if (!self || !confirmed)
                co_return;
            try {
                co_await manager->deleteDownload(std::move(item));
            } catch (const Failure &) {
                // The files could not all be removed; the lists below still show what is stored.
            }
            if (self && self->alive())
                co_await self->_loadPersonalLists();
        }(QPointer<SectionPage>(this), m_services->downloads, item);
    });
}

QCoro::Task<bool> SectionPage::_confirmDeleteDownload(IptvItem item)
{
    QPointer<SectionPage> self(this);
    if (!alive() || !m_host || !m_host->navigator())
        co_return false;
    // Asked once: keeping it comes first, so a second press of Enter changes nothing.
    QList<SheetEntry> entries;
    entries.append(SheetEntry{QStringLiteral("arrow_back"), tr("Keep the download"), QString()});
    entries.append(SheetEntry{QStringLiteral("delete"), tr("Delete the download now"), cardTitle(item)});
    const int chosen = co_await m_host->navigator()->showSheet(std::move(entries));
    // Only the second entry confirms. Keeping the download, any other result of the sheet, or a
    // page that has gone in the meantime all count as no.
    co_return self && self->alive() && chosen == 1;
}

// Serves twice: beginCardActions() fills the sheet from it, and runCardAction() checks the chosen
// key against it again. A condition changed here therefore governs both what is offered and what
// is carried out.
QList<CardAction> SectionPage::cardActionsFor(int row) const
{
    QList<CardAction> actions;
    // This also covers the negative row that rowOf() gives for an item no longer listed, so
    // nothing is offered for it.
    if (row < 0 || row >= m_cards.count())
        return actions;
    const IptvItem item = m_cards.itemAt(row);
    if (m_cards.canOpen(row)) {
        if (item.streamUrl)
            actions.append({kPlayAction, QStringLiteral("Play"), QStringLiteral("play_arrow")});
        else
            actions.append({kOpenAction, QStringLiteral("Open"), QStringLiteral("list")});
    }
    // Favourites hold what the player plays, as the player's own favourite button does, and
    // the series entries (which open their episodes).
    const bool seriesEntry = item.kind == MediaKind::series && !item.streamUrl && m_cards.canOpen(row);
    if ((item.streamUrl || seriesEntry) && m_services->store) {
        const bool favourite = std::any_of(m_favorites.cbegin(), m_favorites.cend(),
                                           [&item](const IptvItem &entry) { return entry.sameItemAs(item); });
        if (favourite)
            actions.append({kRemoveFavouriteAction, tr("Remove from favourites"), QStringLiteral("favorite")});
        else
            actions.append({kAddFavouriteAction, tr("Add to favourites"), QStringLiteral("favorite_border")});
    }
    const bool personal = personalNames().contains(m_selectedCategory);
    // Offered only while the grid shows provider rows. The personal lists hold items of their own
    // and do not get it.
    if (m_kind == MediaKind::live && m_services->lineup && m_cards.shown().fromCatalog())
        actions.append({kHideChannelAction, tr("Hide channel"), QStringLiteral("visibility_off")});
    if (personal && m_selectedCategory == kContinueWatchingCategory)
        actions.append({kRemoveRecentAction, tr("Remove from continue watching"), QStringLiteral("history")});
    if (const std::optional<ActiveDownload> download = m_cards.downloadAt(row)) {
        // A download that is pausing offers neither: its run ends at the next chunk.
        if (download->running && !download->paused)
            actions.append({kPauseDownloadAction, tr("Pause download"), QStringLiteral("pause")});
        else if (!download->running)
            actions.append({kResumeDownloadAction, tr("Resume download"), QStringLiteral("file_download")});
        // The same condition as in deleteDownload(), which would otherwise ignore the choice.
        if (download->paused || download->error)
            actions.append({kDeleteDownloadAction, tr("Delete download"), QStringLiteral("delete")});
    } else if (personal && m_selectedCategory == kDownloadsCategory) {
        // A saved copy shares its key with an unfinished download. runCardAction() tells them
        // apart by asking whether the row still has a download.
        actions.append({kDeleteDownloadAction, tr("Delete download"), QStringLiteral("delete")});
    } else if (showsDownloads() && m_services->downloads && item.streamUrl && item.kind != MediaKind::live
               && !QUrl(*item.streamUrl).isLocalFile()) {
        // A title already saved says so and plays its copy; another can be downloaded here.
        if (savedCopyOf(item))
            actions.append({kPlayOfflineAction, tr("Saved for offline: play it"), QStringLiteral("play_arrow")});
        else
            actions.append({kDownloadAction, tr("Download"), QStringLiteral("file_download")});
    }
    return actions;
}

QVariantList SectionPage::beginCardActions(int row)
{
    const QList<CardAction> actions = cardActionsFor(row);
    // Cleared first, so a card without actions does not leave the item of an earlier sheet behind.
    m_actionItem.reset();
    QVariantList rows;
    if (actions.isEmpty())
        return rows;
    // The item is remembered and not its row, because a rebuild while the sheet is open can move
    // the card.
    m_actionItem = m_cards.itemAt(row);
    for (const CardAction &action : actions) {
        rows.append(QVariantMap{{QStringLiteral("key"), action.key},
                                {QStringLiteral("text"), action.text},
                                {QStringLiteral("icon"), action.icon}});
    }
    return rows;
}

void SectionPage::runCardAction(const QString &key)
{
    if (!m_actionItem)
        return;
    // Taking the item out of the member lets one sheet run one action. A second call finds nothing
    // and returns.
    const IptvItem item = *std::exchange(m_actionItem, std::nullopt);
    // The lists may have changed while the sheet was open: act only on what the card
    // offers now.
    const int row = m_cards.rowOf(item);
    const QList<CardAction> offered = cardActionsFor(row);
    if (std::none_of(offered.cbegin(), offered.cend(), [&key](const CardAction &action) { return action.key == key; }))
        return;
    const QString removal = QStringLiteral("remove:") + itemName(item);
    if (key == kPlayAction) {
        playCard(row);
    } else if (key == kOpenAction) {
        openCard(row);
    } else if (key == kAddFavouriteAction) {
        runOnce(QStringLiteral("favourite:") + itemName(item), [this, item] { return _setFavourite(item, true); });
    } else if (key == kRemoveFavouriteAction) {
        // In "FAVOURITES" the page's own removal lets the card go at once.
        if (m_selectedCategory == kFavouritesCategory)
            runOnce(removal, [this, item] { return _removePersonalItem(item); });
        else
            runOnce(QStringLiteral("favourite:") + itemName(item), [this, item] { return _setFavourite(item, false); });
    } else if (key == kRemoveRecentAction) {
        runOnce(removal, [this, item] { return _removePersonalItem(item); });
    } else if (key == kDownloadAction) {
        // The result is not awaited: the page follows the download through the manager's changed
        // signal.
        if (m_services->downloads)
            [[maybe_unused]] auto run = m_services->downloads->start(item);
    } else if (key == kPlayOfflineAction) {
        // Plays at once, as the card's Play does.
        if (const std::optional<IptvItem> copy = savedCopyOf(item); copy && topmost())
            startGuarded(_playCardItem(*copy), this, reportOnScreen(m_host, "Playing a card"));
    } else if (key == kHideChannelAction) {
        const MediaKind kind = m_kind;
        startGuarded(_runLineupChange([kind, item](CustomerLineup &lineup) { return lineup.hideItem(kind, item); }),
                     this, reportOnScreen(m_host, "Hiding a channel"));
    } else if (key == kPauseDownloadAction || key == kResumeDownloadAction) {
        pauseOrResume(row);
    } else if (key == kDeleteDownloadAction) {
        // The row is asked again because both cases share one key. An unfinished download goes
        // through the confirmation in deleteDownload(), while a saved one is handed to the page's
        // own removal.
        if (m_cards.downloadAt(row))
            deleteDownload(row);
        else
            runOnce(removal, [this, item] { return _removePersonalItem(item); });
    }
}

QCoro::Task<void> SectionPage::_setFavourite(IptvItem item, bool favourite)
{
    QPointer<SectionPage> self(this);
    SecureProfileStore *store = m_services->store;
    try {
        // The store offers a toggle and no plain add. Asking isFavorite() first keeps an item that
        // is already a favourite from being taken out.
        if (!favourite)
            co_await store->removeFavorite(item);
        else if (!co_await store->isFavorite(item))
            co_await store->toggleFavorite(item);
    } catch (const Failure &) {
        // Unchanged: the reload below shows what is stored.
    }
    // Sent after a failure and also when the page has gone, so others can read what is stored. The
    // reload below is separate because _onPersonalLibraryChanged() skips a page that is covered.
    _notifyPersonalLibraryChanged();
    if (self && self->alive())
        co_await self->_loadPersonalLists();
}

void SectionPage::close()
{
    if (m_host)
        m_host->close();
}

// Takes charge of the screen: if the page is no longer shown, the screen is deleted here instead
// of being pushed.
QCoro::Task<void> SectionPage::_openAbove(Screen *screen, std::shared_ptr<const IptvItem> focusAfter)
{
    if (!alive()) {
        delete screen;
        co_return;
    }
    QPointer<SectionPage> self(this);
    co_await m_host->navigator()->push(screen);
    if (!self)
        co_return;
    // Read only after push() has finished, so a caller that still holds the object can change the
    // item to focus until then.
    if (focusAfter)
        m_focusAfterReturn = *focusAfter;
    _reloadPersonalListsAfterNavigation();
}

void SectionPage::focusReturnedCard()
{
    if (!m_focusAfterReturn)
        return;
    const int row = cards()->rowOf(*m_focusAfterReturn);
    // Cleared before the signal, so one return moves the focus once. An item that has left the
    // list clears it too and moves nothing.
    m_focusAfterReturn.reset();
    if (row >= 0)
        emit cardFocusRequested(row);
}

void SectionPage::_reloadPersonalListsAfterNavigation()
{
    if (!alive())
        return;
    QPointer<SectionPage> self(this);
    m_host->navigator()->afterNextFrame(this, [self] {
        // The page is tested again because it can close or be deleted before the next frame.
        if (self && self->alive())
            startGuarded(self->_loadPersonalLists(), self, reportOnScreen(self->m_host, "Reading the personal lists"),
                         [self] {
                             // The row is looked up after the reload, since an item may have
                             // changed its place or gone. The focus request goes out before
                             // personalListsLoaded, so listeners of that signal come second.
                             self->focusReturnedCard();
                             emit self->personalListsLoaded();
                         });
    });
}

void SectionPage::_onPersonalLibraryChanged()
{
    // A covered page skips the reload. It reads the lists when _openAbove() resumes after the
    // screen above it.
    if (topmost())
        startGuarded(_loadPersonalLists(), this, reportOnScreen(m_host, "Reading the personal lists"));
}

void SectionPage::_onDownloadProgressChanged()
{
    // Progress changes no stored list, so a rebuild with a new snapshot is enough and nothing is
    // read from the store.
    if (topmost())
        rebuild();
}

void SectionPage::removeSame(QList<IptvItem> &list, const IptvItem &item)
{
    // Entries are matched by sameItemAs() and not by full equality, and every match is removed,
    // duplicates included. A list without the item stays as it is.
    list.removeIf([&item](const IptvItem &entry) { return entry.sameItemAs(item); });
}

} // namespace tiravond
