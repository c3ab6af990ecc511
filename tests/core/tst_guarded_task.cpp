// Tasks started from invokables and slots and not awaited: what they throw reaches the handler,
// and nothing runs for an owner that is gone.
#include "core/errors.h"
#include "core/guarded_task.h"

#include <QCoroTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace tiravond;

namespace {

// Which exception thrower raises and when: failureAtOnce throws while startGuarded is still being
// called, the others from the event loop after a wait.
enum class Throw { failureAtOnce, failureAfterWait, standardAfterWait, nonStandardAfterWait };

// Throws as told; sets `reached` just before, so a test knows the task has run to its end.
QCoro::Task<int> thrower(Throw how, bool *reached)
{
    // The wait suspends the task, so the caller goes on and can destroy the owner before the
    // throw; without it the task runs straight through.
    if (how != Throw::failureAtOnce)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    *reached = true;
    switch (how) {
    case Throw::failureAtOnce:
    case Throw::failureAfterWait:
        throw Failure(QStringLiteral("the store is gone"));
    case Throw::standardAfterWait:
        throw std::out_of_range("row 7");
    case Throw::nonStandardAfterWait:
        // An int has no what(), so the handler must be given a std::exception made for it, with
        // the text "an exception of unknown type".
        throw 42;
    }
    // The four enumerators all throw above, so control does not get here.
    co_return 0;
}

QCoro::Task<int> answerAfterWait(bool *reached)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    *reached = true;
    co_return 42;
}

} // namespace

Q_DECLARE_METATYPE(Throw)

class TestGuardedTask : public QObject {
    Q_OBJECT
private slots:
    void escapedExceptionReachesHandler_data()
    {
        QTest::addColumn<Throw>("how");
        QTest::addColumn<QString>("what");
        QTest::newRow("failure before any wait") << Throw::failureAtOnce << QStringLiteral("the store is gone");
        QTest::newRow("failure after a wait") << Throw::failureAfterWait << QStringLiteral("the store is gone");
        QTest::newRow("standard exception") << Throw::standardAfterWait << QStringLiteral("row 7");
        QTest::newRow("not a std::exception")
            << Throw::nonStandardAfterWait << QStringLiteral("an exception of unknown type");
    }
    void escapedExceptionReachesHandler()
    {
        QFETCH(Throw, how);
        QFETCH(QString, what);
        QObject context;
        bool reached = false;
        std::optional<QString> reported;
        bool done = false;
        startGuarded(
            thrower(how, &reached), &context,
            [&](const std::exception &error) { reported = QString::fromUtf8(error.what()); },
            [&](int) { done = true; });
        // Turns the event loop until the handler has run; the rows that wait need it for their
        // timer to fire.
        QTRY_VERIFY(reported.has_value());
        QCOMPARE(*reported, what);
        // reached shows that the exception came from the task's own end, and done must stay false
        // because a failed task has no value to continue with.
        QVERIFY(reached && !done);
    }

    // The handler may refer to its owner, so it is not called once the owner is gone; a fault
    // still shows, as a warning, while a Failure was an outcome for the owner alone.
    void ownerGoneBeforeFailure_data()
    {
        QTest::addColumn<Throw>("how");
        QTest::addColumn<QString>("warning");
        QTest::newRow("failure") << Throw::failureAfterWait << QString();
        QTest::newRow("standard exception")
            << Throw::standardAfterWait << QStringLiteral("A task failed after its owner was gone: row 7");
    }
    void ownerGoneBeforeFailure()
    {
        QFETCH(Throw, how);
        QFETCH(QString, warning);
        auto context = std::make_unique<QObject>();
        bool reached = false;
        bool reported = false;
        startGuarded(thrower(how, &reached), context.get(), [&](const std::exception &) { reported = true; });
        // The task is still asleep here, since nothing has turned the event loop since it started,
        // so the owner is gone before the throw.
        context.reset();
        // Set before the loop turns: ignoreMessage fails the test if the expected warning does not
        // come, failOnWarning if a warning does.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTRY_VERIFY(reached);
        // reached is set just before the throw, so one more turn lets a queued report arrive
        // before its absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(!reported);
    }

    void continuationRunsWhileOwnerLives_data()
    {
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("owner alive") << false;
        QTest::newRow("owner gone") << true;
    }
    void continuationRunsWhileOwnerLives()
    {
        QFETCH(bool, ownerGone);
        auto context = std::make_unique<QObject>();
        bool reached = false;
        std::optional<int> value;
        // QFAIL inside the lambda marks the test as failed but returns from the lambda alone.
        startGuarded(
            answerAfterWait(&reached), context.get(), [](const std::exception &) { QFAIL("reported a success"); },
            [&](int answer) { value = answer; });
        if (ownerGone)
            context.reset();
        QTRY_VERIFY(reached);
        QCoreApplication::processEvents();
        // 42 must arrive if the owner lived and nothing if it was destroyed during the wait,
        // though the task itself runs to its end in both rows.
        QCOMPARE(value, ownerGone ? std::nullopt : std::optional<int>(42));
    }

    // What the continuation throws is reported like the task's own failure.
    void continuationFailureReported()
    {
        QObject context;
        bool reached = false;
        QString reported;
        // The task succeeds here; the exception starts in the continuation and goes to the handler
        // given beside it.
        startGuarded(
            answerAfterWait(&reached), &context,
            [&](const std::exception &error) { reported = QString::fromUtf8(error.what()); },
            [](int) { throw std::logic_error("continuation broke"); });
        QTRY_COMPARE(reported, QStringLiteral("continuation broke"));
    }

    // The program's own failures are what a task may leave to this handler on purpose; any
    // other exception is a fault and is warned about.
    void ignoreFailureWarnsOnlyOfFaults_data()
    {
        QTest::addColumn<Throw>("how");
        QTest::addColumn<QString>("warning");
        QTest::newRow("failure") << Throw::failureAfterWait << QString();
        QTest::newRow("standard exception") << Throw::standardAfterWait << QStringLiteral("Seeking failed: row 7");
        QTest::newRow("not a std::exception")
            << Throw::nonStandardAfterWait << QStringLiteral("Seeking failed: an exception of unknown type");
    }
    void ignoreFailureWarnsOnlyOfFaults()
    {
        QFETCH(Throw, how);
        QFETCH(QString, warning);
        QObject context;
        bool reached = false;
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // ignoreFailure makes a handler whose text heads the warning: "Seeking" and "row 7" give
        // "Seeking failed: row 7". A Failure must produce no warning.
        startGuarded(thrower(how, &reached), &context, ignoreFailure("Seeking"));
        QTRY_VERIFY(reached);
        QCoreApplication::processEvents();
    }

    void warningHandlerNamesOperation()
    {
        QObject context;
        bool reached = false;
        QTest::ignoreMessage(QtWarningMsg, "Loading the guide failed: the store is gone");
        startGuarded(thrower(Throw::failureAtOnce, &reached), &context, warnOnError("Loading the guide"));
        // No turn of the event loop is needed, as failureAtOnce throws during startGuarded.
        // warnOnError, unlike ignoreFailure, warns about a Failure too.
        QVERIFY(reached);
    }
};

// The tests need an event loop for their timers but no window system, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestGuardedTask)
#include "tst_guarded_task.moc"
