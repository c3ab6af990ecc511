/*
 * Checks that a catalog, which packs its items into shared tables and text blocks, gives back
 * exactly what was put in. Rows enter as whole items or field by field through a builder, and
 * finish() turns them into a catalog that is read by row, by id or as UTF-8 views. The image tests
 * go further: they take a finished catalog apart into a header and pieces, feed these to an Image
 * part by part, and compare the catalog it returns. The last test damages such pieces first and
 * expects a FormatError.
 */
#include "core/compact_catalog.h"
#include "core/errors.h"

#include <QtTest>

#include <cstring>
#include <string>

using namespace tiravond;
using Text = CompactCatalog::Builder::Text;

namespace {
// The optional fields stay unset, so a row made from this item has absent values wherever a test
// does not fill them.
IptvItem movie(const QString &id, const QString &name)
{
    IptvItem item;
    item.id = id;
    item.name = name;
    item.kind = MediaKind::movie;
    return item;
}

IptvItem withStream(IptvItem item, const QString &address)
{
    item.streamUrl = address;
    return item;
}

// A stored catalog read back through Image, the pieces given in parts of at most `part` bytes.
// `damage` changes the pieces before they are read; `kind` is the section read as.
CatalogPtr readBack(const CompactCatalog::Image::Pieces &pieces, MediaKind kind, std::uint64_t mostBytes,
                    std::size_t part = std::size_t(1) << 20)
{
    CompactCatalog::Image image(kind);
    // The header has to be read before the first call of room(), and it is held against mostBytes
    // at this point.
    image.readHeader(pieces.header, mostBytes);
    for (const std::string_view piece : pieces.rest) {
        // A piece of 250000 bytes with a part of 100000 goes in as 100000, 100000 and 50000;
        // substr() shortens the last part by itself. An empty piece is passed over.
        for (std::size_t at = 0; at < piece.size(); at += part) {
            const std::string_view bytes = piece.substr(at, part);
            const std::span<char> room = image.room();
            // Without this check the copy below would write past the room offered. Throwing a
            // FormatError makes surplus bytes count as a refused image, like the errors the image
            // raises itself.
            if (room.size() < bytes.size())
                throw FormatError(QStringLiteral("no room"));
            std::memcpy(room.data(), bytes.data(), bytes.size());
            // Only this call tells the image how many bytes were written, so it has to follow each
            // copy before room() is asked again.
            image.filled(bytes.size());
        }
    }
    // A piece that was never given can only be noticed here, since the parts before it were all in
    // order.
    return image.finish();
}
} // namespace

// Makes the item type known to Qt's meta-type system, through which addColumn and QFETCH pass the
// values of a data row.
Q_DECLARE_METATYPE(tiravond::IptvItem)

class TestCompactCatalog : public QObject {
    Q_OBJECT
private slots:
    // Every field comes back as it went in: absent stays absent, "" stays "", and addresses
    // kept as parts read exactly as the text they came from.
    void itemsRoundTrip_data()
    {
        QTest::addColumn<IptvItem>("item");
        IptvItem full = movie(QStringLiteral("1201"), QStringLiteral("Ünïcode — 映画"));
        // The percent escapes have to come back as written, neither decoded nor encoded again. The
        // file name is the item's id plus an extension, so this address can be kept as parts.
        full.streamUrl = QStringLiteral("http://h.test:8080/movie/us%20er/p%C3%A4ss/1201.mkv");
        full.logoUrl = QStringLiteral("https://img.test/p/1201.jpg");
        full.group = QStringLiteral("EN | Action");
        full.description = QStringLiteral("A plot\nwith \"quotes\" and a \\ backslash");
        full.rating = QStringLiteral("7.5");
        full.epgChannelId = QStringLiteral("film.test");
        full.archiveDays = 2;
        full.channelNumber = QStringLiteral("101A");
        full.subtitles = {SubtitleTrack{QStringLiteral("en"), QStringLiteral("http://s.test/en.srt")},
                          SubtitleTrack{QStringLiteral("Subtitle 2"), QStringLiteral("http://s.test/fr.vtt")}};
        QTest::newRow("every field") << full;
        QTest::newRow("only id and name") << movie(QStringLiteral("7"), QStringLiteral("Bare"));
        // Assigning QString() gives the optional fields an empty text, which is a value; the row
        // above leaves the same fields without one.
        IptvItem empties = movie(QString(), QString());
        empties.logoUrl = QString();
        empties.group = QString();
        empties.description = QString();
        empties.rating = QString();
        empties.streamUrl = QString();
        empties.channelNumber = QString();
        QTest::newRow("empty texts, not absent") << empties;
        IptvItem longRating = movie(QStringLiteral("8"), QStringLiteral("Long rating"));
        longRating.rating = QStringLiteral("a rating far longer than any short shared value");
        QTest::newRow("rating kept in the row") << longRating;
        // The file name 9999 has nothing to do with the id 12, so the address cannot be rebuilt
        // from the id.
        const QString direct = QStringLiteral("http://cdn.test/file/9999.mp4");
        QTest::newRow("direct address, another id")
            << withStream(movie(QStringLiteral("12"), QStringLiteral("D")), direct);
        // The id 12 matches the start of 123, but "3.ts" is left after it, which is no extension.
        // Taking it for a pattern would give back 12.ts.
        QTest::newRow("id is a prefix of the file name") << withStream(movie(QStringLiteral("12"), QStringLiteral("P")),
                                                                       QStringLiteral("http://h/movie/u/p/123.ts"));
        // The extension is empty here, and the dot must still come back.
        QTest::newRow("nothing after the dot")
            << withStream(movie(QStringLiteral("12"), QStringLiteral("N")), QStringLiteral("http://h/movie/u/p/12."));
        // The last slash stands in the query, so a search for the file name from the end finds "2"
        // and not "12.ts".
        QTest::newRow("query after the extension") << withStream(movie(QStringLiteral("12"), QStringLiteral("Q")),
                                                                 QStringLiteral("http://h/movie/u/p/12.ts?t=1/2"));
        // There is no slash and nothing before the id, so the prefix would be an empty text.
        QTest::newRow("address is the id alone")
            << withStream(movie(QStringLiteral("12"), QStringLiteral("A")), QStringLiteral("12.ts"));
        // An extension of 40 characters must come back whole, however short extensions usually
        // are.
        QTest::newRow("long extension") << withStream(movie(QStringLiteral("5"), QStringLiteral("L")),
                                                      QStringLiteral("http://h/movie/u/p/5.")
                                                          + QString(40, QLatin1Char('x')));
    }

    void itemsRoundTrip()
    {
        QFETCH(IptvItem, item);
        // Between two patterned rows, so that shared prefixes and texts are in play.
        const IptvItem before =
            withStream(movie(QStringLiteral("1"), QStringLiteral("B")), QStringLiteral("http://h/movie/u/p/1.mp4"));
        const IptvItem after =
            withStream(movie(QStringLiteral("2"), QStringLiteral("C")), QStringLiteral("http://h/movie/u/p/2.mp4"));
        const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::movie, {before, item, after});
        QCOMPARE(catalog->size(), 3u);
        QCOMPARE(catalog->kind(), MediaKind::movie);
        // The neighbours are compared too: a wrong text boundary in the middle row could show up
        // only in the row before or after it.
        QCOMPARE(catalog->item(0), before);
        QCOMPARE(catalog->item(1), item);
        QCOMPARE(catalog->item(2), after);
        // The temporary string lives until the comparison is over, so the view into it stays
        // valid.
        QCOMPARE(catalog->idUtf8(1), std::string_view(item.id.toStdString()));
        QCOMPARE(catalog->nameUtf8(1), std::string_view(item.name.toStdString()));
        // The writers' UTF-8 view of every text says the same as the item.
        const std::optional<QString> texts[] = {item.id,          item.name,   item.logoUrl,      item.streamUrl,
                                                item.description, item.rating, item.epgChannelId, item.channelNumber};
        // The table above is indexed by the enum's value, so its entries must follow the enum's
        // order. This assertion catches a field added to the enum and not to the table, but not a
        // changed order.
        static_assert(std::size(texts) == std::size_t(CompactCatalog::Text::count));
        std::string buffer;
        for (int field = 0; field < int(CompactCatalog::Text::count); ++field) {
            // The view may point into `buffer`, which the next call uses again, so it is compared
            // before the loop goes on.
            const auto utf8 = catalog->textUtf8(1, CompactCatalog::Text(field), buffer);
            // Presence is compared on its own, since an absent text and an empty one would
            // otherwise look alike.
            QCOMPARE(utf8.has_value(), texts[field].has_value());
            if (utf8)
                QCOMPARE(QString::fromUtf8(utf8->data(), qsizetype(utf8->size())), *texts[field]);
        }
    }

    // Rows take the catalog's kind, whatever kind the item had.
    void rowsTakeTheCatalogKind()
    {
        IptvItem item = movie(QStringLiteral("3"), QStringLiteral("Channel"));
        item.kind = MediaKind::movie;
        const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::live, {item});
        // The item went in as a movie and comes out as live.
        QCOMPARE(catalog->item(0).kind, MediaKind::live);
        QVERIFY(CompactCatalog::emptyOf(MediaKind::series)->empty());
        QCOMPARE(CompactCatalog::emptyOf(MediaKind::series)->kind(), MediaKind::series);
    }

    void groupsAreStoredOnce()
    {
        QList<IptvItem> items;
        const QStringList names{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B"), QString()};
        for (const QString &name : names) {
            // The list's size before the append serves as the id, which gives "0" to "3".
            IptvItem item = movie(QString::number(items.size()), QStringLiteral("x"));
            item.group = name;
            items.append(item);
        }
        items.append(movie(QStringLiteral("9"), QStringLiteral("no group")));
        const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::movie, items);
        // Groups are listed in order of first appearance, and the second "B" adds nothing: five
        // rows lead to three entries.
        QCOMPARE(catalog->groups(), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QString()}));
        QCOMPARE(catalog->groupOf(0), 0u);
        QCOMPARE(catalog->groupOf(1), 1u);
        QCOMPARE(catalog->groupOf(2), 0u);
        QCOMPARE(catalog->groupOf(3), 2u); // "" is a group of its own, not "no group"
        QCOMPARE(catalog->groupOf(4), CompactCatalog::kNoGroup);
        QVERIFY(!catalog->item(4).group.has_value());
        // The shared name is one string for every row of the group.
        QVERIFY(catalog->item(0).group->constData() == catalog->item(2).group->constData());
    }

    void builderFromViews()
    {
        CompactCatalog::Builder builder(MediaKind::live);
        std::string buffer = "9001";
        // Fields in any order; the views are copied at once, so their buffer may change after.
        builder.set(Text::name, std::string_view("Chännel"));
        builder.set(Text::id, buffer);
        buffer = "XXXX";
        builder.setGroup(std::string_view("News"));
        // The prefix is stored once and known by the number returned here, which both rows below
        // pass on.
        const std::uint32_t prefix = builder.streamPrefix(QStringLiteral("http://h/live/u/p/"));
        // The address is put together from prefix, id, a dot and the extension, so row 0 reads as
        // the prefix followed by 9001.ts.
        builder.setStreamPattern(prefix, "ts");
        // An empty view sets the field to "", unlike a field that is not set at all, such as the
        // description of this row.
        builder.set(Text::logoUrl, std::string_view(""));
        builder.set(Text::epgChannelId, std::string_view("news.test"));
        builder.setArchiveDays(3);
        builder.set(Text::channelNumber, std::string_view("42"));
        // commit() returns the number of the row it closed, counted from 0.
        QCOMPARE(builder.commit(), 0u);

        // A row that fails half-way leaves nothing behind.
        builder.set(Text::id, std::string_view("dropped"));
        builder.setGroup(std::string_view("News"));
        // Drops the id and the group set just before; the next commit() still returns 1, so the
        // dropped row uses up no number.
        builder.clearRow();
        builder.set(Text::id, std::string_view("2"));
        // A stored address replaces the pattern set before it.
        builder.setStreamPattern(prefix, "ts");
        builder.set(Text::streamUrl, std::string_view("rtmp://other/2"));
        QCOMPARE(builder.commit(), 1u);

        const CatalogPtr catalog = builder.finish();
        QCOMPARE(catalog->size(), 2u);
        QCOMPARE(catalog->id(0), QStringLiteral("9001"));
        QCOMPARE(catalog->name(0), QStringLiteral("Chännel"));
        QCOMPARE(catalog->streamUrl(0), std::optional<QString>(QStringLiteral("http://h/live/u/p/9001.ts")));
        QCOMPARE(catalog->logoUrl(0), std::optional<QString>(QString()));
        QCOMPARE(catalog->epgChannelId(0), std::optional<QString>(QStringLiteral("news.test")));
        QCOMPARE(catalog->archiveDays(0), 3);
        QCOMPARE(catalog->channelNumber(0), std::optional<QString>(QStringLiteral("42")));
        QVERIFY(!catalog->description(0).has_value());
        QCOMPARE(catalog->groups(), QStringList{QStringLiteral("News")});

        QCOMPARE(catalog->id(1), QStringLiteral("2"));
        // A name cannot be absent: one that was never set reads as an empty text.
        QCOMPARE(catalog->name(1), QString());
        QCOMPARE(catalog->streamUrl(1), std::optional<QString>(QStringLiteral("rtmp://other/2")));
        // Neither the group of the dropped row nor the values of row 0 carry over, so a row starts
        // with no group, no channel number and 0 archive days.
        QCOMPARE(catalog->groupOf(1), CompactCatalog::kNoGroup);
        QVERIFY(!catalog->epgChannelId(1).has_value());
        QVERIFY(!catalog->channelNumber(1).has_value());
        QCOMPARE(catalog->archiveDays(1), 0);

        // The builder starts over after finish().
        QVERIFY(builder.finish()->empty());
    }

    void findNamesTheFirstRowOfAnId()
    {
        const CatalogPtr catalog = CompactCatalog::fromItems(
            MediaKind::movie,
            {movie(QStringLiteral("30"), QStringLiteral("a")), movie(QStringLiteral("4"), QStringLiteral("b")),
             movie(QStringLiteral("30"), QStringLiteral("c")), movie(QString(), QStringLiteral("d"))});
        QCOMPARE(catalog->find("30"), 0u);
        QCOMPARE(catalog->find("4"), 1u);
        // The empty id is looked up like any other and belongs to the last row.
        QCOMPARE(catalog->find(""), 3u);
        // Only the whole id matches: "3" is the start of "30" and "300" goes beyond it, and
        // neither is found.
        QCOMPARE(catalog->find("3"), CompactCatalog::kNoRow);
        QCOMPARE(catalog->find("300"), CompactCatalog::kNoRow);
        QCOMPARE(CompactCatalog::emptyOf(MediaKind::movie)->find("1"), CompactCatalog::kNoRow);
    }

    // Many rows over several text blocks, one row longer than a block: all read back whole.
    void largeCatalog()
    {
        CompactCatalog::Builder builder(MediaKind::movie);
        // 1572864 characters of two UTF-8 bytes each make 3145728 bytes.
        const QString huge(3 * 1024 * 1024 / 2, QChar(0x00E9)); // 3 MiB of UTF-8
        constexpr int kRows = 40000;
        for (int i = 0; i < kRows; ++i) {
            IptvItem item = movie(QString::number(i), QStringLiteral("Movie number %1").arg(i));
            item.streamUrl = QStringLiteral("http://h/movie/u/p/%1.mkv").arg(i);
            // The long text sits in the middle row, 20000, so that ordinary rows lie on both sides
            // of it.
            item.description = i == kRows / 2 ? huge : QStringLiteral("Plot %1").arg(i);
            builder.append(item);
        }
        const CatalogPtr catalog = builder.finish();
        QCOMPARE(catalog->size(), CompactCatalog::Row(kRows));
        // Besides the first and last rows these are the direct neighbours of the long one, 19999
        // and 20001, where a slip between blocks would show.
        for (int i : {0, 1, kRows / 2 - 1, kRows / 2 + 1, kRows - 1}) {
            QCOMPARE(catalog->name(CompactCatalog::Row(i)), QStringLiteral("Movie number %1").arg(i));
            QCOMPARE(catalog->description(CompactCatalog::Row(i)),
                     std::optional<QString>(QStringLiteral("Plot %1").arg(i)));
            QCOMPARE(catalog->streamUrl(CompactCatalog::Row(i)),
                     std::optional<QString>(QStringLiteral("http://h/movie/u/p/%1.mkv").arg(i)));
        }
        QCOMPARE(catalog->description(kRows / 2), std::optional<QString>(huge));
        QCOMPARE(catalog->find(std::to_string(kRows - 1)), CompactCatalog::Row(kRows - 1));
        // The texts are held once: far below what the rows' texts as UTF-16 strings would take.
        QVERIFY(catalog->memoryBytes() > std::size_t(huge.size()) * 2);
        // Beyond the 3145728 bytes of the long text, 120 bytes per row are allowed, 4800000 for
        // 40000 rows. That has to cover the records, the texts and the spare room in the blocks.
        QVERIFY(catalog->memoryBytes() < std::size_t(huge.size()) * 2 + std::size_t(kRows) * 120);
    }

    // Stored and read back: the same items, with the tables and texts of several blocks.
    void imageRoundTrip()
    {
        CompactCatalog::Builder builder(MediaKind::movie);
        const QString huge(3 * 1024 * 1024 / 2, QChar(0x00E9)); // a text block of its own
        for (int i = 0; i < 30000; ++i) {
            IptvItem item = movie(QString::number(i), QStringLiteral("Film %1 — 映画").arg(i));
            item.streamUrl = QStringLiteral("http://h/movie/u/p/%1.mkv").arg(i);
            // Seven groups repeat over all rows, so the group table stays small while each row
            // refers to it.
            item.group = QStringLiteral("Group %1").arg(i % 7);
            // Every third row has the long rating and the others share "7.1", so both ways of
            // keeping a rating end up in the image.
            item.rating = i % 3 ? QStringLiteral("7.1") : QStringLiteral("a rating longer than any shared text");
            if (i == 17)
                item.description = huge;
            // Thirty rows get a subtitle: 5, 1005 and so on up to 29005.
            if (i % 1000 == 5)
                item.subtitles = {SubtitleTrack{QStringLiteral("Français"), QStringLiteral("http://s/%1.srt").arg(i)}};
            builder.append(item);
        }
        const CatalogPtr catalog = builder.finish();
        const CompactCatalog::Image::Pieces pieces = CompactCatalog::Image::pieces(*catalog);
        // With fewer pieces the test would not cross from one block to the next, so this guards
        // the size of the input.
        QVERIFY(pieces.rest.size() > 2);
        // The exact sum of all bytes is used as the limit below, so an image that fills its file
        // completely must still be accepted.
        std::uint64_t bytes = pieces.header.size();
        for (const std::string_view piece : pieces.rest)
            bytes += piece.size();
        // Parts of 100000 bytes split the larger pieces, so the image also has to cope with a
        // piece that arrives in several steps.
        const CatalogPtr read = readBack(pieces, MediaKind::movie, bytes, 100000);
        QCOMPARE(read->size(), catalog->size());
        QCOMPARE(read->groups(), catalog->groups());
        for (CompactCatalog::Row row = 0; row < catalog->size(); ++row) {
            // A plain comparison with QFAIL names the row that differs, which a QCOMPARE on the
            // items would not do.
            if (!(read->item(row) == catalog->item(row)))
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(row)));
        }
        QCOMPARE(read->find("29999"), CompactCatalog::Row(29999));

        const CatalogPtr empty =
            readBack(CompactCatalog::Image::pieces(*CompactCatalog::emptyOf(MediaKind::live)), MediaKind::live, 1000);
        QVERIFY(empty->empty());

        // Rows without any text, last in the catalog and between others.
        const IptvItem bare = movie(QString(), QString());
        // The bare rows are at 1 and 3, so one has a text after it and the other ends the catalog.
        const QList<IptvItem> withBare{movie(QStringLiteral("1"), QStringLiteral("One")), bare,
                                       movie(QStringLiteral("2"), QStringLiteral("Two")), bare};
        const CatalogPtr sparse = CompactCatalog::fromItems(MediaKind::movie, withBare);
        const CatalogPtr sparseRead = readBack(CompactCatalog::Image::pieces(*sparse), MediaKind::movie, 1 << 20);
        QCOMPARE(sparseRead->size(), 4u);
        for (CompactCatalog::Row row = 0; row < 4; ++row)
            QCOMPARE(sparseRead->item(row), withBare.at(qsizetype(row)));
    }

    // Every record is checked before the catalog is trusted, and the header before anything is
    // taken for it: each damage is a FormatError, never a read outside the catalog.
    void damagedImageIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("offset"); // in the first record, or -1 for the header
        QTest::addColumn<quint32>("value");
        // Offsets count bytes from the start of the first record, so these rows depend on the
        // record layout and have to change with it.
        QTest::newRow("text outside every block") << "record" << 0 << quint32(0xFFFFFF00);
        QTest::newRow("ends going back") << "record" << 8 << quint32(0);
        QTest::newRow("last text past its block") << "record" << 50 << quint32(0xFFFF);
        // The catalog has a single group, Drama, so only index 0 exists and 9 is past the table.
        QTest::newRow("group past its table") << "record" << 32 << quint32(9);
        // Neither item has subtitles, so there is no list that 4 could refer to.
        QTest::newRow("subtitles past their lists") << "record" << 36 << quint32(4);
        QTest::newRow("unknown text bit") << "record16" << 40 << quint32(0x4003);
        QTest::newRow("rating past the shared texts") << "record16" << 44 << quint32(300);
        // Only the first item has an address, so there is at most one prefix and 9 lies beyond it.
        QTest::newRow("prefix past its table") << "record16" << 48 << quint32(9);
        QTest::newRow("another section") << "kind" << -1 << quint32(0);
        QTest::newRow("another record layout") << "header" << 5 << quint32(48);
        QTest::newRow("another version") << "header" << 0 << quint32(2);
        // For damages that concern the limit, the kind or whole pieces, offset and value are not
        // read.
        QTest::newRow("more bytes than the file") << "most" << -1 << quint32(0);
        QTest::newRow("byte after the header") << "trailing" << -1 << quint32(0);
        QTest::newRow("a piece missing") << "missing" << -1 << quint32(0);
    }

    void damagedImageIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(int, offset);
        QFETCH(quint32, value);
        // This row has an address, a group and a rating, so the fields damaged in its record are
        // in use.
        IptvItem first = movie(QStringLiteral("1"), QStringLiteral("First film"));
        first.streamUrl = QStringLiteral("http://h/movie/u/p/1.mkv");
        first.group = QStringLiteral("Drama");
        first.rating = QStringLiteral("6.5");
        IptvItem second = movie(QStringLiteral("2"), QStringLiteral("Second"));
        second.description = QStringLiteral("A plot of some length");
        const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::movie, {first, second});
        CompactCatalog::Image::Pieces pieces = CompactCatalog::Image::pieces(*catalog);
        // The row records are the first piece. The damage goes into a copy, which is put in place
        // of the original just before reading.
        std::string records(pieces.rest.at(0));
        // 1048576 bytes are far more than two rows need, so the limit plays no part except where a
        // damage lowers it.
        std::uint64_t mostBytes = 1 << 20;
        MediaKind kind = MediaKind::movie;
        // Copied bytewise because an offset such as 50 is not aligned for a 32-bit value.
        if (damage == QLatin1String("record"))
            std::memcpy(records.data() + offset, &value, 4);
        if (damage == QLatin1String("record16")) {
            // These fields are two bytes wide; writing four would also damage the field behind and
            // blur which check refused the image.
            const auto small = std::uint16_t(value);
            std::memcpy(records.data() + offset, &small, 2);
        }
        if (damage == QLatin1String("header"))
            std::memcpy(pieces.header.data() + offset, &value, 4);
        if (damage == QLatin1String("kind"))
            kind = MediaKind::series;
        // One byte less than the records alone need, so the sizes in the header cannot fit the
        // file.
        if (damage == QLatin1String("most"))
            mostBytes = records.size() - 1;
        // The header must have exactly its own length; a surplus byte is refused even if
        // everything before it is right.
        if (damage == QLatin1String("trailing"))
            pieces.header.push_back('\0');
        // The last piece goes, so the first must not be the only one: it is assigned to below.
        if (damage == QLatin1String("missing"))
            pieces.rest.pop_back();
        pieces.rest[0] = records;
        // Passes only if a FormatError leaves readBack(), whether from the header, from a part
        // that finds no room or from finish(). Another exception type or a returned catalog fails
        // the row.
        QVERIFY_THROWS_EXCEPTION(FormatError, readBack(pieces, kind, mostBytes));
    }
};

QTEST_GUILESS_MAIN(TestCompactCatalog)
#include "tst_compact_catalog.moc"
