/*
 * Exercises the live, movie and series section pages as a view would use them: select a category,
 * type a search, open a card or run one of its actions, then compare the category rows and card
 * ids. BrowseFixture supplies the shared surroundings, namely the store, navigator, downloads and
 * a player that records what it was given in played and playedChannels. Lists change in two ways:
 * some edits show at once, while others appear after a store write or reload, and those are
 * awaited with QTRY macros or a signal spy. A page reacts only while it is on top, so tests close
 * the player or details page before they use the section page again. Card actions need
 * beginCardActions() first, as runCardAction() works on the sheet begun last.
 */
#include "shell/pending_result.h"
#include "browse/live_tv_page.h"
#include "browse/poster_page.h"
#include "browse/series_details_page.h"
#include "core/downloads/download_transfer_p.h"
#include "core/personal_lists_p.h"

#include "browse_fixture.h"
#include "support/test_http_server.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tiravond;
using namespace tiravond::test;

namespace {

const IptvProfile kProfile{QStringLiteral("http://p.test/"), QStringLiteral("user"), QStringLiteral("secret")};

// Items of other kinds may be passed on purpose: the page is expected to leave them out of its
// lists and counts.
LiveTvPage *openLive(BrowseFixture &f, const QList<IptvItem> &items)
{
    return f.open<LiveTvPage>(
        [&](Screen *host) { return new LiveTvPage(host, catalogOf(MediaKind::live, items), kProfile, f.services); });
}

CatalogPage *openMovies(BrowseFixture &f, const QList<IptvItem> &items)
{
    return f.open<CatalogPage>([&](Screen *host) {
        return new CatalogPage(host, catalogOf(MediaKind::movie, items), QStringLiteral("Movies"), kProfile,
                               f.services);
    });
}

SeriesCatalogPage *openSeries(BrowseFixture &f, const QList<IptvItem> &items)
{
    return f.open<SeriesCatalogPage>([&](Screen *host) {
        return new SeriesCatalogPage(host, catalogOf(MediaKind::series, items), kProfile, f.services);
    });
}

// Returns -1 when no row has that exact name, so a category that is missing or filtered away can
// be told from one that is listed with no entries. The cast is needed because categories() is
// called here on a const page.
qsizetype countOf(const SectionPage &page, const QString &name)
{
    for (const CategoryEntry &entry : const_cast<SectionPage &>(page).categories()->entries()) {
        if (entry.name == name)
            return entry.count;
    }
    return -1;
}

// Shortens the waits so that failures and retries end within a test's patience: 10 ms between
// retries and 1.5 s limits for the head and for gaps between chunks. A progress period of zero is
// meant for tests that read the card's state right after a change.
DownloadManagerSettings fastDownloads()
{
    DownloadManagerSettings settings;
    settings.transfer.headLimit = Millis(1500);
    settings.transfer.chunkGapLimit = Millis(1500);
    settings.transfer.retryWaitStep = Millis(10);
    settings.progressPeriod = Millis(0);
    return settings;
}

// Sends the body in pieces of 1000 bytes with a pause between them. A size of 6000 makes six
// pieces, so at 40 ms a test has time to pause or cover the page before the transfer is done. A
// pause of 0 only splits the body.
TestReply slowBody(qint64 size, int pauseMs)
{
    TestReply reply;
    reply.body = QByteArray(size, 'x');
    reply.chunkSize = 1000;
    reply.chunkPauseMs = pauseMs;
    return reply;
}

} // namespace

class TestSectionPages : public QObject {
    Q_OBJECT
private slots:
    // --- live

    void liveEmptyCatalog()
    {
        BrowseFixture f;
        LiveTvPage *page = openLive(f, {});
        // The personal row and "ALL" stay listed with a count of zero instead of vanishing, which
        // is why "ALL" is at row 1 and can still be the selected category.
        QCOMPARE(categoryRows(*page->categories()), (QStringList{"FAVOURITES 0", "ALL 0"}));
        QCOMPARE(page->selectedCategory(), QStringLiteral("ALL"));
        QCOMPARE(page->headerSummary(), QStringLiteral("0 channels"));
        QCOMPARE(page->cards()->count(), 0);
        QCOMPARE(page->categories()->allRow(), 1);
    }

    void liveSearchFiltersCategoriesAndChannels()
    {
        BrowseFixture f;
        // Both a missing group and one of blanks only count as uncategorized, giving 2. The film
        // is in the catalog list but not on a live page, so "ALL" is 5 and not 6.
        const QList<IptvItem> items{
            makeItem(MediaKind::live, "1", "BBC News", "World NEWS"),
            makeItem(MediaKind::live, "2", "Sky Sports", "Sports"),
            makeItem(MediaKind::live, "3", "Newsmax", "News"),
            makeItem(MediaKind::live, "4", "No group", std::nullopt),
            makeItem(MediaKind::live, "5", "Kids Zone", QStringLiteral("  ")),
            makeItem(MediaKind::movie, "6", "A news film", "News"),
        };
        LiveTvPage *page = openLive(f, items);
        // Channels without a category sit among the others by the ordering rules.
        QCOMPARE(page->categories()->names(),
                 (QStringList{"FAVOURITES", "ALL", "News", "Sports", "UNCATEGORIZED", "World NEWS"}));
        QCOMPARE(countOf(*page, "UNCATEGORIZED"), 2);
        QCOMPARE(countOf(*page, "ALL"), 5);

        // On the live page one query narrows both lists: the categories by their names, and the
        // cards of the selected category by channel name. "BBC News" and "Newsmax" contain "news";
        // the other three channels do not.
        page->setCategoryQuery(QStringLiteral("news"));
        QCOMPARE(page->categories()->names(), (QStringList{"News", "World NEWS"}));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1", "3"}));
        QCOMPARE(page->headerSummary(), QStringLiteral("2 channels"));

        page->selectCategory(QStringLiteral("World NEWS"));
        // Choosing a category ends the search here, so all six rows return. The movie page behaves
        // differently and keeps its category query, as movieSearches() checks.
        QCOMPARE(page->categoryQuery(), QString());
        QCOMPARE(page->categories()->count(), 6);
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1"}));
    }

    void liveFavouritesAreLiveOnlyAndRemovable()
    {
        BrowseFixture f;
        const IptvItem channel = makeItem(MediaKind::live, "1", "One", "News");
        // The film shares the id "1" with the channel. Kinds must therefore be compared along with
        // ids, or the film would be counted or removed as if it were the channel.
        f.addFavorite(makeItem(MediaKind::movie, "1", "A film", "Drama"));
        f.addFavorite(makeItem(MediaKind::series, "9", "A show", "Drama"));
        f.addFavorite(channel);
        LiveTvPage *page = openLive(f, {channel});
        QCOMPARE(countOf(*page, "FAVOURITES"), 1);
        QVERIFY(!page->cards()->hasAction(0)); // no corner button outside the favourites

        page->selectCategory(QStringLiteral("FAVOURITES"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1"}));
        QVERIFY(page->cards()->hasAction(0));
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::ActionLabelRole).toString(), QStringLiteral("Remove favorite"));
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::HasDownloadRole).toBool(), false);

        QSignalSpy signal(&PersonalLibrarySignal::instance(), &PersonalLibrarySignal::changed);
        page->cardAction(0);
        // The removal goes through the store, so the card is awaited. The selection must stay on
        // the emptied favourites and not jump back to "ALL".
        QTRY_COMPARE(page->cards()->count(), 0);
        QCOMPARE(page->selectedCategory(), QStringLiteral("FAVOURITES"));
        QCOMPARE(countOf(*page, "FAVOURITES"), 0);
        QCOMPARE(page->headerSummary(), QStringLiteral("0 channels"));
        // At least one signal is asked for, not exactly one, since what matters is that other
        // listeners hear of the change.
        QVERIFY(signal.size() >= 1);
        QCOMPARE(run(f.temp.store->readFavorites()).value->size(), 2); // the others stay stored
    }

    void liveCardWithoutAddressDoesNotOpen()
    {
        BrowseFixture f;
        LiveTvPage *page = openLive(f, {makeItem(MediaKind::live, "1", "Dark", "News", std::nullopt),
                                        makeItem(MediaKind::live, "2", "Lit", "News")});
        // The card is still listed without an address; it only cannot be opened. The attempt must
        // also leave the page on top, otherwise opening the second card right after it would be
        // ignored.
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::CanOpenRole).toBool(), false);
        page->openCard(0);
        QVERIFY(f.played.isEmpty());
        page->openCard(1);
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played[0].id, QStringLiteral("2"));
        QCOMPARE(f.navigator.top(), f.player.data());
    }

    // The player switches within what the page shows: the category in its order, or the
    // search result.
    void livePlayerGetsTheChannelsShown()
    {
        BrowseFixture f;
        // Two of the three channels match both ways used below, by category "News" and by the
        // search "news", so the same list 1, 3 is expected from two different routes.
        LiveTvPage *page = openLive(f,
                                    {makeItem(MediaKind::live, "1", "Sky News", "News"),
                                     makeItem(MediaKind::live, "2", "Sports One", "Sport"),
                                     makeItem(MediaKind::live, "3", "Al News", "News")});
        const auto ids = [](const ChannelList &channels) {
            QStringList out;
            for (qsizetype index = 0; index < channels.size(); ++index)
                out.append(channels.item(index).id);
            return out;
        };
        page->selectCategory(QStringLiteral("News"));
        // Row 1 of "News" is channel 3, since "Sports One" has no row there. A row number is only
        // valid for the list shown at that moment.
        page->openCard(1);
        QTRY_COMPARE(f.playedChannels.size(), 1);
        QCOMPARE(f.played[0].id, QStringLiteral("3"));
        QCOMPARE(ids(f.playedChannels[0]), (QStringList{"1", "3"}));
        // Takes the player off the page. While it stays on top, the second openCard() would do
        // nothing.
        f.navigator.pop();

        page->selectCategory(QStringLiteral("ALL"));
        page->setItemQuery(QStringLiteral("news"));
        page->openCard(0);
        QTRY_COMPARE(f.playedChannels.size(), 2);
        QCOMPARE(ids(f.playedChannels[1]), (QStringList{"1", "3"}));
    }

    // A category of 250k channels reaches the player as the rows shown, shared: no value is
    // made per channel, and the opened one is found among them.
    void livePlayerSharesTheRowsOfALargeCategory()
    {
        BrowseFixture f;
        constexpr int count = 250000;
        // Fills the catalog row by row without an IptvItem per channel: the set calls describe the
        // current row, commit() closes it, and finish() hands out the catalog. The start of the
        // stream address is registered once and each row refers to it by number.
        CompactCatalog::Builder builder(MediaKind::live);
        builder.reserve(count);
        const std::uint32_t prefix = builder.streamPrefix(QStringLiteral("http://h/live/u/p/"));
        for (int i = 1; i <= count; ++i) {
            const std::string id = std::to_string(i);
            builder.set(CompactCatalog::Text::id, id);
            builder.set(CompactCatalog::Text::name, "Channel " + id);
            builder.setGroup(i % 2 ? std::string_view("News") : std::string_view("Sport"));
            builder.setStreamPattern(prefix, "ts");
            builder.commit();
        }
        const CatalogPtr catalog = builder.finish();
        auto *page =
            f.open<LiveTvPage>([&](Screen *host) { return new LiveTvPage(host, catalog, kProfile, f.services); });
        page->selectCategory(QStringLiteral("ALL"));
        QTRY_COMPARE(page->cards()->count(), count);
        // A row counted from zero deep inside the list, so an error in mapping rows to channels
        // would show. The id is compared with idAt() for the same row.
        const int opened = 123456;
        page->openCard(opened);
        QTRY_COMPARE(f.playedChannels.size(), 1);

        const ChannelList &channels = f.playedChannels[0];
        QCOMPARE(channels.size(), qsizetype(count));
        QVERIFY(channels.fromCatalog());
        // Compares the addresses and not the contents: an equal copy of 250000 rows would pass a
        // content check but lose the sharing this test is about.
        QCOMPARE(channels.rows().rows.get(), page->cards()->shown().rows.rows.get()); // the same vector
        QCOMPARE(f.played[0].id, page->cards()->idAt(opened));
        // The player finds its starting point by looking the opened item up in the list. The
        // result must be the row that was opened, or switching would continue from the wrong
        // channel.
        QCOMPARE(channels.indexOf(f.played[0]), qsizetype(opened));
        QCOMPARE(channels.item(opened).id, f.played[0].id);
    }

    // While the player covers the page, change signals are ignored; closing the player
    // reloads the lists after the next frame.
    void livePageCoveredIgnoresSignalsAndReloadsOnReturn()
    {
        BrowseFixture f;
        const IptvItem channel = makeItem(MediaKind::live, "1", "One", "News");
        LiveTvPage *page = openLive(f, {channel});
        page->openCard(0);
        QVERIFY(!page->topmost());

        // Writes the favourite to the store behind the page's back; the signal is then sent by
        // hand. Running the event loop once gives a queued handler its chance, so the zero that
        // follows is not just a matter of checking too early.
        f.addFavorite(channel);
        QSignalSpy rebuilt(page, &SectionPage::stateChanged);
        _notifyPersonalLibraryChanged();
        QCoreApplication::processEvents();
        QCOMPARE(rebuilt.size(), 0);
        QCOMPARE(countOf(*page, "FAVOURITES"), 0);

        // The spy is set up before close(), so the reload that closing causes is sure to be
        // recorded.
        QSignalSpy reloaded(page, &SectionPage::personalListsLoaded);
        f.player->close();
        QVERIFY(reloaded.wait());
        QCOMPARE(countOf(*page, "FAVOURITES"), 1);
    }

    void newItemsKeepSelectionAndSearch()
    {
        BrowseFixture f;
        const QList<IptvItem> before{makeItem(MediaKind::live, "1", "News One", "News")};
        LiveTvPage *page = openLive(f, before);
        page->selectCategory(QStringLiteral("News"));
        // The query is part of the state that must survive. It matches the channel "News One" but
        // no category name, which separates the selected category from the list of visible rows.
        page->setCategoryQuery(QStringLiteral("one"));
        page->setItems(catalogOf(MediaKind::live,
                                 {makeItem(MediaKind::live, "1", "News One", "News"),
                                  makeItem(MediaKind::live, "2", "News Two", "News"),
                                  makeItem(MediaKind::live, "3", "Other one", "Other")}));
        QCOMPARE(page->selectedCategory(), QStringLiteral("News"));
        QCOMPARE(page->categoryQuery(), QStringLiteral("one"));
        // Three filters meet here: "News Two" is in the selected category but does not match
        // "one", and "Other one" matches but is in another category. Only channel 1 passes both.
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1"}));
        QCOMPARE(countOf(*page, "News"), -1); // hidden by the search: "one" is not in "News"
        page->setCategoryQuery(QString());
        QCOMPARE(countOf(*page, "News"), 2);
        QCOMPARE(countOf(*page, "Other"), 1);
    }

    // --- movies

    void movieDefaultCategoryList()
    {
        BrowseFixture f;
        // The expected order is not alphabetical: "PK Dramas" comes before "Hindi 2020", and
        // "Kids" after both. "Kids" counts 1 because the channel in the same group is of another
        // kind, and the series is left out of "ALL" as well.
        const QList<IptvItem> items{
            makeItem(MediaKind::movie, "1", "Kids film", "Kids"),
            makeItem(MediaKind::movie, "2", "Hindi film", "Hindi 2020"),
            makeItem(MediaKind::movie, "3", "Pak film", "PK Dramas"),
            makeItem(MediaKind::live, "4", "Channel", "Kids"),
            makeItem(MediaKind::series, "5", "Show", "Series only", std::nullopt),
        };
        CatalogPage *page = openMovies(f, items);
        QCOMPARE(categoryRows(*page->categories()),
                 (QStringList{"CONTINUE WATCHING 0", "FAVOURITES 0", "DOWNLOADS 0", "ALL 3", "PK Dramas 1",
                              "Hindi 2020 1", "Kids 1"}));
        // Three personal rows come before "ALL" on this page, against one on the live page, so its
        // row must be asked for and not assumed.
        QCOMPARE(page->categories()->allRow(), 3);
        QCOMPARE(page->headerSummary(), QStringLiteral("3 movies"));
        QCOMPARE(page->categorySearchHint(), QStringLiteral("Search Movies categories"));
        QCOMPARE(page->itemSearchHint(), QStringLiteral("Search Movies"));
        QVERIFY(!page->cards()->hasAction(0));
        // Only movies: a section of another kind holds none.
        page->setItems(catalogOf(MediaKind::live, items));
        QCOMPARE(countOf(*page, "ALL"), 0);
        QCOMPARE(page->cards()->count(), 0);
    }

    // Switching category refills the cards the view holds: rows removed or added at the end,
    // the rest changed in place, and every row reads the new category's item.
    void cardsFollowCategorySwitches()
    {
        BrowseFixture f;
        const QList<IptvItem> items{makeItem(MediaKind::movie, "1", "A", "Drama"),
                                    makeItem(MediaKind::movie, "2", "B", "Drama"),
                                    makeItem(MediaKind::movie, "3", "C", "Kids"),
                                    makeItem(MediaKind::movie, "4", "D", "Drama")};
        CatalogPage *page = openMovies(f, items);
        // Checks the model's own signals during every step below: rows must be announced before
        // and after they are added or removed, and indexes must stay valid. It has to exist before
        // the first switch.
        QAbstractItemModelTester tester(page->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counts(page->cards(), &CardGridModel::countChanged);
        // Each step changes the number of cards, from 4 at the start to 1, 3, 4, 0 and 1. That is
        // why exactly one countChanged per step is expected at the end. A step that kept the count
        // would need a different total.
        const QList<std::pair<QString, QStringList>> steps{
            {"Kids", {"C"}}, {"Drama", {"D", "B", "A"}}, {"ALL", {"A", "B", "C", "D"}}, {"FAVOURITES", {}},
            {"Kids", {"C"}}};
        for (const auto &[category, names] : steps) {
            page->selectCategory(category);
            QStringList shown;
            for (int row = 0; row < page->cards()->rowCount(); ++row)
                shown << cardValue(*page->cards(), row, CardGridModel::NameRole).toString();
            QCOMPARE(shown, names);
        }
        QCOMPARE(counts.size(), steps.size());
    }

    void movieProviderCategoriesNewestFirstOnce()
    {
        BrowseFixture f;
        // The ids are chosen so that number order and text order differ. Newest first gives 5000,
        // 120, 98, while sorting them as text from the highest would give 98, 5000, 120.
        const QList<IptvItem> items{makeItem(MediaKind::movie, "120", "A", "Drama"),
                                    makeItem(MediaKind::movie, "98", "B", "Drama"),
                                    makeItem(MediaKind::movie, "5000", "C", "Drama")};
        CatalogPage *page = openMovies(f, items);
        QCOMPARE(cardIds(*page->cards()), (QStringList{"120", "98", "5000"})); // "ALL": catalog order
        // Sorting is left until a category is selected, so merely opening the page on "ALL" sorts
        // nothing.
        QCOMPARE(page->sortedCategoryCount(), 0);

        page->selectCategory(QStringLiteral("Drama"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"5000", "120", "98"}));
        QCOMPARE(page->sortedCategoryCount(), 1);
        const auto shown = page->cards()->shown().rows.rows; // held: its address stays taken

        // Rebuilds (a download notification, coming back) serve the same sorted list.
        SectionPagePrivate::_onDownloadProgressChanged(*page);
        page->selectCategory(QStringLiteral("ALL"));
        page->selectCategory(QStringLiteral("Drama"));
        // The pointers are compared, so this fails if the category was sorted again into an equal
        // list. The count of sorted categories staying at 1 says the same from the other side.
        QCOMPARE(page->cards()->shown().rows.rows, shown);
        QCOMPARE(page->sortedCategoryCount(), 1);
        // A new catalog sorts again.
        page->setItems(catalogOf(MediaKind::movie, items)); // another catalog with the same entries
        // Still 1 and not 2: the lists sorted for the old catalog are dropped, and the selected
        // category is sorted once for the new one. The different pointer below shows that it is
        // indeed a new list.
        QCOMPARE(page->sortedCategoryCount(), 1);
        QVERIFY(page->cards()->shown().rows.rows != shown);
    }

    // A large section shows "ALL" at once and its categories once grouped; new items while
    // grouping replace the older preparation.
    void largeSectionIsGroupedInSlices()
    {
        BrowseFixture f;
        // Two entries per slice make a handful of items behave like a large section: grouping
        // cannot finish in the constructor, and the rest waits for the event loop.
        f.services->preparationSlice = 2;
        const QList<IptvItem> items{makeItem(MediaKind::movie, "1", "A", "Kids"),
                                    makeItem(MediaKind::movie, "2", "B", "Hindi"),
                                    makeItem(MediaKind::live, "9", "Channel", "Live only"),
                                    makeItem(MediaKind::movie, "3", "C", "Kids"),
                                    makeItem(MediaKind::movie, "4", "D", std::nullopt),
                                    makeItem(MediaKind::movie, "5", "E", "Hindi")};
        // The page is built directly, and the checks that follow run before the event loop turns,
        // so they see the state between slices. The host is declared first because the page refers
        // to it and is destroyed before it.
        Screen host{QUrl()};
        CatalogPage page(&host, catalogOf(MediaKind::movie, items), QStringLiteral("Movies"), kProfile, f.services);
        QVERIFY(page.preparing());
        QCOMPARE(page.categories()->names(), (QStringList{"CONTINUE WATCHING", "FAVOURITES", "DOWNLOADS", "ALL"}));
        QCOMPARE(cardIds(*page.cards()), (QStringList{"1", "2", "3", "4", "5"}));
        // Selecting by name works before the category exists in the list. The choice is
        // remembered, and its cards appear when grouping ends, as the check after the signal
        // shows.
        page.selectCategory(QStringLiteral("Kids"));
        QCOMPARE(page.cards()->count(), 0); // not grouped yet

        QSignalSpy prepared(&page, &SectionPage::prepared);
        QVERIFY(prepared.wait());
        QCOMPARE(categoryRows(*page.categories()),
                 (QStringList{"CONTINUE WATCHING 0", "FAVOURITES 0", "DOWNLOADS 0", "ALL 5", "Hindi 2", "Kids 2",
                              "UNCATEGORIZED 1"}));
        // The newer id comes first inside the category, although "ALL" kept the catalog's order 1
        // to 5 above.
        QCOMPARE(cardIds(*page.cards()), (QStringList{"3", "1"}));

        // Moves the first film to "Drama", a group found in this catalog only. If the replaced
        // preparation still delivered its result, "Drama" would be listed and "Kids" would count
        // 1.
        QList<IptvItem> renamed = items;
        renamed[0].group = QStringLiteral("Drama");
        page.setItems(catalogOf(MediaKind::movie, renamed));
        QVERIFY(page.preparing());
        page.setItems(catalogOf(MediaKind::movie, items)); // replaces the preparation still running
        QVERIFY(prepared.wait());
        // One signal for the first grouping and one for the last catalog. The preparation that was
        // replaced in between must end without announcing anything.
        QCOMPARE(prepared.size(), 2);
        QCOMPARE(countOf(page, "Drama"), -1);
        QCOMPARE(countOf(page, "Kids"), 2);
    }

    void movieContinueWatchingRemovalIsImmediate()
    {
        BrowseFixture f;
        const IptvItem early = makeItem(MediaKind::movie, "10", "Early id", "Drama");
        const IptvItem late = makeItem(MediaKind::movie, "900", "Late id", "Drama");
        // The order of watching is the reverse of the order of ids, so the expected 900, 10 can
        // only come from sorting by id.
        f.addRecent(late);
        f.addRecent(early); // watched last
        CatalogPage *page = openMovies(f, {early, late});
        page->selectCategory(QStringLiteral("CONTINUE WATCHING"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"900", "10"})); // newest identifier first
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::ActionLabelRole).toString(),
                 QStringLiteral("Remove from Continue Watching"));
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::ActionIconRole).toString(), QStringLiteral("delete"));

        // The card and count below are compared without waiting, as the page takes the entry out
        // of its own list first. Only the store is awaited, because its write is still running
        // then.
        page->cardAction(0);
        // Gone before the store is written.
        QCOMPARE(cardIds(*page->cards()), (QStringList{"10"}));
        QCOMPARE(countOf(*page, "CONTINUE WATCHING"), 1);
        QTRY_COMPARE(run(f.temp.store->readRecentlyWatched()).value->size(), 1);
        QCOMPARE(run(f.temp.store->readRecentlyWatched()).value->constFirst().id, QStringLiteral("10"));
    }

    void movieRemovedFavouriteStaysRemoved()
    {
        BrowseFixture f;
        const IptvItem movie = makeItem(MediaKind::movie, "1", "Loved", "Drama");
        f.addFavorite(movie);
        CatalogPage *page = openMovies(f, {movie});
        page->selectCategory(QStringLiteral("FAVOURITES"));
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::ActionIconRole).toString(), QStringLiteral("favorite"));
        page->cardAction(0);
        QCOMPARE(page->cards()->count(), 0);
        QTRY_VERIFY(run(f.temp.store->readFavorites()).value->isEmpty());
        // Leaves the list and returns, which rebuilds the cards. The forced reload after it then
        // reads the store again, so neither path may bring the removed film back.
        page->selectCategory(QStringLiteral("Drama"));
        page->selectCategory(QStringLiteral("FAVOURITES"));
        QCOMPARE(page->cards()->count(), 0);
        QVERIFY(run(SectionPagePrivate::_loadPersonalLists(*page)).ok());
        QCOMPARE(countOf(*page, "FAVOURITES"), 0);
    }

    void movieSearches()
    {
        BrowseFixture f;
        const QList<IptvItem> items{makeItem(MediaKind::movie, "1", "Fast Cars", "Action"),
                                    makeItem(MediaKind::movie, "2", "Slow Boats", "Action"),
                                    makeItem(MediaKind::movie, "3", "Quiet", "Drama"),
                                    makeItem(MediaKind::movie, "4", "Facts", "FACTUAL")};
        CatalogPage *page = openMovies(f, items);
        // Unlike on the live page, this query narrows only the categories. "act" is found in
        // "Action" and, regardless of case, in "FACTUAL".
        page->setCategoryQuery(QStringLiteral("act"));
        QCOMPARE(page->categories()->names(), (QStringList{"Action", "FACTUAL"}));
        page->setItemQuery(QStringLiteral("BOAT"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"2"})); // the search runs on the selected "ALL"
        QCOMPARE(page->headerSummary(), QStringLiteral("1 movie"));

        // Choosing a category clears the item search, which belonged to the old list, and keeps
        // the category search, so the user can go on through the matching rows. With "BOAT" gone
        // both films of "Action" show, newest id first.
        page->selectCategory(QStringLiteral("Action"));
        QCOMPARE(page->categoryQuery(), QStringLiteral("act"));
        QCOMPARE(page->itemQuery(), QString());
        QCOMPARE(cardIds(*page->cards()), (QStringList{"2", "1"}));
        QCOMPARE(page->categories()->names(), (QStringList{"Action", "FACTUAL"}));
    }

    // Typing letter by letter, deleting and retyping: every step shows exactly the names that
    // contain the lower-cased query in any letter case (QString's case-insensitive contains),
    // non-ASCII letters included, whether the names are folded yet or not.
    void itemSearchMatchesLikeCaseInsensitiveContains_data()
    {
        QTest::addColumn<qsizetype>("slice");
        QTest::addColumn<QStringList>("queries");
        // The order matters, as one page goes through the whole list and starts each query from
        // the state left by the one before. It covers growing a query, shortening it, jumping to
        // an unrelated one, finding nothing with "zz", and clearing the text.
        const QStringList typed{"a", "am",    "amé",     "amél", "AMÉLIE", "m",        "ÉCOLE", "Σ",   "σοφ",
                                "ς", "straß", "STRASSE", "i",    "İ",      "istanbul", "🎬",     "🎬 n", "zz",
                                "",  "é",     "amél",    "amé",  "am",     "a",        "ist",   "is"};
        // A slice of 5000 takes in all eleven names together, while a slice of 2 needs several
        // turns of the event loop, so early queries meet names that are not folded yet.
        QTest::newRow("names folded at once") << qsizetype(5000) << typed;
        QTest::newRow("names folded while searching") << qsizetype(2) << typed;
    }

    void itemSearchMatchesLikeCaseInsensitiveContains()
    {
        QFETCH(qsizetype, slice);
        QFETCH(QStringList, queries);
        BrowseFixture f;
        f.services->preparationSlice = slice;
        // Pairs of spellings probe the edges of case folding. "straß" finds "Straße" but not
        // "STRASSE", since one letter is never matched with two, while the final "ς" counts as the
        // same letter as "σ". The emoji takes two UTF-16 units.
        const QStringList names{"Amélie",  "AMÉLIE 2", "L'école",         "ΣΟΦΊΑ",  "σοφός", "Straße",
                                "STRASSE", "İstanbul", "istanbul nights", "🎬 Noir", "Plain"};
        QList<IptvItem> items;
        for (qsizetype i = 0; i < names.size(); ++i)
            items << makeItem(MediaKind::movie, QString::number(i + 1), names[i], "All films");
        Screen host{QUrl()};
        CatalogPage page(&host, catalogOf(MediaKind::movie, items), QStringLiteral("Movies"), kProfile, f.services);
        for (const QString &query : queries) {
            page.setItemQuery(query);
            // The expected ids are worked out by Qt's own comparison for each query and not
            // written down, so the page is held to that behaviour. An empty query has to give
            // every film.
            QStringList expected;
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (query.isEmpty() || names[i].contains(query.toLower(), Qt::CaseInsensitive))
                    expected << QString::number(i + 1);
            }
            QCOMPARE(cardIds(*page.cards()), expected);
            QCOMPARE(page.headerSummary(),
                     QString::number(expected.size()) + (expected.size() == 1 ? QStringLiteral(" movie") : QStringLiteral(" movies")));
            QCoreApplication::processEvents(); // a slice of grouping or folding, when there is one left
        }
    }

    void personalListsKeepTheirKind_data()
    {
        // The kind travels as an int and is cast back in the test, so the enum needs no metatype
        // registration for the data table.
        QTest::addColumn<int>("kind");
        QTest::newRow("movies") << int(MediaKind::movie);
        QTest::newRow("series") << int(MediaKind::series);
    }

    void personalListsKeepTheirKind()
    {
        QFETCH(int, kind);
        BrowseFixture f;
        const MediaKind own = MediaKind(kind);
        const MediaKind other = own == MediaKind::movie ? MediaKind::series : MediaKind::movie;
        // Stores one favourite and one recent entry of every kind, so a page that mixes kinds
        // would count 3 instead of 1. Each id is the kind's number plus one, in step with the ids
        // 1, 2 and 3 of the catalog below.
        for (MediaKind k : {MediaKind::live, other, own}) {
            const IptvItem item = makeItem(k, QString::number(int(k) + 1), "Entry", "Group");
            f.addFavorite(item);
            f.addRecent(item);
        }
        const QList<IptvItem> catalog{makeItem(MediaKind::live, "1", "Channel", "Group"),
                                      makeItem(MediaKind::movie, "2", "Film", "Group"),
                                      makeItem(MediaKind::series, "3", "Show", "Group")};
        // The two branches return different page types. Casting one to the base class gives the
        // conditional expression a common type.
        SectionPage *page = own == MediaKind::movie ? static_cast<SectionPage *>(openMovies(f, catalog))
                                                    : openSeries(f, catalog);
        QCOMPARE(countOf(*page, "ALL"), 1);
        QCOMPARE(countOf(*page, "FAVOURITES"), 1);
        QCOMPARE(countOf(*page, "CONTINUE WATCHING"), 1);
        QCOMPARE(cardIds(*page->cards()), QStringList{QString::number(int(own) + 1)});
    }

    // A download started while the player covers the page is counted when the page is back
    // on top; its card shows the task until it is saved, then the saved record.
    void movieDownloadLifecycle()
    {
        // Declared before the fixture, so the server is destroyed after the downloads that talk to
        // it.
        TestHttpServer server;
        server.route(QStringLiteral("/7.mkv"), slowBody(6000, 40));
        server.route(QStringLiteral("/8.mkv"), TestReply::json("missing", 404));
        BrowseFixture f(fastDownloads());
        const IptvItem movie = makeItem(MediaKind::movie, "7", "Seven", "Drama", server.url("/7.mkv").toString());
        const IptvItem broken = makeItem(MediaKind::movie, "8", "Eight", "Drama", server.url("/8.mkv").toString());
        f.addFavorite(movie);
        CatalogPage *page = openMovies(f, {movie, broken});

        page->playCard(0); // the Play key: no details first
        // The returned task is kept, not awaited, so that the test can go on while bytes arrive.
        // It is awaited further down, after the pause.
        auto transfer = f.downloads.start(movie);
        QCOMPARE(countOf(*page, "DOWNLOADS"), 0); // covered: the page does not follow
        // Created while the player still covers the page, so that the reload set off by closing it
        // is not missed.
        QSignalSpy reloaded(page, &SectionPage::personalListsLoaded);
        f.player->close();
        QVERIFY(reloaded.wait());
        QCOMPARE(countOf(*page, "DOWNLOADS"), 1);

        // In a personal list, an unfinished download replaces the corner button.
        page->selectCategory(QStringLiteral("FAVOURITES"));
        QVERIFY(cardValue(*page->cards(), 0, CardGridModel::HasDownloadRole).toBool());
        QVERIFY(!page->cards()->hasAction(0));
        page->selectCategory(QStringLiteral("DOWNLOADS"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"7"}));
        // A card made from a running download carries the list's name as its group and not the
        // film's own "Drama".
        QCOMPARE(page->cards()->itemAt(0).group, std::optional<QString>(QStringLiteral("DOWNLOADS")));
        QVERIFY(!page->cards()->hasAction(0));
        QVERIFY(!cardValue(*page->cards(), 0, CardGridModel::DownloadPausedRole).toBool());

        // The paused flag changes at once. The status text needs longer, because the transfer has
        // to stop first; pausing ends it with a good result, not an error, and then "Paused "
        // appears with the progress.
        page->pauseOrResume(0);
        QVERIFY(cardValue(*page->cards(), 0, CardGridModel::DownloadPausedRole).toBool());
        QVERIFY(run(std::move(transfer)).ok());
        QTRY_VERIFY(cardValue(*page->cards(), 0, CardGridModel::DownloadStatusRole).toString().startsWith("Paused "));

        page->pauseOrResume(0);
        // The changed id marks the moment when the card stops standing for the task and shows the
        // saved record instead. The longer limit leaves room for the rest of the slow body.
        QTRY_COMPARE_WITH_TIMEOUT(cardIds(*page->cards()), (QStringList{"offline-movie-7"}), 10000);
        QVERIFY(!cardValue(*page->cards(), 0, CardGridModel::HasDownloadRole).toBool());
        QVERIFY(page->cards()->hasAction(0));
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::ActionLabelRole).toString(), QStringLiteral("Delete download"));

        // A failed download: error state, then deleted from its card.
        QVERIFY(run(f.downloads.start(broken)).ok());
        QTRY_COMPARE(cardIds(*page->cards()), (QStringList{"8", "offline-movie-7"}));
        QVERIFY(cardValue(*page->cards(), 0, CardGridModel::DownloadFailedRole).toBool());
        QCOMPARE(cardValue(*page->cards(), 0, CardGridModel::DownloadStatusRole).toString(),
                 QStringLiteral("Unable to download"));
        // Asked once: keeping it, or dismissing the question, deletes nothing.
        const auto answer = [&](int entry) {
            QTRY_VERIFY(f.navigator.sheetOpen());
            QCOMPARE(f.navigator.sheetEntries().size(), 2);
            if (entry < 0)
                f.navigator.dismissSheet();
            else
                f.navigator.chooseSheetEntry(entry);
        };
        for (const int keep : {0, -1}) {
            page->deleteDownload(0);
            answer(keep);
            // Allows time for a wrong deletion to become visible. Comparing at once would pass
            // before it had happened.
            QTest::qWait(50);
            QCOMPARE(cardIds(*page->cards()), (QStringList{"8", "offline-movie-7"}));
        }
        page->deleteDownload(0);
        answer(1);
        QTRY_COMPARE(cardIds(*page->cards()), (QStringList{"offline-movie-7"}));

        // A finished one in "DOWNLOADS": the same question.
        page->cardAction(0);
        answer(0);
        QTest::qWait(50);
        QCOMPARE(page->cards()->count(), 1);
        page->cardAction(0);
        answer(1);
        QTRY_COMPARE(page->cards()->count(), 0);
        // The card can leave the list before the work is complete elsewhere, so the store is
        // checked too: no record may remain.
        QVERIFY(run(f.temp.store->readDownloads()).value->isEmpty());
    }

    // A title deleted from "DOWNLOADS" is downloaded again at once by the player's download
    // action: a new copy, not the finished one of before.
    void downloadDeletedFromTheListDownloadsAgain()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/7.mkv"), slowBody(3000, 0));
        BrowseFixture f(fastDownloads());
        const IptvItem movie = makeItem(MediaKind::movie, "7", "Seven", "Drama", server.url("/7.mkv").toString());
        CatalogPage *page = openMovies(f, {movie});
        page->selectCategory(QStringLiteral("DOWNLOADS"));
        // Waits for the transfer to end. The card is still awaited afterwards, because the page
        // learns of the saved record by itself.
        QVERIFY(run(f.downloads.start(movie)).ok());
        QTRY_COMPARE(cardIds(*page->cards()), (QStringList{"offline-movie-7"}));

        page->cardAction(0);
        QTRY_VERIFY(f.navigator.sheetOpen()); // asked once
        f.navigator.chooseSheetEntry(1);
        QTRY_COMPARE(page->cards()->count(), 0);
        QVERIFY(run(f.downloads.start(movie)).ok());
        // The second request proves that the file was fetched again and the new start was not
        // answered from the finished task.
        QCOMPARE(server.requestsFor(QStringLiteral("/7.mkv")).size(), 2);
        QTRY_COMPARE(cardIds(*page->cards()), (QStringList{"offline-movie-7"}));
        const auto saved = run(f.temp.store->readDownloads());
        QCOMPARE(saved.value->size(), 1);
        // Guards against the late removal of the first copy taking the new file with it. One
        // record alone would not show that.
        QVERIFY(QFileInfo(QUrl(*saved.value->constFirst().streamUrl).toLocalFile()).isFile());
    }

    // --- series

    void seriesNewestFirstEverywhere()
    {
        BrowseFixture f;
        // Sorted as text, 230 would come before 1999, so the expected order needs a comparison by
        // number. Series use it in "ALL" as well, where the movie page keeps the catalog's order.
        const QList<IptvItem> items{makeItem(MediaKind::series, "17", "A", "Drama", std::nullopt),
                                    makeItem(MediaKind::series, "230", "B", "Drama", std::nullopt),
                                    makeItem(MediaKind::series, "1999", "C", "Drama", std::nullopt)};
        SeriesCatalogPage *page = openSeries(f, items);
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1999", "230", "17"}));
        QCOMPARE(page->headerSummary(), QStringLiteral("3 series"));
        page->selectCategory(QStringLiteral("Drama"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1999", "230", "17"}));
    }

    void seriesCardsOpen_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<bool>("plays");
        // What decides is the item's own address and not the list it is in: an entry without one
        // opens the details page, while one with an address, stored or remote, goes to the player.
        QTest::newRow("series entry") << "ALL" << QString() << false;
        QTest::newRow("downloaded episode") << "ALL" << "file:///d/ep.mkv" << true;
        QTest::newRow("episode in the personal lists") << "FAVOURITES" << "http://s.test/ep.mkv" << true;
    }

    void seriesCardsOpen()
    {
        QFETCH(QString, category);
        QFETCH(QString, streamUrl);
        QFETCH(bool, plays);
        BrowseFixture f;
        // A row without an address has to become an item with no streamUrl, not one holding an
        // empty text.
        const IptvItem item = makeItem(MediaKind::series, "5", "Show", "Drama",
                                       streamUrl.isEmpty() ? std::nullopt : std::optional<QString>(streamUrl));
        f.addFavorite(item);
        SeriesCatalogPage *page = openSeries(f, {item});
        page->selectCategory(category);
        QVERIFY(page->cards()->canOpen(0));
        page->openCard(0);
        QCOMPARE(f.played.size(), plays ? 1 : 0);
        // The cast gives null when the top page is of another type, so one comparison covers both
        // outcomes: details opened, or something else on top.
        auto *details = qobject_cast<SeriesDetailsPage *>(f.navigator.top());
        QCOMPARE(details != nullptr, !plays);
        if (details)
            QCOMPARE(details->series().id, QStringLiteral("5"));
    }

    // Back from the details page (where an episode became a favourite in the player), the
    // favourites count it.
    void seriesReloadsAfterDetails()
    {
        BrowseFixture f;
        const IptvItem show = makeItem(MediaKind::series, "5", "Show", "Drama", std::nullopt);
        SeriesCatalogPage *page = openSeries(f, {show});
        page->openCard(0);
        auto *details = qobject_cast<SeriesDetailsPage *>(f.navigator.top());
        QVERIFY(details);
        // The favourite is an episode with its own id, 501, not the show. The notification arrives
        // while the details page covers this one and is ignored, so the count can only come from
        // the reload after closing.
        f.addFavorite(makeItem(MediaKind::series, "501", "Show \u2014 Pilot", "Drama"));
        _notifyPersonalLibraryChanged();
        QSignalSpy reloaded(page, &SectionPage::personalListsLoaded);
        details->close();
        QVERIFY(reloaded.wait());
        QCOMPARE(countOf(*page, "FAVOURITES"), 1);
    }

    // The header's count reads as words: one of a kind, and thousands separated.
    void countsReadAsWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        // Each kind gets a count of one and one above a thousand. "series" reads the same in both,
        // so it must not gain or lose an ending the way "channels" and "movies" do.
        QTest::newRow("one channel") << int(MediaKind::live) << 1 << "1 channel";
        QTest::newRow("channels") << int(MediaKind::live) << 1200 << "1,200 channels";
        QTest::newRow("one movie") << int(MediaKind::movie) << 1 << "1 movie";
        QTest::newRow("movies") << int(MediaKind::movie) << 12345 << "12,345 movies";
        QTest::newRow("one series") << int(MediaKind::series) << 1 << "1 series";
        QTest::newRow("series") << int(MediaKind::series) << 1200 << "1,200 series";
    }
    void countsReadAsWords()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QString, summary);
        BrowseFixture f;
        QList<IptvItem> items;
        for (int i = 0; i < count; ++i)
            items << makeItem(MediaKind(kind), QString::number(i), QStringLiteral("Item %1").arg(i), QStringLiteral("G"));
        // All three branches are cast to the base class, as the conditional expression needs one
        // type and the page types are not convertible to each other.
        SectionPage *page = MediaKind(kind) == MediaKind::live ? static_cast<SectionPage *>(openLive(f, items))
            : MediaKind(kind) == MediaKind::movie            ? static_cast<SectionPage *>(openMovies(f, items))
                                                             : static_cast<SectionPage *>(openSeries(f, items));
        QCOMPARE(page->headerSummary(), summary);
    }

    // --- card actions (the sheet that the Menu key or a held Select opens on a card)

    void cardActionsFollowTheCard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("keys");
        const int live = int(MediaKind::live);
        const int movie = int(MediaKind::movie);
        const int series = int(MediaKind::series);
        const QString all = QStringLiteral("ALL");
        const QString favourites = QStringLiteral("FAVOURITES");
        // The id names an item of the setup in the test: 1 is a favourite, 2 was watched, 3 has a
        // saved copy. The keys are compared in order, as the sheet lists them. A saved film offers
        // "playOffline" in place of "download", and a series entry offers "open" in place of
        // "play".
        QTest::newRow("movie") << movie << all << "2" << QStringList{"play", "addFavourite", "download"};
        QTest::newRow("favourite movie") << movie << all << "1" << QStringList{"play", "removeFavourite", "download"};
        QTest::newRow("in favourites") << movie << favourites << "1"
                                       << QStringList{"play", "removeFavourite", "download"};
        QTest::newRow("in continue watching") << movie << QString("CONTINUE WATCHING") << "2"
                                              << QStringList{"play", "addFavourite", "removeRecent", "download"};
        QTest::newRow("saved movie") << movie << all << "3" << QStringList{"play", "addFavourite", "playOffline"};
        QTest::newRow("series entry") << series << all << "4" << QStringList{"open", "addFavourite"};
        QTest::newRow("episode in favourites")
            << series << favourites << "41" << QStringList{"play", "removeFavourite", "download"};
        QTest::newRow("channel") << live << all << "5" << QStringList{"play", "addFavourite"};
        // With no address there is nothing to play, and the sheet stays empty; not even the
        // favourite action is offered.
        QTest::newRow("channel without address") << live << all << "6" << QStringList{};
    }

    void cardActionsFollowTheCard()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(QString, id);
        QFETCH(QStringList, keys);
        BrowseFixture f;
        const QList<IptvItem> items{
            makeItem(MediaKind::movie, "1", "Liked", "Drama"),
            makeItem(MediaKind::movie, "2", "Watched", "Drama"),
            makeItem(MediaKind::series, "4", "Show", "Drama", std::nullopt),
            makeItem(MediaKind::live, "5", "Channel", "News"),
            makeItem(MediaKind::live, "6", "Dark", "News", std::nullopt),
            makeItem(MediaKind::movie, "3", "Saved", "Drama"),
        };
        f.addFavorite(items[0]);
        // Saves only the record of an offline copy. The test writes no file at that path, since
        // the offered actions depend on the stored list.
        QVERIFY(run(f.temp.store->saveDownload(_offlineItemFor(items[5], f.temp.documentsDir + "/saved.mp4"))).ok());
        f.addFavorite(makeItem(MediaKind::series, "41", "Show \u2014 Pilot", "Drama"));
        f.addRecent(items[1]);
        SectionPage *page = nullptr;
        if (MediaKind(kind) == MediaKind::live)
            page = openLive(f, items);
        else if (MediaKind(kind) == MediaKind::movie)
            page = openMovies(f, items);
        else
            page = openSeries(f, items);
        page->selectCategory(category);
        // The probe has the kind and id but an empty name, so the row is found by identity. The
        // check after it stops the test before an invalid row reaches beginCardActions().
        const int row = page->cards()->rowOf(makeItem(MediaKind(kind), id, QString()));
        QVERIFY(row >= 0);
        QStringList offered;
        for (const QVariant &action : page->beginCardActions(row))
            offered << action.toMap().value(QStringLiteral("key")).toString();
        QCOMPARE(offered, keys);
    }

    // Each action through the sheet does what the card's own controls do, and the sheet's
    // texts are the ones the view shows.
    void cardActionsRun()
    {
        BrowseFixture f(fastDownloads());
        const IptvItem liked = makeItem(MediaKind::movie, "1", "Liked", "Drama");
        const IptvItem watched = makeItem(MediaKind::movie, "2", "Watched", "Drama");
        f.addRecent(watched);
        CatalogPage *page = openMovies(f, {liked, watched});
        // Reading the texts also begins the sheet for that row. The runCardAction() calls that
        // directly follow a comparison rely on this and act on the row read last.
        auto keysAndTexts = [page](int row) {
            QStringList rows;
            for (const QVariant &action : page->beginCardActions(row))
                rows << action.toMap().value("key").toString() + '=' + action.toMap().value("text").toString();
            return rows;
        };

        const int likedRow = page->cards()->rowOf(liked);
        QCOMPARE(keysAndTexts(likedRow),
                 (QStringList{"play=Play", "addFavourite=Add to favourites", "download=Download"}));
        QVERIFY(!page->cards()->isFavourite(likedRow));
        page->runCardAction(SectionPage::kAddFavouriteAction);
        // Awaited, because the favourite is written to the store before the count changes. The
        // checks after it depend on that having happened.
        QTRY_COMPARE(countOf(*page, "FAVOURITES"), 1);
        QCOMPARE(run(f.temp.store->readFavorites()).value->constFirst().id, QStringLiteral("1"));
        // Marked as a favourite in every category it shows in.
        QVERIFY(page->cards()->isFavourite(likedRow));
        QVERIFY(cardValue(*page->cards(), likedRow, CardGridModel::FavouriteRole).toBool());
        // The row is looked up again after the switch, as "Drama" is sorted differently from "ALL"
        // and likedRow holds for "ALL" alone.
        page->selectCategory(QStringLiteral("Drama"));
        QVERIFY(page->cards()->isFavourite(page->cards()->rowOf(liked)));
        QVERIFY(!page->cards()->isFavourite(page->cards()->rowOf(watched)));
        page->selectCategory(QStringLiteral("ALL"));
        QCOMPARE(keysAndTexts(likedRow),
                 (QStringList{"play=Play", "removeFavourite=Remove from favourites", "download=Download"}));
        page->runCardAction(SectionPage::kRemoveFavouriteAction);
        QTRY_COMPARE(countOf(*page, "FAVOURITES"), 0);
        QVERIFY(run(f.temp.store->readFavorites()).value->isEmpty());

        // An action the card no longer offers does nothing; each sheet runs one action.
        page->beginCardActions(likedRow);
        // Removing from the watched list is not offered in this sheet, yet the attempt uses the
        // sheet up. Play would have been valid, but finds no sheet left, so nothing is played.
        page->runCardAction(SectionPage::kRemoveRecentAction);
        page->runCardAction(SectionPage::kPlayAction);
        QVERIFY(f.played.isEmpty());

        page->selectCategory(QStringLiteral("CONTINUE WATCHING"));
        const QStringList continueWatching{"play=Play", "addFavourite=Add to favourites",
                                           "removeRecent=Remove from continue watching", "download=Download"};
        QCOMPARE(keysAndTexts(0), continueWatching);
        page->runCardAction(SectionPage::kRemoveRecentAction);
        QCOMPARE(page->cards()->count(), 0); // at once, as with the corner button
        QTRY_VERIFY(run(f.temp.store->readRecentlyWatched()).value->isEmpty());

        page->selectCategory(QStringLiteral("ALL"));
        page->beginCardActions(page->cards()->rowOf(watched));
        page->runCardAction(SectionPage::kPlayAction);
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played[0].id, QStringLiteral("2"));
        f.player->close();

        // Download from the card's actions: the card then shows the download.
        page->beginCardActions(page->cards()->rowOf(watched));
        page->runCardAction(SectionPage::kDownloadAction);
        QVERIFY(f.downloads.taskFor(watched));
        // Waits until the task is gone or has stopped, whichever comes first, so that no transfer
        // is still changing the lists during the rest of the test.
        QTRY_VERIFY(!f.downloads.taskFor(watched) || !f.downloads.taskFor(watched)->running);

        // A saved title says so and plays its offline copy.
        const IptvItem copy = _offlineItemFor(liked, f.temp.documentsDir + QStringLiteral("/liked.mp4"));
        // Written straight to the store, which the page does not see by itself, so the personal
        // lists are loaded by hand before the actions are read.
        QVERIFY(run(f.temp.store->saveDownload(copy)).ok());
        QVERIFY(run(SectionPagePrivate::_loadPersonalLists(*page)).ok());
        QCOMPARE(keysAndTexts(page->cards()->rowOf(liked)).constLast(),
                 QStringLiteral("playOffline=Saved for offline: play it"));
        page->runCardAction(SectionPage::kPlayOfflineAction);
        QTRY_COMPARE(f.played.size(), 2);
        // The offline copy has an id and address of its own. Comparing both shows that the copy
        // was played and not the film from the catalog.
        QCOMPARE(f.played[1].id, copy.id);
        QCOMPARE(f.played[1].streamUrl, copy.streamUrl);
    }

    // A series entry can be a favourite: it is listed in "FAVOURITES" and opens its episodes.
    void seriesEntryCanBeAFavourite()
    {
        BrowseFixture f;
        // Without an address the entry can only open its episodes. Being a favourite must not turn
        // it into something the player is asked to play.
        const IptvItem show = makeItem(MediaKind::series, "4", "Show", "Drama", std::nullopt);
        SeriesCatalogPage *page = openSeries(f, {show});
        page->beginCardActions(0);
        page->runCardAction(SectionPage::kAddFavouriteAction);
        QTRY_COMPARE(countOf(*page, "FAVOURITES"), 1);
        QVERIFY(page->cards()->isFavourite(0));
        page->selectCategory(QStringLiteral("FAVOURITES"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"4"}));
        page->openCard(0);
        QTRY_VERIFY(qobject_cast<SeriesDetailsPage *>(f.navigator.top()));
    }

    // The sheet acts on the card it was opened for, even when the rows moved meanwhile.
    void cardActionFollowsItsItemAcrossChanges()
    {
        BrowseFixture f;
        const IptvItem a = makeItem(MediaKind::live, "1", "A", "News");
        const IptvItem b = makeItem(MediaKind::live, "2", "B", "News");
        f.addFavorite(a);
        f.addFavorite(b);
        LiveTvPage *page = openLive(f, {a, b});
        page->selectCategory(QStringLiteral("FAVOURITES"));
        const int rowOfA = page->cards()->rowOf(a);
        // The sheet is begun while two favourites are listed. After the reload one row is left, so
        // an action that kept the row number could miss A or hit nothing.
        page->beginCardActions(rowOfA);
        // The other favourite goes first (its row was before or after A's).
        QVERIFY(run(f.temp.store->removeFavorite(b)).ok());
        QVERIFY(run(SectionPagePrivate::_loadPersonalLists(*page)).ok());
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1"}));
        page->runCardAction(SectionPage::kRemoveFavouriteAction);
        QTRY_COMPARE(page->cards()->count(), 0);
        QVERIFY(run(f.temp.store->readFavorites()).value->isEmpty());
    }

    // Pause, resume and delete of an unfinished download, through the sheet.
    void downloadControlsThroughCardActions()
    {
        TestHttpServer server;
        // Sixty pieces with 40 ms between them take over two seconds, so the download stays
        // unfinished through pause, resume and the second pause.
        server.route(QStringLiteral("/7.mkv"), slowBody(60000, 40));
        BrowseFixture f(fastDownloads());
        const IptvItem movie = makeItem(MediaKind::movie, "7", "Seven", "Drama", server.url("/7.mkv").toString());
        CatalogPage *page = openMovies(f, {movie});
        page->selectCategory(QStringLiteral("DOWNLOADS"));
        auto transfer = f.downloads.start(movie);
        QTRY_COMPARE(page->cards()->count(), 1);
        // Begins a new sheet on each call besides listing its keys. That makes the call a needed
        // step before runCardAction(), which uses up the sheet it acts on.
        auto keys = [page] {
            QStringList offered;
            for (const QVariant &action : page->beginCardActions(0))
                offered << action.toMap().value("key").toString();
            return offered;
        };
        QCOMPARE(keys(), (QStringList{"play", "addFavourite", "pauseDownload"}));
        page->runCardAction(SectionPage::kPauseDownloadAction);
        // Waits for the paused transfer to end before the status text is expected. Deleting is
        // offered once the download is paused; while it runs, only pausing is.
        QVERIFY(run(std::move(transfer)).ok());
        QTRY_VERIFY(cardValue(*page->cards(), 0, CardGridModel::DownloadStatusRole).toString().startsWith("Paused "));
        QCOMPARE(keys(), (QStringList{"play", "addFavourite", "resumeDownload", "deleteDownload"}));

        page->runCardAction(SectionPage::kResumeDownloadAction);
        // The comparison is repeated until the keys match, and each try begins a sheet. The last
        // one therefore belongs to a running download, and the pause that follows is one of its
        // actions.
        QTRY_COMPARE(keys(), (QStringList{"play", "addFavourite", "pauseDownload"}));
        page->runCardAction(SectionPage::kPauseDownloadAction);
        QTRY_VERIFY(cardValue(*page->cards(), 0, CardGridModel::DownloadStatusRole).toString().startsWith("Paused "));

        // Called for its effect alone: the sheet used for pausing is spent, and the delete action
        // needs a new one.
        keys();
        page->runCardAction(SectionPage::kDeleteDownloadAction);
        QTRY_VERIFY(f.navigator.sheetOpen());
        f.navigator.chooseSheetEntry(1);
        QTRY_COMPARE(page->cards()->count(), 0);
        QVERIFY(f.downloads.tasks().isEmpty());
    }

    // An operation started under a name that is still running is not started again; once it
    // has ended the name is free.
    void runOnceIgnoresASecondStartWhileRunning()
    {
        BrowseFixture f;
        LiveTvPage *page = openLive(f, {});
        // Holds the operation open for as long as the test wants. The coroutine counts its start,
        // then stays suspended at the gate until complete() is called.
        const std::shared_ptr<PendingResult> gate = PendingResult::make();
        int starts = 0;
        const auto start = [&]() -> QCoro::Task<void> {
            ++starts;
            co_await *gate;
        };
        SectionPagePrivate::runOnce(*page, QStringLiteral("remove:1"), start);
        SectionPagePrivate::runOnce(*page, QStringLiteral("remove:1"), start);
        // Compared without waiting, since the operation runs up to its first suspension inside
        // runOnce(). The second call found the name taken and never entered the coroutine.
        QCOMPARE(starts, 1);
        QVERIFY(page->running(QStringLiteral("remove:1")));
        SectionPagePrivate::runOnce(*page, QStringLiteral("remove:2"), []() -> QCoro::Task<void> { co_return; });
        QVERIFY(!page->running(QStringLiteral("remove:2"))); // another name runs, and has ended
        // Lets the suspended operation finish. Its name is given back only when the coroutine has
        // ended, which may take a turn of the event loop, hence the wait.
        gate->complete(true);
        QTRY_VERIFY(!page->running(QStringLiteral("remove:1")));
        // The gate is already complete, so this run need not be released again. Only the counter
        // matters: the same name was accepted a second time.
        SectionPagePrivate::runOnce(*page, QStringLiteral("remove:1"), start);
        QCOMPARE(starts, 2);
    }

    // A card activated again while the page it opened covers its page opens nothing more.
    void cardCoveredByItsPageDoesNotOpenAgain()
    {
        BrowseFixture f;
        const IptvItem channel = makeItem(MediaKind::live, "1", "One", "News");
        LiveTvPage *page = openLive(f, {channel});
        page->openCard(0);
        // Stands for a key press repeated before the player is visible. Without the check for
        // being on top, a second player would be pushed over the first.
        page->openCard(0); // while the player of the first is open
        QCOMPARE(f.played.size(), 1);
        f.player->close();
        page->openCard(0); // back on top: the card opens again
        QCOMPARE(f.played.size(), 2);
    }
};

// Runs the tests with a QCoreApplication and no GUI, which is enough because they read models and
// page state and never draw. The moc file is included below as the class with Q_OBJECT is defined
// in this source file.
QTEST_GUILESS_MAIN(TestSectionPages)
#include "tst_section_pages.moc"
