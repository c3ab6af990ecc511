#pragma once

// Internal: one provider record mapped on its own, the way _rowMapper() writes it as a row, for
// the tests, the fuzz targets and the benchmarks that pin the mapping.

#include "core/provider_records.h"

#include <optional>

namespace tiravond {

IptvItem _liveItem(simdjson::dom::object record, const IptvProfile &profile, const CategoryMap &categories);
IptvItem _vodItem(simdjson::dom::object record, const IptvProfile &profile, const CategoryMap &categories);
IptvItem _seriesItem(simdjson::dom::object record, const CategoryMap &categories);
std::optional<QString> _vodImageUrl(simdjson::dom::object record, const IptvProfile &profile);

} // namespace tiravond
