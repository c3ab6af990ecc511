#include "core/channel_list.h"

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

} // namespace tiravond
