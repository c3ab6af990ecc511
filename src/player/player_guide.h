#pragma once

#include "core/guide/guide_feed.h"
#include "player/player_keys.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tiravond {

class Engine;

// The programme guide on the player of a live channel: what is on now and next, the
// channel's schedule, and catch-up. On a channel that keeps an archive a past programme
// plays from its start (its catch-up address, with the player's usual request headers), with
// a position over the programme and a way back to the live stream ("LIVE").
class PlayerGuide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player page")
    Q_PROPERTY(bool available READ available NOTIFY lineChanged)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY lineChanged)
    Q_PROPERTY(QString nowSpan READ nowSpan NOTIFY lineChanged)
    Q_PROPERTY(double nowProgress READ nowProgress NOTIFY lineChanged)
    Q_PROPERTY(QString nextText READ nextText NOTIFY lineChanged)
    Q_PROPERTY(bool scheduleOpen READ scheduleOpen NOTIFY scheduleChanged)
    Q_PROPERTY(bool scheduleLoading READ scheduleLoading NOTIFY scheduleChanged)
    Q_PROPERTY(QVariantList scheduleRows READ scheduleRows NOTIFY scheduleChanged)
    Q_PROPERTY(int scheduleCurrent READ scheduleCurrent NOTIFY scheduleChanged)
    Q_PROPERTY(bool catchUp READ catchUp NOTIFY catchUpChanged)
    Q_PROPERTY(QString catchUpTitle READ catchUpTitle NOTIFY catchUpChanged)
    Q_PROPERTY(QString catchUpSpan READ catchUpSpan NOTIFY catchUpChanged)
    Q_PROPERTY(double catchUpProgress READ catchUpProgress NOTIFY positionChanged)
    Q_PROPERTY(QString catchUpPositionText READ catchUpPositionText NOTIFY positionChanged)
    Q_PROPERTY(QString catchUpLengthText READ catchUpLengthText NOTIFY catchUpChanged)

public:
    static constexpr int kTickMs = 30000;

    struct Hooks {
        // The page is shown and not closing.
        std::function<bool()> shown;
        // Opens an item in the page's session (the channel, or its catch-up copy).
        std::function<void(const IptvItem &)> open;
        // A relative seek in the stream playing, through the page's session.
        std::function<void(Millis)> seekBy;
        // A control was used: the controls stay up.
        std::function<void()> keepControls;
        // A short centre message.
        std::function<void(const QString &)> message;
    };

    PlayerGuide(Engine *engine, IptvProfile profile, Hooks hooks, QObject *parent = nullptr);

    void setFeed(GuideFeed *feed);
    // Another channel plays (a switch): catch-up and the schedule end, now and next follow it.
    void setChannel(const IptvItem &channel);

    bool available() const { return m_feed && m_channel.kind == MediaKind::live; }
    QString nowTitle() const { return m_line.now ? m_line.now->title : QString(); }
    QString nowSpan() const { return m_line.now ? guideSpanText(*m_line.now) : QString(); }
    double nowProgress() const;
    QString nextText() const;

    bool scheduleOpen() const { return m_scheduleOpen; }
    bool scheduleLoading() const { return m_scheduleLoading; }
    QVariantList scheduleRows() const;
    int scheduleCurrent() const;

    bool catchUp() const { return m_catchUp.has_value(); }
    QString catchUpTitle() const { return m_catchUp ? m_catchUp->title : QString(); }
    QString catchUpSpan() const { return m_catchUp ? guideSpanText(*m_catchUp) : QString(); }
    // Seconds into the programme.
    double catchUpPosition() const;
    double catchUpProgress() const;
    QString catchUpPositionText() const;
    QString catchUpLengthText() const;
    // The address the catch-up opened last (empty when none).
    const QString &catchUpAddress() const { return m_catchUpAddress; }

    // A key's action: the schedule opens or closes, and a catch-up programme steps back or
    // forward. True when it was taken.
    bool take(PlayerAction action);

    Q_INVOKABLE void openSchedule();
    Q_INVOKABLE void closeSchedule();
    // A schedule row: a past archived programme plays as catch-up; the one on now (or later)
    // returns to the live stream.
    Q_INVOKABLE void chooseProgramme(int row);
    // Back to the live stream.
    Q_INVOKABLE void returnToLive();
    // To a point of the catch-up programme, 0..1.
    Q_INVOKABLE void seekCatchUp(double fraction);

    // Plays a past programme from its start; false (with a message) when it cannot be.
    bool playCatchUp(const Programme &programme);

    // The live stream came back after `missedSeconds` without it: on a channel
    // with an archive, what was missed plays from the minute of the drop through the catch-up
    // address, LIVE returning to the live edge. False (the live stream plays on) when the
    // programme then on is unknown or not archived.
    bool resumeAfterDrop(qint64 missedSeconds);

    // What became of the stream the catch-up opened: under way (the form that played is kept
    // for the provider), or failed (the next form is tried; when none is left the message
    // kNotAvailable shows and the live stream plays again).
    void streamUnderway();
    void streamFailed();

    // Said when neither catch-up address form plays.
    static constexpr const char *kNotAvailable = QT_TRANSLATE_NOOP("tiravond", "This programme is not available");

signals:
    void lineChanged();
    void scheduleChanged();
    void catchUpChanged();
    void positionChanged();

private:
    void refreshLine();
    QCoro::Task<void> loadSchedule();
    // Opens the programme's catch-up from `offset` seconds into it (whole minutes).
    void openCatchUp(const Programme &programme, qint64 offset);
    // By a signed step within the catch-up programme.
    void stepCatchUp(Millis step);
    // Whether `target` seconds into the catch-up programme lie in the stream playing.
    bool inStream(double target) const;
    bool shown() const { return m_hooks.shown && m_hooks.shown(); }
    void keep() const
    {
        if (m_hooks.keepControls)
            m_hooks.keepControls();
    }

    QPointer<Engine> m_engine;
    const IptvProfile m_profile;
    const Hooks m_hooks;
    QPointer<GuideFeed> m_feed;
    IptvItem m_channel;
    NowAndNext m_line;
    QTimer m_tick;
    bool m_scheduleOpen = false;
    bool m_scheduleLoading = false;
    QList<Programme> m_schedule;
    quint64 m_scheduleGeneration = 0;
    std::optional<Programme> m_catchUp;
    // The catch-up stream starts this many seconds into the programme.
    qint64 m_catchUpOffset = 0;
    QString m_catchUpAddress;
    // The address forms to try for the provider, the one in use, and whether its stream has
    // yet to prove itself.
    QList<CatchUpForm> m_catchUpForms;
    int m_catchUpForm = 0;
    bool m_catchUpAwaiting = false;
    // The catch-up is the resumption of a dropped live stream, not the customer's choice.
    bool m_resumedFromDrop = false;
};

} // namespace tiravond
