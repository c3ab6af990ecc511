/*
 * Builds the guide by arithmetic alone: the slot length comes from the channel number, and the
 * show from the slot's position since the epoch, so nothing is stored and the JSON and XMLTV
 * outputs agree. The two JSON calls pick a time window and hand it to one shared loop, which
 * aligns it to slots and encodes the entries. The XMLTV response walks the same slots, but as a
 * producer called again and again, whose progress lives in a small shared state.
 */
#include "demo_guide.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <memory>

namespace tiravond::demo {

namespace {

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kDaysBack = 3;
constexpr qint64 kDaysAhead = 2;

struct Show {
    const char *title;
    const char *description;
};

// Titles in Latin, Cyrillic, Greek, CJK, Devanagari, Arabic and Urdu script.
constexpr std::array kShows{
    Show{"Morning News", "The day's first headlines, weather and traffic."},
    Show{"Новости дня", "Главные события дня в России и мире."},
    Show{"Ειδήσεις της ημέρας", "Οι σημαντικότερες ειδήσεις από την Ελλάδα και τον κόσμο."},
    Show{"世界新闻", "来自世界各地的最新消息。"},
    Show{"आज की ख़बरें", "देश और दुनिया की बड़ी ख़बरें।"},
    Show{"Cricket Highlights", "Every wicket and boundary of the day's matches."},
    Show{"Café & Cuisine", "Cooking with chefs from Lyon to Lahore."},
    Show{"ڈرامہ سیریل", "ایک خاندان کی کہانی، نئی قسط۔"},
    Show{"Nature <Wild>", "Animals of the plains, filmed over a year."},
    Show{"الأخبار", "نشرة الأخبار المسائية."},
};

// Programme length of a channel: 30 minutes on odd channels, 60 on even ones.
qint64 slotOf(int channelId)
{
    return channelId % 2 ? kHour / 2 : kHour;
}

// Steps through the table by one show per slot, shifted by the channel number. For channel 2 at
// start 7200 the index is (7200 / 3600 + 2) % 10 = 4. The start must not be negative, or the index
// could be too.
const Show &showAt(int channelId, qint64 start)
{
    return kShows[static_cast<std::size_t>((start / slotOf(channelId) + channelId) % qint64(kShows.size()))];
}

QString wallClock(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The same instant as wallClock, but with its UTC offset written out: 3600 gives "19700101010000
// +0000".
QByteArray xmltvTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// The ampersand is replaced first; otherwise those brought in by the other two replacements would
// be escaped again.
QByteArray escaped(const char *text)
{
    return QByteArray(text).replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

} // namespace

QByteArray DemoGuide::listing(int channelId, qint64 from, qint64 to, int limit, bool table) const
{
    QJsonArray listings;
    // A channel out of range or without a guide still gets a valid reply, with an empty list.
    if (channelId >= 1 && channelId <= m_channels && hasGuide(channelId)) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 slot = slotOf(channelId);
        // Rounding down to a slot boundary includes the programme already running at `from`. On
        // channel 1 (1800 s slots) a `from` of 5000 starts the loop at 3600. `to` is exclusive.
        for (qint64 start = from / slot * slot; start < to && listings.size() < limit; start += slot) {
            const Show &show = showAt(channelId, start);
            const qint64 stop = start + slot;
            QJsonObject entry{
                {QStringLiteral("id"), QString::number(start / 60 + channelId)},
                {QStringLiteral("epg_id"), QString::number(channelId)},
                {QStringLiteral("title"), QString::fromLatin1(QByteArray(show.title).toBase64())},
                {QStringLiteral("lang"), QStringLiteral("en")},
                {QStringLiteral("start"), wallClock(start)},
                {QStringLiteral("end"), wallClock(stop)},
                {QStringLiteral("description"), QString::fromLatin1(QByteArray(show.description).toBase64())},
                {QStringLiteral("channel_id"), QString::fromLatin1(guideId(channelId))},
                // Providers send the times as text on one channel and as numbers on the next.
                {QStringLiteral("start_timestamp"),
                 channelId % 3 ? QJsonValue(QString::number(start)) : QJsonValue(start)},
                {QStringLiteral("stop_timestamp"),
                 channelId % 3 ? QJsonValue(QString::number(stop)) : QJsonValue(stop)},
            };
            if (table) {
                const int days = archiveDays(channelId);
                entry.insert(QStringLiteral("now_playing"), start <= now && now < stop ? 1 : 0);
                // The programme on now counts as archived too. The table's first row usually
                // starts just before the three-day limit, because of the rounding, and so gets 0.
                entry.insert(QStringLiteral("has_archive"),
                             days > 0 && start <= now && start >= now - days * kDay ? 1 : 0);
            }
            listings.append(entry);
        }
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"), listings}}).toJson(QJsonDocument::Compact);
}

QByteArray DemoGuide::shortListing(int channelId, int limit) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return listing(channelId, now, now + kDaysAhead * kDay, limit > 0 ? limit : 4, false);
}

QByteArray DemoGuide::dataTable(int channelId) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Five days of half-hour slots make at most 241 entries, so the limit of 1000 cuts nothing
    // off.
    return listing(channelId, now - kDaysBack * kDay, now + kDaysAhead * kDay, 1000, true);
}

loopback::Response DemoGuide::xmltv() const
{
    struct Progress {
        int next = 0; // 0: the head; channels from 1; past the last: the tail, then the end
        bool done = false;
    };
    // Held by pointer because the producer changes it from call to call and outlives this method.
    // The channel count and the time are captured by value, so the producer doesn't need the
    // DemoGuide, and each channel gets the same window however long sending takes.
    auto progress = std::make_shared<Progress>();
    const int channels = m_channels;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    loopback::Response response;
    response.headers.emplaceBack("Content-Type", "application/xml; charset=utf-8");
    response.producer = [progress, channels, now]() -> QByteArray {
        if (progress->done)
            return {};
        if (progress->next == 0) {
            progress->next = 1;
            QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                              "<tv generator-info-name=\"tiravond demo provider\">\n";
            for (int id = 1; id <= channels; ++id) {
                if (hasGuide(id))
                    head += "  <channel id=\"" + guideId(id) + "\"><display-name>Channel " + QByteArray::number(id)
                        + "</display-name></channel>\n";
            }
            return head;
        }
        // With 3 channels the calls return the head, three channel parts, the tail, and then the
        // empty piece that ends the response.
        if (progress->next > channels) {
            progress->done = true;
            return "</tv>\n";
        }
        const int id = progress->next++;
        // This comment line keeps the piece from being empty for a channel without a guide, such
        // as 7; an empty piece would end the document before its tail.
        QByteArray part = "<!-- channel " + QByteArray::number(id) + " -->\n";
        if (!hasGuide(id))
            return part;
        const qint64 slot = slotOf(id);
        for (qint64 start = (now - kDaysBack * kDay) / slot * slot; start < now + kDaysAhead * kDay; start += slot) {
            const Show &show = showAt(id, start);
            part += "  <programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(start + slot)
                + "\" channel=\"" + guideId(id) + "\">\n    <title lang=\"en\">" + escaped(show.title)
                + "</title>\n    <desc lang=\"en\">" + escaped(show.description) + "</desc>\n  </programme>\n";
        }
        return part;
    };
    return response;
}

} // namespace tiravond::demo
