/*
 * Checks how a provider's JSON replies about a series or a movie become episodes and subtitle
 * tracks. The subtitle reader is called directly on small records, while the repository tests run
 * against a local HTTP server whose reply for the API path is set before the call. Results are
 * flattened to text, one string per episode or track list, so a single comparison covers fields,
 * order and omissions. Failures are checked by the type or the text of the error the outcome
 * holds.
 */
#include "core/iptv_repository.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/subtitle_tracks_p.h"

#include "support/test_http_server.h"
#include "support/test_util.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Series and movie requests share this path and differ in their action parameter, so one route
// serves both.
const QString kApi = QStringLiteral("/player_api.php");

// Gives "label=url" pairs joined by semicolons in list order. An empty list gives an empty string,
// which is how the rows below say "no tracks".
QString describeTracks(const QList<SubtitleTrack> &tracks)
{
    QStringList parts;
    for (const SubtitleTrack &track : tracks)
        parts << track.label + QLatin1Char('=') + track.url;
    return parts.join(QLatin1Char(';'));
}

// The parsed element points into memory the local parser owns, so the tracks must be built before
// this returns; the element itself must not be handed out.
QList<SubtitleTrack> tracksOf(const QByteArray &json, bool deep)
{
    simdjson::dom::parser parser;
    const json::Element value = json::parse(parser, json);
    return deep ? _subtitleTracksDeep(value) : _subtitleTracks(value);
}

QString describeEpisode(const SeriesEpisode &episode)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(episode.id, episode.title, episode.streamUrl, episode.season.value_or(QStringLiteral("<none>")),
             episode.episodeNumber, describeTracks(episode.subtitles));
}

} // namespace

// Qt Test runs a slot once for each row its "_data" partner adds. The network tests build their
// own server and repository, so no state passes from one to the next.
class TestSeriesInfo : public QObject {
    Q_OBJECT
private slots:
    void subtitleTracks_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("expected");
        // Plain text splits at commas and bars, and each track is labelled with the key it came
        // from. The repeated a.srt is dropped, so three pieces give two tracks.
        QTest::newRow("text list with repeat") << q("{'subtitles':'http://s/a.srt, http://s/b.vtt|http://s/a.srt'}") << false
                                               << "subtitles=http://s/a.srt;subtitles=http://s/b.vtt";
        // A line feed splits too. The text gives an empty piece, the URL, and two blank pieces, of
        // which one track remains.
        QTest::newRow("line feeds, blanks dropped") << q("{'cc':'\\nhttp://s/a.srt\\n \\n'}") << false << "cc=http://s/a.srt";
        // An entry is labelled by its language, trimmed; without one it is numbered, so the second
        // becomes "Subtitle 2". A bare string takes the key's name instead, and the number and the
        // null add nothing.
        QTest::newRow("array entries") << q("{'subtitle':[{'lang':'en','url':'http://s/en.srt'},{'file':'http://s/x.srt'},"
                                            "{'language':' fr ','src':' http://s/fr.srt '},'http://s/plain.srt',5,null]}")
                                       << false
                                       << "en=http://s/en.srt;Subtitle 2=http://s/x.srt;fr=http://s/fr.srt;subtitle=http://s/plain.srt";
        QTest::newRow("unnamed array entry is Subtitle 1") << q("{'subtitles':[{'url':'http://s/a.srt'}]}") << false
                                                           << "Subtitle 1=http://s/a.srt";
        // In an object of entries, the member's key is the label unless the entry names itself: x
        // keeps its key, y becomes "Named". An empty label does not fall back to the key, so z,
        // the fourth, becomes "Subtitle 4".
        QTest::newRow("object entries") << q("{'subtitles_url':{'de':'http://s/de.srt','x':{'path':'http://s/x.srt'},"
                                             "'y':{'name':'Named','subtitle':'http://s/y.srt'},'z':{'label':'','url':'http://s/z.srt'}}}")
                                        << false << "de=http://s/de.srt;x=http://s/x.srt;Named=http://s/y.srt;Subtitle 4=http://s/z.srt";
        // Covers a word that is no URL, the text 'null', an entry with no URL, an empty one, a
        // JSON null and blanks. None may leave a track behind.
        QTest::newRow("rejected urls") << q("{'subtitleUrl':'nodot','subtitlesUrl':[{'url':'null'},{'lang':'en'},{'url':''}],"
                                            "'closed_captions':{'a':null,'b':'  '}}")
                                       << false << "";
        QTest::newRow("other values add nothing") << q("{'subtitle':5,'subtitles':true,'cc':null}") << false << "";
        // Tracks come in the reader's own order of keys, not the record's: cc is written first
        // here but read last.
        QTest::newRow("key order") << q("{'cc':'http://s/cc.srt','subtitle':'http://s/s.srt'}") << false
                                   << "subtitle=http://s/s.srt;cc=http://s/cc.srt";
        QTest::newRow("not an object") << q("['http://s/a.srt']") << true << "";
        // The deep reader takes the record itself, then info, then episode_data, and drops URLs
        // already seen in an earlier group. Numbering starts again in each list, hence two tracks
        // called "Subtitle 1". A group that is text, as movie_data is here, is skipped.
        QTest::newRow("deep groups and repeats")
            << q("{'subtitles':[{'url':'http://s/top.srt'}],'info':{'subtitles':[{'url':'http://s/info.srt'},{'url':'http://s/top.srt'}]},"
                 "'movie_data':'ignored','episode_data':{'cc':'http://s/ep.srt'}}")
            << true << "Subtitle 1=http://s/top.srt;Subtitle 1=http://s/info.srt;cc=http://s/ep.srt";
        QTest::newRow("shallow ignores info") << q("{'info':{'subtitles':'http://s/i.srt'}}") << false << "";
    }

    void subtitleTracks()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, deep);
        QFETCH(QString, expected);
        QCOMPARE(describeTracks(tracksOf(record, deep)), expected);
    }

    // Covers the fallbacks for each episode field in one reply. Seasons keep the order of the
    // reply, so season 2 stays ahead of season 1.
    void episodes()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(q(
            "{'info':{'name':'Show'},'episodes':{"
            " '2':[{'id':'201','title':' Second one ','container_extension':'mkv','episode_num':1},"
            "      {'episode_id':202,'name':'By name','direct_source':'  http://d/202.mp4 '}],"
            " '1':[{'stream_id':101,'episode_num':3,'direct_source':'   '},"
            "      {'title':'no identifier'},"
            "      'not an object',"
            "      {'id':102,'title':'','subtitles':'http://s/102.srt','info':{'cc':'http://s/102cc.srt'}},"
            "      {'id':103}],"
            " 'x':'not an array'}}")));
        NetworkIptvRepository repository;
        // The trailing slash must not double up in the built stream URLs, and the blank in the
        // password must be escaped there as %20.
        IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pa ss")};
        const auto outcome = run(repository.seriesEpisodes(profile, QStringLiteral("7 b")));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        const QString built = server.baseUrl() + QStringLiteral("/series/user/pa%20ss/");
        QStringList got;
        for (const SeriesEpisode &episode : *outcome.value)
            got << describeEpisode(episode);
        // Three things leave no episode: the entry without an identifier, the bare text, and
        // season x, which is no array. An absent title becomes "Episode 3" from the number, or
        // "Episode" without one, but a title that is present and empty stays empty, as for 102. A
        // blank direct_source counts as absent, so 101 gets a built URL, with mp4 where no
        // extension is given.
        const QStringList expected{
            QStringLiteral("201|Second one|") + built + QStringLiteral("201.mkv|2|1|"),
            QStringLiteral("202|By name|http://d/202.mp4|2||"),
            QStringLiteral("101|Episode 3|") + built + QStringLiteral("101.mp4|1|3|"),
            QStringLiteral("102||") + built + QStringLiteral("102.mp4|1||subtitles=http://s/102.srt;cc=http://s/102cc.srt"),
            QStringLiteral("103|Episode|") + built + QStringLiteral("103.mp4|1||"),
        };
        QCOMPARE(got, expected);
        QCOMPARE(server.requests().size(), 1);
        // In the query a blank is written as a plus sign, unlike the %20 in the stream path.
        QVERIFY(server.requests()[0].target.endsWith("&action=get_series_info&series_id=7+b"));
    }

    void episodeOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // episode count or the failure
        QTest::newRow("404") << 404 << q("{}") << "Series unavailable";
        // A reply that parses but is not an object is a success with no episodes, not a failure.
        QTest::newRow("json array") << 200 << q("[{'episodes':{}}]") << "0";
        // Seasons may also come as an array of arrays. The text beside the first season is
        // skipped, leaving one episode.
        QTest::newRow("episodes as an array of seasons") << 200 << q("{'episodes':[[{'id':1}],'x']}") << "1";
        QTest::newRow("no episodes") << 200 << q("{'info':{}}") << "0";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "Invalid JSON: ";
        // The byte E9 followed by a quote is not valid UTF-8. The whole reply fails; the title is
        // not patched up.
        QTest::newRow("bad utf-8") << 200 << QByteArray("{\"episodes\":{\"1\":[{\"id\":1,\"title\":\"\xE9\"}]}}") << "Invalid utf-8 text";
    }

    void episodeOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestHttpServer server;
        server.route(kApi, TestReply::json(body, status));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.seriesEpisodes(IptvProfile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")},
                                                           QStringLiteral("1")));
        const QString actual = outcome.ok() ? QString::number(outcome.value->size()) : describe(outcome.error);
        // An expected text ending in ": " is matched as a prefix only, since what follows is the
        // parser's own wording.
        QCOMPARE(expected.endsWith(QStringLiteral(": ")) ? actual.left(expected.size()) : actual, expected);
    }

    // Every reply the client reads whole fails plainly once it passes the client's limit, and
    // the rest of it is not fetched; the streamed item list is not read whole and has no cap.
    void wholeRepliesPastTheLimitFail_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("sign-in") << "sign-in";
        QTest::newRow("categories") << "categories";
        QTest::newRow("series information") << "series";
        QTest::newRow("movie information") << "movie";
    }

    // Runs each call against a body that never ends, so a call can finish only by giving up.
    void wholeRepliesPastTheLimitFail()
    {
        QFETCH(QString, call);
        constexpr qint64 limit = 16 * 1024;
        TestHttpServer server;
        server.route(kApi, [](const RecordedRequest &) {
            TestReply reply;
            reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
            reply.chunkedEncoding = true; // no length to refuse it by: only what arrives tells
            // Blanks are legal before a JSON value, so nothing but the size can be at fault. Four
            // pieces make exactly 16384 bytes, the limit; the fifth goes past it.
            reply.producer = [] { return QByteArray(4096, ' '); };
            return reply;
        });
        NetworkIptvRepository repository;
        repository.httpClient().setWholeBodyLimit(limit);
        const IptvProfile profile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")};
        std::exception_ptr error;
        if (call == QLatin1String("sign-in"))
            error = run(repository.authenticateAccount(profile)).error;
        else if (call == QLatin1String("categories"))
            error = run(repository.refreshLive(profile)).error;
        else if (call == QLatin1String("series"))
            error = run(repository.seriesEpisodes(profile, QStringLiteral("7"))).error;
        else
            error = run(repository.movieSubtitles(profile, QStringLiteral("7"))).error;
        // The calls return outcomes of different types, so the bare error is put in a common one
        // to make errorAs() usable for them all.
        Outcome<bool> outcome;
        outcome.error = error;
        // Sign-in reports the excess as a network exception carrying a name in its message; the
        // other calls let the HTTP failure through unchanged.
        if (call == QLatin1String("sign-in")) {
            const auto failure = outcome.errorAs<IptvNetworkException>();
            QVERIFY2(failure, qPrintable(describe(error)));
            QCOMPARE(failure->message(), QStringLiteral("ResponseTooLargeException"));
        } else {
            const auto failure = outcome.errorAs<HttpFailure>();
            QVERIFY2(failure, qPrintable(describe(error)));
            QCOMPARE(failure->kind(), HttpFailure::Kind::TooLarge);
        }
        // One request shows that the failure is not retried.
        QCOMPARE(server.requestsFor(kApi).size(), 1);
        // The server learns of the closed connection a little later, hence the wait. As the body
        // has no end, zero open connections means the client dropped the transfer.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    void movieSubtitles_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // tracks or the failure
        QTest::newRow("under info") << 200 << q("{'info':{'subtitles':[{'lang':'en','url':'http://s/en.srt'}]},'movie_data':{}}")
                                    << "en=http://s/en.srt";
        // A 404 is a success without tracks here, although its body holds one; the same status
        // fails the episode call.
        QTest::newRow("404 yields nothing") << 404 << q("{'subtitles':'http://s/a.srt'}") << "";
        QTest::newRow("json array") << 200 << q("[{'subtitles':'http://s/a.srt'}]") << "";
        QTest::newRow("not json") << 200 << QByteArray("oops") << "Invalid JSON: ";
    }

    void movieSubtitles()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestHttpServer server;
        server.route(kApi, TestReply::json(body, status));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.movieSubtitles(IptvProfile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")},
                                                           QStringLiteral("9 9")));
        // No tracks and an empty expected text compare equal, while a failure shows its
        // description and so can't pass for an empty list.
        const QString actual = outcome.ok() ? describeTracks(*outcome.value) : describe(outcome.error);
        QCOMPARE(expected.endsWith(QStringLiteral(": ")) ? actual.left(expected.size()) : actual, expected);
        QVERIFY(server.requests()[0].target.endsWith("&action=get_vod_info&vod_id=9+9"));
    }

    // A charset no decoder knows reads as ISO-8859-1 for episodes and movie subtitles alike,
    // and odd field types in an episode read as text or absent.
    void unknownCharsetAndOddTypes()
    {
        TestHttpServer server;
        // The object given as id is passed over for episode_id, 12. In the second entry the array
        // is no title, so the number 404 is used as text, and the object given as extension leaves
        // the default mp4.
        TestReply episodes = TestReply::json(
            "{\"episodes\":{\"1\":[{\"id\":{\"x\":1},\"episode_id\":12,\"title\":\"Caf\xE9\",\"episode_num\":3},"
            "{\"id\":13,\"title\":[1],\"name\":404,\"container_extension\":{}}]}}");
        // Replaces the whole header list, so this is the only Content-Type sent.
        episodes.headers = {{"Content-Type", "application/json; charset=x-provider-latin"}};
        server.route(kApi, [&](const RecordedRequest &request) {
            // Both calls reach the same route; the action in the query decides which reply they
            // get.
            if (request.target.contains("get_series_info"))
                return episodes;
            // The letter after E7 is written as an escape because a plain "a" would be read as a
            // further hex digit of it.
            TestReply subtitles = TestReply::json("{\"info\":{\"subtitles\":[{\"lang\":\"Fran\xE7\x61is\",\"url\":\"http://s/f.srt\"}]}}");
            subtitles.headers = {{"Content-Type", "text/json; charset=\"unknown-8\""}};
            return subtitles;
        });
        NetworkIptvRepository repository;
        const IptvProfile profile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")};
        const auto series = run(repository.seriesEpisodes(profile, QStringLiteral("1")));
        QVERIFY2(series.ok(), qPrintable(describe(series.error)));
        QStringList got;
        for (const SeriesEpisode &episode : *series.value)
            got << describeEpisode(episode);
        const QString base = server.baseUrl();
        QCOMPARE(got, (QStringList{"12|Caf\u00e9|" + base + "/series/u/p/12.mp4|1|3|",
                                   "13|404|" + base + "/series/u/p/13.mp4|1||"}));
        const auto subtitles = run(repository.movieSubtitles(profile, QStringLiteral("9")));
        QVERIFY2(subtitles.ok(), qPrintable(describe(subtitles.error)));
        QCOMPARE(describeTracks(*subtitles.value), QStringLiteral("Fran\u00e7ais=http://s/f.srt"));
    }

    // One limit governs both information calls. The reply's head is held back 600 ms against a
    // limit of 150 ms, and running out of time must surface as a failure, not as an empty result.
    void informationTimeLimit()
    {
        TestHttpServer server;
        TestReply slow = TestReply::json(q("{'episodes':{}}"));
        slow.headDelayMs = 600;
        server.route(kApi, slow);
        RepositoryLimits limits;
        limits.information = Millis(150);
        NetworkIptvRepository repository(limits);
        const IptvProfile profile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")};
        const auto episodes = run(repository.seriesEpisodes(profile, QStringLiteral("1"))).errorAs<HttpFailure>();
        QVERIFY(episodes && episodes->kind() == HttpFailure::Kind::Timeout);
        const auto subtitles = run(repository.movieSubtitles(profile, QStringLiteral("1"))).errorAs<HttpFailure>();
        QVERIFY(subtitles && subtitles->kind() == HttpFailure::Kind::Timeout);
    }
};

// Supplies main() with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestSeriesInfo)
#include "tst_series_info.moc"
