// The programme guide on the live page, in a window, offscreen: the channel cards' guide line
// and the guide view, driven with keys, over a guide with fixed listings. Any QML warning fails.
#include "app/refreshable_content_page.h"
#include "browse/guide_view.h"
#include "browse/provider_images.h"
#include "browse/live_tv_page.h"

#include "browse_fixture.h"
#include "support/view_test_util.h"
#include "support/fake_guide_feed.h"
#include "support/view_text.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Pulls the statically linked QML modules into this executable. Without these references the
// linker may drop them, and loading Main.qml would fail on its imports.
Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {
// The user name and password here are the ones channel() writes into its stream addresses, so
// profile and channels agree.
const IptvProfile kProfile{QStringLiteral("http://p.test/"), QStringLiteral("user"), QStringLiteral("secret")};

// 18:00 on a day in December; the tests run at 18:15.
const qint64 k18 = QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC).toSecsSinceEpoch();
// In seconds, like k18: k18 + 15 * kMin is 900 seconds after 18:00, that is 18:15.
constexpr qint64 kMin = 60;

// Makes a live channel in the category "News"; a test that needs another category changes group
// afterwards. With the default of 0 archive days, the guide offers no catch-up for past
// programmes.
IptvItem channel(const QString &id, const QString &name, int archiveDays = 0)
{
    IptvItem item = makeItem(MediaKind::live, id, name, QStringLiteral("News"),
                             QStringLiteral("http://p.test/live/user/secret/%1.ts").arg(id));
    // Derived from the name, so "Extra 3" gets "extra 3.test". Channels in one test need different
    // names for their guide ids to differ.
    item.epgChannelId = name.toLower() + QStringLiteral(".test");
    item.archiveDays = archiveDays;
    return item;
}
} // namespace

class TestGuideViews : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<BrowseFixture> f;
    std::unique_ptr<FakeGuideFeed> feed;
    std::unique_ptr<QTemporaryDir> cacheDir;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Belongs to the engine: valid from init() until cleanup() resets the engine.
    QQuickWindow *window = nullptr;

    QQuickItem *focused() const { return window->activeFocusItem(); }

    // Walks the visual tree, parents before children. Delegates made by views are reached through
    // childItems(), whereas a search by QObject parent can miss them. Hidden items are found too,
    // so visibility has to be checked separately.
    static QList<QQuickItem *> findAllIn(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        // A std::function rather than auto, so that the lambda can call itself.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name)
                found << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return found;
    }
    // The first match in tree order, or null while there is none, which lets
    // QTRY_VERIFY(find(...)) wait for an item to be created.
    QQuickItem *find(const QString &name) const
    {
        const QList<QQuickItem *> found = findAllIn(window->contentItem(), name);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // Matches on the channel name the card shows at this moment. Cards are reused when the
    // category changes, so look the card up again instead of keeping the pointer.
    QQuickItem *card(const QString &name) const
    {
        for (QQuickItem *item : findAllIn(window->contentItem(), QStringLiteral("channelCard"))) {
            if (item->property("name").toString() == name)
                return item;
        }
        return nullptr;
    }
    // A part of a card's guide line, by object name.
    QQuickItem *linePart(const QString &cardName, const QString &part) const
    {
        // A missing card gives an empty list and so a null part, which lets callers poll before
        // the card exists.
        QQuickItem *c = card(cardName);
        const QList<QQuickItem *> found = c ? findAllIn(c, part) : QList<QQuickItem *>();
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // A missing card or line also counts as not shown. isVisible() is the effective state, so a
    // hidden parent hides the line as well.
    bool lineShown(const QString &cardName) const
    {
        QQuickItem *line = linePart(cardName, QStringLiteral("guideLine"));
        return line && line->isVisible();
    }

    // Builds the page inside its host screen, as a pushed screen needs it, and returns the section
    // itself so that a test can select categories without going through the view.
    LiveTvPage *openLive(const QList<IptvItem> &channels)
    {
        auto *host =
            new RefreshableContentPage(MediaKind::live, catalogOf(MediaKind::live, channels), kProfile, f->services);
        auto *page = qobject_cast<LiveTvPage *>(host->section());
        [[maybe_unused]] auto shown = f->navigator.push(host);
        return page;
    }


    // Null when another kind of screen is on top, so the same call tells whether the guide is open
    // and gives access to it.
    GuideScreen *guideOnTop() const { return qobject_cast<GuideScreen *>(f->navigator.top()); }

    void grab(const QString &name) { grabScreenshot(window, name, 600); }

private slots:
    void initTestCase()
    {
        WarningLog::install();
        cacheDir = std::make_unique<QTemporaryDir>();
        QFile view(cacheDir->path() + QStringLiteral("/FakePlayer.qml"));
        QVERIFY(view.open(QIODevice::WriteOnly));
        view.write("import QtQuick\nFocusScope { property var vm }\n");
    }

    void init()
    {
        WarningLog::lines().clear();
        f = std::make_unique<BrowseFixture>();
        f->playerView = QUrl::fromLocalFile(cacheDir->path() + QStringLiteral("/FakePlayer.qml"));
        feed = std::make_unique<FakeGuideFeed>(k18 + 15 * kMin);
        f->services->guide = feed.get();
        engine = std::make_unique<QQmlApplicationEngine>();
        ProviderImages::install(*engine, cacheDir->path() + QStringLiteral("/images"));
        window = openFrame(*engine, f->navigator);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        engine.reset();
        f.reset();
        feed.reset();
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::text()));
    }

    // The card shows the programme on now, how far it has run and what is next; a channel
    // whose listings arrive later shows them when they do.
    void cardLineShowsNowProgressAndNext()
    {
        const IptvItem news = channel(QStringLiteral("1"), QStringLiteral("News"));
        const IptvItem later = channel(QStringLiteral("2"), QStringLiteral("Later"));
        feed->set(news,
                  {programme(k18 - 60 * kMin, k18, QStringLiteral("Early")),
                   programme(k18, k18 + 60 * kMin, QStringLiteral("Evening News")),
                   programme(k18 + 60 * kMin, k18 + 90 * kMin, QStringLiteral("Weather"))});
        openLive({news, later});
        QTRY_VERIFY(card(QStringLiteral("Later")));

        QVERIFY(lineShown(QStringLiteral("News")));
        QCOMPARE(linePart(QStringLiteral("News"), QStringLiteral("guideNow"))->property("text").toString(),
                 QStringLiteral("Evening News"));
        QCOMPARE(linePart(QStringLiteral("News"), QStringLiteral("guideNext"))->property("text").toString(),
                 QChar(0x2066) + guideClockText(k18 + 60 * kMin) + QChar(0x2069) + QStringLiteral(" Weather"));
        QQuickItem *track = linePart(QStringLiteral("News"), QStringLiteral("guideProgress"));
        QQuickItem *fill = linePart(QStringLiteral("News"), QStringLiteral("guideProgressFill"));
        QVERIFY(track->width() > 0);
        QCOMPARE(qRound(100 * fill->width() / track->width()), 25);

        QVERIFY(!lineShown(QStringLiteral("Later")));
        feed->set(later, {programme(k18 + 10 * kMin, k18 + 40 * kMin, QStringLiteral("Late Show"))});
        QTRY_VERIFY(lineShown(QStringLiteral("Later")));
        QCOMPARE(linePart(QStringLiteral("Later"), QStringLiteral("guideNow"))->property("text").toString(),
                 QStringLiteral("Late Show"));
        // Nothing after it: the next line takes no room.
        QVERIFY(!linePart(QStringLiteral("Later"), QStringLiteral("guideNext"))->isVisible());
        grab(QStringLiteral("guide-cards.png"));
    }

    // Another category refills the cards in place: each line follows its card's channel.
    void cardLineFollowsTheCategory()
    {
        IptvItem news = channel(QStringLiteral("1"), QStringLiteral("News"));
        IptvItem sport = channel(QStringLiteral("2"), QStringLiteral("Sport"));
        sport.group = QStringLiteral("Sport");
        feed->set(news, {programme(k18, k18 + 3600, QStringLiteral("Evening News"))});
        feed->set(sport, {programme(k18, k18 + 3600, QStringLiteral("Match of the Day"))});
        LiveTvPage *page = openLive({news, sport});
        QTRY_VERIFY(card(QStringLiteral("Sport")));
        page->selectCategory(QStringLiteral("News"));
        // Once the other channel's card has gone, the refill has happened and the remaining line
        // can be read.
        QTRY_VERIFY(!card(QStringLiteral("Sport")));
        QCOMPARE(linePart(QStringLiteral("News"), QStringLiteral("guideNow"))->property("text").toString(),
                 QStringLiteral("Evening News"));
        page->selectCategory(QStringLiteral("Sport"));
        QTRY_VERIFY(card(QStringLiteral("Sport")));
        // Polled, because the card's name and its guide line need not change at the same moment.
        QTRY_COMPARE(linePart(QStringLiteral("Sport"), QStringLiteral("guideNow"))->property("text").toString(),
                     QStringLiteral("Match of the Day"));
    }

    // Listings that make no sense show no guide for that channel, and nothing else breaks.
    void badListingsShowNoGuide_data()
    {
        QTest::addColumn<QList<Programme>>("listings");
        // The same instant as the feed's clock, 18:15.
        const qint64 now = k18 + 15 * kMin;
        // Starts at 18:25 and stops at 18:05.
        QTest::newRow("stops before it starts") << QList<Programme>{programme(now + 600, now - 600, "Backwards")};
        // Covers 18:15 with sensible times, so the blank title alone is what rules it out.
        QTest::newRow("no title") << QList<Programme>{programme(now - 600, now + 600, "  ")};
        // Covers the present too, but lasts three days: one behind and two ahead.
        QTest::newRow("runs for days") << QList<Programme>{programme(now - 86400, now + 86400 * 2, "Forever")};
        QTest::newRow("zero length") << QList<Programme>{programme(now, now, "Instant")};
        QTest::newRow("all in the past") << QList<Programme>{programme(now - 7200, now - 3600, "Gone")};
    }

    void badListingsShowNoGuide()
    {
        QFETCH(QList<Programme>, listings);
        const IptvItem bad = channel(QStringLiteral("1"), QStringLiteral("Bad"));
        const IptvItem good = channel(QStringLiteral("2"), QStringLiteral("Good"));
        feed->set(bad, listings);
        feed->set(good, {programme(k18, k18 + 3600, QStringLiteral("Fine"))});
        openLive({bad, good});
        // The good channel's line proves that the page has read its guide, so the missing line of
        // the other is not just early.
        QTRY_VERIFY(lineShown(QStringLiteral("Good")));
        QVERIFY(!lineShown(QStringLiteral("Bad")));
    }

    // G (not typed into the search field) and the header's button open the guide of the
    // channels shown; Enter there plays the focused channel.
    void guideOpensByKeyAndButton()
    {
        const IptvItem news = channel(QStringLiteral("1"), QStringLiteral("News"));
        const IptvItem sport = channel(QStringLiteral("2"), QStringLiteral("Sport"));
        feed->set(news, {programme(k18, k18 + 3600, QStringLiteral("Evening News"))});
        LiveTvPage *page = openLive({news, sport});
        QTRY_VERIFY(card(QStringLiteral("Sport")));
        // The page starts with the focus on the "ALL" category. Waiting for that keeps the initial
        // focus from arriving after the test has moved it.
        QTRY_COMPARE(focused()->property("name").toString(), QStringLiteral("ALL"));

        // Typed into the search: a letter, no guide.
        QQuickItem *search = find(QStringLiteral("categorySearch"));
        // The search field is a composite item; keys reach the text only when its inner input has
        // the focus.
        search->property("input").value<QQuickItem *>()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_G, Qt::NoModifier);
        QCOMPARE(page->categoryQuery(), QStringLiteral("g"));
        QVERIFY(!guideOnTop());
        // Empties the search again, so the steps below see the unfiltered page.
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(page->categoryQuery(), QString());

        // From the grid: Up reaches the button, Enter opens the guide.
        QTRY_VERIFY(card(QStringLiteral("News")));
        card(QStringLiteral("News"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(focused()->objectName(), QStringLiteral("guideButton"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(guideOnTop());
        // The first channel's programme at 18:15. The second channel has no listings, which the
        // last part of this test relies on.
        QCOMPARE(guideOnTop()->focusTitle(), QStringLiteral("Evening News"));
        QTRY_VERIFY(find(QStringLiteral("guideFocused")));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!guideOnTop());

        // The key from the grid; Down and Enter play the second channel, live.
        QTRY_VERIFY(card(QStringLiteral("News")));
        // Looked up again, since the cards may have been refilled while the guide was on top.
        card(QStringLiteral("News"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_G);
        QTRY_VERIFY(guideOnTop());
        QTRY_VERIFY(find(QStringLiteral("guideRows")));
        QTest::keyClick(window, Qt::Key_Down);
        // Row 1 is the channel without listings; it can still be played from the guide.
        QCOMPARE(guideOnTop()->focusRow(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(f->played.size(), 1);
        QCOMPARE(f->played.constLast().id, sport.id);
    }

    // The guide's rows: the provider's number, the live page's pictogram without a logo, "No
    // information" without programmes; the NOW badge clear of the half-hour labels; the time
    // range of a right-to-left title isolated so it reads from start to end.
    void guideRowsReadWell()
    {
        IptvItem news = channel(QStringLiteral("1"), QStringLiteral("News"));
        news.channelNumber = QStringLiteral("7");
        news.logoUrl.reset();
        const IptvItem quiet = channel(QStringLiteral("2"), QStringLiteral("Quiet"));
        feed->set(news, {programme(k18, k18 + 3600, QString::fromUtf8("\u0627\u0644\u0623\u062e\u0628\u0627\u0631"))});
        LiveTvPage *page = openLive({news, quiet});
        QTRY_VERIFY(card(QStringLiteral("Quiet")));
        page->openGuide();
        QTRY_VERIFY(guideOnTop());
        QTRY_VERIFY(find(QStringLiteral("guideRows")));
        waitForStack(window);
        QTRY_VERIFY(find(QStringLiteral("guideNoInformation")));

        QStringList numbers;
        int fallbacks = 0;
        int noInformation = 0;
        for (QQuickItem *item : findAllIn(window->contentItem(), QStringLiteral("guideChannelNumber")))
            numbers << (item->isVisible() ? item->property("text").toString() : QString());
        for (QQuickItem *item : findAllIn(window->contentItem(), QStringLiteral("guideLogoFallback")))
            fallbacks += item->isVisible() ? 1 : 0;
        for (QQuickItem *item : findAllIn(window->contentItem(), QStringLiteral("guideNoInformation"))) {
            if (item->isVisible()) {
                ++noInformation;
                QCOMPARE(item->property("text").toString(), QStringLiteral("No information"));
            }
        }
        QCOMPARE(numbers, (QStringList{"7", ""}));
        QVERIFY(fallbacks >= 1);
        QCOMPARE(noInformation, 1);

        QQuickItem *badge = find(QStringLiteral("guideNowBadge"));
        QVERIFY(badge && badge->isVisible());
        const QRectF badgeBox = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
        for (QQuickItem *label : findAllIn(window->contentItem(), QStringLiteral("guideHalfHour"))) {
            const QRectF box = label->mapRectToScene(QRectF(0, 0, label->property("contentWidth").toReal(),
                                                           label->property("contentHeight").toReal()));
            QVERIFY2(!box.intersects(badgeBox), qPrintable(label->property("text").toString()));
        }
        const QString details = guideOnTop()->focusDetails();
        QVERIFY2(details.startsWith(QChar(0x2066)) && details.contains(QChar(0x2069)), qPrintable(details));
        grab(QStringLiteral("guide-rows.png"));
    }

    // Arrows move between programmes and channels, Page Up/Down by screens, Home back to
    // now; Enter plays the channel, or a past programme of an archive channel as catch-up.
    void guideKeysMoveAndPlay()
    {
        QList<IptvItem> channels{channel(QStringLiteral("1"), QStringLiteral("Archive"), 3),
                                 channel(QStringLiteral("2"), QStringLiteral("Plain"))};
        for (int i = 3; i <= 30; ++i)
            channels << channel(QString::number(i), QStringLiteral("Extra %1").arg(i));
        feed->set(channels[0],
                  {programme(k18 - 120 * kMin, k18 - 60 * kMin, QStringLiteral("A1")),
                   programme(k18 - 60 * kMin, k18, QStringLiteral("A2")),
                   programme(k18, k18 + 60 * kMin, QStringLiteral("A3")),
                   programme(k18 + 60 * kMin, k18 + 120 * kMin, QStringLiteral("A4"))});
        feed->set(channels[1],
                  {programme(k18 - 90 * kMin, k18 - 30 * kMin, QStringLiteral("B0")),
                   programme(k18 - 30 * kMin, k18 + 30 * kMin, QStringLiteral("B1"))});

        QList<std::pair<QString, std::optional<Programme>>> plays;
        auto *guide = new GuideScreen(QStringLiteral("News"), CardList::of(channels), feed.get(), kProfile,
                                      [&plays, this](IptvItem item, std::optional<Programme> catchUp) -> Screen * {
                                          plays.append({item.id, catchUp});
                                          return new Screen(f->playerView);
                                      });
        [[maybe_unused]] auto shown = f->navigator.push(guide);
        QTRY_VERIFY(find(QStringLiteral("guideRows")));
        QTRY_VERIFY(find(QStringLiteral("guideFocused")));
        waitForStack(window);
        grab(QStringLiteral("guide-view.png"));

        // Now is marked: the line, and the programme on now has the focus.
        QVERIFY(find(QStringLiteral("guideNowLine"))->isVisible());
        QCOMPARE(guide->focusTitle(), QStringLiteral("A3"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(guide->focusTitle(), QStringLiteral("A4"));
        QTest::keyClick(window, Qt::Key_Left);
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(guide->focusTitle(), QStringLiteral("A2"));
        // Down keeps the time: B0 is on at A2's start.
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(guide->focusRow(), 1);
        QCOMPARE(guide->focusTitle(), QStringLiteral("B0"));

        // A past programme without a recording plays nothing and says so.
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(plays.isEmpty());
        QCOMPARE(f->navigator.message(), QStringLiteral("This programme cannot be watched again"));

        // A past programme of the archive channel plays as catch-up.
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(guide->focusTitle(), QStringLiteral("A2"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(plays.size(), 1);
        QCOMPARE(plays[0].first, QStringLiteral("1"));
        QVERIFY(plays[0].second);
        QCOMPARE(plays[0].second->title, QStringLiteral("A2"));
        f->navigator.top()->close();
        QTRY_COMPARE(f->navigator.top(), guide);

        // Home: back to now; Enter plays the channel live.
        QTest::keyClick(window, Qt::Key_Home);
        QCOMPARE(guide->focusTitle(), QStringLiteral("A3"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(plays.size(), 2);
        QVERIFY(!plays[1].second);
        f->navigator.top()->close();
        QTRY_COMPARE(f->navigator.top(), guide);

        // Page Down by a screen of rows, to the last row at most; Page Up back to the top.
        const int page = guide->pageRows();
        QVERIFY(page > 1 && page < channels.size());
        QTest::keyClick(window, Qt::Key_PageDown);
        QCOMPARE(guide->focusRow(), page);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window, Qt::Key_PageDown);
        QCOMPARE(guide->focusRow(), int(channels.size()) - 1);
        // Channels without a guide focus the channel itself.
        QCOMPARE(guide->focusTitle(), QStringLiteral("Extra 30"));
        QTest::keyClick(window, Qt::Key_PageUp);
        QCOMPARE(guide->focusRow(), int(channels.size()) - 1 - page);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window, Qt::Key_PageUp);
        QCOMPARE(guide->focusRow(), 0);
        QTRY_VERIFY(find(QStringLiteral("guideFocused")));
        // The focused channel's whole schedule was asked for.
        QVERIFY(feed->schedulesAsked.contains(guideKey(channels[0])));

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!guideOnTop());
    }

    // A channel name and programme titles holding markup are drawn as typed on the card's
    // guide line and in the guide, and the picture the markup names is never asked for.
    void guideMarkupIsDrawnAsTyped()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/logo.png"), pngReply());
        const QString name = markedUp(server, QStringLiteral("Channel"));
        const QString now = markedUp(server, QStringLiteral("Now"));
        const QString next = markedUp(server, QStringLiteral("Next"));
        IptvItem marked = channel(QStringLiteral("1"), name);
        marked.logoUrl = server.url(QStringLiteral("/logo.png")).toString();
        feed->set(marked, {programme(k18, k18 + 60 * kMin, now), programme(k18 + 60 * kMin, k18 + 90 * kMin, next)});
        openLive({marked});
        QTRY_VERIFY(lineShown(name));
        // The card's own picture came from the same server: the view did reach it.
        QTRY_VERIFY(!server.requestsFor(QStringLiteral("/logo.png")).isEmpty());
        QList<QQuickItem *> texts = textItemsHolding(window->contentItem(), QStringLiteral("<img"));
        QVERIFY2(notPlain(texts).isEmpty(), qPrintable(notPlain(texts).join(QLatin1Char('\n'))));
        QCOMPARE(showing(texts, name), 1);
        QCOMPARE(showing(texts, now), 1);
        QCOMPARE(showing(texts, QChar(0x2066) + guideClockText(k18 + 60 * kMin) + QChar(0x2069) + QLatin1Char(' ') + next), 1);

        auto *guide = new GuideScreen(QStringLiteral("News"), CardList::of({marked}), feed.get(), kProfile,
                                      [this](IptvItem, std::optional<Programme>) -> Screen * {
                                          return new Screen(f->playerView);
                                      });
        [[maybe_unused]] auto shown = f->navigator.push(guide);
        QTRY_VERIFY(find(QStringLiteral("guideFocused")));
        waitForStack(window);
        QTest::qWait(200);
        texts = textItemsHolding(window->contentItem(), QStringLiteral("<img"));
        QVERIFY2(notPlain(texts).isEmpty(), qPrintable(notPlain(texts).join(QLatin1Char('\n'))));
        QCOMPARE(showing(texts, name), 1); // the guide's row
        QCOMPARE(showing(texts, now), 2);  // its block and the focused programme's title
        QVERIFY(server.requestsFor(kTrackerPath).isEmpty());
    }
};

// The plain QTEST_MAIN, since windows need a GUI application. The moc file is included because the
// test class is declared in this source file.
QTEST_MAIN(TestGuideViews)
#include "tst_guide_views.moc"
