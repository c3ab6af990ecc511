#pragma once

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tiravond {

// The channels a live player switches within, in the order shown: rows of the section's
// catalog (a category of 250k channels is the shared row vector, no copy) or the items of a
// personal list. Values are made one at a time, when a channel is played or shown.
class ChannelList {
public:
    ChannelList() = default;
    ChannelList(CatalogRows rows) : m_rows(std::move(rows)) {}
    ChannelList(QList<IptvItem> items) : m_items(std::move(items)) {}

    bool fromCatalog() const { return m_rows.catalog != nullptr; }
    // The catalog rows behind the list (empty for a list of items).
    const CatalogRows &rows() const { return m_rows; }

    qsizetype size() const { return fromCatalog() ? m_rows.size() : m_items.size(); }
    bool isEmpty() const { return size() == 0; }

    IptvItem item(qsizetype index) const;
    QString name(qsizetype index) const;
    std::optional<QString> logoUrl(qsizetype index) const;
    // Has a stream address to play (without making it for catalog rows).
    bool hasStream(qsizetype index) const;

    // The index of the same item (same kind and id), or -1; the first of equal ids.
    qsizetype indexOf(const IptvItem &item) const;

    // The number a channel goes by: the provider's number where it has one, else its position
    // from 1.
    QString numberAt(qsizetype index) const;
    // The first channel a typed number names, or -1. When any channel of the list has a provider
    // number the typed one is matched against those, otherwise against the positions, so one
    // number never names two channels by different rules. Leading zeros do not count.
    qsizetype indexOfNumber(QStringView digits) const;

private:
    // The provider's number as UTF-8: for rows a view into the catalog, for items into buffer.
    std::optional<std::string_view> providerNumber(qsizetype index, std::string &buffer) const;
    bool anyProviderNumber() const;

    CatalogRows m_rows;
    QList<IptvItem> m_items;
    mutable std::optional<bool> m_numbered; // anyProviderNumber(), found on first use
};

} // namespace tiravond
