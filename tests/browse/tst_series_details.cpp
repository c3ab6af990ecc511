/*
 * Runs the series page against a local HTTP server that plays the provider, so each list, mark and
 * message is traced back to a known reply. A test registers its replies first, because pushing the
 * page starts the request, then lets the event loop run until the page leaves Loading and reads
 * rows and texts from it. Playing goes through the fixture, which records the item handed to the
 * player, while progress and downloads come from the fixture's own store and manager. Request
 * counts hold for one test only, since each test that needs a server creates its own.
 */
#include "browse/series_details_page.h"

#include "browse_fixture.h"
#include "support/test_http_server.h"

#include <QSignalSpy>

using namespace tiravond;
using namespace tiravond::test;

namespace {

const QString kApi = QStringLiteral("/player_api.php");
// How long the slow provider holds its answer back.
constexpr int kSlowReplyMs = 150;

// Builds the same row on each call, so a test can compare a played episode's poster and group with
// a fresh copy instead of keeping the one given to the page.
IptvItem exampleShow()
{
    IptvItem show = makeItem(MediaKind::series, "77", "Example Show", "Drama", std::nullopt);
    show.logoUrl = QStringLiteral("http://img.test/show.jpg");
    return show;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, and calls a slot ending in _data
// first to fill the rows of its namesake. openDetails stands outside the slots section so that it
// is not run as a test.
class TestSeriesDetails : public QObject {
    Q_OBJECT

    SeriesDetailsPage *openDetails(BrowseFixture &f, const TestHttpServer &server)
    {
        // The user name and password become path segments of the stream address, so the download
        // test's route /series/user/pw/101.mp4 must change along with them.
        const IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
        auto *page = new SeriesDetailsPage(exampleShow(), profile, f.services);
        [[maybe_unused]] auto shown = f.navigator.push(page);
        // The page deletes itself some time after close(), so a test that closes it has to hold it
        // in a QPointer rather than this plain pointer.
        return page;
    }

private slots:
    void states_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        // The body is the one that gives Empty under status 200 in the last row, so this row
        // proves that the status decides before the body is read.
        QTest::newRow("not found") << 404 << q("{'episodes':{}}") << int(SeriesDetailsPage::State::Failed)
                                   << "Unable to load episodes.";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << int(SeriesDetailsPage::State::Failed)
                                  << "Unable to load episodes.";
        QTest::newRow("empty episodes map") << 200 << q("{'episodes':{}}") << int(SeriesDetailsPage::State::Empty)
                                            << "No episodes supplied by provider.";
    }

    void states()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, state);
        QFETCH(QString, message);
        TestHttpServer server;
        server.route(kApi, TestReply::json(body, status));
        BrowseFixture f;
        SeriesDetailsPage *page = openDetails(f, server);
        // Still Loading, because the reply can only be handled once the event loop runs. For the
        // same reason the spy created below cannot miss the change: wait() is the first call here
        // that runs the loop.
        QCOMPARE(page->state(), SeriesDetailsPage::State::Loading);
        QSignalSpy changed(page, &SeriesDetailsPage::stateChanged);
        QVERIFY(changed.wait());
        QCOMPARE(page->stateValue(), state);
        QCOMPARE(page->message(), message);
        QVERIFY(page->isShown()); // the page stays open; its back control returns
        // A failed or empty answer is final: the page does not ask the provider again by itself.
        QCOMPARE(server.requests().size(), 1);
    }

    // Seasons in the reply's order with their lines; playing "Pilot" gives the player the
    // episode under the series' name, poster and group, with the episode's subtitles.
    void listsAndPlaysEpisodes()
    {
        TestHttpServer server;
        // The gaps are deliberate inputs: 102 has no container extension or subtitles, and 201 has
        // no episode number. The season numbers come from the map's keys, '1' and '2'.
        server.route(kApi, TestReply::json(q(
            "{'episodes':{"
            " '1':[{'id':'101','title':'Pilot','episode_num':1,'container_extension':'mkv',"
            "       'subtitles':'http://s.test/101.srt'},"
            "      {'id':'102','title':'Second','episode_num':2}],"
            " '2':[{'id':'201','title':'Return'}]}}")));
        BrowseFixture f;
        SeriesDetailsPage *page = openDetails(f, server);
        QSignalSpy changed(page, &SeriesDetailsPage::stateChanged);
        QVERIFY(changed.wait());
        QCOMPARE(page->state(), SeriesDetailsPage::State::Ready);
        QStringList lines;
        for (const QVariant &row : page->episodeRows())
            lines << row.toMap().value("title").toString() + " | " + row.toMap().value("subtitle").toString();
        // The first season shows, each episode's own part first; the second has its own tab,
        // and without a number nothing is made up.
        QCOMPARE(lines, (QStringList{"S01E01 \u00B7 Pilot | Season 1  \u2022  Episode 1",
                                     "S01E02 \u00B7 Second | Season 1  \u2022  Episode 2"}));
        QCOMPARE(page->seasonRows().size(), 2);
        page->selectSeason(1);
        // A missing number drops the whole code before the title, giving "Return" rather than
        // "S02E Return", while the second line keeps its label and ends in a blank.
        QCOMPARE(page->episodeRows().constFirst().toMap().value("title").toString() + " | "
                     + page->episodeRows().constFirst().toMap().value("subtitle").toString(),
                 QStringLiteral("Return | Season 2  \u2022  Episode "));
        // Row numbers count within the selected season, so the first season has to be back before
        // row 0 is "Pilot" again.
        page->selectSeason(0);

        page->play(0);
        page->play(1); // the player of the first covers the page: nothing more opens
        QCOMPARE(f.played.size(), 1);
        const IptvItem &played = f.played[0];
        QCOMPARE(played.id, QStringLiteral("101"));
        QCOMPARE(played.name, QStringLiteral("Example Show \u2014 Pilot"));
        QCOMPARE(played.kind, MediaKind::series);
        QCOMPARE(played.logoUrl, exampleShow().logoUrl);
        QCOMPARE(played.group, exampleShow().group);
        // The file name is the episode's id plus its container extension, here 101 and mkv.
        // Without an extension mp4 is used, as the route in the download test shows.
        QVERIFY(played.streamUrl && played.streamUrl->endsWith("/101.mkv"));
        QCOMPARE(played.subtitles.size(), 1);
        QCOMPARE(played.subtitles[0].url, QStringLiteral("http://s.test/101.srt"));
        // The store holds no progress for this episode and the reply gives it no plot, so both
        // fields stay unset instead of carrying a zero or an empty text.
        QVERIFY(!played.resumePosition && !played.description);
        QCOMPARE(f.navigator.top(), f.player.data());
        f.player->close();
        // episodes() spans all seasons, 2 + 1 = 3, whereas episodeRows() holds the selected season
        // alone.
        QCOMPARE(page->episodes().size(), 3); // the list stays as it was
        QCOMPARE(server.requests().size(), 1);
    }

    // An episode's Menu: play it, or download it; once saved, the same row plays the offline copy.
    void episodeMenuPlaysAndDownloads()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(q("{'episodes':{'1':[{'id':'101','title':'Pilot','episode_num':1}]}}")));
        // Only the bytes matter to the download, so the JSON helper can serve this 4000 byte body
        // as the video file.
        server.route(QStringLiteral("/series/user/pw/101.mp4"), TestReply::json(QByteArray(4000, 'v')));
        DownloadManagerSettings settings;
        // Keeps a retried transfer from stretching the test. The settings go in through the
        // fixture's constructor, so they must be complete before it is created.
        settings.transfer.retryWaitStep = Millis(10);
        BrowseFixture f(settings);
        SeriesDetailsPage *page = openDetails(f, server);
        QTRY_COMPARE(page->state(), SeriesDetailsPage::State::Ready);
        // Reads the open sheet anew on each call, so the same helper serves the menu before and
        // after the download.
        auto titles = [&] {
            QStringList list;
            for (const QVariant &entry : f.navigator.sheetEntries())
                list << entry.toMap().value(QStringLiteral("title")).toString();
            return list;
        };
        page->episodeMenu(0);
        QTRY_VERIFY(f.navigator.sheetOpen());
        QCOMPARE(titles(), (QStringList{"Play", "Download"}));
        f.navigator.chooseSheetEntry(0);
        QTRY_COMPARE(f.played.size(), 1);
        f.player->close();

        page->episodeMenu(0);
        QTRY_VERIFY(f.navigator.sheetOpen());
        f.navigator.chooseSheetEntry(1);
        // Wait for a task to exist before looking at its status, because constFirst() on an empty
        // list is undefined.
        QTRY_VERIFY(!f.downloads.tasks().isEmpty());
        QTRY_COMPARE(f.downloads.tasks().constFirst().status, QStringLiteral("Saved for offline"));
        page->episodeMenu(0);
        QTRY_VERIFY(f.navigator.sheetOpen());
        QCOMPARE(titles(), (QStringList{"Play", "Saved for offline: play it"}));
        f.navigator.chooseSheetEntry(1);
        QTRY_COMPARE(f.played.size(), 2);
        // A local file address tells the saved copy from the provider's stream. An unset address
        // becomes an empty URL, which is not local, so the check fails cleanly.
        QVERIFY(QUrl(f.played[1].streamUrl.value_or(QString())).isLocalFile());
    }

    // The series whole: its information, the season of the episode to continue, each episode's
    // length, plot, picture, progress and watched mark; "Continue" plays where it was left, and
    // back from the player the marks follow.
    void wholeSeriesWithMarks()
    {
        TestHttpServer server;
        // Season 1 brings a name and season 2 only its number, so the tabs read "First" and the
        // made-up "Season 2".
        server.route(kApi, TestReply::json(q(
            "{'seasons':[{'season_number':1,'name':'First'},{'season_number':2}],"
            "'info':{'plot':'The plot.','cast':'C','genre':'Drama','releaseDate':'2015-02-01','rating':'8',"
            "'backdrop_path':['http://img.test/b.jpg']},"
            "'episodes':{'1':[{'id':'101','title':'Pilot','episode_num':1,'info':{'duration_secs':1500,'plot':'P1',"
            "'movie_image':'http://img.test/101.jpg'}}],"
            "'2':[{'id':'201','title':'Back','episode_num':1},{'id':'202','title':'On','episode_num':2}]}}")));
        BrowseFixture f;
        const IptvItem show = exampleShow();
        // The id alone is enough to find the progress again: the page matches this entry to its
        // own "Pilot", although no title or number is set here.
        SeriesEpisode watchedEpisode;
        watchedEpisode.id = QStringLiteral("101");
        // Ten seconds short of the end, 1490000 of 1500000 ms, counts as watched. Both entries are
        // saved before the page opens, so they are there when it loads its marks.
        QVERIFY(run(f.temp.store->savePlaybackProgress(episodeItem(show, watchedEpisode), Millis(1490000),
                                                       Millis(1500000))).ok());
        SeriesEpisode leftEpisode;
        leftEpisode.id = QStringLiteral("202");
        QVERIFY(run(f.temp.store->savePlaybackProgress(episodeItem(show, leftEpisode), Millis(600000),
                                                       Millis(2400000))).ok());
        SeriesDetailsPage *page = openDetails(f, server);
        QTRY_COMPARE(page->continueText(), QStringLiteral("Continue S02E02"));
        QCOMPARE(page->plot(), QStringLiteral("The plot."));
        QCOMPARE(page->facts(), QStringLiteral("2015  \u2022  2 seasons  \u2022  \u2605 8"));
        QCOMPARE(page->backdrop(), QStringLiteral("http://img.test/b.jpg"));
        QCOMPARE(page->seasonRows().constFirst().toMap().value("name").toString(), QStringLiteral("First"));
        QCOMPARE(page->seasonRows().constLast().toMap().value("name").toString(), QStringLiteral("Season 2"));
        QCOMPARE(page->selectedSeason(), 1); // the season of the episode to continue
        // 600000 of 2400000 ms is 0.25. Row 1 is episode 202, as season 2 is already selected.
        QCOMPARE(page->progressAt(1), 0.25);
        QCOMPARE(page->progressAt(0), 0.0);
        page->selectSeason(0);
        QVERIFY(page->watchedAt(0));
        const QVariantMap pilot = page->episodeRows().constFirst().toMap();
        // 1500 seconds divided by 60 gives 25 minutes.
        QCOMPARE(pilot.value("length").toString(), QStringLiteral("25 min"));
        QCOMPARE(pilot.value("plot").toString(), QStringLiteral("P1"));
        QCOMPARE(pilot.value("thumbnail").toString(), QStringLiteral("http://img.test/101.jpg"));

        page->continueWatching();
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played[0].id, QStringLiteral("202"));
        // Played to its end: back on the page it is watched and nothing is left to continue.
        QVERIFY(run(f.temp.store->savePlaybackProgress(f.played[0], Millis(2390000), Millis(2400000))).ok());
        // The spy must exist before the player closes, since closing is what makes the page read
        // the marks again.
        QSignalSpy marks(page, &SeriesDetailsPage::marksChanged);
        f.player->close();
        QVERIFY(marks.wait());
        // Episode 201 was never started, yet it is not offered: finishing 202 leaves no episode
        // partly played.
        QCOMPARE(page->continueText(), QString());
        page->selectSeason(1);
        QVERIFY(page->watchedAt(1));
        QCOMPARE(server.requests().size(), 1);
    }

    // A reply without seasons or details shows the catalog row's fields and one list.
    void noSeasonsNoDetails()
    {
        TestHttpServer server;
        // Both values have another shape than usual: info is an empty list instead of an object,
        // and episodes is a plain list instead of a map by season.
        server.route(kApi, TestReply::json(q("{'info':[],'episodes':[{'id':'1','title':'Only'}]}")));
        BrowseFixture f;
        IptvItem show = exampleShow();
        show.description = QStringLiteral("From the catalog.");
        // Built by hand because openDetails() takes a row without a description, and the
        // description is what the page must fall back to here.
        auto *page = new SeriesDetailsPage(show, IptvProfile{server.baseUrl() + "/", "user", "pw"}, f.services);
        [[maybe_unused]] auto shown = f.navigator.push(page);
        QTRY_COMPARE(page->state(), SeriesDetailsPage::State::Ready);
        QCOMPARE(page->plot(), QStringLiteral("From the catalog."));
        QCOMPARE(page->seasonRows().size(), 1);
        QCOMPARE(page->episodeRows().size(), 1);
        QCOMPARE(page->continueText(), QString());
    }

    // A missing season shows as a dash, unlike a missing episode number, which leaves its place
    // blank.
    void episodeWithoutSeason()
    {
        SeriesEpisode episode;
        episode.episodeNumber = QStringLiteral("4");
        QCOMPARE(SeriesDetailsPage::episodeLine(episode), QStringLiteral("Season -  \u2022  Episode 4"));
    }

    void closingWhileLoadingDropsTheResult()
    {
        TestHttpServer server;
        TestReply slow = TestReply::json(q("{'episodes':{'1':[{'id':'1','title':'Late'}]}}"));
        slow.headDelayMs = kSlowReplyMs;
        server.route(kApi, slow);
        BrowseFixture f;
        QPointer<SeriesDetailsPage> page = openDetails(f, server);
        // Closing before the server has the request would test a page that never asked, so the
        // request must arrive first.
        QTRY_COMPARE(server.requests().size(), 1);
        page->close();
        QTRY_VERIFY(!page); // disposed while the reply is still on its way
        // The answer arrives for a page that is gone; nothing else may happen.
        QTest::qWait(2 * kSlowReplyMs);
        // A late result that still opened something would raise this depth.
        QCOMPARE(f.navigator.depth(), 1);
    }
};

// Runs on a QCoreApplication without a GUI. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestSeriesDetails)
#include "tst_series_details.moc"
