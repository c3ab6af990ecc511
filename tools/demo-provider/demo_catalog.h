#pragma once

#include "loopback_http/loopback_server.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tiravond::demo {

enum class Section { Live, Movies, Series };

struct CatalogSizes {
    int live = 300;
    int movies = 400;
    int series = 200;
    // Live records name a "direct_source" of their own that answers 404.
    bool deadDirectSource = false;
};

// How the item lists are sent.
struct StreamStyle {
    bool slow = false;   // small pieces with a pause between them
    bool broken = false; // one malformed record early in the list
};

// The demo catalog: every record is computed from its index, so any size costs no memory
// and the same options always give the same catalog. Ids run from 1 in each section.
class DemoCatalog {
public:
    DemoCatalog(QByteArray baseUrl, CatalogSizes sizes);

    int count(Section section) const;
    QByteArray categories(Section section) const;
    // One record of get_live_streams, get_vod_streams or get_series.
    QByteArray record(Section section, int index) const;
    // The whole item list as a JSON array, made piece by piece while it is sent.
    loopback::Response itemList(Section section, StreamStyle style) const;

    // get_series_info and get_vod_info; nullopt for an unknown id.
    std::optional<QByteArray> seriesInfo(const QString &seriesId) const;
    std::optional<QByteArray> vodInfo(const QString &vodId) const;

    // The title drawn on an item's image; nullopt for an unknown id.
    std::optional<QString> titleOf(Section section, const QString &id) const;

    QByteArray subtitleUrl(const QByteArray &language) const;

    static constexpr int kRecordsPerPiece = 250;
    static constexpr int kSlowRecordsPerPiece = 20;
    static constexpr int kSlowPieceDelayMs = 300;

private:
    std::optional<int> indexOf(Section section, const QString &id) const;

    QByteArray m_baseUrl;
    CatalogSizes m_sizes;
};

} // namespace tiravond::demo
