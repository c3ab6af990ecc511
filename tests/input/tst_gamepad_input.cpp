#include "shell/activation.h"
#include "input/gamepad_input.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

// The process's main() is Qt's: SDL must not rename it (it would on Windows).
#define SDL_MAIN_HANDLED
#include <SDL.h>

using namespace tiravond;
using namespace std::chrono_literals;

namespace {

// A game controller made by SDL itself: no hardware, the standard button and axis layout.
class VirtualPad {
public:
    VirtualPad()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        m_index = SDL_JoystickAttachVirtualEx(&desc);
        if (m_index >= 0)
            m_joystick = SDL_JoystickOpen(m_index);
    }
    ~VirtualPad() { unplug(); }

    bool isValid() const { return m_joystick != nullptr; }
    void button(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }
    void unplug()
    {
        if (!m_joystick)
            return;
        SDL_JoystickClose(m_joystick);
        SDL_JoystickDetachVirtual(m_index);
        m_joystick = nullptr;
    }

private:
    int m_index = -1;
    SDL_Joystick *m_joystick = nullptr;
};

// The reader on a hand-moved clock, polled by the test, its keys going to the focused window.
struct Reader {
    std::chrono::milliseconds now{0};
    GamepadInput input{GamepadInput::Options{RepeatTiming{400ms, 80ms}, [this] { return now; }, {}, false}};
};

} // namespace

class TestGamepadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The virtual pads need SDL's controller support running before a reader starts (the
        // readers share it, counted).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QVERIFY2(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0, SDL_GetError());
        m_view.resize(200, 200);
        QQmlComponent recorder(m_view.engine());
        // Writes down every key event as the keyboard's would be: "+Key", "*Key" (repeat), "-Key".
        recorder.setData(R"(
            import QtQuick
            Item {
                property var log: []
                anchors.fill: parent
                focus: true
                function name(event) {
                    switch (event.key) {
                    case Qt.Key_Return: return event.text === "\r" ? "Return" : "Return without text"
                    case Qt.Key_Escape: return "Esc"
                    case Qt.Key_Up: return "Up"
                    case Qt.Key_Down: return "Down"
                    case Qt.Key_Left: return "Left"
                    case Qt.Key_Right: return "Right"
                    case Qt.Key_MediaTogglePlayPause: return "PlayPause"
                    case Qt.Key_AudioRewind: return "Rewind"
                    case Qt.Key_AudioForward: return "Forward"
                    }
                    return "key " + event.key
                }
                Keys.onPressed: event => {
                    log.push((event.isAutoRepeat ? "*" : "+") + name(event))
                    event.accepted = true
                }
                Keys.onReleased: event => { log.push("-" + name(event)); event.accepted = true }
            })",
                         QUrl());
        m_recorder = qobject_cast<QQuickItem *>(recorder.create());
        QVERIFY2(m_recorder, qPrintable(recorder.errorString()));
        m_recorder->setParentItem(m_view.contentItem());
        m_view.show();
        m_view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_view));
    }

    void init()
    {
        m_recorder->setProperty("log", QVariant::fromValue(QStringList()));
        m_recorder->forceActiveFocus();
        QVERIFY(m_recorder->hasActiveFocus());
    }

    // A pad plugged in after the start is found, its buttons and stick reach the focused item
    // as key events, held arrows repeat, and unplugging it with the stick held lets go.
    void hotPlugIntoView()
    {
        Reader reader;
        QVERIFY2(reader.input.isAvailable(), SDL_GetError());
        reader.input.poll();
        const int real = reader.input.padCount(); // a machine may have pads of its own

        VirtualPad pad;
        QVERIFY2(pad.isValid(), SDL_GetError());
        reader.input.poll();
        QCOMPARE(reader.input.padCount(), real + 1);

        const auto press = [&](SDL_GameControllerButton button) {
            pad.button(button, true);
            reader.input.poll();
            pad.button(button, false);
            reader.input.poll();
        };
        press(SDL_CONTROLLER_BUTTON_A);
        press(SDL_CONTROLLER_BUTTON_B);
        press(SDL_CONTROLLER_BUTTON_START);
        press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        press(SDL_CONTROLLER_BUTTON_X); // not mapped

        pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        reader.input.poll();
        reader.now += 400ms;
        reader.input.poll();
        reader.now += 80ms;
        reader.input.poll();
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        reader.input.poll();

        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        reader.input.poll();
        pad.unplug();
        reader.input.poll();
        QCOMPARE(reader.input.padCount(), real);
        reader.now += 1000ms;
        reader.input.poll();

        QCOMPARE(m_recorder->property("log").toStringList(),
                 (QStringList{"+Return", "-Return", "+Esc", "-Esc", "+PlayPause", "-PlayPause", "+Rewind", "-Rewind",
                              "+Forward", "-Forward", "+Right", "*Right", "*Right", "-Right", "+Up", "-Up"}));
    }

    // A pad already plugged in when the reader starts counts as well; button A activates the
    // focused control through the same activation path as Enter.
    void padPresentAtStartActivates()
    {
        VirtualPad pad;
        QVERIFY2(pad.isValid(), SDL_GetError());
        Reader reader;
        reader.input.poll();
        QVERIFY(reader.input.padCount() >= 1);

        RemoteActivatable control(m_view.contentItem());
        control.setAction(m_view.engine()->evaluate(QStringLiteral("(function () {})")));
        QSignalSpy activated(&control, &RemoteActivatable::activated);
        control.forceActiveFocus();
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        reader.input.poll();
        reader.now += 2000ms; // A does not repeat, however long it is held
        reader.input.poll();
        pad.button(SDL_CONTROLLER_BUTTON_A, false);
        reader.input.poll();
        QCOMPARE(activated.count(), 1);
    }

    void cleanupTestCase() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

private:
    QQuickView m_view;
    QQuickItem *m_recorder = nullptr;
};

QTEST_MAIN(TestGamepadInput)
#include "tst_gamepad_input.moc"
