/*
 * Runs the navigator through its three jobs: keeping a stack of screens, showing a message for a
 * limited time and letting the user pick from a sheet. Pushing a screen and opening a sheet can be
 * awaited until the screen closes or the sheet is answered, so small coroutines wait for them and
 * record the outcome in a local variable. The stack changes at once, while deletion and resumed
 * coroutines may need the event loop, hence plain checks for the former and QTRY checks for the
 * latter.
 */
#include "shell/navigator.h"

#include "support/test_util.h"

#include <QCoroTimer>
#include <QtTest>

#include <chrono>
#include <stdexcept>

using namespace tiravond;
using namespace tiravond::test;

namespace {
class Probe : public Screen {
public:
    explicit Probe(QString name) : Screen(QUrl(QStringLiteral("qrc:/probe.qml"))) { setObjectName(name); }
    int firstFrames = 0;

protected:
    void afterFirstFrame() override { ++firstFrames; }
};

// Lists the stack from the bottom up, so pushing b onto a gives a, b.
QStringList names(const Navigator &navigator)
{
    QStringList result;
    for (Screen *screen : navigator.stack())
        result << screen->objectName();
    return result;
}
} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void stackOperations()
    {
        Navigator navigator(nullptr);
        navigator.setDisposeDelay(Navigator::Millis(0));
        QSignalSpy replaced(&navigator, &Navigator::screenReplaced);
        QSignalSpy removed(&navigator, &Navigator::screensRemoved);

        auto *a = new Probe(QStringLiteral("a"));
        navigator.clearAndShow(a);
        QVERIFY(a->isShown() && a->isTopmost());

        auto *b = new Probe(QStringLiteral("b"));
        bool bClosed = false;
        // The coroutine gets everything as parameters, which are copied into its frame; captures
        // would stay in the lambda object and be lost if that went first.
        auto waiter = [](Navigator *n, Screen *s, bool *flag) -> QCoro::Task<void> {
            co_await n->push(s);
            *flag = true;
        };
        // A QCoro task starts at once and goes on when the returned Task is dropped, so b is
        // already on the stack here while the coroutine waits in push.
        waiter(&navigator, b, &bClosed);
        QCOMPARE(names(navigator), (QStringList{"a", "b"}));
        QVERIFY(!a->isTopmost() && b->isTopmost());
        QVERIFY(!bClosed);

        auto *c = new Probe(QStringLiteral("c"));
        navigator.push(c);
        // Replacing b also removes what lies above it.
        QPointer<Screen> cGuard(c);
        auto *d = new Probe(QStringLiteral("d"));
        QVERIFY(navigator.replace(b, d));
        QCOMPARE(names(navigator), (QStringList{"a", "d"}));
        QCOMPARE(replaced.last().at(0).toInt(), 1);
        // c has left the stack but must still exist here: its deletion waits for the event loop,
        // which has not run since replace.
        QVERIFY(!cGuard->isShown());
        QTRY_VERIFY(bClosed); // the push completes when its screen closes

        // A screen no longer shown cannot replace itself; the new screen is discarded.
        Probe notShown(QStringLiteral("x"));
        QPointer<Screen> stray(new Probe(QStringLiteral("stray")));
        QVERIFY(!navigator.replace(&notShown, stray.data()));
        // The navigator takes the new screen over even when it refuses it, and deletes it before
        // returning, so a caller must not touch it after a false result.
        QVERIFY(!stray);
        QTRY_VERIFY(!cGuard); // removed screens are deleted afterwards

        navigator.pop();
        QCOMPARE(names(navigator), QStringList{"a"});
        QCOMPARE(removed.last().at(0).toInt(), 1);
        navigator.pop(); // never empties the window
        QCOMPARE(navigator.depth(), 1);

        navigator.push(new Probe(QStringLiteral("e")));
        auto *f = new Probe(QStringLiteral("f"));
        navigator.clearAndShow(f);
        QCOMPARE(names(navigator), QStringList{"f"});
        QVERIFY(!a->isShown());
        QTRY_COMPARE(f->firstFrames, 1);
    }

    void messages()
    {
        Navigator navigator(nullptr);
        navigator.setMessageDuration(Navigator::Millis(30));
        QCOMPARE(Navigator::kMessageDuration, Navigator::Millis(4000));
        QSignalSpy shown(&navigator, &Navigator::messageShown);
        navigator.showMessage(QStringLiteral("one"));
        QVERIFY(navigator.messageVisible());
        navigator.showMessage(QStringLiteral("two"));
        QCOMPARE(navigator.message(), QStringLiteral("two"));
        // Replacing a message that is still visible announces the new one too, so two calls give
        // two signals.
        QCOMPARE(shown.size(), 2);
        QTRY_VERIFY(!navigator.messageVisible());
    }

    // A screen's action whose coroutine fails in a way the screen has no text for: the bar
    // says so while the screen is shown, and the warning names the action either way.
    void unhandledFailureOfAnAction_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("screen shown") << true;
        QTest::newRow("screen closed meanwhile") << false;
    }
    void unhandledFailureOfAnAction()
    {
        QFETCH(bool, shown);
        Navigator navigator(nullptr);
        navigator.setDisposeDelay(Navigator::Millis(0));
        auto *base = new Probe(QStringLiteral("base"));
        navigator.clearAndShow(base);
        auto *screen = new Probe(QStringLiteral("action"));
        [[maybe_unused]] auto pushed = navigator.push(screen);
        QSignalSpy messages(&navigator, &Navigator::messageShown);
        auto failing = []() -> QCoro::Task<void> {
            // The sleep suspends the coroutine, so the exception comes only after the test has had
            // the chance to pop the screen.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::out_of_range("row 7");
        };
        // base stays on the stack in both rows, while the report is tied to the screen that one
        // row pops; with no dispose delay that screen may be deleted before the failure arrives.
        startGuarded(failing(), base, reportOnScreen(screen, "Opening a card"));
        if (!shown)
            navigator.pop();
        // This also demands the warning: Qt Test fails the function if the exact text never
        // appears. It has to be set before the wait in which the coroutine throws.
        QTest::ignoreMessage(QtWarningMsg, "Opening a card failed: row 7");
        // A fixed wait is needed because the closed row expects no message, which leaves nothing
        // to poll for.
        QTest::qWait(20);
        QCOMPARE(messages.size(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(navigator.message(), QString::fromUtf8(kActionFailed));
    }

    void sheets()
    {
        Navigator navigator(nullptr);
        QList<SheetEntry> entries{SheetEntry{QStringLiteral("logout"), QStringLiteral("Logout"), QStringLiteral("sub")}};
        // -2 means no answer yet, distinct from -1 for a dismissed sheet and from 0, the index of
        // the only entry.
        int first = -2;
        int second = -2;
        auto open = [](Navigator *n, QList<SheetEntry> e, int *out) -> QCoro::Task<void> {
            *out = co_await n->showSheet(std::move(e));
        };
        open(&navigator, entries, &first);
        QVERIFY(navigator.sheetOpen());
        open(&navigator, entries, &second); // a new sheet dismisses the open one
        QTRY_COMPARE(first, -1);
        navigator.chooseSheetEntry(5); // out of range: dismissed
        QTRY_COMPARE(second, -1);
        QVERIFY(!navigator.sheetOpen());
        // first still holds -1 from the dismissal, so the 0 below can only come from this sheet.
        open(&navigator, entries, &first);
        navigator.chooseSheetEntry(0);
        QTRY_COMPARE(first, 0);
    }
};

QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
