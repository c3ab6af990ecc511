#pragma once

// The catalog cache policy: one protected file per section (catalog_file.h gives the format),
// the older forms still read as fall-backs (the single catalog file, the store key), a refresh
// marker per section, and how reads and writes share the event loop. SecureProfileStore's
// catalog operations (catalog_cache.cpp) carry it out.

#include <QtGlobal>

#include <cstddef>

namespace tiravond::catalog_cache {

// The most time a catalog read works before the event loop gets a turn.
inline constexpr qint64 kReadBusyMs = 8;
// The most of a catalog file copied into memory in one turn of the event loop.
inline constexpr qint64 kReadPieceBytes = 4 * 1024 * 1024;
// The most bytes of a stored compact catalog sealed in one block: about a millisecond to open.
inline constexpr std::size_t kImageBlockBytes = 1024 * 1024;

} // namespace tiravond::catalog_cache
