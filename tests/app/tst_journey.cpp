// The whole application by keys alone: the real window (the frame, screens and services of the
// demo build, the real media engine) against the demo provider, driven only by key events sent
// to the window. Each step checks where the keyboard focus is and what the window shows, so a
// path that leaves a keyboard or remote user stranded fails here.

#include "shell/activation.h"
#include "app/home_screen.h"
#include "app/login_screen.h"
#include "app/refreshable_content_page.h"
#include "browse/movie_details_page.h"
#include "support/view_test_util.h"
#include "browse/section_page.h"
#include "browse/series_details_page.h"
#include "core/category_ordering.h"
#include "player/desktop_player_page.h"
#include "player/engine.h"

#include "support/journey_test.h"
#include "support/view_test_util.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mpv/client.h>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

using namespace tiravond;
using namespace tiravond::test;

class TestJourney : public JourneyTest {
    Q_OBJECT

    QTemporaryDir m_media;

    // A visible item under `root` whose `property` equals `value`.
    static QQuickItem *findShown(QQuickItem *root, const char *property, const QString &value)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->property(property).toString() == value)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findShown(child, property, value))
                return found;
        }
        return nullptr;
    }
    bool shows(const QString &text) const { return findShown(m_window->contentItem(), "text", text) != nullptr; }
    QQuickItem *shownNamed(const QString &objectName) const
    {
        return findShown(m_window->contentItem(), "objectName", objectName);
    }

    // Presses `key` until the focus reaches the item named `name`, at most `limit` times.
    bool pressUntilFocused(Qt::Key key, const QString &name, int limit = 12)
    {
        for (int i = 0; i < limit && !focusWithin(name); ++i)
            press(key);
        return focusWithin(name) != nullptr;
    }

    // Every centre message the player shows, in order (each stays for less than a second).
    void watchMessages(DesktopPlayerPage *page)
    {
        m_messages.clear();
        connect(page, &DesktopPlayerPage::stateChanged, this, [this, page] {
            const QString message = page->overlayMessage();
            if (!message.isEmpty() && (m_messages.isEmpty() || m_messages.constLast() != message))
                m_messages << message;
        });
    }

    // The label of the focused row of the audio and subtitle sheet.
    QString focusedRowLabel() const
    {
        return focused() ? focused()->property("modelData").toMap().value(QStringLiteral("label")).toString()
                         : QString();
    }

    // The property `name` of the focused delegate (category row, card): what the user sees
    // highlighted.
    QString focusedDelegateName() const
    {
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            const QVariant name = item->property("name");
            if (name.isValid())
                return name.toString();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        // Media files come slowly enough for a download to be paused before it ends.
        openWindow(QStringList{QStringLiteral("--live"), QStringLiteral("12"), QStringLiteral("--movies"),
                               QStringLiteral("60"), QStringLiteral("--series"), QStringLiteral("8"),
                               QStringLiteral("--slow-media"), QStringLiteral("--media-dir"), m_media.path()});
    }

    void init() { skipAfterFailure(); }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            m_failed = true;
            qWarning("%s; top screen: %s; message: %s", qPrintable(focusPath()),
                     top() ? top()->metaObject()->className() : "none", qPrintable(m_app->navigator().message()));
        }
    }

    void cleanupTestCase() { closeWindow(); }

    void signsIn()
    {
        signInByKeys();
        if (QTest::currentTestFailed())
            return;
        for (const char *title : {"LIVE TV", "MOVIES", "TV SERIES"})
            QVERIFY2(shows(QString::fromLatin1(title)), title);
    }

    // Each section is locked after sign-in: Enter refreshes it, then opens it on "ALL"; Escape
    // comes back to the card that opened it.
    void opensEachSection()
    {
        for (int index = 0; index < 3; ++index) {
            const QString card = QStringLiteral("card%1").arg(index);
            QVERIFY2(focusWithin(card), qPrintable(card + u' ' + focusPath()));
            press(Qt::Key_Return);
            QTRY_VERIFY2_WITH_TIMEOUT(topAs<RefreshableContentPage>(), qPrintable(card), kNetworkMs);
            QCOMPARE(topAs<RefreshableContentPage>()->kind(), MediaKind(index));
            QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()), kUiMs);
            QCOMPARE(focusedDelegateName(), kAllCategory);
            QVERIFY(shownNamed(QStringLiteral("cardGrid")));

            press(Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(topAs<HomeScreen>(), kUiMs);
            QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(card), qPrintable(card + u' ' + focusPath()), kUiMs);
            if (index < 2)
                press(Qt::Key_Right);
        }
    }

    // The refresh button of a loaded card: Tab reaches it, Enter refreshes, and the focus
    // stays on the card (the button gives way to the progress) through the refresh.
    void refreshesASection()
    {
        press(Qt::Key_Left, 2);
        QVERIFY2(focusWithin(QStringLiteral("card0")), qPrintable(focusPath()));
        // (The first Tab after an arrow key leaves the focus where it is; the second moves on.)
        QVERIFY2(pressUntilFocused(Qt::Key_Tab, QStringLiteral("refreshButton"), 2), qPrintable(focusPath()));
        QVERIFY2(focusWithin(QStringLiteral("refreshButton")) && focusWithin(QStringLiteral("card0")),
                 qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed(QStringLiteral("progressText")), kUiMs);
        QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(QStringLiteral("progressText")), kNetworkMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("card0")), qPrintable(focusPath()), kUiMs);
        // The arrows still move between the cards.
        press(Qt::Key_Right);
        QVERIFY2(focusWithin(QStringLiteral("card1")), qPrintable(focusPath()));
    }

    // On the movie page: the category search narrows the list, Down lands on a shown row,
    // Enter selects it, Right moves into its posters.
    void filtersCategories()
    {
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kUiMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()), kUiMs);
        QVERIFY(pressUntilFocused(Qt::Key_Up, QStringLiteral("categorySearch")));
        type(QStringLiteral("hollywood"));
        QTRY_VERIFY(!shows(QStringLiteral("Horror")));
        press(Qt::Key_Down);
        QVERIFY2(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()));
        QCOMPARE(focusedDelegateName(), QStringLiteral("Hollywood Action"));
        press(Qt::Key_Return);
        QTRY_VERIFY(findShown(shownNamed(QStringLiteral("headerTitle")), "text", QStringLiteral("Hollywood Action")));
        QVERIFY2(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()));
        QCOMPARE(focusedDelegateName(), QStringLiteral("Hollywood Action"));
        press(Qt::Key_Right);
        QVERIFY2(focusWithin(QStringLiteral("channelCard")) && focusWithin(QStringLiteral("cardGrid")),
                 qPrintable(focusPath()));
        QVERIFY(!focusedDelegateName().isEmpty());
    }

    // Enter on a poster opens the movie's details at once with the poster's name; the
    // provider's plot and credits follow; Play holds the focus.
    void opensMovieDetails()
    {
        m_movieName = focusedDelegateName();
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<MovieDetailsPage>(), kUiMs);
        QVERIFY(findShown(shownNamed(QStringLiteral("movieTitle")), "text", m_movieName));
        QTRY_VERIFY_WITH_TIMEOUT(!topAs<MovieDetailsPage>()->loading(), kNetworkMs);
        QTRY_VERIFY(shownNamed(QStringLiteral("movieDirector")));
        QVERIFY(!topAs<MovieDetailsPage>()->plot().isEmpty());
        QTRY_VERIFY2(focusWithin(QStringLiteral("action_play")), qPrintable(focusPath()));
        grabScreenshot(m_window, QStringLiteral("movie-details.png"), 800);
        // Right walks the actions, Left comes back.
        press(Qt::Key_Right);
        QVERIFY2(!focusWithin(QStringLiteral("action_play")) && focusWithin(QStringLiteral("movieActions")),
                 qPrintable(focusPath()));
        press(Qt::Key_Left);
        QVERIFY2(focusWithin(QStringLiteral("action_play")), qPrintable(focusPath()));
    }

    // Enter on Play opens the player; the real engine plays the clip.
    void playsAMovie()
    {
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<DesktopPlayerPage>(), kUiMs);
        auto *page = topAs<DesktopPlayerPage>();
        watchMessages(page);
        QCOMPARE(page->title(), m_movieName);
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing() && page->engine()->positionSeconds() > 0.5, kNetworkMs);
        QVERIFY(!page->failed());
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("playerPage")), qPrintable(focusPath()), kUiMs);
        QVERIFY(shows(m_movieName));
    }

    // The control bar hides while the movie plays; an arrow key brings it back and moves the
    // focus onto its bottom row, and moving along the row keeps it up.
    void keysBringBackTheControlBar()
    {
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->controlBar()->isShown(), 8000);
        QTRY_VERIFY2(focusWithin(QStringLiteral("playerPage")), qPrintable(focusPath()));
        press(Qt::Key_Down);
        QVERIFY(page->controlBar()->isShown());
        QVERIFY2(focusWithin(QStringLiteral("movieControlBar")), qPrintable(focusPath()));
        // Longer than the bar's own timer, one key at a time.
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(1000);
            press(i % 2 ? Qt::Key_Left : Qt::Key_Right);
            QVERIFY2(page->controlBar()->isShown(), qPrintable(QString::number(i)));
        }
        QVERIFY2(focusWithin(QStringLiteral("movieControlBar")), qPrintable(focusPath()));
    }

    // Up to the top row, then along it to "Audio & Subtitles"; the sheet takes the keys.
    void opensTheAudioAndSubtitleSheet()
    {
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page);
        QVERIFY2(pressUntilFocused(Qt::Key_Up, QStringLiteral("barBack")), qPrintable(focusPath()));
        QVERIFY2(pressUntilFocused(Qt::Key_Right, QStringLiteral("barAudioSubtitles")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY(page->sheetOpen());
        // The current audio choice has the focus; Down walks on into the subtitle rows.
        const auto labelsOf = [](const QVariantList &rows) {
            QStringList labels;
            for (const QVariant &row : rows)
                labels << row.toMap().value(QStringLiteral("label")).toString();
            return labels;
        };
        const QStringList audio = labelsOf(page->audioRows());
        const QStringList subtitles = labelsOf(page->subtitleRows());
        QTRY_VERIFY2(audio.contains(focusedRowLabel()), qPrintable(focusPath()));
        QCOMPARE(focusedRowLabel(), QStringLiteral("Auto"));
        const auto english = std::find_if(subtitles.begin(), subtitles.end(), [](const QString &label) {
            return label.contains(QStringLiteral("English"));
        });
        QVERIFY2(english != subtitles.end(), qPrintable(subtitles.join(u", ")));
        const QString subtitle = *english;
        // The rows run audio first, then subtitles (both groups may hold an "English").
        press(Qt::Key_Down, int(audio.size() - audio.indexOf(QStringLiteral("Auto")) + subtitles.indexOf(subtitle)));
        QCOMPARE(focusedRowLabel(), subtitle);
        QVERIFY(shows(subtitle));
        press(Qt::Key_Return);
        QTRY_VERIFY(!page->sheetOpen());
        QTRY_VERIFY2_WITH_TIMEOUT(m_messages.contains(QStringLiteral("Subtitles: ") + subtitle),
                                  qPrintable(m_messages.join(u", ")), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("playerPage")), qPrintable(focusPath()));
    }

    void changesTheScreenMode()
    {
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page);
        QCOMPARE(page->currentAspectLabel(), QStringLiteral("Auto"));
        QVERIFY2(pressUntilFocused(Qt::Key_Up, QStringLiteral("barBack")), qPrintable(focusPath()));
        QVERIFY2(pressUntilFocused(Qt::Key_Right, QStringLiteral("barScreenSize")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QCOMPARE(page->currentAspectLabel(), QStringLiteral("Fit"));
        QTRY_VERIFY(shows(QStringLiteral("Fit")));
        QVERIFY2(focusWithin(QStringLiteral("barScreenSize")), qPrintable(focusPath()));
        QVERIFY(page->engine()->playing());
    }

    // The bar's own favourite and download buttons.
    void addsAFavouriteAndStartsADownloadInThePlayer()
    {
        auto *page = topAs<DesktopPlayerPage>();
        QVERIFY(page);
        QVERIFY(!page->isFavorite());
        QVERIFY2(pressUntilFocused(Qt::Key_Left, QStringLiteral("barFavorite")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY(page->isFavorite());
        QVERIFY2(focusWithin(QStringLiteral("barFavorite")), qPrintable(focusPath()));
        press(Qt::Key_Right);
        QVERIFY2(focusWithin(QStringLiteral("barDownload")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page->downloadStarting() && m_messages.size() > 0, kNetworkMs);
        QVERIFY(page->engine()->playing());
    }

    // Escape closes the player, then the details; the poster that opened them has the focus
    // again.
    void goesBack()
    {
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<MovieDetailsPage>(), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("movieActions")), qPrintable(focusPath()));
        // The player ignores a second back key for a moment (longer on a busy machine).
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("backKeyGuard")), kUiMs);
        auto *host = qobject_cast<RefreshableContentPage *>(m_app->navigator().stack().at(m_app->navigator().depth() - 2));
        QVERIFY(host);
        QSignalSpy reloaded(qobject_cast<SectionPage *>(host->section()), &SectionPage::personalListsLoaded);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kUiMs);
        // Back on the page, its lists are read again (the favourite made in the player).
        QTRY_VERIFY_WITH_TIMEOUT(reloaded.size() > 0, kUiMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()), kUiMs);
        QCOMPARE(focusedDelegateName(), m_movieName);
    }

    // The category search emptied again by keys, then the list walked to `category`, which
    // Enter opens; Right moves into its cards.
    void openCategory(const QString &category)
    {
        if (!focusWithin(QStringLiteral("categoryList")))
            press(Qt::Key_Left);
        QVERIFY2(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()));
        QVERIFY(pressUntilFocused(Qt::Key_Up, QStringLiteral("categorySearch"), 40));
        while (!focused()->property("text").toString().isEmpty())
            press(Qt::Key_Backspace);
        press(Qt::Key_Down);
        QVERIFY2(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()));
        // Up to the top of the list, then down, until the row is reached.
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
            for (int i = 0; i < 40 && focusedDelegateName() != category; ++i) {
                const QString before = focusedDelegateName();
                press(key);
                if (focusedDelegateName() == before || !focusWithin(QStringLiteral("categoryList")))
                    break;
            }
        }
        QVERIFY2(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()));
        QCOMPARE(focusedDelegateName(), category);
        press(Qt::Key_Return);
        QTRY_VERIFY(findShown(shownNamed(QStringLiteral("headerTitle")), "text", category));
        press(Qt::Key_Right);
    }

    // The Menu key on the focused card opens its actions; `action` is walked to and run.
    void runCardAction(const QString &action)
    {
        QVERIFY2(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()));
        press(Qt::Key_Menu);
        QTRY_VERIFY2(focusWithin(QStringLiteral("cardActionsSheet")), qPrintable(focusPath()));
        const QString row = QStringLiteral("cardAction_") + action;
        QStringList offered;
        for (const QVariant &entry : focusWithin(QStringLiteral("cardActionsSheet"))->property("actions").toList())
            offered << entry.toMap().value(QStringLiteral("key")).toString();
        QVERIFY2(pressUntilFocused(Qt::Key_Down, row, 8),
                 qPrintable(focusPath() + QStringLiteral("; offered: ") + offered.join(u", ")));
        press(Qt::Key_Return);
        QTRY_VERIFY(!shownNamed(QStringLiteral("cardActionsSheet")));
    }

    // The movie is under "FAVOURITES"; its card's actions remove it, and the focus stays
    // visible on the page.
    void removesTheFavourite()
    {
        openCategory(kFavouritesCategory);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()));
        QCOMPARE(focusedDelegateName(), m_movieName);
        runCardAction(QStringLiteral("removeFavourite"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!findShown(shownNamed(QStringLiteral("cardGrid")), "name", m_movieName));
        QVERIFY2(focused() && focused()->isVisible() && focusWithin(QStringLiteral("playerPage")) == nullptr,
                 qPrintable(focusPath()));
    }

    // The download started in the player runs under "DOWNLOADS": its card's actions pause,
    // resume, pause again and (once paused) delete it, and the file goes.
    void pausesResumesAndDeletesTheDownload()
    {
        openCategory(kDownloadsCategory);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()));
        QQuickItem *card = focusWithin(QStringLiteral("channelCard"));
        QCOMPARE(card->property("name").toString(), m_movieName);
        QVERIFY(card->property("hasDownload").toBool());
        QVERIFY(!card->property("downloadPaused").toBool());
        QVERIFY(shownNamed(QStringLiteral("downloadOverlay")));

        for (const bool pause : {true, false, true}) {
            runCardAction(pause ? QStringLiteral("pauseDownload") : QStringLiteral("resumeDownload"));
            if (QTest::currentTestFailed())
                return;
            card = focusWithin(QStringLiteral("channelCard"));
            QVERIFY2(card, qPrintable(focusPath()));
            QCOMPARE(card->property("name").toString(), m_movieName);
            QTRY_COMPARE(card->property("downloadPaused").toBool(), pause);
            // A pausing download's run ends with the piece under way, and the page hears of
            // it with the next progress notice; until then its actions offer no resume.
            if (pause)
                QTest::qWait(1500);
        }

        const QDir offline(qEnvironmentVariable("HOME") + QStringLiteral("/Documents/tiravond_offline"));
        QVERIFY2(!offline.entryList(QDir::Files).isEmpty(), qPrintable(offline.path()));
        runCardAction(QStringLiteral("deleteDownload"));
        if (QTest::currentTestFailed())
            return;
        // Asked once: keeping it has the focus; Down and Enter delete it.
        QTRY_VERIFY2(qobject_cast<RemoteActivatable *>(focused())
                         && findShown(focused(), "text", QStringLiteral("Keep the download")),
                     qPrintable(focusPath()));
        grabScreenshot(m_window, QStringLiteral("delete-download-confirm.png"), 400);
        press(Qt::Key_Down);
        QVERIFY2(findShown(focused(), "text", QStringLiteral("Delete the download now")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        // The keys are the page's again once the question has gone.
        QTRY_VERIFY(!m_app->navigator().sheetOpen());
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("cardGrid")) || focusWithin(QStringLiteral("categoryList")),
                                  qPrintable(focusPath()), kUiMs);
        QTRY_VERIFY(!findShown(shownNamed(QStringLiteral("cardGrid")), "name", m_movieName));
        QTRY_VERIFY2(offline.entryList(QDir::Files).isEmpty(), qPrintable(offline.entryList(QDir::Files).join(u", ")));
        QVERIFY2(focused() && focused()->isVisible(), qPrintable(focusPath()));
    }

    // Series: a series card opens its details on the first episode, which plays; back comes
    // to the episode, then to the series page and home.
    void playsAnEpisode()
    {
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<HomeScreen>(), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("card1")), qPrintable(focusPath()));
        press(Qt::Key_Right);
        QVERIFY2(focusWithin(QStringLiteral("card2")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("categoryList")), qPrintable(focusPath()));
        press(Qt::Key_Right);
        QVERIFY2(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()));
        const QString series = focusedDelegateName();
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<SeriesDetailsPage>(), kUiMs);
        QTRY_VERIFY(shows(series));
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("episodeCard")), qPrintable(focusPath()), kNetworkMs);
        const int first = focusWithin(QStringLiteral("episodeCard"))->property("index").toInt();
        QCOMPARE(first, 0);
        grabScreenshot(m_window, QStringLiteral("series-details.png"), 800);

        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<DesktopPlayerPage>(), kUiMs);
        auto *page = topAs<DesktopPlayerPage>();
        QTRY_VERIFY_WITH_TIMEOUT(page->engine()->playing() && page->engine()->positionSeconds() > 0.5, kNetworkMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("playerPage")), qPrintable(focusPath()));
        // The provider's episode titles repeat the series' name: the player says it once.
        QCOMPARE(page->title().count(series), 1);
        QVERIFY2(page->title().contains(QStringLiteral("S01E01")), qPrintable(page->title()));

        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<SeriesDetailsPage>(), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("episodeCard")), qPrintable(focusPath()));
        // The player ignores a second back key for a moment (longer on a busy machine).
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QObject *>(QStringLiteral("backKeyGuard")), kUiMs);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<RefreshableContentPage>(), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("channelCard")), qPrintable(focusPath()));
        QCOMPARE(focusedDelegateName(), series);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<HomeScreen>(), kUiMs);
        QTRY_VERIFY2(focusWithin(QStringLiteral("card2")), qPrintable(focusPath()));
    }

    void signsOut()
    {
        QVERIFY(topAs<HomeScreen>());
        QVERIFY2(pressUntilFocused(Qt::Key_Up, QStringLiteral("settingsButton"), 2), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY(m_app->navigator().sheetOpen());
        QTRY_VERIFY(shows(QStringLiteral("Logout")));
        // The row itself, not the sheet still rising around it.
        QTRY_VERIFY2(qobject_cast<RemoteActivatable *>(focused())
                         && findShown(focused(), "text", QStringLiteral("Logout")),
                     qPrintable(focusPath()));
        press(Qt::Key_Return);
        // Asked once; staying signed in has the focus, Down and Enter sign out.
        QTRY_VERIFY2(qobject_cast<RemoteActivatable *>(focused())
                         && findShown(focused(), "text", QStringLiteral("Stay signed in")),
                     qPrintable(focusPath()));
        QVERIFY(topAs<HomeScreen>());
        grabScreenshot(m_window, QStringLiteral("signout-confirm.png"), 400);
        press(Qt::Key_Down);
        QVERIFY2(findShown(focused(), "text", QStringLiteral("Sign out now")), qPrintable(focusPath()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginScreen>(), kUiMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("usernameField")), qPrintable(focusPath()), kUiMs);
        QVERIFY(shows(QStringLiteral("Sign in")));
    }

private:
    QString m_movieName;
    QStringList m_messages;
};

int main(int argc, char *argv[])
{
    return runJourney<TestJourney>(argc, argv, "TIRAVOND-journey");
}

#include "tst_journey.moc"
