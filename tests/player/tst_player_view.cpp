// The player page's view in a window (offscreen, fake engine): keys and mouse clicks reach
// the view-model, the controls and the sheet answer them, and the QML loads without warnings.
#include "player_view_fixture.h"
#include "support/accessibility_check.h"

#include <QAccessible>

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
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
    DesktopPlayerPage *show(const IptvItem &item, const QList<IptvItem> &channels = {})
    {
        auto *page = f->show(item, channels);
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

    QPoint centreOf(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint(-1, -1);
    }

    // How a user clicks: the pointer crosses the picture to the point, then the button is
    // pressed and let go at once, after the pointer has rested there (past the idle time and
    // the tooltip's delay), or held down past the idle time.
    enum Gesture { Quick, AfterRest, LongPress };

    void clickAt(QPoint at, Gesture gesture, Millis idle)
    {
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 4));
        QTest::mouseMove(window, at);
        if (gesture == AfterRest)
            QTest::qWait(int(std::max<qint64>(3 * idle.count(), 700)));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        if (gesture == LongPress)
            QTest::qWait(int(3 * idle.count()));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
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
        // Wherever the last test left the pointer, this one starts with it outside the window.
        QTest::mouseMove(window, QPoint(-10, -10));
    }

    void cleanup()
    {
        w.reset();
        f.reset();
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::text()));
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

        // A failure shows the error view with "Back", "Retry" and no controls. (A channel
        // that has played reconnects instead: this one fails to open again.)
        for (const QString &url : page->candidateUrls())
            f->engine->failingOpens.insert(url);
        page->session()->open(page->item());
        QTRY_VERIFY(page->failed());
        QTRY_VERIFY(find(QStringLiteral("errorView")));
        QVERIFY(find(QStringLiteral("retryButton")));
        QVERIFY(!find(QStringLiteral("liveControls")));
        QVERIFY(!find(QStringLiteral("videoSurface")));
        QVERIFY(find(QStringLiteral("pageBack")));
    }

    // The failure view says what the provider's answers meant; "Unable to play this stream."
    // stays for what names no cause.
    void failureSaysItsCause_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QString blocked = QString::fromUtf8(failure_text::kBlocked)
            + QStringLiteral("\nAnother User-Agent, chosen in the settings, may be let in.");
        QTest::newRow("403") << 403 << blocked;
        QTest::newRow("451") << 451 << blocked;
        QTest::newRow("401 while signed in") << 401 << QString::fromUtf8(failure_text::kAccountExpired);
        QTest::newRow("458, the account full") << 458 << QString::fromUtf8(failure_text::kTooManyConnections);
        QTest::newRow("503") << 503 << QString::fromUtf8(failure_text::kProviderBusy);
        QTest::newRow("certificate") << Engine::kCertificateRefused
                                     << QString::fromUtf8(failure_text::kSecureConnectionFailed);
        QTest::newRow("name not found") << Engine::kHostNotFound << QString::fromUtf8(failure_text::kNoNetwork);
        QTest::newRow("404") << 404 << QStringLiteral("Unable to play this stream.");
        QTest::newRow("refused") << Engine::kNoConnection << QStringLiteral("Unable to play this stream.");
    }

    void failureSaysItsCause()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        f->timings.openRetryWindow = Millis(300);
        f->timings.reconnectBackoff = {Millis(10)};
        f->timings.reconnectEvery = Millis(10);
        DesktopPlayerPage *page = f->show(movie());
        // Every request the session makes is answered with the status, as a provider would.
        QElapsedTimer clock;
        clock.start();
        qsizetype answered = 0;
        while (!page->failed() && clock.elapsed() < 10000) {
            PlayerFixture::settle();
            if (f->engine->opens.size() > answered) {
                answered = f->engine->opens.size();
                f->engine->sendTransportFailure(status);
                f->engine->sendError(QStringLiteral("Failed to open ") + f->engine->opens.constLast().url);
            }
        }
        QVERIFY(page->failed());
        QTRY_VERIFY(find(QStringLiteral("errorView")));
        QCOMPARE(find(QStringLiteral("errorView"))->property("text").toString(), text);
        QVERIFY(find(QStringLiteral("retryButton")));
        if (status == 403)
            grabScreenshot(window, QStringLiteral("player-blocked.png"), 200);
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

    // Zapping through 200 channels in the window: one engine, one video surface; the banner
    // shows the channel and a typed number shows while it is typed.
    void switchingKeepsOneSurfaceAndShowsTheBanner()
    {
        QList<IptvItem> channels;
        for (int i = 1; i <= 5; ++i)
            channels.append(IptvItem{QString::number(i), QStringLiteral("Channel %1").arg(i), MediaKind::live,
                                     QStringLiteral("http://h/live/u/p/%1.ts").arg(i)});
        f->timings.channelBanner = Millis(5000);
        f->timings.numberEntry = Millis(5000); // the digit is still shown when looked for, on a busy machine too
        auto *page = show(channels.at(0), channels);
        QVERIFY(page);
        // Every video item in the scene, shown or not.
        const std::function<int(QQuickItem *)> surfacesIn = [&surfacesIn](QQuickItem *root) {
            int count = root->inherits("tiravond::MpvVideoItem") ? 1 : 0;
            for (QQuickItem *child : root->childItems())
                count += surfacesIn(child);
            return count;
        };
        const auto surfaces = [&] { return surfacesIn(window->contentItem()); };
        QCOMPARE(surfaces(), 1);
        QVERIFY(!find(QStringLiteral("channelBanner")));
        for (int i = 0; i < 200; ++i) {
            press(i % 4 == 3 ? Qt::Key_PageDown : Qt::Key_PageUp);
            if (i % 25 == 0)
                QTest::qWait(1);
        }
        PlayerFixture::settle();
        QCOMPARE(f->enginesMade, 1);
        QCOMPARE(f->engine->opens.size(), 201);
        QCOMPARE(surfaces(), 1);
        // 150 up and 50 down from the first of five: the first again.
        QCOMPARE(page->item().id, QStringLiteral("1"));
        QTRY_VERIFY(find(QStringLiteral("channelBanner")));
        QCOMPARE(find(QStringLiteral("bannerNumber"))->property("text").toString(), QStringLiteral("1"));
        QCOMPARE(find(QStringLiteral("bannerName"))->property("text").toString(), QStringLiteral("Channel 1"));
        QVERIFY(!find(QStringLiteral("bannerGuide")));

        press(Qt::Key_4);
        QTRY_VERIFY(find(QStringLiteral("numberEntry")));
        QCOMPARE(find(QStringLiteral("numberEntryText"))->property("text").toString(), QStringLiteral("4"));
        press(Qt::Key_Return);
        QCOMPARE(page->item().id, QStringLiteral("4"));
        QTRY_VERIFY(!find(QStringLiteral("numberEntry")));
        QCOMPARE(find(QStringLiteral("bannerName"))->property("text").toString(), QStringLiteral("Channel 4"));
    }

    // A screen reader hears each channel switched to and each message: the focused page's
    // accessible name changes to it (Qt sends that as a name change of the focused item, which
    // readers speak; the test counts the attached property's change signal, as the bridge to a
    // reader is off without one). Every control of the live page is named.
    void screenReaderHearsChannelsAndMessages()
    {
        QList<IptvItem> channels;
        for (int i = 1; i <= 3; ++i)
            channels.append(IptvItem{QString::number(i), QStringLiteral("Channel %1").arg(i), MediaKind::live,
                                     QStringLiteral("http://h/live/u/p/%1.ts").arg(i)});
        f->timings.channelBanner = Millis(5000);
        f->timings.numberEntry = Millis(5000);
        auto *page = show(channels.at(0), channels);
        QVERIFY(page);
        QQuickItem *view = find(QStringLiteral("playerPage"));
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(view);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Channel 1"));
        QObject *attached = nullptr;
        for (QObject *child : view->children()) {
            if (child->inherits("QQuickAccessibleAttached"))
                attached = child;
        }
        QVERIFY(attached);
        QSignalSpy renamed(attached, SIGNAL(nameChanged()));

        press(Qt::Key_PageUp);
        QTRY_COMPARE(page->item().id, QStringLiteral("2"));
        QTRY_COMPARE(spoken->text(QAccessible::Name), QStringLiteral("2 Channel 2"));
        QVERIFY(view->hasActiveFocus());
        QVERIFY(renamed.count() >= 1);

        renamed.clear();
        press(Qt::Key_9);
        press(Qt::Key_Return);
        QTRY_COMPARE(spoken->text(QAccessible::Name), QStringLiteral("No channel 9"));
        QVERIFY(renamed.count() >= 1);
        QVERIFY(view->hasActiveFocus());

        const QStringList faults = accessibilityFaults(window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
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
        // F enters full screen from the page as well, and leaves it.
        press(Qt::Key_F);
        QVERIFY(page->controlBar()->isFullScreen());
        QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowFullScreen));
        // Its volume keys show the level, since no centre message is drawn there.
        QTRY_VERIFY(!find(QStringLiteral("barVolumeLevel")));
        press(Qt::Key_Down);
        QTRY_VERIFY(find(QStringLiteral("barVolumeLevel")));
        QCOMPARE(find(QStringLiteral("barVolumeLevelText"))->property("text").toString(), QStringLiteral("🔊 90%"));
        QTRY_VERIFY(!find(QStringLiteral("barVolumeLevel")));
        press(Qt::Key_F);
        QVERIFY(!page->controlBar()->isFullScreen());
        QTRY_VERIFY(!window->windowStates().testFlag(Qt::WindowFullScreen));
        press(Qt::Key_Escape);
        QVERIFY(page->closing());
        QTRY_COMPARE(f->navigator->depth(), 1);
    }

    // A live channel or its catch-up enters full screen by its overlay's button, F or a
    // double click, keeps its controls there, and leaves it by Escape or F without closing.
    void channelsEnterFullScreenByButtonKeyAndDoubleClick()
    {
        f->timings.controlsHide = Millis(60000);
        auto *page = show(live());
        QVERIFY(page);
        waitForStack(window);
        const auto fullScreen = [&] {
            return page->controlBar()->isFullScreen() && window->windowStates().testFlag(Qt::WindowFullScreen);
        };
        const auto windowed = [&] {
            return !page->controlBar()->isFullScreen() && !window->windowStates().testFlag(Qt::WindowFullScreen);
        };

        QTRY_VERIFY(find(QStringLiteral("liveFullScreen")));
        grabScreenshot(window, QStringLiteral("player-live.png"), 400);
        press(Qt::Key_F);
        QTRY_VERIFY(fullScreen());
        QTRY_VERIFY(find(QStringLiteral("liveControls")));
        QVERIFY(find(QStringLiteral("pageBack")));
        press(Qt::Key_Escape);
        QTRY_VERIFY(windowed());
        QVERIFY(!page->closing());

        QTRY_VERIFY(find(QStringLiteral("liveFullScreen")));
        QTest::mouseMove(window, centreOf(QStringLiteral("liveFullScreen")));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("liveFullScreen")));
        QTRY_VERIFY(fullScreen());
        press(Qt::Key_F);
        QTRY_VERIFY(windowed());

        // A double click on the picture, away from the controls: the controls end as they were.
        const QPoint picture(window->width() / 4, window->height() / 3);
        const bool controlsBefore = page->controlsVisible();
        QTest::mouseMove(window, picture);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, picture);
        QTRY_VERIFY(fullScreen());
        QCOMPARE(page->controlsVisible(), controlsBefore);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, picture);
        QTRY_VERIFY(windowed());
        QVERIFY(!page->closing());
        QVERIFY(f->engine->pauses.isEmpty());
    }

    // On the bar's buttons Left and Right move along the row and never seek; Up and Down go
    // between the top row, the picture and the bottom row; neither wraps at the ends.
    void barArrowsMoveBetweenButtonsWithoutWrapping()
    {
        f->timings.barHide = Millis(60000);
        auto *page = show(movie());
        QVERIFY(page);
        const auto focused = [&] {
            return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
        };
        // With the bar hidden, Down brings it back with the focus on its bottom row.
        page->controlBar()->pointerLeft();
        QTRY_VERIFY(!find(QStringLiteral("movieControlBar")));
        press(Qt::Key_Down);
        QCOMPARE(focused(), QStringLiteral("barPlayPause"));
        QTRY_VERIFY(find(QStringLiteral("barFavorite")));
        find(QStringLiteral("barFavorite"))->forceActiveFocus();
        const QList<std::pair<int, QString>> steps{
            {Qt::Key_Right, "barDownload"},     {Qt::Key_Left, "barFavorite"},   {Qt::Key_Left, "barBack"},
            {Qt::Key_Left, "barBack"},          {Qt::Key_Up, "barBack"},         {Qt::Key_Down, "playerPage"},
            {Qt::Key_Down, "barPlayPause"},     {Qt::Key_Right, "barVolume"},    {Qt::Key_Right, "barFullScreen"},
            {Qt::Key_Right, "barFullScreen"},   {Qt::Key_Down, "barFullScreen"}, {Qt::Key_Up, "playerPage"},
            {Qt::Key_Up, "barBack"},
        };
        for (const auto &[key, name] : steps) {
            press(key);
            QCOMPARE(focused(), name);
        }
        PlayerFixture::settle();
        QVERIFY(f->engine->seeks.isEmpty());
        // From the picture the arrows seek.
        find(QStringLiteral("playerPage"))->forceActiveFocus();
        press(Qt::Key_Right);
        QTRY_COMPARE(f->engine->seeks, QList<double>{40.0});
        QCOMPARE(focused(), QStringLiteral("playerPage"));
    }

    // The subtitle lies above the bar's shade: its white letters are drawn white.
    void subtitlesKeepFullContrastOverTheBar()
    {
        f->timings.barHide = Millis(60000);
        auto *page = show(movie());
        QVERIFY(page);
        waitForStack(window);
        QTRY_VERIFY(find(QStringLiteral("movieControlBar")));
        QTRY_COMPARE(find(QStringLiteral("movieControlBar"))->opacity(), 1.0);
        f->engine->setSubText(QStringLiteral("IIIIIIII"));
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = find(QStringLiteral("subtitleText"))));
        QTest::qWait(50);
        page->controlBar()->setVolumeFromSlider(60); // its level shows for a moment
        grabScreenshot(window, QStringLiteral("player-movie-bar.png"), 100);
        // The grab is in device pixels (twice the scene's at a scale of 2).
        const qreal ratio = window->effectiveDevicePixelRatio();
        const QRectF scene = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        const QRect area = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toRect();
        const QImage frame = window->grabWindow();
        QVERIFY(!frame.isNull());
        int brightest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                brightest = std::max(brightest, qGray(frame.pixel(x, y)));
        }
        QVERIFY2(brightest >= 250, qPrintable(QString::number(brightest)));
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
        DesktopPlayerPagePrivate::_showDesktopAudioSubtitleOptions(*page);
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->property("modelData").isValid());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!page->sheetOpen());
        QVERIFY(!page->closing());
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(), QStringLiteral("playerPage"));
    }

    // The sheet closes without choosing on Escape (a game-pad's B), Back and a click above it;
    // the selection, the page and the focus stay as they were.
    void audioSubtitleSheetClosesWithoutChoosing_data()
    {
        QTest::addColumn<int>("key"); // 0: a click above the sheet
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Back") << int(Qt::Key_Back);
        QTest::newRow("click outside") << 0;
    }

    void audioSubtitleSheetClosesWithoutChoosing()
    {
        QFETCH(int, key);
        f->timings.barHide = Millis(60000);
        auto *page = show(movie());
        QVERIFY(page);
        waitForStack(window);
        f->engine->setTracks({EngineTrack{QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("eng")}}, {});
        activate(QStringLiteral("barAudioSubtitles"));
        QVERIFY(page->sheetOpen());
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->property("modelData").isValid());
        press(Qt::Key_Down); // the focus on another row: closing still chooses nothing
        if (key != 0) {
            press(key);
        } else {
            const QPoint above(window->width() / 2, 8);
            QTest::mouseMove(window, above);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, above);
        }
        QTRY_VERIFY(!page->sheetOpen());
        PlayerFixture::settle();
        QVERIFY(f->engine->audioSelections.isEmpty());
        QVERIFY(f->engine->subtitleSelections.isEmpty());
        QVERIFY(!page->closing());
        QVERIFY(f->engine->pauses.isEmpty());
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(), QStringLiteral("playerPage"));
    }

    // At the end of an episode the panel offers the next episode (focused), Replay and Back,
    // with no spinner; Replay plays from the start, and the next episode plays in the page.
    void endStateOffersTheWayOn()
    {
        f->timings.barHide = Millis(60000);
        const QList<IptvItem> episodes{
            IptvItem{"901", "Show — Show - S01E01", MediaKind::series, QStringLiteral("http://h/series/u/p/901.mp4")},
            IptvItem{"902", "Show — Show - S01E02", MediaKind::series, QStringLiteral("http://h/series/u/p/902.mp4")}};
        auto *page = f->show(episodes.at(0), {}, [&](DesktopPlayerPage &p) { p.setEpisodes(episodes); });
        PlayerFixture::settle();
        QVERIFY(f->engine);
        f->engine->setDuration(100.0);
        f->engine->setPosition(30.0);
        f->engine->setBuffering(false);
        f->engine->setPlaying(true);
        waitForStack(window);
        const auto focused = [&] {
            return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
        };
        const auto reachEnd = [&] {
            f->engine->setPosition(100.0);
            f->engine->setPlaying(false);
            f->engine->sendEndReached();
        };
        QVERIFY(!find(QStringLiteral("endState")));
        reachEnd();
        QTRY_VERIFY(find(QStringLiteral("endState")));
        QVERIFY(!find(QStringLiteral("loadingVeil")));
        QCOMPARE(find(QStringLiteral("endTitle"))->property("text").toString(), QStringLiteral("Show — S01E01"));
        QCOMPARE(find(QStringLiteral("endUpNext"))->property("text").toString(), QStringLiteral("Up next: S01E02 · Show"));
        QTRY_COMPARE(focused(), QStringLiteral("endNextEpisode"));
        grabScreenshot(window, QStringLiteral("player-end.png"), 300);
        press(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("endReplay"));
        press(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("endBack"));
        press(Qt::Key_Left);
        QCOMPARE(focused(), QStringLiteral("endReplay"));
        press(Qt::Key_Return);
        QTRY_VERIFY(!find(QStringLiteral("endState")));
        QCOMPARE(f->engine->seeks.last(), 0.0);
        QTRY_COMPARE(f->engine->pauses.last(), false);
        QTRY_COMPARE(focused(), QStringLiteral("playerPage"));

        // Once more at the end: a click on the next episode plays it here.
        reachEnd();
        QTRY_VERIFY(find(QStringLiteral("endNextEpisode")));
        const QPoint next = centreOf(QStringLiteral("endNextEpisode"));
        QTest::mouseMove(window, next);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, next);
        QTRY_COMPARE(page->item().id, QStringLiteral("902"));
        QTRY_COMPARE(f->engine->opens.last().url, QStringLiteral("http://h/series/u/p/902.mp4"));
        QTRY_VERIFY(!find(QStringLiteral("endState")));
        QVERIFY(!page->closing());
    }

    void barButtonsRunOnceOnAClick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("gesture");
        for (const char *name : {"barBack", "barFavorite", "barDownload", "barAudioSubtitles", "barScreenSize",
                                 "barPlayPause", "barVolume", "barFullScreen"})
            QTest::newRow(name) << QString::fromLatin1(name) << int(Quick);
        QTest::newRow("barPlayPause after a rest") << QStringLiteral("barPlayPause") << int(AfterRest);
        QTest::newRow("barAudioSubtitles after a rest") << QStringLiteral("barAudioSubtitles") << int(AfterRest);
        QTest::newRow("barFullScreen held down") << QStringLiteral("barFullScreen") << int(LongPress);
        QTest::newRow("barVolume held down") << QStringLiteral("barVolume") << int(LongPress);
    }

    void barButtonsRunOnceOnAClick()
    {
        QFETCH(QString, button);
        QFETCH(int, gesture);
        auto *page = show(movie());
        QVERIFY(page);
        waitForStack(window); // pointer input waits for the page's entry
        MovieControlBar *bar = page->controlBar();
        const qsizetype volumesBefore = f->engine->volumes.size(); // the page sets the starting volume
        const QHash<QString, std::function<bool()>> effect{
            {QStringLiteral("barBack"), [&] { return page->closing(); }},
            {QStringLiteral("barFavorite"), [&] { return f->library->favorite; }},
            {QStringLiteral("barDownload"), [&] { return f->library->downloads.size() == 1; }},
            {QStringLiteral("barAudioSubtitles"), [&] { return page->sheetOpen(); }},
            {QStringLiteral("barScreenSize"), [&] { return page->aspectMode() == AspectMode::Fit; }},
            {QStringLiteral("barPlayPause"), [&] { return f->engine->pauses == QList<bool>{true}; }},
            {QStringLiteral("barVolume"), [&] { return f->engine->volumes.mid(volumesBefore) == QList<double>{0.0}; }},
            {QStringLiteral("barFullScreen"), [&] { return bar->isFullScreen(); }},
        };
        QVERIFY(effect.contains(button));
        // The bar shown on opening may already have idled away on a busy machine: the pointer
        // brings it back, as clickAt does before it clicks.
        QQuickItem *control = nullptr;
        const auto shownControl = [&] {
            QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 4));
            control = find(button);
            return control != nullptr;
        };
        QTRY_VERIFY(shownControl());
        QSignalSpy ran(control, SIGNAL(activated()));
        QSignalSpy pictureToggles(bar, &MovieControlBar::fullScreenChanged);

        const QPoint at = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
        clickAt(at, Gesture(gesture), f->timings.barHide);
        QTRY_VERIFY(effect[button]());
        QCOMPARE(ran.size(), 1);
        if (button != QStringLiteral("barFullScreen"))
            QCOMPARE(pictureToggles.size(), 0);
        if (button != QStringLiteral("barPlayPause"))
            QVERIFY(f->engine->pauses.isEmpty()); // not taken for a click on the picture
    }

    void hoverShowsTheBarUntilItIdles()
    {
        auto *page = show(movie());
        QVERIFY(page);
        waitForStack(window);
        MovieControlBar *bar = page->controlBar();
        const QPoint picture(window->width() / 2, window->height() / 2);
        QTRY_VERIFY(!bar->isShown());
        QTRY_VERIFY(!find(QStringLiteral("movieControlBar")));

        QTest::mouseMove(window, picture);
        QVERIFY(bar->isShown());
        QTRY_VERIFY(!bar->isShown());

        // A control under the pointer keeps the bar up; back on the picture it idles again.
        QTest::mouseMove(window, picture + QPoint(3, 3));
        QTest::mouseMove(window, centreOf(QStringLiteral("barPlayPause")));
        QTest::qWait(int(4 * f->timings.barHide.count()));
        QVERIFY(bar->isShown());
        QTest::mouseMove(window, picture);
        QTRY_VERIFY(!bar->isShown());
        QVERIFY(f->engine->pauses.isEmpty());
    }

    void pictureClicksPlayPauseAndDoubleClicksSwitchFullScreen()
    {
        f->timings.barHide = Millis(60000);
        auto *page = show(movie());
        QVERIFY(page);
        waitForStack(window);
        MovieControlBar *bar = page->controlBar();
        const QPoint picture(window->width() / 2, window->height() / 3);
        QTest::mouseMove(window, picture);

        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, picture);
        QCOMPARE(f->engine->pauses.size(), 1);
        QVERIFY(!bar->isFullScreen());
        f->library->now += 1000; // past the double-click time: a single click again
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, picture);
        QCOMPARE(f->engine->pauses.size(), 2);
        QVERIFY(!bar->isFullScreen());
        f->library->now += 1000;
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, picture);
        QCOMPARE(f->engine->pauses.size(), 4);
        QVERIFY(bar->isFullScreen());
        QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowFullScreen));

        // Two quick clicks on a bar button are two clicks of that button, not a picture's.
        f->library->now += 1000;
        QTest::mouseMove(window, picture);
        QTRY_VERIFY(find(QStringLiteral("barPlayPause")));
        const QPoint button = centreOf(QStringLiteral("barPlayPause"));
        QTest::mouseMove(window, button);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, button);
        QCOMPARE(f->engine->pauses.size(), 6);
        QVERIFY(bar->isFullScreen());

        // A click beside the bottom row's buttons belongs to the bar: nothing happens.
        f->library->now += 1000;
        const QPoint bottomRowGap(window->width() / 2, window->height() - 20);
        QTest::mouseMove(window, bottomRowGap);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, bottomRowGap);
        QCOMPARE(f->engine->pauses.size(), 6);
    }

    void seekBarClickSeeksThere()
    {
        auto *page = show(movie());
        QVERIFY(page);
        waitForStack(window);
        QQuickItem *seekBar = find(QStringLiteral("seekBar"));
        QVERIFY(seekBar);
        const QPoint quarter = seekBar->mapToScene(QPointF(seekBar->width() / 4, seekBar->height() / 2)).toPoint();
        clickAt(quarter, Quick, f->timings.barHide);
        QTRY_COMPARE(f->engine->seeks.size(), 1);
        QVERIFY2(std::abs(f->engine->seeks.first() - 25.0) < 0.2, qPrintable(QString::number(f->engine->seeks.first())));
        QVERIFY(f->engine->pauses.isEmpty());
        QVERIFY(!page->controlBar()->isDragging());
    }

    void liveControlsAndBackRunOnceOnAClick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("gesture");
        for (const char *name : {"liveFavorite", "liveTopScreenSize", "livePlayPause", "livePanelPlayPause",
                                 "liveMute", "liveAudioSubtitles", "liveScreenSize", "pageBack"})
            QTest::newRow(name) << QString::fromLatin1(name) << int(Quick);
        QTest::newRow("livePlayPause after a rest") << QStringLiteral("livePlayPause") << int(AfterRest);
        QTest::newRow("liveMute held down") << QStringLiteral("liveMute") << int(LongPress);
        QTest::newRow("pageBack after a rest") << QStringLiteral("pageBack") << int(AfterRest);
    }

    void liveControlsAndBackRunOnceOnAClick()
    {
        QFETCH(QString, button);
        QFETCH(int, gesture);
        auto *page = show(live());
        QVERIFY(page);
        waitForStack(window);
        const qsizetype volumesBefore = f->engine->volumes.size(); // the page sets the starting volume
        const QHash<QString, std::function<bool()>> effect{
            {QStringLiteral("liveFavorite"), [&] { return f->library->favorite; }},
            {QStringLiteral("liveTopScreenSize"), [&] { return page->aspectMode() == AspectMode::Fit; }},
            {QStringLiteral("livePlayPause"), [&] { return f->engine->pauses == QList<bool>{true}; }},
            {QStringLiteral("livePanelPlayPause"), [&] { return f->engine->pauses == QList<bool>{true}; }},
            {QStringLiteral("liveMute"), [&] { return f->engine->volumes.mid(volumesBefore) == QList<double>{0.0}; }},
            {QStringLiteral("liveAudioSubtitles"), [&] { return page->sheetOpen(); }},
            {QStringLiteral("liveScreenSize"), [&] { return page->aspectMode() == AspectMode::Fit; }},
            {QStringLiteral("pageBack"), [&] { return page->closing(); }},
        };
        QVERIFY(effect.contains(button));
        QQuickItem *control = nullptr;
        QTRY_VERIFY((control = find(button)));
        const QPoint at = centreOf(button);
        QSignalSpy ran(control, SIGNAL(activated()));
        // The controls hide by themselves; long after the last pointer activity, moving the
        // pointer shows them again.
        QTRY_VERIFY(!page->controlsVisible());
        f->library->now += 1000;
        clickAt(at, Gesture(gesture), f->timings.controlsHide);
        QTRY_VERIFY(effect[button]());
        QCOMPARE(ran.size(), 1); // none when the click fell through to the picture
    }

    // The time-shift bar shows while the channel has a buffer: how far back it goes, how far
    // behind live the picture is, and LIVE (a click) back to the edge; a click on the bar
    // seeks there.
    void timeShiftBarShowsTheBufferAndGoesLive()
    {
        f->timings.controlsHide = Millis(600000);
        auto *page = show(live());
        QVERIFY(page);
        waitForStack(window);
        QTRY_VERIFY(find(QStringLiteral("liveControls")));
        QVERIFY(!find(QStringLiteral("timeShiftBar")));

        f->engine->setLiveBufferHeld(0.0, 300.0);
        f->engine->setPosition(48.0);
        QTRY_VERIFY(find(QStringLiteral("timeShiftBar")));
        QCOMPARE(find(QStringLiteral("timeShiftBehind"))->property("text").toString(), QStringLiteral("-04:12"));
        QCOMPARE(find(QStringLiteral("timeShiftStart"))->property("text").toString(), QStringLiteral("-05:00"));

        QQuickItem *track = find(QStringLiteral("timeShiftTrack"));
        QTRY_VERIFY(track->x() > 0); // laid out after the time behind it
        const QPoint quarter = track->mapToScene(QPointF(track->width() / 4, track->height() / 2)).toPoint();
        clickAt(quarter, Quick, f->timings.controlsHide);
        QTRY_COMPARE(f->engine->seeks.size(), 1);
        QCOMPARE_LT(std::abs(f->engine->seeks.first() - 75.0), 2.0);

        clickAt(centreOf(QStringLiteral("timeShiftLive")), Quick, f->timings.controlsHide);
        QTRY_COMPARE(f->engine->seeks.size(), 2);
        QCOMPARE(f->engine->seeks.last(), 299.0);
        QTRY_VERIFY(find(QStringLiteral("timeShiftBehind"))->property("text").toString().isEmpty());
    }
};

QTEST_MAIN(TestPlayerView)
#include "tst_player_view.moc"
