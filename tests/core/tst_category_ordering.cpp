/*
 * Checks how catalog items are put into categories and in what order categories and items are
 * shown. The tests turn small item lists into catalog rows and compare the resulting ids or names
 * with literal lists. Grouping goes from rows through a group map to counts, once in a single pass
 * and again slice by slice. The band and year rules run from data tables, and the newest-first
 * order is tried on plain lists as well as on catalog rows.
 */
#include "core/category_ordering_p.h"

#include <QtTest>

using namespace tiravond;

namespace {
IptvItem item(const QString &id, std::optional<QString> group, MediaKind kind = MediaKind::movie)
{
    IptvItem it{id, QStringLiteral("n") + id, kind};
    it.group = std::move(group);
    return it;
}

QStringList ids(const QList<IptvItem> &items)
{
    QStringList out;
    for (const auto &it : items)
        out << it.id;
    return out;
}

// Rows are only numbers, so each id has to be looked up through the catalog they belong to.
QStringList ids(const CatalogRows &rows)
{
    QStringList out;
    for (qsizetype i = 0; i < rows.size(); ++i)
        out << rows.catalog->id(rows.at(i));
    return out;
}

CatalogRows rowsOf(MediaKind kind, const QList<IptvItem> &items)
{
    return _allRows(CompactCatalog::fromItems(kind, items));
}
} // namespace

class TestCategoryOrdering : public QObject {
    Q_OBJECT
private slots:
    void emptyCatalog()
    {
        const GroupMap groups = _itemsByGroup(rowsOf(MediaKind::movie, {}));
        QCOMPARE(groups.keys(), QStringList{"ALL"});
        const CountMap counts = _groupCounts(groups);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts[0].first, QStringLiteral("ALL"));
        // The all-items entry is there even without rows, so the counts hold one pair, ALL with 0,
        // and not an empty list.
        QCOMPARE(counts[0].second, 0);
        QCOMPARE(_sortedCategoryNames(groups.keys()), QStringList{"ALL"});
    }

    void grouping()
    {
        // The names try trimming and case: " Sports " joins "Sports", while "SPORTS" stays a group
        // of its own. An absent group, blanks and an empty text share UNCATEGORIZED, and " ALL "
        // must not add a second ALL.
        const QList<IptvItem> catalog{item("1", QStringLiteral("Sports")),  item("2", std::nullopt),
                                      item("3", QStringLiteral(" Sports ")), item("4", QStringLiteral("SPORTS")),
                                      item("5", QStringLiteral("   ")),      item("6", QString()),
                                      item("7", QStringLiteral("News")),     item("8", QStringLiteral(" ALL "))};
        const CatalogRows all = rowsOf(MediaKind::movie, catalog);
        const GroupMap groups = _itemsByGroup(all);
        // After ALL the keys follow first appearance: item 1 brings Sports, item 2 UNCATEGORIZED,
        // item 4 SPORTS and item 7 News.
        QCOMPARE(groups.keys(), (QStringList{"ALL", "Sports", "UNCATEGORIZED", "SPORTS", "News"}));
        QCOMPARE(ids(groups.items("Sports")), (QStringList{"1", "3"}));
        QCOMPARE(ids(groups.items("UNCATEGORIZED")), (QStringList{"2", "5", "6"}));
        // The all-items entry is the given rows themselves and holds every item once.
        QVERIFY(groups.items("ALL").rows == all.rows);
        QCOMPARE(ids(groups.items("ALL")), ids(catalog));
        const CountMap counts = _groupCounts(groups);
        QCOMPARE(counts[1], (std::pair<QString, qsizetype>(QStringLiteral("Sports"), 2)));
        QCOMPARE(counts[0].second, 8);

        // Grouped a slice at a time, the map is the same.
        for (qsizetype slice : {1, 3}) {
            GroupMap sliced(all.catalog);
            // The all-items entry is set before the first slice, which puts it at the head of the
            // keys as in the map built in one pass.
            sliced.setRows(kAllCategory, all.rows);
            CatalogRows early; // rows handed out while grouping do not change afterwards
            QStringList earlyIds;
            for (qsizetype from = 0; from < all.size(); from += slice) {
                // The upper bound is capped for the last slice: with 8 rows and slices of 3, the
                // third one runs from 6 to 8, not to 9.
                _groupInto(sliced, all, from, std::min(from + slice, all.size()));
                if (from == 0) {
                    early = sliced.items("Sports");
                    earlyIds = ids(early);
                }
            }
            QCOMPARE(ids(early), earlyIds);
            // After the first slice of one row only item 1 is in Sports; a slice of three has
            // already seen items 1 and 3.
            QCOMPARE(early.size(), slice == 1 ? 1 : 2);
            QCOMPARE(sliced.keys(), groups.keys());
            for (const QString &key : groups.keys())
                QCOMPARE(ids(sliced.items(key)), ids(groups.items(key)));
        }
    }

    void onlyKindKeepsOrder()
    {
        const QList<IptvItem> catalog{item("1", {}, MediaKind::live), item("2", {}, MediaKind::movie),
                                      item("3", {}, MediaKind::live), item("4", {}, MediaKind::series)};
        QCOMPARE(ids(_onlyKind(catalog, MediaKind::live)), (QStringList{"1", "3"}));
        QCOMPARE(ids(_onlyKind(catalog, MediaKind::series)), (QStringList{"4"}));
    }

    void sortedNames()
    {
        const QStringList names{"Movies 2019", "English Movies", "UK 2021", "Kids", "All",
                                "PK Dramas",   "Hindi 2020",     "Hindi 2023"};
        // Bands decide first, then the newer year, then the name. Hindi 2023 stands before Hindi
        // 2020, and Movies 2019 before Kids although K sorts before M, because Kids has no year.
        QCOMPARE(_sortedCategoryNames(names), (QStringList{"PK Dramas", "Hindi 2023", "Hindi 2020", "UK 2021",
                                                           "English Movies", "All", "Movies 2019", "Kids"}));
        // Names compare without regard to case: "ab" comes before "Abc", where a plain character
        // comparison would put the capital first.
        QCOMPARE(_sortedCategoryNames({"DOWNLOADS", "Kids", "ALL", "FAVOURITES", "CONTINUE WATCHING", "Abc", "ab"}),
                 (QStringList{"CONTINUE WATCHING", "FAVOURITES", "DOWNLOADS", "ALL", "ab", "Abc", "Kids"}));
    }

    void priority_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("band");
        QTest::newRow("continue watching") << "Continue Watching" << 0;
        QTest::newRow("favourites") << "Favourites" << 1;
        QTest::newRow("FAVOURITES") << "FAVOURITES" << 1;
        // 20 is the band of names that no rule picks out.
        QTest::newRow("favorites without u") << "Favorites" << 20;
        QTest::newRow("downloads") << "downloads" << 2;
        // A name that fits several bands gets the lowest one: "PAK" wins over "ENGLISH" here, as
        // "HINDI" does over "USA" further down.
        QTest::newRow("pak english news") << "PAK ENGLISH NEWS" << 3;
        QTest::newRow("pakistan") << "Best of Pakistani" << 3;
        QTest::newRow("punjabi") << "Punjabi Hits" << 3;
        // "pak" at the start of another word does not count, nor does "pk" at the end of one as in
        // "Spk".
        QTest::newRow("pakora") << "Pakora" << 20;
        QTest::newRow("spk") << "Spk" << 20;
        QTest::newRow("hindi usa") << "HINDI USA" << 4;
        QTest::newRow("bollywood") << "Bollywood" << 4;
        QTest::newRow("ukraine") << "Ukraine" << 5;
        // In this band a match inside a word is enough: "uk" in Bukhara, "usa" in Jerusalem.
        QTest::newRow("bukhara") << "Bukhara" << 5;
        QTest::newRow("jerusalem") << "Jerusalem" << 5;
        QTest::newRow("all") << "All" << 6;
        // Band 6 needs "All" as the whole name.
        QTest::newRow("all movies") << "All Movies" << 20;
    }

    void priority()
    {
        QFETCH(QString, name);
        QFETCH(int, band);
        QCOMPARE(_categoryPriority(name), band);
    }

    void yearKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("year");
        QTest::newRow("two years") << "Best of 1990 and 2000" << 2000;
        // 1000 has four digits but is no year, and 0 means that none was found.
        QTest::newRow("1000") << "Top 1000" << 0;
        QTest::newRow("resolution") << "FHD 1920x1080" << 1920;
        // Digits on either side do not hide a year: 2019 starts at the second digit of 120190.
        QTest::newRow("inside a number") << "120190" << 2019;
        QTest::newRow("none") << "Kids" << 0;
    }

    void yearKey()
    {
        QFETCH(QString, name);
        QFETCH(int, year);
        QCOMPARE(_categoryYearKey(name), year);
    }

    void freshness()
    {
        QCOMPARE(_contentFreshnessKey(item("12345", {})), 12345);
        QCOMPARE(_contentFreshnessKey(item("movie_77", {})), 77);
        // The number at the end counts, so the 1 and the 10 before it are passed over.
        QCOMPARE(_contentFreshnessKey(item("s1e10-999", {})), 999);
        QCOMPARE(_contentFreshnessKey(item("abc", {})), 0);
        // Twenty nines do not fit into 64 bits; the key falls back to 0, as for an id without
        // digits.
        QCOMPARE(_contentFreshnessKey(item("99999999999999999999", {})), 0);

        const QList<IptvItem> movies{item("abc", {}), item("5", {}), item("movie_77", {}), item("12", {})};
        QCOMPARE(ids(_newestFirst(movies, MediaKind::movie)), (QStringList{"movie_77", "12", "5", "abc"}));
        const QList<IptvItem> live{item("1", {}, MediaKind::live), item("9", {}, MediaKind::live)};
        const QList<IptvItem> same = _newestFirst(live, MediaKind::live);
        // Live items keep their order, and the equal data pointers show that the list was not even
        // copied.
        QVERIFY(same.constData() == live.constData());

        // The same over catalog rows.
        QCOMPARE(ids(_newestFirst(rowsOf(MediaKind::movie, movies))), (QStringList{"movie_77", "12", "5", "abc"}));
        const CatalogRows liveRows = rowsOf(MediaKind::live, live);
        QVERIFY(_newestFirst(liveRows).rows == liveRows.rows);
        // The overload for views works on UTF-8 bytes and must agree with the one for items, also
        // where multi-byte characters surround a digit as in the last id.
        for (const char *id : {"12345", "movie_77", "s1e10-999", "abc", "99999999999999999999", "é9ü"})
            QCOMPARE(_contentFreshnessKey(std::string_view(id)), _contentFreshnessKey(item(QString::fromUtf8(id), {})));
    }
};

QTEST_GUILESS_MAIN(TestCategoryOrdering)
#include "tst_category_ordering.moc"
