#pragma once

#include <QString>
#include <Qt>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tiravond {

// Game-pads speak the keyboard: every button and the left stick become the key events the
// views already handle, so no screen has game-pad code of its own.
//
// | Game-pad input          | Key                   | Held                          | Why                             |
// |-------------------------|-----------------------|-------------------------------|---------------------------------|
// | A                       | Return (Enter)        | once                          | activates the focused control   |
// | B, Back (View/Select)   | Escape                | once                          | closes sheets, player and pages |
// | D-pad, left stick       | Up, Down, Left, Right | repeats, 400 ms then 80 ms    | moves the focus; Left/Right     |
// |                         |                       |                               | seek in the player              |
// | Start (Menu)            | Media Play/Pause      | once                          | the player's play/pause key     |
// | Left shoulder           | Media Rewind          | repeats                       | the player's seek back          |
// | Right shoulder          | Media Fast Forward    | repeats                       | the player's seek forward       |
//
// Other buttons, the right stick and the triggers send nothing. A, B and Start never repeat:
// one press of a pad button opens one page or closes one. Only the key pressed last repeats,
// as on a keyboard, and a key held by two inputs at once (D-pad and stick, or two pads) is
// pressed once and released when the last of them lets go.
enum class PadButton { A, B, Y, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight, LeftShoulder, RightShoulder };
enum class PadAxis { LeftX, LeftY };

struct KeyStroke {
    enum Type { Press, Release };
    Type type = Press;
    Qt::Key key = Qt::Key_unknown;
    bool autoRepeat = false;

    bool operator==(const KeyStroke &) const = default;
    // "+Left" (press), "*Left" (repeat), "-Left" (release): for logs and test tables.
    QString toString() const;
};

struct RepeatTiming {
    std::chrono::milliseconds delay{400};   // from the press to the first repeat
    std::chrono::milliseconds interval{80}; // between repeats
};

// The stick's axes run from -32768 to 32767 (down and right positive). A direction engages past
// kStickPress and lets go below kStickRelease, so a stick resting near the edge does not flutter;
// another direction takes over only when it leads the held one by kStickSwitchMargin, so a
// diagonal does not flip between two keys.
inline constexpr int kStickPress = 16000;
inline constexpr int kStickRelease = 10000;
inline constexpr int kStickSwitchMargin = 6000;

// The mapping alone, with no device and no clock: the reader hands it each pad's inputs with
// the time they were read, and sends the strokes it returns. Pads are told apart by an id.
class GamepadKeyMap {
public:
    using Millis = std::chrono::milliseconds;

    explicit GamepadKeyMap(RepeatTiming timing = {});

    std::vector<KeyStroke> button(int pad, PadButton button, bool down, Millis now);
    std::vector<KeyStroke> axis(int pad, PadAxis axis, int value, Millis now);
    // The repeat due at `now`, if any (at most one however late the call is).
    std::vector<KeyStroke> tick(Millis now);
    // A pad was unplugged: releases every key it held.
    std::vector<KeyStroke> removePad(int pad);

    static std::optional<Qt::Key> keyFor(PadButton button);
    bool repeating() const { return m_repeatKey.has_value(); }

private:
    struct Pad {
        std::set<PadButton> buttons;
        int x = 0;
        int y = 0;
        std::optional<Qt::Key> stickKey;
    };

    void hold(Qt::Key key, Millis now, std::vector<KeyStroke> &out);
    void letGo(Qt::Key key, std::vector<KeyStroke> &out);

    RepeatTiming m_timing;
    std::map<int, Pad> m_pads;
    std::map<Qt::Key, int> m_holds; // how many inputs hold each pressed key
    std::optional<Qt::Key> m_repeatKey;
    Millis m_repeatDue{0};
};

} // namespace tiravond
