#include "player_fixture.h"

#include "player/playback_session.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {

PlayerTimings healingTimings()
{
    PlayerTimings t = shortTimings();
    t.stallCheck = Millis(10);
    t.stallLimit = Millis(150);
    t.reconnectBackoff = {Millis(10), Millis(20)};
    t.reconnectEvery = Millis(40);
    t.attemptLimit = Millis(2000);
    return t;
}

void playWithoutBuffering(FakeEngine &engine)
{
    engine.setBuffering(false);
    engine.setPlaying(true);
}

} // namespace

// The session on its own, without a page: a later item opens in place of the current one.
class TestPlaybackSession : public QObject {
    Q_OBJECT

private slots:
    void aSecondItemOpensOnTheSameEngineWithItsOwnResume()
    {
        PlayerFixture f;
        f.library->resume = Millis(60000);
        f.configureEngine = [](FakeEngine &e) { e.setDuration(3600.0); };
        PlaybackSession session(f.services(), [] { return true; });
        const QPointer<FakeEngine> engine = f.engine;
        QCOMPARE(session.engine(), engine.data());

        session.open(movie());
        QTRY_COMPARE(engine->seeks, QList<double>{60.0});
        engine->setBuffering(false);
        engine->setPlaying(true);
        QVERIFY(!session.loading());

        session.open(episode());
        QVERIFY(session.loading()); // the new item's veil until it plays
        QTRY_COMPARE(engine->seeks, (QList<double>{60.0, 60.0})); // resumed again, for this item
        QTRY_VERIFY(session.progressTimerActive());
        QCOMPARE(f.engine.data(), engine.data()); // no second engine was made
        QCOMPARE(f.library->resumeReads, 2);
        QCOMPARE(engine->opens.size(), 2);
        QCOMPARE(engine->opens.at(1).url, QString("http://h/series/u/p/901.mp4"));
        QCOMPARE(session.candidateUrls(), _candidates(episode().streamUrl));
        QCOMPARE(session.item().id, QString("901"));
    }

    // A channel switch lands while the previous channel's open is still with the engine: the
    // earlier open, even when it fails, neither moves to its own next address nor touches the
    // new channel's state; the new one starts at the volume it was given.
    void aLaterOpenSupersedesOneStillInProgress()
    {
        PlayerFixture f;
        const IptvItem first = live(QStringLiteral("http://h/live/u/p/1.ts"));
        const IptvItem second = live(QStringLiteral("http://h/live/u/p/2.ts"));
        f.configureEngine = [&](FakeEngine &e) {
            e.replyDelay = Millis(30);
            e.failingOpens.insert(*first.streamUrl);
        };
        PlaybackSession session(f.services(), [] { return true; });
        const QPointer<FakeEngine> engine = f.engine;

        session.open(first);
        QCOMPARE(engine->opens.size(), 1);
        session.open(second, 35.0);
        QCOMPARE(engine->opens.size(), 2); // not held back by the first
        QTRY_COMPARE(engine->volumes, QList<double>{35.0});
        QTest::qWait(80);
        QCOMPARE(engine->opens.size(), 2);
        QCOMPARE(engine->opens.at(1).url, *second.streamUrl);
        QCOMPARE(session.candidateIndex(), 1);
        QVERIFY(!session.failed());
        QVERIFY(session.loading());
        engine->setBuffering(false);
        engine->setPlaying(true);
        QVERIFY(!session.loading());
    }

    // The stall watchdog looks at frames and data: an underrun that still receives data is
    // waited out, one that receives nothing more reopens the same address.
    void anUnderrunStillReceivingDataIsNoStall()
    {
        PlayerFixture f;
        f.timings = healingTimings();
        PlaybackSession session(f.services(), [] { return true; });
        const QPointer<FakeEngine> engine = f.engine;
        session.open(live());
        playWithoutBuffering(*engine);
        engine->setBuffering(true); // the picture waits for data
        for (int i = 1; i <= 12; ++i) {
            engine->setCacheTime(0.1 * i); // ... which keeps coming
            QTest::qWait(int(f.timings.stallLimit.count() / 4));
        }
        QCOMPARE(engine->opens.size(), 1);
        QVERIFY(!session.reconnecting());
        // Nothing more arrives: the stream is reopened at the same address.
        QTRY_COMPARE(engine->opens.size(), 2);
        QCOMPARE(engine->opens.at(1).url, engine->opens.at(0).url);
        QCOMPARE(engine->opens.at(1).headers, engine->opens.at(0).headers);
    }

    void aPausedStreamIsNoStall()
    {
        PlayerFixture f;
        f.timings = healingTimings();
        PlaybackSession session(f.services(), [] { return true; });
        const QPointer<FakeEngine> engine = f.engine;
        session.open(live());
        playWithoutBuffering(*engine);
        QVERIFY(QCoro::waitFor(session.setPlayback(false)));
        QTest::qWait(int(f.timings.stallLimit.count() * 3));
        QCOMPARE(engine->opens.size(), 1);
    }

    void theEndOfAMovie_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("its last frame: played to the end") << 99.5 << false;
        QTest::newRow("mid-file: the connection ended") << 50.0 << true;
    }

    // A movie that ends mid-file reopens where it stopped; one that reached its length is done.
    void theEndOfAMovie()
    {
        QFETCH(double, position);
        QFETCH(bool, reopened);
        PlayerFixture f;
        f.timings = healingTimings();
        PlaybackSession session(f.services(), [] { return true; });
        const QPointer<FakeEngine> engine = f.engine;
        session.open(movie());
        engine->setDuration(100.0);
        playWithoutBuffering(*engine);
        engine->setPosition(position);
        engine->setPlaying(false);
        engine->sendEndReached();
        if (reopened) {
            QTRY_COMPARE(engine->opens.size(), 2);
            QCOMPARE(engine->opens.at(1).start, std::optional<double>(position));
            QVERIFY(session.reconnecting());
            QCOMPARE(session.recoveryText(), PlaybackSession::kReconnectingText);
            playWithoutBuffering(*engine);
            QTRY_VERIFY(!session.reconnecting());
            QCOMPARE(session.recoveryText(), QString());
        } else {
            QTest::qWait(int(f.timings.stallLimit.count() * 3));
            QCOMPARE(engine->opens.size(), 1);
        }
    }

    // Back while reconnecting: nothing more is opened.
    void closingStopsTheReconnection()
    {
        PlayerFixture f;
        f.timings = healingTimings();
        PlaybackSession session(f.services(), [] { return true; });
        const QPointer<FakeEngine> engine = f.engine;
        session.open(live());
        playWithoutBuffering(*engine);
        for (const QString &url : session.candidateUrls())
            engine->failingOpens.insert(url);
        engine->sendEndReached();
        QTRY_VERIFY(engine->opens.size() >= 3); // tried, failed, tried again
        QVERIFY(session.reconnecting());
        session.close();
        const qsizetype opened = engine->opens.size();
        QTest::qWait(int(f.timings.reconnectEvery.count() * 3));
        QCOMPARE(engine->opens.size(), opened);
    }

};

QTEST_MAIN(TestPlaybackSession)
#include "tst_playback_session.moc"
