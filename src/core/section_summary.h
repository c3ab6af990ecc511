#pragma once

// The number of items in each section's cache file, kept in the store beside the section's
// refresh marker. The home screen shows a cached section from its marker and this count at
// once, and reads the items themselves in the background.

#include "core/models.h"

#include <QCoroTask>

#include <optional>

namespace tiravond {

class SecureProfileStore;

namespace section_summary {

inline constexpr const char *kCountPrefix = "tiravond_section_count_v1_";

// Written by every save of a section (after its file is in place); a failure passes on.
QCoro::Task<void> saveCount(SecureProfileStore &store, MediaKind kind, qint64 count);
// The count of the last saved section file, or nullopt when none was recorded (a file from an
// earlier version) or the value cannot be read.
QCoro::Task<std::optional<qint64>> readCount(SecureProfileStore &store, MediaKind kind);

} // namespace section_summary
} // namespace tiravond
