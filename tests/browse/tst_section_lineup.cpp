// The section pages with the customer's arrangement: hidden categories and channels stay out
// of every list, count, search and zapping list; moves and the standard order; new provider
// categories fall in after the customer's order.
#include "browse/live_tv_page.h"
#include "browse/poster_page.h"
#include "core/lineup.h"

#include "browse_fixture.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {

const IptvProfile kProfile{QStringLiteral("http://p.test/"), QStringLiteral("user"), QStringLiteral("secret")};

QStringList ids(const ChannelList &channels)
{
    QStringList out;
    for (qsizetype index = 0; index < channels.size(); ++index)
        out.append(channels.item(index).id);
    return out;
}

QList<IptvItem> liveItems()
{
    return {makeItem(MediaKind::live, "1", "Sky News", "News"),   makeItem(MediaKind::live, "2", "Sports One", "Sport"),
            makeItem(MediaKind::live, "3", "Al News", "News"),    makeItem(MediaKind::live, "4", "Late Show", "Adult"),
            makeItem(MediaKind::live, "5", "Kids One", "Kids"),   makeItem(MediaKind::live, "6", "Sports Two", "Sport")};
}

struct LineupFixture : BrowseFixture {
    CustomerLineup lineup{temp.store.get(), kProfile};
    LineupFixture()
    {
        services->lineup = &lineup;
        if (!run(lineup.load()).ok())
            QTest::qFail("the arrangement could not be read", __FILE__, __LINE__);
    }
    LiveTvPage *openLive(const QList<IptvItem> &items)
    {
        return open<LiveTvPage>(
            [&](Screen *host) { return new LiveTvPage(host, catalogOf(MediaKind::live, items), kProfile, services); });
    }
    CatalogPage *openMovies(const QList<IptvItem> &items)
    {
        return open<CatalogPage>([&](Screen *host) {
            return new CatalogPage(host, catalogOf(MediaKind::movie, items), QStringLiteral("Movies"), kProfile,
                                   services);
        });
    }
};

// Every id the page can show: each category's cards, each search over them, and the
// channels each card's player would switch within.
QSet<QString> everythingShown(LineupFixture &f, SectionPage &page, const QStringList &queries)
{
    QSet<QString> shown;
    const QStringList categories = page.categories()->names();
    for (const QString &category : categories) {
        page.selectCategory(category);
        for (const QString &query : queries) {
            page.setItemQuery(query);
            for (const QString &id : cardIds(*page.cards()))
                shown.insert(id);
            for (int row = 0; row < page.cards()->count() && page.kind() == MediaKind::live; ++row) {
                page.openCard(row);
                if (f.playedChannels.isEmpty())
                    continue;
                for (const QString &id : ids(f.playedChannels.takeLast()))
                    shown.insert(id);
                f.navigator.pop();
            }
        }
        page.setItemQuery(QString());
    }
    return shown;
}

} // namespace

class TestSectionLineup : public QObject {
    Q_OBJECT
private slots:
    // A hidden category leaves the list, "ALL", the counts, the searches and the zapping
    // lists; a hidden channel leaves every category it is in, and the favourites.
    void hiddenEntriesShowNowhere()
    {
        LineupFixture f;
        f.addFavorite(liveItems().at(5));
        f.addFavorite(liveItems().at(0));
        LiveTvPage *page = f.openLive(liveItems());
        QCOMPARE(categoryRows(*page->categories()),
                 (QStringList{"FAVOURITES 2", "ALL 6", "Adult 1", "Kids 1", "News 2", "Sport 2"}));

        page->selectCategory(QStringLiteral("Adult"));
        QVERIFY(run(f.lineup.hideCategory(MediaKind::live, QStringLiteral("Adult"))).ok());
        page->selectCategory(QStringLiteral("Sport"));
        page->openCard(1);
        QTRY_COMPARE(f.played.size(), 1);
        f.navigator.pop();
        QVERIFY(run(f.lineup.hideItem(MediaKind::live, f.played.at(0))).ok());

        QCOMPARE(categoryRows(*page->categories()), (QStringList{"FAVOURITES 1", "ALL 4", "Kids 1", "News 2", "Sport 1"}));
        QCOMPARE(page->selectedCategory(), QStringLiteral("Sport"));
        f.played.clear();
        f.playedChannels.clear();
        const QSet<QString> shown = everythingShown(f, *page, {QString(), "s", "late", "two"});
        QCOMPARE(shown, (QSet<QString>{"1", "2", "3", "5"}));

        // Selecting a category that is then hidden goes back to "ALL".
        page->selectCategory(QStringLiteral("Kids"));
        QVERIFY(run(f.lineup.hideCategory(MediaKind::live, QStringLiteral("Kids"))).ok());
        QCOMPARE(page->selectedCategory(), QStringLiteral("ALL"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"1", "2", "3"}));

        // Shown again from the hidden list.
        QVERIFY(run(f.lineup.unhideCategory(MediaKind::live, QStringLiteral("Adult"))).ok());
        QVERIFY(run(f.lineup.unhideItem(MediaKind::live, QStringLiteral("6"))).ok());
        QCOMPARE(categoryRows(*page->categories()), (QStringList{"FAVOURITES 2", "ALL 5", "Adult 1", "News 2", "Sport 2"}));
    }

    // Moves go into the stored order at once; a refresh with a new category puts it after the
    // customer's order, and the standard order comes back.
    void movesSurviveARefresh()
    {
        LineupFixture f;
        QList<IptvItem> movies{makeItem(MediaKind::movie, "1", "A", "Alpha"), makeItem(MediaKind::movie, "2", "B", "Beta"),
                               makeItem(MediaKind::movie, "3", "C", "Gamma")};
        CatalogPage *page = f.openMovies(movies);
        const int first = page->categories()->rowOf(QStringLiteral("Alpha"));
        QCOMPARE(first, 4);
        QVERIFY(!page->canMoveRow(first - 1)); // "ALL" stays
        QVERIFY(!page->canMoveRow(0));         // and so do the personal lists
        page->moveCategoryRow(first + 2, first);
        QCOMPARE(page->listedCategoryNames(), (QStringList{"Gamma", "Alpha", "Beta"}));
        QTRY_COMPARE(f.lineup.section(MediaKind::movie).order.size(), 3);

        // The moved ones stay where they are put; nothing moves during a category search.
        page->setCategoryQuery(QStringLiteral("a"));
        QVERIFY(!page->canMoveRow(page->categories()->rowOf(QStringLiteral("Beta"))));
        QVERIFY(page->categoryActionsFor(QStringLiteral("Beta")).size() == 2); // hide, standard order
        page->setCategoryQuery(QString());

        movies.append(makeItem(MediaKind::movie, "4", "D", "Delta"));
        movies.append(makeItem(MediaKind::movie, "5", "E", "Aardvark"));
        page->setItems(catalogOf(MediaKind::movie, movies));
        QCOMPARE(page->listedCategoryNames(), (QStringList{"Gamma", "Alpha", "Beta", "Aardvark", "Delta"}));

        // A page opened later reads the same order from the store.
        CustomerLineup stored(f.temp.store.get(), kProfile);
        QVERIFY(run(stored.load()).ok());
        QCOMPARE(stored.section(MediaKind::movie).order, f.lineup.section(MediaKind::movie).order);

        QVERIFY(page->beginCategoryActions(QStringLiteral("Beta")).size() == 3);
        page->runCategoryAction(SectionPage::kStandardOrderAction);
        QTRY_COMPARE(page->listedCategoryNames(), (QStringList{"Aardvark", "Alpha", "Beta", "Delta", "Gamma"}));
        QVERIFY(f.lineup.section(MediaKind::movie).order.isEmpty());

        QVERIFY(page->categoryActionsFor(kAllCategory).isEmpty());
        QVERIFY(page->categoryActionsFor(kFavouritesCategory).isEmpty());
        page->beginCategoryActions(QStringLiteral("Delta"));
        page->runCategoryAction(SectionPage::kHideCategoryAction);
        QTRY_VERIFY(!page->listedCategoryNames().contains(QStringLiteral("Delta")));
    }

    // Without an account's arrangement the page offers none of it.
    void noArrangementNoActions()
    {
        BrowseFixture f;
        auto *page = f.open<LiveTvPage>(
            [&](Screen *host) { return new LiveTvPage(host, catalogOf(MediaKind::live, liveItems()), kProfile, f.services); });
        QVERIFY(page->categoryActionsFor(QStringLiteral("News")).isEmpty());
        QVERIFY(!page->canMoveRow(3));
        for (const CardAction &action : page->cardActionsFor(0))
            QVERIFY(action.key != SectionPage::kHideChannelAction);
    }
};

QTEST_GUILESS_MAIN(TestSectionLineup)
#include "tst_section_lineup.moc"
