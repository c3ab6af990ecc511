#pragma once

// The provider's records as catalog rows, category maps and episodes: functions of JSON text and
// parsed JSON only, without the network, so the refresh, the fuzz targets and the tests share them.

#include "core/compact_catalog.h"
#include "core/models.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace simdjson::dom {
class element;
class object;
} // namespace simdjson::dom

namespace tiravond {

// Category id (as text) to category name, for one refresh.
using CategoryMap = QHash<QString, QString>;

// Writes one provider record as a row of the section's catalog.
using RowMapper = std::function<void(simdjson::dom::object, CompactCatalog::Builder &)>;

// The categories of a category list given as UTF-8 JSON text: empty for malformed JSON or a
// value other than an array; elements without both an id and a name are skipped.
CategoryMap _categoryMap(const QByteArray &json);

// The mapper of a section's records into rows, bound to the profile and the category map (both
// must outlive it): what the records share is worked out once.
RowMapper _rowMapper(MediaKind kind, const IptvProfile &profile, const CategoryMap &categories);

// The episodes listed in a series information reply (empty when it has another shape).
QList<SeriesEpisode> _episodesOf(simdjson::dom::element info, const IptvProfile &profile);

} // namespace tiravond
