/*
 * Turns button and stick changes from several pads into key presses, repeats and releases. Input
 * passes two layers: each pad's record filters out changes that alter nothing, and the counts in
 * m_holds, shared by all pads, merge inputs that mean the same key. A press goes out when a key's
 * count leaves zero and a release when it returns there. One repeat slot serves all pads: hold()
 * arms it, tick() fires it and letGo() clears it. The times passed in must come from one clock.
 */
#include "input/gamepad_key_map.h"

#include <QKeySequence>

#include <cstdlib>

namespace tiravond {

namespace {

bool repeats(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_AudioRewind:
    case Qt::Key_AudioForward:
        return true;
    default:
        return false;
    }
}

// How far the stick points towards the arrow `key` (negative: away from it).
int along(Qt::Key key, int x, int y)
{
    switch (key) {
    case Qt::Key_Left:
        return -x;
    case Qt::Key_Right:
        return x;
    case Qt::Key_Up:
        return -y;
    case Qt::Key_Down:
        return y;
    default:
        return 0;
    }
}

std::optional<Qt::Key> stickDirection(int x, int y, std::optional<Qt::Key> held)
{
    // The stronger axis names the candidate; ties go to the horizontal.
    const Qt::Key candidate = std::abs(x) >= std::abs(y) ? (x < 0 ? Qt::Key_Left : Qt::Key_Right)
                                                         : (y < 0 ? Qt::Key_Up : Qt::Key_Down);
    const int strength = along(candidate, x, y);
    if (held && along(*held, x, y) >= kStickRelease) {
        // With Right held at x = 12000 and y = 17000, Down is past the press threshold but short
        // of 12000 + 6000, so Right stays; at y = 18000 Down takes over.
        if (candidate == *held || strength < kStickPress || strength < along(*held, x, y) + kStickSwitchMargin)
            return held;
        return candidate;
    }
    // Nothing is held here, or the held direction has fallen below the release threshold. A stick
    // thrown from Right to x = -20000 therefore goes straight to Left, with no centred reading
    // needed between.
    if (strength >= kStickPress)
        return candidate;
    return std::nullopt;
}

} // namespace

QString KeyStroke::toString() const
{
    const QChar sign = type == Release ? u'-' : autoRepeat ? u'*' : u'+';
    return sign + QKeySequence(key).toString(QKeySequence::PortableText);
}

GamepadKeyMap::GamepadKeyMap(RepeatTiming timing)
    : m_timing(timing)
{
}

std::optional<Qt::Key> GamepadKeyMap::keyFor(PadButton button)
{
    switch (button) {
    case PadButton::A:
        return Qt::Key_Return;
    case PadButton::B:
    case PadButton::Back:
        return Qt::Key_Escape;
    case PadButton::Start:
        return Qt::Key_MediaTogglePlayPause;
    // The remote's time-shift key: a live channel back to its live edge.
    case PadButton::Y:
        return Qt::Key_Time;
    case PadButton::DpadUp:
        return Qt::Key_Up;
    case PadButton::DpadDown:
        return Qt::Key_Down;
    case PadButton::DpadLeft:
        return Qt::Key_Left;
    case PadButton::DpadRight:
        return Qt::Key_Right;
    case PadButton::LeftShoulder:
        return Qt::Key_AudioRewind;
    case PadButton::RightShoulder:
        return Qt::Key_AudioForward;
    }
    return std::nullopt;
}

std::vector<KeyStroke> GamepadKeyMap::button(int pad, PadButton button, bool down, Millis now)
{
    std::vector<KeyStroke> out;
    const std::optional<Qt::Key> key = keyFor(button);
    if (!key)
        return out;
    std::set<PadButton> &buttons = m_pads[pad].buttons;
    if (down) {
        // Only a real change reaches the counts. A second "down" for the same button would
        // otherwise raise the count twice, and its single "up" would leave the key held.
        if (buttons.insert(button).second)
            hold(*key, now, out);
    } else if (buttons.erase(button) > 0) {
        letGo(*key, out);
    }
    return out;
}

std::vector<KeyStroke> GamepadKeyMap::axis(int pad, PadAxis axis, int value, Millis now)
{
    std::vector<KeyStroke> out;
    // Axes are reported one at a time, but the direction depends on both, so the pad's record
    // keeps the last value of each.
    Pad &state = m_pads[pad];
    (axis == PadAxis::LeftX ? state.x : state.y) = value;
    const std::optional<Qt::Key> direction = stickDirection(state.x, state.y, state.stickKey);
    if (direction == state.stickKey)
        return out;
    // The old direction is given up before the new one is taken: turning from Right to Down gives
    // "-Right", then "+Down", if no other input holds either key.
    if (state.stickKey)
        letGo(*state.stickKey, out);
    state.stickKey = direction;
    if (direction)
        hold(*direction, now, out);
    return out;
}

std::vector<KeyStroke> GamepadKeyMap::tick(Millis now)
{
    std::vector<KeyStroke> out;
    if (m_repeatKey && now >= m_repeatDue) {
        out.push_back({KeyStroke::Press, *m_repeatKey, true});
        // Counted from this call and not from the missed time: a repeat due at 400 ms but ticked
        // at 1000 ms is next due at 1080 ms with the default interval.
        m_repeatDue = now + m_timing.interval;
    }
    return out;
}

std::vector<KeyStroke> GamepadKeyMap::removePad(int pad)
{
    std::vector<KeyStroke> out;
    const auto found = m_pads.find(pad);
    if (found == m_pads.end())
        return out;
    // Copied, since erasing the record destroys the button set that the loop below walks.
    const Pad state = found->second;
    m_pads.erase(found);
    // button() records only buttons that have a key, so keyFor() has a value here.
    for (PadButton button : state.buttons)
        letGo(*keyFor(button), out);
    if (state.stickKey)
        letGo(*state.stickKey, out);
    return out;
}

void GamepadKeyMap::hold(Qt::Key key, Millis now, std::vector<KeyStroke> &out)
{
    // The count rises even when no stroke is sent, so each hold() needs its own letGo(). Left held
    // by D-pad and stick counts 2; the first letGo() leaves 1 and sends nothing, the second sends
    // the release.
    if (m_holds[key]++ > 0)
        return; // already down through another input
    out.push_back({KeyStroke::Press, key, false});
    if (repeats(key)) {
        // A newly pressed repeating key takes the slot from the one before it.
        m_repeatKey = key;
        m_repeatDue = now + m_timing.delay;
    }
}

void GamepadKeyMap::letGo(Qt::Key key, std::vector<KeyStroke> &out)
{
    const auto found = m_holds.find(key);
    if (found == m_holds.end() || --found->second > 0)
        return;
    m_holds.erase(found);
    out.push_back({KeyStroke::Release, key, false});
    // Letting go of an earlier arrow leaves the newer one repeating. When the newer one goes
    // first, the slot stays empty even if the earlier key is still held.
    if (m_repeatKey == key)
        m_repeatKey.reset();
}

} // namespace tiravond
