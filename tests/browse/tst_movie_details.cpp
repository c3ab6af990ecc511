/*
 * Runs MovieDetailsPage against a test HTTP server and checks what it shows before, during and
 * after the provider's reply. A typical case routes a reply for kApi, builds a BrowseFixture,
 * pushes the page through openDetails() and waits for loading() to end before it reads texts and
 * actions. Actions are run by key, and their effects are read from the fixture: the played items,
 * the store, the downloads and the opened web addresses. Details are cached beyond the life of one
 * page, so init() empties that cache before each test. The last two tests check the text and
 * trailer address helpers without a page or server.
 */
#include "browse/movie_details_page.h"
#include "core/personal_lists.h"
#include "core/platform/web_browser.h"

#include "browse_fixture.h"
#include "support/test_http_server.h"

#include <QSignalSpy>

using namespace tiravond;
using namespace tiravond::test;

namespace {

const QString kApi = QStringLiteral("/player_api.php");

// The catalog's values differ from those in kFullReply wherever both have a field, so a comparison
// tells which source the page is showing. The rating, for example, is 6.1 here and 7.5 in the
// reply.
IptvItem catalogMovie()
{
    IptvItem movie = makeItem(MediaKind::movie, "42", "The Answer", "Drama", QStringLiteral("http://s.test/42.mp4"));
    movie.logoUrl = QStringLiteral("http://img.test/42.jpg");
    movie.description = QStringLiteral("From the catalog.");
    movie.rating = QStringLiteral("6.1");
    return movie;
}

// Puts key and text into one string, such as "play=Play", so a single comparison checks which
// actions are offered, their order and their wording.
QStringList actionTexts(const MovieDetailsPage &page)
{
    QStringList texts;
    for (const MovieDetailsPage::Action &action : page.actions())
        texts << action.key + QLatin1Char('=') + action.text;
    return texts;
}

// The facts line expected from this reply is derived from three fields: the year 2019 out of the
// release date, 5520 seconds as 92 minutes, shown as "1 h 32 min", and the rating 7.5.
const QByteArray kFullReply = q(
    "{'info':{'plot':'From the provider.','cast':'A, B','director':'D','genre':'Drama','releasedate':'2019-03-01',"
    "'rating':'7.5','youtube_trailer':'abcDEF_123','backdrop_path':['http://img.test/b.jpg'],"
    "'duration_secs':5520},'movie_data':{'container_extension':'mkv'}}");

} // namespace

class TestMovieDetails : public QObject {
    Q_OBJECT

    IptvProfile profileOf(const TestHttpServer &server)
    {
        return {server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
    }

    // Pushes the page on the navigator before returning it, so it is on top and its actions can
    // run. The movie can be replaced by a test that needs other fields.
    MovieDetailsPage *openDetails(BrowseFixture &f, const TestHttpServer &server, IptvItem movie = catalogMovie())
    {
        auto *page = new MovieDetailsPage(std::move(movie), profileOf(server), f.services);
        [[maybe_unused]] auto shown = f.navigator.push(page);
        return page;
    }

private slots:
    void init() { MovieDetailsPage::clearCache(); }

    // The catalog's fields at once, the provider's once they come; a second opening in the
    // same run asks nothing and shows them with its first frame.
    void opensAtOnceThenFillsIn()
    {
        TestHttpServer server;
        TestReply reply = TestReply::json(kFullReply);
        // Holds the reply back long enough for the catalog's fields to be read first. Without the
        // delay the checks before QTRY_VERIFY would depend on timing.
        reply.headDelayMs = 100;
        server.route(kApi, reply);
        BrowseFixture f;
        MovieDetailsPage *page = openDetails(f, server);
        QVERIFY(page->loading());
        QCOMPARE(page->title(), QStringLiteral("The Answer"));
        QCOMPARE(page->poster(), QStringLiteral("http://img.test/42.jpg"));
        QCOMPARE(page->plot(), QStringLiteral("From the catalog."));
        QCOMPARE(page->facts(), QStringLiteral("\u2605 6.1"));
        QTRY_VERIFY(!page->loading());
        QCOMPARE(page->plot(), QStringLiteral("From the provider."));
        QCOMPARE(page->facts(), QStringLiteral("2019  \u2022  1 h 32 min  \u2022  \u2605 7.5"));
        QCOMPARE(page->cast(), QStringLiteral("A, B"));
        QCOMPARE(page->director(), QStringLiteral("D"));
        QCOMPARE(page->backdrop(), QStringLiteral("http://img.test/b.jpg"));
        QVERIFY(server.requests().first().url().toString().contains("action=get_vod_info&vod_id=42"));
        page->close();

        // Checked before it is pushed and before the event loop runs again, so the provider's plot
        // can only come from what the first page left in the cache.
        auto *again = new MovieDetailsPage(catalogMovie(), profileOf(server), f.services);
        QVERIFY(!again->loading());
        QCOMPARE(again->plot(), QStringLiteral("From the provider."));
        [[maybe_unused]] auto shown = f.navigator.push(again);
        // Gives an unwanted second request time to reach the server. Counting at once would pass
        // even if one were on its way.
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 1);
    }

    // A provider that sends nothing useful leaves the catalog's fields, with no error.
    void catalogFieldsWithoutDetails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // PHP style providers send an empty array where an object is expected, so "info" has the
        // wrong type here although the JSON itself is valid.
        QTest::newRow("info is []") << 200 << q("{'info':[],'movie_data':[]}");
        QTest::newRow("not found") << 404 << q("{}");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("an array") << 200 << q("[]");
    }

    void catalogFieldsWithoutDetails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.route(kApi, TestReply::json(body, status));
        BrowseFixture f;
        // Attached before the page opens, so a message sent at any time during loading is counted.
        QSignalSpy messages(&f.navigator, &Navigator::messageChanged);
        MovieDetailsPage *page = openDetails(f, server);
        QTRY_VERIFY(!page->loading());
        QCOMPARE(page->plot(), QStringLiteral("From the catalog."));
        QCOMPARE(page->facts(), QStringLiteral("\u2605 6.1"));
        QCOMPARE(page->backdrop(), QString());
        QCOMPARE(messages.size(), 0);
        QCOMPARE(actionTexts(*page),
                 (QStringList{"play=Play", "download=Download", "favourite=Add to favourites"})); // no trailer
    }

    // Play, Resume and Start over: the player gets the movie as it is (it resumes by itself)
    // or with its position at the start.
    void playResumeAndStartOver()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(kFullReply));
        BrowseFixture f;
        const IptvItem movie = catalogMovie();
        // Saved before the page opens. 754000 ms is 12 min 34 s, which gives the text "Resume at
        // 12:34", and 754000 / 5520000 is about 0.137, inside the range checked for progress().
        QVERIFY(run(f.temp.store->savePlaybackProgress(movie, Millis(754000), Millis(5520000))).ok());
        MovieDetailsPage *page = openDetails(f, server);
        QTRY_VERIFY(!page->loading());
        // Waited for apart from loading(), because the saved position comes from the store and not
        // from the provider's reply.
        QTRY_COMPARE(actionTexts(*page).mid(0, 2), (QStringList{"resume=Resume at 12:34", "startOver=Start over"}));
        QVERIFY(page->progress() > 0.13 && page->progress() < 0.14);

        page->runAction(MovieDetailsPage::kResume);
        QCOMPARE(f.played.size(), 1);
        // An unset position leaves resuming to the player. Start over passes an explicit zero
        // instead, so "unset" and "zero" must stay distinct.
        QVERIFY(!f.played[0].resumePosition);
        page->runAction(MovieDetailsPage::kStartOver); // covered by the player: nothing
        QCOMPARE(f.played.size(), 1);
        f.player->close();
        page->runAction(MovieDetailsPage::kStartOver);
        QCOMPARE(f.played.size(), 2);
        QCOMPARE(f.played[1].resumePosition, std::optional<Millis>(Millis(0)));
        QCOMPARE(f.played[1].streamUrl, movie.streamUrl);
        page->runAction(QStringLiteral("nonsense"));
        QCOMPARE(f.played.size(), 2);
    }

    void favouriteTrailerAndDownload()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(kFullReply));
        // The movie's own address answers 404, so the download started at the end fails. The short
        // retry wait in the settings below keeps that failure quick.
        server.route(QStringLiteral("/42.mp4"), TestReply::json("missing", 404));
        DownloadManagerSettings quick;
        quick.transfer.retryWaitStep = Millis(10);
        quick.progressPeriod = Millis(0);
        BrowseFixture f(quick);
        QList<QUrl> opened;
        // Replaces the browser with a recorder. Returning true reports the page as opened.
        f.services->openWebPage = [&opened](QUrl url) {
            opened << url;
            return true;
        };
        MovieDetailsPage *page = openDetails(f, server);
        QTRY_VERIFY(!page->loading());
        QCOMPARE(actionTexts(*page), (QStringList{"play=Play", "download=Download", "favourite=Add to favourites",
                                                   "trailer=Trailer"}));
        page->runAction(MovieDetailsPage::kTrailer);
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://www.youtube.com/watch?v=abcDEF_123")}));

        QSignalSpy library(&PersonalLibrarySignal::instance(), &PersonalLibrarySignal::changed);
        page->runAction(MovieDetailsPage::kFavourite);
        QTRY_VERIFY(actionTexts(*page).contains("favourite=Remove from favourites"));
        // One change must be announced once, or other pages listening to the library signal would
        // reload more than needed.
        QCOMPARE(library.size(), 1);
        QCOMPARE(run(f.temp.store->readFavorites()).value->size(), 1);

        page->runAction(MovieDetailsPage::kDownload);
        QTRY_VERIFY(f.downloads.taskFor(catalogMovie()).has_value());
        QTRY_VERIFY(actionTexts(*page).contains("downloadState=Unable to download"));
    }

    // A stored copy offers itself; a trailer that is no id or web page is not offered.
    void offlineCopyAndOddTrailer()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(q("{'info':{'youtube_trailer':'javascript:alert(1)'}}")));
        BrowseFixture f;
        IptvItem offline = catalogMovie();
        // Only the address differs from the catalog's movie, so the played address shows which of
        // the two copies was chosen.
        offline.streamUrl = QStringLiteral("file:///tmp/offline-42.mp4");
        QVERIFY(run(f.temp.store->saveDownload(offline)).ok());
        MovieDetailsPage *page = openDetails(f, server);
        QTRY_VERIFY(!page->loading());
        QTRY_COMPARE(actionTexts(*page), (QStringList{"play=Play", "playOffline=Play offline",
                                                       "favourite=Add to favourites"}));
        page->runAction(MovieDetailsPage::kPlayOffline);
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played[0].streamUrl, offline.streamUrl);
    }

    void clockAndLengthTexts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("length");
        // The clock keeps seconds while the length is rounded to minutes: 45 s becomes "1 min",
        // 754 s (12.57 min) becomes "13 min", and 3723 s (62.05 min) becomes "1 h 2 min".
        QTest::newRow("seconds") << qint64(45000) << "0:45" << "1 min";
        QTest::newRow("minutes") << qint64(754000) << "12:34" << "13 min";
        QTest::newRow("hours") << qint64(3723000) << "1:02:03" << "1 h 2 min";
    }

    void clockAndLengthTexts()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, clock);
        QFETCH(QString, length);
        QCOMPARE(MovieDetailsPage::clockText(Millis(ms)), clock);
        QCOMPARE(MovieDetailsPage::lengthText(Millis(ms)), length);
    }

    void trailerAddresses_data()
    {
        QTest::addColumn<QString>("trailer");
        QTest::addColumn<QString>("address");
        // Blanks around an id are dropped before the address is built. The rows further down give
        // an empty address, including an id with "&", which would otherwise add a parameter to the
        // query.
        QTest::newRow("id") << " dQw4w9WgXcQ " << "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
        QTest::newRow("web page") << "https://videos.test/t/1" << "https://videos.test/t/1";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("id with a query") << "abc&list=1" << "";
        QTest::newRow("empty") << "" << "";
    }

    void trailerAddresses()
    {
        QFETCH(QString, trailer);
        QFETCH(QString, address);
        QCOMPARE(trailerAddress(trailer).toString(), address);
    }
};

QTEST_GUILESS_MAIN(TestMovieDetails)
#include "tst_movie_details.moc"
