#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <memory>

namespace tiravond {

// Text that arrives in pieces in a declared character set, re-encoded as UTF-8 for readers that
// read only UTF-8 (the catalog scanner, the guide reader). A piece may end anywhere, also inside
// a character of a multi-byte set: the decoder keeps its state between pieces (a text cut inside
// a character loses that character; the readers then see a text cut short).
class Utf8Transcoder {
public:
    // A transcoder for the declared name, or nullptr when there is nothing to do: no name, a
    // name of UTF-8 or of plain ASCII (a subset of it), or a name no decoder knows (the text is
    // then read as UTF-8, as when nothing is declared).
    static std::unique_ptr<Utf8Transcoder> forCharset(QByteArrayView name);

    // The next piece as UTF-8; the view lasts until the next call. Throws FormatError on bytes
    // that are not text in the character set.
    QByteArrayView convert(const char *data, std::size_t size);

    const QByteArray &charset() const { return m_charset; }

private:
    Utf8Transcoder(QStringDecoder decoder, QByteArray charset);

    QStringDecoder m_decoder;
    QByteArray m_charset;
    QString m_text;
    QByteArray m_utf8;
};

} // namespace tiravond
