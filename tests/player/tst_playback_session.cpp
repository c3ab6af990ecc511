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
};

QTEST_MAIN(TestPlaybackSession)
#include "tst_playback_session.moc"
