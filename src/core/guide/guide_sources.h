#pragma once

// Readers of the provider's guide data: the JSON listings of the player API (short guide and
// data table) and the XMLTV export. Neither throws: data that does not fit gives no programme.

#include "core/guide/guide.h"
#include "core/text_charset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <functional>
#include <memory>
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

// Streaming XMLTV reader: fed the document in pieces of any size as it arrives, it hands each
// complete <programme> to the sink (its first <title> and first <desc>; the views live only for
// the call). Nothing of the document is kept beyond the programme being read. A document whose
// XML declaration names another encoding (ISO-8859-1, windows-1252, ...) is read as its UTF-8.
class XmltvReader {
public:
    struct Item {
        std::string_view channel;
        qint64 start = 0;
        qint64 stop = 0;
        std::string_view title;
        std::string_view description;
    };
    using Sink = std::function<void(const Item &)>;

    explicit XmltvReader(Sink sink);
    ~XmltvReader();
    XmltvReader(const XmltvReader &) = delete;
    XmltvReader &operator=(const XmltvReader &) = delete;

    // False once the document is malformed (then it reads nothing more).
    bool feed(const char *data, std::size_t size);
    // The document has ended: false when it is malformed or cut short.
    bool finish();
    bool failed() const;
    // Programmes handed to the sink and those passed over (no channel, bad or reversed times).
    qint64 accepted() const;
    qint64 skipped() const;

    // Longest title and description kept, in bytes (longer ones are cut at a character boundary).
    static constexpr std::size_t kMostTitleBytes = 512;
    static constexpr std::size_t kMostDescriptionBytes = 4096;

private:
    struct Parser;
    bool feedText(const char *data, std::size_t size);
    // Reads the encoding from the XML declaration once it is whole (or known to be absent).
    void settleEncoding(bool last);

    std::unique_ptr<Parser> m_parser;
    // The document's first bytes, held until the declaration is read; then only the transcoder.
    QByteArray m_head;
    bool m_encodingKnown = false;
    std::unique_ptr<Utf8Transcoder> m_transcoder;
};

// The longest prefix of text that is at most limit bytes and ends on a UTF-8 character boundary.
std::string_view utf8Prefix(std::string_view text, std::size_t limit);

} // namespace tiravond::guide_sources
