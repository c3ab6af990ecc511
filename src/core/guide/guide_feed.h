#pragma once

#include "core/guide/guide.h"
#include "core/models.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tiravond {

// What the live views (channel cards, the guide view, the player) read from the programme
// guide. The product's feed reads the signed-in account's GuideService; tests give fixed
// listings. Whatever the source hands over, the feed passes on only listings that make sense
// (started before they stop, in order, not overlapping), so bad guide data shows as no guide.
class GuideFeed : public QObject {
    Q_OBJECT
public:
    explicit GuideFeed(QObject *parent = nullptr);

    // What is on now and next on the channel, at once; empty parts when nothing usable is known.
    NowAndNext nowAndNext(const IptvItem &channel);
    // The channel's kept programmes in start order (never fetches).
    QList<Programme> cachedSchedule(const IptvItem &channel) const;
    // The channel's schedule, fetched when the kept listings do not reach far enough.
    QCoro::Task<QList<Programme>> schedule(IptvItem channel);

    // Epoch seconds now; tests fix it.
    qint64 now() const { return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch(); }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    // The listings of one channel (its guide key) changed; an empty key means all channels.
    void changed(const QString &channelKey);

protected:
    virtual NowAndNext sourceNowAndNext(const IptvItem &channel, qint64 at) = 0;
    virtual QList<Programme> sourceCachedSchedule(const IptvItem &channel) const = 0;
    virtual QCoro::Task<QList<Programme>> sourceSchedule(IptvItem channel) = 0;

private:
    std::function<qint64()> m_clock;
};

// The feed of the signed-in account's guide. The service belongs to the home screen; once it
// is gone the feed is empty.
class ServiceGuideFeed : public GuideFeed {
    Q_OBJECT
public:
    explicit ServiceGuideFeed(GuideService *service, QObject *parent = nullptr);

protected:
    NowAndNext sourceNowAndNext(const IptvItem &channel, qint64 at) override;
    QList<Programme> sourceCachedSchedule(const IptvItem &channel) const override;
    QCoro::Task<QList<Programme>> sourceSchedule(IptvItem channel) override;

private:
    QPointer<GuideService> m_service;
};

// The programmes that can be shown: stop after start, sorted by start, and none that begins
// before the one before it has ended.
QList<Programme> usableSchedule(QList<Programme> programmes);
// Now only when it is on at `at`; next only when it starts at or after now's end (or at
// `at` when nothing is on) and has a sensible length.
NowAndNext usableNowAndNext(NowAndNext listing, qint64 at);

// A guide time for the viewer: "21:05" in the machine's local time.
QString guideClockText(qint64 epochSeconds);
// "21:00 – 22:30".
QString guideSpanText(const Programme &programme);
// What comes next: "22:30 Late News", or empty when nothing is known.
QString guideNextText(const NowAndNext &line);

} // namespace tiravond
