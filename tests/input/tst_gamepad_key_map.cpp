/*
 * Plays scripted pad sessions into a GamepadKeyMap and compares the key strokes that come out with
 * a written list. Each row of strokes_data() pairs a script, built with the small step helpers,
 * with its expected strokes; strokes() passes the steps in order to the map and gathers what it
 * returns. Time is just a number in each step, so nothing sleeps and a deadline can be tried one
 * millisecond early. repeatFlag() compares the stroke values themselves instead of their text.
 */
#include "input/gamepad_key_map.h"

#include <QtTest>

using namespace tiravond;
using namespace std::chrono_literals;

namespace {

// One input at a time of a scripted session: what happened, to which pad, at which moment.
struct Step {
    // Tick is time passing with no pad event; the scripts need it to bring out repeats.
    enum Kind { Button, Axis, Tick, Unplug };
    Kind kind;
    int at; // ms
    int pad = 1;
    PadButton button = PadButton::A;
    bool down = false;
    PadAxis axis = PadAxis::LeftX;
    int value = 0;
};

// These helpers fill Step by position, so its field order matters: swapping at and pad would still
// compile and turn a time into a pad number.
Step down(PadButton b, int at, int pad = 1) { return {Step::Button, at, pad, b, true}; }
Step up(PadButton b, int at, int pad = 1) { return {Step::Button, at, pad, b, false}; }
// PadButton::A and false only fill the places before axis and value; an Axis step does not use
// them.
Step stick(PadAxis a, int value, int at, int pad = 1) { return {Step::Axis, at, pad, PadButton::A, false, a, value}; }
Step tick(int at) { return {Step::Tick, at}; }
Step unplug(int pad, int at) { return {Step::Unplug, at, pad}; }

} // namespace

// Lets QtTest keep a script in a data column. It must stand at global scope, after Step is
// complete.
Q_DECLARE_METATYPE(QList<Step>)

class TestGamepadKeyMap : public QObject {
    Q_OBJECT
private slots:
    // Each script runs with a 400 ms repeat delay and 80 ms interval; the strokes are written
    // "+Key" (press), "*Key" (repeat), "-Key" (release).
    void strokes_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QStringList>("strokes");
        using B = PadButton;
        // X and Y are the stick's axes here; the pad's button of that name is B::Y.
        const auto X = PadAxis::LeftX;
        const auto Y = PadAxis::LeftY;

        QTest::newRow("A is Enter, once however long it is held")
            << QList<Step>{down(B::A, 0), tick(400), tick(2000), up(B::A, 2100)} << QStringList{"+Return", "-Return"};
        QTest::newRow("B and Back are Escape")
            << QList<Step>{down(B::B, 0), up(B::B, 50), down(B::Back, 100), up(B::Back, 150)}
            << QStringList{"+Esc", "-Esc", "+Esc", "-Esc"};
        QTest::newRow("Start is play/pause")
            << QList<Step>{down(B::Start, 0), tick(900), up(B::Start, 1000)}
            << QStringList{"+Toggle Media Play/Pause", "-Toggle Media Play/Pause"};
        QTest::newRow("Y is the time key, back to live, once")
            << QList<Step>{down(B::Y, 0), tick(900), up(B::Y, 1000)} << QStringList{"+Time", "-Time"};
        QTest::newRow("shoulders seek and repeat")
            << QList<Step>{down(B::LeftShoulder, 0), tick(400), up(B::LeftShoulder, 450), down(B::RightShoulder, 500),
                           up(B::RightShoulder, 550)}
            << QStringList{"+Media Rewind", "*Media Rewind", "-Media Rewind", "+Media Fast Forward",
                           "-Media Fast Forward"};
        // The first repeat is due at 0 + 400 and the next ones at 480 and 560, so the ticks at 399
        // and 479 must stay silent.
        QTest::newRow("held D-pad repeats after the delay, then at the interval")
            << QList<Step>{down(B::DpadDown, 0), tick(399), tick(400), tick(479), tick(480), tick(560),
                           up(B::DpadDown, 600), tick(2000)}
            << QStringList{"+Down", "*Down", "*Down", "*Down", "-Down"};
        // After the late tick at 1000 the next repeat is due at 1000 + 80, not at the missed 480,
        // 560 and so on.
        QTest::newRow("a late tick repeats once, not in a burst")
            << QList<Step>{down(B::DpadLeft, 0), tick(1000), tick(1079), tick(1080)}
            << QStringList{"+Left", "*Left", "*Left"};
        // Right takes over the repeat at 100 and is due at 500. The tick at 450 is past Up's own
        // deadline of 400, so it would show an Up that still repeated.
        QTest::newRow("only the arrow pressed last repeats; the earlier does not resume")
            << QList<Step>{down(B::DpadUp, 0), down(B::DpadRight, 100), tick(450), tick(500), up(B::DpadRight, 550),
                           tick(2000), up(B::DpadUp, 2100)}
            << QStringList{"+Up", "+Right", "*Right", "-Right", "-Up"};
        QTest::newRow("stick inside the dead zone sends nothing")
            << QList<Step>{stick(X, kStickPress - 1, 0), stick(Y, -(kStickPress - 1), 10), tick(1000)} << QStringList{};
        // Both thresholds are inclusive: kStickPress itself presses, kStickRelease itself still
        // holds, and one less lets go. The gap keeps a trembling stick from pressing again and
        // again.
        QTest::newRow("stick engages past the press threshold, holds down to the release threshold")
            << QList<Step>{stick(X, kStickPress, 0), stick(X, kStickRelease, 100), stick(X, kStickRelease - 1, 200)}
            << QStringList{"+Right", "-Right"};
        QTest::newRow("stick up and down follow the Y axis (down is positive)")
            << QList<Step>{stick(Y, -32768, 0), stick(Y, 0, 50), stick(Y, 32767, 100), stick(Y, 0, 150)}
            << QStringList{"+Up", "-Up", "+Down", "-Down"};
        QTest::newRow("held stick repeats")
            << QList<Step>{stick(X, -30000, 0), tick(400), tick(480), stick(X, 0, 500)}
            << QStringList{"+Left", "*Left", "*Left", "-Left"};
        // Y ends up ahead of X by 24000 - 21000 = 3000, which is still too little to take the
        // arrow from Right.
        QTest::newRow("a diagonal does not flip between two arrows")
            << QList<Step>{stick(X, 23000, 0), stick(Y, 22000, 10), stick(Y, 23500, 20), stick(X, 21000, 30),
                           stick(Y, 24000, 40)}
            << QStringList{"+Right"};
        // Equal axes keep Right; a lead of 30000 - 8000 = 22000 turns to Down. The old arrow is
        // released before the new one is pressed, and the script ends with Down still held.
        QTest::newRow("turning the stick past the margin changes the arrow")
            << QList<Step>{stick(X, 30000, 0), stick(Y, 30000, 10), stick(X, 8000, 20)}
            << QStringList{"+Right", "-Right", "+Down"};
        QTest::newRow("D-pad and stick on one arrow press it once; the last to let go releases it")
            << QList<Step>{down(B::DpadRight, 0), stick(X, 30000, 10), up(B::DpadRight, 20), stick(X, 0, 30)}
            << QStringList{"+Right", "-Right"};
        QTest::newRow("two pads on one key press it once")
            << QList<Step>{down(B::A, 0, 1), down(B::A, 10, 2), up(B::A, 20, 1), up(B::A, 30, 2)}
            << QStringList{"+Return", "-Return"};
        // A pad's button is held or not, never counted: the up at 20 already releases the key and
        // the one at 30 finds nothing to release.
        QTest::newRow("a second button-down without its up is no second press")
            << QList<Step>{down(B::A, 0), down(B::A, 10), up(B::A, 20), up(B::A, 30)}
            << QStringList{"+Return", "-Return"};
        // The releases are expected in the order of the presses, and the tick at 1000 would show a
        // repeat left running.
        QTest::newRow("unplugging releases what the pad held and stops the repeat")
            << QList<Step>{down(B::A, 0), stick(Y, 30000, 10), unplug(1, 100), tick(1000)}
            << QStringList{"+Return", "+Down", "-Return", "-Down"};
        // Pad 1 still holds Up, so the unplug releases Escape alone, and the tick at 500 shows
        // that Up goes on repeating.
        QTest::newRow("unplugging one pad leaves the other's keys held")
            << QList<Step>{down(B::DpadUp, 0, 1), down(B::DpadUp, 10, 2), down(B::B, 20, 2), unplug(2, 30), tick(500),
                           up(B::DpadUp, 600, 1)}
            << QStringList{"+Up", "+Esc", "-Esc", "*Up", "-Up"};
        QTest::newRow("unplugging a pad never seen sends nothing") << QList<Step>{unplug(7, 0)} << QStringList{};
    }

    void strokes()
    {
        QFETCH(QList<Step>, script);
        QFETCH(QStringList, strokes);
        // A new map for each row, so no held key or running repeat leaks into the next script.
        GamepadKeyMap map(RepeatTiming{400ms, 80ms});
        QStringList sent;
        for (const Step &step : script) {
            const std::chrono::milliseconds at(step.at);
            std::vector<KeyStroke> out;
            switch (step.kind) {
            case Step::Button:
                out = map.button(step.pad, step.button, step.down, at);
                break;
            case Step::Axis:
                out = map.axis(step.pad, step.axis, step.value, at);
                break;
            case Step::Tick:
                out = map.tick(at);
                break;
            case Step::Unplug:
                out = map.removePad(step.pad);
                // Removal takes no time, so the moment written in an Unplug step only helps the
                // reader.
                break;
            }
            for (const KeyStroke &stroke : out)
                sent << stroke.toString();
        }
        // Compares the whole list, so a surplus stroke or a wrong order fails as well as a missing
        // one.
        QCOMPARE(sent, strokes);
    }

    // The strokes carry exactly what a keyboard's key event would: the autorepeat flag on
    // repeats only.
    void repeatFlag()
    {
        GamepadKeyMap map(RepeatTiming{100ms, 10ms});
        const auto press = map.button(1, PadButton::DpadLeft, true, 0ms);
        const auto repeat = map.tick(100ms);
        // 105 lies before the next repeat, due at 100 + 10 = 110, so this release meets a repeat
        // that is still running.
        const auto release = map.button(1, PadButton::DpadLeft, false, 105ms);
        QCOMPARE(press, (std::vector<KeyStroke>{{KeyStroke::Press, Qt::Key_Left, false}}));
        QCOMPARE(repeat, (std::vector<KeyStroke>{{KeyStroke::Press, Qt::Key_Left, true}}));
        QCOMPARE(release, (std::vector<KeyStroke>{{KeyStroke::Release, Qt::Key_Left, false}}));
        // With the only arrow up, no repeat may stay armed.
        QVERIFY(!map.repeating());
    }
};

// A core application is enough: the map is called directly, with no window or focus.
QTEST_GUILESS_MAIN(TestGamepadKeyMap)
#include "tst_gamepad_key_map.moc"
