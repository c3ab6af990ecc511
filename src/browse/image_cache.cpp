/*
 * Builds network managers that keep their replies on disk, all in the one folder fixed when the
 * factory is constructed.
 */
#include "browse/image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace tiravond {

ImageCacheFactory::ImageCacheFactory(QString directory)
    : m_directory(directory.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")
                      : std::move(directory))
{
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    // The manager is the cache's parent and setCache() takes ownership, so deleting the manager
    // frees both.
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(kMaximumCacheSize);
    manager->setCache(cache);
    return manager;
}

} // namespace tiravond
