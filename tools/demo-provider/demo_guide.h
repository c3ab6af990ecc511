#pragma once

#include "loopback_http/loopback_server.h"

#include <QByteArray>

namespace tiravond::demo {

// The demo programme guide, computed from the channel number and the wall clock: every channel
// has programmes from three days back to two days ahead (30 or 60 minutes each), titles and
// descriptions in several scripts. Every tenth channel has no guide; every fourth keeps three
// days of archive.
class DemoGuide {
public:
    explicit DemoGuide(int channels) : m_channels(channels) {}

    // Whether a channel (id from 1) has a guide, and how many days of archive it keeps (0: none).
    static bool hasGuide(int channelId) { return channelId % 10 != 7; }
    static int archiveDays(int channelId) { return channelId % 4 == 1 ? 3 : 0; }
    static QByteArray guideId(int channelId) { return "demo" + QByteArray::number(channelId) + ".tv"; }

    // get_short_epg: the programme on now and the next ones, at most limit.
    QByteArray shortListing(int channelId, int limit) const;
    // get_simple_data_table: all of the channel's programmes, with "now_playing" and "has_archive".
    QByteArray dataTable(int channelId) const;
    // xmltv.php: the whole guide, made channel by channel while it is sent.
    loopback::Response xmltv() const;

private:
    QByteArray listing(int channelId, qint64 from, qint64 to, int limit, bool table) const;

    int m_channels;
};

} // namespace tiravond::demo
