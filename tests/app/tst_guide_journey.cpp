// The programme guide end to end: the demo build's window against the demo provider with the
// real media engine, by keys. The live cards show what the provider's guide says is on, the
// guide view opens with G, and a past programme of an archive channel plays as catch-up from
// its /timeshift/ address until "LIVE" returns to the channel. With TIRAVOND_SCREENSHOT_DIR
// set it keeps a screenshot of each (the README's).

#include "app/home_screen.h"
#include "app/login_screen.h"
#include "app/refreshable_content_page.h"
#include "browse/guide_view.h"
#include "browse/live_tv_page.h"
#include "player/desktop_player_page.h"
#include "player/engine.h"

#include "support/journey_test.h"
#include "support/view_test_util.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

class TestGuideJourney : public JourneyTest {
    Q_OBJECT

    Programme m_pastProgramme; // the one played as catch-up

    // The property `name` of the focused delegate: the card the user sees highlighted.
    QString focusedDelegateName() const
    {
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            const QVariant name = item->property("name");
            if (name.isValid())
                return name.toString();
        }
        return {};
    }

    // The shown items of that object name whose text is not empty.
    int shownTexts(QQuickItem *root, const QString &name) const
    {
        if (!root || !root->isVisible())
            return 0;
        int count = root->objectName() == name && !root->property("text").toString().isEmpty() ? 1 : 0;
        for (QQuickItem *child : root->childItems())
            count += shownTexts(child, name);
        return count;
    }
    void grab(const QString &name) { grabScreenshot(m_window, name, 800); }

private slots:
    void initTestCase()
    {
        // Twelve channels: every fourth keeps three days of archive, some have no guide.
        openWindow(QStringList{QStringLiteral("--live"), QStringLiteral("12"), QStringLiteral("--movies"),
                               QStringLiteral("4"), QStringLiteral("--series"), QStringLiteral("2")});
    }

    void init() { skipAfterFailure(); }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_failed = true;
    }

    void cleanupTestCase() { closeWindow(); }

    void signsInAndOpensLiveTv()
    {
        signInByKeys();
        if (QTest::currentTestFailed())
            return;
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kNetworkMs);
        QTRY_VERIFY_WITH_TIMEOUT(focusWithin(QStringLiteral("categoryList")), kUiMs);
    }

    // The short listings arrive in the background: cards fill in with what is on now.
    void cardsShowWhatIsOn()
    {
        auto *page = qobject_cast<LiveTvPage *>(topAs<RefreshableContentPage>()->section());
        QVERIFY(page && page->hasGuide());
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(m_window->contentItem(), QStringLiteral("guideNow")) >= 6, kNetworkMs);
        grab(QStringLiteral("guide-cards.png"));
    }

    // G opens the guide; Down to an archive channel, Left to a programme that has ended.
    void guideOpensOnNow()
    {
        press(Qt::Key_G);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<GuideScreen>(), kUiMs);
        auto *guide = topAs<GuideScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(guide->focusedProgramme().has_value(), kNetworkMs);
        for (int i = 0; i < guide->rows()->rowCount() && guide->rows()->channel(guide->focusRow()).archiveDays == 0;
             ++i)
            press(Qt::Key_Down);
        QVERIFY(guide->rows()->channel(guide->focusRow()).archiveDays > 0);
        QTRY_VERIFY_WITH_TIMEOUT(guide->focusedProgramme().has_value(), kNetworkMs);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < 6 && !(guide->focusedProgramme() && guide->focusedProgramme()->stop <= now); ++i)
            press(Qt::Key_Left);
        QVERIFY(guide->focusedProgramme() && guide->focusedProgramme()->stop <= now);
        grab(QStringLiteral("guide-view.png"));
    }

    // Enter plays it from its start as catch-up; "LIVE" returns to the channel.
    void pastProgrammePlaysAsCatchUp()
    {
        const QString title = topAs<GuideScreen>()->focusTitle();
        QVERIFY(topAs<GuideScreen>()->focusedProgramme());
        m_pastProgramme = *topAs<GuideScreen>()->focusedProgramme();
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<DesktopPlayerPage>(), kUiMs);
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page->guide()->catchUp());
        QCOMPARE(page->guide()->catchUpTitle(), title);
        QVERIFY(page->guide()->catchUpAddress().contains(QStringLiteral("/timeshift/")));
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing() && page->engine()->positionSeconds() > 0.5, kNetworkMs);
        QVERIFY(!page->failed());
        press(Qt::Key_Shift); // any key shows the controls
        QTRY_VERIFY_WITH_TIMEOUT(page->controlsVisible(), kUiMs);
        grab(QStringLiteral("catch-up.png"));

        page->guide()->returnToLive();
        QVERIFY(!page->guide()->catchUp());
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing() && !page->failed(), kNetworkMs);
    }

    // Twenty returns from catch-up to the live stream: each plays again as soon as a first
    // live open does, never with the spinner held for seconds.
    void returnsFromCatchUpWithoutALongSpinner()
    {
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page);
        QVERIFY(!page->guide()->catchUp());
        const auto loadingFor = [&] {
            QElapsedTimer clock;
            clock.start();
            const bool played = QTest::qWaitFor([&] { return page->engine()->playing() && !page->loading(); }, kNetworkMs);
            return played ? clock.elapsed() : qint64(kNetworkMs);
        };
        QList<qint64> returns;
        for (int i = 0; i < 20; ++i) {
            QVERIFY(page->guide()->playCatchUp(m_pastProgramme));
            QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing() && !page->loading(), kNetworkMs);
            page->guide()->returnToLive();
            returns.append(loadingFor());
            QVERIFY2(!page->failed(), qPrintable(QString::number(i)));
        }
        const qint64 longest = *std::max_element(returns.cbegin(), returns.cend());
        qInfo("catch-up to live, 20 returns: longest spinner %lld ms (all: %s)", longest,
              qPrintable([&] {
                  QStringList all;
                  for (qint64 ms : returns)
                      all << QString::number(ms);
                  return all.join(u' ');
              }()));
        QVERIFY2(longest < 2000, qPrintable(QString::number(longest)));
    }

    // Zapping from the guide's player: back in the guide, the channel last watched has the
    // focus; back on the channel grid, zapping from a card leaves the focus on the channel
    // last watched, scrolled into view.
    void focusFollowsTheChannelLastWatched()
    {
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page && page->channelSwitcher());
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        const IptvItem watched = page->item();
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing(), kNetworkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("backKeyGuard")), kUiMs);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<GuideScreen>(), kUiMs);
        auto *guide = topAs<GuideScreen>();
        QTRY_VERIFY(guide->rows()->channel(guide->focusRow()).sameItemAs(watched));

        // The player's back key is ignored for a moment after it closed (longer on a busy machine).
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("backKeyGuard")), kUiMs);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kUiMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("channelCard")) || focusWithin(QStringLiteral("categoryList")),
                                  qPrintable(focusPath()), kUiMs);
        if (!focusWithin(QStringLiteral("channelCard")))
            press(Qt::Key_Right);
        QVERIFY2(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<DesktopPlayerPage>(), kUiMs);
        page = topAs<DesktopPlayerPage>();
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing(), kNetworkMs);
        for (int i = 0; i < 7; ++i)
            press(Qt::Key_PageDown);
        const QString last = page->item().name;
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing(), kNetworkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("backKeyGuard")), kUiMs);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kUiMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("channelCard")) && focusedDelegateName() == last,
                                  qPrintable(focusPath() + QStringLiteral(" / ") + last), kUiMs);
        QQuickItem *card = focusWithin(QStringLiteral("channelCard"));
        const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(box.center()),
                 qPrintable(QStringLiteral("%1,%2").arg(box.center().x()).arg(box.center().y())));
    }
};

int main(int argc, char *argv[])
{
    return runJourney<TestGuideJourney>(argc, argv, "TIRAVOND-guide-journey");
}

#include "tst_guide_journey.moc"
