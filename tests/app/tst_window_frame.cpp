// The window's place: fitted into the screen's available area, kept in the store and restored;
// and closing it while downloads run.
#include "app/close_guard.h"
#include "app/window_placement.h"
#include "core/downloads/download_manager.h"
#include "core/errors.h"
#include "shell/navigator.h"

#include "support/temp_store.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <QCoroTimer>

using namespace tiravond;
using namespace tiravond::test;

// Checks where the main window opens, how its place outlasts a restart, and what closing it does
// to running downloads. The fitting rules and the text form are tested as plain functions on
// rectangles and strings. The restart test shares one temporary store between three windows made
// one after another, each with its own placement object that must restore before its state is
// compared. The closing test joins a guard, a navigator and a download manager whose transfer is
// replaced by a loop that ends only on a pause.
class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void fitsTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect small(0, 0, 1024, 600);
        const QRect wide(0, 0, 1920, 1050);
        // The fixed first size used to leave a 1024x600 screen's footer and buttons off-screen.
        QTest::newRow("first start, small screen") << QRect() << small << QMargins() << QRect(0, 0, 1024, 600);
        // The frame is taken off the available area first: 1024 - 2 - 2 = 1020 wide and 600 - 30 -
        // 2 = 568 high, starting at 2, 30 so that the title bar stays on the screen.
        QTest::newRow("first start, title bar") << QRect() << small << QMargins(2, 30, 2, 2) << QRect(2, 30, 1020, 568);
        // With no wanted place, the first size of 1180x760 is centred: (1920 - 1180) / 2 = 370 and
        // (1050 - 760) / 2 = 145.
        QTest::newRow("first start, large screen centred")
            << QRect() << wide << QMargins() << QRect(370, 145, 1180, 760);
        QTest::newRow("kept place") << QRect(100, 80, 1300, 900) << wide << QMargins() << QRect(100, 80, 1300, 900);
        // Moved back with its size kept: 1920 - 1300 = 620 and 1050 - 900 = 150.
        QTest::newRow("off the right edge") << QRect(1800, 900, 1300, 900) << wide << QMargins()
                                            << QRect(620, 150, 1300, 900);
        QTest::newRow("left of a screen that went") << QRect(-3000, -40, 1200, 700) << wide << QMargins()
                                                    << QRect(0, 0, 1200, 700);
        QTest::newRow("larger than the screen") << QRect(0, 0, 2500, 1600) << small << QMargins()
                                                << QRect(0, 0, 1024, 600);
        // Grown to the minimum of 900x540 with its corner left in place.
        QTest::newRow("below the minimum") << QRect(10, 10, 300, 200) << wide << QMargins() << QRect(10, 10, 900, 540);
        // Where the screen is smaller than the minimum, the screen wins; otherwise the window
        // would reach past its edges.
        QTest::newRow("screen under the minimum") << QRect() << QRect(0, 0, 800, 480) << QMargins()
                                                  << QRect(0, 0, 800, 480);
        // The available area need not start at 0: this one covers 1920 to 3200 across, and the
        // place inside it is left alone.
        QTest::newRow("second screen") << QRect(2000, 100, 1000, 700) << QRect(1920, 0, 1280, 1024) << QMargins()
                                       << QRect(2000, 100, 1000, 700);
    }
    void fitsTheAvailableArea()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::fitted(wanted, available, WindowPlacement::kMinimumSize, frame), expected);
    }

    void storedTextRoundTrips()
    {
        // A negative x has to survive, as a window may stand on a screen to the left of the main
        // one.
        const WindowPlacement::Placement placement{QRect(-20, 40, 1000, 650), true};
        QCOMPARE(WindowPlacement::decode(WindowPlacement::encode(placement)), placement);
        // Each text lacks something a place needs: the right type, all four fields, numbers in
        // them, or a width above zero. A refused text must not be turned into a window without
        // size.
        for (const char *bad : {"", "[]", "{\"x\":1}", "{\"x\":\"a\",\"y\":0,\"width\":5,\"height\":5}",
                                "{\"x\":0,\"y\":0,\"width\":0,\"height\":5}"})
            QVERIFY2(!WindowPlacement::decode(QString::fromLatin1(bad)), bad);
    }

    // Size, place and the maximised state come back in the next window, as the user left them.
    void placeSurvivesARestart()
    {
        TempStore temp;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Chosen relative to the real screen, so the test does not depend on where its available
        // area begins. The size is above the 900x540 minimum and would otherwise be changed.
        const QRect moved(available.left() + 30, available.top() + 20, 960, 580);
        {
            QQuickWindow window;
            auto *placement = new WindowPlacement(&window, temp.store.get(), Millis(20));
            // The first place lies inside the screen.
            QVERIFY(available.contains(window.geometry()));
            // The minimum width gives way on a screen narrower than 900, as in the fitting rules.
            QVERIFY(window.minimumWidth() >= 900 || window.minimumWidth() == available.width());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoro::waitFor(placement->restore()); // nothing stored yet
            QSignalSpy saved(placement, &WindowPlacement::saved);
            window.setGeometry(moved);
            QTRY_COMPARE(window.geometry(), moved);
            QVERIFY(saved.wait());
            QCOMPARE(placement->current().geometry, moved);
        }
        {
            // The first window is gone by now; only the store links the two, so the geometry must
            // come from what was saved.
            QQuickWindow window;
            auto *placement = new WindowPlacement(&window, temp.store.get(), Millis(20));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoro::waitFor(placement->restore());
            QTRY_COMPARE(window.geometry(), moved);
            QSignalSpy saved(placement, &WindowPlacement::saved);
            window.showMaximized();
            QVERIFY(saved.wait());
            QVERIFY(placement->current().maximised);
            // Maximised, the normal place stays the one to come back to.
            QCOMPARE(placement->current().geometry, moved);
        }
        QQuickWindow window;
        auto *placement = new WindowPlacement(&window, temp.store.get(), Millis(20));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoro::waitFor(placement->restore());
        // The states are a set of flags, so the maximised bit is tested and not the whole value.
        // It was saved by the second window, after the first had saved the plain place.
        QTRY_VERIFY(window.windowStates() & Qt::WindowMaximized);
    }


    // With two downloads running, closing says so and waits; dismissing keeps both running,
    // choosing to close pauses them and the window goes.
    void closingSaysHowManyDownloadsPause()
    {
        TempStore temp;
        QCoro::waitFor(temp.store->save(IptvProfile{QStringLiteral("http://p.test/"), QStringLiteral("viewer"),
                                                    QStringLiteral("secret")}));
        DownloadManagerSettings settings;
        // A transfer that goes on until it is paused.
        settings.runTransfer = [](IptvItem, DownloadProgress progress, DownloadContinue shouldContinue,
                                  SecureProfileStore &, DownloadTiming) -> QCoro::Task<IptvItem> {
            // Reports 30% every 10 milliseconds and leaves the loop only by throwing once it may
            // not continue, so the downloads cannot finish during the test.
            for (;;) {
                co_await QCoro::sleepFor(Millis(10));
                progress(0.3);
                if (!shouldContinue())
                    throw DownloadPausedException();
            }
        };
        DownloadManager downloads(*temp.store, settings);
        Navigator navigator(nullptr);
        QQuickWindow window;
        new CloseGuard(&window, &navigator, &downloads);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Nothing running: the window closes at once.
        QVERIFY(window.close());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (const char *id : {"1", "2"}) {
            IptvItem movie;
            movie.kind = MediaKind::movie;
            movie.id = QString::fromLatin1(id);
            movie.streamUrl = QStringLiteral("http://h.test/%1.mp4").arg(movie.id);
            [[maybe_unused]] auto run = downloads.start(movie);
        }
        // Both count as running as soon as they are started, before the event loop has turned, so
        // the close below already meets two.
        QCOMPARE(downloads.runningCount(), 2);
        // False means that the close was refused: the window stays until the sheet has been
        // answered.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QTRY_VERIFY(navigator.sheetOpen());
        QCOMPARE(navigator.sheetEntries().constFirst().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Close: 2 downloads will pause"));
        navigator.dismissSheet();
        // Lets the transfers go round a few more times, so a pause set off by dismissing the sheet
        // would show in the count.
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        QCOMPARE(downloads.runningCount(), 2);

        QVERIFY(!window.close());
        QTRY_VERIFY(navigator.sheetOpen());
        // Entry 0 is the one whose title was checked above; choosing it pauses the downloads and
        // then lets the window close.
        navigator.chooseSheetEntry(0);
        QTRY_VERIFY(!window.isVisible());
        // The 30% in the status is the 0.3 last reported by the transfer, kept through the pause.
        for (const ActiveDownload &task : downloads.tasks()) {
            QVERIFY(task.paused && !task.running);
            QCOMPARE(task.status, QStringLiteral("Paused 30%"));
        }
        // Both are also in the store as unfinished, so they can be found again after the program
        // has ended.
        QCOMPARE(QCoro::waitFor(temp.store->readUnfinishedDownloads()).size(), 2);
    }
};

QTEST_MAIN(TestWindowFrame)
#include "tst_window_frame.moc"
