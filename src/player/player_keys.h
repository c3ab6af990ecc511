#pragma once

#include "core/models.h"

#include <QFlags>

#include <optional>
#include <span>

namespace tiravond {

// The player's keys as data: one table of {key, modes, action}. The page's router looks a
// key up here once, for the mode the player is in, and carries the action out; nothing else
// of the player reads key codes.

// Which of the player's key tables applies.
enum class KeyMode : unsigned {
    Live = 1u << 0,       // a live channel with its controls overlay
    Movie = 1u << 1,      // a movie or episode on the page, under its control bar
    FullScreen = 1u << 2, // a movie or episode in full screen: the bar's own keys
    CatchUp = 1u << 3,    // a live channel playing a past programme
    Schedule = 1u << 4,   // the channel's schedule sheet holds the keys
    // A movie or episode with the focus on one of its control bar's buttons: the arrows move
    // between the buttons instead of seeking.
    MovieControls = 1u << 5,
};
Q_DECLARE_FLAGS(KeyModes, KeyMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyModes)

enum class PlayerAction {
    SeekBack, // one step (kSeekStep); on a live channel inside its time-shift buffer
    SeekForward,
    SeekBackShort, // kShortSeekStep
    SeekForwardShort,
    ProgrammeBack, // one step within the catch-up programme
    ProgrammeForward,
    Back, // close the page
    ToggleControls,
    TogglePlayback,
    Play,
    Pause,
    ChannelUp,
    ChannelDown,
    Digit, // its digit is digitForKey
    LastChannel,
    ToggleSchedule,
    ChooseProgramme, // the schedule's row in focus
    CloseSchedule,
    GoLive, // a live channel back to its live edge
    VolumeUp,
    VolumeDown,
    ToggleFullScreen,
    LeaveFullScreen,
    Nothing, // taken, and nothing happens
    // Not taken by the page: the view moves the focus between the controls.
    FocusNext,
    FocusPrevious,
    // The same on a movie's control bar: along a row of buttons, or between the rows and
    // the picture, stopping at the ends.
    FocusLeft,
    FocusRight,
    FocusUp,
    FocusDown,
};

struct KeyBinding {
    int key;
    KeyModes modes;
    PlayerAction action;
    // A key repeat runs the action again; otherwise a held key is taken and does nothing more.
    bool repeats = true;
};

// The seek steps of every key that seeks.
inline constexpr Millis kSeekStep{10000};
inline constexpr Millis kShortSeekStep{2000};

// Every binding, in lookup order.
std::span<const KeyBinding> playerKeyTable();
// The binding of a key in a mode; null for keys that pass on.
const KeyBinding *keyBinding(int key, KeyMode mode);
// 0 to 9 for the digit keys (the keypad's report the same codes), else none.
std::optional<int> digitForKey(int key);
// The signed step of a seeking action; zero for the others.
Millis seekStep(PlayerAction action);
// The keys that close the page.
bool isBackKey(int key);

} // namespace tiravond
