#pragma once

// Readers of the provider's guide data: the JSON listings of the player API (short guide and
// data table), and the times and texts of the XMLTV export (its reader: xmltv_reader.h). None
// throws: data that does not fit gives no programme.

#include "core/guide/guide.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <string_view>

namespace tiravond::guide_sources {

// The programmes of a "get_short_epg" or "get_simple_data_table" reply, filed under channelKey,
// in start order (one per start time). Times come from "start_timestamp"/"stop_timestamp"
// (numbers or text) or else from "start"/"end" read in the server's zone; titles and
// descriptions are base64 UTF-8 or plain text. Any other shape gives none.
QList<Programme> listingsFromReply(const QByteArray &body, const QString &channelKey, const QTimeZone &serverZone);

// A title or description as the player API sends it: the decoded text when it is base64 of
// UTF-8 text, else the text itself.
QString listingText(std::string_view value);

// An XMLTV time, "YYYYMMDDhhmmss +hhmm" (seconds, offset and the space before it optional);
// false when it is not one.
bool parseXmltvTime(std::string_view text, qint64 &epochSeconds);

// The longest prefix of text that is at most limit bytes and ends on a UTF-8 character boundary.
std::string_view utf8Prefix(std::string_view text, std::size_t limit);

} // namespace tiravond::guide_sources
