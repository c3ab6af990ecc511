// The programme guide: listing mappers, the XMLTV reader, the time-zone rule, catch-up
// addresses, the guide file and the guide service against a scripted provider.

#include "core/catalog_file.h"
#include "core/guide/guide.h"
#include "core/guide/guide_sources.h"
#include "core/guide/guide_store.h"
#include "core/guide/xmltv_reader.h"

#include "support/temp_store.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace tiravond;
using namespace tiravond::test;
using namespace tiravond::guide_sources;

namespace {

// Encodes a text the way the scripted listings carry their titles: base64 over its UTF-8 bytes.
QByteArray b64(const QString &text)
{
    return text.toUtf8().toBase64();
}

// "start-stop title|description" of each programme, one per line.
QString describe(const QList<Programme> &programmes)
{
    // An archived programme gets " A" after its description, so "1-2 | A" is one with neither
    // title nor description. The three texts go into one arg() call, so a percent sign in a title
    // is not taken for a placeholder.
    QStringList lines;
    for (const Programme &p : programmes)
        lines << QStringLiteral("%1-%2 %3|%4%5")
                     .arg(p.start)
                     .arg(p.stop)
                     .arg(p.title, p.description, p.archive ? QStringLiteral(" A") : QString());
    return lines.join(QLatin1Char('\n'));
}

// What one run of the reader gave: ok is true only if all feeds and the finish succeeded, while
// programmes also holds those delivered before a fault.
struct XmltvResult {
    bool ok = false;
    QStringList programmes;
};

XmltvResult readXmltv(const QList<QByteArray> &pieces)
{
    XmltvResult result;
    // The item's texts are views, so they are turned into strings inside the callback and no view
    // is kept after it returns.
    XmltvReader reader([&result](const XmltvReader::Item &item) {
        result.programmes << QStringLiteral("%1 %2-%3 %4|%5")
                                 .arg(json::fromView(item.channel))
                                 .arg(item.start)
                                 .arg(item.stop)
                                 .arg(json::fromView(item.title), json::fromView(item.description));
    });
    // feed() stands before the && so that later pieces are still fed after a failed one, while one
    // failure keeps ok false to the end.
    bool ok = true;
    for (const QByteArray &piece : pieces)
        ok = reader.feed(piece.constData(), static_cast<std::size_t>(piece.size())) && ok;
    // finish() is called even after a failed feed. It is where a cut document shows: a first half
    // alone is no error to feed(), since more may follow.
    result.ok = reader.finish() && ok;
    return result;
}

// Eight programme elements, of which four must come out. Dropped are the one that stops before it
// starts, the one whose start has no minutes, the one without a channel, and the last, whose title
// is a byte that is not UTF-8. The others bring offsets, a second title, a nested title, CDATA,
// entities, single quotes, a ">" inside an attribute and attributes in another order. Several
// tests compare with this text, so a change here moves their expected values too.
const QByteArray kSmallGuide =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
    "<tv generator-info-name=\"x\">\n"
    "  <channel id=\"news.uk\"><display-name>News</display-name></channel>\n"
    "  <programme start=\"20261215180000 +0000\" stop=\"20261215190000 +0000\" channel=\"news.uk\">\n"
    "    <title lang=\"en\">Evening &amp; News</title><title lang=\"fr\">Soir</title>\n"
    "    <desc>Headlines <![CDATA[<live>]]></desc><category>News</category>\n"
    "  </programme>\n"
    "  <programme start=\"20261215190000 +0100\" stop=\"20261215200000 +0100\" channel=\"\xce\xb5\xcf\x81\xcf\x84.gr\">"
    "<title>\xce\x95\xce\xb9\xce\xb4\xce\xae\xcf\x83\xce\xb5\xce\xb9\xcf\x82</title></programme>\n"
    "  <programme start=\"20261215200000\" stop=\"20261215190000\" "
    "channel=\"news.uk\"><title>reversed</title></programme>\n"
    "  <programme start=\"2026121520\" stop=\"20261215210000 +0000\" channel=\"news.uk\"><title>bad "
    "time</title></programme>\n"
    "  <programme start=\"20261215200000 +0000\" stop=\"20261215210000 +0000\"><title>no channel</title></programme>\n"
    "  <programme start=\"202612152000 -0130\" stop=\"20261215213000 -0130\" channel=\"news.uk\">"
    "<sub><title>nested</title></sub><title>Late</title></programme>\n"
    "  <!-- a comment with <programme> inside --><?pi x?>\n"
    "  <programme stop='20261215220000 +0000' data-x=\"a>b\" start='20261215210000 +0000' channel='a&amp;b'>"
    "<title>&#x41;&#66;C &unknown; &lt;&gt;</title><desc><![CDATA[x & y]]> &quot;z&quot;</desc></programme>\n"
    "  <programme start=\"20261215220000 +0000\" stop=\"20261215230000 +0000\" channel=\"a\"><title>\xff</title>"
    "</programme>\n"
    "</tv>\n";

} // namespace

// Tests the parts of the guide one by one with fixed input and no HTTP server; the service that
// joins them has its own class below.
class TestGuide : public QObject {
    Q_OBJECT
private slots:
    // The expected column holds the text describe() makes. An empty zone stands for UTC.
    void listings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        const QByteArray news = b64(QStringLiteral("News at Six"));
        // Times sent as quoted text count as numbers: 1797361200 - 1797357600 = 3600, a programme
        // of one hour.
        QTest::newRow("base64, numbers as text")
            << (q("{'epg_listings':[{'id':'1','title':'") + news + q("','description':'")
                + b64(QStringLiteral("Ünïcode"))
                + q("','start_timestamp':'1797357600','stop_timestamp':'1797361200'}]}"))
            << ""
            << "1797357600-1797361200 News at Six|Ünïcode";
        QTest::newRow("plain titles, numbers")
            << q("{'epg_listings':[{'title':'Plain title','description':'Two words','start_timestamp':100,"
                 "'stop_timestamp':200}]}")
            << ""
            << "100-200 Plain title|Two words";
        QTest::newRow("scripts") << (q("{'epg_listings':[{'title':'") + b64(QStringLiteral("Новости 新闻 समाचार"))
                                     + q("','start_timestamp':1,'stop_timestamp':2}]}"))
                                 << ""
                                 << "1-2 Новости 新闻 समाचार|";
        // "Test" is also well-formed base64 and would decode to the bytes 4D EB 2D. EB opens a
        // three-byte character that 2D cannot continue, so the result is not UTF-8 and the title
        // is taken as plain text.
        QTest::newRow("base64 of bytes that are not text stays as sent")
            << q("{'epg_listings':[{'title':'Test','start_timestamp':1,'stop_timestamp':2}]}") << ""
            << "1-2 Test|";
        // Berlin is two hours ahead of UTC in July, so 10:00 there is 08:00 UTC, 1782892800, and
        // the end an hour and a half later adds 5400.
        QTest::newRow("wall clock in the server zone")
            << q("{'epg_listings':[{'title':'x','start':'2026-07-01 10:00:00','end':'2026-07-01 11:30:00'}]}")
            << "Europe/Berlin"
            << "1782892800-1782898200 x|";
        // The end "x" cannot be read as a clock time, so the row passes only if the stamps 5 and 9
        // are used for both ends.
        QTest::newRow("stamp preferred over wall clock")
            << q("{'epg_listings':[{'start':'2026-07-01 10:00:00','end':'x','start_timestamp':5,'stop_timestamp':9}]}")
            << ""
            << "5-9 |";
        // The flag may be sent as the text "1" or as a number; 0 means not archived.
        QTest::newRow("archive flag") << q(
            "{'epg_listings':[{'start_timestamp':1,'stop_timestamp':2,'has_archive':'1'},"
            "{'start_timestamp':2,'stop_timestamp':3,'has_archive':0}]}")
                                      << ""
                                      << "1-2 | A\n2-3 |";
        // Sent as 20, 10, 10 and returned as 10, 20. Of the two that start at 10 the first sent,
        // "a", stays and "a2" is dropped.
        QTest::newRow("sorted, one per start")
            << q("{'epg_listings':[{'title':'b','start_timestamp':20,'stop_timestamp':30},"
                 "{'title':'a','start_timestamp':10,'stop_timestamp':20},{'title':'a2','start_timestamp':10,'stop_"
                 "timestamp':20}]}")
            << ""
            << "10-20 a|\n20-30 b|";
        // Dropped in turn are missing times, a start that is no number, a length of zero, a stop
        // before the start, month 13, and three entries that are not objects. The last entry
        // survives: 1.0 and 2.0 are whole numbers, and a title or description of the wrong type
        // becomes empty text.
        QTest::newRow("missing or bad times skipped")
            << q("{'epg_listings':[{'title':'no times'},{'start_timestamp':'soon','stop_timestamp':2},"
                 "{'start_timestamp':5,'stop_timestamp':5},{'start_timestamp':9,'stop_timestamp':3},"
                 "{'start':'2026-13-01 00:00:00','end':'2026-13-01 01:00:00'},7,null,'x',"
                 "{'title':{'x':1},'description':5,'start_timestamp':1.0,'stop_timestamp':2.0}]}")
            << ""
            << "1-2 |";
        QTest::newRow("bare array") << q("[{'start_timestamp':1,'stop_timestamp':2}]") << ""
                                    << "1-2 |";
        // From here on the replies hold no programme, whether valid or not. The mapper returns
        // just a list, so a broken body looks the same to its caller as an empty one.
        QTest::newRow("empty list") << q("{'epg_listings':[]}") << ""
                                    << "";
        QTest::newRow("empty array") << QByteArray("[]") << ""
                                     << "";
        QTest::newRow("object without the key") << q("{'user_info':{}}") << ""
                                                << "";
        QTest::newRow("listings not a list") << q("{'epg_listings':{'a':1}}") << ""
                                             << "";
        QTest::newRow("not JSON") << QByteArray("<html>503</html>") << ""
                                  << "";
        QTest::newRow("empty body") << QByteArray() << ""
                                    << "";
    }

    void listings()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        const QTimeZone timeZone = zone.isEmpty() ? QTimeZone::utc() : QTimeZone(zone.toUtf8());
        const QList<Programme> programmes = listingsFromReply(body, QStringLiteral("k"), timeZone);
        QCOMPARE(describe(programmes), expected);
        // The reply does not name the channel by its guide key, so the key handed in must be on
        // the programmes returned.
        for (const Programme &p : programmes)
            QCOMPARE(p.channel, QStringLiteral("k"));
    }

    void xmltvTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: not a time
        QTest::newRow("utc") << "20261215180000 +0000" << qint64(1797357600);
        // A clock ahead of UTC shows a later time, so the offset is subtracted: 5 h 30 min is
        // 19800 seconds. The row below adds 8 h, 28800 seconds, for a clock that is behind.
        QTest::newRow("east offset") << "20261215180000 +0530" << qint64(1797357600 - 19800);
        QTest::newRow("west offset") << "20261215180000 -0800" << qint64(1797357600 + 28800);
        QTest::newRow("no offset is utc") << "20261215180000" << qint64(1797357600);
        QTest::newRow("no seconds") << "202612151800 +0000" << qint64(1797357600);
        // 2028 is a leap year, so 29 February is a real day: day 21243 since 1970, times 86400.
        QTest::newRow("leap day") << "20280229000000 +0000" << qint64(1835395200);
        QTest::newRow("before 1970") << "19691231235959 +0000" << qint64(-1);
        QTest::newRow("month 13") << "20261315180000 +0000" << qint64(-1);
        QTest::newRow("short") << "2026121518" << qint64(-1);
        QTest::newRow("letters") << "2026121518000x +0000" << qint64(-1);
        // An offset needs its sign; without one the whole time is refused instead of being read as
        // UTC.
        QTest::newRow("bad offset") << "20261215180000 0000" << qint64(-1);
        QTest::newRow("trailing") << "20261215180000 +0000 x" << qint64(-1);
    }

    void xmltvTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        // The parser takes a view, so the bytes need a name that lives through the call; a view of
        // a temporary would dangle.
        const QByteArray utf8 = text.toUtf8();
        qint64 seconds = -1;
        const bool ok =
            parseXmltvTime(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), seconds);
        QCOMPARE(ok ? seconds : qint64(-1), expected);
    }

    void xmltvReadsProgrammes()
    {
        const XmltvResult whole = readXmltv({kSmallGuide});
        QVERIFY(whole.ok);
        // Offsets are applied to both ends. 19:00 +0100 is 18:00 UTC, the same second as the first
        // programme, and "Late" at 20:00 -0130 is 21:30 UTC, 12600 seconds after it. Only the
        // first title of a programme counts, the nested one is passed over, and an unknown entity
        // stays as written.
        QCOMPARE(whole.programmes,
                 QStringList({QStringLiteral("news.uk 1797357600-1797361200 Evening & News|Headlines <live>"),
                              QStringLiteral("ερτ.gr 1797357600-1797361200 Ειδήσεις|"),
                              QStringLiteral("news.uk 1797370200-1797375600 Late|"),
                              QStringLiteral("a&b 1797368400-1797372000 ABC &unknown; <>|x & y \"z\"")}));

        // A byte-order mark may open the document, also when a piece ends inside it; anywhere
        // else it is text outside the root.
        const QByteArray bom("\xEF\xBB\xBF");
        // The mark has three bytes, so cuts at 0 to 4 fall before it, twice inside it, right after
        // it and one byte into the document.
        for (qsizetype at = 0; at <= 4; ++at) {
            const QByteArray marked = bom + kSmallGuide;
            const XmltvResult read = readXmltv({marked.left(at), marked.mid(at)});
            QVERIFY2(read.ok && read.programmes == whole.programmes, qPrintable(QString::number(at)));
        }
        QVERIFY(!readXmltv({QByteArray("<tv></tv>") + bom}).ok);
    }

    // The reader is fed as the network delivers: a split anywhere, even inside a multi-byte
    // character, an entity or a tag, gives the same programmes.
    void xmltvSplitAtEveryPosition()
    {
        const XmltvResult whole = readXmltv({kSmallGuide});
        // The end is included, so the first and last rounds also feed an empty piece, which must
        // change nothing.
        for (qsizetype at = 0; at <= kSmallGuide.size(); ++at) {
            const XmltvResult split = readXmltv({kSmallGuide.left(at), kSmallGuide.mid(at)});
            QVERIFY2(split.ok, qPrintable(QString::number(at)));
            QVERIFY2(split.programmes == whole.programmes, qPrintable(QString::number(at)));
        }
        // The finest split there is: no token longer than one byte reaches the reader whole, so
        // its state must carry over between calls throughout.
        QList<QByteArray> bytes;
        for (const char c : kSmallGuide)
            bytes << QByteArray(1, c);
        QCOMPARE(readXmltv(bytes).programmes, whole.programmes);
    }

    // A guide declared in a single-byte encoding keeps its accented titles, at any split.
    void xmltvDeclaredEncodings_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("expected"); // the programmes' titles
        // E9 and E8 are é and è in ISO-8859-1, but as placed here they are not valid UTF-8, so the
        // title is readable only if the declaration is followed.
        const QByteArray latin1("Caf\xE9 cr\xE8me");
        QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << latin1
                                    << QStringLiteral("Caf\u00e9 cr\u00e8me|Second");
        QTest::newRow("single quotes, blanks") << QByteArray("<?xml version='1.0' encoding = 'iso-8859-1' ?>") << latin1
                                               << QStringLiteral("Caf\u00e9 cr\u00e8me|Second");
        // 93, 94 and 80 are curly quotes and the euro sign in windows-1252 but control characters
        // in ISO-8859-1, so this row tells the two encodings apart.
        QTest::newRow("windows-1252") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>")
                                      << QByteArray("\x93Quiz\x94 \x80") << QStringLiteral("\u201cQuiz\u201d \u20ac|Second");
        QTest::newRow("UTF-8 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                                        << QByteArray("Caf\xC3\xA9") << QStringLiteral("Caf\u00e9|Second");
        // Without a declaration the text is UTF-8, and a title that is not passes over its programme alone.
        QTest::newRow("no declaration") << QByteArray() << latin1 << QStringLiteral("Second");
        QTest::newRow("declaration without encoding") << QByteArray("<?xml version=\"1.0\"?>") << latin1
                                                      << QStringLiteral("Second");
        // An encoding that is not known is treated like none: the text is read as UTF-8, where
        // this title fails and its programme is dropped.
        QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-nonsense\"?>") << latin1
                                          << QStringLiteral("Second");
    }

    void xmltvDeclaredEncodings()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QByteArray, title);
        QFETCH(QString, expected);
        // The second programme is plain ASCII and the same under the encodings tested; it shows
        // that reading goes on after a title that cannot be decoded.
        const QByteArray document = declaration + "\n<tv>"
            "<programme start=\"20261215180000 +0000\" stop=\"20261215190000 +0000\" channel=\"a\"><title>" + title
            + "</title></programme>"
              "<programme start=\"20261215190000 +0000\" stop=\"20261215200000 +0000\" channel=\"a\"><title>Second"
              "</title></programme></tv>";
        for (qsizetype at = 0; at <= document.size(); ++at) {
            const XmltvResult read = readXmltv({document.left(at), document.mid(at)});
            QStringList titles;
            // A line is "channel start-stop title|description". Taking it from the third
            // blank-separated field on keeps blanks inside the title, and the cut at "|" drops the
            // description: "a 1797357600-1797361200 Second|" gives "Second".
            for (const QString &programme : read.programmes)
                titles << programme.section(QLatin1Char(' '), 2).section(QLatin1Char('|'), 0, 0);
            // A title that cannot be decoded costs its programme but is no fault of the document,
            // so ok must hold in all rows.
            QVERIFY2(read.ok, qPrintable(QString::number(at)));
            QCOMPARE(titles.join(QLatin1Char('|')), expected);
        }
    }

    void xmltvBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("programmesBeforeTheFault");
        // Cut just before the third programme with the root still open. Programmes are delivered
        // as they end, so two are out before the fault is known, and a caller that wants all or
        // nothing must undo them itself.
        QTest::newRow("cut short") << kSmallGuide.left(kSmallGuide.indexOf("<programme start=\"20261215200000\"")) << 2;
        // The programme's times and channel are good, but its end tag does not come before the
        // root's, so it is not delivered.
        QTest::newRow("mismatched tag") << QByteArray("<tv><programme start=\"20261215180000\" stop=\"20261215190000\" "
                                                      "channel=\"a\"></tv>")
                                        << 0;
        QTest::newRow("not XML") << QByteArray("{\"user_info\":{}}") << 0;
        QTest::newRow("stray end tag") << QByteArray("<tv></title></tv>") << 0;
        QTest::newRow("second root") << QByteArray("<tv></tv><tv></tv>") << 0;
        QTest::newRow("unclosed comment") << QByteArray("<tv><!-- </tv>") << 0;
        QTest::newRow("tag never closed") << QByteArray("<tv><programme start=\"1\"") << 0;
        // No bytes at all is no document either, so finish() must fail without a feed having
        // failed.
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void xmltvBadDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, programmesBeforeTheFault);
        const XmltvResult result = readXmltv({document});
        QVERIFY(!result.ok);
        QCOMPARE(result.programmes.size(), programmesBeforeTheFault);
    }

    void longTextsCutAtACharacter()
    {
        // 600 characters make 1800 bytes, well over what is kept of a title.
        const QString title = QString(600, QChar(0x20AC)); // three bytes each
        const QByteArray document =
            "<tv><programme start=\"20261215180000\" stop=\"20261215190000\" channel=\"a\"><title>" + title.toUtf8()
            + "</title><desc>" + QByteArray(9000, 'd') + "</desc></programme></tv>";
        std::size_t titleBytes = 0, descriptionBytes = 0;
        QString kept;
        XmltvReader reader([&](const XmltvReader::Item &item) {
            titleBytes = item.title.size();
            descriptionBytes = item.description.size();
            kept = json::fromView(item.title);
        });
        QVERIFY(reader.feed(document.constData(), static_cast<std::size_t>(document.size())));
        QVERIFY(reader.finish());
        // 510 bytes are 170 whole characters of three bytes. A cut that counted bytes alone could
        // end inside a character and leave text that is not UTF-8.
        QCOMPARE(titleBytes, std::size_t(510));
        QCOMPARE(kept, QString(170, QChar(0x20AC)));
        // The description is ASCII, one byte a character, so its cut falls exactly on the limit.
        QCOMPARE(descriptionBytes, XmltvReader::kMostDescriptionBytes);
    }

    void serverTimeZoneRule_data()
    {
        QTest::addColumn<QString>("given"); // "<none>": the reply had none
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("IANA id") << "Europe/Berlin" << QByteArray("Europe/Berlin");
        QTest::newRow("none") << "<none>" << QByteArray("UTC");
        QTest::newRow("empty") << "" << QByteArray("UTC");
        QTest::newRow("unknown") << "Mars/Olympus_Mons" << QByteArray("UTC");
    }

    void serverTimeZoneRule()
    {
        QFETCH(QString, given);
        QFETCH(QByteArray, expected);
        IptvProfile profile;
        if (given != QLatin1String("<none>"))
            profile.serverTimeZone = given;
        const QTimeZone zone = serverTimeZone(profile);
        QVERIFY(zone.isValid());
        // UTC is checked by its offset, not its id, so the test does not depend on how the zone
        // names itself.
        if (expected == "UTC")
            QCOMPARE(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()), 0);
        else
            QCOMPARE(zone.id(), expected);
    }

    // The start is written as wall-clock time in the server's zone, the length in minutes. The
    // profile and channel are the same in all rows.
    void catchUpAddresses_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("stop");
        QTest::addColumn<QString>("expected");
        const qint64 winter = 1797357600; // 2026-12-15 18:00 UTC
        const qint64 summer = 1782892800; // 2026-07-01 08:00 UTC
        // The server's last "/" is not doubled. In the path the blank becomes %20 and the @
        // becomes %40, and 3600 seconds give 60 minutes.
        QTest::newRow("utc when none") << "http://p:8080/"
                                       << "" << winter << winter + 3600
                                       << "http://p:8080/timeshift/us%20er/p%40ss/60/2026-12-15:18-00/42.ts";
        // Berlin is one hour ahead in winter, so 18:00 UTC is written 19-00.
        QTest::newRow("winter time") << "http://p:8080"
                                     << "Europe/Berlin" << winter << winter + 1800
                                     << "http://p:8080/timeshift/us%20er/p%40ss/30/2026-12-15:19-00/42.ts";
        // In July it is two hours ahead, so 08:00 UTC is written 10-00. The offset must be the one
        // in force at the programme's start, not today's.
        QTest::newRow("summer time") << "http://p:8080"
                                     << "Europe/Berlin" << summer << summer + 5400
                                     << "http://p:8080/timeshift/us%20er/p%40ss/90/2026-07-01:10-00/42.ts";
        // 18 hours before the winter time is midnight UTC on the 15th. New York is five hours
        // behind, so both day and hour change: the 14th, 19-00.
        QTest::newRow("date changes") << "http://p"
                                      << "America/New_York" << winter - 18 * 3600 << winter - 17 * 3600
                                      << "http://p/timeshift/us%20er/p%40ss/60/2026-12-14:19-00/42.ts";
        QTest::newRow("unknown zone is utc") << "http://p"
                                             << "Nowhere/Else" << winter << winter + 3600
                                             << "http://p/timeshift/us%20er/p%40ss/60/2026-12-15:18-00/42.ts";
        // 61 seconds give 2 minutes; rounding down would cut off the programme's end.
        QTest::newRow("minutes rounded up")
            << "http://p"
            << "" << winter << winter + 61 << "http://p/timeshift/us%20er/p%40ss/2/2026-12-15:18-00/42.ts";
        // A programme without length gives an empty address, which a caller has to check for
        // before playing it.
        QTest::newRow("no length") << "http://p"
                                   << "" << winter << winter << "";
    }

    void catchUpAddresses()
    {
        QFETCH(QString, server);
        QFETCH(QString, zone);
        QFETCH(qint64, start);
        QFETCH(qint64, stop);
        QFETCH(QString, expected);
        IptvProfile profile{server, QStringLiteral("us er"), QStringLiteral("p@ss")};
        if (!zone.isEmpty())
            profile.serverTimeZone = zone;
        IptvItem channel{QStringLiteral("42"), QStringLiteral("News")};
        channel.archiveDays = 3;
        Programme programme{guideKey(channel), start, stop, QStringLiteral("t"), {}, true};
        QCOMPARE(catchUpAddress(profile, channel, programme), expected);
    }

    void catchUpQueryForm_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        // A query writes the blank as "+", where the path form uses %20; the @ is %40 in both.
        const QString tail = QStringLiteral("/streaming/timeshift.php?username=us+er&password=p%40ss&stream=42&start=");
        QTest::newRow("utc") << "http://p:8080/" << "" << "http://p:8080" + tail + "2026-12-15:18-00&duration=60";
        QTest::newRow("server zone") << "http://p" << "Europe/Berlin" << "http://p" + tail + "2026-12-15:19-00&duration=60";
    }

    void catchUpQueryForm()
    {
        QFETCH(QString, server);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        IptvProfile profile{server, QStringLiteral("us er"), QStringLiteral("p@ss")};
        if (!zone.isEmpty())
            profile.serverTimeZone = zone;
        IptvItem channel{QStringLiteral("42"), QStringLiteral("News")};
        const qint64 winter = 1797357600; // 2026-12-15 18:00 UTC
        const Programme programme{guideKey(channel), winter, winter + 3600, QStringLiteral("t"), {}, true};
        QCOMPARE(catchUpAddress(profile, channel, programme, CatchUpForm::Query), expected);
        // The form that played comes first for that provider, whatever its address's last "/".
        const IptvProfile other{QStringLiteral("http://form-test/"), QStringLiteral("u"), QStringLiteral("p")};
        // With nothing remembered for this server the path form is tried first.
        QCOMPARE(catchUpForms(other), (QList<CatchUpForm>{CatchUpForm::Path, CatchUpForm::Query}));
        rememberCatchUpForm(other, CatchUpForm::Query);
        // The user and password are empty here and the last "/" is gone, yet the remembered form
        // is found, so it belongs to the server's address and not to one profile object.
        QCOMPARE(catchUpForms(IptvProfile{QStringLiteral("http://form-test"), {}, {}}),
                 (QList<CatchUpForm>{CatchUpForm::Query, CatchUpForm::Path}));
        // Puts the order back. What is remembered outlives the profile objects, and this function
        // runs once for each row, so without this the second row would fail at its first check of
        // the order.
        rememberCatchUpForm(other, CatchUpForm::Path);
        QCOMPARE(catchUpForms(other), (QList<CatchUpForm>{CatchUpForm::Path, CatchUpForm::Query}));
    }

    void catchUpWindow_data()
    {
        QTest::addColumn<int>("archiveDays");
        QTest::addColumn<qint64>("startsAgo"); // seconds before now; negative: in the future
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("expected");
        QTest::newRow("finished, in window") << 2 << qint64(7200) << true << true;
        // Began a minute ago and runs for 29 more; a programme need not have ended to be caught up
        // on.
        QTest::newRow("on now, from its start") << 2 << qint64(60) << true << true;
        QTest::newRow("not yet started") << 2 << qint64(-60) << true << false;
        // 172801 seconds is one second more than two days. The programme's end is still inside the
        // window, so it is the start that decides.
        QTest::newRow("older than the archive") << 2 << qint64(2 * 86400 + 1) << true << false;
        QTest::newRow("channel without archive") << 0 << qint64(7200) << true << false;
        QTest::newRow("programme not archived") << 2 << qint64(7200) << false << false;
    }

    void catchUpWindow()
    {
        QFETCH(int, archiveDays);
        QFETCH(qint64, startsAgo);
        QFETCH(bool, archive);
        QFETCH(bool, expected);
        // A fixed time passed in as now, so the rows do not depend on the clock.
        const qint64 now = 1797357600;
        IptvItem channel{QStringLiteral("42"), QStringLiteral("News")};
        channel.archiveDays = archiveDays;
        const Programme programme{guideKey(channel), now - startsAgo, now - startsAgo + 1800, {}, {}, archive};
        QCOMPARE(canCatchUp(channel, programme, now), expected);
    }

    void guideKeys()
    {
        IptvItem channel{QStringLiteral("42"), QStringLiteral("News")};
        // Without a guide id the key is made from the stream id, in a form that differs from the
        // bare id.
        const QString byStream = guideKey(channel);
        QVERIFY(!byStream.isEmpty());
        QVERIFY(byStream != QStringLiteral("42")); // never mistaken for a guide id "42"
        // A guide id from the provider takes the place of the key made from the stream.
        channel.epgChannelId = QStringLiteral("news.uk");
        QCOMPARE(guideKey(channel), QStringLiteral("news.uk"));
        // Only the kind changes here: a movie has no guide, so its key is empty even though the
        // guide id is still set.
        channel.kind = MediaKind::movie;
        QVERIFY(guideKey(channel).isEmpty());
    }

    // Programmes in any order come back per channel in start order, from memory and from the
    // sealed file alike; a file cut short or sealed with another key does not read.
    void guideFileRoundTrip()
    {
        TempStore env;
        const SecretKey key = *run(env.protection->fileKey()).value;
        const QString path = env.supportDir + QStringLiteral("/g.bin");
        guide_store::GuideBuilder builder;
        std::shared_ptr<const guide_store::GuideData> built;
        {
            catalog_file::SealingWriter file(path, key);
            // Set before the first add, so that programmes go to the file as well as to memory.
            builder.writeTo(&file);
            builder.add("b", 300, 400, "b2", "", true);
            builder.add("a", 100, 200, "a1", "first", false);
            builder.add("b", 100, 300, "b1", "Ünï", true);
            // Stops before it starts, so the builder must drop it; that is why "a" has one
            // programme below.
            builder.add("a", 50, 40, "reversed", "", true);
            for (int i = 0; i < 2000; ++i) // several file blocks
                builder.add("c", 1000 + i * 10, 1010 + i * 10, "c", std::string(200, 'x'), false);
            // The builder ends its part of the file before the writer is closed, and memory is
            // finished only after that.
            builder.endFile();
            file.close();
        }
        built = *run(builder.finish()).value;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto read = run(guide_store::GuideBuilder::readFile(file, key));
        QVERIFY2(read.ok(), qPrintable(tiravond::test::describe(read.error)));
        // The same checks run on the guide from memory and on the one read back, so a difference
        // between the two paths shows here.
        for (const auto &data : {built, *read.value}) {
            // Two of "b", one of "a" and 2000 of "c"; the reversed one is not counted.
            QCOMPARE(data->size(), qsizetype(2003));
            const auto b = data->find(QStringLiteral("b"));
            QCOMPARE(b.count, qsizetype(2));
            // find() gives the first index and a count, and a channel's programmes lie side by
            // side. b1 starts at 100 and so comes before b2, which was added first and starts at
            // 300.
            QCOMPARE(data->at(b.first).title, QStringLiteral("b1"));
            QCOMPARE(data->at(b.first).description, QStringLiteral("Ünï"));
            QCOMPARE(data->at(b.first + 1).stop, qint64(400));
            const auto a = data->find(QStringLiteral("a"));
            QCOMPARE(a.count, qsizetype(1));
            QCOMPARE(data->at(a.first),
                     (Programme{QStringLiteral("a"), 100, 200, QStringLiteral("a1"), QStringLiteral("first"), false}));
            QCOMPARE(data->find(QStringLiteral("c")).count, qsizetype(2000));
            QCOMPARE(data->find(QStringLiteral("d")).count, qsizetype(0));
        }
        // Closed and opened again so that readAll() begins at the first byte; readFile has already
        // moved through the file.
        file.close();

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        QBuffer cut;
        // A file that lost its last 100 bytes must be refused as a whole, not read up to the cut.
        cut.setData(whole.left(whole.size() - 100));
        cut.open(QIODevice::ReadOnly);
        QVERIFY(!run(guide_store::GuideBuilder::readFile(cut, key)).ok());
        // A key of the right length but other content, so the refusal comes from the sealing and
        // not from the key's size.
        const SecretKey other(QByteArray(SecretKey::kSize, 'k'));
        QBuffer all;
        all.setData(whole);
        all.open(QIODevice::ReadOnly);
        QVERIFY(!run(guide_store::GuideBuilder::readFile(all, other)).ok());
    }
};

// The service against a scripted provider: listings fetched when a card asks, the XMLTV guide
// stored and read back by the next session, and providers without a guide.
class TestGuideService : public QObject {
    Q_OBJECT
private:
    // Without guideId the guide id stays unset and the service works with the key made from the
    // stream id. Two archive days put programmes of the last 48 hours inside the catch-up window.
    static IptvItem channel(const QString &id, const QString &guideId = QString())
    {
        IptvItem item{id, QStringLiteral("Channel ") + id};
        if (!guideId.isEmpty())
            item.epgChannelId = guideId;
        item.archiveDays = 2;
        return item;
    }

private slots:
    void nowAndNextFetchesOnceAndTellsTheView()
    {
        TempStore env;
        TestHttpServer server;
        // The service is asked without a time below, so the listing has to be built around the
        // real clock.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Logs requests as "action:stream_id", so the last check sees both how many there were and
        // what they asked for.
        QStringList asked;
        server.route(QStringLiteral("/player_api.php"), [&](const RecordedRequest &request) {
            const QUrlQuery query(request.url());
            asked << query.queryItemValue(QStringLiteral("action")) + QLatin1Char(':')
                    + query.queryItemValue(QStringLiteral("stream_id"));
            // %3 is used twice, as the end of the first programme and the start of the second, so
            // they meet without a gap ten minutes from now. Single quotes are swapped for double
            // ones at the end to make JSON; base64 has no quotes that this could spoil.
            const QByteArray listing =
                QStringLiteral("{'epg_listings':[{'title':'%1','start_timestamp':'%2','stop_timestamp':'%3'},"
                               "{'title':'%4','start_timestamp':%3,'stop_timestamp':%5}]}")
                    .arg(QString::fromLatin1(b64(QStringLiteral("Jetzt"))))
                    .arg(now - 600)
                    .arg(now + 600)
                    .arg(QString::fromLatin1(b64(QStringLiteral("Danach"))))
                    .arg(now + 1800)
                    .toUtf8()
                    .replace('\'', '"');
            return TestReply::json(listing);
        });
        GuideService guide(IptvProfile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, *env.store);
        QSignalSpy changed(&guide, &GuideService::changed);
        const IptvItem news = channel(QStringLiteral("7"), QStringLiteral("news.uk"));
        QVERIFY(!guide.nowAndNext(news).now); // nothing known yet: answered at once, fetched behind
        QVERIFY(!guide.nowAndNext(news).now); // asked again: no second request
        // Runs the event loop, which the request and its reply need, until the signal comes or
        // five seconds pass.
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.first().first().toString(), QStringLiteral("news.uk"));
        const NowAndNext shown = guide.nowAndNext(news);
        QVERIFY(shown.now && shown.next);
        QCOMPARE(shown.now->title, QStringLiteral("Jetzt"));
        QCOMPARE(shown.next->title, QStringLiteral("Danach"));
        // The reply has no has_archive flag; on a channel with archive days the programme on now
        // must still count as archived.
        QVERIFY(canCatchUp(news, *shown.now, now));
        // Three calls of nowAndNext, one request: the second joined the fetch under way and the
        // third was answered from memory.
        QCOMPARE(asked, QStringList{QStringLiteral("get_short_epg:7")});
    }

    void scheduleFetchesTheDataTableAndFailsQuietly()
    {
        TempStore env;
        TestHttpServer server;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        int requests = 0;
        server.route(QStringLiteral("/player_api.php"), [&](const RecordedRequest &request) {
            ++requests;
            // Stream 9 stands for a provider that fails; the other streams get the full table.
            if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("stream_id")) == QLatin1String("9"))
                return TestReply{500, {}, "oops"};
            QByteArray rows = "{\"epg_listings\":[";
            // Thirty programmes of two hours, from a day ago to 36 hours ahead. 12 x 7200 = 86400,
            // so the first twelve have ended by now, and those are the ones flagged as archived.
            for (int i = 0; i < 30; ++i)
                rows += QStringLiteral(
                            "%1{\"title\":\"P%2\",\"start_timestamp\":%3,\"stop_timestamp\":%4,\"has_archive\":%5}")
                            .arg(i ? QStringLiteral(",") : QString())
                            .arg(i)
                            .arg(now - 86400 + i * 7200)
                            .arg(now - 86400 + (i + 1) * 7200)
                            .arg(i < 12 ? 1 : 0)
                            .toUtf8();
            return TestReply::json(rows + "]}");
        });
        GuideService guide(IptvProfile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, *env.store);
        const auto schedule = run(guide.schedule(channel(QStringLiteral("3"))));
        QVERIFY(schedule.ok());
        QCOMPARE(schedule.value->size(), 30);
        QVERIFY(schedule.value->first().archive);
        QVERIFY(!schedule.value->last().archive);
        // The schedule just fetched can now be read at once, without waiting for a task.
        QCOMPARE(guide.cachedSchedule(channel(QStringLiteral("3"))).size(), 30);
        QCOMPARE(run(guide.schedule(channel(QStringLiteral("3")))).value->size(), 30);
        QCOMPARE(requests, 1); // fresh schedules come from memory

        const auto failed = run(guide.schedule(channel(QStringLiteral("9"))));
        // An HTTP error is not passed on: the caller gets success with an empty list and cannot
        // tell it from a channel without programmes.
        QVERIFY(failed.ok());
        QVERIFY(failed.value->isEmpty());
    }

    void xmltvGuideIsStoredAndReadByTheNextSession()
    {
        TempStore env;
        TestHttpServer server;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Writes a time as XMLTV does, in UTC with the offset spelled out.
        const auto stamp = [](qint64 t) {
            return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss"))
                + QStringLiteral(" +0000");
        };
        QByteArray document = "<?xml version=\"1.0\"?><tv>";
        // Three channels with eight half hours each, numbered -3 to 4. Number 0 starts exactly
        // now, so T1.0 is on and T1.1 is next for ch1.
        for (int c = 0; c < 3; ++c) {
            for (int i = -3; i < 5; ++i)
                document +=
                    QStringLiteral(
                        "<programme start=\"%1\" stop=\"%2\" channel=\"ch%3\"><title>T%3.%4</title></programme>\n")
                        .arg(stamp(now + i * 1800), stamp(now + (i + 1) * 1800))
                        .arg(c)
                        .arg(i)
                        .toUtf8();
        }
        document += "</tv>";
        server.route(QStringLiteral("/xmltv.php"), TestReply{200, {{"Content-Type", "application/xml"}}, document});
        const IptvProfile profile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")};
        {
            // This session ends with its scope, so what the next one shows can come only from the
            // stored file.
            GuideService guide(profile, *env.store);
            QList<double> progress;
            const auto refreshed = run(guide.refreshFromXmltv([&](double p) { progress << p; }));
            // The task must succeed and its value be true, which says that a guide was taken over.
            QVERIFY(refreshed.ok() && *refreshed.value);
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last(), 1.0);
            // The same now that the document was built from is passed in, so the answer does not
            // move with the clock during the download.
            const NowAndNext shown = guide.nowAndNext(channel(QStringLiteral("1"), QStringLiteral("ch1")), now);
            QCOMPARE(shown.now->title, QStringLiteral("T1.0"));
            QCOMPARE(shown.next->title, QStringLiteral("T1.1"));
        }
        // One account gives one file, and nothing else under that prefix may stay behind.
        const QStringList files = QDir(env.supportDir).entryList({QStringLiteral("tiravond_guide_v1_*")});
        QCOMPARE(files.size(), 1);
        QFile stored(env.supportDir + QLatin1Char('/') + files.first());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains("T1.0")); // sealed, never plain

        GuideService next(profile, *env.store);
        // load() reads the stored file; nothing is refreshed in this session.
        QVERIFY(run(next.load()).ok());
        const IptvItem ch2 = channel(QStringLiteral("2"), QStringLiteral("ch2"));
        QCOMPARE(next.nowAndNext(ch2, now).now->title, QStringLiteral("T2.0"));
        // The whole channel comes back, numbers -3 to 4, including the three programmes that have
        // already ended.
        QCOMPARE(next.cachedSchedule(ch2).size(), 8);

        // Another account does not see it; sign-out drops it.
        GuideService other(IptvProfile{server.baseUrl(), QStringLiteral("v"), QStringLiteral("p")}, *env.store);
        // Only the user name differs. Having no stored guide is no error: load() succeeds and the
        // schedule is empty.
        QVERIFY(run(other.load()).ok());
        QVERIFY(other.cachedSchedule(ch2).isEmpty());
        QVERIFY(run(env.store->clear()).ok()); // sign-out
        QVERIFY(QDir(env.supportDir).entryList({QStringLiteral("tiravond_guide_v1_*")}).isEmpty());
    }

    // An export past the programme or byte limit ends the guide there: the whole programmes
    // before it are kept and stored, and the rest is never fetched (here it has no end).
    void xmltvGuidePastItsLimitsKeepsWhatCameFirst_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("programmes");
        // The other limit stays at its normal maximum in both rows, so just one of the two can end
        // the guide.
        QTest::newRow("programmes") << GuideService::kMostXmltvBytes << qint64(25);
        QTest::newRow("bytes") << qint64(40 * 1024) << GuideService::kMostXmltvProgrammes;
    }

    void xmltvGuidePastItsLimitsKeepsWhatCameFirst()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, programmes);
        TempStore env;
        TestHttpServer server;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto stamp = [](qint64 t) {
            return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss"))
                + QStringLiteral(" +0000");
        };
        // Counts the programmes made over all calls of the producer, so times run on from piece to
        // piece.
        qint64 sent = 0;
        QByteArray oneProgramme;
        server.route(QStringLiteral("/xmltv.php"), [&](const RecordedRequest &) {
            TestReply reply;
            reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/xml"));
            // Called again for more of the body. It does not return an empty piece, so the reply
            // goes on until the client closes the connection.
            reply.producer = [&]() -> QByteArray {
                QByteArray piece = sent == 0 ? QByteArray("<?xml version=\"1.0\"?><tv>") : QByteArray();
                for (int i = 0; i < 20; ++i, ++sent) {
                    // sent % 10 keeps the title at two characters and the times have a fixed
                    // width, so all programmes have the same size and the byte check below can
                    // divide by it.
                    oneProgramme = QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"ch\">"
                                                  "<title>T%3</title></programme>\n")
                                       .arg(stamp(now + sent * 60), stamp(now + (sent + 1) * 60))
                                       .arg(sent % 10)
                                       .toUtf8();
                    piece += oneProgramme;
                }
                return piece;
            };
            return reply;
        });
        const IptvProfile profile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")};
        qint64 kept = 0;
        {
            GuideService guide(profile, *env.store);
            GuideService::Limits limits;
            limits.xmltvBytes = bytes;
            limits.xmltvProgrammes = programmes;
            // Set before the refresh, which is to run under these limits.
            guide.setLimits(limits);
            const auto refreshed = run(guide.refreshFromXmltv());
            // Reaching a limit counts as success with a guide, unlike a document that is cut short
            // by the provider.
            QVERIFY(refreshed.ok() && *refreshed.value);
            // The number of programmes comes back through the pointer; the test compares that and
            // not the byte size.
            guide.storedGuideBytes(&kept);
        }
        // Pieces carry 20 programmes, so a limit of 25 falls inside the second one and must still
        // be met exactly. For bytes there is an upper bound only: a programme has 111 bytes and
        // 40960 / 111 leaves room for at most 369.
        if (programmes < GuideService::kMostXmltvProgrammes)
            QCOMPARE(kept, programmes);
        else
            QVERIFY2(kept > 0 && kept <= bytes / oneProgramme.size(), qPrintable(QString::number(kept)));
        // The reply has no end of its own, so the connection count falls to zero only if the
        // service gives up the download.
        QTRY_COMPARE(server.openConnections(), 0);
        GuideService next(profile, *env.store);
        QVERIFY(run(next.load()).ok());
        qint64 stored = 0;
        next.storedGuideBytes(&stored);
        // The next session finds as many programmes as the first one kept, so the shortened guide
        // was also stored in full.
        QCOMPARE(stored, kept);
    }

    // A listing reply read whole fails past its limit like an unreadable one: nothing is shown.
    void listingPastItsLimitGivesNone_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("expected");
        QTest::newRow("within the limit") << GuideService::kMostListingBytes << 30;
        // A row has about 70 bytes, so the thirty make some 2100, twice this limit. Half a JSON
        // text cannot be read, so the result is 0 and not the rows that would have fitted.
        QTest::newRow("past the limit") << qint64(1024) << 0;
    }

    void listingPastItsLimitGivesNone()
    {
        QFETCH(qint64, limit);
        QFETCH(int, expected);
        TempStore env;
        TestHttpServer server;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QByteArray rows = "{\"epg_listings\":[";
        for (int i = 0; i < 30; ++i)
            rows += QStringLiteral("%1{\"title\":\"P%2\",\"start_timestamp\":%3,\"stop_timestamp\":%4}")
                        .arg(i ? QStringLiteral(",") : QString())
                        .arg(i)
                        .arg(now - 86400 + i * 7200)
                        .arg(now - 86400 + (i + 1) * 7200)
                        .toUtf8();
        server.route(QStringLiteral("/player_api.php"), TestReply::json(rows + "]}"));
        GuideService guide(IptvProfile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, *env.store);
        GuideService::Limits limits;
        limits.listingBytes = limit;
        // The limit has to be in place before schedule() sends its request.
        guide.setLimits(limits);
        const auto schedule = run(guide.schedule(channel(QStringLiteral("3"))));
        // Holds in both rows: a reply that is too long gives an empty schedule, not a failed task.
        QVERIFY(schedule.ok());
        QCOMPARE(schedule.value->size(), expected);
    }

    void providerWithoutAGuideKeepsAnEmptyGuide_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Three ways of having no guide: an HTTP error, a body that is no XML, and one that breaks
        // off inside an attribute.
        QTest::newRow("not found") << 404 << QByteArray("no");
        QTest::newRow("not XML") << 200 << QByteArray("{\"error\":1}");
        QTest::newRow("cut short") << 200 << QByteArray("<tv><programme start=\"20261215180000\" stop=\"2026");
    }

    void providerWithoutAGuideKeepsAnEmptyGuide()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TempStore env;
        TestHttpServer server;
        server.route(QStringLiteral("/xmltv.php"), TestReply{status, {}, body});
        // The single listings stay reachable but empty, so the schedule asked for at the end gets
        // a valid answer with nothing in it.
        server.route(QStringLiteral("/player_api.php"), TestReply::json("[]"));
        GuideService guide(IptvProfile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, *env.store);
        const auto refreshed = run(guide.refreshFromXmltv());
        QVERIFY(refreshed.ok());
        // Success with the value false: the refresh ran and found no guide to take over, which a
        // caller must tell apart from an error.
        QVERIFY(!*refreshed.value);
        QVERIFY(guide.cachedSchedule(channel(QStringLiteral("1"), QStringLiteral("a"))).isEmpty());
        QVERIFY(QDir(env.supportDir).entryList({QStringLiteral("tiravond_guide_v1_*")}).isEmpty()); // no .tmp left
        // After the failed refresh the service must still answer from the listings.
        const auto schedule = run(guide.schedule(channel(QStringLiteral("1"))));
        QVERIFY(schedule.ok() && schedule.value->isEmpty());
    }
};

// Written by hand because this file has two test classes, and the QTEST macros make a main for
// one. Both share the one application object, whose event loop the network tests need.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestGuide guide;
    TestGuideService service;
    // A single "|" evaluates both sides, where "||" would skip one class after a failure in the
    // other. qExec returns 0 if all passed, so the result is 0 only if both classes did.
    return QTest::qExec(&guide, argc, argv) | QTest::qExec(&service, argc, argv);
}

#include "tst_guide.moc"
