/*
 * Opens the private members of SecureProfileStore to callers outside the class through the friend
 * declaration there. It holds no state: static members forward to the class's static helpers
 * directly, and to its instance operations through a store reference passed first.
 */
#pragma once

// Internal: the store's private operations, for its own helper functions and for the tests
// that pin them. Not part of the store's interface.

#include "core/secure_profile_store.h"

namespace tiravond {

struct SecureProfileStorePrivate {
    static bool _sameItem(const IptvItem &a, const IptvItem &b) { return SecureProfileStore::_sameItem(a, b); }

    // Not a coroutine itself: it returns the store's own task, so the moved key lives in that
    // operation's parameters and nothing refers back to this wrapper. The store is passed by
    // reference and must outlive the returned task.
    static QCoro::Task<std::optional<QString>> _safeRead(SecureProfileStore &s, QString key)
    {
        return s._safeRead(std::move(key));
    }
    static QCoro::Task<void> _safeWrite(SecureProfileStore &s, QString key, QString value)
    {
        return s._safeWrite(std::move(key), std::move(value));
    }
    static QCoro::Task<void> _safeDelete(SecureProfileStore &s, QString key) { return s._safeDelete(std::move(key)); }

    static QByteArray _itemToJson(const IptvItem &item) { return SecureProfileStore::_itemToJson(item); }
    // The object is a view into its parser's document, so the parser must stay alive and unused
    // for other input until this returns.
    static IptvItem _itemFromJson(json::Object object) { return SecureProfileStore::_itemFromJson(std::move(object)); }
    static QCoro::Task<QList<IptvItem>> _readItems(SecureProfileStore &s, QString key)
    {
        return s._readItems(std::move(key));
    }
    // The caller's list is taken by value and moved on, so later changes to the caller's copy do
    // not reach the save in progress.
    static QCoro::Task<void> _saveItems(SecureProfileStore &s, QString key, QList<IptvItem> items)
    {
        return s._saveItems(std::move(key), std::move(items));
    }

    static QString _catalogFile() { return SecureProfileStore::_catalogFile(); }
    static QString _sectionCatalogFile(MediaKind kind) { return SecureProfileStore::_sectionCatalogFile(kind); }
    static QString _sectionImageFile(MediaKind kind) { return SecureProfileStore::_sectionImageFile(kind); }
    static QCoro::Task<QList<IptvItem>> _readCatalogFile(SecureProfileStore &s, QString path)
    {
        return s._readCatalogFile(std::move(path));
    }
    static QCoro::Task<void> _writeCatalogFile(SecureProfileStore &s, QString path, QList<IptvItem> items)
    {
        return s._writeCatalogFile(std::move(path), std::move(items));
    }
    static QCoro::Task<std::optional<CatalogPtr>> _readCatalogImage(SecureProfileStore &s, QString path, MediaKind kind)
    {
        return s._readCatalogImage(std::move(path), kind);
    }
    static QString _sectionRefreshKey(MediaKind kind) { return SecureProfileStore::_sectionRefreshKey(kind); }

    // Called after each intermediate flush of a catalog write; it may throw to fail half-way.
    static std::function<void(qsizetype)> &onCatalogFlush(SecureProfileStore &s) { return s.m_onCatalogFlush; }
};

} // namespace tiravond
