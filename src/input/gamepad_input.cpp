/*
 * Drains SDL's event queue from a Qt timer and passes the result on as key strokes. Each poll
 * opens and closes pads as SDL reports them, hands buttons and stick motion to m_map with the
 * time, sends the strokes that come back to the sink, and ends with one tick for repeats. m_pads
 * holds the open controllers and also gates the input, as events from a pad that is not in it are
 * dropped. If SDL's controller support does not start, the timer stays off and poll() returns at
 * once.
 */
#include "input/gamepad_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QWindow>

// The process's main() is Qt's: SDL must not rename it (it would on Windows).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <optional>

Q_LOGGING_CATEGORY(lcGamepad, "tiravond.gamepad")

namespace tiravond {

namespace {

// Buttons without a counterpart give nullopt, and poll() drops them before the key map sees them.
std::optional<PadButton> padButton(Uint8 button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
    default:
        return std::nullopt;
    }
}

std::optional<PadAxis> padAxis(Uint8 axis)
{
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return PadAxis::LeftY;
    default:
        return std::nullopt;
    }
}

// A steady clock keeps a change of the system time from firing repeats early or holding them back.
std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// The text a keyboard sends with these keys: text fields take Return by its text as well.
QString keyText(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        return {};
    }
}

} // namespace

GamepadInput::GamepadInput(QObject *parent)
    : GamepadInput(Options{}, parent)
{
}

GamepadInput::GamepadInput(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_map(m_options.timing)
{
    // Both defaults are filled in before anything can poll, because calling an empty std::function
    // throws.
    if (!m_options.clock)
        m_options.clock = steadyNow;
    if (!m_options.sink)
        m_options.sink = sendToFocusWindow;

    // Ctrl+C and the session's TERM stay Qt's: SDL would otherwise turn them into a quit event
    // nobody reads. The pads are read whichever window SDL thinks has the focus (it has none);
    // the key events go to the focused window of the application only.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // With SDL_MAIN_HANDLED defined, SDL has to be told that the program's entry point is taken
    // care of before it is initialised.
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        qCWarning(lcGamepad).noquote() << "Game-pads are not available:" << SDL_GetError();
        return;
    }
    m_available = true;
    connect(&m_timer, &QTimer::timeout, this, &GamepadInput::poll);
    // No pad is open yet, so the timer starts at the idle pace. Pads that are already plugged in
    // arrive as added events, like those connected later.
    updateTimer();
}

GamepadInput::~GamepadInput()
{
    if (!m_available)
        return;
    // Controllers are closed while the subsystem still runs. The quit call below balances the one
    // successful init in the constructor.
    for (const auto &[id, controller] : m_pads)
        SDL_GameControllerClose(controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadInput::poll()
{
    if (!m_available || m_polling)
        return;
    m_polling = true; // a key handler that spins an event loop must not read the queue twice
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        // The clock is read for each event because the sink may take time: a press read after a
        // slow handler gets its full repeat delay from that moment.
        const auto now = m_options.clock();
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            openPad(event.cdevice.which); // a device index
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(event.cdevice.which); // an instance id
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The key map creates a record for any pad id it is given, so input from a pad that is
            // not open must stop here.
            if (const auto button = padButton(event.cbutton.button); button && m_pads.contains(event.cbutton.which))
                send(m_map.button(event.cbutton.which, *button, event.type == SDL_CONTROLLERBUTTONDOWN, now));
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (const auto axis = padAxis(event.caxis.axis); axis && m_pads.contains(event.caxis.which))
                send(m_map.axis(event.caxis.which, *axis, event.caxis.value, now));
            break;
        default:
            break; // the raw joystick events behind the controller events
        }
    }
    // The tick comes after the queue is empty, so a release already waiting there cancels its
    // repeat before it can fire.
    send(m_map.tick(m_options.clock()));
    m_polling = false;
    // Pads may have come or gone in the loop, which changes the pace needed.
    updateTimer();
}

void GamepadInput::sendToFocusWindow(const KeyStroke &stroke)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return;
    QKeyEvent event(stroke.type == KeyStroke::Press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key,
                    Qt::NoModifier, keyText(stroke.key), stroke.autoRepeat);
    // sendEvent delivers before it returns, so the event can live on the stack, and the window's
    // handlers run inside poll() when this is the sink.
    QCoreApplication::sendEvent(window, &event);
}

void GamepadInput::openPad(int deviceIndex)
{
    const int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means SDL could not name the device. Opening a pad twice would add a second
    // reference in SDL, while closePad() gives back just one.
    if (id < 0 || m_pads.contains(id))
        return;
    SDL_GameController *controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        qCWarning(lcGamepad).noquote() << "A game-pad could not be opened:" << SDL_GetError();
        return;
    }
    m_pads.emplace(id, controller);
    qCInfo(lcGamepad).noquote() << "Game-pad connected:" << SDL_GameControllerName(controller);
}

void GamepadInput::closePad(int instanceId)
{
    const auto found = m_pads.find(instanceId);
    if (found == m_pads.end())
        return;
    SDL_GameControllerClose(found->second);
    m_pads.erase(found);
    // The releases come from the key map's own record of the pad, so closing the controller first
    // loses none of them.
    send(m_map.removePad(instanceId));
    qCInfo(lcGamepad) << "Game-pad disconnected";
}

void GamepadInput::send(const std::vector<KeyStroke> &strokes)
{
    for (const KeyStroke &stroke : strokes)
        m_options.sink(stroke);
}

void GamepadInput::updateTimer()
{
    if (!m_options.pollOnTimer)
        return;
    const auto interval = m_pads.empty() ? kIdlePoll : kActivePoll;
    // Starting a running timer restarts its countdown, so it is touched only when the pace
    // changes: the first pad takes it from 250 ms to 10 ms, and the loss of the last one takes it
    // back.
    if (!m_timer.isActive() || m_timer.intervalAsDuration() != interval)
        m_timer.start(interval);
}

} // namespace tiravond
