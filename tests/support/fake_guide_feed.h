#pragma once

// A programme guide with fixed listings and a fixed clock, for the views' tests. Listings are
// handed over as given (bad ones included): the feed's own checks decide what shows.

#include "core/guide/guide_feed.h"

#include <QHash>
#include <QStringList>

namespace tiravond::test {

class FakeGuideFeed : public GuideFeed {
public:
    explicit FakeGuideFeed(qint64 now, QObject *parent = nullptr) : GuideFeed(parent), at(now)
    {
        setClock([this] { return at; });
    }

    qint64 at;
    QHash<QString, QList<Programme>> listings; // by guide key
    // The guide keys whose full schedule was asked for, in order.
    QStringList schedulesAsked;

    // Sets a channel's listings and says so, as the service does when they arrive.
    void set(const IptvItem &channel, QList<Programme> programmes)
    {
        const QString key = guideKey(channel);
        for (Programme &programme : programmes)
            programme.channel = key;
        listings.insert(key, std::move(programmes));
        emit changed(key);
    }

protected:
    NowAndNext sourceNowAndNext(const IptvItem &channel, qint64 time) override
    {
        NowAndNext line;
        for (const Programme &programme : listings.value(guideKey(channel))) {
            if (!line.now && programme.isOnAt(time))
                line.now = programme;
            else if (!line.next && programme.start >= time)
                line.next = programme;
        }
        return line;
    }
    QList<Programme> sourceCachedSchedule(const IptvItem &channel) const override
    {
        return listings.value(guideKey(channel));
    }
    QCoro::Task<QList<Programme>> sourceSchedule(IptvItem channel) override
    {
        schedulesAsked.append(guideKey(channel));
        co_return listings.value(guideKey(channel));
    }
};

// Recorded unless told otherwise, as the short listing and XMLTV leave it.
inline Programme programme(qint64 start, qint64 stop, QString title, QString description = {}, bool archive = true)
{
    Programme p;
    p.archive = archive;
    p.start = start;
    p.stop = stop;
    p.title = std::move(title);
    p.description = std::move(description);
    return p;
}

} // namespace tiravond::test
