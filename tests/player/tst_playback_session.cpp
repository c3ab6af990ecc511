#include "player_fixture.h"

#include "player/playback_session.h"

using namespace tiravond;
using namespace tiravond::test;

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
};

QTEST_MAIN(TestPlaybackSession)
#include "tst_playback_session.moc"
