/*
 * Checks how the player page opens, plays, resumes, saves and closes items, using a fake engine
 * and a fake library in place of real playback. A test sets up the fixture's fakes, shows an item,
 * lets the pending work run, then drives the page through engine signals, keys or direct calls and
 * compares what the fakes recorded. Engine settings that must hold from the first open go into
 * configureEngine before show(). Much of the page's work finishes later, so results are awaited
 * with settle() or the QTRY macros, while fixed waits show that something did not happen.
 */
#include "player_fixture.h"

#include "player/movie_control_bar.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
// Compared as a whole list, so the wording and the order of the headers both count. The same list
// is expected on the first open and again when a live channel falls back to its next address.
const QStringList kHeaders{"User-Agent: VLC/3.0.20", "Accept: */*", "Connection: keep-alive", "Icy-MetaData: 1"};

// Playback under way: the engine plays without buffering.
void playing(FakeEngine &engine)
{
    // Both flags are needed for the page to stop loading: an engine that reports playing while it
    // still buffers leaves loading() true.
    engine.setBuffering(false);
    engine.setPlaying(true);
}

// Keeps the order of the opens and any repeats, so one comparison checks which addresses were
// tried, in what sequence and how often.
QStringList openedUrls(const FakeEngine &engine)
{
    QStringList urls;
    for (const auto &call : engine.opens)
        urls.append(call.url);
    return urls;
}
} // namespace

// Qt Test runs each private slot as a test of its own and calls a slot ending in _data first to
// fill the table, then runs the matching test once per row. Every test that shows a page builds
// its own PlayerFixture, so no engine, library or clock state passes from one row to the next.
class TestPlayerPage : public QObject {
    Q_OBJECT

private slots:
    // --- start, candidates and fall-back

    void startOpensTheAddressWithTheFourHeaders()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        // Checked before the lines below, which dereference it; the fixture's pointer becomes null
        // again once the engine has been released.
        QVERIFY(f.engine);
        QCOMPARE(openedUrls(*f.engine), QStringList{"http://h/movie/u/p/55.mkv"});
        QCOMPARE(f.engine->opens.first().headers, kHeaders);
        // Each open sets the volume once, starting at 100. Tests that look at later volume changes
        // have to skip this first entry.
        QCOMPARE(f.engine->volumes, QList<double>{100});
        // One wake lock is held while the page is up; the closing tests expect the count to be
        // back at 0.
        QCOMPARE(f.library->wakeLocksHeld, 1);
        QVERIFY(page->loading());
        QVERIFY(page->progressTimerActive());

        f.engine->setBuffering(false);
        f.engine->setPlaying(true);
        QVERIFY(!page->loading());
        QVERIFY(!page->failed());
    }

    void itemWithoutAddressFailsWithoutOpening()
    {
        PlayerFixture f;
        // A null address leaves nothing to try, so the page goes straight to the failed state
        // instead of loading on. The engine exists even then, which is why its list of opens can
        // be read.
        auto *page = f.show(movie(QString()));
        PlayerFixture::settle();
        QVERIFY(page->failed());
        QVERIFY(!page->loading());
        QVERIFY(f.engine->opens.isEmpty());
    }

    void failedOpensMoveToTheNextCandidate_data()
    {
        QTest::addColumn<IptvItem>("item");
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("failed");
        // A live address yields four candidates and a movie address five, so the last two rows use
        // up the whole list. With two failures the third candidate opens and the page does not
        // fail.
        QTest::newRow("live, two fail") << live() << 2 << false;
        QTest::newRow("movie, two fail") << movie() << 2 << false;
        QTest::newRow("live, all four fail") << live() << 4 << true;
        QTest::newRow("movie, all five fail") << movie() << 5 << true;
    }

    void failedOpensMoveToTheNextCandidate()
    {
        QFETCH(IptvItem, item);
        QFETCH(int, failing);
        QFETCH(bool, failed);
        PlayerFixture f;
        const QStringList candidates = _candidates(item.streamUrl);
        // Set before show() so that the failures are in place when the first address is opened.
        // Only the first `failing` candidates are refused; the one after them, if there is one,
        // succeeds.
        f.configureEngine = [&](FakeEngine &e) {
            for (int i = 0; i < failing; ++i)
                e.failingOpens.insert(candidates.at(i));
        };
        auto *page = f.show(item);
        PlayerFixture::settle();
        // One open more than the number of failures is expected, limited by the length of the
        // list. Live with 2 failures gives min(3, 4) = 3 opens; live with 4 gives min(5, 4) = 4,
        // as no fifth address is left.
        QCOMPARE(openedUrls(*f.engine), candidates.mid(0, std::min<qsizetype>(failing + 1, candidates.size())));
        QCOMPARE(page->failed(), failed);
        // A successful open does not end loading by itself. The fake has not reported playback
        // here, so the page is either failed or still loading.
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
        // An empty list shows that neither the address itself nor any candidate made from it
        // reached the engine. The refusal ends in the failed state, so the viewer is not left with
        // a page that loads forever.
        QVERIFY(f.engine->opens.isEmpty());
        QVERIFY(page->failed());
    }

    void liveErrorWhileNotPlayingTriesTheNextCandidate()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        PlayerFixture::settle();
        // The open itself succeeded, and the error arrives afterwards, before playback. For a live
        // channel this counts like a failed open and moves on to the next candidate.
        f.engine->sendError("Failed to open http://h/live/u/p/7.ts.");
        QTRY_COMPARE(f.engine->opens.size(), 2);
        QCOMPARE(f.engine->opens.at(1).url, QString("http://h/live/u/p/7.m3u8"));
        QCOMPARE(f.engine->opens.at(1).headers, kHeaders);
        // The volume is sent again with the second open, so a fall-back does not depend on the
        // engine keeping the earlier setting.
        QCOMPARE(f.engine->volumes, (QList<double>{100, 100}));
        QVERIFY(!page->failed());
    }

    void severalErrorsOfOneCandidateMoveOnOnce()
    {
        // A refused connection logs two error lines; both arrive while the open is running.
        PlayerFixture f;
        // The 30 ms reply delay keeps the first open unanswered while both errors are sent, so
        // they belong to the same candidate.
        f.configureEngine = [](FakeEngine &e) { e.replyDelay = Millis(30); };
        f.show(live());
        PlayerFixture::settle();
        QCOMPARE(f.engine->opens.size(), 1);
        f.engine->sendError("tcp: Connection to tcp://h:80 failed: Connection refused");
        f.engine->sendError("Failed to open http://h/live/u/p/7.ts.");
        QTRY_COMPARE(f.engine->opens.size(), 2);
        // The second open alone would satisfy the line above. Waiting 150 ms more, five times the
        // reply delay, gives a wrong third open the time to show up before the list is compared.
        QTest::qWait(150);
        QCOMPARE(openedUrls(*f.engine), (QStringList{"http://h/live/u/p/7.ts", "http://h/live/u/p/7.m3u8"}));
    }

    void errorsWhilePlayingAreIgnored()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        PlayerFixture::settle();
        // Buffering is left on deliberately: the engine's playing flag alone decides that errors
        // are ignored, even though the page still counts as loading.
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
        // A movie falls back only when an open fails. An error that arrives after a successful
        // open ends in the failed state at once, although four more candidates would be left.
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
        for (int i = 1; i <= 4; ++i) {
            // Each round waits for its own open and lets it finish before the error is sent.
            // Errors sent while an open is still running are merged into one move, so without this
            // wait the rounds could not be counted one by one. The fourth error finds no candidate
            // left.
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
        // The pause goes through the page, so the page knows that the viewer wants no playback.
        // When the engine then reports that it is not playing, this is taken as a pause and not as
        // a stall, and loading() stays false.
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
        // The rows sit on both sides of two limits. A position of 19.9 s is too early and 20 s is
        // enough; 21 s left to the end is enough (20 of 41, 79 of 100), while exactly 20 s left is
        // not (20 of 40, 80 of 100). Without a usable duration the distance to the end cannot be
        // judged, so there is no seek.
        QTest::newRow("19.9 s is not resumed") << qint64(19900) << 3600.0 << false;
        QTest::newRow("20 s with 41 s") << qint64(20000) << 41.0 << true;
        QTest::newRow("20 s with 40 s") << qint64(20000) << 40.0 << false;
        QTest::newRow("exactly 20 s before the end") << qint64(80000) << 100.0 << false;
        QTest::newRow("just earlier") << qint64(79000) << 100.0 << true;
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
            // A negative value in the table leaves the fake without any duration, which is a
            // different case from a very short one.
            if (duration >= 0)
                e.setDuration(duration);
        };
        auto *page = f.show(movie());
        QTRY_VERIFY(page->progressTimerActive()); // the open (and its resume) has finished
        // The stored position is read exactly once, also in the rows where it is then rejected.
        QCOMPARE(f.library->resumeReads, 1);
        if (seeks) {
            // The library keeps milliseconds and the engine takes seconds, so 79000 must arrive as
            // 79.0. The message uses the same position in its formatted form and disappears by
            // itself.
            QCOMPARE(f.engine->seeks, QList<double>{savedMs / 1000.0});
            QCOMPARE(page->overlayMessage(), "Resumed from " + DesktopPlayerPagePrivate::_fmt(Millis(savedMs)));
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
        // Keeps the real proportion of 2000 ms to 450 ms whatever wait the test timings use.
        // Multiplying first matters with whole milliseconds: a wait of 45 gives 45 * 2000 / 450 =
        // 200, whereas dividing first would cut 2000 / 450 down to 4 and give 180.
        const Millis late = f.timings.resumeWait * 2000 / 450;
        f.configureEngine = [&](FakeEngine &e) {
            e.lateDuration = FakeEngine::LateDuration{late, duration};
            // The engine starts at 2 s, far from the stored 60 s, so a save made before the resume
            // would be recognisable by its value.
            e.setPosition(2.0);
            if (plays)
                playing(e);
        };
        auto *page = f.show(movie());
        QTRY_VERIFY(page->progressTimerActive()); // opened; the resume waits for the duration
        QTRY_VERIFY(f.engine->duration().has_value());
        QCOMPARE(f.engine->seeks, seeks ? QList<double>{60.0} : QList<double>{});
        QTest::qWait(int(3 * f.timings.progressSave.count())); // periodic saves may run
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
        PlayerFixture::settle();
        // The loop below passes on an empty list, so whether anything was saved at all has to be
        // checked separately.
        QCOMPARE(!f.library->saves.isEmpty(), saves);
        // When the resume seeks, every save must carry 60 s; a single 2 s entry would mean that
        // the stored position was overwritten before the seek. In the row without a seek, 2 s is
        // the true position and is saved as such.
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
        f.configureEngine = [](FakeEngine &e) {
            // The duration is known and long enough, so it cannot be the reason why nothing is
            // saved. Only the missing start of playback holds the saves back.
            e.setDuration(3600.0);
            e.setPosition(0.0);
        };
        auto *page = f.show(movie());
        QTRY_VERIFY(page->progressTimerActive());
        // Three save intervals pass, so the periodic save has had its turns before the page is
        // closed.
        QTest::qWait(int(3 * f.timings.progressSave.count()));
        f.engine->setPlaying(true); // still buffering: nothing is shown yet
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QTRY_COMPARE(f.navigator->depth(), 1);
        PlayerFixture::settle();
        QVERIFY(f.library->saves.isEmpty());
    }

    void itemsOwnPositionIsUsedWithoutReadingTheList()
    {
        PlayerFixture f;
        f.library->resume = Millis(500000);
        f.configureEngine = [](FakeEngine &e) { e.setDuration(3600); };
        // The item carries its own position of 724 s, while the library holds 500 s. The seek to
        // 724 and the message 12:04 prove which one was used, and the read count of 0 shows that
        // the library was not even asked.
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
        // The stored position and the duration would both allow a resume, so only the kind of item
        // prevents it. This holds after the first open and again after the fall-back to the second
        // candidate.
        auto *page = f.show(live());
        PlayerFixture::settle();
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
        // Milliseconds are cut off and not rounded: 724999 ms is 724 whole seconds, which is 12
        // minutes and 4 seconds. The hour appears only when there is one, and then the minutes are
        // padded to two digits.
        QTest::newRow("12:04") << qint64(724999) << "12:04";
        QTest::newRow("1:02:05") << qint64(3725000) << "1:02:05";
        // Hours run on past a day: 93600 s stays 26 hours and does not wrap to 2.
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
        // Two saves before any close can only come from the periodic timer. Each holds the item's
        // id, the position and the duration, with the engine's 30.5 s turned into 30500 ms.
        QTRY_VERIFY(f.library->saves.size() >= 2);
        for (const auto &save : f.library->saves)
            QCOMPARE(save, std::make_tuple(QString("55"), Millis(30500), Millis(100000)));

        // Taken right before closing, so the entries from this index on belong to the close and
        // the release. The new position of 42 s tells them apart from the periodic saves at 30.5
        // s.
        const auto before = f.library->saves.size();
        f.engine->setPosition(42.0);
        DesktopPlayerPagePrivate::_closeDesktopPlayer(*page);
        QVERIFY(page->closedView()); // black before the page goes
        QTRY_COMPARE(f.navigator->depth(), 1);
        // One snapshot at close, one forced save at release, both of the same position.
        QTRY_COMPARE(f.library->saves.size(), before + 2);
        QCOMPARE(std::get<1>(f.library->saves.last()), Millis(42000));
        QCOMPARE(std::get<1>(f.library->saves.at(before)), Millis(42000));
        QCOMPARE(f.library->wakeLocksHeld, 0);
        QTRY_VERIFY(!f.engine); // released and let go
    }

    void nothingIsSavedWithoutADurationOrForLive_data()
    {
        QTest::addColumn<IptvItem>("item");
        QTest::addColumn<double>("duration");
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
        // Compared without waiting, because the snapshot is taken inside the first close call. A
        // second close that was not ignored would already have added another entry here.
        QCOMPARE(f.library->saves.size(), 1);
        QTRY_COMPARE(f.navigator->depth(), 1);
        QTRY_COMPARE(f.library->saves.size(), 2); // plus the forced save at release
        // The engine may be gone by now, as it is let go after its release. A null pointer
        // therefore counts as one release, and a living engine must show exactly one.
        QCOMPARE(f.engine ? f.engine->releaseCount : 1, 1);
    }

    void windowBackNavigationReleasesEverything()
    {
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) { e.setDuration(100.0); };
        f.show(movie());
        PlayerFixture::settle();
        // Playback has to have started once, otherwise nothing would be saved. The pause that
        // follows does not take this back, so the release still stores the position.
        playing(*f.engine);
        f.engine->setPlaying(false); // played, then paused
        // A guarded pointer of the test's own, so the engine can still be examined after the route
        // is popped.
        QPointer<FakeEngine> engine = f.engine;
        // Leaves the page without _closeDesktopPlayer, so there is no snapshot at close and only
        // the forced save at release is expected. The release and the wake lock are checked
        // directly after the call, as neither may wait for a later event.
        f.navigator->pop();
        QVERIFY(f.page->closing());
        QCOMPARE(engine->releaseCount, 1);
        QCOMPARE(f.library->wakeLocksHeld, 0);
        QTRY_COMPARE(f.library->saves.size(), 1); // forced
        engine->setPlaying(true); // nothing reaches the page any more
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
        // Each completed change notifies exactly once, so the count rises to 2 after the second
        // toggle below.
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
        // The gate holds the first write open, so the second press falls into the time while it is
        // running. If that press were queued instead of dropped, the favourite would end up off
        // again with two notifications.
        f.library->favoriteGate = PendingResult::make();
        DesktopPlayerPagePrivate::_toggleFavorite(*page);
        DesktopPlayerPagePrivate::_toggleFavorite(*page);
        f.library->favoriteGate->complete(true);
        QTRY_VERIFY(page->isFavorite());
        PlayerFixture::settle();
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
        // Dropped because the first call has set downloadStarting(). The same call is accepted
        // again further down, once that flag has cleared.
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        QCOMPARE(f.library->downloads.size(), 1);
        QVERIFY(page->downloadStarting());
        QCOMPARE(page->overlayMessage(), QString("Download started — check Downloads"));
        QTRY_VERIFY(!page->controlsVisible()); // the short hide
        QTRY_VERIFY(!page->downloadStarting());
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        QCOMPARE(f.library->downloads.size(), 2);
    }

    void liveChannelsAreNotDownloaded()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        DesktopPlayerPagePrivate::_downloadCurrentItem(*page);
        QVERIFY(f.library->downloads.isEmpty());
        QVERIFY(!page->downloadStarting());
    }

    // --- keys and controls

    void arrowKeysSeekMoviesAndClamp_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("target");
        QTest::addColumn<QString>("message");
        // The step is 10 s and the target is kept between 0 and the duration: 95 + 10 = 105
        // becomes 100, and 4 - 10 = -6 becomes 0. The message names the step asked for, not the
        // distance really moved, so it reads +10s even for a move of 5 s.
        QTest::newRow("right near the end") << 95.0 << int(Qt::Key_Right) << 100.0 << "+10s";
        QTest::newRow("left at 4 s") << 4.0 << int(Qt::Key_Left) << 0.0 << "-10s";
        QTest::newRow("fast forward") << 30.0 << int(Qt::Key_AudioForward) << 40.0 << "+10s";
        QTest::newRow("rewind") << 30.0 << int(Qt::Key_AudioRewind) << 20.0 << "-10s";
    }

    void arrowKeysSeekMoviesAndClamp()
    {
        QFETCH(double, position);
        QFETCH(int, key);
        QFETCH(double, target);
        QFETCH(QString, message);
        PlayerFixture f;
        f.configureEngine = [](FakeEngine &e) {
            e.setDuration(100.0);
            playing(e);
        };
        auto *page = f.show(movie());
        PlayerFixture::settle();
        f.engine->setPosition(position);
        const auto saves = f.library->saves.size();
        // Passed as an auto-repeat: holding a seek key goes on seeking, unlike a held play/pause
        // key, which is taken but has no effect.
        QVERIFY(page->handleKey(key, true));
        QTRY_COMPARE(f.engine->seeks, QList<double>{target});
        QTRY_COMPARE(page->overlayMessage(), message);
        QTRY_COMPARE(f.library->saves.size(), saves + 1);
    }

    void arrowKeysOnLiveOnlyShowTheControls()
    {
        PlayerFixture f;
        // With a duration given, the missing seek can only be due to the item being live.
        f.configureEngine = [](FakeEngine &e) { e.setDuration(100.0); };
        auto *page = f.show(live());
        // The controls start out visible, so they must have hidden themselves first; otherwise the
        // check after the key would prove nothing.
        QTRY_VERIFY(!page->controlsVisible());
        QVERIFY(page->handleKey(Qt::Key_Right, false));
        QVERIFY(page->controlsVisible());
        PlayerFixture::settle();
        QVERIFY(f.engine->seeks.isEmpty());
        QVERIFY(page->overlayMessage().isEmpty());
    }

    void backKeysCloseOnceWithinTheGuard()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        QVERIFY(page->handleKey(Qt::Key_Escape, false));
        QVERIFY(page->closing());
        // Moves the fixture's clock, which stands still unless a test advances it, so the second
        // press comes 300 ms after the first. Both later presses are still reported as handled, so
        // they do not pass on to anything else while the page is closing.
        f.library->now += 300;
        QVERIFY(page->handleKey(Qt::Key_Escape, false));
        QVERIFY(page->handleKey(Qt::Key_Escape, true)); // held: repeats do nothing more
        QTRY_COMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.engine ? f.engine->releaseCount : 1, 1);
    }

    void enterOnThePageLeavesTheControlsHidden_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<int>("key");
        QTest::newRow("shown, Enter") << true << int(Qt::Key_Return);
        QTest::newRow("hidden, Enter") << false << int(Qt::Key_Return);
        QTest::newRow("hidden, keypad Enter") << false << int(Qt::Key_Enter);
        QTest::newRow("shown, Space") << true << int(Qt::Key_Space);
        QTest::newRow("hidden, Select") << false << int(Qt::Key_Select);
    }

    void enterOnThePageLeavesTheControlsHidden()
    {
        QFETCH(bool, shownBefore);
        QFETCH(int, key);
        PlayerFixture f;
        auto *page = f.show(live());
        if (!shownBefore)
            QTRY_VERIFY(!page->controlsVisible());
        QVERIFY(page->controlsVisible() == shownBefore);
        QVERIFY(page->handleKey(key, false));
        // The same end state is required from both starts: shown controls are hidden and hidden
        // ones stay hidden. With nothing left to hide, no idle timer may be running either.
        QVERIFY(!page->controlsVisible());
        QVERIFY(!page->controlsTimerActive());
    }

    // The play/pause keys of a remote (a game-pad's Start sends the first) on the page.
    void playPauseKeys_data()
    {
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<QList<bool>>("pauses");
        // In the expected lists, true is a request to pause and false a request to go on playing.
        // The toggle picks the opposite of the engine's current state, while the separate play and
        // pause keys always ask for their own.
        QTest::newRow("toggle while playing")
            << true << int(Qt::Key_MediaTogglePlayPause) << false << QList<bool>{true};
        QTest::newRow("toggle while paused")
            << false << int(Qt::Key_MediaTogglePlayPause) << false << QList<bool>{false};
        QTest::newRow("toggle held") << true << int(Qt::Key_MediaTogglePlayPause) << true << QList<bool>{};
        QTest::newRow("play") << false << int(Qt::Key_MediaPlay) << false << QList<bool>{false};
        QTest::newRow("pause") << true << int(Qt::Key_MediaPause) << false << QList<bool>{true};
    }

    void playPauseKeys()
    {
        QFETCH(bool, playingBefore);
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(QList<bool>, pauses);
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        f.engine->setBuffering(false);
        f.engine->setPlaying(playingBefore);
        // Drops whatever was recorded while the state was being set up, so the comparison sees
        // only the requests caused by the key.
        f.engine->pauses.clear();
        QVERIFY(page->handleKey(key, autoRepeat));
        PlayerFixture::settle();
        QCOMPARE(f.engine->pauses, pauses);
    }

    void otherKeysPassOn()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        // A false result leaves the key to others, for instance to move the focus between the
        // controls.
        QVERIFY(!page->handleKey(Qt::Key_Up, false));
        QVERIFY(!page->handleKey(Qt::Key_Tab, false));
        QVERIFY(page->controlsVisible());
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
            f.library->now += 20;
            page->pointerActivity();
        }
        QTRY_VERIFY(!page->controlsVisible());
        page->pointerActivity(); // 100 ms after the movement that showed them
        QVERIFY(!page->controlsVisible());
        // The movement is now 1000 ms after the one that showed the controls and 900 ms after the
        // refused one, so it is accepted.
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
        // Three times the hide delay, so a timer left running by mistake would have hidden the
        // controls by the check below.
        QTest::qWait(int(3 * f.timings.controlsHide.count()));
        QVERIFY(page->controlsVisible());
        page->cycleAspect(); // the control's own action does not start the idle time either
        QVERIFY(!page->controlsTimerActive());
        page->setControlInUse(false);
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
        QTRY_VERIFY(!page->controlsVisible());
    }

    void aspectCyclesThroughTheFourModes()
    {
        PlayerFixture f;
        auto *page = f.show(live());
        QStringList messages;
        for (int i = 0; i < 4; ++i) {
            page->cycleAspect();
            messages.append(page->overlayMessage());
        }
        // Four presses pass through each mode once and end at Auto, so a fifth would start again
        // with Fit.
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
        // The first entry is the 100 set by the open and is skipped. Muting sends 0 to the engine,
        // and unmuting sends back the 37 that was in force before.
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
        DesktopPlayerPagePrivate::_changeVolume(*page, -5); // clamped
        QTRY_VERIFY(page->muted());
        DesktopPlayerPagePrivate::_toggleMute(*page);
        QTRY_VERIFY(!page->muted());
        // The volume reached 0 through the slider and no mute has stored a value before, so
        // unmuting falls back to 100 and not to the silent 0.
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
        // Auto and Off fill rows 0 and 1, and the engine's tracks follow from row 2 in the sheet.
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
        // The engine receives the track's id "1" and not the row number 2, so the two must not be
        // mixed up when rows are added or moved.
        QCOMPARE(f.engine->audioSelections, QStringList{"1"});
        page->showAudioSubtitleOptions();
        QVERIFY(page->audioRows().at(2).toMap().value("chosen").toBool());
        QVERIFY(!page->audioRows().at(0).toMap().value("chosen").toBool());
    }

    void labels_data()
    {
        QTest::addColumn<TrackOption>("option");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("auto") << TrackOption{"auto"} << "Auto" << "Auto";
        QTest::newRow("no") << TrackOption{"no"} << "Off" << "Off";
        // The title wins when something is left of it after trimming, then the language in
        // capitals, and last the id behind a word for its kind. A title of blanks counts as none,
        // which is why the next row shows ENG. The ids auto and no have fixed labels.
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
        f.engine->setSubText("old line");
        page->showAudioSubtitleOptions();
        QCOMPARE(page->sheetSubtitleOptions().size(), 4);
        QCOMPARE(page->subtitleRows().at(3).toMap().value("label").toString(), QString("Subtitle http://h/x.srt"));
        page->chooseSubtitle(2);
        // Compared without waiting: the old line has to go at the moment of the choice, or it
        // would stay on screen until the new subtitles arrive.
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
        // Auto, Off, the engine's track and the two files make five rows. The engine's track comes
        // before the files, so the chosen file moves from row 2 to row 3; the mark follows it
        // because the selection is remembered by URL and not by row.
        QCOMPARE(rows.size(), 5);
        QVERIFY(!rows.at(2).toMap().value("chosen").toBool()); // the engine's track
        QVERIFY(rows.at(3).toMap().value("chosen").toBool());  // the file's row, by URL
        QCOMPARE(f.library->movieSubtitleRequests, 0);          // an episode never asks
    }

    void externalFilesWithoutALabelGetAnEngineTitle()
    {
        PlayerFixture f;
        IptvItem item = episode();
        item.subtitles = {SubtitleTrack{" ", "http://h/x.srt"}};
        auto *page = f.show(item);
        PlayerFixture::settle();
        page->showAudioSubtitleOptions();
        page->chooseSubtitle(2);
        QTRY_COMPARE(f.engine->subtitleAdds.size(), 1);
        // A blank label gives the engine a fixed title, while the sheet shows such a file by its
        // URL.
        QCOMPARE(f.engine->subtitleAdds.first().title, QString("external"));
    }

    void subtitleOffAndRefusals()
    {
        PlayerFixture f;
        IptvItem item = episode();
        item.subtitles = {SubtitleTrack{"Local", "file:///etc/passwd"}};
        auto *page = f.show(item);
        PlayerFixture::settle();
        page->showAudioSubtitleOptions();
        page->chooseSubtitle(1);
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitles: Off"));
        // Off is an ordinary selection with the id no, and it does not go through the list of
        // added files.
        QCOMPARE(f.engine->subtitleSelections, QStringList{"no"});

        // A subtitle file that is not http(s) is never handed to the engine.
        page->showAudioSubtitleOptions();
        page->chooseSubtitle(2);
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitle unavailable"));
        QVERIFY(f.engine->subtitleAdds.isEmpty());
        QCOMPARE(page->subtitleSelection().id, QString("no")); // the previous one stays

        f.engine->failSelections = true;
        page->showAudioSubtitleOptions();
        page->chooseAudio(1);
        QTRY_COMPARE(page->overlayMessage(), QString("Audio track unavailable"));
        // A choice the engine refuses changes only the message; the page keeps reporting the
        // selection that was in force before.
        QCOMPARE(page->audioSelection().id, QString("auto"));
    }

    void movieSubtitlesAreFetchedAndRepeatsKept()
    {
        PlayerFixture f;
        f.library->movieSubtitles = {SubtitleTrack{"English", "http://h/en.srt"}};
        IptvItem item = movie();
        item.subtitles = {SubtitleTrack{"English", "http://h/en.srt"}};
        auto *page = f.show(item);
        // The fetch runs beside the opening of the movie. The sheet is opened only after it has
        // finished, as the fetched file would otherwise be missing from the rows.
        QTRY_COMPARE(page->movieSubtitles().size(), 1);
        QCOMPARE(f.library->movieSubtitleRequests, 1);
        page->showAudioSubtitleOptions();
        QCOMPARE(page->sheetSubtitleOptions().size(), 4); // auto, no and the file twice
        // Two rows with the same URL: at most one is marked.
        page->chooseSubtitle(2);
        QTRY_COMPARE(page->overlayMessage(), QString("Subtitles: English"));
        page->showAudioSubtitleOptions();
        const QVariantList rows = page->subtitleRows();
        // Both rows match the chosen URL, and the mark goes to the first of them, so the sheet
        // never shows two choices at once.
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
        // Auto, Off and the item's own file remain: a failed fetch takes nothing away from what
        // the item brought along.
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
        // The page's wish changes at once, while the engine's pause call is awaited below. Had the
        // bar paused the engine on its own, the page would still want playback and could show
        // loading during the pause.
        QVERIFY(!page->wantsPlayback());
        QVERIFY(!page->loading());
        QTRY_COMPARE(f.engine->pauses, QList<bool>{true});
    }
};

// Supplies main() and runs the slots of the class. The moc file has to be included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPlayerPage)
#include "tst_player_page.moc"
