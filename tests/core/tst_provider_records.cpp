/*
 * Feeds small JSON records to the functions that turn a provider's answers into channels, movies,
 * series and categories, and compares what comes out with plain text. Most tests are pairs in
 * which a _data slot fills a table and the slot of the same name parses each record, maps it and
 * compares. Record keeps a parsed object together with the parser it points into, and the
 * describe() overloads flatten whole results into one line. The category grouping test instead
 * runs a complete body through CatalogItemsAssembler, which has to be fed, finished and then
 * emptied with take(), in that order.
 */
#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/provider_records_p.h"

#include "support/test_util.h"

#include <simdjson.h>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// A parsed record kept alive with its parser.
struct Record {
    // Members are initialised in the order of their declaration, so parser must stay declared
    // before object: the initialiser of object already parses with it.
    explicit Record(const QByteArray &text) : object(json::asObject(json::parse(parser, text))) {}
    // simdjson's DOM objects point into memory of their parser. They become invalid when it is
    // destroyed or parses again, which is why each Record has a parser of its own.
    simdjson::dom::parser parser;
    simdjson::dom::object object;
};

// The details as one line: every field, so a table row shows the whole mapping.
QString describe(const TitleDetails &d)
{
    // An absent optional prints as "-", while an empty string prints as nothing, so the two stay
    // distinct in an expected line. The arg() calls with several strings fill all places in one
    // pass, so a percent sign in a plot is not taken for a place. The duration is held in
    // milliseconds and shown in seconds.
    return QStringLiteral("plot=%1|cast=%2|director=%3|genre=%4|year=%5|rating=%6|trailer=%7|poster=%8|backdrops=%9")
               .arg(d.plot, d.cast, d.director, d.genre, d.year(), d.rating, d.trailer,
                    d.poster.value_or(QStringLiteral("-")), d.backdrops.join(QLatin1Char(',')))
        + QStringLiteral("|duration=%1|ext=%2")
              .arg(d.duration ? QString::number(d.duration->count() / 1000) : QStringLiteral("-"),
                   d.containerExtension.value_or(QStringLiteral("-")));
}

// Prints seasons as key=name, then " | ", then the episodes. The separator is always there, so a
// reply without either gives " | ". A missing season shows as "?", and a missing episode number
// leaves nothing after the E. The info part is not included; seriesInfoFields() checks it with the
// other overload.
QString describe(const SeriesDetails &d)
{
    QStringList seasons;
    for (const SeasonInfo &season : d.seasons)
        seasons << season.key + QLatin1Char('=') + season.name;
    QStringList episodes;
    for (const SeriesEpisode &e : d.episodes) {
        episodes << QStringLiteral("%1:S%2E%3 %4 %5 '%6' %7")
                        .arg(e.id, e.season.value_or(QStringLiteral("?")), e.episodeNumber, e.title,
                             e.duration ? QString::number(e.duration->count() / 1000) + QLatin1Char('s') : QStringLiteral("-"),
                             e.plot,
                             e.thumbnail.value_or(QStringLiteral("-")));
    }
    return seasons.join(QLatin1Char(',')) + QStringLiteral(" | ") + episodes.join(QStringLiteral("; "));
}

} // namespace

// The record mappers on their own, as pure functions of parsed records. This test links the
// record library alone, without the HTTP client.
class TestProviderRecords : public QObject {
    Q_OBJECT
private slots:
    // Category ids match as text: ids that read as one number but are written differently name
    // different categories, and an id met again finds the group it found the first time.
    void groupsByCategoryIdText()
    {
        // "7" and "07" are separate keys on purpose, and "" has a name too, so a record falling
        // back to an empty id becomes visible.
        const CategoryMap categories{{"7", "Seven"},       {"07", "Oh seven"}, {"0", "Zero"},    {"65536", "Large"},
                                     {"123456", "Larger"}, {"", "Blank"},      {"x7", "Letters"}};
        // Numbers are compared by their text: 7 and 7.0 both find "7". ' 7' is not trimmed and
        // '00' is not reduced to '0', so both find nothing. A record without category_id is
        // treated like one with an empty id and lands in Blank. Known and unknown ids return at
        // the end, after others have been seen, to show that a repeated lookup gives the same
        // answer.
        const QByteArray body =
            q("[{'category_id':'7'},{'category_id':7},{'category_id':'07'},{'category_id':' 7'},"
              "{'category_id':'0'},{'category_id':'00'},{'category_id':65536},{'category_id':'65536'},"
              "{'category_id':123456},{'category_id':'8'},{'category_id':''},{'stream_id':1},"
              "{'category_id':'x7'},{'category_id':'07'},{'category_id':'7'},{'category_id':7.0},"
              "{'category_id':'8'},{'category_id':' 7'}]");
        // One entry for each record of the body, in the same order; "-" stands for no group.
        const QStringList expected{"Seven",   "Seven",    "Oh seven", "-",     "Zero",  "-",
                                   "Large",   "Large",    "Larger",   "-",     "Blank", "Blank",
                                   "Letters", "Oh seven", "Seven",    "Seven", "-",     "-"};
        for (const MediaKind kind : {MediaKind::movie, MediaKind::series}) {
            CatalogItemsAssembler assembler(
                kind, _rowMapper(kind, IptvProfile{}, categories), {}, 1000);
            // A fresh copy for each kind. The reserve() below detaches it from body, so whatever
            // happens to the buffer cannot reach the second round.
            QByteArray piece = body;
            // simdjson may read up to SIMDJSON_PADDING bytes past the end of the text, so that
            // much memory has to be allocated behind it.
            piece.reserve(piece.size() + 1 + qsizetype(simdjson::SIMDJSON_PADDING));
            // feed() gets the length of the text and the full usable size of the buffer. The array
            // is already unshared, so data() does not move it while the free space is being worked
            // out.
            assembler.feed(piece.data(), std::size_t(piece.size()),
                           std::size_t(piece.size() + piece.data_ptr().freeSpaceAtEnd()));
            assembler.finish();
            const CatalogPtr catalog = assembler.take();
            QStringList groups;
            // The comparison relies on rows keeping the order of the records in the body.
            for (CompactCatalog::Row row = 0; row < catalog->size(); ++row)
                groups << catalog->item(row).group.value_or(QStringLiteral("-"));
            QCOMPARE(groups, expected);
        }
    }

    // Each row gives a server address and a movie record. Several keys can hold the picture, so
    // rows also check which one wins and when the next one is tried.
    void vodImageUrl_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("expected"); // "<none>" for no image
        QTest::newRow("icon as is") << "http://h:8080" << q("{'stream_icon':' http://i/x.jpg '}") << "http://i/x.jpg";
        // The word "null" as text counts as no picture, so cover is used. The slash ending the
        // server address is not doubled.
        QTest::newRow("null text skipped") << "http://h:8080/" << q("{'stream_icon':'null','cover':'/c/x.jpg'}")
                                           << "http://h:8080/c/x.jpg";
        // A path starting with a slash is resolved against the host: both /base/ and the query are
        // dropped.
        QTest::newRow("path replaces path and query") << "http://h:8080/base/?q=1" << q("{'poster':'/p.jpg'}") << "http://h:8080/p.jpg";
        // Only the scheme is taken from the server here; the host comes from the picture's
        // address.
        QTest::newRow("scheme-relative") << "https://h" << q("{'movie_image':'//cdn/x.jpg'}") << "https://cdn/x.jpg";
        // The record lists image before cover_big, yet cover_big wins: the mapper's own order of
        // keys decides, not the order in the record.
        QTest::newRow("order of keys") << "http://h"
                                       << q("{'image':'http://i/i.jpg','cover_big':'http://i/cb.jpg','stream_icon':''}")
                                       << "http://i/cb.jpg";
        QTest::newRow("none") << "http://h" << q("{'stream_icon':null,'cover':'  ','image':'null'}") << "<none>";
        // The port is above 65535, so the server is no valid address and the path has nothing to
        // be resolved against.
        QTest::newRow("unparsable server") << "http://h:99999999" << q("{'cover':'/c.jpg'}") << "<none>";
        // Only web addresses are pictures; the next key may still give one.
        QTest::newRow("local file, then the web")
            << "http://h" << q("{'stream_icon':'file:///home/me/photo.jpg','cover':'https://i/c.jpg'}") << "https://i/c.jpg";
        QTest::newRow("resource and data") << "http://h"
                                           << q("{'stream_icon':'qrc:/Tiravond/Style/assets/brand/tiravond_tv_logo.png',"
                                                "'cover':'data:image/png;base64,iVBORw0KGgo='}")
                                           << "<none>";
        // A bare file name is not resolved against the server, unlike a path with a leading slash.
        QTest::newRow("a name alone") << "http://h" << q("{'cover':'cover.jpg'}") << "<none>";
        // Resolving would give a file address, so the web address rule has to hold for the
        // resolved result too.
        QTest::newRow("path on a server that is no web address") << "file:///srv" << q("{'cover':'/c.jpg'}") << "<none>";
    }

    // A channel's logo and a series' cover are kept only when they are web addresses.
    void webImagesOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // "<none>" for no image
        QTest::newRow("http") << "http://i.test/logo.png" << "http://i.test/logo.png";
        // The scheme is matched in any case, but the address is kept as written apart from the
        // outer blanks: neither the capitals nor the %20 change.
        QTest::newRow("https, capitals, blanks") << " HTTPS://i.test/a%20b.png " << "HTTPS://i.test/a%20b.png";
        QTest::newRow("file") << "file:///etc/passwd" << "<none>";
        QTest::newRow("file in capitals") << "FILE:///home/me/photo.jpg" << "<none>";
        QTest::newRow("qrc") << "qrc:/Tiravond/Style/assets/brand/tiravond_tv_logo.png" << "<none>";
        QTest::newRow("resource path") << ":/Tiravond/Style/assets/brand/tiravond_tv_logo.png" << "<none>";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << "<none>";
        QTest::newRow("image provider") << "image://provider/x" << "<none>";
        QTest::newRow("ftp") << "ftp://i.test/logo.png" << "<none>";
        // With three slashes the host is empty and everything after it is path. The scheme alone
        // does not make an address acceptable; it needs a host as well.
        QTest::newRow("no host") << "http:///etc/passwd" << "<none>";
        QTest::newRow("scheme alone") << "https://" << "<none>";
        QTest::newRow("one slash") << "http:/i.test/logo.png" << "<none>";
    }

    // Sends the same address through the mappers for channels, series and movies, so all three
    // must agree on what counts as a web picture.
    void webImagesOnly()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const QByteArray value = address.toUtf8();
        // The address replaces the @ inside a JSON string without any escaping, so a new row must
        // not contain quotes or backslashes.
        const Record live(q("{'stream_id':1,'stream_icon':'@'}").replace('@', value));
        const Record series(q("{'series_id':1,'cover':'@'}").replace('@', value));
        const Record movie(q("{'stream_id':1,'movie_image':'@'}").replace('@', value));
        const IptvProfile profile{QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p")};
        QCOMPARE(_liveItem(live.object, profile, {}).logoUrl.value_or(QStringLiteral("<none>")), expected);
        QCOMPARE(_seriesItem(series.object, {}).logoUrl.value_or(QStringLiteral("<none>")), expected);
        QCOMPARE(_vodImageUrl(movie.object, profile).value_or(QStringLiteral("<none>")), expected);
    }

    void vodImageUrl()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, record);
        QFETCH(QString, expected);
        const Record parsed(record);
        const auto image = _vodImageUrl(
            parsed.object, IptvProfile{server, QStringLiteral("u"), QStringLiteral("p")});
        QCOMPARE(image.value_or(QStringLiteral("<none>")), expected);
    }

    // archiveDays is 0 for a channel without an archive and lies between 1 and 365 in the rows
    // that have one.
    void liveGuideFields_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("guideId"); // "<none>" when absent
        QTest::addColumn<int>("archiveDays");
        QTest::newRow("numbers") << q(
            "{'stream_id':1,'epg_channel_id':'bbc1.uk','tv_archive':1,'tv_archive_duration':7}")
                                 << "bbc1.uk" << 7;
        // Both numbers may arrive as text, with blanks around them, and the guide id is trimmed
        // too.
        QTest::newRow("numbers as text") << q(
            "{'stream_id':1,'epg_channel_id':' a.b ','tv_archive':'1','tv_archive_duration':' 3 '}")
                                         << "a.b" << 3;
        // The flag decides: with tv_archive 0 the 5 days are ignored.
        QTest::newRow("no archive keeps no days")
            << q("{'stream_id':1,'tv_archive':0,'tv_archive_duration':5}") << "<none>" << 0;
        // An archive of unknown length counts as one day, so it does not look like a channel
        // without one. The unusable duration below ends the same way.
        QTest::newRow("archive without duration") << q("{'stream_id':1,'tv_archive':1}") << "<none>" << 1;
        QTest::newRow("null guide id") << q("{'stream_id':1,'epg_channel_id':null,'tv_archive':null}") << "<none>" << 0;
        QTest::newRow("empty guide id") << q("{'stream_id':1,'epg_channel_id':'  '}") << "<none>" << 0;
        QTest::newRow("numeric guide id") << q("{'stream_id':1,'epg_channel_id':42}") << "42" << 0;
        // Objects and arrays in place of plain values are read as absent; the [1] does not switch
        // the archive on.
        QTest::newRow("wrong shapes") << q(
            "{'stream_id':1,'epg_channel_id':{},'tv_archive':[1],'tv_archive_duration':'x'}")
                                      << "<none>" << 0;
        QTest::newRow("unusable duration")
            << q("{'stream_id':1,'tv_archive':'1','tv_archive_duration':'soon'}") << "<none>" << 1;
        // 99999 days are cut to the upper limit of 365.
        QTest::newRow("absurd duration") << q("{'stream_id':1,'tv_archive':1,'tv_archive_duration':99999}") << "<none>"
                                         << 365;
    }

    // The profile only has to be complete enough to build an item; the category map is empty
    // because groups play no part here.
    void liveGuideFields()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, guideId);
        QFETCH(int, archiveDays);
        const Record parsed(record);
        const IptvItem item = _liveItem(
            parsed.object, IptvProfile{QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p")}, {});
        QCOMPARE(item.epgChannelId.value_or(QStringLiteral("<none>")), guideId);
        QCOMPARE(item.archiveDays, archiveDays);
    }

    // The provider's channel number, as it stands: a number or text; anything else is no number.
    void liveChannelNumber_data()
    {
        // The number is text, not an integer, because values such as 101A and 007 must survive
        // unchanged.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("number"); // "<none>" when absent
        QTest::newRow("number") << q("{'stream_id':5,'num':7}") << "7";
        QTest::newRow("text, trimmed") << q("{'stream_id':5,'num':' 101A '}") << "101A";
        QTest::newRow("leading zeros kept") << q("{'stream_id':5,'num':'007'}") << "007";
        // A double without a fraction loses its ".0", so 12.0 reads the same as 12.
        QTest::newRow("whole double") << q("{'stream_id':5,'num':12.0}") << "12";
        QTest::newRow("absent") << q("{'stream_id':5}") << "<none>";
        QTest::newRow("null") << q("{'stream_id':5,'num':null}") << "<none>";
        QTest::newRow("blank") << q("{'stream_id':5,'num':'  '}") << "<none>";
        QTest::newRow("boolean") << q("{'stream_id':5,'num':true}") << "<none>";
        QTest::newRow("object") << q("{'stream_id':5,'num':{'n':1}}") << "<none>";
        QTest::newRow("array") << q("{'stream_id':5,'num':[3]}") << "<none>";
    }

    void liveChannelNumber()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, number);
        const Record parsed(record);
        const IptvItem item = _liveItem(
            parsed.object, IptvProfile{QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p")}, {});
        QCOMPARE(item.channelNumber.value_or(QStringLiteral("<none>")), number);
        // The stream id still names the channel and its address, whatever the number.
        QCOMPARE(item.id, QStringLiteral("5"));
        // The address is made of server, user, password and stream id. The record in each row has
        // stream_id 5, so a number such as 7 leaking into the address would fail here.
        QCOMPARE(item.streamUrl, std::optional<QString>(QStringLiteral("http://h/live/u/p/5.ts")));
    }

    // The category list as JSON text; what a body's character set does to it is the client's
    // business (see the refresh tests).
    void categoryMap_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // "id=name;..." sorted by id
        QTest::newRow("utf-8 name") << QByteArray("[{\"category_id\":1,\"category_name\":\"Caf\xC3\xA9\"}]") << "1=Caf\u00e9";
        // Text that is not JSON gives an empty map rather than an exception, as do an empty body
        // and a single object in place of the list.
        QTest::newRow("not json") << QByteArray("<html>") << "";
        QTest::newRow("no text") << QByteArray() << "";
        QTest::newRow("object") << q("{'category_id':1,'category_name':'x'}") << "";
        // Entries lacking an id or a name are skipped, as is the bare 3, without losing the rest.
        // The name 44 becomes text. '5' and 5 are the same key, and the later name "b" replaces
        // "a".
        QTest::newRow("skips incomplete")
            << q("[{'category_id':1},{'category_id':null,'category_name':'n'},{'category_id':2,'category_name':null},"
                 "3,{'category_id':4,'category_name':44},{'category_id':'5','category_name':'a'},{'category_id':5,'category_name':'b'}]")
            << "4=44;5=b";
    }

    void categoryMap()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const CategoryMap map = _categoryMap(json);
        QStringList pairs;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            pairs << it.key() + QLatin1Char('=') + it.value();
        // Sorted so that the comparison does not depend on the order in which the map is walked.
        pairs.sort();
        QCOMPARE(pairs.join(QLatin1Char(';')), expected);
    }
    // Movie information replies as providers send them.
    void movieDetails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // What a reply without any usable field gives. The ext field must stay last, because one
        // row below cuts off its "-" and appends another value.
        const QString none = QStringLiteral(
            "plot=|cast=|director=|genre=|year=|rating=|trailer=|poster=-|backdrops=|duration=-|ext=-");
        // Both durations are given and disagree: duration_secs wins with 5400 over the clock
        // text's 3600. The null and the file address are dropped from the backdrops, and the order
        // of the others is kept.
        QTest::newRow("full, first names") << q(
            "{'info':{'plot':' A plot. ','cast':'A, B','director':'D','genre':'Drama','releasedate':'2019-03-01',"
            "'rating':7.5,'youtube_trailer':'abc_12-3','movie_image':'http://i.test/p.jpg',"
            "'backdrop_path':['http://i.test/b1.jpg',null,'file:///etc/x','http://i.test/b2.jpg'],"
            "'duration_secs':5400,'duration':'01:00:00'},"
            "'movie_data':{'stream_id':1,'container_extension':'mkv'}}")
            << "plot=A plot.|cast=A, B|director=D|genre=Drama|year=2019|rating=7.5|trailer=abc_12-3|"
               "poster=http://i.test/p.jpg|backdrops=http://i.test/b1.jpg,http://i.test/b2.jpg|duration=5400|ext=mkv";
        // The other names for the same fields. 01:32:05 is 3600 + 1920 + 5 = 5525 seconds, and a
        // single backdrop may come as a string instead of a list.
        QTest::newRow("second names") << q(
            "{'info':{'description':'Told.','actors':'X','release_date':'2001','duration':'01:32:05',"
            "'cover_big':'https://i.test/c.jpg','backdrop_path':'https://i.test/one.jpg'},"
            "'movie_data':{'container_extension':null}}")
            << "plot=Told.|cast=X|director=|genre=|year=2001|rating=|trailer=|poster=https://i.test/c.jpg|"
               "backdrops=https://i.test/one.jpg|duration=5525|ext=-";
        // Empty text and zero seconds count as absent, so the next source is tried: 45:10 is read
        // as minutes and seconds, 2710 in all.
        QTest::newRow("empty plot falls to description, zero seconds to the text")
            << q("{'info':{'plot':'','description':'D.','duration_secs':'0','duration':'45:10'}}")
            << "plot=D.|cast=|director=|genre=|year=|rating=|trailer=|poster=-|backdrops=|duration=2710|ext=-";
        // An empty array in place of info must not stop movie_data from being read.
        QTest::newRow("info is an empty array") << q("{'info':[],'movie_data':{'container_extension':'mp4'}}")
                                                << none.chopped(1) + QStringLiteral("mp4");
        QTest::newRow("nulls and odd types") << q(
            "{'info':{'plot':null,'cast':{},'genre':[],'backdrop_path':[null,5,''],'duration':'abc',"
            "'duration_secs':null,'movie_image':'javascript:x'},'movie_data':[]}")
            << none;
        // 75 minutes are out of range, so the text is refused as a whole instead of being carried
        // over into the hours.
        QTest::newRow("bad clock text") << q("{'info':{'duration':'1:75:00'}}") << none;
        QTest::newRow("not an object") << q("[{'info':{'plot':'x'}}]") << none;
        QTest::newRow("no info") << q("{}") << none;
    }

    void movieDetails()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        // The result is described while parser is still alive, so nothing here depends on the
        // details outliving the parsed reply.
        simdjson::dom::parser parser;
        QCOMPARE(describe(_movieDetailsOf(json::parse(parser, reply))), expected);
    }

    // Series information: seasons from the list or the episodes, episodes in three shapes.
    void seriesDetails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // Seasons keep the order of the list, 2 before 1, and Specials is left out because no
        // episode belongs to season 0. The key '02' and the season_number 2 meet as the same
        // season, "2". 00:42:00 gives 2520 seconds.
        QTest::newRow("keyed by season, list of seasons") << q(
            "{'seasons':[{'season_number':0,'name':'Specials'},{'season_number':2,'name':'Second'},"
            "{'season_number':'1','name':'First'}],"
            "'episodes':{'1':[{'id':'11','episode_num':1,'title':'Pilot',"
            "'info':{'duration_secs':1500,'plot':'Start.','movie_image':'http://i.test/e.jpg'}}],"
            "'02':[{'id':'21','episode_num':'1','title':'Back','info':{'duration':'00:42:00'}}]}}")
            << "2=Second,1=First | 11:S1E1 Pilot 1500s 'Start.' http://i.test/e.jpg; 21:S2E1 Back 2520s '' -";
        // Without a list the seasons come from the episodes and have empty names. B stands in the
        // second inner array, but its own season field 3 counts. The entry without an id is left
        // out.
        QTest::newRow("array of seasons, no list") << q(
            "{'episodes':[[{'id':1,'episode_num':1,'title':'A'}],[{'id':2,'episode_num':1,'title':'B','season':3},"
            "{'episode_num':2,'title':'no id'}]],'info':[]}")
            << "1=,3= | 1:S1E1 A - '' -; 2:S3E1 B - '' -";
        // Y names no season and goes to 1, and its missing number leaves "S1E". Seasons appear in
        // the order in which the episodes bring them up.
        QTest::newRow("flat array of episodes") << q(
            "{'episodes':[{'id':5,'episode_num':1,'season':2,'title':'X','info':[]},{'id':6,'title':'Y'}]}")
            << "2=,1= | 5:S2E1 X - '' -; 6:S1E Y - '' -";
        // A listed season without episodes is not shown, so nothing remains but the separator.
        QTest::newRow("seasons listed, episodes missing") << q("{'seasons':[{'season_number':1}],'info':{}}")
                                                          << " | ";
        QTest::newRow("episodes null") << q("{'episodes':null}") << " | ";
    }

    void seriesDetails()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        simdjson::dom::parser parser;
        const IptvProfile profile{QStringLiteral("http://p.test/"), QStringLiteral("u"), QStringLiteral("p")};
        QCOMPARE(describe(_seriesDetailsOf(json::parse(parser, reply), profile)), expected);
    }

    // Covers the part of the reply that describe(SeriesDetails) leaves out. episode_run_time is in
    // minutes: 44 becomes 2640 seconds. The year is cut from releaseDate, a third spelling next to
    // the two in the movie rows. The pictures are full addresses, so an empty profile is enough.
    void seriesInfoFields()
    {
        simdjson::dom::parser parser;
        const SeriesDetails details = _seriesDetailsOf(
            json::parse(parser, q("{'info':{'name':'S','cover':'http://i.test/c.jpg','plot':'P','cast':'C',"
                                  "'genre':'G','rating':'8','releaseDate':'2015-01-02','episode_run_time':'44',"
                                  "'backdrop_path':['http://i.test/b.jpg'],'youtube_trailer':'t1'}}")),
            IptvProfile{});
        QCOMPARE(describe(details.info), "plot=P|cast=C|director=|genre=G|year=2015|rating=8|trailer=t1|"
                                         "poster=http://i.test/c.jpg|backdrops=http://i.test/b.jpg|duration=2640|ext=-");
    }
};

QTEST_GUILESS_MAIN(TestProviderRecords)
#include "tst_provider_records.moc"
