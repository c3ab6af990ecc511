// Loads the real views in a window and drives them with keys. Any QML warning fails.
#include "app/home_screen.h"
#include "app/login_screen.h"
#include "app/refreshable_content_page.h"
#include "app/settings_screen.h"
#include "app/splash_screen.h"

#include "shell/language.h"
#include "shell_fixture.h"
#include "support/accessibility_check.h"
#include "support/view_layout.h"
#include "support/view_test_util.h"
#include "support/view_text.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Runs a real window frame against a fixture of services, store and test server, and checks what a
// user at a remote or keyboard would see. For each test, init builds a fresh fixture, engine and
// window, and cleanup tears them down and fails the test if the log has caught a warning. Tests
// put a screen on the fixture's navigator, look up visible items by object name, send keys or
// clicks to the window, then compare focus, navigator depth, message signals and stored
// preferences. Waiting checks are used where a result arrives through the event loop, immediate
// ones where it must follow from the key itself.
Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)

using namespace tiravond;
using namespace tiravond::test;

// Needed for a TestReply to travel through a data table: addColumn and QFETCH store the value in a
// QVariant by its metatype.
Q_DECLARE_METATYPE(tiravond::test::TestReply)

class TestViews : public QObject {
    Q_OBJECT
private:
    // Declared before the engine, so that on destruction the engine and its window go first, while
    // the navigator they are bound to still exists.
    std::unique_ptr<ShellFixture> f;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Not owned here: set anew by each init and no longer usable once cleanup has reset the
    // engine.
    QQuickWindow *window = nullptr;

    // Gives null while no shown item has the name, which is why callers poll it to wait for an
    // item to appear or, negated, to go. Look an item up again after a screen change instead of
    // keeping the old pointer.
    QQuickItem *find(const QString &name) const { return findShownIn(window->contentItem(), name); }

    // A home screen whose three sections hold cached items with fresh markers (unlocked),
    // except the kinds in `locked`.
    HomeScreen *showHome(const QList<MediaKind> &locked = {})
    {
        // A locked kind gets neither an item nor a refresh marker. With MediaKind::movie locked,
        // for example, the home screen receives two items and the store two markers, and the movie
        // card refreshes on activation instead of opening.
        QList<IptvItem> items;
        for (MediaKind kind : kSectionKinds) {
            if (locked.contains(kind))
                continue;
            items << item(QStringLiteral("i%1").arg(int(kind)), kind);
            // The marker carries the fixture's own clock, so the section counts as fresh whatever
            // the real time is. A failed write gives null, because QVERIFY cannot be used in a
            // function that returns a value; callers check the result themselves.
            if (!run(f->temp.store->saveSectionRefresh(kind, f->clockNow)).ok())
                return nullptr;
        }
        IptvProfile profile = f->profileFor(QStringLiteral("p1"));
        profile.displayUsername = QStringLiteral("demo");
        profile.expiresAt = QDateTime(QDate(2026, 4, 18), QTime(10, 0));
        auto *home = new HomeScreen(f->services, items, profile);
        // Replaces the whole stack, so the home screen is at depth 1 and an opened section at
        // depth 2.
        f->navigator.clearAndShow(home);
        return home;
    }

    void grab(const QString &name) { grabScreenshot(window, name, 400); }

private slots:
    void initTestCase()
    {
        // Proves that the log really catches warnings. Without this probe, a handler that was not
        // installed would leave the log empty and let every check in cleanup pass.
        WarningLog::install();
        qWarning("warning net check");
        QCOMPARE(WarningLog::lines(), QStringList{QStringLiteral("warning net check")});
    }

    void cleanupTestCase() { WarningLog::uninstall(); }

    void init()
    {
        // Drops what came before this test, such as the probe from initTestCase, so that cleanup
        // judges this test's warnings alone.
        WarningLog::lines().clear();
        f = std::make_unique<ShellFixture>();
        engine = std::make_unique<QQmlApplicationEngine>();
        // The frame is bound to the navigator of the fixture built just above, so the fixture has
        // to come first.
        window = openFrame(*engine, f->navigator);
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("TIRAVOND"));
        // Keys and focus need an exposed window; the tests send input without checking this again.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        // The language object outlives each test, so it must let go of the engine before that is
        // destroyed. Going back to English keeps a test that chose Urdu or Arabic from changing
        // the texts the next one expects.
        Language::instance()->setEngine(nullptr);
        Language::instance()->apply(QStringLiteral("en"));
        // The engine goes before the fixture because its window still uses the navigator. The log
        // is read last, so warnings raised during the teardown count too.
        engine.reset();
        f.reset();
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::text()));
    }

    // Sign-in, home and the settings sheet in English and in Urdu (mirrored) at 1280x800: every
    // text whole and apart from the others, every focusable control named for a screen reader.
    void screensInEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Urdu") << "ur";
    }
    void screensInEachLanguage()
    {
        QFETCH(QString, language);
        const bool mirrored = language == QLatin1String("ur");
        // The engine is handed over before the language is applied, and both happen before the
        // first screen is made, so the sign-in screen is built in the tested language.
        Language::instance()->setEngine(engine.get());
        Language::instance()->apply(language);
        window->resize(1280, 800);
        // Keeps the Urdu screenshots from overwriting the English ones: sign-in.png and
        // sign-in-ur.png.
        const QString suffix = mirrored ? QStringLiteral("-ur") : QString();

        f->navigator.clearAndShow(new LoginScreen(f->services));
        QTRY_VERIFY(find(QStringLiteral("loginButton")));
        // The button can be found before the page has come to rest, so positions are measured only
        // after a pause.
        QTest::qWait(400);
        QQuickItem *login = find(QStringLiteral("loginButton"));
        // The accessible name is compared with the translated text itself, so a button left in
        // English fails the Urdu row even if its layout is right.
        QCOMPARE(login->property("accessibleName").toString(),
                 mirrored ? QStringLiteral("\u0644\u0627\u06af \u0627\u0646") : QStringLiteral("LOGIN"));
        // The helper returns a list of faults, and joining it into the failure message reports
        // every one of them in a single run.
        QStringList faults = textLayoutFaults(window, window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        faults = accessibilityFaults(window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        grab(QStringLiteral("sign-in%1.png").arg(suffix));

        HomeScreen *home = showHome();
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QTRY_VERIFY(find(QStringLiteral("card0")));
        QTest::qWait(400);
        // Gives the arrow key below a known starting point.
        find(QStringLiteral("card0"))->forceActiveFocus();
        faults = textLayoutFaults(window, window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        faults = accessibilityFaults(window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Mirrored: the settings button at the start of the line is on the left, and the first
        // card (live TV) is the rightmost; Right moves to the card on the right, as drawn.
        QQuickItem *settings = find(QStringLiteral("settingsButton"));
        const qreal settingsX = settings->mapToScene(QPointF(0, 0)).x();
        // Both sides are booleans, so one line checks both directions: at a width of 1280 the
        // button must start left of 640 in Urdu and at 640 or beyond in English.
        QCOMPARE(settingsX < window->width() / 2, mirrored);
        QQuickItem *first = find(QStringLiteral("card0"));
        QQuickItem *second = find(QStringLiteral("card1"));
        QCOMPARE(first->mapToScene(QPointF(0, 0)).x() > second->mapToScene(QPointF(0, 0)).x(), mirrored);
        // The second card is drawn on the left of the first when mirrored, so Left has to reach it
        // there, and Right in English.
        QTest::keyClick(window, mirrored ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(second->hasActiveFocus());
        grab(QStringLiteral("home%1.png").arg(suffix));

        // The settings sheet: a dialog of named rows.
        settings->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(f->navigator.sheetOpen());
        // An open sheet is not enough: the accessibility check should see it with a row focused,
        // so wait for the focus to reach an activatable item.
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->inherits("tiravond::RemoteActivatable"));
        QTest::qWait(400);
        faults = accessibilityFaults(window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Looks through all accessible nodes of the window, as the sheet must be announced as a
        // dialog and not just as loose rows.
        bool dialog = false;
        for (const auto &node : accessibleNodes(window))
            dialog = dialog || node.first == QAccessible::Dialog;
        QVERIFY(dialog);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!f->navigator.sheetOpen());
    }

    // The language chosen in the settings applies at once: the texts, the direction, and it is
    // kept for the next start.
    void languageChosenInTheSettings()
    {
        // Only the engine is set, no language applied: the test starts in English, as its check of
        // the subtitle shows, and the change must come from the sheet.
        Language::instance()->setEngine(engine.get());
        HomeScreen *home = showHome();
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QTRY_VERIFY(find(QStringLiteral("settingsButton")));
        find(QStringLiteral("settingsButton"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(f->navigator.sheetOpen());
        const QVariantList entries = f->navigator.sheetEntries();
        QCOMPARE(entries.last().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Language"));
        QCOMPARE(entries.last().toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("English"));
        // Entries are chosen by index, so the last one is size minus 1; the check above has made
        // sure that it is the language row.
        f->navigator.chooseSheetEntry(int(entries.size()) - 1);
        QTRY_VERIFY(f->navigator.sheetOpen());
        // One entry for each language tells that the second sheet has replaced the first. Index 3
        // below depends on the order of that list.
        QCOMPARE(f->navigator.sheetEntries().size(), Language::languages().size());
        f->navigator.chooseSheetEntry(3); // Arabic
        QTRY_COMPARE(Language::instance()->code(), QStringLiteral("ar"));
        // Read through the static accessor, so it checks the saved choice and not just the
        // language now in use.
        QCOMPARE(Language::storedChoice(), QStringLiteral("ar"));
        QVERIFY(QGuiApplication::layoutDirection() == Qt::RightToLeft);
        // Looks for the Arabic text on the home screen that is already open: the texts must change
        // in place, without the screen being shown again.
        QTRY_VERIFY(!textItemsHolding(window->contentItem(), QStringLiteral("\u0627\u062e\u062a\u0631 \u0645\u0627 \u062a\u0634\u0627\u0647\u062f\u0647")).isEmpty());
        QVERIFY(home->timeText().contains(QStringLiteral("\u0627\u0644\u0648\u0642\u062a")));
    }

    void startUpShowsSignIn()
    {
        // Nothing here saves a profile first, so the splash screen has no account to open and must
        // hand over to sign-in by itself.
        f->navigator.clearAndShow(new SplashScreen(f->services));
        QVERIFY(find(QStringLiteral("splashLogo")));
        QTRY_VERIFY_WITH_TIMEOUT(f->topAs<LoginScreen>(), ShellFixture::kWaitMs);
        QTRY_VERIFY(find(QStringLiteral("loginButton")));
    }

    void enterInATextFieldDoesNotSignIn()
    {
        auto *login = new LoginScreen(f->services);
        f->navigator.clearAndShow(login);
        // Set up before any key is sent, so that a message raised by the very first one is
        // counted.
        QSignalSpy messages(&f->navigator, &Navigator::messageShown);
        auto *field = find(QStringLiteral("usernameField"));
        QVERIFY(field);
        // The field wraps the item that does the editing; the focus belongs to that inner item and
        // not to the wrapper.
        auto *input = field->property("input").value<QQuickItem *>();
        QTRY_VERIFY(input->hasActiveFocus()); // the user name field takes focus on open
        for (char c : QByteArray("viewer"))
            QTest::keyClick(window, c);
        QCOMPARE(login->username(), QStringLiteral("viewer"));
        QTest::keyClick(window, Qt::Key_Return);
        // The numeric keypad sends a key code of its own together with the keypad modifier, so
        // both kinds of Enter need a try.
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        // No message and no busy state together rule out both a refused and a started sign-in.
        QVERIFY(messages.isEmpty());
        QVERIFY(!login->isBusy());
        grab(QStringLiteral("sign-in.png"));

        // The button takes the same key and signs in (here: the password is missing).
        find(QStringLiteral("loginButton"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        // Compared without waiting: the missing password is reported while the key is handled,
        // before any request. The count of exactly one also shows that the earlier Enter keys left
        // nothing behind.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QString::fromUtf8(LoginScreen::kEnterCredentials));
        QTRY_VERIFY(find(QStringLiteral("messageText"))); // the bar appears
        QCOMPARE(find(QStringLiteral("messageText"))->property("text").toString(),
                 QString::fromUtf8(LoginScreen::kEnterCredentials));
    }

    void activationKeysOpenAFocusedCard_data()
    {
        QTest::addColumn<int>("key");
        // Carried as plain integers and cast back in the test; only the numeric Enter row needs a
        // modifier.
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0;
        QTest::newRow("numeric Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << 0;
        QTest::newRow("Select") << int(Qt::Key_Select) << 0;
    }

    void activationKeysOpenAFocusedCard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HomeScreen *home = showHome();
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        auto *card = find(QStringLiteral("card1"));
        QVERIFY(card);
        card->forceActiveFocus();
        QVERIFY(card->hasActiveFocus());

        // A lone key-up can reach a card when the key went down on another screen; it must not
        // open a section.
        QTest::keyRelease(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); // a key-up does nothing
        QCOMPARE(f->navigator.depth(), 1);

        // Press and release are sent apart to show that the press alone opens the page: the depth
        // goes from 1 to 2 before the key is up.
        QTest::keyPress(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f->navigator.depth(), 2);
        auto *page = f->topAs<RefreshableContentPage>();
        QVERIFY(page);
        QCOMPARE(page->kind(), MediaKind::movie);
        QTRY_VERIFY(find(QStringLiteral("itemCount")));
        // This release lands on the newly opened page. It must not activate the back button there,
        // or the page would close before the Escape below.
        QTest::keyRelease(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Escape leaves the section page.
        QTRY_VERIFY(find(QStringLiteral("backButton")) && find(QStringLiteral("backButton"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(f->navigator.depth(), 1);
    }

    // The settings sheet closes without choosing on Escape (a game-pad's B), Back and a click
    // above it: still signed in, the home screen on top.
    void homeLooksAndSettingsSheet_data()
    {
        QTest::addColumn<int>("key"); // 0: a click above the sheet
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Back") << int(Qt::Key_Back);
        QTest::newRow("click outside") << 0;
    }

    void homeLooksAndSettingsSheet()
    {
        QFETCH(int, key);
        // Leaving series without items puts a locked card beside two open ones in the screenshot.
        HomeScreen *home = showHome({MediaKind::series});
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QTRY_VERIFY(find(QStringLiteral("card0")));
        find(QStringLiteral("card0"))->forceActiveFocus();
        grab(QStringLiteral("home.png"));

        auto *settings = find(QStringLiteral("settingsButton"));
        settings->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(f->navigator.sheetOpen());
        QTRY_VERIFY(!f->navigator.sheetEntries().isEmpty());
        // Once open, its first row has the focus.
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->inherits("tiravond::RemoteActivatable"));
        if (key != 0) {
            QTest::keyClick(window, Qt::Key(key));
        } else {
            // Halfway across and 8 pixels below the window's top edge, which is above the sheet
            // that rises from the bottom.
            const QPoint above(window->width() / 2, 8);
            QTest::mouseMove(window, above);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, above);
        }
        QTRY_VERIFY(!f->navigator.sheetOpen());
        QCOMPARE(f->navigator.top(), home);
        // Checks once more after the event loop has run, in case closing the sheet sets off a
        // choice late. The focused first row is Logout, so a stray activation would take the user
        // off the home screen.
        QTest::qWait(50);
        QCOMPARE(f->navigator.top(), home);
    }

    // The User-Agent is chosen by keys alone: the settings sheet, its choices, the text prompt
    // (Escape cancels it, Enter keeps the text).
    void userAgentChosenByKeys()
    {
        HomeScreen *home = showHome();
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // Gives an empty string while nothing has the focus, so the waiting comparisons go on
        // polling instead of reading through a null item.
        const auto focusedTitle = [&] {
            QQuickItem *item = window->activeFocusItem();
            return item ? item->property("title").toString() : QString();
        };
        // Walks from the home screen to the open text prompt. The number of Down presses follows
        // the order of the rows: one from Logout to the User-Agent row, two from Standard to
        // Custom. A row added in between changes these counts.
        const auto openCustom = [&] {
            find(QStringLiteral("settingsButton"))->forceActiveFocus();
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_COMPARE(focusedTitle(), QStringLiteral("Logout")); // risen, its first row focused
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(focusedTitle(), QStringLiteral("User-Agent for streams and downloads"));
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_COMPARE(focusedTitle(), QStringLiteral("Standard")); // the second sheet, once the first has gone
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(focusedTitle(), QStringLiteral("Custom"));
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY(f->navigator.promptOpen());
            // The prompt can be open in the navigator before its field is shown, and the typed
            // text needs the field.
            QTRY_VERIFY(find(QStringLiteral("promptField")));
        };
        openCustom();
        for (const char c : QByteArray("Nope/1"))
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!f->navigator.promptOpen());
        // The text typed before Escape is dropped, and the profile still holds the default
        // setting.
        QCOMPARE(home->profile().userAgent, UserAgentSetting{});

        openCustom();
        for (const char c : QByteArray("MyBox/3"))
            QTest::keyClick(window, c);
        grab(QStringLiteral("user-agent-prompt.png"));
        QTest::keyClick(window, Qt::Key_Return);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QTRY_COMPARE(home->profile().userAgent,
                     (UserAgentSetting{UserAgentSetting::Choice::custom, QStringLiteral("MyBox/3")}));
        QTRY_VERIFY(!find(QStringLiteral("promptField")));
    }

    // The settings screen from the settings sheet, by keys and by mouse: Left and Right change
    // a row, Select steps it on, the arrows do the same by mouse; each change is stored and
    // the home clock follows its format.
    void settingsByKeysAndMouse()
    {
        HomeScreen *home = showHome();
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // The preferences load separately from the refresh state; waiting for them keeps a late
        // load from mixing with the changes below.
        QTRY_VERIFY(home->settings()->loaded());
        find(QStringLiteral("settingsButton"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(f->navigator.sheetOpen());
        const QVariantList entries = f->navigator.sheetEntries();
        int settingsEntry = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).toMap().value(QStringLiteral("title")).toString() == QStringLiteral("Settings"))
                settingsEntry = i;
        }
        // Stricter than finding the row: index 0 is Logout, so Settings must come after it.
        QVERIFY(settingsEntry > 0);
        QTRY_VERIFY(window->activeFocusItem());
        QTRY_COMPARE(window->activeFocusItem()->property("title").toString(), QStringLiteral("Logout"));
        // The focus starts on row 0, so the number of Down presses equals the row's index: at
        // index 2, two presses.
        for (int i = 0; i < settingsEntry; ++i)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(window->activeFocusItem()->property("title").toString(), QStringLiteral("Settings"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<SettingsScreen *>(f->navigator.top()));
        QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("setting_audio"));
        // Reads the text the row shows, apart from the stored preference, so a value that changes
        // without its label is caught. A row without such a child gives an empty string.
        auto value = [this](const QString &row) {
            QQuickItem *item = find(QStringLiteral("setting_") + row);
            for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
                if (child->objectName() == QStringLiteral("settingValue"))
                    return child->property("text").toString();
            }
            return QString();
        };
        // A reference to the home screen's own settings and not a copy, so each comparison below
        // sees the latest change.
        const AccountSettings &settings = *home->settings();

        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(settings.preferences().audioLanguage, QStringLiteral("en"));
        QTRY_COMPARE(value(QStringLiteral("audio")), QStringLiteral("English"));
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("setting_audio")); // the row stays
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Right); // subtitles: off
        QTRY_COMPARE(settings.preferences().subtitleLanguage, kSubtitlesOff);
        // Four steps down from the subtitle language; the object name checked next catches a
        // change in the order of the rows.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("setting_startSection"));
        // The start section stands on its first choice, so Left has nothing before it and goes
        // round to series.
        QTest::keyClick(window, Qt::Key_Left); // round to the last section
        QTRY_COMPARE(settings.preferences().startSection, QStringLiteral("series"));
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return); // the clock: 24-hour
        QTRY_VERIFY(!settings.preferences().clock12Hour);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Left);
        // The offset is optional, so an unset one does not pass for zero. One step to the left
        // gives -30 minutes, which the row writes as -0:30.
        QTRY_COMPARE(settings.preferences().guideOffsetMinutes, std::optional<int>(-30));
        QTRY_COMPARE(value(QStringLiteral("guideOffset")), QStringLiteral("-0:30"));

        // By mouse: the right arrow of the subtitle size.
        QQuickItem *sizeRow = find(QStringLiteral("setting_subtitleSize"));
        // Every row has an arrow of this name, so the search stays within the children of the
        // subtitle size row.
        QQuickItem *up = nullptr;
        for (QQuickItem *child : sizeRow->findChildren<QQuickItem *>()) {
            if (child->objectName() == QStringLiteral("stepUp"))
                up = child;
        }
        QVERIFY(up);
        // The closing sheet takes the clicks until it has gone.
        QObject *sheet = window->findChild<QObject *>(QStringLiteral("bottomSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // The click is sent in window coordinates, so the arrow's centre is mapped from the item
        // to the scene first.
        QTest::mouseClick(window, Qt::LeftButton, {},
                          up->mapToScene(QPointF(up->width() / 2, up->height() / 2)).toPoint());
        QTRY_COMPARE(settings.preferences().subtitleSize, 125);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("setting_subtitleSize"));
        grab(QStringLiteral("settings.png"));

        // Stored for the account, and the clock follows.
        AccountSettings stored(f->temp.store.get(), home->profile());
        QVERIFY(run(stored.load()).ok());
        QCOMPARE(stored.preferences(), settings.preferences());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(f->navigator.top(), home);
        // The letter M stands only in the AM and PM of the 12-hour form, so its absence shows that
        // the home clock follows the 24-hour choice made above.
        QVERIFY(!home->timeText().contains(QStringLiteral("M")));
    }

    // A card keeps its identity and the focus through its refresh and that refresh's failure;
    // the arrows go on from it.
    void cardKeepsFocusThroughRefreshAndFailure()
    {
        HomeScreen *home = showHome({MediaKind::movie}); // no portal answers: the refresh fails
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // Turns null if the item is destroyed. The later checks can therefore tell a card that
        // survived its refresh from a new one with the same name.
        QPointer<QQuickItem> card = find(QStringLiteral("card1"));
        QVERIFY(card);
        card->forceActiveFocus();
        QSignalSpy messages(&f->navigator, &Navigator::messageShown);
        QTest::keyClick(window, Qt::Key_Return);
        // Checked right after the key: the locked card starts its refresh at once and opens no
        // page, so the depth stays 1.
        QVERIFY(home->isRefreshing(MediaKind::movie));
        QTRY_VERIFY_WITH_TIMEOUT(!home->isRefreshing(MediaKind::movie), ShellFixture::kWaitMs);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(f->navigator.depth(), 1);
        QVERIFY(card);
        QCOMPARE(find(QStringLiteral("card1")), card.data());
        QVERIFY(card->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(find(QStringLiteral("card2"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(card->hasActiveFocus());

        // The refresh button gives its place to the progress: the card takes the focus.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("refreshButton"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(home->isRefreshing(MediaKind::movie));
        // No waiting here: the focused button disappears as the refresh starts, and the focus must
        // go to the card in the same step, or the next arrow key would have nowhere to start from.
        QVERIFY(card->hasActiveFocus());
        QTRY_VERIFY_WITH_TIMEOUT(!home->isRefreshing(MediaKind::movie), ShellFixture::kWaitMs);
        QVERIFY(card->hasActiveFocus());
    }

    // Each cause a provider gives is shown in the window's message bar in our own words, at
    // sign-in and on a refresh.
    void failuresAreNamedInTheBar_data()
    {
        QTest::addColumn<bool>("signIn"); // else a refresh of the movie section
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("expected");
        TestReply firewall = TestReply::text(403, "<html><title>403 Forbidden</title></html>");
        TestReply busy = TestReply::text(503, "Service Unavailable");
        // The 120 seconds asked for here must come out as 2 minutes in the expected text.
        busy.headers.emplaceBack("Retry-After", "120");
        const TestReply full = TestReply::text(458, "");
        const TestReply expired = TestReply::json(q("{'user_info':{'auth':1,'status':'Expired','exp_date':'1763596800'}}"));
        const TestReply disabled = TestReply::json(q("{'user_info':{'auth':1,'status':'Disabled'}}"));
        // The expected date is worked out from the same seconds as the reply, in local time, so
        // the row holds in any time zone.
        const QString expiredOn = QString::fromUtf8(failure_text::kAccountExpiredOn)
                                      .arg(QDateTime::fromSecsSinceEpoch(1763596800).date().toString(Qt::ISODate));
        const QString blocked = QString::fromUtf8(failure_text::kBlocked);
        const QString busyText = QString::fromUtf8(failure_text::kProviderBusyFor).arg(QStringLiteral("2 minutes"));
        const QString fullText = QString::fromUtf8(failure_text::kTooManyConnections);
        const QString disabledText = QString::fromUtf8(failure_text::kAccountDisabled);
        QTest::newRow("sign-in: expired") << true << expired << expiredOn;
        QTest::newRow("sign-in: disabled") << true << disabled << disabledText;
        QTest::newRow("sign-in: firewall") << true << firewall << blocked;
        QTest::newRow("sign-in: busy") << true << busy << busyText;
        QTest::newRow("sign-in: connection limit") << true << full << fullText;
        // The same reply has two meanings: auth 0 is a wrong password at sign-in, but an ended
        // account in the refresh row below, where the credentials had worked before.
        QTest::newRow("sign-in: wrong password") << true << TestReply::json(q("{'user_info':{'auth':0}}"))
                                                 << QString::fromUtf8(LoginScreen::kInvalidCredentials);
        QTest::newRow("refresh: expired") << false << expired << expiredOn;
        // Credentials that signed in and are refused now: the provider ended the account.
        QTest::newRow("refresh: refused while signed in") << false << TestReply::json(q("{'user_info':{'auth':0}}"))
                                                          << QString::fromUtf8(failure_text::kAccountExpired);
        QTest::newRow("refresh: firewall") << false << firewall << blocked;
        QTest::newRow("refresh: busy") << false << busy << busyText;
        // A status with no cause of its own falls back to the general refresh message.
        QTest::newRow("refresh: other") << false << TestReply::text(404, "Not Found")
                                        << QString::fromUtf8(HomeScreen::kRefreshFailed);
    }

    void failuresAreNamedInTheBar()
    {
        QFETCH(bool, signIn);
        QFETCH(TestReply, reply);
        QFETCH(QString, expected);
        QSignalSpy messages(&f->navigator, &Navigator::messageShown);
        if (signIn) {
            // Sign-in takes two steps: the resolver names the portal, then the portal answers. The
            // resolver succeeds here, so the message can only come from the portal's reply.
            f->server.route(QStringLiteral("/api/resolve-portal.php"),
                            TestReply::json("{\"portals\":[{\"url\":\"" + f->portalUrl(QStringLiteral("p1")).toUtf8() + "\"}]}"));
            f->portal(QStringLiteral("p1"), reply);
            auto *login = new LoginScreen(f->services);
            f->navigator.clearAndShow(login);
            login->setUsername(QStringLiteral("viewer"));
            login->setPassword(QStringLiteral("pw"));
            QTRY_VERIFY(find(QStringLiteral("loginButton")));
            find(QStringLiteral("loginButton"))->forceActiveFocus();
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            // The account check succeeds and only the category request gets the tested reply, so
            // the failure comes up in the middle of a refresh.
            f->portal(QStringLiteral("p1"), authOk(), {{QStringLiteral("get_vod_categories"), reply}});
            HomeScreen *home = showHome({MediaKind::movie});
            QVERIFY(home);
            QTRY_VERIFY(home->reloadStateLoaded());
            QTRY_VERIFY(find(QStringLiteral("card1")));
            find(QStringLiteral("card1"))->forceActiveFocus();
            QTest::keyClick(window, Qt::Key_Return);
        }
        // Waits for the message to arrive, then compares both the signal and the text in the bar:
        // the first shows that the right cause was found, the second that the user can read it.
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, ShellFixture::kWaitMs);
        QCOMPARE(messages.first().first().toString(), expected);
        QTRY_VERIFY(find(QStringLiteral("messageText")));
        QCOMPARE(find(QStringLiteral("messageText"))->property("text").toString(), expected);
    }

    // Back from a section, the card that opened it has the focus.
    void returnFocusesTheOpeningCard()
    {
        HomeScreen *home = showHome();
        QVERIFY(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // The home screen must focus its first card unasked; the two Right presses below count
        // from there.
        QTRY_VERIFY(find(QStringLiteral("card0")) && find(QStringLiteral("card0"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(find(QStringLiteral("card2"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(f->navigator.depth(), 2);
        QTRY_VERIFY(find(QStringLiteral("backButton")) && find(QStringLiteral("backButton"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(f->navigator.depth(), 1);
        // Card 2 is neither the first card nor the one focused on opening, so a home screen that
        // merely starts over would fail here.
        QTRY_VERIFY(find(QStringLiteral("card2")) && find(QStringLiteral("card2"))->hasActiveFocus());
    }
};

// Sets up the environment, the style and the renderer before the application object, since Qt
// reads them while it starts or loads its first QML.
int main(int argc, char *argv[])
{
    // Declared first and so removed last, after the application that may still write to its
    // runtime and cache folders.
    QTemporaryDir scratch;
    qputenv("XDG_RUNTIME_DIR", scratch.path().toUtf8());
    qputenv("XDG_CACHE_HOME", scratch.path().toUtf8());
    // Has the QML compiled afresh on each run, so that no cached copy hides a change or a warning.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The offscreen platform is drawn in software, others with OpenGL. The choice has to be made
    // before the first window sets up its scene graph.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    else
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestViews test;
    // The result is the number of failed tests, so the process ends with 0 only when all have
    // passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_views.moc"
