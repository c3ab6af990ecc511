/*
 * Filters guide listings between a source and the live views. The public calls of GuideFeed turn
 * away channels that are not live, ask the virtual source functions for raw listings, and pass the
 * answer through usableSchedule or usableNowAndNext. ServiceGuideFeed supplies those raw listings
 * from a GuideService held by a weak pointer, so a destroyed service yields empty results. The
 * text helpers at the end format times for display and do not filter.
 */
#include "core/guide/guide_feed.h"

#include <QDateTime>

#include <algorithm>

namespace tiravond {

GuideFeed::GuideFeed(QObject *parent) : QObject(parent)
{
}

NowAndNext GuideFeed::nowAndNext(const IptvItem &channel)
{
    if (channel.kind != MediaKind::live)
        return {};
    const qint64 at = now();
    return usableNowAndNext(sourceNowAndNext(channel, at), at);
}

QList<Programme> GuideFeed::cachedSchedule(const IptvItem &channel) const
{
    if (channel.kind != MediaKind::live)
        return {};
    return usableSchedule(sourceCachedSchedule(channel));
}

QCoro::Task<QList<Programme>> GuideFeed::schedule(IptvItem channel)
{
    if (channel.kind != MediaKind::live)
        co_return {};
    co_return usableSchedule(co_await sourceSchedule(std::move(channel)));
}

ServiceGuideFeed::ServiceGuideFeed(GuideService *service, QObject *parent) : GuideFeed(parent), m_service(service)
{
    if (service)
        connect(service, &GuideService::changed, this, &GuideFeed::changed);
}

NowAndNext ServiceGuideFeed::sourceNowAndNext(const IptvItem &channel, qint64 at)
{
    return m_service ? m_service->nowAndNext(channel, at) : NowAndNext{};
}

QList<Programme> ServiceGuideFeed::sourceCachedSchedule(const IptvItem &channel) const
{
    return m_service ? m_service->cachedSchedule(channel) : QList<Programme>{};
}

QCoro::Task<QList<Programme>> ServiceGuideFeed::sourceSchedule(IptvItem channel)
{
    QPointer<GuideService> service = m_service;
    if (!service)
        co_return {};
    co_return co_await service->schedule(std::move(channel));
}

namespace {

bool sensible(const Programme &programme)
{
    // Longer than a day is no programme; the guide would draw it across everything.
    constexpr qint64 kLongest = 24 * 3600;
    // Exactly 24 hours still passes, and a title of nothing but spaces counts as missing.
    return programme.stop > programme.start && programme.stop - programme.start <= kLongest
        && !programme.title.trimmed().isEmpty();
}

} // namespace

QList<Programme> usableSchedule(QList<Programme> programmes)
{
    // Broken entries go first; otherwise one with a far too late stop could push out the good
    // programmes after it.
    programmes.removeIf([](const Programme &programme) { return !sensible(programme); });
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const Programme &a, const Programme &b) { return a.start < b.start; });
    QList<Programme> usable;
    usable.reserve(programmes.size());
    for (Programme &programme : programmes) {
        // Compares with the last programme kept, not the last one seen: of 20:00–21:00,
        // 20:30–21:30 and 21:00–22:00 the first and third stay.
        if (!usable.isEmpty() && programme.start < usable.constLast().stop)
            continue;
        usable.append(std::move(programme));
    }
    return usable;
}

NowAndNext usableNowAndNext(NowAndNext listing, qint64 at)
{
    if (listing.now && (!sensible(*listing.now) || !listing.now->isOnAt(at)))
        listing.now.reset();
    if (listing.next) {
        // Uses now as already checked above: with now ending at 21:00 a next at 20:55 is dropped,
        // but if now was reset, next is measured against `at`.
        const qint64 earliest = listing.now ? listing.now->stop : at;
        if (!sensible(*listing.next) || listing.next->start < earliest)
            listing.next.reset();
    }
    return listing;
}

QString guideClockText(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().toString(QStringLiteral("HH:mm"));
}

// Times are isolated left to right (U+2066 ... U+2069): beside a right-to-left title they
// still read from start to end.
QString guideSpanText(const Programme &programme)
{
    return QChar(0x2066) + guideClockText(programme.start) + QStringLiteral(" – ") + guideClockText(programme.stop)
        + QChar(0x2069);
}

QString guideNextText(const NowAndNext &line)
{
    if (!line.next)
        return {};
    return QChar(0x2066) + guideClockText(line.next->start) + QChar(0x2069) + QLatin1Char(' ') + line.next->title;
}

} // namespace tiravond
