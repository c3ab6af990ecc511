#pragma once

#include "browse/browse_services.h"
#include "browse/card_models.h"
#include "browse/grid_order.h"
#include "browse/name_search.h"
#include "core/category_ordering.h"
#include "core/lineup.h"
#include "core/models.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

namespace tiravond {

class Screen;

// One row of a card's actions sheet.
struct CardAction {
    QString key;  // stable name: "play", "open", "addFavourite", "removeFavourite", ...
    QString text; // what the row says
    QString icon; // pictogram name

    friend bool operator==(const CardAction &, const CardAction &) = default;
};

// What the live, movie and series pages share: the category list beside the item grid,
// searches, the personal lists, the change signals and the way back from a page opened
// above. A page lives inside its host screen (RefreshableContentPage): it is alive while the
// host is shown and topmost while the host is.
class SectionPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the section host")
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(tiravond::CategoryListModel *categories READ categories CONSTANT)
    Q_PROPERTY(tiravond::CardGridModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY stateChanged)
    Q_PROPERTY(QString headerSummary READ headerSummary NOTIFY stateChanged)
    Q_PROPERTY(QString categoryQuery READ categoryQuery NOTIFY stateChanged)
    Q_PROPERTY(QString itemQuery READ itemQuery NOTIFY stateChanged)
    Q_PROPERTY(QString categorySearchHint READ categorySearchHint CONSTANT)
    Q_PROPERTY(QString itemSearchHint READ itemSearchHint CONSTANT)
    // The grid can be sorted (the movie and series pages); the order chosen, as the sort
    // control names it, and whether the section is still being sorted in it.
    Q_PROPERTY(bool sortable READ sortable CONSTANT)
    Q_PROPERTY(QString gridOrderText READ gridOrderText NOTIFY stateChanged)
    Q_PROPERTY(bool sorting READ sorting NOTIFY stateChanged)
    // The QML file that draws the page; it receives the page in its "vm" property.
    Q_PROPERTY(QUrl qmlView READ qmlView CONSTANT)
public:
    ~SectionPage() override;

    MediaKind kind() const { return m_kind; }
    int kindValue() const { return int(m_kind); }
    CategoryListModel *categories() { return &m_categories; }
    CardGridModel *cards() { return &m_cards; }
    const QString &selectedCategory() const { return m_selectedCategory; }
    const QString &headerSummary() const { return m_summary; }
    virtual QString categoryQuery() const = 0;
    virtual QString itemQuery() const = 0;
    virtual QString categorySearchHint() const = 0;
    virtual QString itemSearchHint() const = 0;
    virtual QUrl qmlView() const = 0;
    const IptvProfile &profile() const { return m_profile; }
    const CountMap &baseGroups() const { return m_baseGroups; }
    const QStringList &baseCategoryNames() const { return m_baseCategoryNames; }
    const QList<IptvItem> &favorites() const { return m_favorites; }

    // --- the grid's order: none chosen is the page's own (catalog order in "ALL", newest first
    // in the categories); a chosen one applies to every category of the section and is kept
    // per section in the store. A large section is sorted a slice per turn of the event loop,
    // the grid keeping its order meanwhile.
    virtual bool sortable() const { return false; }
    std::optional<GridOrder> gridOrder() const { return m_gridOrder; }
    void setGridOrder(GridOrder order);
    QString gridOrderText() const;
    bool sorting() const;
    static QString orderText(GridOrder order);
    // A count as the header shows it: thousands separated ("250,000").
    static QString countText(qsizetype count);
    // How long one slice of sorting may hold the event loop.
    static constexpr std::chrono::milliseconds kSortSlice{5};
    // The sheet of the orders; the chosen one applies.
    Q_INVOKABLE void chooseGridOrder();

    // --- for the view
    Q_INVOKABLE void selectCategory(const QString &name) { _selectCategory(name); }
    // A category's name as shown (ours translated).
    Q_INVOKABLE QString categoryLabel(const QString &name) const { return tiravond::categoryLabel(name); }
    Q_INVOKABLE virtual void setCategoryQuery(const QString &text) = 0;
    Q_INVOKABLE virtual void setItemQuery(const QString &text) = 0;
    // The card of a row was activated; nothing happens when it cannot be opened.
    Q_INVOKABLE void openCard(int row);
    // Plays the card's item at once where opening shows something first (a movie's details);
    // as openCard otherwise.
    Q_INVOKABLE void playCard(int row);
    Q_INVOKABLE void cardAction(int row);
    Q_INVOKABLE void pauseOrResume(int row);
    Q_INVOKABLE void deleteDownload(int row);

    // --- the card actions sheet (Menu key or a held Select on a card)
    static inline const QString kPlayAction = QStringLiteral("play");
    static inline const QString kOpenAction = QStringLiteral("open");
    static inline const QString kAddFavouriteAction = QStringLiteral("addFavourite");
    static inline const QString kRemoveFavouriteAction = QStringLiteral("removeFavourite");
    static inline const QString kRemoveRecentAction = QStringLiteral("removeRecent");
    static inline const QString kPauseDownloadAction = QStringLiteral("pauseDownload");
    static inline const QString kResumeDownloadAction = QStringLiteral("resumeDownload");
    static inline const QString kDeleteDownloadAction = QStringLiteral("deleteDownload");
    static inline const QString kDownloadAction = QStringLiteral("download");
    static inline const QString kPlayOfflineAction = QStringLiteral("playOffline");
    // What the card at `row` offers, in order: "Play" (or "Open" for a series entry), then
    // the favourite, continue-watching and download actions that apply to it.
    QList<CardAction> cardActionsFor(int row) const;
    // Starts the sheet of the card at `row`: remembers its item, which runCardAction acts
    // on, and yields its rows ({key, text, icon}); empty when the card offers nothing.
    Q_INVOKABLE QVariantList beginCardActions(int row);
    // Runs one action of the remembered card, if the card still offers it.
    Q_INVOKABLE void runCardAction(const QString &key);
    // An action of this name is running (a second activation does nothing meanwhile).
    bool running(const QString &name) const { return m_running.contains(name); }

    // --- the customer's arrangement: a category's actions (Menu on a row, or a right click)
    static inline const QString kHideCategoryAction = QStringLiteral("hideCategory");
    static inline const QString kMoveCategoryAction = QStringLiteral("moveCategory");
    static inline const QString kStandardOrderAction = QStringLiteral("standardOrder");
    static inline const QString kHideChannelAction = QStringLiteral("hideChannel");
    // The provider's categories can be hidden and moved; the fixed entries cannot, nor can
    // anything be moved while the category search narrows the list.
    QList<CardAction> categoryActionsFor(const QString &name) const;
    Q_INVOKABLE QVariantList beginCategoryActions(const QString &name);
    Q_INVOKABLE void runCategoryAction(const QString &key);
    // Whether the row of the category list can be moved (provider categories, no search).
    Q_INVOKABLE bool canMoveRow(int row) const;
    // Moves the category at list row `from` to row `to` (both among the movable rows) and
    // keeps the result as the customer's order.
    Q_INVOKABLE void moveCategoryRow(int from, int to);
    // The provider's categories as listed, in the customer's order (hidden ones left out).
    const QStringList &listedCategoryNames() const { return m_baseCategoryNames; }
    const LineupFilter &lineupFilter() const { return m_filter; }

    // The back control: closes the host.
    Q_INVOKABLE void close();

    // A new catalog from the host: a different catalog prepares the section again, keeping
    // the selected category and the searches.
    void setItems(CatalogPtr catalog);
    const CatalogPtr &catalog() const { return m_catalog; }

    bool alive() const;
    bool topmost() const;
    // A large section is still being grouped (its "ALL" entry is shown meanwhile).
    bool preparing() const { return m_preparation && !m_preparation->grouped; }
    // The names for the item search are still being folded (searches meanwhile fold the rest
    // as they go).
    bool preparingSearch() const { return m_preparation && m_preparation->grouped; }

signals:
    // The view rebuilds from the properties and models.
    void stateChanged();
    // The grid jumps to its top (a category was selected).
    void scrollToTopRequested();
    // A page above this one has closed and the personal lists were reloaded (tests).
    void personalListsLoaded();
    // The grid's card at `row` takes the focus, scrolled into view (the channel last watched).
    void cardFocusRequested(int row);
    // The section's categories are all grouped.
    void prepared();

protected:
    // A catalog of another kind counts as an empty section.
    SectionPage(MediaKind kind, Screen *host, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr services);

    // Runs the page's preparation now that the subclass exists.
    void initialise();

    // --- what each page decides
    virtual void prepare(const CatalogPtr &catalog) = 0;
    // Takes the group map of the section's items (only "ALL" while a large section is still
    // being grouped); sets the page's own map and the base groups.
    virtual void adoptGroups(GroupMap groups) = 0;
    // The personal lists named ahead of "ALL", in order.
    virtual QStringList personalNames() const = 0;
    // The current content of a personal list.
    virtual QList<IptvItem> personalList(const QString &name) const = 0;
    // The group lists of the section by category name.
    virtual const GroupMap &groups() const = 0;
    // The list shown for the selected category, before the item search.
    virtual CardList displayFor(const QString &category);
    virtual CardRules cardRules() const = 0;
    virtual QString summaryFor(qsizetype shown) const = 0;
    // Clears what selecting a category clears.
    virtual void clearOnSelect() = 0;
    // The lower-cased filters of the category list and of the grid.
    virtual QString categoryFilter() const = 0;
    virtual QString itemFilter() const = 0;
    virtual bool showsDownloads() const { return false; }
    // The saved offline copy of the item, if there is one.
    virtual std::optional<IptvItem> savedCopyOf(const IptvItem &) const { return std::nullopt; }
    virtual QCoro::Task<void> _openCardItem(IptvItem item) = 0;
    virtual QCoro::Task<void> _playCardItem(IptvItem item) { return _openCardItem(std::move(item)); }
    virtual QCoro::Task<void> _removePersonalItem(IptvItem item) = 0;

    // Composes the view from the state: category list, counts, grid and header.
    void rebuild();
    // Shows `screen` above the host, waits until it closes, then reloads the personal lists
    // after the next frame.
    // `focusAfter`: once the page above has closed, the card of that item takes the focus.
    // Asks once whether to delete the download of `item`; true when the customer agreed.
    QCoro::Task<bool> _confirmDeleteDownload(IptvItem item);
    // After a reload: the card asked for by _openAbove takes the focus.
    void focusReturnedCard();
    QCoro::Task<void> _openAbove(Screen *screen, std::shared_ptr<const IptvItem> focusAfter = nullptr);
    // Groups the section's rows: at once for a small section, otherwise a slice per turn of
    // the event loop with "ALL" shown meanwhile. Each stage ends in adoptGroups. The names
    // for the item search are folded in the slices that follow.
    void prepareSection(const CatalogPtr &catalog);
    // m_baseGroups and m_baseCategoryNames from the section's group map.
    void setBaseGroups(const GroupMap &groups);
    // The customer's order and hidden entries over the standard order and counts.
    void applyLineup();
    // The entries of a list the customer has not hidden.
    CardList visible(const CardList &display);
    // Removes every entry that is the same item as `item`.
    static void removeSame(QList<IptvItem> &list, const IptvItem &item);
    // Starts the operation `start` makes under `name` unless one of that name is still
    // running, so a second activation while it runs does nothing.
    void runOnce(const QString &name, std::function<QCoro::Task<void>()> start);

    QPointer<Screen> m_host;
    BrowseServicesPtr m_services;
    CatalogPtr m_catalog;

    QString m_selectedCategory = kAllCategory;
    QList<IptvItem> m_favorites;
    CountMap m_baseGroups;
    QStringList m_baseCategoryNames;

private:
    friend struct SectionPagePrivate;
    // The card to focus once the page above has closed and the lists are reloaded.
    std::optional<IptvItem> m_focusAfterReturn;

    // --- page operations
    virtual QCoro::Task<void> _loadPersonalLists() = 0;
    void _selectCategory(const QString &name);
    void _reloadPersonalListsAfterNavigation();
    void _onPersonalLibraryChanged();
    void _onDownloadProgressChanged();
    QCoro::Task<void> _setFavourite(IptvItem item, bool favourite);

    struct Preparation {
        CatalogRows all;
        GroupMap groups;
        qsizetype next = 0;
        bool grouped = false;
    };
    void start();
    void prepareNextSlice(const std::shared_ptr<Preparation> &preparation);
    // The display list in the chosen order (as it is while the section is still being sorted).
    CardList ordered(const CardList &display);
    void sortNextSlice(const std::shared_ptr<CatalogOrder> &index);
    QCoro::Task<void> _loadGridOrder();
    QCoro::Task<void> _chooseGridOrder();
    CardList filtered(const CardList &display, const QString &query);

    QCoro::Task<void> _runLineupChange(std::function<QCoro::Task<void>(CustomerLineup &)> change);

    MediaKind m_kind;
    IptvProfile m_profile;
    QHash<QString, qsizetype> m_baseCountIndex;
    // The provider's categories in the standard order, and counts before anything is hidden.
    QStringList m_standardCategoryNames;
    QHash<QString, qsizetype> m_standardCountIndex;
    LineupFilter m_filter;
    // What m_filter was made from: the catalog and the arrangement's revision.
    CatalogPtr m_filterCatalog;
    quint64 m_filterRevision = ~quint64(0);
    // The last list filtered for being shown (shared rows), and its result.
    CatalogRows m_visibleSource;
    CatalogRows m_visibleResult;
    // The category whose actions sheet is open.
    QString m_actionCategory;
    CategoryListModel m_categories;
    CardGridModel m_cards;
    QString m_summary;
    bool m_started = false;
    std::shared_ptr<Preparation> m_preparation;
    // The folded names of the section, for the item search.
    std::shared_ptr<NameIndex> m_names;
    // The last item search: its source list (shared, not copied), query and result.
    CardList m_filterSource;
    QString m_filterQuery;
    CardList m_filterResult;
    // The recent searches of catalog rows in m_filterSource, by folded query, newest last: a
    // query that holds one of them searches only its result, and deleting letters finds the
    // shorter queries' results here.
    std::vector<std::pair<std::string, CatalogRows>> m_searches;
    std::optional<GridOrder> m_gridOrder;
    bool m_orderChosen = false;
    std::shared_ptr<CatalogOrder> m_orderIndex;
    CardList m_orderedSource;
    CardList m_orderedResult;
    // The card whose actions sheet is open.
    std::optional<IptvItem> m_actionItem;
    QSet<QString> m_running;
};

} // namespace tiravond
