#pragma once

#include "input/gamepad_key_map.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>

struct _SDL_GameController;

namespace tiravond {

// Reads game controllers through SDL's game-controller API on the Qt event loop (no thread of
// its own) and turns them into key events through GamepadKeyMap. Controllers may come and go
// at any time; one unplugged while a key is held releases that key. When SDL cannot start
// its controller support the application simply runs without game-pads.
class GamepadInput : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    using Sink = std::function<void(const KeyStroke &)>;

    // Polling often enough for smooth repeats while a pad is attached, and rarely while none is
    // (only to notice one being plugged in).
    static constexpr std::chrono::milliseconds kActivePoll{10};
    static constexpr std::chrono::milliseconds kIdlePoll{250};

    struct Options {
        RepeatTiming timing;
        Clock clock;           // monotonic; the steady clock when empty
        Sink sink;             // sendToFocusWindow when empty
        bool pollOnTimer = true; // tests turn this off and call poll() themselves
    };

    explicit GamepadInput(QObject *parent = nullptr);
    explicit GamepadInput(Options options, QObject *parent = nullptr);
    ~GamepadInput() override;

    // Whether SDL's controller support started.
    bool isAvailable() const { return m_available; }
    int padCount() const { return int(m_pads.size()); }

    // Reads what the controllers did since the last call and sends the key events, repeats
    // included.
    void poll();

    // Sends the stroke to the window that has the keyboard focus, as a key event from a
    // keyboard would arrive; nothing when no window of the application has it.
    static void sendToFocusWindow(const KeyStroke &stroke);

private:
    void openPad(int deviceIndex);
    void closePad(int instanceId);
    void send(const std::vector<KeyStroke> &strokes);
    void updateTimer();

    Options m_options;
    GamepadKeyMap m_map;
    QTimer m_timer;
    bool m_available = false;
    bool m_polling = false;
    std::map<int, _SDL_GameController *> m_pads; // by SDL's joystick instance id
};

} // namespace tiravond
