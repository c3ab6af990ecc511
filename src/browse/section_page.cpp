#include "browse/section_page.h"

#include "app/navigator.h"
#include "core/category_ordering_p.h"
#include "core/downloads/download_manager.h"
#include "core/personal_lists.h"

#include <QTimer>

#include <algorithm>

namespace tiravond {

SectionPage::SectionPage(MediaKind kind, Screen *host, QList<IptvItem> items, IptvProfile profile,
                         BrowseServicesPtr services)
    : QObject(host)
    , m_host(host)
    , m_services(std::move(services))
    , m_items(std::move(items))
    , m_kind(kind)
    , m_profile(std::move(profile))
{
}

SectionPage::~SectionPage() = default;

void SectionPage::initialise()
{
    prepare(m_items);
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
    if (m_started)
        return;
    m_started = true;
    connect(&PersonalLibrarySignal::instance(), &PersonalLibrarySignal::changed, this,
            &SectionPage::_onPersonalLibraryChanged);
    if (showsDownloads() && m_services->downloads)
        connect(m_services->downloads, &DownloadManager::changed, this, &SectionPage::_onDownloadProgressChanged);
    // Leaving the stack ends both observations.
    connect(m_host, &Screen::closed, this, [this] {
        disconnect(&PersonalLibrarySignal::instance(), nullptr, this, nullptr);
        if (m_services->downloads)
            disconnect(m_services->downloads, nullptr, this, nullptr);
    });
    _loadPersonalLists();
}

bool SectionPage::alive() const
{
    return m_host && m_host->isShown();
}

bool SectionPage::topmost() const
{
    return alive() && m_host->isTopmost();
}

void SectionPage::setItems(QList<IptvItem> items)
{
    if (items.constData() == m_items.constData() && items.size() == m_items.size())
        return;
    m_items = std::move(items);
    prepare(m_items);
    rebuild();
}

void SectionPage::prepareSection(const QList<IptvItem> &items)
{
    // The host hands over one section: share its list when nothing needs filtering out.
    const MediaKind own = m_kind;
    const bool allOwn = std::all_of(items.cbegin(), items.cend(), [own](const IptvItem &item) { return item.kind == own; });
    QList<IptvItem> sectionItems = allOwn ? items : _onlyKind(items, own);

    m_preparation.reset(); // a preparation still running is for older items
    const qsizetype slice = std::max<qsizetype>(1, m_services->preparationSlice);
    if (sectionItems.size() <= slice) {
        adoptGroups(_itemsByGroup(sectionItems));
        return;
    }
    auto preparation = std::make_shared<Preparation>();
    preparation->items = sectionItems;
    preparation->groups.listFor(kAllCategory) = sectionItems;
    GroupMap allOnly;
    allOnly.listFor(kAllCategory) = sectionItems;
    adoptGroups(std::move(allOnly));
    m_preparation = preparation;
    QTimer::singleShot(0, this, [this, preparation] { prepareNextSlice(preparation); });
}

void SectionPage::prepareNextSlice(const std::shared_ptr<Preparation> &preparation)
{
    if (m_preparation != preparation)
        return;
    const qsizetype slice = std::max<qsizetype>(1, m_services->preparationSlice);
    const qsizetype end = std::min(preparation->next + slice, preparation->items.size());
    _groupInto(preparation->groups, preparation->items, preparation->next, end);
    preparation->next = end;
    if (end < preparation->items.size()) {
        QTimer::singleShot(0, this, [this, preparation] { prepareNextSlice(preparation); });
        return;
    }
    m_preparation.reset();
    adoptGroups(std::move(preparation->groups));
    rebuild();
    emit prepared();
}

void SectionPage::setBaseGroups(const GroupMap &groups)
{
    m_baseGroups = _groupCounts(groups);
    QStringList names;
    names.reserve(m_baseGroups.size());
    m_baseCountIndex.clear();
    m_baseCountIndex.reserve(m_baseGroups.size());
    for (const auto &[name, count] : std::as_const(m_baseGroups)) {
        names.append(name);
        m_baseCountIndex.insert(name, count);
    }
    m_baseCategoryNames = _sortedCategoryNames(names);
}

QList<IptvItem> SectionPage::displayFor(const QString &category)
{
    if (personalNames().contains(category))
        return personalList(category);
    return groups().items(category);
}

QList<IptvItem> SectionPage::filtered(const QList<IptvItem> &display, const QString &query)
{
    if (query.isEmpty())
        return display;
    if (query == m_filterQuery && display.constData() == m_filterSource.constData()
        && display.size() == m_filterSource.size())
        return m_filterResult;
    QList<IptvItem> shown;
    for (const IptvItem &item : display) {
        if (item.name.contains(query, Qt::CaseInsensitive))
            shown.append(item);
    }
    m_filterSource = display;
    m_filterQuery = query;
    m_filterResult = shown;
    return shown;
}

void SectionPage::rebuild()
{
    // Category list: the personal lists, "ALL", then the provider's categories in order.
    const QString categoryText = categoryFilter();
    QList<CategoryEntry> entries;
    entries.reserve(m_baseCategoryNames.size() + 4);
    auto add = [&](const QString &name, qsizetype count) {
        if (categoryText.isEmpty() || name.toLower().contains(categoryText))
            entries.append(CategoryEntry{name, count});
    };
    const QStringList personal = personalNames();
    for (const QString &name : personal)
        add(name, personalList(name).size());
    add(kAllCategory, m_baseCountIndex.value(kAllCategory));
    for (const QString &name : std::as_const(m_baseCategoryNames)) {
        // A provider category named like a fixed entry would list that name twice, and
        // selecting either shows the fixed entry: list it once.
        if (name != kAllCategory && !personal.contains(name))
            add(name, m_baseCountIndex.value(name));
    }
    m_categories.update(std::move(entries), m_selectedCategory);

    const QList<IptvItem> shown = filtered(displayFor(m_selectedCategory), itemFilter());
    m_summary = summaryFor(shown.size());
    m_cards.update(shown, cardRules(), showsDownloads() ? unfinishedDownloads(m_services->downloads) : DownloadSnapshot());
    emit stateChanged();
}

void SectionPage::_selectCategory(const QString &name)
{
    m_selectedCategory = name;
    clearOnSelect();
    rebuild();
    emit scrollToTopRequested();
}

void SectionPage::openCard(int row)
{
    if (!m_cards.canOpen(row))
        return;
    _openCardItem(m_cards.items()[row]);
}

void SectionPage::cardAction(int row)
{
    if (!m_cards.hasAction(row))
        return;
    _removePersonalItem(m_cards.items()[row]);
}

void SectionPage::pauseOrResume(int row)
{
    if (!m_services->downloads || !m_cards.downloadAt(row))
        return;
    m_services->downloads->pauseOrResume(m_cards.items()[row]);
}

void SectionPage::deleteDownload(int row)
{
    const std::optional<ActiveDownload> download = m_cards.downloadAt(row);
    if (!m_services->downloads || !download || !(download->paused || download->error))
        return;
    [](QPointer<SectionPage> self, DownloadManager *manager, IptvItem item) -> QCoro::Task<void> {
        try {
            co_await manager->deleteDownload(std::move(item));
        } catch (const Failure &) {
            // The files could not all be removed; the lists below still show what is stored.
        }
        if (self && self->alive())
            co_await self->_loadPersonalLists();
    }(QPointer<SectionPage>(this), m_services->downloads, m_cards.items()[row]);
}

void SectionPage::close()
{
    if (m_host)
        m_host->close();
}

QCoro::Task<void> SectionPage::_openAbove(Screen *screen)
{
    if (!alive()) {
        delete screen;
        co_return;
    }
    QPointer<SectionPage> self(this);
    co_await m_host->navigator()->push(screen);
    if (self)
        _reloadPersonalListsAfterNavigation();
}

void SectionPage::_reloadPersonalListsAfterNavigation()
{
    if (!alive())
        return;
    QPointer<SectionPage> self(this);
    m_host->navigator()->afterNextFrame(this, [self] {
        if (self && self->alive())
            [](QPointer<SectionPage> page) -> QCoro::Task<void> {
                co_await page->_loadPersonalLists();
                if (page)
                    emit page->personalListsLoaded();
            }(self);
    });
}

void SectionPage::_onPersonalLibraryChanged()
{
    if (topmost())
        _loadPersonalLists();
}

void SectionPage::_onDownloadProgressChanged()
{
    if (topmost())
        rebuild();
}

void SectionPage::removeSame(QList<IptvItem> &list, const IptvItem &item)
{
    list.removeIf([&item](const IptvItem &entry) { return entry.sameItemAs(item); });
}

} // namespace tiravond
