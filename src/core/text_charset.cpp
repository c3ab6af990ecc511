#include "text_charset.h"

#include "core/errors.h"

namespace tiravond {

std::unique_ptr<Utf8Transcoder> Utf8Transcoder::forCharset(QByteArrayView name)
{
    const QByteArray lower = name.toByteArray().trimmed().toLower();
    if (lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii")
        return nullptr;
    QStringDecoder decoder(lower.constData());
    if (!decoder.isValid())
        return nullptr;
    return std::unique_ptr<Utf8Transcoder>(new Utf8Transcoder(std::move(decoder), lower));
}

Utf8Transcoder::Utf8Transcoder(QStringDecoder decoder, QByteArray charset)
    : m_decoder(std::move(decoder)), m_charset(std::move(charset))
{
}

QByteArrayView Utf8Transcoder::convert(const char *data, std::size_t size)
{
    m_text = m_decoder.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (m_decoder.hasError())
        throw FormatError(QStringLiteral("Invalid %1 text").arg(QString::fromLatin1(m_charset)));
    m_utf8 = m_text.toUtf8();
    return m_utf8;
}

} // namespace tiravond
