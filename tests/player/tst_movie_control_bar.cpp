/*
 * Drives a MovieControlBar without a window, against a fake engine and a clock that the tests move
 * by hand. A test calls the bar as the page would for a pointer, click or wheel event; the bar
 * answers through its hooks or the shared volume, and the test reads the result from the recorded
 * lists and the engine. Only the hide delay runs in real time, so checks on it have to wait.
 */
#include "player/movie_control_bar_p.h"
#include "player/player_services.h"
#include "player/player_volume.h"
#include "support/fake_engine.h"

#include <QtTest>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Member order matters: volume takes the engine's address and bar takes both, so bar is built last
// and destroyed first. The hooks capture this, so a Bar must stay where it was built.
struct Bar {
    FakeEngine engine;
    PlayerVolume volume{&engine};
    QList<bool> playback; // what the page was asked for
    int closes = 0;
    qint64 now = 1000;
    std::unique_ptr<MovieControlBar> bar;

    Bar()
    {
        PlayerTimings t;
        // Short enough to wait out; the 150 ms waits in the tests are more than twice this delay.
        t.barHide = Millis(60);
        bar = std::make_unique<MovieControlBar>(&engine, &volume, t,
                                                MovieControlBar::Hooks{
                                                    [this](bool play) {
                                                        playback.append(play);
                                                        // The request is also applied to the engine, so that
                                                        // a second click starts from the changed state.
                                                        engine.setPlaying(play);
                                                    },
                                                    [this] { ++closes; },
                                                    [this] { return now; },
                                                });
        engine.setDuration(2700);
        engine.setPosition(600);
        engine.setPlaying(true);
        bar->start();
    }
};

} // namespace

class TestMovieControlBar : public QObject {
    Q_OBJECT

private slots:
    // The duration alone picks the layout, and both limits are inclusive: 3600 s still reads 60:00
    // and 86400 s still reads 24:00:00.
    void positionText_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 minutes") << 724.0 << 2700.0 << "12:04 / 45:00";
        QTest::newRow("exactly an hour") << 59.0 << 3600.0 << "00:59 / 60:00";
        QTest::newRow("2 hours") << 724.0 << 7200.0 << "00:12:04 / 02:00:00";
        QTest::newRow("a day") << 724.0 << 86400.0 << "00:12:04 / 24:00:00";
        // 90061 is 86400 + 3600 + 60 + 1, one of each unit; 200000 is two days plus 27200 s, which
        // is 07:33:20.
        QTest::newRow("beyond a day") << 90061.0 << 200000.0 << "001:01:01:01 / 002:07:33:20";
        QTest::newRow("unknown") << 0.0 << 0.0 << "00:00 / 00:00";
    }

    void positionText()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(QString, text);
        QCOMPARE(MovieControlBarPrivate::_positionText(position, duration), text);
    }

    void showsAtStartAndHidesByItself()
    {
        Bar b;
        QVERIFY(b.bar->isShown());
        QCOMPARE(b.bar->subtitleLift(), MovieControlBar::kRowHeight);
        QTRY_VERIFY(!b.bar->isShown());
        QCOMPARE(b.bar->subtitleLift(), 0);
        b.bar->pointerMoved();
        QVERIFY(b.bar->isShown());
        // Leaving hides the bar at once and stops the timer that pointerMoved had started.
        b.bar->pointerLeft();
        QVERIFY(!b.bar->isShown());
        QVERIFY(!b.bar->hideTimerActive());
    }

    void holdingTheSeekBarKeepsTheBarUp()
    {
        Bar b;
        b.bar->seekPressed(0.5);
        QTest::qWait(150);
        QVERIFY(b.bar->isShown());
        b.bar->seekMoved(0.25);
        b.bar->seekReleased(0.75);
        // Pressing at 0.5 sends no seek, or 1350 would be listed. Moving and releasing do: 0.25
        // and 0.75 of 2700 s.
        QCOMPARE(b.engine.seeks, (QList<double>{675.0, 2025.0}));
        QVERIFY(b.bar->hideTimerActive());
        QTRY_VERIFY(!b.bar->isShown());
    }

    void aControlInUseKeepsTheBarUp()
    {
        Bar b;
        b.bar->setControlInUse(true);
        b.bar->pointerMoved(); // moving on over the control
        QVERIFY(!b.bar->hideTimerActive());
        QTest::qWait(150);
        QVERIFY(b.bar->isShown());
        b.bar->setControlInUse(false);
        QVERIFY(b.bar->hideTimerActive());
        QTRY_VERIFY(!b.bar->isShown());
    }

    void clicks_data()
    {
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("middle") << true << 300.0 << true;
        QTest::newRow("bottom row while shown") << true << 640.0 << false;
        // 700 - 66 = 634 is the row's top edge and already belongs to it.
        QTest::newRow("bottom row edge") << true << 700.0 - 66 << false;
        QTest::newRow("bottom row while hidden") << false << 690.0 << true;
    }

    void clicks()
    {
        QFETCH(bool, barShown);
        QFETCH(double, y);
        QFETCH(bool, toggles);
        Bar b;
        if (!barShown)
            b.bar->pointerLeft();
        b.bar->pictureClicked(y, 700);
        // Playback is on at the start, so a toggle asks for false.
        QCOMPARE(b.playback, toggles ? QList<bool>{false} : QList<bool>{});
    }

    void doubleClickSwitchesFullScreenAndKeepsPlayback()
    {
        Bar b;
        b.bar->pictureClicked(300, 700);
        b.now += 399;
        b.bar->pictureClicked(300, 700);
        QVERIFY(b.bar->isFullScreen());
        // The first click pauses without waiting for a second; the second, 399 later, undoes that
        // and switches full screen.
        QCOMPARE(b.playback, (QList<bool>{false, true}));
        QVERIFY(b.engine.playing());
        b.now += 500;
        b.bar->pictureClicked(300, 700);
        b.now += 401;
        b.bar->pictureClicked(300, 700);
        // A pair at 401 would have switched full screen off again.
        QVERIFY(b.bar->isFullScreen()); // too slow: two single clicks
    }

    void wheelAndDragChangeTheVolume()
    {
        Bar b;
        b.bar->wheel(-2);
        QCOMPARE(b.engine.volume(), 90.0);
        b.bar->wheel(5);
        QCOMPARE(b.engine.volume(), 100.0);
        // The distance does not count, only its sign: two downward moves take 5 each, and one
        // upward move gives 5 back.
        b.bar->dragMoved(3);
        b.bar->dragMoved(4);
        QCOMPARE(b.engine.volume(), 90.0);
        b.bar->dragMoved(-1);
        QCOMPARE(b.engine.volume(), 95.0);
    }

    void volumeButton()
    {
        Bar b;
        b.bar->setVolumeFromSlider(40);
        QCOMPARE(b.bar->volumeIcon(), QString("volume_down"));
        b.bar->volumeButtonClicked();
        QCOMPARE(b.engine.volume(), 0.0);
        // Muting keeps the 40 for the next click to restore.
        QCOMPARE(b.bar->volumeIcon(), QString("volume_off"));
        b.bar->volumeButtonClicked();
        QCOMPARE(b.engine.volume(), 40.0);
        // At 0 by the slider, the button sets 100.
        b.bar->setVolumeFromSlider(0);
        b.bar->volumeButtonClicked();
        QCOMPARE(b.engine.volume(), 100.0);
        QCOMPARE(b.bar->volumeIcon(), QString("volume_up"));
    }

    void backLeavesFullScreenAndCloses()
    {
        Bar b;
        b.bar->toggleFullScreen();
        QVERIFY(b.bar->isFullScreen());
        b.bar->back();
        QVERIFY(!b.bar->isFullScreen());
        QCOMPARE(b.closes, 1);
    }
};

QTEST_GUILESS_MAIN(TestMovieControlBar)
#include "tst_movie_control_bar.moc"
