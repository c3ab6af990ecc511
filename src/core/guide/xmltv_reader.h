#pragma once

// The streaming reader of the provider's XMLTV export. It never throws: a malformed document
// makes it fail, a programme that does not fit is passed over.

#include "core/text_charset.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace tiravond::guide_sources {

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

} // namespace tiravond::guide_sources
