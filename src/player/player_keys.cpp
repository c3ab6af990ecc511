#include "player/player_keys.h"

#include "shell/activation.h"

#include <vector>

namespace tiravond {

namespace {

constexpr KeyModes kMovie = KeyMode::Movie | KeyMode::MovieControls;
constexpr KeyModes kPage = KeyMode::Live | kMovie | KeyMode::CatchUp;
constexpr KeyModes kChannel = KeyMode::Live | KeyMode::CatchUp;
constexpr KeyModes kFull = KeyMode::FullScreen;
constexpr KeyModes kSchedule = KeyMode::Schedule;

std::vector<KeyBinding> buildTable()
{
    using A = PlayerAction;
    std::vector<KeyBinding> table{
        // The page: a live channel, its catch-up, a movie or episode.
        {Qt::Key_Left, KeyMode::Live | KeyMode::Movie, A::SeekBack},
        {Qt::Key_Right, KeyMode::Live | KeyMode::Movie, A::SeekForward},
        {Qt::Key_Left, KeyMode::CatchUp, A::ProgrammeBack},
        {Qt::Key_Right, KeyMode::CatchUp, A::ProgrammeForward},
        // On a movie's buttons the arrows move between them; only the picture seeks.
        {Qt::Key_Left, KeyMode::MovieControls, A::FocusLeft},
        {Qt::Key_Right, KeyMode::MovieControls, A::FocusRight},
        {Qt::Key_Up, kMovie, A::FocusUp},
        {Qt::Key_Down, kMovie, A::FocusDown},
        // A live channel also as on the full-screen bar: J and I step back and forward in its
        // buffer, K plays or pauses, L returns to the live edge.
        {Qt::Key_J, KeyMode::Live, A::SeekBack},
        {Qt::Key_I, KeyMode::Live, A::SeekForward},
        {Qt::Key_K, kChannel, A::TogglePlayback, false},
        {Qt::Key_L, kChannel, A::GoLive, false},
        {Qt::Key_Time, kChannel, A::GoLive, false},
        {Qt::Key_AudioRewind, kPage, A::SeekBack},
        {Qt::Key_AudioForward, kPage, A::SeekForward},
        {Qt::Key_Back, kPage, A::Back, false},
        {Qt::Key_Escape, kPage, A::Back, false},
        // A held play/pause key does not flicker between the two.
        {Qt::Key_MediaTogglePlayPause, kPage, A::TogglePlayback, false},
        {Qt::Key_MediaPlay, kPage, A::Play},
        {Qt::Key_MediaPause, kPage, A::Pause},
        {Qt::Key_Up, kChannel, A::FocusPrevious},
        {Qt::Key_Down, kChannel, A::FocusNext},
        // Full screen for every kind; a channel's Escape leaves it before it closes the page.
        {Qt::Key_F, kPage, A::ToggleFullScreen, false},
        // Zapping through the list the channel was opened from.
        {Qt::Key_ChannelUp, kChannel, A::ChannelUp},
        {Qt::Key_PageUp, kChannel, A::ChannelUp},
        {Qt::Key_ChannelDown, kChannel, A::ChannelDown},
        {Qt::Key_PageDown, kChannel, A::ChannelDown},
        // A remote's "last channel" key has no key of its own in Qt; this is the one its
        // drivers report.
        {Qt::Key_Backspace, kChannel, A::LastChannel},
        {Qt::Key_LastNumberRedial, kChannel, A::LastChannel},
        // The programme guide.
        {Qt::Key_Guide, kChannel, A::ToggleSchedule},
        {Qt::Key_Info, kChannel, A::ToggleSchedule},
        {Qt::Key_G, kChannel, A::ToggleSchedule},

        // The schedule sheet; its list moves between the programmes itself.
        {Qt::Key_Escape, kSchedule, A::CloseSchedule},
        {Qt::Key_Back, kSchedule, A::CloseSchedule},
        {Qt::Key_Guide, kSchedule, A::CloseSchedule},
        {Qt::Key_G, kSchedule, A::CloseSchedule},
        {Qt::Key_Info, kSchedule, A::CloseSchedule},

        // Full screen: the control bar's own keys. The remote's rewind and fast-forward keys
        // (a game-pad's shoulder buttons) seek as far as J and I.
        {Qt::Key_Space, kFull, A::TogglePlayback},
        {Qt::Key_MediaTogglePlayPause, kFull, A::TogglePlayback},
        {Qt::Key_MediaPlay, kFull, A::Play},
        {Qt::Key_MediaPause, kFull, A::Pause},
        {Qt::Key_Left, kFull, A::SeekBackShort},
        {Qt::Key_Right, kFull, A::SeekForwardShort},
        {Qt::Key_J, kFull, A::SeekBack},
        {Qt::Key_AudioRewind, kFull, A::SeekBack},
        {Qt::Key_I, kFull, A::SeekForward},
        {Qt::Key_AudioForward, kFull, A::SeekForward},
        {Qt::Key_Up, kFull, A::VolumeUp},
        {Qt::Key_Down, kFull, A::VolumeDown},
        {Qt::Key_F, kFull, A::ToggleFullScreen},
        {Qt::Key_Escape, kFull, A::LeaveFullScreen},
        // One item only: nothing to move to.
        {Qt::Key_MediaNext, kFull, A::Nothing},
        {Qt::Key_MediaPrevious, kFull, A::Nothing},
    };
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        table.push_back({key, kChannel, A::Digit});
    // The activation keys: on the page they show or hide the controls (a focused control takes
    // them first), in the schedule they choose the programme.
    for (const Qt::Key key : kActivationKeys) {
        table.push_back({key, kPage, A::ToggleControls});
        table.push_back({key, kSchedule, A::ChooseProgramme});
    }
    return table;
}

} // namespace

std::span<const KeyBinding> playerKeyTable()
{
    static const std::vector<KeyBinding> table = buildTable();
    return table;
}

const KeyBinding *keyBinding(int key, KeyMode mode)
{
    for (const KeyBinding &binding : playerKeyTable()) {
        if (binding.key == key && binding.modes.testFlag(mode))
            return &binding;
    }
    return nullptr;
}

std::optional<int> digitForKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

Millis seekStep(PlayerAction action)
{
    switch (action) {
    case PlayerAction::SeekBack:
    case PlayerAction::ProgrammeBack:
        return -kSeekStep;
    case PlayerAction::SeekForward:
    case PlayerAction::ProgrammeForward:
        return kSeekStep;
    case PlayerAction::SeekBackShort:
        return -kShortSeekStep;
    case PlayerAction::SeekForwardShort:
        return kShortSeekStep;
    default:
        return Millis(0);
    }
}

bool isBackKey(int key)
{
    const KeyBinding *binding = keyBinding(key, KeyMode::Live);
    return binding && binding->action == PlayerAction::Back;
}

} // namespace tiravond
