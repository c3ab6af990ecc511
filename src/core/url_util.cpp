/*
 * Encodes text for use in web addresses and inspects finished addresses. The two public encoders
 * share one byte-by-byte loop and differ only in the characters they let through and in how they
 * write a blank.
 */
#include "url_util.h"

namespace tiravond {

namespace {

bool isAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

template<typename Keep>
QString percentEncode(const QString &text, bool blankAsPlus, Keep keep)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    // Three characters per byte is the worst case: an escaped byte becomes a percent sign and two
    // hex digits.
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up belong to multi-byte characters and are escaped one by one: "é" is C3
        // A9 in UTF-8 and becomes "%C3%A9".
        if (byte < 0x80 && (isAlnum(ch) || keep(ch))) {
            out.append(QLatin1Char(ch));
        } else if (blankAsPlus && ch == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

} // namespace

QString queryComponent(const QString &text)
{
    return percentEncode(text, true, [](char c) { return c == '-' || c == '_' || c == '.' || c == '~'; });
}

QString uriComponent(const QString &text)
{
    return percentEncode(text, false, [](char c) {
        switch (c) {
        case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
            return true;
        default:
            return false;
        }
    });
}

QString withoutTrailingSlash(const QString &url)
{
    return url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url;
}

bool carriesCredentials(const QUrl &url)
{
    if (!url.userInfo().isEmpty() || url.hasQuery())
        return true;
    // The encoded form keeps an escaped slash inside its segment: "/live/a%2Fb/pw/1.ts" counts as
    // four parts, where the decoded path would give five.
    return url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts).size() >= 4;
}

} // namespace tiravond
