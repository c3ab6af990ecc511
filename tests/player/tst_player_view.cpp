// The player page's view in a window (offscreen, fake engine): keys reach the view-model,
// the controls and the sheet answer them, and the QML loads without warnings.
#include "player_view_fixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

class TestPlayerView : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<PlayerWindow> w;
    QQuickWindow *window = nullptr;

    QQuickItem *find(const QString &name) const { return w->find(name); }

    // Shows `item` in the player page above the base page, its view ready for keys.
    DesktopPlayerPage *show(const IptvItem &item)
    {
        auto *page = f->show(item);
        PlayerFixture::settle();
        if (!f->engine)
            return nullptr;
        // Playing without buffering: the loading veil goes and the live controls may show.
        f->engine->setDuration(100.0);
        f->engine->setPosition(30.0);
        f->engine->setBuffering(false);
        f->engine->setPlaying(true);
        auto *view = find(QStringLiteral("playerPage"));
        if (!view || !QTest::qWaitFor([view] { return view->hasActiveFocus(); }))
            return nullptr;
        return page;
    }

    void press(int key, bool autoRepeat = false)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(window, &down);
        if (!autoRepeat) {
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &up);
        }
    }

    // Activates a control the way a remote does: focus on it, then Enter.
    void activate(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        item->forceActiveFocus();
        QVERIFY(item->hasActiveFocus());
        press(Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        WarningLog::install();
        PlayerWindow::prepare();
    }
    void cleanupTestCase() { WarningLog::uninstall(); }

    void init()
    {
        WarningLog::lines().clear();
        f = std::make_unique<PlayerFixture>();
        w = std::make_unique<PlayerWindow>(*f);
        window = w->window;
        QVERIFY(w->ready());
    }

    void cleanup()
    {
        w.reset();
        f.reset();
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::lines().join(QLatin1Char('\n'))));
    }

    void layersFollowTheKindAndState()
    {
        auto *page = show(live());
        QVERIFY(page);
        QVERIFY(find(QStringLiteral("videoSurface")));
        QTRY_VERIFY(find(QStringLiteral("liveControls")));
        QVERIFY(find(QStringLiteral("pageBack")));
        QVERIFY(!find(QStringLiteral("movieControlBar")));
        QVERIFY(!find(QStringLiteral("loadingVeil")));

        f->engine->setSubText(QStringLiteral("<b>Hello</b> there"));
        QTRY_VERIFY(find(QStringLiteral("subtitleText")));
        QCOMPARE(find(QStringLiteral("subtitleText"))->property("text").toString(), QStringLiteral("<b>Hello</b> there"));

        // A failure shows the error view with "Back" and no controls.
        f->engine->setPlaying(false);
        for (int i = 0; i <= page->candidateUrls().size() && !page->failed(); ++i) {
            f->engine->sendError(QStringLiteral("gone")); // each candidate in turn
            QTest::qWait(20);
        }
        QVERIFY(page->failed());
        QTRY_VERIFY(find(QStringLiteral("errorView")));
        QVERIFY(!find(QStringLiteral("liveControls")));
        QVERIFY(!find(QStringLiteral("videoSurface")));
        QVERIFY(find(QStringLiteral("pageBack")));
    }

    void pictureIsFittedByTheScreenSizeMode()
    {
        auto *page = show(movie());
        QVERIFY(page);
        window->resize(1000, 800);
        f->engine->setVideoSize(640, 360);
        const QList<QRectF> expected{
            QRectF(0, 118.75, 1000, 562.5),       // Fit: whole picture, bars above and below
            QRectF(0, 0, 1000, 800),              // Fill: stretched
            QRectF(-211.1111, 0, 1422.2222, 800), // Zoom: covers, sides cut off
            QRectF(0, 118.75, 1000, 562.5),       // Auto
        };
        QTRY_COMPARE(find(QStringLiteral("videoSurface"))->size(), QSizeF(1000, 562.5));
        for (const QRectF &rect : expected) {
            page->cycleAspect();
            QQuickItem *video = find(QStringLiteral("videoSurface"));
            const QRectF actual(video->x(), video->y(), video->width(), video->height());
            QVERIFY2(std::abs(actual.x() - rect.x()) < 0.01 && std::abs(actual.width() - rect.width()) < 0.01
                         && std::abs(actual.y() - rect.y()) < 0.01 && std::abs(actual.height() - rect.height()) < 0.01,
                     qPrintable(QStringLiteral("%1 %2 %3 %4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
        }
    }

    void arrowKeys_data()
    {
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<double>>("seeks");
        QTest::newRow("movie, right") << false << int(Qt::Key_Right) << QList<double>{40.0};
        QTest::newRow("movie, left") << false << int(Qt::Key_Left) << QList<double>{20.0};
        QTest::newRow("live, right") << true << int(Qt::Key_Right) << QList<double>{};
        QTest::newRow("live, left") << true << int(Qt::Key_Left) << QList<double>{};
    }

    void arrowKeys()
    {
        QFETCH(bool, isLive);
        QFETCH(int, key);
        QFETCH(QList<double>, seeks);
        auto *page = show(isLive ? live() : movie());
        QVERIFY(page);
        QTRY_VERIFY(!page->controlsVisible());
        press(key);
        QVERIFY(page->controlsVisible());
        PlayerFixture::settle();
        QCOMPARE(f->engine->seeks, seeks);
        if (isLive) {
            QVERIFY(page->overlayMessage().isEmpty());
            QTRY_VERIFY(find(QStringLiteral("liveControls")));
        } else {
            QTRY_VERIFY(find(QStringLiteral("centreMessage")));
            QCOMPARE(find(QStringLiteral("centreMessageText"))->property("text").toString(),
                     key == Qt::Key_Right ? QStringLiteral("+10s") : QStringLiteral("-10s"));
        }
    }

    void escapeTwiceWithinTheGuardClosesOnce()
    {
        auto *page = show(movie());
        QVERIFY(page);
        QSignalSpy closed(page, &Screen::closed);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape, true); // held
        // The second press arrives after the page has left the window, within the guard.
        QTRY_COMPARE(f->navigator->depth(), 1);
        QTRY_VERIFY(find(QStringLiteral("basePage")));
        find(QStringLiteral("basePage"))->forceActiveFocus(); // as a section page does when shown again
        f->library->now += 300;
        press(Qt::Key_Escape);
        PlayerFixture::settle();
        QCOMPARE(closed.size(), 1);
        QVERIFY(w->base && w->base->isShown());

        // Once the guard has passed, Escape reaches the page below again.
        QTest::qWait(int(shortTimings().backKeyGuard.count()));
        press(Qt::Key_Escape);
        QVERIFY(!w->base || !w->base->isShown());
    }

    void enterOnThePageLeavesTheControlsHidden()
    {
        auto *page = show(live());
        QVERIFY(page);
        QVERIFY(page->controlsVisible());
        press(Qt::Key_Return);
        QVERIFY(!page->controlsVisible());
        QVERIFY(!page->controlsTimerActive());
        press(Qt::Key_Return);
        QVERIFY(!page->controlsVisible());
        QTRY_VERIFY(!find(QStringLiteral("liveControls")));

        // A focused control takes the activation keys instead: Down reaches the controls.
        press(Qt::Key_Down);
        QVERIFY(page->controlsVisible());
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY(focused && focused->objectName() != QStringLiteral("playerPage"));
        press(Qt::Key_Return);
        QVERIFY(page->controlsVisible());
        QTRY_VERIFY(!page->overlayMessage().isEmpty()); // the control's own action ran
        // Hiding the controls gives the keys back to the page.
        QTRY_VERIFY(!page->controlsVisible());
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->objectName() == QStringLiteral("playerPage"));
        press(Qt::Key_Right);
        QVERIFY(page->controlsVisible());
    }

    void fullScreenHasItsOwnKeys()
    {
        f->timings.barHide = Millis(60000); // the bar stays up while its buttons are used
        auto *page = show(movie());
        QVERIFY(page);
        activate(QStringLiteral("barFullScreen"));
        QVERIFY(page->controlBar()->isFullScreen());
        QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowFullScreen));
        QTRY_VERIFY(!find(QStringLiteral("centreMessage")));
        // As after a double click on the picture: the page has the keys, not the button.
        find(QStringLiteral("playerPage"))->forceActiveFocus();

        press(Qt::Key_Right);
        press(Qt::Key_J);
        QTRY_COMPARE(f->engine->seeks, (QList<double>{32.0, 22.0}));
        press(Qt::Key_Down);
        QTRY_COMPARE(f->engine->volumes.last(), 95.0);
        const auto pauses = f->engine->pauses.size();
        press(Qt::Key_Space);
        QTRY_COMPARE(f->engine->pauses.size(), pauses + 1);
        QCOMPARE(f->engine->pauses.last(), true);

        // Escape leaves full screen only; then the page's own keys apply again.
        press(Qt::Key_Escape);
        QVERIFY(!page->controlBar()->isFullScreen());
        QTRY_VERIFY(!window->windowStates().testFlag(Qt::WindowFullScreen));
        QVERIFY(!page->closing());
        press(Qt::Key_F);
        QVERIFY(!page->controlBar()->isFullScreen());
        press(Qt::Key_Escape);
        QVERIFY(page->closing());
        QTRY_COMPARE(f->navigator->depth(), 1);
    }

    void audioSubtitleSheetTakesTheKeys()
    {
        f->timings.barHide = Millis(60000);
        auto *page = show(movie());
        QVERIFY(page);
        f->engine->setTracks({EngineTrack{QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("eng")}}, {});
        activate(QStringLiteral("barAudioSubtitles"));
        QVERIFY(page->sheetOpen());
        // "Auto" is marked and takes the focus; Down then Enter chooses "Off".
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->property("modelData").isValid());
        QCOMPARE(window->activeFocusItem()->property("modelData").toMap().value("label").toString(), QStringLiteral("Auto"));
        press(Qt::Key_Down);
        QCOMPARE(window->activeFocusItem()->property("modelData").toMap().value("label").toString(), QStringLiteral("Off"));
        press(Qt::Key_Return);
        QVERIFY(!page->sheetOpen());
        QTRY_COMPARE(f->engine->audioSelections, QStringList{QStringLiteral("no")});
        QTRY_COMPARE(page->overlayMessage(), QStringLiteral("Audio: Off"));

        // Escape dismisses the sheet and leaves the page open.
        page->_showDesktopAudioSubtitleOptions();
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->property("modelData").isValid());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!page->sheetOpen());
        QVERIFY(!page->closing());
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(), QStringLiteral("playerPage"));
    }
};

QTEST_MAIN(TestPlayerView)
#include "tst_player_view.moc"
