// The section pages in a window, offscreen, driven with keys. Any QML warning fails.
#include "app/refreshable_content_page.h"
#include "browse/browse_services.h"
#include "browse/provider_images.h"
#include "browse/section_page.h"
#include "browse/movie_details_page.h"
#include "browse/series_details_page.h"
#include "core/lineup.h"
#include "style/glow_images.h"

#include "browse_fixture.h"
#include "support/view_test_util.h"
#include "support/test_http_server.h"
#include "support/view_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Drives the section pages and the series details page in a real QML window with key and mouse
// events, then checks where the focus lands, what is drawn and what was played. Before each test
// or data row, init builds a new fixture, engine and window around one shared cache directory. A
// test pushes a page on the fixture's navigator, waits for the starting focus, sends events to the
// window and reads results from item properties, the page's models and the recorded items.
// Messages pass through a handler that fills a file-level list, and cleanup fails the test if
// anything is left in it.
Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {
// Sections get their items handed over ready made, so this fixed profile does for them. The series
// details test needs a local server and builds its own profile.
const IptvProfile kProfile{QStringLiteral("http://p.test/"), QStringLiteral("user"), QStringLiteral("secret")};

// Pictures are cut at 1 MiB here; one that hangs keeps hanging for as long as a test runs.
ImageFetcher::Limits imageLimits()
{
    ImageFetcher::Limits limits;
    limits.maxBytes = 1024 * 1024;
    limits.wholeLimit = std::chrono::seconds(60);
    limits.stallLimit = std::chrono::seconds(60);
    limits.slowAfter = std::chrono::milliseconds(300);
    return limits;
}
const ImageFetcher::Limits kImageLimits = imageLimits();

// Numbered items from 1 to count: odd ones in Drama, even ones in Kids. With 9 items that is 5
// Drama and 4 Kids, and the first Kids item is Entry 2, which several tests rely on. Series get no
// stream address.
QList<IptvItem> sectionItems(MediaKind kind, int count)
{
    QList<IptvItem> items;
    for (int i = 1; i <= count; ++i)
        items << makeItem(kind, QString::number(i), QStringLiteral("Entry %1").arg(i),
                          i % 2 ? QStringLiteral("Drama") : QStringLiteral("Kids"),
                          kind == MediaKind::series ? std::nullopt
                                                    : std::optional<QString>(QStringLiteral("http://s.test/%1").arg(i)));
    return items;
}
} // namespace

class TestBrowseViews : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<BrowseFixture> f;
    std::unique_ptr<QTemporaryDir> cacheDir;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // The engine's root object, not owned here: valid from init until cleanup resets the engine.
    QQuickWindow *window = nullptr;

    QString cacheDirPath() const { return cacheDir->path(); }
    // Null when no item in the window has the active focus; the helpers built on it turn that into
    // an empty string.
    QQuickItem *focused() const { return window->activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    // The category row holding the focus, by its name.
    QString focusedRow() const { return focused() ? focused()->property("name").toString() : QString(); }

    // Items by object name, through the visual tree (delegates and loaded pages included).
    QList<QQuickItem *> findAll(const QString &name) const
    {
        // Follows childItems rather than QObject children, because delegates are tied to their
        // view through the visual tree. Hidden items are found too, so callers that care must
        // check visibility. The result is in tree order, which need not be the order on screen.
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name)
                found << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    // The first match in tree order, or null when there is none.
    QQuickItem *find(const QString &name) const
    {
        const QList<QQuickItem *> found = findAll(name);
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    // Where the focus is, in words: "row:NAME", "card:NAME", "field:OBJECTNAME", "sheet:KEY",
    // or the focused item's object name.
    QString focusText() const
    {
        // The order of the checks matters: cards and category rows both have a name property, so
        // the card's object name is tested first and the row is recognised later by its
        // selectAction property.
        QQuickItem *item = focused();
        if (!item)
            return QStringLiteral("none");
        if (item->objectName() == QStringLiteral("channelCard"))
            return QStringLiteral("card:") + item->property("name").toString();
        // The prefix has 11 characters, so "cardAction_play" becomes "sheet:play".
        if (item->objectName().startsWith(QStringLiteral("cardAction_")))
            return QStringLiteral("sheet:") + item->objectName().mid(11);
        // The focus sits on the inner text input, while the object name a test knows belongs to
        // the field around it.
        if (item->inherits("QQuickTextInput") && item->parentItem())
            return QStringLiteral("field:") + item->parentItem()->objectName();
        if (item->property("selectAction").isValid())
            return QStringLiteral("row:") + item->property("name").toString();
        return item->objectName();
    }

    // The focused item is drawn, inside the part of its list or grid that is on screen.
    bool focusOnScreen() const
    {
        QQuickItem *item = focused();
        if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
            return false;
        // Scene coordinates give the item and all its ancestors one common system to compare in.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->isVisible())
                return false;
            // Only clipping ancestors can cut the item off. An item that is partly inside still
            // counts as on screen; one scrolled fully out of its list does not.
            if (up->clip() && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).intersects(rect))
                return false;
        }
        return true;
    }

    // Focuses the field's inner input directly, then sends the text one key at a time to the
    // window, so the field reacts as it does to typing. Works for Latin-1 text only, and the field
    // must exist.
    void typeInto(const QString &field, const QString &text)
    {
        find(field)->property("input").value<QQuickItem *>()->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // Sends one key event of a held key: a repeat of a press, or the release at the end.
    void holdKeyEvent(QEvent::Type type, Qt::Key key, bool autoRepeat)
    {
        // Built by hand so that the auto-repeat flag can be set. The event is delivered before
        // sendEvent returns.
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(window, &event);
    }

    // Pushes the host, not the page: the section is taken out of it for the test to inspect, and
    // is null if it is no SectionPage. Nothing is awaited here, so callers wait for the focus to
    // reach "ALL" before they send keys.
    SectionPage *openSection(MediaKind kind, const QList<IptvItem> &items)
    {
        auto *host = new RefreshableContentPage(kind, catalogOf(kind, items), kProfile, f->services);
        auto *page = qobject_cast<SectionPage *>(host->section());
        [[maybe_unused]] auto shown = f->navigator.push(host);
        return page;
    }

    // The picture of the card showing `name`.
    QQuickItem *cardImage(const QString &name) const
    {
        for (QQuickItem *card : findAll(QStringLiteral("channelCard"))) {
            if (card->property("name").toString() != name)
                continue;
            for (QQuickItem *image : findAll(QStringLiteral("cardImage"))) {
                if (card->isAncestorOf(image))
                    return image;
            }
        }
        return nullptr;
    }
    static int statusOf(QQuickItem *image) { return image ? image->property("status").toInt() : -1; }

    void grab(const QString &name) { grabScreenshot(window, name, 600); }

private slots:
    void initTestCase()
    {
        WarningLog::install();
        cacheDir = std::make_unique<QTemporaryDir>();
        // The recording player's view: an empty page.
        QFile view(cacheDirPath() + QStringLiteral("/FakePlayer.qml"));
        QVERIFY(view.open(QIODevice::WriteOnly));
        view.write("import QtQuick\nFocusScope { property var vm }\n");
    }

    void init()
    {
        WarningLog::lines().clear();
        f = std::make_unique<BrowseFixture>();
        f->playerView = QUrl::fromLocalFile(cacheDirPath() + QStringLiteral("/FakePlayer.qml"));
        engine = std::make_unique<QQmlApplicationEngine>();
        ProviderImages::install(*engine, cacheDir->path() + QStringLiteral("/images"), kImageLimits);
        window = openFrame(*engine, f->navigator);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        engine.reset();
        f.reset();
        QVERIFY2(WarningLog::lines().isEmpty(), qPrintable(WarningLog::text()));
    }

    // One row stands before "ALL" in the live section and three in the movie and series sections.
    void focusStartsOnAll_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        QTest::newRow("live") << int(MediaKind::live) << 1;
        QTest::newRow("movies") << int(MediaKind::movie) << 3;
        QTest::newRow("series") << int(MediaKind::series) << 3;
    }

    void focusStartsOnAll()
    {
        QFETCH(int, kind);
        QFETCH(int, row);
        SectionPage *page = openSection(MediaKind(kind), sectionItems(MediaKind(kind), 9));
        QVERIFY(page);
        // The model knows its row at once, while the focus may need some turns of the event loop.
        // The list's current index is then checked against the same row, so model, focus and list
        // must agree.
        QCOMPARE(page->categories()->allRow(), row);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        auto *list = find(QStringLiteral("categoryList"));
        QVERIFY(list);
        QCOMPARE(list->property("currentIndex").toInt(), row);
        grab(QStringLiteral("section-%1.png").arg(kind));
    }

    // Right and Tab go from the category list to the grid; Left from the first column and
    // Shift+Tab come back; Down moves along the list and activation selects a category.
    void arrowsAndTabMoveBetweenPanels()
    {
        SectionPage *page = openSection(MediaKind::movie, sectionItems(MediaKind::movie, 9));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));

        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("channelCard"));
        QCOMPARE(focused()->property("name").toString(), QStringLiteral("Entry 1"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focused()->property("name").toString(), QStringLiteral("Entry 2"));
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(focused()->property("name").toString(), QStringLiteral("Entry 1"));
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(focusedRow(), QStringLiteral("ALL"));

        // Tab in reading order: the item search, then the grid; Shift+Tab back the same way.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusText(), QStringLiteral("field:itemSearch"));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("channelCard"));
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusText(), QStringLiteral("field:itemSearch"));
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedRow(), QStringLiteral("ALL"));

        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusedRow(), page->categories()->names().at(4));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(page->selectedCategory(), page->categories()->names().at(4));
        QCOMPARE(focusedRow(), page->selectedCategory());
    }

    void activationKeysOpenACard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // A real keypad sends Enter with the keypad modifier, so a handler that accepts only
        // unmodified keys would fail this row.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("select") << int(Qt::Key_Select) << int(Qt::NoModifier);
    }

    void activationKeysOpenACard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        openSection(MediaKind::live, sectionItems(MediaKind::live, 6));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focused()->property("name").toString(), QStringLiteral("Entry 2"));
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one: a key that acted on both its press and its release would play the item
        // twice. The first Right enters the grid at Entry 1 and the second moves to Entry 2, hence
        // id 2.
        QCOMPARE(f->played.size(), 1);
        QCOMPARE(f->played[0].id, QStringLiteral("2"));
        QCOMPARE(f->navigator.top(), f->player.data());
    }

    // The grid keeps its cards across a category switch: the ones on screen show the new
    // category's items, and none is left over from the longer list.
    void cardsShowTheSelectedCategory()
    {
        SectionPage *page = openSection(MediaKind::live, sectionItems(MediaKind::live, 30));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        auto shownNames = [this] {
            QStringList names;
            for (QQuickItem *card : findAll(QStringLiteral("channelCard"))) {
                // The tree walk also finds cards the grid keeps hidden for reuse, which are not
                // part of what the user sees.
                if (card->isVisible())
                    names << card->property("name").toString();
            }
            // Tree order is not grid order, so both lists are sorted as text, with "Entry 10"
            // before "Entry 2".
            names.sort();
            return names;
        };
        page->selectCategory(QStringLiteral("Kids"));
        QStringList kids;
        for (int i = 2; i <= 30; i += 2)
            kids << QStringLiteral("Entry %1").arg(i);
        kids.sort();
        QTRY_COMPARE(shownNames(), kids);
        page->selectCategory(QStringLiteral("ALL"));
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Entry 1")));
        // Of the 30 items 15 are Kids. Back on "ALL" more than 15 cards must show; the full 30 is
        // not demanded, as a grid need not create cards far outside its view.
        QVERIFY(shownNames().size() > kids.size());
    }

    void cardWithoutAddressTakesFocusAndDoesNothing()
    {
        QList<IptvItem> items{makeItem(MediaKind::live, "1", "Dark", "News", std::nullopt)};
        openSection(MediaKind::live, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("channelCard"));
        QTest::keyClick(window, Qt::Key_Return);
        // The mouse must be as powerless as the key. The point lies 20 pixels inside the card,
        // converted to the window's coordinates.
        QTest::mouseClick(window, Qt::LeftButton, {}, focused()->mapToScene(QPointF(20, 20)).toPoint());
        QVERIFY(f->played.isEmpty());
        QCOMPARE(focusedName(), QStringLiteral("channelCard"));
    }

    // A card without an image address shows the pictogram at once; one whose image fails to
    // load shows it after the failure.
    void imageFallback()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/logo.png"), TestReply::json("gone", 404));
        QList<IptvItem> items{makeItem(MediaKind::live, "1", "No logo", "News"),
                              makeItem(MediaKind::live, "2", "Broken logo", "News")};
        items[1].logoUrl = server.url(QStringLiteral("/logo.png")).toString();
        openSection(MediaKind::live, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        const auto cards = findAll(QStringLiteral("channelCard"));
        QCOMPARE(cards.size(), 2);
        auto fallbackOf = [&](const QString &name) -> QQuickItem * {
            for (QQuickItem *card : cards) {
                if (card->property("name").toString() != name)
                    continue;
                for (QQuickItem *icon : findAll(QStringLiteral("fallbackIcon"))) {
                    if (card->isAncestorOf(icon))
                        return icon;
                }
            }
            return nullptr;
        };
        QVERIFY(fallbackOf("No logo")->isVisible());
        QTRY_COMPARE(server.requests().size(), 1);
        QTRY_VERIFY(fallbackOf("Broken logo")->isVisible());
        // The failed load is reported once; it is expected here.
        QCOMPARE(WarningLog::lines().size(), 1);
        QVERIFY(WarningLog::lines().constFirst().contains(QStringLiteral("logo.png")));
        WarningLog::lines().clear();
    }

    // Wherever the keys go, the focus lands on something drawn: a listed row, a card, or the
    // field the user was in when there is nothing to go to.
    void focusLandsOnSomethingShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category"); // selected first ("" keeps "ALL")
        QTest::addColumn<QString>("typed");    // into the category search ("" types nothing)
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focus");
        const int live = int(MediaKind::live);
        const int movie = int(MediaKind::movie);
        const QString all; // "ALL" stays selected
        const QString favourites = QStringLiteral("FAVOURITES");
        const QList<int> down{Qt::Key_Down};
        const QList<int> right{Qt::Key_Right};
        // Typing "kid" in lower case must find "Kids", so the filter ignores case. "ALL" is
        // filtered out and Down goes to the one row left.
        QTest::newRow("filtered list, down from the search") << movie << all << "kid" << down << "row:Kids";
        // "s" also matches FAVOURITES and DOWNLOADS, yet Down goes to the selected Kids and not to
        // the first row listed.
        QTest::newRow("filter keeps the selected row") << movie << QString("Kids") << "s" << down << "row:Kids";
        // "ALL" has no "d", so the selected row is gone and Down falls back to the first match,
        // ahead of Drama and Kids.
        QTest::newRow("filter that hides the selection") << movie << all << "d" << down << "row:DOWNLOADS";
        QTest::newRow("nothing listed, down stays") << movie << all << "zzz" << down << "field:categorySearch";
        QTest::newRow("empty grid, right goes to the item search")
            << movie << favourites << QString() << right << "field:itemSearch";
        QTest::newRow("empty grid, down from the item search stays")
            << movie << favourites << QString() << (right + down) << "field:itemSearch";
        QTest::newRow("empty grid, tab goes to the item search")
            << movie << favourites << QString() << QList<int>{Qt::Key_Tab} << "field:itemSearch";
        // Unlike in the movie section, Right has no item search to go to here, so the focus must
        // not move.
        QTest::newRow("empty live grid, right stays on the row")
            << live << favourites << QString() << right << "row:FAVOURITES";
        QTest::newRow("grid, right") << live << QString("Kids") << QString() << right << "card:Entry 2";
    }

    void focusLandsOnSomethingShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QString, focus);
        SectionPage *page = openSection(MediaKind(kind), sectionItems(MediaKind(kind), 9));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        if (!category.isEmpty()) {
            auto *list = find(QStringLiteral("categoryList"));
            const int row = page->categories()->rowOf(category);
            QVERIFY(row >= 0);
            // Moves the current row directly and then presses Return, so the category is selected
            // through the list's own key handling.
            list->setProperty("currentIndex", row);
            QTRY_COMPARE(focusedRow(), category);
            QTest::keyClick(window, Qt::Key_Return);
            QCOMPARE(page->selectedCategory(), category);
        }
        if (!typed.isEmpty())
            typeInto(QStringLiteral("categorySearch"), typed);
        for (int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        QCOMPARE(focusText(), focus);
        QVERIFY(focusOnScreen());
        auto *list = find(QStringLiteral("categoryList"));
        const int current = list->property("currentIndex").toInt();
        // An index left over from the unfiltered list would point past the end of the filtered
        // one; only an empty list is exempt.
        QVERIFY(page->categories()->count() == 0 || (current >= 0 && current < page->categories()->count()));
    }

    // Down from the search lands on the current row even when the list was scrolled away
    // from it.
    void downLandsOnARowScrolledIntoView()
    {
        // Forty groups are more than the list can show at once. The numbers are padded to two
        // digits, so 1 gives "Group 01" and sorting by name keeps "Group 40" last.
        QList<IptvItem> items;
        for (int i = 1; i <= 40; ++i)
            items << makeItem(MediaKind::live, QString::number(i), QStringLiteral("Channel %1").arg(i),
                              QStringLiteral("Group %1").arg(i, 2, 10, QLatin1Char('0')));
        SectionPage *page = openSection(MediaKind::live, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        auto *list = find(QStringLiteral("categoryList"));
        const int last = page->categories()->count() - 1;
        list->setProperty("currentIndex", last);
        QTRY_COMPARE(focusedRow(), QStringLiteral("Group 40"));
        QTest::keyClick(window, Qt::Key_Return);
        // Changes the scroll position only; the current index stays on the last row, which is now
        // out of view.
        list->setProperty("contentY", 0); // scrolled back to the top, as a mouse wheel would
        find(QStringLiteral("categorySearch"))->property("input").value<QQuickItem *>()->forceActiveFocus();
        // Makes sure the focus has really left the list, or the check after Down would prove
        // nothing.
        QVERIFY(!focusText().startsWith(QStringLiteral("row:")));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("row:Group 40"));
        QTRY_VERIFY(focusOnScreen());
    }

    // The actions sheet of a card, opened by the Menu key or a held Select; Escape closes it
    // and the card has the focus again; the hint names the way there.
    void cardActionsSheetByKeys_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("menu key") << false;
        QTest::newRow("held enter") << true;
    }

    void cardActionsSheetByKeys()
    {
        QFETCH(bool, hold);
        SectionPage *page = openSection(MediaKind::movie, sectionItems(MediaKind::movie, 4));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        auto *hint = find(QStringLiteral("cardHint"));
        QVERIFY(hint);
        QVERIFY(!hint->isVisible());
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusText(), QStringLiteral("card:Entry 1"));
        QQuickItem *card = focused();
        QTRY_VERIFY(hint->isVisible());
        QVERIFY(find(QStringLiteral("cardHintText"))->property("text").toString().contains(QStringLiteral("Menu")));

        auto *sheet = find(QStringLiteral("cardActionsSheet"));
        QVERIFY(sheet);
        QVERIFY(!sheet->isVisible());
        if (hold) {
            QTest::keyPress(window, Qt::Key_Return);
            QTest::qWait(300);
            QVERIFY(!sheet->isVisible()); // not yet
            holdKeyEvent(QEvent::KeyPress, Qt::Key_Return, true);
            QTRY_VERIFY(sheet->isVisible());
            // The key is still held: its repeats and its release choose nothing.
            holdKeyEvent(QEvent::KeyRelease, Qt::Key_Return, true);
            holdKeyEvent(QEvent::KeyPress, Qt::Key_Return, true);
            QTest::keyRelease(window, Qt::Key_Return);
        } else {
            QTest::keyClick(window, Qt::Key_Menu);
        }
        QVERIFY(sheet->isVisible());
        QCOMPARE(focusText(), QStringLiteral("sheet:play"));
        QVERIFY(f->played.isEmpty());
        QCOMPARE(find(QStringLiteral("cardActionsTitle"))->property("text").toString(), QStringLiteral("Entry 1"));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("sheet:addFavourite"));
        QCOMPARE(focused()->property("title").toString(), QStringLiteral("Add to favourites"));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("sheet:download"));
        QTest::keyClick(window, Qt::Key_Down); // the last row: stays
        QCOMPARE(focusText(), QStringLiteral("sheet:download"));
        QTest::keyClick(window, Qt::Key_Left); // keys go nowhere else while the sheet is open
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(focused(), card);
        QCOMPARE(f->navigator.depth(), 2); // Escape closed the sheet, not the page

        // Again, and the favourite row this time.
        QTest::keyClick(window, Qt::Key_Menu);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(focused(), card);
        QTRY_COMPARE(page->categories()->entries().at(1).count, 1); // FAVOURITES
        QVERIFY(f->played.isEmpty());

        // A short press still opens the card: the movie's details, whose Play holds the focus,
        // so a second press plays.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<MovieDetailsPage *>(f->navigator.top()));
        QTRY_COMPARE(focusedName(), QStringLiteral("action_play"));
        QVERIFY(f->played.isEmpty());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(f->played.size(), 1);
        QCOMPARE(f->played[0].id, QStringLiteral("1"));
    }

    // The actions sheet closes without choosing on Escape (a game-pad's B), Back and a click
    // above it: nothing plays, no list changes and the card has the focus again.
    void cardActionsSheetClosesWithoutChoosing_data()
    {
        QTest::addColumn<int>("key"); // 0: a click above the sheet
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Back") << int(Qt::Key_Back);
        QTest::newRow("click outside") << 0;
    }

    void cardActionsSheetClosesWithoutChoosing()
    {
        QFETCH(int, key);
        SectionPage *page = openSection(MediaKind::movie, sectionItems(MediaKind::movie, 4));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QTest::keyClick(window, Qt::Key_Right);
        QQuickItem *card = focused();
        auto *sheet = find(QStringLiteral("cardActionsSheet"));
        QVERIFY(sheet);
        QTest::keyClick(window, Qt::Key_Menu);
        QVERIFY(sheet->isVisible());
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("sheet:addFavourite"));
        if (key != 0) {
            QTest::keyClick(window, Qt::Key(key));
        } else {
            const QPoint above(window->width() / 2, 8);
            QTest::mouseMove(window, above);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, above);
        }
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(focused(), card);
        QCOMPARE(f->navigator.depth(), 2);
        QTest::qWait(50);
        QCOMPARE(page->categories()->entries().at(1).count, 0); // FAVOURITES
        QVERIFY(f->played.isEmpty());
    }

    // Removing the focused card through its sheet: the focus goes to the next card, and to the
    // category list when none is left.
    void removingCardsKeepsTheFocus()
    {
        const QList<IptvItem> items = sectionItems(MediaKind::movie, 2);
        // Saved before the page opens, so that its first read of the personal lists already finds
        // both.
        for (const IptvItem &item : items)
            QVERIFY(run(f->temp.store->toggleFavorite(item)).ok());
        SectionPage *page = openSection(MediaKind::movie, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        page->selectCategory(QStringLiteral("FAVOURITES"));
        QTRY_COMPARE(page->cards()->count(), 2);
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(focusText().startsWith(QStringLiteral("card:")));
        // Counts the cards that should remain: 1 after the first removal, 0 after the second.
        for (int left = 1; left >= 0; --left) {
            const QString removed = focusText();
            QTest::keyClick(window, Qt::Key_Menu);
            QTest::keyClick(window, Qt::Key_Down);
            // The second row of the sheet offers removal here because the card is already a
            // favourite.
            QCOMPARE(focusText(), QStringLiteral("sheet:removeFavourite"));
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_COMPARE(page->cards()->count(), left);
            // The card may leave the model before the focus has moved on, so the change is awaited
            // on its own. In the last round it goes from a card to a row.
            QTRY_VERIFY(focusText() != removed);
            QVERIFY2(focusOnScreen(), qPrintable(focusText()));
        }
        QCOMPARE(focusText(), QStringLiteral("row:FAVOURITES"));
    }

    // The customer's arrangement by keys: Menu on a category row opens its actions; the move
    // mode carries the row with Up and Down until Select; hiding takes the row away and the
    // focus stays in the list.
    void categoryHideAndMoveByKeys()
    {
        CustomerLineup lineup(f->temp.store.get(), kProfile);
        f->services->lineup = &lineup;
        QList<IptvItem> items;
        for (const QString &group : {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")})
            items << makeItem(MediaKind::movie, QString::number(items.size() + 1), group + QStringLiteral(" film"), group);
        SectionPage *page = openSection(MediaKind::movie, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        auto *sheet = find(QStringLiteral("categoryActionsSheet"));
        QVERIFY(sheet);
        QTest::keyClick(window, Qt::Key_Menu); // "ALL" has no actions
        QVERIFY(!sheet->isVisible());

        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("row:Alpha"));
        QTest::keyClick(window, Qt::Key_Menu);
        QVERIFY(sheet->isVisible());
        QCOMPARE(focusText(), QStringLiteral("sheet:hideCategory"));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("sheet:moveCategory"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!sheet->isVisible());
        QVERIFY(find(QStringLiteral("categoryRow_Alpha"))->property("moving").toBool());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down); // past the last row: stays
        QCOMPARE(page->listedCategoryNames(), (QStringList{"Beta", "Gamma", "Alpha"}));
        QCOMPARE(focusText(), QStringLiteral("row:Alpha"));
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Return); // ends the move, selects nothing
        QCOMPARE(page->listedCategoryNames(), (QStringList{"Beta", "Alpha", "Gamma"}));
        QCOMPARE(page->selectedCategory(), QStringLiteral("ALL"));
        QVERIFY(!find(QStringLiteral("categoryRow_Alpha"))->property("moving").toBool());
        QTRY_COMPARE(lineup.section(MediaKind::movie).order.size(), 3);
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(focusText(), QStringLiteral("row:Beta"));
        grab(QStringLiteral("category-moved.png"));

        // Hiding the focused row.
        QTest::keyClick(window, Qt::Key_Menu);
        QCOMPARE(focusText(), QStringLiteral("sheet:hideCategory"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(page->listedCategoryNames(), (QStringList{"Alpha", "Gamma"}));
        QTRY_VERIFY(focusText().startsWith(QStringLiteral("row:")));
        QCOMPARE(page->categories()->entries().at(page->categories()->allRow()).count, 2);

        // The standard order again, from the last row of the sheet.
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("row:Gamma"));
        QTest::keyClick(window, Qt::Key_Menu);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusText(), QStringLiteral("sheet:standardOrder"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(lineup.section(MediaKind::movie).order.isEmpty());
        QCOMPARE(page->listedCategoryNames(), (QStringList{"Alpha", "Gamma"}));
        f->services->lineup = nullptr;
    }

    // By mouse: a right click opens a category's actions, a click on a row runs it, a drag
    // moves a row; a live channel is hidden from its card's actions.
    void categoryArrangementByMouse()
    {
        CustomerLineup lineup(f->temp.store.get(), kProfile);
        f->services->lineup = &lineup;
        QList<IptvItem> items;
        for (const QString &group : {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")})
            items << makeItem(MediaKind::live, QString::number(items.size() + 1), group + QStringLiteral(" TV"), group);
        SectionPage *page = openSection(MediaKind::live, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        auto centre = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };

        // Drag "Alpha" onto the row of "Gamma".
        QTRY_VERIFY(find(QStringLiteral("categoryRow_Gamma")));
        QQuickItem *alpha = find(QStringLiteral("categoryRow_Alpha"));
        QVERIFY(alpha);
        const QPoint from = centre(alpha);
        const QPoint to = centre(find(QStringLiteral("categoryRow_Gamma")));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(window, from + (to - from) * step / 8);
        QTRY_VERIFY(find(QStringLiteral("categoryRow_Gamma"))->property("moving").toBool());
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        QCOMPARE(page->listedCategoryNames(), (QStringList{"Beta", "Gamma", "Alpha"}));
        QCOMPARE(page->selectedCategory(), QStringLiteral("ALL")); // a drag is no click
        QTRY_COMPARE(lineup.section(MediaKind::live).order.size(), 3);

        // Right click on "Beta", then the hide row.
        QTest::mouseClick(window, Qt::RightButton, {}, centre(find(QStringLiteral("categoryRow_Beta"))));
        auto *sheet = find(QStringLiteral("categoryActionsSheet"));
        QVERIFY(sheet->isVisible());
        QQuickItem *hide = nullptr;
        for (QQuickItem *row : findAll(QStringLiteral("cardAction_hideCategory"))) {
            if (sheet->isAncestorOf(row))
                hide = row;
        }
        QVERIFY(hide);
        // The sheet's rows are laid out by the next frame.
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QTRY_VERIFY(frames.count() > 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(hide));
        QTRY_COMPARE(page->listedCategoryNames(), (QStringList{"Gamma", "Alpha"}));
        QVERIFY(!sheet->isVisible());

        // A channel's card sheet hides it.
        page->selectCategory(QStringLiteral("ALL"));
        QTRY_COMPARE(page->cards()->count(), 2);
        QVERIFY(page->beginCardActions(0).size() > 0);
        page->runCardAction(SectionPage::kHideChannelAction);
        QTRY_COMPARE(cardIds(*page->cards()), QStringList{"3"});
        grab(QStringLiteral("channel-hidden.png"));
        f->services->lineup = nullptr;
    }

    // The details page starts on its first episode once they arrive; its title is centred.
    void seriesDetailsStartOnTheFirstEpisode()
    {
        TestHttpServer server;
        QString episodes;
        for (int i = 3; i <= 60; ++i)
            episodes += QStringLiteral(",{'id':'%1','title':'Part %2','episode_num':%2}").arg(100 + i).arg(i);
        const QByteArray body = "{'episodes':{'1':[{'id':'101','title':'Pilot','episode_num':1},"
                                "{'id':'102','title':'Second','episode_num':2}"
            + episodes.toLatin1() + "]}}";
        TestReply reply = TestReply::json(q(body.constData()));
        reply.headDelayMs = 150;
        server.route(QStringLiteral("/player_api.php"), reply);
        const IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
        auto *details = new SeriesDetailsPage(makeItem(MediaKind::series, "77", "Example Show", "Drama", std::nullopt),
                                              profile, f->services);
        [[maybe_unused]] auto shown = f->navigator.push(details);
        QTRY_COMPARE(focusedName(), QStringLiteral("backButton"));
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeCard"));
        QCOMPARE(focused()->property("index").toInt(), 0);
        // A long season: End, Page Up and Home travel it.
        QTest::keyClick(window, Qt::Key_End);
        QCOMPARE(focused()->property("index").toInt(), 59);
        QTRY_VERIFY(focusOnScreen());
        QTest::keyClick(window, Qt::Key_PageUp);
        QVERIFY(focused()->property("index").toInt() < 58);
        QTest::keyClick(window, Qt::Key_Home);
        QCOMPARE(focused()->property("index").toInt(), 0);
        // The Menu key answers on an episode row as on a card.
        QTest::keyClick(window, Qt::Key_Menu);
        QTRY_VERIFY(f->navigator.sheetOpen());
        QTRY_COMPARE(focused() ? focused()->property("title").toString() : QString(), QStringLiteral("Play"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!f->navigator.sheetOpen());
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeCard"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(f->played.size(), 1);
        QCOMPARE(f->played[0].id, QStringLiteral("101"));
        f->player->close();

        // The title stands beside the cover, clear of the back control.
        auto *title = find(QStringLiteral("seriesTitle"));
        auto *back = find(QStringLiteral("backButton"));
        const QRectF box = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        QVERIFY(!box.intersects(back->mapRectToScene(QRectF(0, 0, back->width(), back->height()))));
        QVERIFY(box.left() > find(QStringLiteral("seriesCover"))->mapRectToScene(QRectF(0, 0, 1, 1)).left());
    }

    // Movie details by keys, mouse and game-pad: Play holds the focus, arrows walk the
    // actions, a click runs one, Escape (the pad's B) goes back; the pad's Start on a poster
    // plays at once.
    void movieDetailsByKeysMouseAndPad()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/player_api.php"),
                     TestReply::json(q("{'info':{'plot':'A long plot.','cast':'A, B','director':'D','genre':'Drama',"
                                       "'releasedate':'2019','duration_secs':5520,'youtube_trailer':'abcDEF_123'}}")));
        const IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
        MovieDetailsPage::clearCache();
        auto *details = new MovieDetailsPage(makeItem(MediaKind::movie, "7", "Seven", "Drama"), profile, f->services);
        [[maybe_unused]] auto shown = f->navigator.push(details);
        QTRY_COMPARE(focusedName(), QStringLiteral("action_play"));
        QTRY_VERIFY(!details->loading());
        QTRY_COMPARE(find(QStringLiteral("movieDirector"))->property("text").toString(), QStringLiteral("Director: D"));
        QVERIFY(find(QStringLiteral("movieFacts"))->property("text").toString().startsWith(QStringLiteral("2019")));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("action_download"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("action_favourite"));
        QTest::keyClick(window, Qt::Key_Left);
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("action_play"));
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("backButton"));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("action_play"));

        // The mouse: the favourite button, whose text follows; the focus stays on it.
        QQuickItem *favourite = find(QStringLiteral("action_favourite"));
        QTest::mouseClick(window, Qt::LeftButton, {}, favourite->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_COMPARE(find(QStringLiteral("action_favourite"))->property("text").toString(),
                     QStringLiteral("Remove from favourites"));
        QTRY_COMPARE(focusedName(), QStringLiteral("action_favourite"));
        grab(QStringLiteral("movie-details.png"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(f->navigator.depth(), 1);

        // The pad's Start on a poster: the player at once, no details.
        openSection(MediaKind::movie, sectionItems(MediaKind::movie, 4));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusText(), QStringLiteral("card:Entry 1"));
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
        QCOMPARE(f->played.size(), 1);
        QCOMPARE(f->navigator.top(), f->player.data());
    }

    // Series details by keys: Up from the episodes reaches the season tabs, Right there shows
    // the next season, Down comes back to its first episode; the focused episode shows its plot.
    void seriesSeasonsByKeys()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/player_api.php"), TestReply::json(q(
            "{'info':{'plot':'Whole.','cast':'C'},'episodes':{'1':[{'id':'101','title':'Pilot','episode_num':1,"
            "'info':{'plot':'First plot.','duration_secs':1500}}],'2':[{'id':'201','title':'Return','episode_num':1}]}}")));
        const IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
        auto *details = new SeriesDetailsPage(makeItem(MediaKind::series, "77", "Example Show", "Drama", std::nullopt),
                                              profile, f->services);
        [[maybe_unused]] auto shown = f->navigator.push(details);
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeCard"));
        QTRY_VERIFY(find(QStringLiteral("episodePlot")) && find(QStringLiteral("episodePlot"))->isVisible());
        grab(QStringLiteral("series-details.png"));
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("seasonTab"));
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(details->selectedSeason(), 1);
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_COMPARE(details->selectedSeason(), 0);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(details->selectedSeason(), 1);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("episodeCard"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(f->played.size(), 1);
        QCOMPARE(f->played[0].id, QStringLiteral("201"));
        f->player->close();
        QTRY_VERIFY(details->isTopmost());
    }

    // A seven-digit count shrinks inside its place and stays off the name.
    void longCategoryCountFits()
    {
        openSection(MediaKind::live, sectionItems(MediaKind::live, 1));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QQuickItem *row = focused();
        row->setProperty("count", 1234567);
        QQuickItem *count = nullptr;
        QQuickItem *name = nullptr;
        for (QQuickItem *child : row->childItems()) {
            if (child->objectName() == QStringLiteral("categoryCount"))
                count = child;
            if (child->objectName() == QStringLiteral("categoryName"))
                name = child;
        }
        QVERIFY(count && name);
        QTRY_COMPARE(count->property("text").toString(), QStringLiteral("1,234,567"));
        const qreal drawn = count->property("contentWidth").toReal();
        QVERIFY2(drawn <= count->width() + 0.5, qPrintable(QString::number(drawn)));
        // The text ends at the right edge of its box: where it starts must lie right of the name.
        QVERIFY(count->x() + count->width() - drawn >= name->x() + name->width());
        QVERIFY(count->property("font").value<QFont>().pixelSize() > 0);
    }

    // The grid fills wide windows with more columns, never wider pictures, and a small one
    // still shows whole tiles: at every width each tile stays about 180-240 wide.
    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("leastColumns");
        for (const auto &[kind, label] : {std::pair{MediaKind::movie, "movies"}, std::pair{MediaKind::live, "live"}}) {
            QTest::addRow("%s 1024x600", label) << int(kind) << QSize(1024, 600) << 3;
            QTest::addRow("%s 1280x800", label) << int(kind) << QSize(1280, 800) << 4;
            QTest::addRow("%s 1920x1080", label) << int(kind) << QSize(1920, 1080) << 7;
        }
    }
    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(int, leastColumns);
        window->resize(size);
        openSection(MediaKind(kind), sectionItems(MediaKind(kind), 60));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QTRY_COMPARE(window->size(), size);
        QQuickItem *grid = find(QStringLiteral("cardGrid"));
        QTRY_VERIFY(grid && grid->property("count").toInt() == 60);
        QTRY_VERIFY(!findAll(QStringLiteral("channelCard")).isEmpty());
        QTest::qWait(50);
        QSet<int> columns;
        for (QQuickItem *card : findAll(QStringLiteral("channelCard"))) {
            // A delegate the grid is releasing has no size any more.
            if (!card->isVisible() || card->width() <= 0)
                continue;
            QVERIFY2(card->width() >= 180 && card->width() <= 250, qPrintable(QString::number(card->width())));
            const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            QVERIFY2(box.right() <= size.width(), qPrintable(QString::number(box.right())));
            columns.insert(qRound(box.x()));
        }
        QVERIFY2(columns.size() >= leastColumns, qPrintable(QString::number(columns.size())));
        grab(QStringLiteral("grid-%1-%2x%3.png")
                 .arg(kind == int(MediaKind::live) ? QStringLiteral("live") : QStringLiteral("movies"))
                 .arg(size.width())
                 .arg(size.height()));
    }

    // A long grid: Page Down/Up move a screen and keep the column, End and Home go to the
    // ends, a letter jumps to the next name with it; the scroll bar shows where one is and,
    // dragged, travels the grid. The category list answers the same keys.
    void fastTravelInALongGrid()
    {
        QList<IptvItem> items;
        for (int i = 0; i < 600; ++i)
            items << makeItem(MediaKind::movie, QString::number(i + 1),
                              QStringLiteral("%1 title %2").arg(QChar(u'A' + i % 26)).arg(i + 1),
                              QStringLiteral("Group %1").arg(i % 40, 2, 10, QLatin1Char('0')));
        openSection(MediaKind::movie, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(focusText(), QStringLiteral("card:A title 1"));
        QQuickItem *grid = find(QStringLiteral("cardGrid"));
        const int columns = qRound(grid->width() / grid->property("cellWidth").toReal());
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_PageDown);
        const int paged = grid->property("currentIndex").toInt();
        QVERIFY2(paged > columns && paged % columns == 1, qPrintable(QString::number(paged)));
        QTRY_VERIFY(focusOnScreen());
        QTest::keyClick(window, Qt::Key_PageUp);
        QCOMPARE(grid->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_End);
        QCOMPARE(focusText(), QStringLiteral("card:%1 title 600").arg(QChar(u'A' + 599 % 26)));
        QTRY_VERIFY(focusOnScreen());
        QTest::keyClick(window, Qt::Key_Home);
        QCOMPARE(focusText(), QStringLiteral("card:A title 1"));
        QTest::keyClick(window, Qt::Key_M);
        QCOMPARE(focusText(), QStringLiteral("card:M title 13"));
        QTest::keyClick(window, Qt::Key_M);
        QCOMPARE(focusText(), QStringLiteral("card:M title 39"));
        QTRY_VERIFY(focusOnScreen());

        QQuickItem *bar = find(QStringLiteral("gridScrollBar"));
        QVERIFY(bar && bar->isVisible());
        grid->setProperty("contentY", grid->property("originY").toReal());
        QTRY_VERIFY(bar->property("position").toReal() < 0.01);
        const QPointF top = bar->mapToScene(QPointF(bar->width() / 2, 4));
        const QPointF bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() * 0.8));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, top.toPoint());
        for (int step = 1; step <= 10; ++step) {
            const QPointF at = top + (bottom - top) * step / 10.0;
            QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, bottom.toPoint());
        QTRY_VERIFY2(bar->property("position").toReal() > 0.5, qPrintable(bar->property("position").toString()));

        find(QStringLiteral("categoryList"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_End);
        QCOMPARE(focusedRow(), QStringLiteral("Group 39"));
        QTRY_VERIFY(focusOnScreen());
        QTest::keyClick(window, Qt::Key_Home);
        QCOMPARE(focusedRow(), QStringLiteral("CONTINUE WATCHING"));
        QTest::keyClick(window, Qt::Key_PageDown);
        QVERIFY(find(QStringLiteral("categoryList"))->property("currentIndex").toInt() > 4);
        grab(QStringLiteral("grid-fast-travel.png"));
    }

    // The sort control is reached by Up from the item search; its sheet, by keys, sorts the grid.
    void sortControlByKeys()
    {
        QList<IptvItem> items;
        for (const char *name : {"Mango", "apple", "Zebra", "Éclair"})
            items << makeItem(MediaKind::movie, QString::number(items.size() + 1), QString::fromUtf8(name), QStringLiteral("G"));
        SectionPage *page = openSection(MediaKind::movie, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        typeInto(QStringLiteral("itemSearch"), QString());
        QCOMPARE(focusText(), QStringLiteral("field:itemSearch"));
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("sortButton"));
        QCOMPARE(find(QStringLiteral("sortText"))->property("text").toString(), QStringLiteral("Sort"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(f->navigator.sheetOpen());
        // The sheet's first row takes the focus once the sheet is open.
        QTRY_COMPARE(focused() ? focused()->property("title").toString() : QString(), QStringLiteral("Provider order"));
        for (int i = 0; i < int(GridOrder::name); ++i)
            QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!f->navigator.sheetOpen());
        QTRY_COMPARE(find(QStringLiteral("sortText"))->property("text").toString(), QStringLiteral("A-Z"));
        QCOMPARE(cardIds(*page->cards()), (QStringList{"2", "4", "1", "3"}));
        grab(QStringLiteral("grid-sorted-a-z.png"));
    }

    // A search that finds nothing says so; the live tiles show the provider's number and the
    // catch-up mark, and favourites are marked in every category.
    void emptyResultsAndCardMarks()
    {
        QList<IptvItem> items = sectionItems(MediaKind::movie, 6);
        SectionPage *page = openSection(MediaKind::movie, items);
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        QQuickItem *empty = find(QStringLiteral("emptyResult"));
        QVERIFY(empty && !empty->isVisible());
        typeInto(QStringLiteral("itemSearch"), QStringLiteral("zzz"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->property("text").toString(), QStringLiteral("No results for \u201Czzz\u201D"));
        grab(QStringLiteral("grid-no-results.png"));
        page->setItemQuery(QString());
        QTRY_VERIFY(!empty->isVisible());
        f->addFavorite(items.at(1));
        QVERIFY(run(SectionPagePrivate::_loadPersonalLists(*page)).ok());
        QTRY_VERIFY([&] {
            int shown = 0;
            for (QQuickItem *mark : findAll(QStringLiteral("favouriteMark")))
                shown += mark->isVisible() ? 1 : 0;
            return shown == 1;
        }());
        page->close();
        waitForStack(window);

        QList<IptvItem> channels = sectionItems(MediaKind::live, 2);
        channels[0].channelNumber = QStringLiteral("101");
        channels[0].archiveDays = 3;
        openSection(MediaKind::live, channels);
        QTRY_COMPARE(findAll(QStringLiteral("channelCard")).size(), 2);
        QStringList numbers;
        for (QQuickItem *number : findAll(QStringLiteral("channelNumber"))) {
            if (number->isVisible())
                numbers << number->childItems().constFirst()->property("text").toString();
        }
        QCOMPARE(numbers, QStringList{QStringLiteral("101")});
        int catchUp = 0;
        for (QQuickItem *mark : findAll(QStringLiteral("catchUpMark")))
            catchUp += mark->isVisible() ? 1 : 0;
        QCOMPARE(catchUp, 1);
        grab(QStringLiteral("live-numbers.png"));
    }

    // Both search fields have the text-field look of the whole application.
    void searchFieldsHaveTheFieldLook()
    {
        openSection(MediaKind::movie, sectionItems(MediaKind::movie, 2));
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        // Both fields exist in the movie section. Focusing the second takes the focus from the
        // first, so each is measured unfocused and then focused.
        for (const QString &name : {QStringLiteral("categorySearch"), QStringLiteral("itemSearch")}) {
            QQuickItem *field = find(name);
            QCOMPARE(field->property("radius").toReal(), 16.0);
            QCOMPARE(field->property("border").value<QObject *>()->property("width").toReal(), 1.0);
            field->property("input").value<QQuickItem *>()->forceActiveFocus();
            // Awaited, since the border may take a moment to reach its focused width and colour.
            QTRY_COMPARE(field->property("border").value<QObject *>()->property("width").toReal(), 1.5);
            QTRY_COMPARE(field->property("border").value<QObject *>()->property("color").value<QColor>(),
                         QColor(QStringLiteral("#6419D8")));
        }
    }

    // Names holding markup are drawn as typed on the card, the category row and the header,
    // and the picture the markup names is never asked for.
    void providerMarkupIsDrawnAsTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("channel") << int(MediaKind::live);
        QTest::newRow("movie") << int(MediaKind::movie);
        QTest::newRow("series") << int(MediaKind::series);
    }

    void providerMarkupIsDrawnAsTyped()
    {
        QFETCH(int, kind);
        TestHttpServer server;
        server.route(QStringLiteral("/logo.png"), pngReply());
        const QString name = markedUp(server, QStringLiteral("Name"));
        const QString group = markedUp(server, QStringLiteral("Group"));
        IptvItem item = makeItem(MediaKind(kind), QStringLiteral("1"), name, group);
        item.logoUrl = server.url(QStringLiteral("/logo.png")).toString();
        SectionPage *page = openSection(MediaKind(kind), {item});
        QTRY_COMPARE(focusedRow(), QStringLiteral("ALL"));
        page->selectCategory(group);
        // The card's own picture came from the same server: the view did reach it.
        QTRY_VERIFY(!server.requestsFor(QStringLiteral("/logo.png")).isEmpty());
        QTest::qWait(200);

        const QList<QQuickItem *> shown = textItemsHolding(window->contentItem(), QStringLiteral("<img"));
        QVERIFY2(notPlain(shown).isEmpty(), qPrintable(notPlain(shown).join(QLatin1Char('\n'))));
        QCOMPARE(showing(shown, name), 1);
        QCOMPARE(showing(shown, group), 2);
        QVERIFY(server.requestsFor(kTrackerPath).isEmpty());
    }

    // The same for the series and episode names of the details page.
    void episodeMarkupIsDrawnAsTyped()
    {
        TestHttpServer server;
        const QString show = markedUp(server, QStringLiteral("Show"));
        const QString title = markedUp(server, QStringLiteral("Pilot"));
        const QJsonObject episode{{"id", "101"}, {"title", title}, {"episode_num", 1}};
        const QJsonObject info{{"episodes", QJsonObject{{"1", QJsonArray{episode}}}}};
        server.route(QStringLiteral("/player_api.php"), TestReply::json(QJsonDocument(info).toJson()));
        const IptvProfile profile{server.baseUrl() + QStringLiteral("/"), QStringLiteral("user"), QStringLiteral("pw")};
        auto *details = new SeriesDetailsPage(makeItem(MediaKind::series, "77", show, "Drama", std::nullopt), profile,
                                              f->services);
        [[maybe_unused]] auto shown = f->navigator.push(details);
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeCard"));
        QTest::qWait(200);

        const QList<QQuickItem *> texts = textItemsHolding(window->contentItem(), QStringLiteral("<img"));
        QVERIFY2(notPlain(texts).isEmpty(), qPrintable(notPlain(texts).join(QLatin1Char('\n'))));
        QCOMPARE(showing(texts, show), 1);
        QCOMPARE(showing(texts, QStringLiteral("S01E01 \u00B7 ") + title), 1); // the episode's part first
        QVERIFY(server.requestsFor(kTrackerPath).isEmpty());
    }

    // A poster that never ends is cut at the limit: the card shows its fallback, the
    // connection is closed and nothing more is read for it.
    void endlessPosterIsCutAtTheLimit()
    {
        TestHttpServer server;
        auto made = std::make_shared<qint64>(0);
        TestReply endless;
        endless.headers.emplaceBack("Content-Type", "image/jpeg");
        endless.producer = [made] {
            *made += 64 * 1024;
            return QByteArray(64 * 1024, '\xff');
        };
        server.route(QStringLiteral("/endless.jpg"), endless);
        IptvItem movie = makeItem(MediaKind::movie, QStringLiteral("1"), QStringLiteral("Endless"), QStringLiteral("Drama"));
        movie.logoUrl = server.url(QStringLiteral("/endless.jpg")).toString();
        openSection(MediaKind::movie, {movie});
        QTRY_COMPARE(statusOf(cardImage(QStringLiteral("Endless"))), 3); // Image.Error
        QTRY_COMPARE(server.openConnections(), 0);
        const qint64 atEnd = *made;
        QVERIFY2(atEnd < kImageLimits.maxBytes + 16 * 1024 * 1024, qPrintable(QString::number(atEnd)));
        QTest::qWait(300);
        QCOMPARE(*made, atEnd);
        // The failure is reported once; it is expected here.
        QCOMPARE(WarningLog::lines().size(), 1);
        QVERIFY(WarningLog::lines().constFirst().contains(QStringLiteral("larger than")));
        WarningLog::lines().clear();
    }

    // Six posters that hang do not keep the seventh, from the same host, from being drawn.
    void hangingPostersDoNotHoldBackTheRest()
    {
        TestHttpServer server;
        TestReply hang;
        hang.headDelayMs = 60000;
        server.route(QStringLiteral("/hang.jpg"), hang);
        server.route(QStringLiteral("/poster.png"), pngReply());
        QList<IptvItem> items;
        for (int i = 1; i <= 7; ++i) {
            IptvItem movie = makeItem(MediaKind::movie, QString::number(i), QStringLiteral("Movie %1").arg(i),
                                      QStringLiteral("Drama"));
            movie.logoUrl = i < 7 ? server.url(QStringLiteral("/hang.jpg?%1").arg(i)).toString()
                                  : server.url(QStringLiteral("/poster.png")).toString();
            items << movie;
        }
        openSection(MediaKind::movie, items);
        QTRY_VERIFY(server.requestsFor(QStringLiteral("/hang.jpg")).size() >= 6);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(cardImage(QStringLiteral("Movie 7"))), 1, 3000); // Image.Ready
        for (int i = 1; i < 7; ++i)
            QCOMPARE(statusOf(cardImage(QStringLiteral("Movie %1").arg(i))), 2); // Image.Loading
    }

    // A poster that leaves the screen stops loading: its connection closes.
    void postersLeavingTheScreenAreCancelled()
    {
        TestHttpServer server;
        TestReply hang;
        hang.headDelayMs = 60000;
        server.route(QStringLiteral("/hang.jpg"), hang);
        IptvItem movie = makeItem(MediaKind::movie, QStringLiteral("1"), QStringLiteral("Hanging"), QStringLiteral("Drama"));
        movie.logoUrl = server.url(QStringLiteral("/hang.jpg")).toString();
        SectionPage *page = openSection(MediaKind::movie, {movie});
        QTRY_COMPARE(server.openConnections(), 1);
        page->selectCategory(QStringLiteral("FAVOURITES"));
        QTRY_COMPARE(page->cards()->count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 3000);
    }

    // The engine itself reaches no server: an Image given a web address directly loads nothing.
    void engineHasNoNetworkOfItsOwn()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/raw.png"), pngReply());
        QQmlComponent component(engine.get());
        component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }")
                              .arg(server.url(QStringLiteral("/raw.png")).toString())
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        QTRY_COMPARE(image->property("status").toInt(), 3); // Image.Error
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(WarningLog::lines().size(), 1);
        WarningLog::lines().clear();
    }

    // The address reaches the server as the provider wrote it (escapes, query and all), and
    // the picture is decoded at the card's width, not its own.
    void posterAddressArrivesAsWritten()
    {
        TestHttpServer server;
        QImage big(2000, 3000, QImage::Format_RGB32);
        big.fill(Qt::darkRed);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        big.save(&png, "PNG");
        server.route(QStringLiteral("/logos/a%20b%C3%BC%25.png"), TestReply::text(200, png.data()));
        server.route(QStringLiteral("/junk.png"), TestReply::text(200, "no picture"));
        IptvItem movie = makeItem(MediaKind::movie, QStringLiteral("1"), QStringLiteral("Escaped"), QStringLiteral("Drama"));
        const QString target = QStringLiteral("/logos/a%20b%C3%BC%25.png?size=big&x=%2F+y");
        movie.logoUrl = server.baseUrl() + target;
        IptvItem junk = makeItem(MediaKind::movie, QStringLiteral("2"), QStringLiteral("Junk"), QStringLiteral("Drama"));
        junk.logoUrl = server.url(QStringLiteral("/junk.png")).toString();
        openSection(MediaKind::movie, {movie, junk});
        QTRY_COMPARE(statusOf(cardImage(QStringLiteral("Escaped"))), 1); // Image.Ready
        const QList<RecordedRequest> asked = server.requestsFor(QStringLiteral("/logos/a%20b%C3%BC%25.png"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.constFirst().target, target.toUtf8());
        // Decoded no larger than shown: a poster comes cut to its card.
        QQuickItem *image = cardImage(QStringLiteral("Escaped"));
        const QSize decoded(qRound(image->implicitWidth()), qRound(image->implicitHeight()));
        QCOMPARE(decoded, QSize(qCeil(image->width()), qCeil(image->height())));
        // A body that is no picture fails like a failed download.
        QTRY_COMPARE(statusOf(cardImage(QStringLiteral("Junk"))), 3); // Image.Error
        QCOMPARE(WarningLog::lines().size(), 1);
        QVERIFY(WarningLog::lines().constFirst().contains(QStringLiteral("junk.png")));
        WarningLog::lines().clear();
    }

    // A rounded poster is the middle of the picture scaled to cover the asked size, with clear
    // corners; the plain form still fits the picture into the size, keeping its shape.
    void posterIsCutToTheCardWithRoundCorners()
    {
        TestHttpServer server;
        QImage wide(400, 200, QImage::Format_RGB32);
        wide.fill(Qt::green);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 100; ++x) {
                wide.setPixel(x, y, qRgb(255, 0, 0));
                wide.setPixel(399 - x, y, qRgb(0, 0, 255));
            }
        }
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        wide.save(&png, "PNG");
        server.route(QStringLiteral("/wide.png"), TestReply::text(200, png.data()));
        ProviderImages provider(cacheDirPath() + QStringLiteral("/cut"), kImageLimits);
        const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(server.url(QStringLiteral("/wide.png")).toString()));
        const auto picture = [&](const QString &id, QSize size) {
            std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
            QSignalSpy done(response.get(), &QQuickImageResponse::finished);
            [&] { QVERIFY(done.wait(5000)); }();
            if (!response->errorString().isEmpty())
                return QImage();
            std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
            return texture ? texture->image() : QImage();
        };

        const QImage cut = picture(QStringLiteral("rounded/14/") + encoded, QSize(100, 150));
        QCOMPARE(cut.size(), QSize(100, 150));
        for (const QPoint inside : {QPoint(50, 75), QPoint(50, 0), QPoint(0, 75), QPoint(99, 75), QPoint(50, 149)})
            QCOMPARE(cut.pixel(inside), qRgb(0, 255, 0));
        for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 149), QPoint(99, 149)})
            QCOMPARE(qAlpha(cut.pixel(corner)), 0);

        // The card's shade darkens the bottom, and its outline runs along the edge.
        const QImage shaded = picture(QStringLiteral("rounded/14,40,2,ff0000ff/") + encoded, QSize(100, 150));
        QCOMPARE(shaded.size(), QSize(100, 150));
        QCOMPARE(shaded.pixel(50, 75), qRgb(0, 255, 0));
        QVERIFY(qGreen(shaded.pixel(50, 145)) < 120 && qGreen(shaded.pixel(50, 112)) > 200);
        for (const QPoint edge : {QPoint(0, 75), QPoint(99, 75), QPoint(50, 0)})
            QVERIFY2(qBlue(shaded.pixel(edge)) > 200 && qGreen(shaded.pixel(edge)) < 60, qPrintable(QString::number(shaded.pixel(edge), 16)));
        QCOMPARE(qAlpha(shaded.pixel(0, 0)), 0);

        const QImage fitted = picture(encoded, QSize(100, 150));
        QCOMPARE(fitted.size(), QSize(100, 50));
        QCOMPARE(fitted.pixel(0, 25), qRgb(255, 0, 0));
    }

    // The glow pictures: opaque inside the reach, fading to nothing at the edges, the same on
    // every side, in the colour asked (premultiplied), and no picture for an address that does
    // not parse or asks too much.
    void glowPicturesFadeFromTheMiddle()
    {
        const QImage glow = GlowImages::render(QStringLiteral("40x30/10/0/255,0,0,128"));
        QCOMPARE(glow.size(), QSize(40, 30));
        QCOMPARE(glow.pixel(20, 15), qRgba(128, 0, 0, 128));
        QCOMPARE(glow.pixel(10, 10), qRgba(128, 0, 0, 128));
        QVERIFY(qAlpha(glow.pixel(0, 0)) == 0 && qAlpha(glow.pixel(0, 15)) < 3);
        for (int x = 1; x <= 10; ++x) {
            QVERIFY(qAlpha(glow.pixel(x, 15)) >= qAlpha(glow.pixel(x - 1, 15)));
            QCOMPARE(glow.pixel(x, 15), glow.pixel(39 - x, 15));
            QCOMPARE(glow.pixel(20, x), glow.pixel(20, 29 - x));
        }
        QVERIFY(qAlpha(glow.pixel(5, 15)) > 0 && qAlpha(glow.pixel(5, 15)) < 128);
        // A spread strengthens the glow near the edge.
        const QImage spread = GlowImages::render(QStringLiteral("40x30/10/0.1/255,0,0,128"));
        QVERIFY(qAlpha(spread.pixel(5, 15)) > qAlpha(glow.pixel(5, 15)));
        // A piece is that part of the whole.
        const QImage piece = GlowImages::render(QStringLiteral("40x30/10/0/255,0,0,128/3,4,10,2"));
        QCOMPARE(piece, glow.copy(3, 4, 10, 2));

        for (const char *bad : {"", "40x30/10/0", "40x30/10/0/255,0,0", "0x30/10/0/0,0,0,255", "4000x30/10/0/0,0,0,255",
                                "40x30/10/0.5/0,0,0,255", "40x30/-1/0/0,0,0,255", "40x30/10/0/0,0,0,256", "40x30/ten/0/0,0,0,1",
                                "40y30/10/0/0,0,0,1", "40x30/10/0/0,0,0,1/0,0,41,1", "40x30/10/0/0,0,0,1/0,0,0,1",
                                "40x30/10/0/0,0,0,1/0,0,1"})
            QVERIFY2(GlowImages::render(QLatin1String(bad)).isNull(), bad);
    }
};

// The class is declared in this source file, so its generated meta-object code has to be included
// at the end for the test slots to be found.
QTEST_MAIN(TestBrowseViews)
#include "tst_browse_views.moc"
