// The programme guide on the player of a live channel, in the application frame with the fake
// engine and a guide of fixed listings: now and next in the controls, the schedule sheet and
// catch-up (the address opened, its seek bar, "LIVE" back). Any QML warning fails.
#include "core/guide/guide_feed.h"

#include "player_view_fixture.h"
#include "support/fake_guide_feed.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {
const qint64 k18 = QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC).toSecsSinceEpoch();
constexpr qint64 kMin = 60;
const IptvProfile kProfile{"http://portal", "u", "p"};

IptvItem archiveChannel(int days = 2)
{
    IptvItem item = live();
    item.epgChannelId = QStringLiteral("a.test");
    item.archiveDays = days;
    return item;
}

QList<Programme> listings()
{
    return {programme(k18 - 120 * kMin, k18 - 60 * kMin, QStringLiteral("Matinee")),
            programme(k18 - 60 * kMin, k18, QStringLiteral("Quiz"), QStringLiteral("Questions")),
            programme(k18, k18 + 60 * kMin, QStringLiteral("Evening News")),
            programme(k18 + 60 * kMin, k18 + 90 * kMin, QStringLiteral("Weather"))};
}
} // namespace

class TestPlayerGuide : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<PlayerWindow> w;
    std::unique_ptr<FakeGuideFeed> feed;
    QQuickWindow *window = nullptr;

    QQuickItem *find(const QString &name) const { return w->find(name); }
    QString text(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    DesktopPlayerPage *show(const IptvItem &item, std::optional<Programme> catchUp = std::nullopt)
    {
        auto *page = new DesktopPlayerPage(item, kProfile, f->services());
        page->setGuide(feed.get(), std::move(catchUp));
        f->page = page;
        f->navigator->push(page);
        PlayerFixture::settle();
        if (!f->engine)
            return nullptr;
        f->engine->setBuffering(false);
        f->engine->setPlaying(true);
        auto *view = find(QStringLiteral("playerPage"));
        if (!view || !QTest::qWaitFor([view] { return view->hasActiveFocus(); }))
            return nullptr;
        return page;
    }

    void press(int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &up);
    }

    QString lastOpen() const { return f->engine->opens.isEmpty() ? QString() : f->engine->opens.constLast().url; }

    void grab(const QString &name) { grabScreenshot(window, name, 600); }

private slots:
    void initTestCase()
    {
        PlayerWindow::prepare();
        WarningLog::install();
    }
    void cleanupTestCase() { WarningLog::uninstall(); }

    void init()
    {
        WarningLog::lines().clear();
        f = std::make_unique<PlayerFixture>();
        // The controls stay up while the test reads them.
        f->timings.controlsHide = Millis(60000);
        feed = std::make_unique<FakeGuideFeed>(k18 + 15 * kMin);
        w = std::make_unique<PlayerWindow>(*f);
        QVERIFY(w->ready());
        window = w->window;
    }

    void cleanup()
    {
        w.reset();
        f.reset();
        feed.reset();
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::text()));
    }

    // The live controls show what is on now, its times and what is next; without a guide
    // for the channel, "Live channel" as before, and no schedule button.
    void controlsShowNowAndNext()
    {
        const IptvItem channel = archiveChannel();
        feed->set(channel, listings());
        QVERIFY(show(channel));
        QTRY_COMPARE(text(QStringLiteral("playerNowTitle")), QStringLiteral("Evening News"));
        QCOMPARE(text(QStringLiteral("playerNextText")),
                 QStringLiteral("Next ") + QChar(0x2066) + guideClockText(k18 + 60 * kMin) + QChar(0x2069)
                     + QStringLiteral(" Weather"));
        QVERIFY(find(QStringLiteral("liveSchedule")));
        QVERIFY(!find(QStringLiteral("catchUpBar")));
        QCOMPARE(f->page->guide()->nowProgress(), 0.25);

        // Listings that arrive while playing show at once.
        feed->set(channel, {programme(k18 + 10 * kMin, k18 + 20 * kMin, QStringLiteral("Short"))});
        QTRY_COMPARE(text(QStringLiteral("playerNowTitle")), QStringLiteral("Short"));
        // Bad data: nothing on now makes sense, so the line is the plain one.
        feed->set(channel, {programme(k18 + 30 * kMin, k18 + 10 * kMin, QStringLiteral("Backwards"))});
        QTRY_COMPARE(text(QStringLiteral("liveSubtitle")), QStringLiteral("Live channel"));
    }

    // G opens the schedule at the programme on now; a past programme of an archive channel
    // plays from its start at its catch-up address with the player's usual headers; the seek
    // bar runs over the programme, and "LIVE" goes back to the live stream.
    void scheduleAndCatchUp()
    {
        const IptvItem channel = archiveChannel();
        feed->set(channel, listings());
        DesktopPlayerPage *page = show(channel);
        QVERIFY(page);
        const FakeEngine::OpenCall liveOpen = f->engine->opens.constLast();
        QCOMPARE(liveOpen.url, channel.streamUrl.value());

        press(Qt::Key_G);
        QTRY_VERIFY(page->guide()->scheduleOpen());
        QTRY_VERIFY(find(QStringLiteral("scheduleRows")));
        QCOMPARE(page->guide()->scheduleRows().size(), 4);
        QQuickItem *rows = find(QStringLiteral("scheduleRows"));
        QTRY_COMPARE(rows->property("currentIndex").toInt(), 2); // on now
        QTRY_VERIFY(rows->hasActiveFocus());
        grab(QStringLiteral("player-schedule.png"));

        // End and Home travel the schedule; Page Up never passes its first row.
        press(Qt::Key_End);
        QCOMPARE(rows->property("currentIndex").toInt(), 3);
        press(Qt::Key_Home);
        QCOMPARE(rows->property("currentIndex").toInt(), 0);
        press(Qt::Key_PageDown);
        QCOMPARE(rows->property("currentIndex").toInt(), 3);
        press(Qt::Key_PageUp);
        QCOMPARE(rows->property("currentIndex").toInt(), 0);
        QVERIFY(page->guide()->scheduleOpen());
        press(Qt::Key_Down);
        press(Qt::Key_Down);

        press(Qt::Key_Up);
        QCOMPARE(rows->property("currentIndex").toInt(), 1);
        press(Qt::Key_Return);
        QTRY_VERIFY(!page->guide()->scheduleOpen());
        QVERIFY(page->guide()->catchUp());
        const Programme quiz = listings().at(1);
        const QString address = catchUpAddress(kProfile, channel, quiz);
        QCOMPARE(address,
                 QStringLiteral("http://portal/timeshift/u/p/60/")
                     + QDateTime::fromSecsSinceEpoch(quiz.start, Qt::UTC).toString("yyyy-MM-dd:HH-mm")
                     + QStringLiteral("/7.ts"));
        QTRY_COMPARE(lastOpen(), address);
        QCOMPARE(f->engine->opens.constLast().headers, liveOpen.headers);

        f->engine->setBuffering(false);
        f->engine->setPlaying(true);
        QTRY_VERIFY(find(QStringLiteral("catchUpBar")));
        QCOMPARE(text(QStringLiteral("catchUpTitle")), QStringLiteral("Quiz"));
        f->engine->setDuration(3600.0);
        f->engine->setPosition(900.0);
        QTRY_COMPARE(text(QStringLiteral("catchUpPosition")), QStringLiteral("15:00"));
        QCOMPARE(page->guide()->catchUpProgress(), 0.25);
        grab(QStringLiteral("player-catchup.png"));

        // Right seeks 10 s within the stream.
        press(Qt::Key_Right);
        QTRY_COMPARE(f->engine->seeks.size(), 1);
        QCOMPARE(f->engine->seeks.constLast(), 910.0);

        QQuickItem *liveButton = find(QStringLiteral("catchUpLive"));
        QVERIFY(liveButton);
        liveButton->forceActiveFocus();
        press(Qt::Key_Return);
        QTRY_COMPARE(lastOpen(), channel.streamUrl.value());
        QVERIFY(!page->guide()->catchUp());
        QTRY_VERIFY(!find(QStringLiteral("catchUpBar")));
    }

    // The schedule closes without choosing on Escape (a game-pad's B), Back and a click above
    // it: the live stream plays on and the page stays.
    void scheduleClosesWithoutChoosing_data()
    {
        QTest::addColumn<int>("key"); // 0: a click above the sheet
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Back") << int(Qt::Key_Back);
        QTest::newRow("click outside") << 0;
    }

    void scheduleClosesWithoutChoosing()
    {
        QFETCH(int, key);
        const IptvItem channel = archiveChannel();
        feed->set(channel, listings());
        DesktopPlayerPage *page = show(channel);
        QVERIFY(page);
        waitForStack(window);
        const auto opens = f->engine->opens.size();
        press(Qt::Key_G);
        QTRY_VERIFY(find(QStringLiteral("scheduleRows")));
        QTRY_VERIFY(find(QStringLiteral("scheduleRows"))->hasActiveFocus());
        press(Qt::Key_Up); // a past programme in focus: closing still plays nothing
        if (key != 0) {
            press(key);
        } else {
            const QPoint above(window->width() / 2, 8);
            QTest::mouseMove(window, above);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, above);
        }
        QTRY_VERIFY(!page->guide()->scheduleOpen());
        QTRY_VERIFY(!find(QStringLiteral("scheduleRows")));
        PlayerFixture::settle();
        QCOMPARE(f->engine->opens.size(), opens);
        QVERIFY(!page->guide()->catchUp());
        QVERIFY(!page->closing());
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("playerPage"));
    }

    // A stream that cannot seek there opens the programme again from that minute.
    void catchUpSeekWithoutDuration()
    {
        const IptvItem channel = archiveChannel();
        feed->set(channel, listings());
        const Programme quiz = listings().at(1);
        DesktopPlayerPage *page = show(channel, quiz);
        QVERIFY(page);
        // Opened from the guide on a past programme: catch-up first, no live open before it.
        QCOMPARE(f->engine->opens.size(), 1);
        QCOMPARE(lastOpen(), catchUpAddress(kProfile, channel, quiz));

        page->guide()->seekCatchUp(0.5);
        Programme later = quiz;
        later.start += 30 * kMin;
        QTRY_COMPARE(lastOpen(), catchUpAddress(kProfile, channel, later));
        QVERIFY(lastOpen().contains(QStringLiteral("/30/")));
        f->engine->setPosition(60.0);
        QTRY_COMPARE(page->guide()->catchUpPosition(), 31 * 60.0);
    }

    // Providers answer catch-up on one of two address forms: the path form is tried first,
    // then the query form; the one that plays is tried first the next time at that provider;
    // when neither plays, the programme is said to be unavailable and the live stream returns.
    void catchUpTriesBothAddressForms_data()
    {
        QTest::addColumn<QString>("server"); // one per row: what a row learns stays with its provider
        QTest::addColumn<bool>("queryPlays");
        QTest::newRow("query form plays") << "http://query-portal" << true;
        QTest::newRow("neither plays") << "http://dead-portal" << false;
    }

    void catchUpTriesBothAddressForms()
    {
        QFETCH(QString, server);
        QFETCH(bool, queryPlays);
        const IptvProfile profile{server, QStringLiteral("u"), QStringLiteral("p")};
        const IptvItem channel = archiveChannel();
        feed->set(channel, listings());
        const Programme quiz = listings().at(1);
        auto *page = new DesktopPlayerPage(channel, profile, f->services());
        page->setGuide(feed.get(), quiz);
        f->page = page;
        f->navigator->push(page);
        PlayerFixture::settle();
        QVERIFY(f->engine);
        const QString path = catchUpAddress(profile, channel, quiz, CatchUpForm::Path);
        const QString query = catchUpAddress(profile, channel, quiz, CatchUpForm::Query);
        QCOMPARE(query, server + QStringLiteral("/streaming/timeshift.php?username=u&password=p&stream=7&start=")
                            + QDateTime::fromSecsSinceEpoch(quiz.start, Qt::UTC).toString("yyyy-MM-dd:HH-mm")
                            + QStringLiteral("&duration=60"));
        QCOMPARE(lastOpen(), path);

        // Each address of the path form fails; then the query form opens.
        const auto failUntil = [this](const std::function<bool()> &done) {
            for (int i = 0; i < 40 && !done(); ++i) {
                f->engine->sendError(QStringLiteral("[stream] Failed to open"));
                QTest::qWait(40);
            }
            return done();
        };
        QVERIFY(failUntil([&] { return lastOpen() == query; }));
        QVERIFY(page->guide()->catchUp());
        if (queryPlays) {
            f->engine->setBuffering(false);
            f->engine->setPlaying(true);
            QTRY_COMPARE(catchUpForms(profile), (QList<CatchUpForm>{CatchUpForm::Query, CatchUpForm::Path}));
            QVERIFY(page->guide()->catchUp());
            return;
        }
        QVERIFY(failUntil([&] { return lastOpen() == channel.streamUrl.value(); }));
        QVERIFY(!page->guide()->catchUp());
        QCOMPARE(page->overlayMessage(), QString::fromUtf8(PlayerGuide::kNotAvailable));
        QCOMPARE(catchUpForms(profile), (QList<CatchUpForm>{CatchUpForm::Path, CatchUpForm::Query}));
    }

    // Past programmes that cannot be watched again: no open, a message, the live stream stays.
    void noCatchUp_data()
    {
        QTest::addColumn<int>("archiveDays");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("channel without archive") << 0 << k18 - 60 * kMin << true;
        QTest::newRow("older than the archive") << 1 << k18 - 3 * 86400 << true;
        QTest::newRow("not recorded") << 2 << k18 - 60 * kMin << false;
    }

    void noCatchUp()
    {
        QFETCH(int, archiveDays);
        QFETCH(qint64, start);
        QFETCH(bool, recorded);
        const IptvItem channel = archiveChannel(archiveDays);
        const Programme past = programme(start, start + 30 * kMin, QStringLiteral("Old"), {}, recorded);
        feed->set(channel, {past, programme(k18, k18 + 3600, QStringLiteral("Now"))});
        DesktopPlayerPage *page = show(channel);
        QVERIFY(page);
        const int opens = f->engine->opens.size();
        page->guide()->openSchedule();
        QTRY_VERIFY(!page->guide()->scheduleLoading());
        QVERIFY(!page->guide()->scheduleRows().at(0).toMap().value(QStringLiteral("catchUp")).toBool());
        page->guide()->chooseProgramme(0);
        QCOMPARE(page->overlayMessage(), QStringLiteral("This programme cannot be watched again"));
        QVERIFY(!page->guide()->catchUp());
        QCOMPARE(f->engine->opens.size(), opens);
    }
};

QTEST_MAIN(TestPlayerGuide)
#include "tst_player_guide.moc"
