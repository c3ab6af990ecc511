#pragma once

// Internal: how the download manager keys its tasks and words its progress, for the download
// cards that look tasks up by key and for the tests that pin both. Not part of its interface.

#include "core/downloads/download_manager.h"

namespace tiravond {

struct DownloadManagerPrivate {
    static QString _key(const IptvItem &item) { return DownloadManager::_key(item); }
    static QString _percentText(double progress) { return DownloadManager::_percentText(progress); }
};

} // namespace tiravond
