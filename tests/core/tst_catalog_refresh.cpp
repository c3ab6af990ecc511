/*
 * Exercises the live, movie and series refreshes of NetworkIptvRepository end to end over real
 * HTTP on the loopback interface. A test loads canned replies into a Provider, runs the refresh
 * coroutine to completion with run(), then checks the resulting catalog or the error, and often
 * which requests arrived. Slots ending in _data fill tables, and the slot of the same base name
 * runs once per row. Replies must be in place before the refresh starts, because the server looks
 * them up when a request comes in. Each test builds its own Provider and repository, so no state
 * passes between rows.
 */
#include "core/catalog_stream.h"
#include "core/iptv_repository.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"

#include "support/test_http_server.h"
#include "support/catalog_items.h"
#include "support/test_util.h"

#include <QFile>
#include <QUrlQuery>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Lets one table-driven test cover all three catalogs: refresh(), categoriesAction() and
// itemsAction() each turn a value into the matching call or request name, so a new section needs a
// branch in all three.
enum class Section { Live, Movies, Series };

// A player API on the loopback server that answers by "action".
class Provider {
public:
    Provider()
    {
        // The handler captures this and reads replies at request time, so a test can fill replies
        // after construction, but the Provider has to stay at the same address while the server
        // can still call it. An action without an entry gets an empty JSON array with the default
        // status, which is why tests that don't care about categories leave them out.
        server.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &request) {
            const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
            actions << action;
            return replies.value(action, TestReply::json("[]"));
        });
    }

    // The suffix goes straight after the server's address, so "/" gives a base address with a
    // trailing slash. The fixed credentials reappear in expected stream addresses such as
    // /movie/user/pass/21.mkv.
    IptvProfile profile(const QString &suffix = QString()) const
    {
        return IptvProfile{server.baseUrl() + suffix, QStringLiteral("user"), QStringLiteral("pass")};
    }

    TestHttpServer server;
    QHash<QString, TestReply> replies;
    // One entry per request in order of arrival, repeats included, so a test can prove both the
    // sequence of requests and that a request was not made.
    QStringList actions;
};

// Not a coroutine itself: it hands on the task the repository returns. The repository is taken by
// reference and so must outlive that task; the tests ensure this by finishing the task with run()
// while the repository is still in scope.
QCoro::Task<CatalogPtr> refresh(NetworkIptvRepository &repository, Section section, IptvProfile profile)
{
    switch (section) {
    case Section::Live:
        return repository.refreshLive(std::move(profile));
    case Section::Movies:
        return repository.refreshMovies(std::move(profile));
    case Section::Series:
        break;
    }
    // Series leaves the switch by break and lands here, so every path returns a value and the
    // switch needs no default. Without a default, compilers can still warn when a new enumerator
    // is not handled.
    return repository.refreshSeries(std::move(profile));
}

// Gives the action that has to be requested first in a refresh; outcomes() compares the first
// recorded request with it.
QString categoriesAction(Section section)
{
    switch (section) {
    case Section::Live:
        return QStringLiteral("get_live_categories");
    case Section::Movies:
        return QStringLiteral("get_vod_categories");
    case Section::Series:
        break;
    }
    return QStringLiteral("get_series_categories");
}

// Gives the action that carries the records. Note that the series list is plain "get_series",
// without the "_streams" ending the other two have.
QString itemsAction(Section section)
{
    switch (section) {
    case Section::Live:
        return QStringLiteral("get_live_streams");
    case Section::Movies:
        return QStringLiteral("get_vod_streams");
    case Section::Series:
        break;
    }
    return QStringLiteral("get_series");
}

// Reads the process's peak resident memory from Linux's /proc, in KiB, or gives -1 where the file
// or the line does not exist. Callers have to test for -1 before subtracting two readings.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:" is 6 characters, so for a line such as "VmHWM:   20480 kB" mid(6) and trimmed()
        // leave "20480 kB", and the first part split at the space is 20480.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// Test table columns are stored as QVariant, which needs these types known to the meta-type
// system. The macro has to stand outside any namespace and ahead of the first addColumn or QFETCH
// that uses the type.
Q_DECLARE_METATYPE(Section)
Q_DECLARE_METATYPE(tiravond::test::TestReply)

class TestCatalogRefresh : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs the two HTTP statuses and the item body with one result text. Success is
    // written as a count, so successes and failures fit the same column.
    void outcomes_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<int>("categoriesStatus");
        QTest::addColumn<int>("itemsStatus");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("expected"); // "N items" or the failure's text
        QTest::newRow("two movies") << Section::Movies << 200 << 200 << q("[{'stream_id':1},{'stream_id':2}]") << "2 items";
        // Whitespace around and inside the brackets is skipped, so this is a well-formed but empty
        // list, and an empty list is a failure rather than a catalog of 0 items.
        QTest::newRow("movies empty") << Section::Movies << 200 << 200 << q(" \n [ ] ") << "Movies refresh was empty";
        // Array elements that are not objects are passed over without an error. Two numbers
        // therefore leave no records, and the list counts as empty.
        QTest::newRow("live empty") << Section::Live << 200 << 200 << q("[1,2]") << "Live refresh was empty";
        QTest::newRow("series empty") << Section::Series << 200 << 200 << q("[]") << "Series refresh was empty";
        QTest::newRow("error object") << Section::Movies << 200 << 200 << q("{'user_info':{'auth':0}}")
                                      << "Provider refresh returned invalid data";
        // No bytes at all is reported as incomplete, not as empty: the opening bracket never came.
        QTest::newRow("empty body") << Section::Live << 200 << 200 << QByteArray() << "Provider refresh returned incomplete data";
        // The first record is whole, but the body ends while the second is still open, so the
        // refresh fails instead of returning the one record it has.
        QTest::newRow("cut inside object") << Section::Series << 200 << 200 << q("[{'series_id':1},{'name':'x")
                                           << "Provider refresh returned incomplete data";
        // Here the body ends between records. Only the closing bracket is lacking, no record is
        // damaged, and the one complete record is accepted.
        QTest::newRow("cut after object") << Section::Series << 200 << 200 << q("[{'series_id':1},") << "1 items";
        QTest::newRow("categories 503") << Section::Movies << 503 << 200 << q("[{'stream_id':1}]") << "Movies refresh returned 503";
        QTest::newRow("categories 400") << Section::Series << 400 << 200 << q("[{'series_id':1}]") << "Series refresh returned 400";
        // The status message calls this section "Live TV", while the message for an empty list
        // says "Live"; the two texts are expected to differ.
        QTest::newRow("items 500") << Section::Live << 200 << 500 << q("[{'stream_id':1}]") << "Live TV refresh returned 500";
        QTest::newRow("items 404") << Section::Movies << 200 << 404 << q("[{'stream_id':1}]") << "Movies refresh returned 404";
        // JSON forbids a leading zero, so 01 is a syntax error inside an otherwise closed object.
        // The good record before it does not save the refresh. The expected text ends in ": ", so
        // outcomes() compares only that prefix and leaves the parser's detail open.
        QTest::newRow("malformed object") << Section::Movies << 200 << 200 << q("[{'stream_id':1},{'a':01}]")
                                          << "Invalid JSON: ";
        // C3 opens a two-byte UTF-8 sequence, but "(" is 28 in hex and no continuation byte. The
        // bytes are written out directly because the text is deliberately not valid.
        QTest::newRow("malformed UTF-8") << Section::Live << 200 << 200 << QByteArray("[{\"name\":\"\xC3(\"}]")
                                         << "Invalid UTF-8 text";
        // Fields read as text that hold another JSON type cost that field, not the refresh.
        QTest::newRow("live category_name number") << Section::Live << 200 << 200 << q("[{'stream_id':1,'category_name':5}]")
                                                   << "1 items";
        QTest::newRow("live stream_icon object") << Section::Live << 200 << 200 << q("[{'stream_id':1,'stream_icon':{}}]")
                                                 << "1 items";
        QTest::newRow("movie plot array") << Section::Movies << 200 << 200 << q("[{'stream_id':1,'plot':['a']}]") << "1 items";
        QTest::newRow("series cover number") << Section::Series << 200 << 200 << q("[{'series_id':1,'cover':7}]") << "1 items";
        QTest::newRow("series plot bool") << Section::Series << 200 << 200 << q("[{'series_id':1,'plot':true}]") << "1 items";
        // Bodies of many pieces, mapped while later pieces still arrive: the first failure in the
        // body is the one reported, whatever follows it.
        QByteArray good;
        // Each pass adds a comma followed by a record, with ids from 10 to 20009; replace() fills
        // both places marked %1. The block comes to a little over 1 MB. The leading comma lets
        // blocks be joined as they are, while good.mid(1) drops it for the block that follows the
        // opening bracket.
        for (int i = 0; i < 20000; ++i)
            good += q(",{'stream_id':%1,'name':'Movie %1','plot':'A plot'}").replace("%1", QByteArray::number(i + 10));
        // The same block is sent twice, so every id occurs twice. The count of 40000 shows that
        // repeated ids are kept as separate items.
        QTest::newRow("many pieces") << Section::Movies << 200 << 200 << "[" + good.mid(1) + good + "]" << "40000 items";
        // Two faults in one body: the bad number comes after 20000 records and the bad UTF-8 after
        // another 20000. The earlier one has to win even if the later piece has already been
        // looked at.
        QTest::newRow("first failure of many pieces")
            << Section::Movies << 200 << 200
            << "[" + good.mid(1) + q(",{'stream_id':1,'plot':01}") + good + ",{\"name\":\"\xC3(\"}]"
            << "Invalid JSON: ";
        // A record whose fields all have unexpected types still counts as an item: 20000 + 1 +
        // 20000 gives 40001.
        QTest::newRow("odd record among many pieces")
            << Section::Movies << 200 << 200
            << "[" + good.mid(1) + q(",{'stream_id':{'a':1},'name':12345,'plot':['a'],'rating':true}") + good + "]"
            << "40001 items";
        // The only fault sits in the very last record. The 40000 good records before it are not
        // returned as a partial catalog; the refresh fails as a whole.
        QTest::newRow("late failure of many pieces")
            << Section::Movies << 200 << 200 << "[" + good.mid(1) + good + ",{\"name\":\"\xC3(\"}]"
            << "Invalid UTF-8 text";
        QTest::newRow("null text fields are absent") << Section::Series << 200 << 200
                                                     << q("[{'series_id':1,'plot':null,'cover':null}]") << "1 items";
    }

    void outcomes()
    {
        // The fetched names have to match the column names and types declared in outcomes_data(),
        // since the lookup happens at run time.
        QFETCH(Section, section);
        QFETCH(int, categoriesStatus);
        QFETCH(int, itemsStatus);
        QFETCH(QByteArray, items);
        QFETCH(QString, expected);
        Provider provider;
        provider.replies.insert(categoriesAction(section), TestReply::json("[]", categoriesStatus));
        provider.replies.insert(itemsAction(section), TestReply::json(items, itemsStatus));
        NetworkIptvRepository repository;
        const auto outcome = run(refresh(repository, section, provider.profile()));
        // Folds both kinds of result into one string, so a row that fails unexpectedly shows its
        // error text in the test output instead of just a wrong flag.
        const QString actual =
            outcome.ok() ? QStringLiteral("%1 items").arg(int((*outcome.value)->size())) : describe(outcome.error);
        // An expected text ending in ": " is a prefix. For "Invalid JSON: " only the first 14
        // characters of the actual message are compared; any other text has to match in full.
        QCOMPARE(expected.endsWith(QStringLiteral(": ")) ? actual.left(expected.size()) : actual, expected);
        // Messages that contain "refresh" describe a problem with the reply as a whole and must
        // carry the type IptvNetworkException. The JSON and UTF-8 messages lack the word, so their
        // type is not checked here.
        if (!outcome.ok() && expected.contains(QStringLiteral("refresh")))
            QVERIFY(outcome.errorAs<IptvNetworkException>());
        // A bad categories status stops before the items are asked for.
        QCOMPARE(provider.actions.size(), categoriesStatus == 200 ? 2 : 1);
        // Categories come first for every section, whatever the outcome, because records are given
        // their group names from that list.
        QCOMPARE(provider.actions.first(), categoriesAction(section));
    }

    // The list is read in the character set its reply declares; a byte-order mark is nothing.
    void itemListCharsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("expected"); // the names, or the failure
        // Latin-1 bytes: E9, E8 and FC stand alone here, which makes the text invalid as UTF-8.
        // The same bytes serve rows that should decode and rows that should fail, so only the
        // declared character set decides.
        const QByteArray latin1 = "[{\"stream_id\":1,\"name\":\"Caf\xE9 Cr\xE8me\"},{\"stream_id\":2,\"name\":\"T\xFCrk\"}]";
        QTest::newRow("ISO-8859-1") << QByteArray("application/json; charset=ISO-8859-1") << latin1
                                    << QStringLiteral("Caf\u00e9 Cr\u00e8me|T\u00fcrk");
        QTest::newRow("latin1, quoted") << QByteArray("application/json;charset=\"latin1\"") << latin1
                                        << QStringLiteral("Caf\u00e9 Cr\u00e8me|T\u00fcrk");
        // In windows-1252 the bytes 80, 93 and 94 are the euro sign and curly quotes, whereas
        // ISO-8859-1 has control characters there. The row tells the two decoders apart. It also
        // shows that a text/html type does not stop the list from being read.
        QTest::newRow("windows-1252") << QByteArray("text/html; charset=windows-1252")
                                      << QByteArray("[{\"stream_id\":1,\"name\":\"\x80 \x93Sport\x94\"}]")
                                      << QStringLiteral("\u20ac \u201cSport\u201d");
        QTest::newRow("UTF-8 declared") << QByteArray("application/json; charset=UTF-8")
                                        << QByteArray("[{\"stream_id\":1,\"name\":\"Caf\xC3\xA9\"}]") << QStringLiteral("Caf\u00e9");
        // The three bytes EF BB BF come before the opening bracket and have to be skipped, or the
        // body would not begin as an array.
        QTest::newRow("byte-order mark") << QByteArray("application/json")
                                         << QByteArray("\xEF\xBB\xBF[{\"stream_id\":1,\"name\":\"Caf\xC3\xA9\"}]")
                                         << QStringLiteral("Caf\u00e9");
        // The escape names the first half of a surrogate pair with no second half. It becomes the
        // replacement character U+FFFD, and the following record is still read normally.
        QTest::newRow("lone surrogate") << QByteArray("application/json")
                                        << q("[{'stream_id':1,'name':'Cut \\ud83c'},{'stream_id':2,'name':'Next'}]")
                                        << QStringLiteral("Cut \ufffd|Next");
        // Undeclared Latin-1 is not UTF-8: that stays a fault of the list.
        QTest::newRow("Latin-1 undeclared") << QByteArray("application/json") << latin1 << QStringLiteral("Invalid UTF-8 text");
        // An unknown name falls back to UTF-8 for the item list, so Latin-1 bytes fail. The
        // category list treats the same header differently and falls back to ISO-8859-1; see
        // categoryCharsets_data().
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-nonsense") << latin1
                                         << QStringLiteral("Invalid UTF-8 text");
    }

    void itemListCharsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, items);
        QFETCH(QString, expected);
        Provider provider;
        TestReply reply;
        reply.body = items;
        reply.headers.emplaceBack("Content-Type", contentType);
        reply.chunkSize = 7; // pieces end inside records and characters alike
        // Only the items reply is set; the category request gets the Provider's default empty
        // array, so nothing but the item list's own decoding is tested.
        provider.replies.insert(QStringLiteral("get_live_streams"), reply);
        NetworkIptvRepository repository;
        const auto outcome = run(repository.refreshLive(provider.profile()));
        QStringList names;
        if (outcome.ok()) {
            for (const IptvItem &item : itemsOf(*outcome.value))
                names << item.name;
        }
        // The names are joined with "|" so that one string checks their number, order and text
        // together.
        QCOMPARE(outcome.ok() ? names.join(QLatin1Char('|')) : describe(outcome.error), expected);
    }

    void liveItems()
    {
        Provider provider;
        provider.replies.insert(QStringLiteral("get_live_categories"),
                                TestReply::json(q("[{'category_id':5,'category_name':'News'},{'category_id':'7','category_name':'Sport'}]")));
        // Each record takes another path to its address and group: built from stream_id, taken
        // from direct_source, built with a given extension because direct_source is blank, and no
        // address at all because only "num" is present.
        provider.replies.insert(QStringLiteral("get_live_streams"), TestReply::json(q(
            "[{'stream_id':11,'name':'One','stream_icon':'http://i/1.png','category_id':'5'},"
            " {'stream_id':'12','name':null,'direct_source':'  http://direct/a.m3u8  ','category_id':7,'category_name':'Own'},"
            " {'stream_id':13,'direct_source':'   ','container_extension':'m3u8','category_id':99},"
            " {'num':14,'name':'By number'}]")));
        NetworkIptvRepository repository;
        // The base address ends in a slash, yet the expected addresses have a single slash before
        // "live", so the repository must not simply append its path.
        IptvProfile profile = provider.profile(QStringLiteral("/"));
        // A space in the user name has to reach the stream address percent-encoded, as john%20doe.
        profile.username = QStringLiteral("john doe");
        const auto outcome = run(repository.refreshLive(profile));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        const QList<IptvItem> items = itemsOf(*outcome.value);
        QCOMPARE(items.size(), 4);
        const QString base = provider.server.baseUrl();

        QCOMPARE(items[0].id, QStringLiteral("11"));
        QCOMPARE(items[0].name, QStringLiteral("One"));
        QCOMPARE(items[0].kind, MediaKind::live);
        // Without a container_extension a live channel gets "ts".
        QCOMPARE(items[0].streamUrl, base + QStringLiteral("/live/john%20doe/pass/11.ts"));
        QCOMPARE(items[0].logoUrl, QStringLiteral("http://i/1.png"));
        QCOMPARE(items[0].group, QStringLiteral("News")); // numeric id in the categories, text in the record
        // A live channel leaves the rating unset. Movies and series differ here: theirs is set but
        // empty when the record has none.
        QVERIFY(!items[0].description && !items[0].rating && items[0].subtitles.isEmpty());

        QCOMPARE(items[1].name, QStringLiteral("Untitled channel"));
        // A direct_source that holds text takes the place of the built address, after the spaces
        // around it are removed.
        QCOMPARE(items[1].streamUrl, QStringLiteral("http://direct/a.m3u8"));
        QCOMPARE(items[1].group, QStringLiteral("Own")); // the record's own name wins for live channels

        // A direct_source of spaces counts as absent, so the address is built from the id and the
        // record's extension "m3u8".
        QCOMPARE(items[2].streamUrl, base + QStringLiteral("/live/john%20doe/pass/13.m3u8"));
        QVERIFY(!items[2].group); // unknown category
        QVERIFY(!items[2].logoUrl);

        QCOMPARE(items[3].id, QStringLiteral("14"));
        QVERIFY(!items[3].streamUrl); // "num" names a channel but gives no address
    }

    void movieItems()
    {
        Provider provider;
        provider.replies.insert(QStringLiteral("get_vod_categories"),
                                TestReply::json(q("[{'category_id':'3','category_name':'Drama'}]")));
        // The first record sets several sources against each other: a category name of its own
        // against the map, and a picture field holding the text "null" against a usable cover. The
        // second has just "num" and an unknown category, to show the defaults.
        provider.replies.insert(QStringLiteral("get_vod_streams"), TestReply::json(q(
            "[{'stream_id':21,'name':'Film','category_id':3,'category_name':'Ignored','plot':'A plot','rating':7.5,"
            "  'container_extension':'mkv','stream_icon':'null','cover':'/img/21.jpg','subtitles':'http://s/a.srt'},"
            " {'num':22,'category_id':'4'}]")));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.refreshMovies(provider.profile()));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        const QList<IptvItem> items = itemsOf(*outcome.value);
        QCOMPARE(items.size(), 2);
        const QString base = provider.server.baseUrl();
        QCOMPARE(items[0].id, QStringLiteral("21"));
        QCOMPARE(items[0].kind, MediaKind::movie);
        QCOMPARE(items[0].streamUrl, base + QStringLiteral("/movie/user/pass/21.mkv"));
        // The text "null" in stream_icon is treated as no picture, so cover is used; being a path
        // from the root, it is completed with the provider's address.
        QCOMPARE(items[0].logoUrl, base + QStringLiteral("/img/21.jpg"));
        QCOMPARE(items[0].group, QStringLiteral("Drama")); // the map only; the record's name is not consulted
        QCOMPARE(items[0].description, QStringLiteral("A plot"));
        QCOMPARE(items[0].rating, QStringLiteral("7.5"));
        // A plain string under "subtitles" becomes a single track, labelled "subtitles".
        QCOMPARE(items[0].subtitles, (QList<SubtitleTrack>{{QStringLiteral("subtitles"), QStringLiteral("http://s/a.srt")}}));

        QCOMPARE(items[1].id, QStringLiteral("22"));
        QCOMPARE(items[1].name, QStringLiteral("Untitled movie"));
        QCOMPARE(items[1].streamUrl, base + QStringLiteral("/movie/user/pass/22.mp4")); // built from "num"
        // Comparing with QString() needs a rating that is set and empty; an unset optional would
        // not be equal to it.
        QCOMPARE(items[1].rating, QString());
        QVERIFY(!items[1].group && !items[1].logoUrl && !items[1].description);
    }

    void seriesItems()
    {
        Provider provider;
        provider.replies.insert(QStringLiteral("get_series_categories"),
                                TestReply::json(q("[{'category_id':'8','category_name':'Kids'},{'category_id':'8','category_name':'Family'}]")));
        // The first record also carries a stream_id of 99, which must not be taken: a series is
        // identified by series_id, and by "num" when that is absent.
        provider.replies.insert(QStringLiteral("get_series"), TestReply::json(q(
            "[{'series_id':31,'name':'Show','cover':'http://c/31.jpg','plot':'P','rating':'8','category_id':8,'stream_id':99},"
            " {'num':32}]")));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.refreshSeries(provider.profile()));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        const QList<IptvItem> items = itemsOf(*outcome.value);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].id, QStringLiteral("31"));
        QCOMPARE(items[0].kind, MediaKind::series);
        // A series record stands for a whole show, so it has no stream address even when a
        // stream_id is present.
        QVERIFY(!items[0].streamUrl);
        QCOMPARE(items[0].logoUrl, QStringLiteral("http://c/31.jpg"));
        QCOMPARE(items[0].group, QStringLiteral("Family")); // a later category with the same id replaces the name
        QCOMPARE(items[0].description, QStringLiteral("P"));
        QCOMPARE(items[0].rating, QStringLiteral("8"));
        QCOMPARE(items[1].id, QStringLiteral("32"));
        QCOMPARE(items[1].name, QStringLiteral("Untitled series"));
    }

    // Load balancers answer the player API with hops to another host; the lists are read from
    // where the hops end.
    void redirectedLists()
    {
        TestHttpServer balancer;
        Provider provider;
        provider.replies.insert(QStringLiteral("get_vod_categories"), TestReply::json(q("[{'category_id':3,'category_name':'Drama'}]")));
        provider.replies.insert(QStringLiteral("get_vod_streams"), TestReply::json(q("[{'stream_id':1,'category_id':3},{'stream_id':2}]")));
        // Sends each request on to the same path and query at the provider, so the action and
        // credentials survive the hop. Items use 302 and categories 301, which covers both codes
        // in one refresh. The HTML body is there to show that the text of a hop is not taken for
        // the list.
        balancer.route(QStringLiteral("/player_api.php"), [&provider](const RecordedRequest &request) {
            const bool items = request.target.contains("get_vod_streams");
            TestReply hop = TestReply::redirect(provider.server.baseUrl().toUtf8() + request.target, items ? 302 : 301);
            hop.body = "<html>moved</html>";
            return hop;
        });
        NetworkIptvRepository repository;
        IptvProfile profile{balancer.baseUrl(), QStringLiteral("user"), QStringLiteral("pass")};
        const auto outcome = run(repository.refreshMovies(profile));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(int((*outcome.value)->size()), 2);
        QCOMPARE((*outcome.value)->item(0).group, QStringLiteral("Drama"));
        // Each list reaches the provider exactly once and in the usual order; the group checked
        // above shows that the redirected categories were used as well.
        QCOMPARE(provider.actions, (QStringList{"get_vod_categories", "get_vod_streams"}));
    }

    // What a record's odd field types read as: numbers and booleans as their text, objects and
    // arrays as absent (so the usual fallback applies).
    void oddFieldTypes_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("expected"); // id, name, streamUrl path, logo, group, description, rating
        const QString none = QStringLiteral("<none>");
        // The numeric extension 4 is used as text too, which gives the file name "7.4" from id 7.
        QTest::newRow("movie numbers and booleans")
            << Section::Movies << q("{'stream_id':7,'name':12345,'plot':false,'rating':8,'category_id':3,'container_extension':4}")
            << QStringList{"7", "12345", "/movie/user/pass/7.4", none, "Drama", "false", "8"};
        // An object in stream_id makes "num" the identifier, and an object in stream_icon makes
        // cover the picture. The array in rating leaves the empty rating that movies without one
        // have.
        QTest::newRow("movie objects and arrays")
            << Section::Movies << q("{'stream_id':{'x':1},'num':9,'name':['a'],'plot':{},'rating':[],'stream_icon':{},'cover':'http://i/c.jpg','category_id':{}}")
            << QStringList{"9", "Untitled movie", "/movie/user/pass/9.mp4", "http://i/c.jpg", none, none, ""};
        // Keys have to match exactly. These differ by letter case, by one added or lost character,
        // or just in the last letter, so a comparison by length or beginning would be caught. Only
        // "num" is a real key, and everything else falls back to its default.
        QTest::newRow("movie keys that are nearly names")
            << Section::Movies
            << q("{'stream_iX':5,'Stream_id':6,'stream_id_':7,'num':9,'nam':'a','Name':'b','name ':'c','category_iD':3,"
                 "'ratinG':'9','plot_':'p','container_extensioN':'avi','stream_icoN':'i.png','covers':'c.jpg'}")
            << QStringList{"9", "Untitled movie", "/movie/user/pass/9.mp4", none, none, none, ""};
        // The id is kept as the text "5.5" and not rounded. With an object as category_name the
        // record has no name of its own, so the live channel falls back to the map and gets
        // "News".
        QTest::newRow("live odd types")
            << Section::Live << q("{'stream_id':5.5,'name':true,'stream_icon':[1],'category_name':{'n':1},'category_id':3,'direct_source':{}}")
            << QStringList{"5.5", "true", "/live/user/pass/5.5.ts", none, "News", none, none};
        QTest::newRow("series odd types")
            << Section::Series << q("{'series_id':[1],'num':'s2','name':0,'cover':12,'plot':['p'],'rating':{}}")
            // A number is no picture's address.
            << QStringList{"s2", "0", none, none, none, none, ""};
    }

    void oddFieldTypes()
    {
        QFETCH(Section, section);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, expected);
        Provider provider;
        // Both lists use id 3 and differ in name only, so a row that expects "News" or "Drama"
        // shows that the map was consulted.
        const QByteArray categories = section == Section::Live ? q("[{'category_id':3,'category_name':'News'}]")
                                                               : q("[{'category_id':3,'category_name':'Drama'}]");
        provider.replies.insert(categoriesAction(section), TestReply::json(categories));
        provider.replies.insert(itemsAction(section), TestReply::json("[" + record + "]"));
        NetworkIptvRepository repository;
        const auto outcome = run(refresh(repository, section, provider.profile()));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(int((*outcome.value)->size()), 1);
        const IptvItem item = (*outcome.value)->item(0);
        const QString none = QStringLiteral("<none>");
        const QString base = provider.server.baseUrl();
        // The server's address is known only at run time and cannot stand in the table, so it is
        // cut off when the stream address starts with it. Any other address is compared whole.
        const QString path = item.streamUrl ? item.streamUrl->mid(item.streamUrl->startsWith(base) ? base.size() : 0) : none;
        const QStringList actual{item.id, item.name, path, item.logoUrl.value_or(none), item.group.value_or(none),
                                 item.description.value_or(none), item.rating.value_or(none)};
        QCOMPARE(actual, expected);
    }

    void recordsWithoutIdentifierGetDistinctIds()
    {
        Provider provider;
        // Neither record has series_id or "num", so the ids have to be made up. They must be
        // non-empty and different, or the two shows could not be told apart.
        provider.replies.insert(QStringLiteral("get_series"), TestReply::json(q("[{'name':'a'},{'name':'b'}]")));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.refreshSeries(provider.profile()));
        QVERIFY(outcome.ok());
        const QString first = (*outcome.value)->id(0);
        const QString second = (*outcome.value)->id(1);
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
    }

    // The category list is read by its declared character set; a body that is not text in it,
    // or not JSON, names no categories and the refresh still succeeds.
    void categoryCharsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the movie's group, "<none>" without one
        const QByteArray cafeUtf8 = "[{\"category_id\":1,\"category_name\":\"Caf\xC3\xA9\"}]";
        const QByteArray cafeLatin1 = "[{\"category_id\":1,\"category_name\":\"Caf\xE9\"}]";
        QTest::newRow("json utf-8") << QByteArray("application/json") << cafeUtf8 << "Caf\u00e9";
        QTest::newRow("declared latin-1") << QByteArray("application/json; charset=ISO-8859-1") << cafeLatin1 << "Caf\u00e9";
        // With no charset and a type other than JSON, the two UTF-8 bytes C3 A9 are read as two
        // Latin-1 characters. The garbled name is the expected result.
        QTest::newRow("no charset, not json: latin-1") << QByteArray("text/html") << cafeUtf8 << "Caf\u00c3\u00a9";
        // A lone E9 is not valid UTF-8, and that discards the category list, not the refresh: the
        // movie is still returned, without a group. The same fault in the item list fails the
        // refresh.
        QTest::newRow("bad utf-8") << QByteArray("application/json") << cafeLatin1 << "<none>";
        // A charset no decoder knows is read as ISO-8859-1, as a missing one is.
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-nonsense") << cafeLatin1 << "Caf\u00e9";
        QTest::newRow("not json") << QByteArray("application/json") << QByteArray("<html>") << "<none>";
        // The object holds the right fields, but categories are taken from an array only, so it
        // names none.
        QTest::newRow("object") << QByteArray("application/json") << q("{'category_id':1,'category_name':'x'}") << "<none>";
    }

    void categoryCharsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        Provider provider;
        TestReply categories;
        categories.headers = {{"Content-Type", contentType}};
        categories.body = body;
        provider.replies.insert(QStringLiteral("get_vod_categories"), categories);
        provider.replies.insert(QStringLiteral("get_vod_streams"), TestReply::json(q("[{'stream_id':1,'category_id':1}]")));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.refreshMovies(provider.profile()));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE((*outcome.value)->item(0).group.value_or(QStringLiteral("<none>")), expected);
    }

    // Each row breaks one of the limits set in timeLimits(): the wait for the head of the items
    // reply, the pause between pieces of the body, or the total time for the categories.
    void timeLimits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<TestReply>("reply");
        TestReply slowHead = TestReply::json(q("[{'stream_id':1}]"));
        slowHead.headDelayMs = 600;
        TestReply stalled = TestReply::json(q("[{'stream_id':1},{'stream_id':2}]"));
        stalled.chunkSize = 10;
        stalled.chunkPauseMs = 600;
        // The body is 39 bytes, sent as 5 pieces of at most 8 bytes. The 4 pauses of 100 ms
        // between them add up to 400 ms, over the 300 ms total, although each pause is below the
        // 200 ms gap limit. Only a limit on the whole exchange can end it.
        TestReply slowCategories = TestReply::json(q("[{'category_id':1,'category_name':'x'}]"));
        slowCategories.chunkSize = 8;
        slowCategories.chunkPauseMs = 100;
        QTest::newRow("items head") << "get_vod_streams" << slowHead;
        QTest::newRow("gap between chunks") << "get_vod_streams" << stalled;
        QTest::newRow("whole categories exchange") << "get_vod_categories" << slowCategories;
    }

    void timeLimits()
    {
        QFETCH(QString, action);
        QFETCH(TestReply, reply);
        Provider provider;
        provider.replies.insert(QStringLiteral("get_vod_streams"), TestReply::json(q("[{'stream_id':1}]")));
        // Has to come after the default items reply: insert() replaces the entry with the same
        // key, so the slow reply takes over in the items rows, while the categories row keeps the
        // quick items reply.
        provider.replies.insert(action, reply);
        RepositoryLimits limits;
        limits.categories = Millis(300);
        limits.itemsHead = Millis(200);
        limits.chunkGap = Millis(200);
        NetworkIptvRepository repository(limits);
        const auto failure = run(repository.refreshMovies(provider.profile())).errorAs<HttpFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpFailure::Kind::Timeout);
    }

    void slowButSteadyBodySucceeds()
    {
        // The gap limit applies to each pause, not to the whole download.
        Provider provider;
        TestReply steady = TestReply::json(q("[{'stream_id':1},{'stream_id':2},{'stream_id':3}]"));
        // A record is 15 bytes long, so pieces of 6 always split records, and each has to be put
        // together across several pauses of 30 ms. All three must still arrive.
        steady.chunkSize = 6;
        steady.chunkPauseMs = 30;
        provider.replies.insert(QStringLiteral("get_vod_streams"), steady);
        RepositoryLimits limits;
        limits.chunkGap = Millis(250);
        NetworkIptvRepository repository(limits);
        const auto outcome = run(repository.refreshMovies(provider.profile()));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(int((*outcome.value)->size()), 3);
    }

    void droppedConnectionIsATransportFailure()
    {
        Provider provider;
        TestReply dropped = TestReply::json(q("[{'stream_id':1},{'stream_id':2},{'stream_id':3}]"));
        // The first 17 bytes hold the bracket, the first record and a comma, so the connection
        // drops 3 bytes into the second record. The error must be the transport's own, not the
        // "incomplete data" that a body ending normally at that point would give.
        dropped.dropAfterBytes = 20;
        provider.replies.insert(QStringLiteral("get_vod_streams"), dropped);
        NetworkIptvRepository repository;
        const auto failure = run(repository.refreshMovies(provider.profile())).errorAs<HttpFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpFailure::Kind::Transport);
    }

    void streamVodCatalogUsesTheGivenCategories()
    {
        Provider provider;
        provider.replies.insert(QStringLiteral("get_vod_streams"), TestReply::json(q("[{'stream_id':1,'category_id':2}]")));
        NetworkIptvRepository repository;
        // Passes the category map in directly. The single recorded action below proves that this
        // entry point does not fetch categories itself.
        const auto outcome = run(repository._streamVodCatalog(
            provider.profile(), CategoryMap{{QStringLiteral("2"), QStringLiteral("Two")}}));
        QVERIFY(outcome.ok());
        QCOMPARE(int((*outcome.value)->size()), 1);
        QCOMPARE((*outcome.value)->item(0).group, QStringLiteral("Two"));
        QCOMPARE(provider.actions, QStringList{QStringLiteral("get_vod_streams")});
    }

    void largeBodyInBoundedMemory()
    {
        // 150 MB of values between a few objects: only the object being collected is ever held.
        constexpr qint64 kBodyBytes = 150ll * 1024 * 1024;
        const QByteArray head = q("[{'stream_id':1},");
        const QByteArray tail = q(",{'stream_id':2}]");
        TestReply big;
        big.headers = {{"Content-Type", "application/json"}};
        big.bodyLength = kBodyBytes;
        QByteArray pattern;
        // Builds 4 MiB + 2 bytes of "0,". The extra pair leaves room to start one byte in and
        // still cut a piece of up to 4 MiB.
        for (int i = 0; i < (4 << 20) / 2 + 1; ++i)
            pattern += "0,";
        // Produces each piece on demand, because the server runs in the process being measured and
        // a stored 150 MB body would count towards the peak. Starting the pattern at offset % 2
        // keeps zeros and commas alternating across pieces of odd length. The loop then lays the
        // head and tail over the filler wherever the piece touches them.
        big.bodySource = [head, tail, pattern](qint64 offset, qint64 size) {
            QByteArray piece = pattern.mid(offset % 2, size);
            for (qint64 i = 0; i < size; ++i) {
                const qint64 at = offset + i;
                if (at < head.size())
                    piece[i] = head[at];
                else if (at >= kBodyBytes - tail.size())
                    piece[i] = tail[at - (kBodyBytes - tail.size())];
                else if (at >= head.size() && at < kBodyBytes - tail.size() - size)
                    break;
            }
            return piece;
        };
        Provider provider;
        provider.replies.insert(QStringLiteral("get_vod_streams"), big);
        // Writing 5 to clear_refs makes Linux set the peak back to the current usage. Otherwise a
        // high peak left by an earlier test could hide the growth caused here.
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        const bool canReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        // Closing also flushes QFile's buffer, so it has to happen before the first reading is
        // taken. The pattern is already allocated by then and is part of that starting value.
        reset.close();
        const qint64 before = peakResidentKiB();
        NetworkIptvRepository repository;
        const auto outcome = run(repository.refreshMovies(provider.profile()));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(int((*outcome.value)->size()), 2);
        // Comes after the result checks, so the parsing of the large body is tested even on
        // systems where the peak cannot be reset or read.
        if (!canReset || before < 0)
            QSKIP("peak memory cannot be measured here");
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed blocks in quarantine, so the peak says nothing here; the
        // plain build checks the bound.
        QSKIP("peak memory is not meaningful under AddressSanitizer");
#endif
        // KiB divided by 1024, rounded down: growth of 65535 KiB gives 63 and passes, 65536 gives
        // 64 and fails. Holding the whole 150 MB body would go far beyond that.
        const qint64 grownMiB = (peakResidentKiB() - before) / 1024;
        QVERIFY2(grownMiB < 64, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(grownMiB)));
    }
};

// Creates a QCoreApplication, whose event loop the network code needs, without requiring a
// display. The .moc include below is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogRefresh)
#include "tst_catalog_refresh.moc"
