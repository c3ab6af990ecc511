// The section pages in a window, offscreen, driven with keys. Any QML warning fails.
#include "app/home_screen.h"
#include "browse/browse_services.h"
#include "browse/image_cache.h"
#include "browse/section_page.h"

#include "browse_fixture.h"
#include "support/test_http_server.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;
using namespace tiravond::test;

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

const IptvProfile kProfile{QStringLiteral("http://p.test/"), QStringLiteral("user"), QStringLiteral("secret")};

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
    std::unique_ptr<ImageCacheFactory> images;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QString cacheDirPath() const { return cacheDir->path(); }
    QQuickItem *focused() const { return window->activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    // The category row holding the focus, by its name.
    QString focusedRow() const { return focused() ? focused()->property("name").toString() : QString(); }

    // Items by object name, through the visual tree (delegates and loaded pages included).
    QList<QQuickItem *> findAll(const QString &name) const
    {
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
    QQuickItem *find(const QString &name) const
    {
        const QList<QQuickItem *> found = findAll(name);
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    SectionPage *openSection(MediaKind kind, const QList<IptvItem> &items)
    {
        auto *host = new RefreshableContentPage(kind, catalogOf(kind, items), kProfile, f->services);
        auto *page = qobject_cast<SectionPage *>(host->section());
        [[maybe_unused]] auto shown = f->navigator.push(host);
        return page;
    }

    void grab(const QString &name)
    {
        const QString dir = qEnvironmentVariable("TIRAVOND_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(600); // let the transition, images and focus animations settle
        QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name));
    }

private slots:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(collectWarnings);
        cacheDir = std::make_unique<QTemporaryDir>();
        // The recording player's view: an empty page.
        QFile view(cacheDirPath() + QStringLiteral("/FakePlayer.qml"));
        QVERIFY(view.open(QIODevice::WriteOnly));
        view.write("import QtQuick\nFocusScope { property var vm }\n");
    }

    void init()
    {
        g_warnings.clear();
        f = std::make_unique<BrowseFixture>();
        f->playerView = QUrl::fromLocalFile(cacheDirPath() + QStringLiteral("/FakePlayer.qml"));
        Navigator::setQmlInstance(&f->navigator);
        images = std::make_unique<ImageCacheFactory>(cacheDir->path());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->setNetworkAccessManagerFactory(images.get());
        engine->load(QUrl(QStringLiteral("qrc:/Tiravond/App/Main.qml")));
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        f->navigator.attachWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        engine.reset();
        f.reset();
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
    }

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

        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("channelCard"));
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
                if (card->isVisible())
                    names << card->property("name").toString();
            }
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
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY(g_warnings.constFirst().contains(QStringLiteral("logo.png")));
        g_warnings.clear();
    }
};

QTEST_MAIN(TestBrowseViews)
#include "tst_browse_views.moc"
