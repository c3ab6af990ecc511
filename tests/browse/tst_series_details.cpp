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

IptvItem exampleShow()
{
    IptvItem show = makeItem(MediaKind::series, "77", "Example Show", "Drama", std::nullopt);
    show.logoUrl = QStringLiteral("http://img.test/show.jpg");
    return show;
}

} // namespace

class TestSeriesDetails : public QObject {
    Q_OBJECT

    SeriesDetailsPage *openDetails(BrowseFixture &f, const TestHttpServer &server)
    {
        const IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
        auto *page = new SeriesDetailsPage(exampleShow(), profile, f.services);
        [[maybe_unused]] auto shown = f.navigator.push(page);
        return page;
    }

private slots:
    void states_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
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
        QCOMPARE(page->state(), SeriesDetailsPage::State::Loading);
        QSignalSpy changed(page, &SeriesDetailsPage::stateChanged);
        QVERIFY(changed.wait());
        QCOMPARE(page->stateValue(), state);
        QCOMPARE(page->message(), message);
        QVERIFY(page->isShown()); // the page stays open; its back control returns
        QCOMPARE(server.requests().size(), 1);
    }

    // Seasons in the reply's order with their lines; playing "Pilot" gives the player the
    // episode under the series' name, poster and group, with the episode's subtitles.
    void listsAndPlaysEpisodes()
    {
        TestHttpServer server;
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
        QCOMPARE(lines, (QStringList{"Pilot | Season 1  \u2022  Episode 1", "Second | Season 1  \u2022  Episode 2",
                                     "Return | Season 2  \u2022  Episode "}));

        page->play(0);
        page->play(1); // the player of the first covers the page: nothing more opens
        QCOMPARE(f.played.size(), 1);
        const IptvItem &played = f.played[0];
        QCOMPARE(played.id, QStringLiteral("101"));
        QCOMPARE(played.name, QStringLiteral("Example Show \u2014 Pilot"));
        QCOMPARE(played.kind, MediaKind::series);
        QCOMPARE(played.logoUrl, exampleShow().logoUrl);
        QCOMPARE(played.group, exampleShow().group);
        QVERIFY(played.streamUrl && played.streamUrl->endsWith("/101.mkv"));
        QCOMPARE(played.subtitles.size(), 1);
        QCOMPARE(played.subtitles[0].url, QStringLiteral("http://s.test/101.srt"));
        QVERIFY(!played.resumePosition && !played.description);
        QCOMPARE(f.navigator.top(), f.player.data());
        f.player->close();
        QCOMPARE(page->episodes().size(), 3); // the list stays as it was
        QCOMPARE(server.requests().size(), 1);
    }

    // An episode's Menu: play it, or download it; once saved, the same row plays the offline copy.
    void episodeMenuPlaysAndDownloads()
    {
        TestHttpServer server;
        server.route(kApi, TestReply::json(q("{'episodes':{'1':[{'id':'101','title':'Pilot','episode_num':1}]}}")));
        server.route(QStringLiteral("/series/user/pw/101.mp4"), TestReply::json(QByteArray(4000, 'v')));
        DownloadManagerSettings settings;
        settings.transfer.retryWaitStep = Millis(10);
        BrowseFixture f(settings);
        SeriesDetailsPage *page = openDetails(f, server);
        QTRY_COMPARE(page->state(), SeriesDetailsPage::State::Ready);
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
        QTRY_VERIFY(!f.downloads.tasks().isEmpty());
        QTRY_COMPARE(f.downloads.tasks().constFirst().status, QStringLiteral("Saved for offline"));
        page->episodeMenu(0);
        QTRY_VERIFY(f.navigator.sheetOpen());
        QCOMPARE(titles(), (QStringList{"Play", "Saved for offline: play it"}));
        f.navigator.chooseSheetEntry(1);
        QTRY_COMPARE(f.played.size(), 2);
        QVERIFY(QUrl(f.played[1].streamUrl.value_or(QString())).isLocalFile());
    }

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
        QTRY_COMPARE(server.requests().size(), 1);
        page->close();
        QTRY_VERIFY(!page); // disposed while the reply is still on its way
        // The answer arrives for a page that is gone; nothing else may happen.
        QTest::qWait(2 * kSlowReplyMs);
        QCOMPARE(f.navigator.depth(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSeriesDetails)
#include "tst_series_details.moc"
