// The orders a grid is sorted in: the values read from the catalog, the sort index built a
// slice at a time against a plain sort, and the movie and series pages sorted and remembered.
#include "browse/grid_order.h"
#include "browse/name_search.h"
#include "browse/poster_page.h"

#include "browse_fixture.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Checks grid sorting at three levels: the parsers that read a year or rating out of text, the
// index that orders a whole catalog, and the pages that show the result. Items made by movie()
// become a catalog, which goes either straight to CatalogOrder or through openMovies() to a page
// inside a BrowseFixture. The index is judged against referenceOrder(), which relies on the same
// parsers, so their own tests come first. Page results arrive later through the event loop, hence
// the polling before most comparisons.
const IptvProfile kProfile{QStringLiteral("http://p.test/"), QStringLiteral("user"), QStringLiteral("secret")};

// Without a rating argument the item holds no rating at all, which is distinct from an empty text.
IptvItem movie(const QString &id, const QString &name, const QString &group, std::optional<QString> rating = {})
{
    IptvItem item = makeItem(MediaKind::movie, id, name, group);
    item.rating = std::move(rating);
    return item;
}

// Pages opened on the same fixture share its services, which lets a second page pick up what an
// earlier one stored.
CatalogPage *openMovies(BrowseFixture &f, const QList<IptvItem> &items)
{
    return f.open<CatalogPage>([&](Screen *host) {
        return new CatalogPage(host, catalogOf(MediaKind::movie, items), QStringLiteral("Movies"), kProfile,
                               f.services);
    });
}

// The order as a plain stable sort of the items defines it.
std::vector<CompactCatalog::Row> referenceOrder(const CompactCatalog &catalog, GridOrder order)
{
    std::vector<CompactCatalog::Row> rows(catalog.size());
    for (CompactCatalog::Row row = 0; row < catalog.size(); ++row)
        rows[row] = row;
    // Each order fills one half of the pair and leaves the other constant, so the comparison rests
    // on that half alone. Provider order gives every row the same key and therefore keeps the
    // catalog order.
    const auto key = [&](CompactCatalog::Row row) -> std::pair<qint64, std::string> {
        const IptvItem item = catalog.item(row);
        switch (order) {
        case GridOrder::provider:
            return {0, {}};
        case GridOrder::newest:
            // Negated, so that the largest key comes first under an ascending sort.
            return {-_contentFreshnessKey(item), {}};
        case GridOrder::name:
            return {0, nameSortKey(item.name)};
        case GridOrder::year: {
            const QByteArray name = item.name.toUtf8();
            const int year = yearInName(std::string_view(name.constData(), name.size()));
            // Year 2007 becomes -2007 and sorts ahead of -1999. A name without a year gets the
            // largest value and goes last.
            return {year ? -year : std::numeric_limits<qint64>::max(), {}};
        }
        case GridOrder::rating: {
            // Kept in a named local because the string_view below only points into it.
            const QByteArray text = item.rating.value_or(QString()).toUtf8();
            const auto value = item.rating ? ratingValue(std::string_view(text.constData(), text.size())) : std::nullopt;
            // Scaling before the cast keeps the decimals: 8.5 gives -8500 and 9 gives -9000, so 9
            // leads. A rating of 0 still sorts ahead of a missing one.
            return {value ? -qint64(*value * 1000) : std::numeric_limits<qint64>::max(), {}};
        }
        }
        return {};
    };
    std::vector<std::pair<qint64, std::string>> keys;
    // Keys are looked up by row number, so they must be collected while rows still runs 0, 1, 2
    // and so on, before the sort.
    for (const CompactCatalog::Row row : rows)
        keys.push_back(key(row));
    // Stability is part of the definition: rows with equal keys stay in catalog order.
    std::stable_sort(rows.begin(), rows.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot where there is
// one. The tests build their own catalogs and fixtures, so none depends on another having run.
class TestGridOrder : public QObject {
    Q_OBJECT
private slots:
    void valuesReadFromTheCatalog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("year");
        QTest::newRow("in brackets") << "Heat (1995)" << 1995;
        QTest::newRow("after a dash") << "Dune - 2021" << 2021;
        QTest::newRow("the last of two") << "2001 Nights (2019)" << 2019;
        // The digits 2019 are there, but inside a five-digit number, so the result is 0, meaning
        // no year.
        QTest::newRow("part of a longer number") << "Room 12019" << 0;
        QTest::newRow("not a year") << "Apollo 1300" << 0;
        QTest::newRow("none") << "Café Society" << 0;
        QTest::newRow("beside letters") << "Blade Runner 2049" << 2049;
    }
    void valuesReadFromTheCatalog()
    {
        QFETCH(QString, name);
        QFETCH(int, year);
        const QByteArray utf8 = name.toUtf8();
        QCOMPARE(yearInName(std::string_view(utf8.constData(), utf8.size())), year);
    }

    void ratings()
    {
        QCOMPARE(ratingValue("7.5"), std::optional<double>(7.5));
        QCOMPARE(ratingValue(" 8"), std::optional<double>(8));
        QCOMPARE(ratingValue("6.1/10"), std::optional<double>(6.1));
        // A rejected text has to give no value, not zero. A NaN let through would compare false
        // with everything and leave a sort without a valid order.
        for (const char *bad : {"", "N/A", "-1", "nan"})
            QVERIFY2(!ratingValue(bad), bad);
    }

    // Built in the smallest slices, the index gives the order a plain sort gives, for the
    // whole section and for any part of it (few rows and many).
    void indexMatchesAPlainSort_data()
    {
        QTest::addColumn<int>("order");
        // A newly added order gets a row here by itself, but it also needs a case in
        // referenceOrder(), or it is compared with plain catalog order.
        for (int order = 0; order < kGridOrderCount; ++order)
            QTest::newRow(qPrintable(gridOrderName(GridOrder(order)))) << order;
    }
    void indexMatchesAPlainSort()
    {
        QFETCH(int, order);
        // Case, accents, an empty word and a leading space exercise the name key, and so few words
        // make many equal names.
        static const char *const words[] = {"alpha", "Alpha", "Éclair", "eclair", "zebra", "Zoë", "mango", "", " lead",
                                            "Mango"};
        QRandomGenerator random(7);
        QList<IptvItem> items;
        for (int i = 0; i < 20000; ++i) {
            // Two names in three carry a year from 1950 to 2019; the rest have 12 in the brackets.
            const QString name = QStringLiteral("%1 %2 (%3)")
                                     .arg(QString::fromUtf8(words[random.bounded(10)]),
                                          QString::fromUtf8(words[random.bounded(10)]))
                                     .arg(random.bounded(3) ? 1950 + random.bounded(70) : 12);
            std::optional<QString> rating;
            // About a quarter of the items stay unrated; the others get 0 to 9.9 in steps of a
            // tenth.
            if (random.bounded(4))
                rating = QString::number(random.bounded(100) / 10.0);
            // 20000 ids drawn from 50000 values repeat, so ids are not unique here.
            items << movie(QString::number(random.bounded(50000)), name, QStringLiteral("G"), rating);
        }
        const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::movie, items);
        CatalogOrder index(catalog, GridOrder(order));
        int slices = 1;
        // A zero budget makes each call do as little as it can, yet it must still advance or this
        // loop never ends. The call that returns true is not counted in the body, which is why
        // slices starts at 1.
        while (!index.build(std::chrono::nanoseconds(0)))
            ++slices;
        if (GridOrder(order) != GridOrder::provider)
            QVERIFY2(slices > 20, qPrintable(QString::number(slices)));
        const std::vector<CompactCatalog::Row> expected = referenceOrder(*catalog, GridOrder(order));
        QVERIFY(index.all() == expected);

        for (const qsizetype part : {qsizetype(300), qsizetype(15000)}) {
            auto rows = std::make_shared<std::vector<CompactCatalog::Row>>();
            for (CompactCatalog::Row row = 0; row < catalog->size(); ++row) {
                // Each row is kept with a chance of part in 20000, giving roughly 300 or 15000
                // rows.
                if (random.bounded(20000) < part)
                    rows->push_back(row);
            }
            // Shuffled so that ties must be settled by the catalog order and not by the order the
            // rows were passed in.
            std::shuffle(rows->begin(), rows->end(), std::mt19937(3));
            const CatalogRows sorted = index.sorted(CatalogRows{catalog, rows});
            std::vector<CompactCatalog::Row> wanted;
            std::vector<bool> in(catalog->size());
            for (const auto row : *rows)
                in[row] = true;
            // Filtering the full order gives the answer for the part: if the full order is 5, 2, 9
            // and the part holds 9 and 5, the result must be 5, 9.
            for (const auto row : expected) {
                if (in[row])
                    wanted.push_back(row);
            }
            QVERIFY(*sorted.rows == wanted);
        }
    }

    // Every category, "ALL" and the personal lists follow the chosen order.
    void pageFollowsTheOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("ids");
        // An order of -1 means setGridOrder() is not called. That differs from choosing provider
        // order: Drama then lists 30 before 10, while provider order gives 10 before 30.
        QTest::newRow("none: ALL as provided") << -1 << "ALL" << QStringList{"10", "30", "20", "40"};
        QTest::newRow("none: category newest first") << -1 << "Drama" << QStringList{"30", "10"};
        QTest::newRow("provider: category as provided") << int(GridOrder::provider) << "Drama"
                                                        << QStringList{"10", "30"};
        QTest::newRow("provider: ALL") << int(GridOrder::provider) << "ALL" << QStringList{"10", "30", "20", "40"};
        QTest::newRow("newest") << int(GridOrder::newest) << "ALL" << QStringList{"40", "30", "20", "10"};
        // Alien, Éclair, Mirror, zodiac: neither the accent nor the lower case pushes a name to
        // the end.
        QTest::newRow("A-Z") << int(GridOrder::name) << "ALL" << QStringList{"20", "40", "30", "10"};
        QTest::newRow("A-Z in a category") << int(GridOrder::name) << "Drama" << QStringList{"30", "10"};
        QTest::newRow("year") << int(GridOrder::year) << "ALL" << QStringList{"10", "40", "30", "20"};
        QTest::newRow("rating") << int(GridOrder::rating) << "ALL" << QStringList{"40", "20", "10", "30"};
        // Item 10 is not a favourite, and 30 has no rating, so 9 and 8.5 lead and 30 closes the
        // list.
        QTest::newRow("rating in favourites") << int(GridOrder::rating) << "FAVOURITES"
                                              << QStringList{"40", "20", "30"};
    }
    void pageFollowsTheOrder()
    {
        QFETCH(int, order);
        QFETCH(QString, category);
        QFETCH(QStringList, ids);
        BrowseFixture f;
        const QList<IptvItem> items{movie("10", "zodiac (2007)", "Drama", "6.9"), movie("30", "Mirror (1999)", "Drama"),
                                    movie("20", "Alien", "Space", "8.5"), movie("40", "Éclair (2001)", "Space", "9")};
        // Added as 30, 40, 20, an order that differs from the one expected after sorting by
        // rating.
        for (const int i : {1, 3, 2})
            f.addFavorite(items.at(i));
        CatalogPage *page = openMovies(f, items);
        if (order >= 0)
            page->setGridOrder(GridOrder(order));
        page->selectCategory(category);
        QTRY_VERIFY(!page->sorting());
        QCOMPARE(cardIds(*page->cards()), ids);
    }

    // The order is chosen from a sheet, and a later page of the same section opens in it; the
    // other section keeps its own.
    void orderIsRememberedPerSection()
    {
        BrowseFixture f;
        const QList<IptvItem> items{movie("1", "b", "G"), movie("2", "a", "G")};
        CatalogPage *page = openMovies(f, items);
        QCOMPARE(page->gridOrderText(), QStringLiteral("Sort"));
        page->chooseGridOrder();
        QTRY_VERIFY(f.navigator.sheetOpen());
        QCOMPARE(f.navigator.sheetEntries().size(), kGridOrderCount);
        QCOMPARE(f.navigator.sheetEntries().at(2).toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("A-Z"));
        // Sheet entries are picked by position, so their positions have to match the enumerator
        // values.
        f.navigator.chooseSheetEntry(int(GridOrder::name));
        QTRY_COMPARE(cardIds(*page->cards()), (QStringList{"2", "1"}));
        QCOMPARE(page->gridOrderText(), QStringLiteral("A-Z"));
        // Waits for the stored preference before the page closes, so the next page has something
        // to read. The value is the text "name", not the enumerator's number.
        QTRY_VERIFY(run(f.temp.store->readPreference(QStringLiteral("tiravond_grid_order_v1_movie"))).value
                    == std::optional<QString>(QStringLiteral("name")));
        page->close();

        CatalogPage *again = openMovies(f, items);
        QTRY_COMPARE(again->gridOrder(), std::optional<GridOrder>(GridOrder::name));
        QTRY_COMPARE(cardIds(*again->cards()), (QStringList{"2", "1"}));
        auto *series = f.open<SeriesCatalogPage>([&](Screen *host) {
            return new SeriesCatalogPage(host, catalogOf(MediaKind::series, {makeItem(MediaKind::series, "5", "s")}),
                                         kProfile, f.services);
        });
        // The expected result is that nothing changes, so there is no condition to poll for; the
        // pause gives a wrongly shared order time to appear.
        QTest::qWait(20);
        QCOMPARE(series->gridOrder(), std::nullopt);
    }

    // A large section is sorted a slice at a time: the grid keeps its order meanwhile and
    // says so, and shows the sorted order once the index is complete.
    void largeSectionIsSortedInSlices()
    {
        BrowseFixture f;
        QList<IptvItem> items;
        // Names count down while ids count up, so A-Z is the exact reverse of the provided order.
        // Padding to six digits makes text order agree with numeric order.
        for (int i = 0; i < 120000; ++i)
            items << movie(QString::number(i), QStringLiteral("Title %1").arg(119999 - i, 6, 10, QLatin1Char('0')),
                           QStringLiteral("G"));
        CatalogPage *page = openMovies(f, items);
        QTRY_VERIFY(!page->preparing());
        page->setGridOrder(GridOrder::name);
        // These checks follow setGridOrder() without returning to the event loop, so they see the
        // page while the sort is still pending.
        QVERIFY(page->sorting());
        QCOMPARE(page->gridOrderText(), QStringLiteral("Sorting..."));
        QCOMPARE(page->cards()->idAt(0), QStringLiteral("0"));
        // Allows 20 seconds, beyond the default QTRY timeout, for sorting 120000 rows.
        QTRY_VERIFY_WITH_TIMEOUT(!page->sorting(), 20000);
        QCOMPARE(page->cards()->idAt(0), QStringLiteral("119999"));
        QCOMPARE(page->cards()->idAt(119999), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestGridOrder)
#include "tst_grid_order.moc"
