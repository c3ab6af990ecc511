// The customer's order and hidden entries: the order merge, the filter every list asks, and
// the stored arrangement per account.
#include "core/category_ordering.h"
#include "core/lineup.h"

#include "support/temp_store.h"
#include "support/test_util.h"

#include <QtTest>

using namespace tiravond;
using namespace tiravond::test;

namespace {
// The id is left empty, so the merge can match such an entry by its name alone. References made
// from plain category names come back from the store in the same form, which lets the tests below
// compare against it.
LineupRef byName(const QString &name) { return LineupRef{{}, name}; }

// A group of std::nullopt stands for an item without a category, which is not the same as an empty
// or blank name.
IptvItem item(const QString &id, const QString &name, std::optional<QString> group)
{
    IptvItem value;
    value.kind = MediaKind::live;
    value.id = id;
    value.name = name;
    value.group = std::move(group);
    value.streamUrl = QStringLiteral("http://s.test/") + id;
    return value;
}

// Keeps the order of the rows, so a comparison also fails when the right items come out in the
// wrong order.
QStringList ids(const CatalogRows &rows)
{
    QStringList out;
    for (qsizetype i = 0; i < rows.size(); ++i)
        out << rows.catalog->id(rows.at(i));
    return out;
}
} // namespace

// Qt Test calls a slot once per row of the slot with the same name plus "_data". Only
// storedPerAccount needs a store; the other tests work on values they build themselves.
class TestLineup : public QObject {
    Q_OBJECT
private slots:
    void customerOrderComesFirst_data()
    {
        QTest::addColumn<QStringList>("standard");
        QTest::addColumn<QStringList>("standardIds");
        QTest::addColumn<QList<LineupRef>>("order");
        QTest::addColumn<QStringList>("expected");
        const QStringList standard{"PK Dramas", "Hindi", "Kids", "News", "Sports"};
        QTest::newRow("no order: standard") << standard << QStringList() << QList<LineupRef>() << standard;
        QTest::newRow("whole order")
            << standard << QStringList()
            << QList<LineupRef>{byName("Sports"), byName("News"), byName("Kids"), byName("Hindi"), byName("PK Dramas")}
            << QStringList{"Sports", "News", "Kids", "Hindi", "PK Dramas"};
        // Categories new from the provider fall in after the customer's, in the standard order.
        QTest::newRow("new ones after")
            << standard << QStringList() << QList<LineupRef>{byName("Sports"), byName("Kids")}
            << QStringList{"Sports", "Kids", "PK Dramas", "Hindi", "News"};
        // "Gone" matches no category and adds nothing, the first "News" takes the front, and the
        // second must not list it again. The four left over follow in the standard order.
        QTest::newRow("gone ones skipped")
            << standard << QStringList() << QList<LineupRef>{byName("Gone"), byName("News"), byName("News")}
            << QStringList{"News", "PK Dramas", "Hindi", "Kids", "Sports"};
        // The id finds a renamed category; the name finds one the provider numbered anew.
        QTest::newRow("id before name")
            << QStringList{"Kids TV", "News"} << QStringList{"7", "9"}
            << QList<LineupRef>{LineupRef{"9", "Old News"}, LineupRef{"7", "News"}}
            << QStringList{"News", "Kids TV"};
        // The ids 9 and 7 match neither 70 nor 90, so the names decide and News comes before Kids.
        QTest::newRow("name when the id is gone")
            << QStringList{"Kids", "News"} << QStringList{"70", "90"}
            << QList<LineupRef>{LineupRef{"9", "News"}, LineupRef{"7", "Kids"}} << QStringList{"News", "Kids"};
    }

    void customerOrderComesFirst()
    {
        QFETCH(QStringList, standard);
        QFETCH(QStringList, standardIds);
        QFETCH(QList<LineupRef>, order);
        QFETCH(QStringList, expected);
        QCOMPARE(_customerOrder(standard, standardIds, order), expected);
    }

    // Hidden categories (blanks around the name and "UNCATEGORIZED" included) and hidden
    // items go; an item whose id changed is found by its name.
    void filterHidesCategoriesAndItems()
    {
        const QList<IptvItem> items{item("1", "One", "News"),      item("2", "Two", " Sports "),
                                    item("3", "Three", std::nullopt), item("40", "Four", "Kids"),
                                    item("5", "Five", "Kids"),       item("6", "Six", "Kids")};
        const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::live, items);
        // Rows are indexes into the catalog, so this list holds the whole catalog in its own
        // order.
        auto all = std::make_shared<std::vector<CompactCatalog::Row>>();
        for (CompactCatalog::Row row = 0; row < catalog->size(); ++row)
            all->push_back(row);
        const CatalogRows rows{catalog, all};

        QVERIFY(LineupFilter().empty());
        // What is compared is the shared pointer to the row list, so an equal copy would fail: an
        // empty filter must hand the list back without rebuilding it.
        QCOMPARE(LineupFilter().filter(rows).rows, rows.rows); // nothing hidden: the same rows

        // Item 2 goes because its group is Sports once the blanks are cut, 3 because it has no
        // group, 5 by its id, and 40 by the name Four, since no item has the id 4. The entry 99
        // matches nothing. Items 1 and 6 remain.
        const LineupFilter filter(catalog, {"Sports", kUncategorized},
                                  {LineupRef{"5", "Five"}, LineupRef{"4", "Four"}, LineupRef{"99", "Gone"}});
        QCOMPARE(ids(filter.filter(rows)), (QStringList{"1", "6"}));
        QVERIFY(filter.hidesCategory(QStringLiteral(" Sports")));
        QVERIFY(!filter.hidesCategory(QStringLiteral("sports"))); // names are compared exactly
        QVERIFY(filter.hides(item("5", "Five", "Kids")));
        // Neither this id nor this name is hidden; the category alone is enough.
        QVERIFY(filter.hides(item("77", "Other", "Sports")));
        QVERIFY(!filter.hides(item("6", "Six", "Kids")));
        QCOMPARE(filter.filter(QList<IptvItem>{item("1", "One", "News"), item("2", "Two", "Sports")}).size(), 1);
    }

    // Each account keeps its own arrangement; a move keeps the categories placed before that
    // the page does not list now.
    void storedPerAccount()
    {
        TempStore temp;
        // The two profiles differ in the user name only, so that alone must keep their
        // arrangements apart.
        const IptvProfile first{"http://p.test/", "anna", "secret"};
        const IptvProfile second{"http://p.test/", "omar", "secret"};
        {
            CustomerLineup lineup(temp.store.get(), first);
            QVERIFY(run(lineup.load()).ok());
            QVERIFY(run(lineup.moveCategory(MediaKind::movie, {"A", "B", "C"}, 2, 0)).ok());
            QVERIFY(run(lineup.hideCategory(MediaKind::movie, "B")).ok());
            QVERIFY(run(lineup.hideItem(MediaKind::live, item("5", "Five", "Kids"))).ok());
            // B is hidden and not listed: it keeps its place after the shown ones.
            QVERIFY(run(lineup.moveCategory(MediaKind::movie, {"C", "A"}, 1, 0)).ok());
        }
        CustomerLineup again(temp.store.get(), first);
        // Attached before the load, so the three signals counted below all come from this one
        // load. The edits above were made on another object.
        QSignalSpy changed(&again, &CustomerLineup::changed);
        QVERIFY(run(again.load()).ok());
        QVERIFY(again.loaded());
        QCOMPARE(changed.count(), 3);
        const SectionLineup &movies = again.section(MediaKind::movie);
        // The first move takes C from place 2 to 0 and gives C, A, B. The second sees only C and
        // A, swaps them, and puts the unlisted B behind them.
        QCOMPARE(movies.order, (QList<LineupRef>{byName("A"), byName("C"), byName("B")}));
        QCOMPARE(movies.hiddenCategories, QList<LineupRef>{byName("B")});
        QCOMPARE(again.section(MediaKind::live).hiddenItems, QList<LineupRef>{(LineupRef{"5", "Five"})});

        CustomerLineup other(temp.store.get(), second);
        QVERIFY(run(other.load()).ok());
        QVERIFY(other.section(MediaKind::movie).empty());
        // The store key names no account.
        QVERIFY(!CustomerLineup::storeKey(first).contains(QStringLiteral("anna")));
        QVERIFY(CustomerLineup::storeKey(first) != CustomerLineup::storeKey(second));

        // Takes back every edit made above. A further object then loads from the store, which
        // shows that the undoing was written and not just kept in memory.
        QVERIFY(run(again.unhideCategory(MediaKind::movie, "B")).ok());
        QVERIFY(run(again.unhideItem(MediaKind::live, "5")).ok());
        QVERIFY(run(again.resetOrder(MediaKind::movie)).ok());
        CustomerLineup reset(temp.store.get(), first);
        QVERIFY(run(reset.load()).ok());
        QVERIFY(reset.section(MediaKind::movie).empty());
        QVERIFY(reset.section(MediaKind::live).empty());
    }

    // A stored value that is not the arrangement reads as the standard one.
    void damagedValueReadsAsStandard()
    {
        QVERIFY(CustomerLineup::fromJson("not json").empty());
        // This is valid JSON with the wrong types inside: a number and an object without a known
        // field as order entries, and a string where a list belongs. Each is dropped on its own
        // account. The [] of a map also yields an empty section when the key is absent, so either
        // outcome passes.
        QVERIFY(CustomerLineup::fromJson(R"({"movie":{"order":[1,{"x":2}],"hidden":"B"}})")[MediaKind::movie].empty());
        std::map<MediaKind, SectionLineup> sections;
        sections[MediaKind::series].order = {LineupRef{"3", "Drama"}};
        sections[MediaKind::series].hiddenItems = {LineupRef{"8", "Ünïcode"}};
        QCOMPARE(CustomerLineup::fromJson(CustomerLineup::toJson(sections)), sections);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLineup)
#include "tst_lineup.moc"
