#pragma once

#include "core/channel_list.h"
#include "core/models.h"
#include "player/player_keys.h"
#include "player/player_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tiravond {

// The channels a live player was opened from (the category shown, in its order, or the
// search result), for switching inside the player as on a television: up and down with wrap
// at the ends, a typed channel number, the last channel, and the banner shown after every
// switch. The page plays what it is told to switch to.
class ChannelSwitcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player page")
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY changed)
    Q_PROPERTY(QString bannerNumber READ bannerNumber NOTIFY changed)
    Q_PROPERTY(QString bannerName READ bannerName NOTIFY changed)
    Q_PROPERTY(QString bannerLogo READ bannerLogo NOTIFY changed)
    // What is on now, once a programme guide feeds it; empty until then.
    Q_PROPERTY(QString bannerGuide READ bannerGuide NOTIFY changed)
    Q_PROPERTY(QString numberEntry READ numberEntry NOTIFY changed)

public:
    static constexpr int kMaxDigits = 5;

    struct Hooks {
        std::function<bool()> isShown;
        std::function<void(const IptvItem &)> switchTo;
        std::function<void(const QString &)> flashMessage; // the centre message
    };

    // `current` is the channel the player opened with; it need not be in the list.
    ChannelSwitcher(ChannelList channels, const IptvItem &current, PlayerTimings timings, Hooks hooks,
                    QObject *parent = nullptr);

    // A key's action (a digit key's digit beside it); true when it was a switching key (or
    // ended a number entry) and is done.
    bool take(PlayerAction action, std::optional<int> digit);

    void step(int delta);
    void enterDigit(int digit);
    // Switches to the typed number now; "No channel N" when no channel has it.
    void commitNumber();
    void lastChannel();
    void stop();

    const ChannelList &channels() const { return m_channels; }
    // Index in channels() of the channel playing; -1 when it is not in the list.
    int currentIndex() const { return m_current; }
    // The number a channel goes by: the provider's, else its position in the list from 1.
    QString numberAt(int index) const { return m_channels.numberAt(index); }

    bool bannerVisible() const { return m_bannerVisible; }
    QString bannerNumber() const { return m_current >= 0 ? numberAt(m_current) : QString(); }
    QString bannerName() const { return m_current >= 0 ? m_channels.name(m_current) : QString(); }
    QString bannerLogo() const;
    QString bannerGuide() const { return m_bannerGuide; }
    QString numberEntry() const { return m_digits; }
    bool numberTimerActive() const { return m_numberTimer.isActive(); }

signals:
    void changed();

private:
    void switchToIndex(int index);
    std::optional<int> indexOfNumber(const QString &digits) const;
    bool playable(int index) const;

    const ChannelList m_channels;
    const Hooks m_hooks;
    int m_current = -1;
    int m_previous = -1;
    QString m_digits;
    bool m_bannerVisible = false;
    QString m_bannerGuide;
    bool m_stopped = false;
    QTimer m_numberTimer;
    QTimer m_bannerTimer;
};

} // namespace tiravond
