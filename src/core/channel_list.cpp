/*
 * Reads channels from either catalog rows or a list of items, with fromCatalog() choosing the
 * source in each lookup. Searches over catalog rows compare UTF-8 text and build no items. For
 * typed numbers, anyProviderNumber decides once per list whether provider numbers or positions
 * count, and significantDigits brings both sides to one form. Indexes are not range-checked here,
 * so callers keep them within 0 and size() - 1.
 */
#include "core/channel_list.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tiravond {

IptvItem ChannelList::item(qsizetype index) const
{
    return fromCatalog() ? m_rows.item(index) : m_items.at(index);
}

QString ChannelList::name(qsizetype index) const
{
    return fromCatalog() ? m_rows.catalog->name(m_rows.at(index)) : m_items.at(index).name;
}

std::optional<QString> ChannelList::logoUrl(qsizetype index) const
{
    return fromCatalog() ? m_rows.catalog->logoUrl(m_rows.at(index)) : m_items.at(index).logoUrl;
}

bool ChannelList::hasStream(qsizetype index) const
{
    if (!fromCatalog()) {
        const std::optional<QString> &url = m_items.at(index).streamUrl;
        return url && !url->isEmpty();
    }
    // An address kept as parts is joined into this buffer and the view then points at it, so it
    // has to outlive url.
    std::string buffer;
    const std::optional<std::string_view> url =
        m_rows.catalog->textUtf8(m_rows.at(index), CompactCatalog::Text::streamUrl, buffer);
    return url && !url->empty();
}

qsizetype ChannelList::indexOf(const IptvItem &item) const
{
    if (!fromCatalog()) {
        for (qsizetype index = 0; index < m_items.size(); ++index) {
            if (m_items.at(index).sameItemAs(item))
                return index;
        }
        return -1;
    }
    const CompactCatalog &catalog = *m_rows.catalog;
    // A catalog holds one kind, so after this test comparing ids is enough.
    if (item.kind != catalog.kind())
        return -1;
    // The ids are compared in the arena: no value per row.
    const QByteArray id = item.id.toUtf8();
    const std::string_view wanted(id.constData(), std::size_t(id.size()));
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        if (catalog.idUtf8(m_rows.at(index)) == wanted)
            return index;
    }
    return -1;
}

namespace {

// A number without its leading zeros ("007" and "7" are one number); nullopt when the text is
// not all digits, such as "101A", which no typed number names.
std::optional<std::string_view> significantDigits(std::string_view text)
{
    // The empty test is needed because all_of is true for no characters.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // For "000" nothing but zeros is found and the whole text is removed, so "0" and "000" both
    // become an empty view, which is still a value.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    return text;
}

} // namespace

// The view may point into buffer, so it is good only until the buffer is next changed or reused.
std::optional<std::string_view> ChannelList::providerNumber(qsizetype index, std::string &buffer) const
{
    if (fromCatalog())
        return m_rows.catalog->textUtf8(m_rows.at(index), CompactCatalog::Text::channelNumber, buffer);
    const std::optional<QString> &number = m_items.at(index).channelNumber;
    if (!number)
        return std::nullopt;
    buffer = number->toStdString();
    return std::string_view(buffer);
}

bool ChannelList::anyProviderNumber() const
{
    // The answer is kept for good, which holds because no method changes the channels after
    // construction.
    if (!m_numbered) {
        std::string buffer;
        bool any = false;
        for (qsizetype index = 0; index < size() && !any; ++index) {
            const auto number = providerNumber(index, buffer);
            any = number && !number->empty();
        }
        m_numbered = any;
    }
    return *m_numbered;
}

QString ChannelList::numberAt(qsizetype index) const
{
    std::string buffer;
    if (const auto number = providerNumber(index, buffer); number && !number->empty())
        return QString::fromUtf8(number->data(), qsizetype(number->size()));
    return QString::number(index + 1);
}

qsizetype ChannelList::indexOfNumber(QStringView digits) const
{
    // Kept in a local because typed is a view into it.
    const std::string typedText = digits.toString().toStdString();
    const std::optional<std::string_view> typed = significantDigits(typedText);
    if (!typed)
        return -1;
    if (anyProviderNumber()) {
        // Compared in the catalog's text: no value per row.
        std::string buffer;
        for (qsizetype index = 0; index < size(); ++index) {
            const auto number = providerNumber(index, buffer);
            // A number that is not all digits gives nullopt here and cannot equal typed, which has
            // a value.
            if (number && significantDigits(*number) == typed)
                return index;
        }
        return -1;
    }
    qsizetype position = 0;
    // Typed zeros arrive as an empty text and fail to parse, as does a number too large for
    // qsizetype; both give -1. "012" arrives as "12" and names index 11 if the list is that long.
    const auto [end, error] = std::from_chars(typed->data(), typed->data() + typed->size(), position);
    if (error != std::errc() || end != typed->data() + typed->size())
        return -1;
    return position >= 1 && position <= size() ? position - 1 : -1;
}

} // namespace tiravond
