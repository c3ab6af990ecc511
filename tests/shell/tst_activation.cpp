/*
 * Checks which key events press the focused control, and that the two routes to its action, the
 * focus handler and the shortcut table, each take the right ones. One data table lists events with
 * the answer expected from both routes, and a single test sends every event through the key
 * predicate, the handler and the bindings. Another test examines the shortcut table alone. The
 * actions are lambdas that count their runs, so an action run twice or not at all shows up as a
 * wrong number.
 */
#include "shell/activation_p.h"

#include <QtTest>

using namespace tiravond;

class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("activates"); // through the focus handler
        QTest::addColumn<bool>("shortcut");  // through the shortcut table
        const int press = QEvent::KeyPress;
        const int release = QEvent::KeyRelease;
        QTest::newRow("Select") << press << int(Qt::Key_Select) << 0 << false << true << true;
        QTest::newRow("Enter") << press << int(Qt::Key_Return) << 0 << false << true << true;
        // The keypad's Enter arrives with KeypadModifier set, so a binding has to match in spite
        // of it, although Control or Shift rules a match out.
        QTest::newRow("numeric Enter") << press << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true << true;
        QTest::newRow("Space") << press << int(Qt::Key_Space) << 0 << false << true << true;
        QTest::newRow("Enter repeat") << press << int(Qt::Key_Return) << 0 << true << true << true;
        QTest::newRow("Enter key-up") << release << int(Qt::Key_Return) << 0 << false << false << false;
        // With Control or Shift held the routes part: the focus handler still activates, but no
        // binding matches.
        QTest::newRow("Control+Enter") << press << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << true << false;
        QTest::newRow("Shift+Space") << press << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << true << false;
        QTest::newRow("letter") << press << int(Qt::Key_A) << 0 << false << false << false;
        QTest::newRow("arrow") << press << int(Qt::Key_Down) << 0 << false << false << false;
        QTest::newRow("Escape") << press << int(Qt::Key_Escape) << 0 << false << false << false;
        QTest::newRow("Tab") << press << int(Qt::Key_Tab) << 0 << false << false << false;
    }

    void keys()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, activates);
        QFETCH(bool, shortcut);
        QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);

        QCOMPARE(_isActivateKey(event), activates);

        int runs = 0;
        const Action action = [&runs] { ++runs; };
        QCOMPARE(_activateOnKey(event, action), activates);
        QCOMPARE(runs, activates ? 1 : 0);
        // Qt creates events accepted, so false for a letter means the handler cleared the flag and
        // did not just leave it alone.
        QCOMPARE(event.isAccepted(), activates);

        // Without an action nothing is handled and the event passes on.
        QKeyEvent again(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        QVERIFY(!_activateOnKey(again, Action()));
        QVERIFY(!again.isAccepted());

        int matches = 0;
        for (const ActivationShortcut &binding : _activationShortcuts(action))
            matches += binding.matches(event) ? 1 : 0;
        // Counting on past the first match also catches overlap: two bindings for one event would
        // give 2.
        QCOMPARE(matches, shortcut ? 1 : 0);
    }

    void shortcutTable()
    {
        QVERIFY(_activationShortcuts(Action()).isEmpty());
        int runs = 0;
        const QList<ActivationShortcut> table = _activationShortcuts([&runs] { ++runs; });
        QList<Qt::Key> keys;
        for (const ActivationShortcut &binding : table) {
            keys << binding.key;
            binding.action();
        }
        QCOMPARE(keys, (QList<Qt::Key>{Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}));
        QCOMPARE(runs, 4);
    }
};

QTEST_GUILESS_MAIN(TestActivation)
#include "tst_activation.moc"
