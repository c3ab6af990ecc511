// Readers of the provider's guide data: the player API listings, and the XMLTV times and texts.

#include "core/guide/guide_sources.h"

#include "core/errors.h"
#include "core/json_util.h"

#include <QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tiravond::guide_sources {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), without any table.
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day is the last day of its year and needs no special
    // case; January and February belong to the year before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March. For 1970-01-01 the year becomes 1969, era 4 and yoe
    // 369; doy is 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives day 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

bool digits(std::string_view text, std::size_t at, std::size_t count, unsigned &value)
{
    // Checking the length first lets callers probe any position of a short text. On failure value
    // may be untouched or hold a partial number, so it counts only after true.
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

bool validUtf8(const QByteArray &bytes, QString &text)
{
    // Stateless makes a character cut off at the end of the bytes an error instead of waiting for
    // more input. The text is filled even on failure; use it only when this returns true.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

// A value given as a number or as text holding a whole number.
std::optional<qint64> wholeNumber(json::Element value)
{
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        return std::nullopt; // beyond any time or flag we read
    case element_type::DOUBLE: {
        const double d = value.get_double().value_unsafe();
        // The bound keeps the cast to qint64 defined; a fraction is cut off, so 12.9 reads as 12.
        return std::isfinite(d) && std::fabs(d) < 1e15 ? std::optional<qint64>(static_cast<qint64>(d)) : std::nullopt;
    }
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? 1 : 0;
    case element_type::STRING: {
        std::string_view text = value.get_string().value_unsafe();
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        qint64 number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The number must fill the whole trimmed text: " 1700000000 " is read, while "12.5" and
        // "12 h" give nothing.
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

// "YYYY-MM-DD HH:MM:SS" (or with "T") read as a wall-clock time in the zone.
std::optional<qint64> wallClockTime(json::Element value, const QTimeZone &zone)
{
    if (!json::isString(value))
        return std::nullopt;
    const std::string_view text = value.get_string().value_unsafe();
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test comes first because the separators are then read by index without further
    // checks. Anything after the nineteenth character, such as fractions of a second, is ignored.
    if (text.size() < 19 || !digits(text, 0, 4, y) || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-'
        || !digits(text, 8, 2, d) || (text[10] != ' ' && text[10] != 'T') || !digits(text, 11, 2, h) || text[13] != ':'
        || !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s))
        return std::nullopt;
    const QDateTime time(QDate(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d)),
                         QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s)), zone);
    // The digit tests let through values such as month 13 or hour 25; they are turned away here.
    if (!time.isValid())
        return std::nullopt;
    return time.toSecsSinceEpoch();
}

std::optional<qint64> timeOf(json::Object listing, std::string_view stampKey, std::string_view textKey,
                             const QTimeZone &zone)
{
    if (const auto stamp = json::presentMember(listing, stampKey)) {
        // A stamp of zero, a negative one or one that is no number does not end the search; the
        // textual time is tried next.
        if (const auto seconds = wholeNumber(*stamp); seconds && *seconds > 0)
            return seconds;
    }
    if (const auto text = json::presentMember(listing, textKey))
        return wallClockTime(*text, zone);
    return std::nullopt;
}

QString textMemberOf(json::Object listing, std::string_view key)
{
    const auto value = json::presentMember(listing, key);
    if (!value || !json::isString(*value))
        return {};
    return listingText(value->get_string().value_unsafe());
}

} // namespace

QString listingText(std::string_view value)
{
    // Base64 uses only its alphabet and comes in groups of four; a plain title almost never
    // passes both tests and then also decodes to valid UTF-8 without control characters.
    const bool alphabet =
        !value.empty() && value.size() % 4 == 0 && std::all_of(value.begin(), value.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
                || c == '=';
        });
    if (alphabet) {
        // The raw data is only borrowed from value, which is fine as decoding finishes within this
        // statement. Aborting on errors matters because the alphabet test accepts "=" anywhere,
        // even in the middle.
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromRawData(value.data(), static_cast<qsizetype>(value.size())),
                                           QByteArray::AbortOnBase64DecodingErrors);
        QString text;
        // "TmV3cw==" decodes to "News" and is taken as base64. The plain title "News" also passes
        // the alphabet test, but its bytes 35 EC 2C are not valid UTF-8, so it stays as it is.
        if (decoded && validUtf8(*decoded, text) && std::none_of(text.begin(), text.end(), [](QChar c) {
                return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t') && c != QLatin1Char('\r');
            }))
            return text.trimmed();
    }
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).trimmed();
}

QList<Programme> listingsFromReply(const QByteArray &body, const QString &channelKey, const QTimeZone &serverZone)
{
    QList<Programme> programmes;
    // The parser owns the parsed document that root and its elements point into, so it has to
    // outlive them.
    simdjson::dom::parser parser;
    json::Element root;
    try {
        root = json::parse(parser, body);
    } catch (const Failure &) {
        return programmes;
    }
    std::optional<json::Element> list;
    if (json::isArray(root))
        list = root; // some providers send the listings bare
    else if (json::isObject(root))
        list = json::presentMember(json::asObject(root), "epg_listings");
    if (!list || !json::isArray(*list))
        return programmes;

    for (const json::Element element : json::asArray(*list)) {
        if (!json::isObject(element))
            continue;
        const json::Object listing = json::asObject(element);
        const auto start = timeOf(listing, "start_timestamp", "start", serverZone);
        const auto stop = timeOf(listing, "stop_timestamp", "end", serverZone);
        // One listing without usable times is skipped without losing the rest of the reply. An
        // empty title is kept here; usableSchedule drops it later.
        if (!start || !stop || *stop <= *start)
            continue;
        Programme programme;
        programme.channel = channelKey;
        programme.start = *start;
        programme.stop = *stop;
        programme.title = textMemberOf(listing, "title");
        programme.description = textMemberOf(listing, "description");
        // The flag may come as 1, "1" or true; wholeNumber brings them to the same value, and an
        // unreadable one counts as 0.
        if (const auto archive = json::presentMember(listing, "has_archive"))
            programme.archive = wholeNumber(*archive).value_or(0) > 0;
        programmes.append(std::move(programme));
    }
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const Programme &a, const Programme &b) { return a.start < b.start; });
    // std::unique compares neighbours only, so it needs the sort before it. As that sort is
    // stable, the listing the provider sent first wins for a shared start time; overlaps with
    // different starts remain.
    programmes.erase(std::unique(programmes.begin(), programmes.end(),
                                 [](const Programme &a, const Programme &b) { return a.start == b.start; }),
                     programmes.end());
    return programmes;
}

bool parseXmltvTime(std::string_view text, qint64 &epochSeconds)
{
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(text, 0, 4, y) || !digits(text, 4, 2, mo) || !digits(text, 6, 2, d) || !digits(text, 8, 2, h)
        || !digits(text, 10, 2, mi))
        return false;
    std::size_t at = 12;
    // A digit after the minutes means seconds follow, and then there must be two of them;
    // otherwise the offset is looked for right here.
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (!digits(text, 12, 2, s))
            return false;
        at = 14;
    }
    // daysFromCivil does no checking of its own, so the ranges are tested before it runs. A leap
    // second of 60 is accepted and lands on the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return false;
    qint64 offset = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    // Whatever is left must be exactly a sign and four digits, so "UTC" or "+02:00" fails the
    // whole time. With nothing left the time is read as UTC.
    if (at < text.size()) {
        const char sign = text[at];
        unsigned oh = 0, om = 0;
        if ((sign != '+' && sign != '-') || !digits(text, at + 1, 2, oh) || !digits(text, at + 3, 2, om)
            || at + 5 != text.size() || oh > 23 || om > 59)
            return false;
        offset = (sign == '-' ? -1 : 1) * static_cast<qint64>(oh * 3600 + om * 60);
    }
    // The offset is subtracted to reach UTC: "20240501203000 +0200" is day 19844 at 20:30 less
    // 7200 seconds, giving 1714588200. The output is written only here, so a failed call leaves it
    // unchanged.
    epochSeconds = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset;
    return true;
}

std::string_view utf8Prefix(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than limit.
    // For "é" (C3 A9) with limit 1 it is the continuation byte A9, so the cut moves back to 0 and
    // the result is empty.
    std::size_t end = limit;
    // Back off continuation bytes so the cut falls before a character's first byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace tiravond::guide_sources
