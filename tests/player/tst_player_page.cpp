/*
 * Runs a DesktopPlayerPage against a FakeEngine, a library and a navigator supplied by
 * PlayerFixture, and checks both what the page shows and what it told them. A test sets f.timings,
 * f.library and f.configureEngine before f.show(), then plays the engine's part by hand with
 * setPlaying, sendError or sendEndReached and reads back the recorded opens, seeks, pauses and
 * volumes. Much of the page's work finishes in the event loop, so settle() or a QTRY_ macro stands
 * between an action and a check that depends on it. The _data slots give the rows of their tests;
 * the largest, keys_data, fills one KeyCase per key press for keys() to replay.
 */
#include "player_fixture.h"
#include "support/test_util.h"

#include "player/movie_control_bar.h"
#include "support/fake_guide_feed.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
// The order counts. The whole list is compared with what the engine got, and the User-Agent test
// replaces the first entry and compares the rest with mid(1), so the User-Agent has to stay in
// front.
const QStringList kHeaders{"User-Agent: VLC/3.0.20", "Accept: */*", "Connection: keep-alive", "Icy-MetaData: 1"};

// Playback under way: the engine plays without buffering.
void playing(FakeEngine &engine)
{
    // Both calls are needed. With setPlaying(true) alone the engine still buffers: the page then
    // goes on loading, and a close in that state saves no progress.
    engine.setBuffering(false);
    engine.setPlaying(true);
}

// One key press in one mode, and what it does. The page plays a movie of 100 s, or a live
// channel of the guide (in catch-up, its second programme over a stream of 100 s).
struct KeyCase {
    // Decides the setup in keys(). CatchUp hands the second programme to setGuide, FullScreen
    // toggles full screen on a movie, and MovieControls differs from Movie only in the onControls
    // flag passed to keyMode and routeKey.
    KeyMode mode = KeyMode::Movie; // Schedule: the sheet is open and has the keys
    int key = 0;
    bool autoRepeat = false;
    // --- before the key
    double position = 30;
    // Applied after the engine has already played in the setup, so false means stopped after a
    // start, not a stream that has yet to begin.
    bool playing = true;
    bool controlsShown = true; // false: the key comes once the controls (and a movie's bar) have hidden
    // A live channel's time-shift buffer, from the first to the second second; none: no buffer.
    std::optional<std::pair<double, double>> buffer;
    // Read only in Schedule mode and counted from 0 along guideListings(): 1 is the finished Quiz,
    // 2 the Evening News that is on now.
    int row = -1;              // the schedule's row in focus
    // Kept apart from KeyMode::FullScreen because a channel stays in Live or CatchUp mode when it
    // fills the screen; keys() checks that keyMode() still gives that mode after the toggle.
    bool channelFullScreen = false; // a live channel (or its catch-up) in full screen
    // --- after it
    int outcome = DesktopPlayerPage::KeyHandled;
    // The page's controls, and whether their hide is armed; none: not asked. A movie's bar
    // is always shown after a key on the page.
    std::optional<bool> controlsShownAfter = true;
    // Compared with every seek the engine has recorded since it was made, as keys() does not clear
    // that list. An empty list therefore also says that the setup itself must not seek.
    QList<double> seeks;
    QString message;
    // The number of saves added by the key, not the total: keys() notes the size of the list just
    // before the press and compares the difference.
    int saves = 0;
    QList<bool> pauses; // what the engine was told, pause (true) or play
    // The level expected on the engine and on the page alike, where playback starts at 100. A
    // value of 0 would also require the page to report itself muted.
    double volume = 100;
    // The total with the first open included: 1 means that the key opened nothing, 2 that it
    // opened one more stream, such as a programme from the archive or the live channel again.
    int opens = 1;
    bool closing = false;
    std::optional<bool> fullScreen;   // none: as the mode was
    std::optional<bool> scheduleOpen; // none: as the mode was
    std::optional<bool> catchUp;      // none: as the mode was
};

// A fixed instant in UTC, so that the listings and the time inside a catch-up address come out the
// same on every machine and in every time zone.
const qint64 k18 = QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC).toSecsSinceEpoch();
// 18:15:00, a quarter of an hour into the Evening News. The drop test expects 18-15 in its address
// because of this value, so the two have to change together.
const qint64 kGuideNow = k18 + 15 * 60;

// A live channel whose past programmes can be played. The archive days matter: in the drop test
// the same channel with archiveDays at 0 stays live, where 2 lets it resume as catch-up.
IptvItem archiveChannel()
{
    IptvItem item = live();
    item.epgChannelId = QStringLiteral("a.test");
    item.archiveDays = 2;
    return item;
}

// The one on now is the third.
QList<Programme> guideListings()
{
    // Three programmes of an hour, end to end from 16:00 to 19:00. Their order is part of the
    // tests: index 1 is the one used for catch-up and row 2 the one on now, so a programme added
    // in front would shift both.
    return {programme(k18 - 7200, k18 - 3600, QStringLiteral("Matinee")),
            programme(k18 - 3600, k18, QStringLiteral("Quiz")),
            programme(k18, k18 + 3600, QStringLiteral("Evening News"))};
}

// Gives the rows made in loops a readable name of their own, so that a failing key can be told
// from its neighbours and run alone.
QString keyName(int key)
{
    return QKeySequence(key).toString();
}

// Lists the addresses in the order they were opened, with failed opens and repeats included. One
// comparison with a list thus checks the order, the count and that nothing else was tried.
QStringList openedUrls(const FakeEngine &engine)
{
    QStringList urls;
    for (const auto &call : engine.opens)
        urls.append(call.url);
    return urls;
}
} // namespace

// QTest::addColumn and QFETCH carry a KeyCase through QVariant, which needs the type to be
// declared as a metatype. The macro has to stand outside any namespace and after the full
// definition of the struct.
Q_DECLARE_METATYPE(KeyCase)

class TestPlayerPage : public QObject {
    Q_OBJECT

private slots:
    // --- start, candidates and fall-back

    void startOpensTheAddressWithTheFourHeaders()
    {
        // The engine is left buffering at first, so the page must still be loading although the
        // open is done and the progress timer of a movie already runs. Only the two engine calls
        // further down end the loading.
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        QVERIFY(f.engine);
        QCOMPARE(openedUrls(*f.engine), QStringList{"http://h/movie/u/p/55.mkv"});
        QCOMPARE(f.engine->opens.first().headers, kHeaders);
        QCOMPARE(f.engine->volumes, QList<double>{100});
        QCOMPARE(f.library->wakeLocksHeld, 1);
        QVERIFY(page->loading());
        QVERIFY(page->progressTimerActive());

        f.engine->setBuffering(false);
        f.engine->setPlaying(true);
        QVERIFY(!page->loading());
        QVERIFY(!page->failed());
    }

    // The account's User-Agent goes with the first candidate and with the next one after it fails.
    void everyCandidateAsksWithTheAccountsUserAgent()
    {
        PlayerFixture f;
        f.profile.userAgent = {UserAgentSetting::Choice::custom, QStringLiteral("MyBox/2 (a, b)")};
        const QString first = _candidates(live().streamUrl).first();
        // Only the first address fails, which forces a second open. The loop below then sees the
        // custom User-Agent on both; a header set only for the first attempt would show up there.
        f.configureEngine = [&](FakeEngine &e) { e.failingOpens.insert(first); };
        f.show(live());
        PlayerFixture::settle();
        QCOMPARE(f.engine->opens.size(), 2);
        for (const auto &open : f.engine->opens)
            QCOMPARE(open.headers.first(), QStringLiteral("User-Agent: MyBox/2 (a, b)"));
        // mid(1) leaves out the User-Agent, the one header the account replaces; the remaining
        // three must be the usual ones in the usual order.
        QCOMPARE(f.engine->opens.first().headers.mid(1), kHeaders.mid(1));
    }

    // A live channel back after a drop: with an archive and a real gap it plays on from the
    // minute of the drop as catch-up (LIVE returns to the edge); a short hiccup, or a channel
    // without an archive, stays live.
    void aDroppedChannelResumesFromTheDrop_data()
    {
        QTest::addColumn<int>("missedSeconds");
        QTest::addColumn<int>("archiveDays");
        QTest::addColumn<QString>("resumedAt"); // the catch-up from the drop (at 18:15:00); empty: live again
        QTest::newRow("40 s away, archived") << 40 << 2 << "/45/2026-12-15:18-15/";
        // After 300 s the clock reads 18:20:00, yet the expected address still says 18-15, as it
        // does after 40 s. The programme is joined at the minute the stream broke off, not at the
        // minute it came back.
        QTest::newRow("5 min away, archived") << 300 << 2 << "/45/2026-12-15:18-15/";
        QTest::newRow("a 3 s hiccup") << 3 << 2 << "";
        QTest::newRow("no archive") << 40 << 0 << "";
    }

    void aDroppedChannelResumesFromTheDrop()
    {
        QFETCH(int, missedSeconds);
        QFETCH(int, archiveDays);
        QFETCH(QString, resumedAt);
        FakeGuideFeed feed(kGuideNow);
        PlayerFixture f;
        // Cuts the waits between reconnects to 10 ms, so that the second open follows the drop
        // almost at once and fits in the time that the QTRY_ macros allow.
        f.timings.reconnectBackoff = {Millis(10)};
        f.timings.reconnectEvery = Millis(10);
        IptvItem channel = archiveChannel();
        channel.archiveDays = archiveDays;
        feed.set(channel, guideListings());
        auto *page = f.show(channel, {}, [&](DesktopPlayerPage &p) { p.setGuide(&feed); });
        PlayerFixture::settle();
        playing(*f.engine);
        PlayerFixture::settle();

        // The engine stops first and then reports the end. For a live channel this end counts as a
        // drop and starts a reconnect; endOfPlayback() sends the same signal for a movie and
        // expects no second open.
        f.engine->setPlaying(false);
        f.engine->sendEndReached(); // the server cut the stream
        QTRY_VERIFY(page->session()->reconnecting());
        QTRY_COMPARE(f.engine->opens.size(), 2);
        QCOMPARE(f.engine->opens.at(1).url, f.engine->opens.at(0).url);
        // Two clocks have to move together: the library's counts milliseconds and the feed's
        // counts seconds, so 40 s away adds 40000 to one and 40 to the other. They move before
        // playing() because the length of the gap is judged when the stream is back.
        f.library->now += missedSeconds * 1000;
        feed.at += missedSeconds;
        playing(*f.engine);
        QTRY_VERIFY(!page->session()->reconnecting());
        PlayerFixture::settle();
        if (resumedAt.isEmpty()) {
            // Two opens are the first one and the reconnect. A third would mean that the page had
            // gone to the archive.
            QCOMPARE(f.engine->opens.size(), 2);
            QVERIFY(!page->guide()->catchUp());
            return;
        }
        // The third open is the catch-up. The page first reconnects to the live address and
        // changes over only after that stream has played, which is why the second address above
        // equals the first.
        QTRY_COMPARE(f.engine->opens.size(), 3);
        QVERIFY(page->guide()->catchUp());
        QCOMPARE(page->guide()->catchUpTitle(), QStringLiteral("Evening News"));
        QVERIFY2(f.engine->opens.at(2).url.contains(resumedAt), qPrintable(f.engine->opens.at(2).url));
        // LIVE goes back to the live stream.
        page->guide()->returnToLive();
        QTRY_COMPARE(f.engine->opens.size(), 4);
        QCOMPARE(f.engine->opens.at(3).url, f.engine->opens.at(0).url);
    }

    void itemWithoutAddressFailsWithoutOpening()
    {
        PlayerFixture f;
        auto *page = f.show(movie(QString()));
        PlayerFixture::settle();
        // The page fails by itself here: the engine exists, but its list of opens stays empty, so
        // the failure does not come from an engine that was given an empty address.
        QVERIFY(page->failed());
        QVERIFY(!page->loading());
        QVERIFY(f.engine->opens.isEmpty());
    }

    void failedOpensMoveToTheNextCandidate_data()
    {
        QTest::addColumn<IptvItem>("item");
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("failed");
        QTest::newRow("live, two fail") << live() << 2 << false;
        QTest::newRow("movie, two fail") << movie() << 2 << false;
        // The row names carry the lengths of the candidate lists, four for a live address and five
        // for a movie. The number of failing ones must match them, or the page would find a
        // candidate that works and not fail.
        QTest::newRow("live, all four fail") << live() << 4 << true;
        QTest::newRow("movie, all five fail") << movie() << 5 << true;
    }

    void failedOpensMoveToTheNextCandidate()
    {
        QFETCH(IptvItem, item);
        QFETCH(int, failing);
        QFETCH(bool, failed);
        PlayerFixture f;
        // Taken from the same function for the expected order and for the addresses that fail, so
        // the test follows the list if its entries change. Only the lengths in the data rows are
        // fixed.
        const QStringList candidates = _candidates(item.streamUrl);
        f.configureEngine = [&](FakeEngine &e) {
            for (int i = 0; i < failing; ++i)
                e.failingOpens.insert(candidates.at(i));
        };
        auto *page = f.show(item);
        PlayerFixture::settle();
        // After n failures one more address is tried, unless the list is used up. Two failures of
        // four give three opens; four of four give four, which is why the length is capped with
        // std::min.
        QCOMPARE(openedUrls(*f.engine), candidates.mid(0, std::min<qsizetype>(failing + 1, candidates.size())));
        QCOMPARE(page->failed(), failed);
        QCOMPARE(page->loading(), !failed);
    }

    void addressesOutsideTheSafetyRuleAreNeverOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("mpv protocol") << "av://lavfi:testsrc";
        QTest::newRow("local file outside offline media") << "file:///etc/passwd";
        QTest::newRow("memory playlist") << "memory://#EXTM3U";
    }

    void addressesOutsideTheSafetyRuleAreNeverOpened()
    {
        QFETCH(QString, url);
        PlayerFixture f;
        auto *page = f.show(live(url));
        PlayerFixture::settle();
        // An address that the engine had turned down by itself would still be listed among its
        // opens, as failed opens are in the tests above. The empty list shows that the page
        // refused it before the engine saw it.
        QVERIFY(f.engine->opens.isEmpty());
        QVERIFY(page->failed());
    }

    void liveErrorWhileNotPlayingTriesTheNextCandidate()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        PlayerFixture::settle();
        // Here the open itself succeeded and the engine reports the failure later, as an error
        // line. This is another way into the fall-back than failingOpens, and it has to end at the
        // same next candidate.
        f.engine->sendError("Failed to open http://h/live/u/p/7.ts.");
        QTRY_COMPARE(f.engine->opens.size(), 2);
        QCOMPARE(f.engine->opens.at(1).url, QString("http://h/live/u/p/7.m3u8"));
        QCOMPARE(f.engine->opens.at(1).headers, kHeaders);
        // The volume is sent once for each open, so the second candidate starts at the level of
        // the first.
        QCOMPARE(f.engine->volumes, (QList<double>{100, 100}));
        QVERIFY(!page->failed());
    }

    void severalErrorsOfOneCandidateMoveOnOnce()
    {
        // A refused connection logs two error lines; both arrive while the open is running.
        PlayerFixture f;
        // The delayed reply keeps the first open running for 30 ms, so both error lines below
        // arrive while it is unfinished. They must count as one failure; counted twice, they would
        // skip the second address.
        f.configureEngine = [](FakeEngine &e) { e.replyDelay = Millis(30); };
        f.show(live());
        PlayerFixture::settle();
        QCOMPARE(f.engine->opens.size(), 1);
        f.engine->sendError("tcp: Connection to tcp://h:80 failed: Connection refused");
        f.engine->sendError("Failed to open http://h/live/u/p/7.ts.");
        QTRY_COMPARE(f.engine->opens.size(), 2);
        // QTRY_COMPARE returns as soon as there are two opens. The extra wait gives a third one
        // time to appear before the list is compared.
        QTest::qWait(150);
        QCOMPARE(openedUrls(*f.engine), (QStringList{"http://h/live/u/p/7.ts", "http://h/live/u/p/7.m3u8"}));
    }

    void errorsWhilePlayingAreIgnored()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        PlayerFixture::settle();
        // Buffering is left on deliberately: the engine's playing state alone makes the page
        // ignore the error, even while the page is still loading.
        f.engine->setPlaying(true);
        f.engine->sendError("Failed to open");
        QTest::qWait(30);
        QCOMPARE(f.engine->opens.size(), 1);
        QVERIFY(!page->failed());
        QVERIFY(page->loading()); // still buffering
    }

    void movieErrorShowsTheErrorViewWithoutOtherCandidates()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        // A movie goes through its candidates when the open call fails, as
        // failedOpensMoveToTheNextCandidate() shows. An error that arrives after a finished open
        // ends it instead, with the remaining addresses untried.
        f.engine->sendError("Failed to open");
        QTest::qWait(20);
        QCOMPARE(f.engine->opens.size(), 1);
        QVERIFY(page->failed());
        QVERIFY(!page->loading());
    }

    void liveCandidatesUsedUpByErrorsFail()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        // Each round waits for its own open and lets it finish before it sends the error, so every
        // error belongs to one candidate. The fourth error finds the list used up and makes the
        // page fail instead of opening a fifth time.
        for (int i = 1; i <= 4; ++i) {
            QTRY_COMPARE(f.engine->opens.size(), i);
            PlayerFixture::settle();
            f.engine->sendError("Failed to open");
        }
        QTRY_VERIFY(page->failed());
        QCOMPARE(f.engine->opens.size(), 4);
    }

    void loadingFollowsTheRule()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        f.engine->setPlaying(true); // still buffering
        QVERIFY(page->loading());
        f.engine->setBuffering(false);
        QVERIFY(!page->loading());
        // The user's wish to pause counts at once. The engine still says that it plays, and when
        // it later stops the page must not take that for a stall and show the loading veil.
        DesktopPlayerPagePrivate::_setDesktopPlayback(*page, false);
        QVERIFY(!page->loading());
        QCOMPARE(f.engine->pauses, QList<bool>{true});
        f.engine->setPlaying(false);
        QVERIFY(!page->loading()); // paused by the user: no veil
    }

    // --- resume

    void resume_data()
    {
        QTest::addColumn<qint64>("savedMs");
        QTest::addColumn<double>("duration"); // seconds, negative: unknown
        QTest::addColumn<bool>("seeks");
        // Two limits decide. The saved position must be at least 20 s, and adding 20 s to it must
        // still fall short of the duration: 20 + 20 is below 41 but not below 40, and 79 + 20 is
        // below 100 while 80 + 20 is not.
        QTest::newRow("19.9 s is not resumed") << qint64(19900) << 3600.0 << false;
        QTest::newRow("20 s with 41 s") << qint64(20000) << 41.0 << true;
        QTest::newRow("20 s with 40 s") << qint64(20000) << 40.0 << false;
        QTest::newRow("exactly 20 s before the end") << qint64(80000) << 100.0 << false;
        QTest::newRow("just earlier") << qint64(79000) << 100.0 << true;
        // Without a usable duration the distance to the end cannot be judged, so the movie starts
        // from the beginning even though 60 s would pass the lower limit.
        QTest::newRow("duration unknown") << qint64(60000) << -1.0 << false;
        QTest::newRow("duration below a second") << qint64(60000) << 0.5 << false;
    }

    void resume()
    {
        QFETCH(qint64, savedMs);
        QFETCH(double, duration);
        QFETCH(bool, seeks);
        PlayerFixture f;
        f.library->resume = Millis(savedMs);
        f.configureEngine = [&](FakeEngine &e) {
            // A negative duration is not set at all, which leaves the engine's duration empty.
            // That is a different case from a duration that is known but too short.
            if (duration >= 0)
                e.setDuration(duration);
        };
        auto *page = f.show(movie());
        QTRY_VERIFY(page->progressTimerActive()); // the open (and its resume) has finished
        // The saved position is looked up once, in the rows without a seek as well: whether to
        // seek is decided after the lookup.
        QCOMPARE(f.library->resumeReads, 1);
        if (seeks) {
            QCOMPARE(f.engine->seeks, QList<double>{savedMs / 1000.0});
            QCOMPARE(page->overlayMessage(), "Resumed from " + DesktopPlayerPagePrivate::_fmt(Millis(savedMs)));
            // The message has to go away by itself; nothing in the test clears it.
            QTRY_COMPARE(page->overlayMessage(), QString());
        } else {
            QVERIFY(f.engine->seeks.isEmpty());
        }
    }

    // The engine states the duration 2 s after the open (scaled down with the 450 ms wait):
    // the resume runs when it arrives, and nothing is saved over the position before
    // playback has really started from it.
    void savedPositionSurvivesALateStart_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("seeks");
        QTest::addColumn<bool>("saves");
        // The rows separate seeking from saving. A page closed before playback starts has already
        // moved to 60 s but must save nothing. In the last row 60 + 20 is past the 70 s of the
        // stream, so it plays from where it is and saves as usual.
        QTest::newRow("playing when the duration arrives") << 3600.0 << true << true << true;
        QTest::newRow("closed before playback starts") << 3600.0 << false << true << false;
        // Too close to the end of this stream: no seek, and saving goes on as usual.
        QTest::newRow("position near the late end") << 70.0 << true << false << true;
    }

    void savedPositionSurvivesALateStart()
    {
        QFETCH(double, duration);
        QFETCH(bool, plays);
        QFETCH(bool, seeks);
        QFETCH(bool, saves);
        PlayerFixture f;
        f.library->resume = Millis(60000);
        // Keeps the ratio of 2000 ms to a wait of 450 ms under the shortened test timings: a wait
        // of 45 ms gives 200 ms. Multiplying first matters, because 2000 / 450 in whole numbers is
        // 4 and would lose the fraction.
        const Millis late = f.timings.resumeWait * 2000 / 450;
        f.configureEngine = [&](FakeEngine &e) {
            e.lateDuration = FakeEngine::LateDuration{late, duration};
            // A start at 2 s makes a wrong save visible. If the page saved before the resume took
            // effect, 2000 ms would replace the stored 60000 ms, and the loop at the end would
            // find it.
            e.setPosition(2.0);
            if (plays)
                playing(e);
        };
        auto *page = f.show(movie());
        QTRY_VERIFY(page->progressTimerActive()); // opened; the resume waits for the duration
        QTRY_VERIFY(f.engine->duration().has_value());
        // No wait stands before this check: the seek goes out as soon as the engine states its
        // duration, not at some later tick.
        QCOMPARE(f.engine->seeks, seeks ? QList<double>{60.0} : QList<double>{});
        QTest::qWait(int(3 * f.timings.progressSave.count())); // periodic saves may run
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
        PlayerFixture::settle();
        // The flag from the row says whether anything may be saved at all; the loop then checks
        // each position. After a seek it is the 60 s sought, without one the 2 s the engine stood
        // at.
        QCOMPARE(!f.library->saves.isEmpty(), saves);
        for (const auto &save : f.library->saves)
            QCOMPARE(std::get<1>(save), seeks ? Millis(60000) : Millis(2000));
    }

    // A page closed before playback started saves nothing, however the engine's state reads.
    void closedBeforePlaybackStartsSavesNothing_data()
    {
        QTest::addColumn<qint64>("savedMs"); // negative: nothing saved
        QTest::newRow("saved position") << qint64(60000);
        QTest::newRow("nothing saved") << qint64(-1);
    }

    void closedBeforePlaybackStartsSavesNothing()
    {
        QFETCH(qint64, savedMs);
        PlayerFixture f;
        if (savedMs >= 0)
            f.library->resume = Millis(savedMs);
        // The engine gives a duration and a position of 0 at once, which looks like a state worth
        // saving. What must hold the save back is that playback has not begun.
        f.configureEngine = [](FakeEngine &e) {
            e.setDuration(3600.0);
            e.setPosition(0.0);
        };
        auto *page = f.show(movie());
        QTRY_VERIFY(page->progressTimerActive());
        QTest::qWait(int(3 * f.timings.progressSave.count()));
        // Puts the engine in the state nearest to playback, playing but still buffering, just
        // before the close. Even then the close and the release must save nothing, or a position
        // of 0 would replace the stored one.
        f.engine->setPlaying(true); // still buffering: nothing is shown yet
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
        PlayerFixture::settle();
        QVERIFY(f.library->saves.isEmpty());
    }

    void itemsOwnPositionIsUsedWithoutReadingTheList()
    {
        PlayerFixture f;
        // The library's 500 s differ from the item's own 724 s, so the seek shows which of the two
        // was used. The count of reads shows that the library was not even asked.
        f.library->resume = Millis(500000);
        f.configureEngine = [](FakeEngine &e) { e.setDuration(3600); };
        IptvItem item = movie().copyWith(std::nullopt, Millis(724000), Millis(3600000));
        auto *page = f.show(item);
        QTRY_VERIFY(page->progressTimerActive());
        QCOMPARE(f.library->resumeReads, 0);
        QCOMPARE(f.engine->seeks, QList<double>{724.0});
        QCOMPARE(page->overlayMessage(), QString("Resumed from 12:04"));
    }

    void resumeIsTriedOnceAndNeverForLive()
    {
        PlayerFixture f;
        f.library->resume = Millis(60000);
        f.configureEngine = [](FakeEngine &e) { e.setDuration(3600); };
        auto *page = f.show(live());
        PlayerFixture::settle();
        // The error brings on a second open, so the checks below cover a fall-back candidate as
        // well as the first one.
        f.engine->sendError("Failed to open");
        QTRY_COMPARE(f.engine->opens.size(), 2);
        PlayerFixture::settle();
        QCOMPARE(f.library->resumeReads, 0);
        QVERIFY(f.engine->seeks.isEmpty());
        QVERIFY(!page->progressTimerActive()); // live channels never save
    }

    void fmt_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0:45") << qint64(45000) << "0:45";
        // Part seconds are dropped, not rounded: 724999 ms counts as 724 s and gives 12:04, not
        // 12:05. Below an hour the minutes come first and without a leading zero.
        QTest::newRow("12:04") << qint64(724999) << "12:04";
        QTest::newRow("1:02:05") << qint64(3725000) << "1:02:05";
        // The hours do not wrap into days: 93600 s are shown as 26 hours. From one hour up the
        // minutes take two digits, as in 1:02:05.
        QTest::newRow("26:00:00") << qint64(93600000) << "26:00:00";
    }

    void fmt()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(DesktopPlayerPagePrivate::_fmt(Millis(ms)), text);
    }

    // --- progress

    void progressIsSavedPeriodicallyAtCloseAndAtRelease()
    {
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) {
            e.setDuration(100.0);
            e.setPosition(30.5);
            playing(e);
        };
        auto *page = f.show(movie());
        // Two saves, not one, show that the timer repeats. The engine stands still at 30.5 s, so
        // each of them must carry the same 30500 ms, with the half second kept.
        QTRY_VERIFY(f.library->saves.size() >= 2);
        for (const auto &save : f.library->saves)
            QCOMPARE(save, std::make_tuple(QString("55"), Millis(30500), Millis(100000)));

        // Counted and closed without a return to the event loop, so the timer cannot add a save in
        // between. The exact count of two further saves then also shows that the periodic ones
        // stop with the close.
        const auto before = f.library->saves.size();
        f.engine->setPosition(42.0);
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QVERIFY(page->closedView()); // black before the page goes
        QTRY_COMPARE(f.navigator->depth(), 1);
        // One snapshot at close, one forced save at release, both of the same position.
        QTRY_COMPARE(f.library->saves.size(), before + 2);
        QCOMPARE(std::get<1>(f.library->saves.last()), Millis(42000));
        // The index before is the first save after the count and last() the second. Both must hold
        // 42 s: the one at release must not bring back an older position or one the engine has
        // fallen back to.
        QCOMPARE(std::get<1>(f.library->saves.at(before)), Millis(42000));
        QCOMPARE(f.library->wakeLocksHeld, 0);
        QTRY_VERIFY(!f.engine); // released and let go
    }

    void nothingIsSavedWithoutADurationOrForLive_data()
    {
        QTest::addColumn<IptvItem>("item");
        QTest::addColumn<double>("duration");
        // 0.9 s counts as no duration, the same lower limit of a second that the resume has. The
        // live row has a proper duration, so there only the kind of item prevents the save.
        QTest::newRow("movie with 0.9 s") << movie() << 0.9;
        QTest::newRow("live") << live() << 100.0;
    }

    void nothingIsSavedWithoutADurationOrForLive()
    {
        QFETCH(IptvItem, item);
        QFETCH(double, duration);
        PlayerFixture f;
        f.configureEngine = [&](FakeEngine &e) { e.setDuration(duration); };
        f.show(item);
        QTest::qWait(150);
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*f.page);
        QTRY_COMPARE(f.navigator->depth(), 1);
        PlayerFixture::settle();
        QVERIFY(f.library->saves.isEmpty());
    }

    void secondCloseDoesNothing()
    {
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) {
            e.setDuration(100.0);
            playing(e);
        };
        auto *page = f.show(movie());
        PlayerFixture::settle();
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        // Read straight after the two calls: the save at close happens within the call, and the
        // second call adds none. The other save comes later, with the release.
        QCOMPARE(f.library->saves.size(), 1);
        QTRY_COMPARE(f.navigator->depth(), 1);
        QTRY_COMPARE(f.library->saves.size(), 2); // plus the forced save at release
        // The engine may already be gone by now, and f.engine is null then. The fallback of 1
        // keeps the check from reading a deleted object; while the engine still exists, a second
        // release would show.
        QCOMPARE(f.engine ? f.engine->releaseCount : 1, 1);
    }

    void windowBackNavigationReleasesEverything()
    {
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) { e.setDuration(100.0); };
        f.show(movie());
        PlayerFixture::settle();
        playing(*f.engine);
        // The page remembers that playback has begun. It is paused when it goes, and its position
        // must still be saved.
        f.engine->setPlaying(false); // played, then paused
        QPointer<FakeEngine> engine = f.engine;
        // Leaves the page through the navigator and not through the player's own close. The save
        // at close is therefore absent and just the forced one at release is expected, where a
        // normal close gives two.
        f.navigator->pop();
        QVERIFY(f.page->closing());
        QCOMPARE(engine->releaseCount, 1);
        QCOMPARE(f.library->wakeLocksHeld, 0);
        QTRY_COMPARE(f.library->saves.size(), 1); // forced
        engine->setPlaying(true); // nothing reaches the page any more
        // The page may be deleted by now or still be waiting for it, and either is fine. What
        // counts is that a late signal of the engine no longer changes its state.
        QVERIFY(!f.page || !f.page->playing());
    }

    // --- favourite and download

    void favoriteToggles()
    {
        PlayerFixture f;
        f.library->favorite = true;
        auto *page = f.show(movie());
        QTRY_VERIFY(page->isFavorite());
        DesktopPlayerPagePrivate::_toggleFavorite(*page);
        QTRY_VERIFY(!page->isFavorite());
        QCOMPARE(page->overlayMessage(), QString("Removed from favorites"));
        // One notification for each finished change, so other views that show favourites hear of
        // both the removal and the return.
        QCOMPARE(f.library->notifications, 1);
        DesktopPlayerPagePrivate::_toggleFavorite(*page);
        QTRY_VERIFY(page->isFavorite());
        QCOMPARE(page->overlayMessage(), QString("Added to favorites"));
        QCOMPARE(f.library->notifications, 2);
    }

    // Pressed again while the first change is written: one change.
    void favoriteToggleWhileRunningDoesNothing()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        // The gate holds the first change open until complete() is called, so the second press
        // surely falls into it. Without the gate the first could be finished before the second
        // came.
        f.library->favoriteGate = PendingResult::make();
        DesktopPlayerPagePrivate::_toggleFavorite(*page);
        DesktopPlayerPagePrivate::_toggleFavorite(*page);
        f.library->favoriteGate->complete(true);
        QTRY_VERIFY(page->isFavorite());
        PlayerFixture::settle();
        // Checked in the library too, as that is what is kept. Two changes would have cancelled
        // each other out, and the single notification shows that the second press was dropped and
        // not merely undone.
        QVERIFY(f.library->favorite);
        QCOMPARE(f.library->notifications, 1);
        DesktopPlayerPagePrivate::_toggleFavorite(*page); // done: the button works again
        QTRY_VERIFY(!page->isFavorite());
    }

    void downloadTwiceWithinTheCooldownStartsOnce()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        QCOMPARE(f.library->downloads.size(), 1);
        // downloadStarting() covers the cooldown: while it is true a further call does nothing.
        // Once it clears, the same item may be downloaded again, as the last call shows.
        QVERIFY(page->downloadStarting());
        QCOMPARE(page->overlayMessage(), QString("Download started — check Downloads"));
        QTRY_VERIFY(!page->controlsVisible()); // the short hide
        QTRY_VERIFY(!page->downloadStarting());
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        QCOMPARE(f.library->downloads.size(), 2);
    }

    // At the end of a movie or episode the engine holds the last frame, paused: no spinner,
    // and whatever moves the position back (a key, the seek bar, Replay) plays on from there.
    void endOfPlayback_data()
    {
        QTest::addColumn<IptvItem>("item");
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("seek");
        // The engine stands at the end of a 100 s stream, so Left gives 100 - 10 = 90 and the
        // middle of the bar gives 0.5 * 100 = 50. Replay goes to 0.
        QTest::newRow("movie, Left") << movie() << "key" << 90.0;
        QTest::newRow("episode, seek bar") << episode() << "seek bar" << 50.0;
        QTest::newRow("movie, replay") << movie() << "replay" << 0.0;
    }

    void endOfPlayback()
    {
        QFETCH(IptvItem, item);
        QFETCH(QString, how);
        QFETCH(double, seek);
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) {
            e.setDuration(100.0);
            playing(e);
        };
        auto *page = f.show(item);
        PlayerFixture::settle();
        QVERIFY(!page->ended());
        // The state an engine reports at a natural end: at the last second, stopped, and then the
        // end signal. Without that signal a stop that nobody asked for would count as loading.
        f.engine->setPosition(100.0);
        f.engine->setPlaying(false);
        f.engine->sendEndReached();
        QVERIFY(page->ended());
        QVERIFY(!page->loading());
        QVERIFY(!page->failed());
        PlayerFixture::settle();
        QCOMPARE(f.engine->opens.size(), 1); // the end is not healed as a dropped stream
        // Seeking forward from the end stays there.
        f.engine->pauses.clear();
        QVERIFY(page->routeKey(Qt::Key_Right, false) == DesktopPlayerPage::KeyHandled);
        PlayerFixture::settle();
        QVERIFY(page->ended());
        QVERIFY(f.engine->pauses.isEmpty());

        if (how == QLatin1String("key")) {
            page->routeKey(Qt::Key_Left, false);
        } else if (how == QLatin1String("seek bar")) {
            // A click on the bar is a press and a release at the same place; the fraction runs
            // from 0 to 1 along the duration.
            page->controlBar()->seekPressed(0.5);
            page->controlBar()->seekReleased(0.5);
        } else {
            page->replay();
        }
        QTRY_VERIFY(!page->ended());
        // Only the last seek is compared, so whatever the Right key recorded before makes no
        // difference.
        QCOMPARE(f.engine->seeks.last(), seek);
        // The list was cleared after the end was reached, so the single false is the order to play
        // that follows the seek. A seek alone would leave the engine paused at the new place.
        QTRY_COMPARE(f.engine->pauses, QList<bool>{false});
        QVERIFY(page->loading()); // until the engine plays again
        f.engine->setPlaying(true);
        QVERIFY(!page->loading());
    }

    // The episodes of the series give the next one: it plays in this page, which then names
    // it; the last episode, or one not in the list, has none.
    void nextEpisodePlaysInThePage()
    {
        QList<IptvItem> episodes;
        // The ids run from 901 to 903 and each address ends in the id, so the address opened later
        // shows which episode was taken.
        for (int i = 1; i <= 3; ++i)
            episodes.append(IptvItem{QString::number(900 + i), QStringLiteral("Show — Show - S01E0%1").arg(i),
                                     MediaKind::series, QStringLiteral("http://h/series/u/p/90%1.mp4").arg(i)});
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) {
            e.setDuration(100.0);
            playing(e);
        };
        auto *page = f.show(episodes.at(1), {}, [&](DesktopPlayerPage &p) { p.setEpisodes(episodes); });
        PlayerFixture::settle();
        QCOMPARE(page->title(), QStringLiteral("Show — S01E02"));
        QVERIFY(page->hasNextEpisode());
        QCOMPARE(page->nextEpisodeTitle(), QStringLiteral("S01E03 · Show"));
        QSignalSpy renamed(page, &DesktopPlayerPage::itemChanged);
        page->playNextEpisode();
        // The change is announced within the call, before the new stream is opened. The id and
        // title below can therefore be read at once, while the second open needs a wait.
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(page->item().id, QStringLiteral("903"));
        QCOMPARE(page->title(), QStringLiteral("Show — S01E03"));
        QTRY_COMPARE(f.engine->opens.size(), 2);
        QCOMPARE(f.engine->opens.last().url, QStringLiteral("http://h/series/u/p/903.mp4"));
        // The engine is kept and given the next address. Making another one for each episode would
        // show up as 2 here.
        QCOMPARE(f.enginesMade, 1);
        QVERIFY(!page->hasNextEpisode());
        page->playNextEpisode(); // nothing after the last
        PlayerFixture::settle();
        QCOMPARE(f.engine->opens.size(), 2);

        PlayerFixture other;
        IptvItem stranger = episode();
        // An id that none of the three episodes has. The item must not be treated as if it stood
        // before the first one and be offered that as its next.
        stranger.id = QStringLiteral("999");
        auto *elsewhere = other.show(stranger, {}, [&](DesktopPlayerPage &p) { p.setEpisodes(episodes); });
        QVERIFY(!elsewhere->hasNextEpisode());
    }

    void liveChannelsAreNotDownloaded()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        QVERIFY(f.library->downloads.isEmpty());
        QVERIFY(!page->downloadStarting());
    }

    // --- the time-shift buffer

    // A live channel gets a buffer folder of its own under the root, with the span of the
    // setting; leftovers of a run that ended without closing go, and the folder goes with
    // the page. A span of 0 keeps no buffer; movies never have one.
    void timeShiftBufferFolder_data()
    {
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<int>("minutes");
        QTest::newRow("live, 30 minutes") << true << 30;
        QTest::newRow("live, off") << true << 0;
        QTest::newRow("movie") << false << 30;
    }

    void timeShiftBufferFolder()
    {
        QFETCH(bool, isLive);
        QFETCH(int, minutes);
        QTemporaryDir root;
        // Stands for a folder left by an earlier run and must exist before the page does, since
        // the page clears such leftovers when it sets up its own buffer.
        const QString stale = root.filePath(QStringLiteral("1-1"));
        QVERIFY(QDir().mkpath(stale));
        PlayerFixture f;
        // A copy of the fixture's services, in which only the two time-shift entries are replaced.
        // The page is built by hand below because it has to be given this copy.
        auto services = std::make_shared<PlayerServices>(*f.services());
        // The captured minutes live in the lambda and not in the coroutine's own frame, so the
        // lambda has to outlive the task. It does here because services, which holds it, lasts for
        // the whole test.
        services->timeShiftSpan = [minutes]() -> QCoro::Task<Millis> { co_return Millis(minutes * 60000); };
        services->timeShiftRoot = [path = root.path()] { return path; };
        auto *page = new DesktopPlayerPage(isLive ? live() : movie(), IptvProfile{"http://portal", "u", "p"}, services);
        f.navigator->push(page);
        QTRY_COMPARE(f.engine->opens.size(), 1);
        const LiveBufferConfig config = f.engine->liveBufferConfig();
        QCOMPARE(config.enabled(), isLive && minutes > 0);
        // Tells the two reasons for having no buffer apart. A live channel has a time-shift object
        // even when the span is 0, while a movie has none.
        QCOMPARE(page->timeShift() != nullptr, isLive);
        if (!config.enabled()) {
            QVERIFY(page->bufferFolder().isEmpty());
            return;
        }
        QCOMPARE(config.span, Millis(minutes * 60000));
        QCOMPARE(QFileInfo(config.folder).absolutePath(), root.path());
        QVERIFY(!QFileInfo::exists(stale));
        // What the engine leaves there.
        QVERIFY(QDir().mkpath(config.folder));
        // Puts a file into the folder, so that the last check covers a folder with content.
        // Removing just an empty directory would not be enough to pass.
        QFile file(config.folder + QStringLiteral("/mpv-cache-1.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        page->back();
        QTRY_COMPARE(f.navigator->depth(), 1);
        QTRY_VERIFY(!QFileInfo::exists(config.folder));
    }

    // --- keys and controls

    // Every mode's keys, from the key table: what each does on the page, in full screen, in
    // catch-up and in the schedule, and which pass on.
    void keys_data()
    {
        QTest::addColumn<KeyCase>("c");
        using M = KeyMode;
        constexpr int passed = DesktopPlayerPage::KeyPassed;
        // One case a line or two, read as a table.
        // clang-format off

        // A movie: steps of 10 s within its 100 s, each saved and shown; any key brings the
        // bar back.
        QTest::newRow("movie, right held near the end")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Right, .autoRepeat = true, .position = 95, .seeks = {100},
                       .message = "+10s", .saves = 1};
        // The target is held within the stream: 4 - 10 = -6 becomes 0, and in the row above 95 +
        // 10 = 105 becomes 100. The message still names the full step of 10 s, not the distance
        // moved.
        QTest::newRow("movie, left held at 4 s")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Left, .autoRepeat = true, .position = 4, .seeks = {0},
                       .message = "-10s", .saves = 1};
        QTest::newRow("movie, fast forward")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_AudioForward, .autoRepeat = true, .seeks = {40},
                       .message = "+10s", .saves = 1};
        QTest::newRow("movie, rewind")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_AudioRewind, .autoRepeat = true, .seeks = {20},
                       .message = "-10s", .saves = 1};
        // The first press does both things, it brings the controls back and seeks from 30 to 40.
        // It is not used up by showing them.
        QTest::newRow("movie, right once the bar has hidden")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Right, .controlsShown = false, .seeks = {40},
                       .message = "+10s", .saves = 1};
        // The play/pause keys of a remote (a game-pad's Start sends the first).
        QTest::newRow("movie, toggle while playing")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_MediaTogglePlayPause, .pauses = {true}};
        QTest::newRow("movie, toggle while paused")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_MediaTogglePlayPause, .playing = false, .pauses = {false}};
        QTest::newRow("movie, toggle held") << KeyCase{.mode = M::Movie, .key = Qt::Key_MediaTogglePlayPause,
                                                       .autoRepeat = true, .pauses = {}};
        QTest::newRow("movie, play")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_MediaPlay, .playing = false, .pauses = {false}};
        QTest::newRow("movie, pause") << KeyCase{.mode = M::Movie, .key = Qt::Key_MediaPause, .pauses = {true}};
        QTest::newRow("movie, Enter hides the controls, not the bar")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Return, .controlsShownAfter = false};
        // Closing saves where it was.
        QTest::newRow("movie, Escape closes") << KeyCase{.mode = M::Movie, .key = Qt::Key_Escape,
                                                         .controlsShownAfter = std::nullopt, .saves = 1,
                                                         .closing = true};
        // Differs from the row above in the repeat flag alone: the key is still taken and shows
        // the controls, but the page stays open and nothing is saved.
        QTest::newRow("movie, Escape held closes nothing")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Escape, .autoRepeat = true};
        // Up and Down are left to the view, which moves the focus between the bar's rows and
        // the picture.
        QTest::newRow("movie, up")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Up, .outcome = DesktopPlayerPage::KeyFocusUp};
        QTest::newRow("movie, down once the bar has hidden")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_Down, .controlsShown = false,
                       .outcome = DesktopPlayerPage::KeyFocusDown};
        // On the bar's buttons the arrows move the focus and never seek.
        QTest::newRow("movie buttons, left")
            << KeyCase{.mode = M::MovieControls, .key = Qt::Key_Left, .outcome = DesktopPlayerPage::KeyFocusLeft};
        QTest::newRow("movie buttons, right held")
            << KeyCase{.mode = M::MovieControls, .key = Qt::Key_Right, .autoRepeat = true,
                       .outcome = DesktopPlayerPage::KeyFocusRight};
        QTest::newRow("movie buttons, down")
            << KeyCase{.mode = M::MovieControls, .key = Qt::Key_Down, .outcome = DesktopPlayerPage::KeyFocusDown};
        QTest::newRow("movie buttons, Escape closes")
            << KeyCase{.mode = M::MovieControls, .key = Qt::Key_Escape, .controlsShownAfter = std::nullopt,
                       .saves = 1, .closing = true};
        QTest::newRow("movie, Tab passes on") << KeyCase{.mode = M::Movie, .key = Qt::Key_Tab, .outcome = passed};
        QTest::newRow("movie, F enters full screen")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_F, .fullScreen = true};
        QTest::newRow("movie buttons, F enters full screen")
            << KeyCase{.mode = M::MovieControls, .key = Qt::Key_F, .fullScreen = true};
        // false stands for still windowed here. If repeats counted, holding F would flip the page
        // in and out of full screen.
        QTest::newRow("movie, F held switches once")
            << KeyCase{.mode = M::Movie, .key = Qt::Key_F, .autoRepeat = true, .fullScreen = false};
        // These keys do something on a channel: they zap, pick a number or open the schedule. A
        // movie has no use for them and must leave them to others, and still the press shows its
        // controls.
        for (const int key : {int(Qt::Key_PageUp), int(Qt::Key_ChannelDown), int(Qt::Key_5), int(Qt::Key_Backspace),
                              int(Qt::Key_G)})
            QTest::addRow("movie, %s passes on", qPrintable(keyName(key)))
                << KeyCase{.mode = M::Movie, .key = key, .outcome = passed};

        // A live channel: the arrows only show the controls; the activation keys end with
        // them hidden, shown before or not.
        QTest::newRow("live, right") << KeyCase{.mode = M::Live, .key = Qt::Key_Right, .controlsShown = false};
        QTest::newRow("live, left") << KeyCase{.mode = M::Live, .key = Qt::Key_Left, .controlsShown = false};
        // With a time-shift buffer (here 10 s to 60 s) they seek inside it, as J and I do; L
        // (or the remote's time key) returns to the live edge, playing; K plays or pauses.
        const std::pair<double, double> held{10.0, 60.0};
        QTest::newRow("live with a buffer, left")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Left, .buffer = held, .seeks = {20}, .message = "-10s"};
        // 14 - 10 = 4 lies before the buffer, so the seek stops at its start, 10. The movie rows
        // stop at 0 instead, the start of their stream.
        QTest::newRow("live with a buffer, left held near its start")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Left, .autoRepeat = true, .position = 14, .buffer = held,
                       .seeks = {10}, .message = "-10s"};
        // 55 + 10 = 65 would be past what is held, so the seek ends at 59. The message names the
        // step that was asked for.
        QTest::newRow("live with a buffer, right near the edge stops short of it")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Right, .position = 55, .buffer = held, .seeks = {59},
                       .message = "+10s"};
        QTest::newRow("live with a buffer, J")
            << KeyCase{.mode = M::Live, .key = Qt::Key_J, .buffer = held, .seeks = {20}, .message = "-10s"};
        QTest::newRow("live with a buffer, I")
            << KeyCase{.mode = M::Live, .key = Qt::Key_I, .buffer = held, .seeks = {40}, .message = "+10s"};
        QTest::newRow("live with a buffer, rewind")
            << KeyCase{.mode = M::Live, .key = Qt::Key_AudioRewind, .buffer = held, .seeks = {20}, .message = "-10s"};
        QTest::newRow("live with a buffer, L while paused")
            << KeyCase{.mode = M::Live, .key = Qt::Key_L, .playing = false, .buffer = held, .seeks = {59},
                       .pauses = {false}};
        QTest::newRow("live with a buffer, time key")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Time, .buffer = held, .seeks = {59}, .pauses = {false}};
        // 58.5 s is close enough to the end at 60 to count as live already, so L gives no seek.
        // The order to play is still sent, as it is after a real jump.
        QTest::newRow("live with a buffer, L at the edge only plays")
            << KeyCase{.mode = M::Live, .key = Qt::Key_L, .position = 58.5, .buffer = held, .pauses = {false}};
        // Without a buffer there is nowhere to seek. The key is still taken and shows the
        // controls, but no message may claim a step that did not happen.
        QTest::newRow("live, J without a buffer") << KeyCase{.mode = M::Live, .key = Qt::Key_J};
        QTest::newRow("live, K pauses") << KeyCase{.mode = M::Live, .key = Qt::Key_K, .pauses = {true}};
        QTest::newRow("live, K held") << KeyCase{.mode = M::Live, .key = Qt::Key_K, .autoRepeat = true};
        QTest::newRow("live, shown, Enter")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Return, .controlsShownAfter = false};
        // The same result as from shown controls: Enter leaves them hidden in both cases. A plain
        // toggle would show them here.
        QTest::newRow("live, hidden, Enter")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Return, .controlsShown = false, .controlsShownAfter = false};
        QTest::newRow("live, hidden, keypad Enter")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Enter, .controlsShown = false, .controlsShownAfter = false};
        QTest::newRow("live, shown, Space")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Space, .controlsShownAfter = false};
        QTest::newRow("live, hidden, Select")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Select, .controlsShown = false, .controlsShownAfter = false};
        QTest::newRow("live, toggle while playing")
            << KeyCase{.mode = M::Live, .key = Qt::Key_MediaTogglePlayPause, .pauses = {true}};
        QTest::newRow("live, down") << KeyCase{.mode = M::Live, .key = Qt::Key_Down, .controlsShown = false,
                                               .outcome = DesktopPlayerPage::KeyFocusNext};
        QTest::newRow("live, G opens the schedule")
            << KeyCase{.mode = M::Live, .key = Qt::Key_G, .controlsShown = false, .scheduleOpen = true};
        QTest::newRow("live, Info opens the schedule")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Info, .scheduleOpen = true};
        QTest::newRow("live, Escape closes")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Escape, .controlsShownAfter = std::nullopt, .closing = true};
        // Full screen for a channel: F enters and leaves it, Escape and Back leave it before
        // they close the page, and the channel's own keys stay.
        QTest::newRow("live, F enters full screen") << KeyCase{.mode = M::Live, .key = Qt::Key_F, .fullScreen = true};
        QTest::newRow("catch-up, F enters full screen")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_F, .fullScreen = true};
        QTest::newRow("live full screen, F leaves it")
            << KeyCase{.mode = M::Live, .key = Qt::Key_F, .channelFullScreen = true, .fullScreen = false};
        QTest::newRow("live full screen, Escape leaves it")
            << KeyCase{.mode = M::Live, .key = Qt::Key_Escape, .channelFullScreen = true, .fullScreen = false};
        QTest::newRow("catch-up full screen, Back leaves it")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_Back, .channelFullScreen = true, .fullScreen = false};
        QTest::newRow("live full screen, G opens the schedule")
            << KeyCase{.mode = M::Live, .key = Qt::Key_G, .channelFullScreen = true, .fullScreen = true,
                       .scheduleOpen = true};
        // Without a list of channels the zapping keys pass on, the controls shown.
        for (const int key : {int(Qt::Key_PageUp), int(Qt::Key_ChannelDown), int(Qt::Key_7), int(Qt::Key_Backspace)})
            QTest::addRow("live, %s without a list", qPrintable(keyName(key)))
                << KeyCase{.mode = M::Live, .key = key, .controlsShown = false, .outcome = passed};

        // Catch-up: Left and Right step within the programme, through the stream while it
        // reaches, else by opening the programme again from that minute.
        QTest::newRow("catch-up, right") << KeyCase{.mode = M::CatchUp, .key = Qt::Key_Right, .seeks = {40}};
        QTest::newRow("catch-up, left held at 4 s")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_Left, .autoRepeat = true, .position = 4, .seeks = {0}};
        // 95 + 10 = 105 is past the 100 s that the stream holds, so there is no seek and the
        // second open takes its place. In the row for Right above, 40 is within reach and one open
        // is enough.
        QTest::newRow("catch-up, right past the stream")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_Right, .position = 95, .opens = 2};
        QTest::newRow("catch-up, fast forward only shows the controls")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_AudioForward, .controlsShown = false};
        QTest::newRow("catch-up, L returns to live")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_L, .opens = 2, .catchUp = false};
        QTest::newRow("catch-up, G opens the schedule")
            << KeyCase{.mode = M::CatchUp, .key = Qt::Key_G, .scheduleOpen = true};

        // The schedule: its list moves itself; the activation keys choose the row in focus.
        QTest::newRow("schedule, Enter on a past programme plays it")
            << KeyCase{.mode = M::Schedule, .key = Qt::Key_Return, .row = 1, .opens = 2, .scheduleOpen = false,
                       .catchUp = true};
        // Row 2 is the programme on now, and the channel is already showing it live. The sheet
        // closes without another open and without turning to catch-up.
        QTest::newRow("schedule, Space on the one on now stays live")
            << KeyCase{.mode = M::Schedule, .key = Qt::Key_Space, .row = 2, .scheduleOpen = false};
        for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Back), int(Qt::Key_G), int(Qt::Key_Guide),
                              int(Qt::Key_Info)})
            QTest::addRow("schedule, %s closes it", qPrintable(keyName(key)))
                << KeyCase{.mode = M::Schedule, .key = key, .scheduleOpen = false};
        QTest::newRow("schedule, up is the list's")
            << KeyCase{.mode = M::Schedule, .key = Qt::Key_Up, .outcome = passed};

        // Full screen: the bar's own keys. Its seeks are short or long, not held back by the
        // page and not saved, and nothing shows in the middle.
        QTest::newRow("full screen, left") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Left, .seeks = {28}};
        QTest::newRow("full screen, right") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Right, .seeks = {32}};
        QTest::newRow("full screen, J") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_J, .seeks = {20}};
        QTest::newRow("full screen, I") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_I, .seeks = {40}};
        // 95 + 10 is sent on as 105, past the end of the stream. The same place and step in the
        // movie rows gives 100.
        QTest::newRow("full screen, I near the end")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_I, .position = 95, .seeks = {105}};
        QTest::newRow("full screen, media rewind")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_AudioRewind, .seeks = {20}};
        QTest::newRow("full screen, media fast forward")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_AudioForward, .seeks = {40}};
        // One press takes off 5, from 100 to 95. Up is tried at 100 in the next row, where the
        // upper limit holds it.
        QTest::newRow("full screen, down") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Down, .volume = 95};
        QTest::newRow("full screen, up stays at 100") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Up};
        QTest::newRow("full screen, space") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Space, .pauses = {true}};
        // A held toggle acts on repeats here, unlike the one on the movie page, where the same key
        // with the repeat flag pauses nothing.
        QTest::newRow("full screen, toggle held toggles")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_MediaTogglePlayPause, .autoRepeat = true,
                       .pauses = {true}};
        QTest::newRow("full screen, play")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_MediaPlay, .playing = false, .pauses = {false}};
        QTest::newRow("full screen, pause")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_MediaPause, .pauses = {true}};
        // Next and previous are taken and then do nothing: no seek, no open and no change to
        // playback. Passing them on would give another outcome.
        QTest::newRow("full screen, next") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_MediaNext};
        QTest::newRow("full screen, previous") << KeyCase{.mode = M::FullScreen, .key = Qt::Key_MediaPrevious};
        QTest::newRow("full screen, F leaves it")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_F, .fullScreen = false};
        QTest::newRow("full screen, Escape leaves it and nothing else")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Escape, .fullScreen = false};
        QTest::newRow("full screen, Tab passes on")
            << KeyCase{.mode = M::FullScreen, .key = Qt::Key_Tab, .outcome = passed};
        // clang-format on
    }

    void keys()
    {
        QFETCH(KeyCase, c);
        // The page's own controls are asked about only where it handles the keys itself. In full
        // screen the bar has the keys, and in the schedule the sheet has them.
        const bool onPage = c.mode != KeyMode::FullScreen && c.mode != KeyMode::Schedule;
        // True for Live, CatchUp and Schedule, the modes that need a channel and a guide. Inside
        // this function the name hides the live() factory, so the item comes from
        // archiveChannel().
        const bool live = c.mode != KeyMode::Movie && c.mode != KeyMode::MovieControls && c.mode != KeyMode::FullScreen;
        FakeGuideFeed feed(kGuideNow);
        PlayerFixture f;
        f.timings.progressSave = Millis(600000); // only the keys save
        // Nothing hides by itself meanwhile: the cases hide what they need hidden.
        f.timings.controlsHide = Millis(600000);
        f.timings.barHide = Millis(600000);
        f.configureEngine = [&](FakeEngine &e) {
            e.setDuration(100.0);
            playing(e);
        };
        // The same channel value goes to the feed and to the page, so that the guide finds the
        // listings when the page asks for them.
        const IptvItem channel = archiveChannel();
        feed.set(channel, guideListings());
        auto *page = f.show(live ? channel : movie(), {}, [&](DesktopPlayerPage &p) {
            if (live)
                p.setGuide(&feed, c.mode == KeyMode::CatchUp ? std::optional(guideListings().at(1)) : std::nullopt);
        });
        PlayerFixture::settle();
        if (c.mode == KeyMode::FullScreen || c.channelFullScreen)
            page->toggleFullScreen();
        if (c.mode == KeyMode::Schedule) {
            page->guide()->openSchedule();
            // A row can be chosen only once the listings are there. A key sent earlier would meet
            // a schedule that is still loading.
            QTRY_VERIFY(!page->guide()->scheduleLoading());
        }
        const bool onControls = c.mode == KeyMode::MovieControls;
        // Makes sure that the setup reached the mode the row asks for before any key is judged. An
        // open schedule is no mode of keyMode(), which goes on saying Live; its keys take another
        // way, through routeScheduleKey().
        QCOMPARE(page->keyMode(onControls), c.mode == KeyMode::Schedule ? KeyMode::Live : c.mode);
        // Set after the mode has been entered, since opening the stream and switching modes needed
        // an engine that plays. From here on the engine stands exactly as the row describes.
        f.engine->setPlaying(c.playing);
        f.engine->setPosition(c.position);
        if (c.buffer)
            f.engine->setLiveBufferHeld(c.buffer->first, c.buffer->second);
        if (!c.controlsShown) {
            // The controls are up after the start, so one toggle hides them. The bar has its own
            // visibility and needs pointerLeft() as well; the three checks make sure that neither
            // is left showing or about to hide.
            page->toggleControls();
            page->controlBar()->pointerLeft();
            QVERIFY(!page->controlsVisible());
            QVERIFY(!page->controlsTimerActive());
            QVERIFY(!page->controlBar()->isShown());
        }
        // Drops what the setup may have told the engine, so that the list holds just the effect of
        // the key. The number of saves is noted for the same reason.
        f.engine->pauses.clear();
        const auto saves = f.library->saves.size();

        // routeScheduleKey() gives only yes or no, so its answer is turned into KeyHandled or left
        // at KeyPassed. All modes can then be compared with the one expected outcome.
        int outcome = DesktopPlayerPage::KeyPassed;
        if (c.mode != KeyMode::Schedule)
            outcome = page->routeKey(c.key, c.autoRepeat, onControls);
        else if (page->routeScheduleKey(c.key, c.autoRepeat, c.row))
            outcome = DesktopPlayerPage::KeyHandled;
        QCOMPARE(outcome, c.outcome);
        QCOMPARE(page->closing(), c.closing);
        if (onPage && c.controlsShownAfter) {
            QCOMPARE(page->controlsVisible(), *c.controlsShownAfter);
            // Visible controls must also have their hide armed, and hidden ones must not, so a key
            // that shows them without starting the timer fails here.
            QCOMPARE(page->controlsTimerActive(), *c.controlsShownAfter);
        }
        if (c.mode == KeyMode::Movie || c.mode == KeyMode::MovieControls)
            QVERIFY(page->controlBar()->isShown());
        // Seeks, saves and the message are checked before the event loop runs again, so the key
        // has to bring them about within its own call. Pauses, volume and opens are checked after
        // settle(), as they may take longer.
        QCOMPARE(f.engine->seeks, c.seeks);
        QCOMPARE(f.library->saves.size(), saves + c.saves);
        QCOMPARE(page->overlayMessage(), c.message);
        if (c.closing) {
            QTRY_COMPARE(f.navigator->depth(), 1);
            // The page has left the navigator and may be deleted, so the checks below must not
            // touch it.
            return;
        }
        PlayerFixture::settle();
        QCOMPARE(f.engine->pauses, c.pauses);
        QCOMPARE(f.engine->volume(), c.volume);
        QCOMPARE(page->volume(), c.volume); // one volume state, whichever control set it
        QCOMPARE(page->muted(), c.volume == 0);
        QCOMPARE(f.engine->opens.size(), c.opens);
        QCOMPARE(page->controlBar()->isFullScreen(),
                 c.fullScreen.value_or(c.mode == KeyMode::FullScreen || c.channelFullScreen));
        if (live) {
            // A row that says nothing about the schedule or catch-up expects them as the mode had
            // them, so each key is also checked for not changing these by accident.
            QCOMPARE(page->guide()->scheduleOpen(), c.scheduleOpen.value_or(c.mode == KeyMode::Schedule));
            QCOMPARE(page->guide()->catchUp(), c.catchUp.value_or(c.mode == KeyMode::CatchUp));
        }
    }

    void backKeysCloseOnceWithinTheGuard()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        QVERIFY(page->handleKey(Qt::Key_Escape, false));
        QVERIFY(page->closing());
        // Only the test's clock moves on, by 300 ms. A second Escape within that time is still
        // taken, so that it cannot reach whatever lies behind the closing page.
        f.library->now += 300;
        QVERIFY(page->handleKey(Qt::Key_Escape, false));
        QVERIFY(page->handleKey(Qt::Key_Escape, true)); // held: repeats do nothing more
        QTRY_COMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.engine ? f.engine->releaseCount : 1, 1);
    }

    void pointerShowsHiddenControlsAtMostEvery900ms()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        QTRY_VERIFY(!page->controlsVisible());
        page->pointerActivity();
        QVERIFY(page->controlsVisible());
        // Moving on while shown does not keep them up.
        for (int i = 0; i < 5; ++i) {
            // Five moves of 20 ms put the clock 100 ms past the movement that showed the controls.
            // The hide runs on a real timer and not on this clock, so the controls go while the
            // clock still says 100 ms.
            f.library->now += 20;
            page->pointerActivity();
        }
        QTRY_VERIFY(!page->controlsVisible());
        page->pointerActivity(); // 100 ms after the movement that showed them
        QVERIFY(!page->controlsVisible());
        // Now 100 + 900 = 1000 ms have passed since the controls were last shown, which is over
        // the limit, and the same movement shows them again.
        f.library->now += 900;
        page->pointerActivity();
        QVERIFY(page->controlsVisible());
    }

    void aControlInUseKeepsTheControlsUp()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        page->setControlInUse(true);
        QVERIFY(!page->controlsTimerActive());
        // Three times the idle time, so a hide that was still armed would surely have come by now.
        QTest::qWait(int(3 * f.timings.controlsHide.count()));
        QVERIFY(page->controlsVisible());
        page->cycleAspect(); // the control's own action does not start the idle time either
        QVERIFY(!page->controlsTimerActive());
        page->setControlInUse(false);
        // Letting go of the control starts the idle time anew; without that the controls would
        // stay up for good.
        QVERIFY(page->controlsTimerActive());
        QTRY_VERIFY(!page->controlsVisible());
    }

    void clicksToggleTheControls()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        page->toggleControls();
        QVERIFY(!page->controlsVisible());
        QVERIFY(!page->controlsTimerActive());
        page->toggleControls();
        QVERIFY(page->controlsVisible());
        // Controls shown by a click hide after the idle time like any others, so the second toggle
        // must have armed the timer that the first one stopped.
        QTRY_VERIFY(!page->controlsVisible());
    }

    void aspectCyclesThroughTheFourModes()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        QStringList messages;
        // The page begins at Auto, so the first press gives Fit and the fourth comes round to Auto
        // again.
        for (int i = 0; i < 4; ++i) {
            page->cycleAspect();
            messages.append(page->overlayMessage());
        }
        QCOMPARE(messages, (QStringList{"Fit", "Fill", "Zoom", "Auto"}));
        QCOMPARE(page->aspectMode(), AspectMode::Auto);
    }

    void volumeAndMute()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        PlayerFixture::settle();
        DesktopPlayerPagePrivate::_changeVolume(*page, 37);
        QTRY_COMPARE(page->overlayMessage(), QString("🔊 37%"));
        DesktopPlayerPagePrivate::_toggleMute(*page);
        QTRY_VERIFY(page->muted());
        QCOMPARE(page->overlayMessage(), QString("Muted"));
        QCOMPARE(page->volume(), 0.0);
        DesktopPlayerPagePrivate::_toggleMute(*page);
        QTRY_VERIFY(!page->muted());
        QCOMPARE(page->overlayMessage(), QString("Volume on"));
        QCOMPARE(page->volume(), 37.0);
        // mid(1) skips the 100 sent at the start. A mute reaches the engine as volume 0, and
        // unmuting sends the stored 37 again.
        QCOMPARE(f.engine->volumes.mid(1), (QList<double>{37, 0, 37}));

        // The slider at 0 mutes; unmuting then restores the value an earlier mute stored.
        DesktopPlayerPagePrivate::_changeVolume(*page, 0);
        QTRY_VERIFY(page->muted());
        DesktopPlayerPagePrivate::_toggleMute(*page);
        QTRY_VERIFY(!page->muted());
        QCOMPARE(page->volume(), 37.0);
    }

    void sliderAtZeroThenUnmuteRestores100()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        // -5 is held at 0 and so counts as muted. No mute has stored a level on this page yet, and
        // unmuting then goes to 100.
        DesktopPlayerPagePrivate::_changeVolume(*page, -5); // clamped
        QTRY_VERIFY(page->muted());
        DesktopPlayerPagePrivate::_toggleMute(*page);
        QTRY_VERIFY(!page->muted());
        QCOMPARE(page->volume(), 100.0);
    }

    // --- audio and subtitles

    void oneAudioTrackGivesThreeRowsWithAutoMarked()
    {
        PlayerFixture f;
        auto *page = f.show(episode());
        PlayerFixture::settle();
        f.engine->setTracks({EngineTrack{"1", "  English  ", "eng"}}, {});
        page->showAudioSubtitleOptions();
        QVERIFY(page->sheetOpen());
        const QVariantList rows = page->audioRows();
        // Auto and Off come first in the sheet and the engine's tracks follow, so the first track
        // is row 2. The checks below address the rows by these positions.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toMap().value("label").toString(), QString("Auto"));
        QCOMPARE(rows.at(1).toMap().value("label").toString(), QString("Off"));
        QCOMPARE(rows.at(2).toMap().value("label").toString(), QString("English"));
        QCOMPARE(rows.at(2).toMap().value("language").toString(), QString("ENG"));
        QVERIFY(rows.at(0).toMap().value("chosen").toBool());
        QVERIFY(!rows.at(2).toMap().value("chosen").toBool());

        page->chooseAudio(2);
        QVERIFY(!page->sheetOpen());
        QTRY_COMPARE(page->overlayMessage(), QString("Audio: English"));
        // The engine gets the track's id, "1", not the number of the chosen row, 2. The sheet
        // closes at once, while the message waits for the selection.
        QCOMPARE(f.engine->audioSelections, QStringList{"1"});
        page->showAudioSubtitleOptions();
        QVERIFY(page->audioRows().at(2).toMap().value("chosen").toBool());
        QVERIFY(!page->audioRows().at(0).toMap().value("chosen").toBool());
    }

    // The preferred languages are chosen when the stream offers them (subtitles may be "off");
    // a choice made in the sheet is remembered for the title and wins when it is opened again.
    void tracksFollowPreferencesThenTheTitlesMemory()
    {
        // Lives longer than each fixture below. That is how a choice made on the first page
        // reaches the second, as no other object is shared between them.
        AccountSettings settings(nullptr, IptvProfile{"http://portal", "u", "p"});
        CustomerPreferences preferences;
        preferences.audioLanguage = QStringLiteral("ur");
        preferences.subtitleLanguage = QStringLiteral("en");
        QVERIFY(tiravond::test::run(settings.setPreferences(preferences)).ok());
        const QList<EngineTrack> audio{EngineTrack{"1", "English", "eng"}, EngineTrack{"2", "Urdu", "urd"}};
        const QList<EngineTrack> subtitles{EngineTrack{"5", "Arabic", "ara"}, EngineTrack{"6", "English", "en"}};
        {
            PlayerFixture f;
            f.settings = &settings;
            auto *page = f.show(episode());
            PlayerFixture::settle();
            f.engine->setTracks(audio, subtitles);
            // The preference says ur and the track says urd, so the two-letter and three-letter
            // codes of a language have to be matched. Comparing the texts alone would find
            // nothing.
            QTRY_COMPARE(f.engine->audioSelections, QStringList{"2"});
            QTRY_COMPARE(f.engine->subtitleSelections, QStringList{"6"});
            QVERIFY(page->overlayMessage().isEmpty()); // chosen without a word
            f.engine->setTracks(audio, subtitles);      // a second listing changes nothing
            page->showAudioSubtitleOptions();
            // Row 3 is the second subtitle track, after Auto, Off and Arabic. Hence
            // chooseSubtitle(2) below picks Arabic, whose id in the engine is 5.
            QVERIFY(page->subtitleRows().at(3).toMap().value("chosen").toBool());
            page->chooseSubtitle(2); // Arabic, by hand
            QTRY_COMPARE(f.engine->subtitleSelections.size(), 2);
        }
        QCOMPARE(settings.tracksFor(episode())->subtitle->language, QStringLiteral("ara"));
        {
            PlayerFixture f;
            f.settings = &settings;
            f.show(episode());
            PlayerFixture::settle();
            f.engine->setTracks(audio, subtitles);
            // Arabic wins although the preference still says English, because the title's own
            // memory comes first. The audio was not chosen by hand, so for it the preference holds
            // again.
            QTRY_COMPARE(f.engine->subtitleSelections, QStringList{"5"});
            QCOMPARE(f.engine->audioSelections, QStringList{"2"});
        }
        // Subtitles off by preference; a stream without the preferred audio keeps its own.
        preferences.subtitleLanguage = kSubtitlesOff;
        preferences.audioLanguage = QStringLiteral("fr");
        QVERIFY(tiravond::test::run(settings.setPreferences(preferences)).ok());
        {
            PlayerFixture f;
            f.settings = &settings;
            // With the id of the first episode the remembered Arabic would win over the new
            // preference. Another id makes this a title without a memory.
            IptvItem fresh = episode();
            fresh.id = QStringLiteral("902"); // nothing remembered for it
            f.show(fresh);
            PlayerFixture::settle();
            f.engine->setTracks(audio, subtitles);
            QTRY_COMPARE(f.engine->subtitleSelections, QStringList{"no"});
            // No track is in French, and then no selection is sent at all: the engine keeps the
            // one it chose, where a fallback to Auto or to the first track would leave an entry.
            QCOMPARE(f.engine->audioSelections, QStringList{});
        }
    }

    void labels_data()
    {
        QTest::addColumn<TrackOption>("option");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("auto") << TrackOption{"auto"} << "Auto" << "Auto";
        QTest::newRow("no") << TrackOption{"no"} << "Off" << "Off";
        // A label is looked for in order: the trimmed title, then the trimmed language in
        // capitals, then the id with a word in front. A title of blanks counts as none, as the
        // next row shows.
        QTest::newRow("title trimmed") << TrackOption{"3", " English ", "eng"} << "English" << "English";
        QTest::newRow("language in capitals") << TrackOption{"3", "  ", " eng"} << "ENG" << "ENG";
        QTest::newRow("neither") << TrackOption{"2"} << "Track 2" << "Subtitle 2";
        QTest::newRow("external without label")
            << TrackOption{"http://h/s.srt", "", std::nullopt, true} << "Track http://h/s.srt"
            << "Subtitle http://h/s.srt";
    }

    void labels()
    {
        QFETCH(TrackOption, option);
        QFETCH(QString, audio);
        QFETCH(QString, subtitle);
        QCOMPARE(_desktopAudioLabel(option), audio);
        QCOMPARE(_desktopSubtitleLabel(option), subtitle);
    }

    void externalSubtitleIsAddedAndMarkedAfterwards()
    {
        PlayerFixture f;
        IptvItem item = episode();
        item.subtitles = {SubtitleTrack{"French", "http://h/fr.srt"}, SubtitleTrack{"", "http://h/x.srt"}};
        auto *page = f.show(item);
        PlayerFixture::settle();
        // A line of the old subtitle is on the screen when the new one is chosen. It has to be
        // gone right after the call, before the new file has been added, or it would stay there in
        // the meantime.
        f.engine->setSubText("old line");
        page->showAudioSubtitleOptions();
        QCOMPARE(page->sheetSubtitleOptions().size(), 4);
        QCOMPARE(page->subtitleRows().at(3).toMap().value("label").toString(), QString("Subtitle http://h/x.srt"));
        page->chooseSubtitle(2);
        QCOMPARE(f.engine->subText(), QString()); // cleared before the selection
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitles: French"));
        QCOMPARE(f.engine->subtitleAdds.size(), 1);
        QCOMPARE(f.engine->subtitleAdds.first().url, QString("http://h/fr.srt"));
        QCOMPARE(f.engine->subtitleAdds.first().title, QString("French"));
        QCOMPARE(f.engine->subtitleAdds.first().language, QString("auto"));

        // Now loaded, the engine lists it too, as a separate unmarked row.
        f.engine->setTracks({}, {EngineTrack{"1", "French", std::nullopt}});
        page->showAudioSubtitleOptions();
        const QVariantList rows = page->subtitleRows();
        QCOMPARE(rows.size(), 5);
        QVERIFY(!rows.at(2).toMap().value("chosen").toBool()); // the engine's track
        QVERIFY(rows.at(3).toMap().value("chosen").toBool());  // the file's row, by URL
        QCOMPARE(f.library->movieSubtitleRequests, 0);          // an episode never asks
    }

    void externalFilesWithoutALabelGetAnEngineTitle()
    {
        PlayerFixture f;
        IptvItem item = episode();
        // A label of one blank counts as none, and the engine must not be given a blank title: it
        // gets the word external instead.
        item.subtitles = {SubtitleTrack{" ", "http://h/x.srt"}};
        auto *page = f.show(item);
        PlayerFixture::settle();
        page->showAudioSubtitleOptions();
        page->chooseSubtitle(2);
        QTRY_COMPARE(f.engine->subtitleAdds.size(), 1);
        QCOMPARE(f.engine->subtitleAdds.first().title, QString("external"));
    }

    // A subtitle file's address carries the account too: its redirects are looked at before
    // the engine gets it, as a stream's are.
    void externalSubtitleRedirects_data()
    {
        QTest::addColumn<QString>("path");  // on the HTTPS server
        QTest::addColumn<bool>("toPlain");  // it redirects to the plain server, else to itself
        QTest::addColumn<QString>("given"); // what the engine gets: "final", "original" or ""
        // The answer depends on the address and the target together. An address with the account
        // in it may not be led from https to http and gives nothing; within https the engine gets
        // the final address, already resolved.
        QTest::newRow("credentials, to http") << "/series/u/p/1.srt" << true << "";
        QTest::newRow("credentials, to https") << "/series/u/p/old.srt" << false << "final";
        QTest::newRow("no credentials, to http: left to the engine") << "/subs/x.srt" << true << "original";
    }

    void externalSubtitleRedirects()
    {
        QFETCH(QString, path);
        QFETCH(bool, toPlain);
        QFETCH(QString, given);
        TestHttpServer secure(TestHttpServer::Mode::Https);
        TestHttpServer plain;
        const QString target = (toPlain ? plain.baseUrl() : secure.baseUrl()) + QStringLiteral("/subs/final.srt");
        secure.route(path, TestReply::redirect(target.toUtf8()));
        secure.route(QStringLiteral("/subs/final.srt"), TestReply{200, {}, "1\n00:00:00,000 --> 00:00:01,000\nHi\n"});
        // Both servers can deliver the file, so a refusal in the first row comes from the check
        // and not from a missing target.
        plain.route(QStringLiteral("/subs/final.srt"), TestReply{200, {}, "1\n00:00:00,000 --> 00:00:01,000\nHi\n"});

        PlayerFixture f;
        f.engineAddress = &trustingEngineAddress;
        IptvItem item = episode();
        item.subtitles = {SubtitleTrack{"French", secure.baseUrl() + path}};
        auto *page = f.show(item);
        PlayerFixture::settle();
        page->showAudioSubtitleOptions();
        page->chooseSubtitle(2);
        if (given.isEmpty()) {
            QTRY_COMPARE(page->overlayMessage(), QString("Subtitle unavailable"));
            QVERIFY(f.engine->subtitleAdds.isEmpty());
        } else {
            QTRY_COMPARE(page->overlayMessage(), QString("Subtitles: French"));
            QCOMPARE(f.engine->subtitleAdds.size(), 1);
            QCOMPARE(f.engine->subtitleAdds.first().url, given == "final" ? target : secure.baseUrl() + path);
        }
        // Holds for all rows, also where the engine is given the original address, since the fake
        // engine fetches nothing itself. A request here would mean that the check had followed the
        // redirect to the plain server.
        QVERIFY(plain.requests().isEmpty()); // the check itself never steps down to http
    }

    void subtitleOffAndRefusals()
    {
        PlayerFixture f;
        IptvItem item = episode();
        item.subtitles = {SubtitleTrack{"Local", "file:///etc/passwd"}};
        auto *page = f.show(item);
        PlayerFixture::settle();
        page->showAudioSubtitleOptions();
        // Row 1 is Off, which the engine knows as the id "no". It is chosen first so that the
        // refusal further down has an earlier selection to fall back on, one that differs from the
        // default.
        page->chooseSubtitle(1);
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitles: Off"));
        QCOMPARE(f.engine->subtitleSelections, QStringList{"no"});

        // A subtitle file that is not http(s) is never handed to the engine.
        page->showAudioSubtitleOptions();
        page->chooseSubtitle(2);
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitle unavailable"));
        QVERIFY(f.engine->subtitleAdds.isEmpty());
        QCOMPARE(page->subtitleSelection().id, QString("no")); // the previous one stays

        // From here on the engine turns selections down, which is another failure than the refused
        // file above. Both must leave the earlier choice in place, so the audio is still on auto.
        f.engine->failSelections = true;
        page->showAudioSubtitleOptions();
        page->chooseAudio(1);
        QTRY_COMPARE(page->overlayMessage(), QString("Audio track unavailable"));
        QCOMPARE(page->audioSelection().id, QString("auto"));
    }

    void movieSubtitlesAreFetchedAndRepeatsKept()
    {
        PlayerFixture f;
        // The library offers the very file that the item already lists. The two are not merged, so
        // the sheet has two rows with the same label and address.
        f.library->movieSubtitles = {SubtitleTrack{"English", "http://h/en.srt"}};
        IptvItem item = movie();
        item.subtitles = {SubtitleTrack{"English", "http://h/en.srt"}};
        auto *page = f.show(item);
        QTRY_COMPARE(page->movieSubtitles().size(), 1);
        QCOMPARE(f.library->movieSubtitleRequests, 1);
        page->showAudioSubtitleOptions();
        QCOMPARE(page->sheetSubtitleOptions().size(), 4); // auto, no and the file twice
        // Two rows with the same URL: at most one is marked.
        page->chooseSubtitle(2);
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitles: English"));
        page->showAudioSubtitleOptions();
        // The mark goes by address, and that fits rows 2 and 3 alike. The first match takes it, so
        // the sheet does not show two choices at once.
        const QVariantList rows = page->subtitleRows();
        QVERIFY(rows.at(2).toMap().value("chosen").toBool());
        QVERIFY(!rows.at(3).toMap().value("chosen").toBool());
    }

    void failedMovieSubtitleFetchIsSilent()
    {
        PlayerFixture f;
        f.library->failMovieSubtitles = true;
        IptvItem item = movie();
        item.subtitles = {SubtitleTrack{"Own", "http://h/own.srt"}};
        auto *page = f.show(item);
        QTRY_COMPARE(f.library->movieSubtitleRequests, 1);
        PlayerFixture::settle();
        QVERIFY(page->overlayMessage().isEmpty());
        page->showAudioSubtitleOptions();
        // Auto, Off and the item's own file: a failed fetch takes away nothing that was known
        // before, and the user is not told of it.
        QCOMPARE(page->sheetSubtitleOptions().size(), 3);
    }

    // --- control bar wiring

    void controlBarPausesThroughThePage()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        f.engine->setBuffering(false);
        f.engine->setPlaying(true);
        page->controlBar()->togglePlayPause();
        // The wish to pause is noted within the call, and loading() follows that wish. The engine
        // is told a little later, which is why its list is checked with a wait.
        QVERIFY(!page->wantsPlayback());
        QVERIFY(!page->loading());
        QTRY_COMPARE(f.engine->pauses, QList<bool>{true});
    }
};

// Supplies main() and runs the private slots, with a slot named X_data filling the rows for X. The
// moc include after it is needed because a class with Q_OBJECT is defined in this .cpp; without it
// the link fails.
QTEST_MAIN(TestPlayerPage)
#include "tst_player_page.moc"
