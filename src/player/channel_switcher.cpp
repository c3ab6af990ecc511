#include "player/channel_switcher.h"

namespace tiravond {

ChannelSwitcher::ChannelSwitcher(ChannelList channels, const IptvItem &current, PlayerTimings timings, Hooks hooks,
                                 QObject *parent)
    : QObject(parent)
    , m_channels(std::move(channels))
    , m_hooks(std::move(hooks))
    , m_current(int(m_channels.indexOf(current)))
{
    m_numberTimer.setSingleShot(true);
    m_numberTimer.setInterval(timings.numberEntry);
    connect(&m_numberTimer, &QTimer::timeout, this, &ChannelSwitcher::commitNumber);
    m_bannerTimer.setSingleShot(true);
    m_bannerTimer.setInterval(timings.channelBanner);
    connect(&m_bannerTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.isShown()) {
            m_bannerVisible = false;
            emit changed();
        }
    });
}

bool ChannelSwitcher::take(PlayerAction action, std::optional<int> digit)
{
    if (m_stopped || m_channels.isEmpty())
        return false;
    switch (action) {
    case PlayerAction::ChannelUp:
        step(1);
        return true;
    case PlayerAction::ChannelDown:
        step(-1);
        return true;
    case PlayerAction::Digit:
        if (!digit)
            return false;
        enterDigit(*digit);
        return true;
    case PlayerAction::LastChannel:
        // While a number is being typed, the key takes back its last digit.
        if (!m_digits.isEmpty()) {
            m_digits.chop(1);
            if (m_digits.isEmpty())
                m_numberTimer.stop();
            else
                m_numberTimer.start();
            emit changed();
            return true;
        }
        lastChannel();
        return true;
    case PlayerAction::ToggleControls:
        // Enter (or any activation key) takes a typed number at once.
        if (m_digits.isEmpty())
            return false;
        commitNumber();
        return true;
    default:
        return false; // the other keys are the page's
    }
}

bool ChannelSwitcher::playable(int index) const
{
    return m_channels.hasStream(index);
}

void ChannelSwitcher::step(int delta)
{
    const int count = int(m_channels.size());
    if (count == 0)
        return;
    // From a channel outside the list, "next" is the first and "previous" the last.
    int index = m_current >= 0 ? m_current : (delta > 0 ? -1 : 0);
    // Channels without an address are passed over; a list of them alone goes nowhere.
    for (int tried = 0; tried < count; ++tried) {
        index = ((index + delta) % count + count) % count;
        if (playable(index)) {
            switchToIndex(index);
            return;
        }
    }
}

void ChannelSwitcher::enterDigit(int digit)
{
    if (m_digits.size() >= kMaxDigits)
        return;
    m_digits.append(QChar(u'0' + digit));
    m_numberTimer.start();
    emit changed();
}

void ChannelSwitcher::commitNumber()
{
    m_numberTimer.stop();
    if (m_digits.isEmpty())
        return;
    const QString digits = std::exchange(m_digits, QString());
    emit changed();
    if (const std::optional<int> index = indexOfNumber(digits)) {
        switchToIndex(*index);
        return;
    }
    // Shown as typed, without leading zeros: "No channel 7" for 007.
    bool numeric = false;
    const qlonglong value = digits.toLongLong(&numeric);
    //: A channel number typed on the remote that no channel has.
    m_hooks.flashMessage(tr("No channel %1").arg(numeric ? QString::number(value) : digits));
}

void ChannelSwitcher::lastChannel()
{
    if (m_previous >= 0 && m_previous < m_channels.size() && m_previous != m_current)
        switchToIndex(m_previous);
}

void ChannelSwitcher::stop()
{
    m_stopped = true;
    m_numberTimer.stop();
    m_bannerTimer.stop();
}

QString ChannelSwitcher::bannerLogo() const
{
    return m_current >= 0 ? m_channels.logoUrl(m_current).value_or(QString()) : QString();
}

std::optional<int> ChannelSwitcher::indexOfNumber(const QString &digits) const
{
    const qsizetype index = m_channels.indexOfNumber(digits);
    if (index < 0 || !playable(int(index)))
        return std::nullopt;
    return int(index);
}

void ChannelSwitcher::switchToIndex(int index)
{
    if (m_stopped)
        return;
    // The channel playing is not opened again: its banner is shown.
    const bool moved = index != m_current;
    if (moved) {
        m_previous = m_current;
        m_current = index;
    }
    m_bannerVisible = true;
    m_bannerTimer.start();
    emit changed();
    if (moved)
        m_hooks.switchTo(m_channels.item(index));
}

} // namespace tiravond
