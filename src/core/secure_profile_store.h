#pragma once

#include "core/tv_settings.h"

#include "core/compact_catalog.h"
#include "core/json_util.h"
#include "core/models.h"
#include "core/platform/key_value_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tiravond {

namespace catalog_file {
class SealingWriter;
}

// The one persistence facade: the account record, the catalog cache files with their refresh
// markers, and the personal lists. It keeps no state between calls beyond its store handle.
// Every operation is a coroutine; failures are exceptions (StoreException, FormatError).
class SecureProfileStore {
public:
    explicit SecureProfileStore(std::shared_ptr<KeyValueStore> store);
    // The process-wide store in the user's app data directory.
    static SecureProfileStore &instance();
    // How the process-wide store keeps its key; takes effect only before the first instance().
    static void configureInstance(DataProtection::Options options);

    // True when the key of the saved values was lost for good and replaced in this process:
    // the saved sign-in, lists and sealed catalog files were discarded (they could never be
    // opened again). The splash screen tells the user once.
    bool lostSavedSignIn() const;

    // --- account record (secure_profile_store.cpp)
    QCoro::Task<void> save(IptvProfile profile);
    QCoro::Task<std::optional<IptvProfile>> read();
    // Sign-out: deletes the record, and first everything the account's credentials went into.
    // The personal lists are rewritten with their addresses left without the account (formed
    // again when an account is signed in), the catalog files and the guide are deleted. A list
    // that cannot be rewritten stops the sign-out with the account still stored.
    QCoro::Task<void> clear();
    // The User-Agent chosen for this account (server and user name); standard when none was
    // chosen or it does not read. It stays when the account signs out.
    QCoro::Task<UserAgentSetting> readUserAgent(IptvProfile account);
    QCoro::Task<void> saveUserAgent(IptvProfile account, UserAgentSetting setting);

    // --- catalog cache (catalog_cache.cpp)
    // One section: its file when it exists and reads, else that section's items of the older
    // forms (the single catalog file, else the store key). A failure of the older store key
    // passes on; everything else reads as no items.
    QCoro::Task<CatalogPtr> readCatalogSection(MediaKind kind);
    // All sections as one list (the older forms first, each section file's items in place of
    // that section's).
    QCoro::Task<QList<IptvItem>> readCatalog();
    // Empties the cache: all catalog files and the older store key.
    QCoro::Task<void> saveCatalog();
    QCoro::Task<void> saveCatalogSection(MediaKind kind, CatalogPtr catalog);
    QCoro::Task<void> saveCatalogSection(MediaKind kind, QList<IptvItem> items);
    QCoro::Task<std::optional<QDateTime>> readSectionRefresh(MediaKind kind);
    QCoro::Task<void> saveSectionRefresh(MediaKind kind, QDateTime time);
    QCoro::Task<void> clearSectionRefreshMarkers();
    QCoro::Task<void> clearRefreshMarker();

    // --- personal lists (personal_lists.cpp)
    QCoro::Task<QList<IptvItem>> readFavorites();
    QCoro::Task<bool> isFavorite(IptvItem item);
    QCoro::Task<bool> toggleFavorite(IptvItem item);
    QCoro::Task<void> removeFavorite(IptvItem item);
    QCoro::Task<QList<IptvItem>> readRecentlyWatched();
    QCoro::Task<void> savePlaybackProgress(IptvItem item, Millis position, Millis duration);
    QCoro::Task<std::optional<Millis>> readResumePosition(IptvItem item);
    QCoro::Task<void> removeRecentlyWatched(IptvItem item);
    // The movies and episodes played to their end (the stretch that leaves continue watching),
    // by item identity (watchedKey); newest first.
    QCoro::Task<QStringList> readWatched();
    static QString watchedKey(const IptvItem &item);
    // The live channels played, newest first (at most kRecentChannelsLimit).
    QCoro::Task<QList<IptvItem>> readRecentChannels();
    QCoro::Task<void> saveRecentChannel(IptvItem channel);
    QCoro::Task<QList<IptvItem>> readDownloads();
    QCoro::Task<void> saveDownload(IptvItem record);
    // Removes the entry, then deletes the "file:" file of the given item, only when it lies
    // inside the offline media directory.
    QCoro::Task<void> removeDownload(IptvItem item);
    // The downloads that had not finished, each with the fraction it had, so they come back
    // paused after a restart. Kept without the account's credentials, as the lists are; while
    // no account is signed in nothing is written.
    struct UnfinishedDownload {
        IptvItem item;
        double progress = 0;
    };
    QCoro::Task<QList<UnfinishedDownload>> readUnfinishedDownloads();
    QCoro::Task<void> saveUnfinishedDownloads(QList<UnfinishedDownload> downloads);

    // --- live TV settings (time-shift, recording margins, reminder lead)
    QCoro::Task<TvSettings> readTvSettings();
    QCoro::Task<void> saveTvSettings(TvSettings settings);
    const std::shared_ptr<KeyValueStore> &keyValueStore() const { return m_store; }

    // --- the customer's own choices on this device (preferences.cpp): the window's place, the
    // grid orders. They belong to the user, not the account, and stay after sign-out. A value
    // that cannot be read reads as absent.
    QCoro::Task<std::optional<QString>> readPreference(QString key);
    QCoro::Task<void> savePreference(QString key, QString value);
    static constexpr const char *kWindowPlacementKey = "tiravond_window_v1";
    static constexpr const char *kGridOrderPrefix = "tiravond_grid_order_v1_";
    static constexpr const char *kUnfinishedDownloadsKey = "tiravond_unfinished_downloads_v1";
    static constexpr const char *kUnfinishedProgressKey = "tiravond_unfinished_progress_v1";

    static constexpr const char *kProfileKey = "tiravond_profile_v1";
    static constexpr const char *kOlderCatalogKey = "tiravond_catalog_v1";
    static constexpr const char *kSectionRefreshPrefix = "tiravond_section_refresh_v1_";
    static constexpr const char *kLastFullRefreshKey = "tiravond_last_full_refresh_v1";
    static constexpr const char *kFavoritesKey = "tiravond_favorites_v1";
    static constexpr const char *kRecentKey = "tiravond_recent_v1";
    static constexpr const char *kDownloadsKey = "tiravond_downloads_v1";
    // Followed by a digest of the account: keys are not sealed, so they never hold a user name.
    static constexpr const char *kUserAgentPrefix = "tiravond_user_agent_v1_";
    static constexpr const char *kWatchedKey = "tiravond_watched_v1";
    static constexpr const char *kRecentChannelsKey = "tiravond_recent_channels_v1";
    static constexpr int kWatchedLimit = 5000;
    static constexpr int kRecentChannelsLimit = 20;
    static constexpr const char *kTvSettingsKey = "tiravond_tv_settings_v1";
    static constexpr int kFavoritesLimit = 150;
    static constexpr int kRecentLimit = 150;
    static constexpr int kDownloadsLimit = 250;
    static constexpr int kCatalogFlushEvery = 250;

private:
    friend struct SecureProfileStorePrivate;

    static bool _sameItem(const IptvItem &a, const IptvItem &b);

    // --- guarded store operations
    QCoro::Task<std::optional<QString>> _safeRead(QString key);
    QCoro::Task<void> _safeWrite(QString key, QString value);
    QCoro::Task<void> _safeDelete(QString key);

    // --- item record and item lists
    static QByteArray _itemToJson(const IptvItem &item);
    // Throws FormatError when a text field holds another JSON type.
    static IptvItem _itemFromJson(json::Object object);
    QCoro::Task<QList<IptvItem>> _readItems(QString key);
    QCoro::Task<void> _saveItems(QString key, QList<IptvItem> items);

    // --- personal lists as stored: their entries' addresses without the account's credentials
    // The stored account, or nullopt when there is none or it does not read.
    QCoro::Task<std::optional<IptvProfile>> _signedInAccount();
    // A list read with its entries' addresses formed for the signed-in account.
    QCoro::Task<QList<IptvItem>> _readList(QString key);
    // A list stored with the signed-in account's credentials left out of its entries.
    QCoro::Task<void> _saveList(QString key, QList<IptvItem> items);
    // Stores the list again without the given account's credentials (a list that does not read
    // is deleted: it could never be shown again, and may hold them).
    QCoro::Task<void> _rewriteListWithout(QString key, IptvProfile account);
    // The entries as stored: an address holding the account's credentials becomes a template;
    // a picture or subtitle address holding them is dropped (nothing to form it from later).
    static QList<IptvItem> _withoutAccount(QList<IptvItem> items, const IptvProfile &account);
    // The entries as shown: each template formed with the account.
    static QList<IptvItem> _withAccount(QList<IptvItem> items, const IptvProfile &account);
    // Deletes every catalog file, any form, with the temporary files of interrupted writes.
    QCoro::Task<void> _removeCatalogFiles();

    // --- catalog files
    static QString _catalogFile();
    static QString _sectionCatalogFile(MediaKind kind);
    // The section's stored compact catalog (CompactCatalog::Image): what saving a compact
    // catalog writes, read before the catalog text file.
    static QString _sectionImageFile(MediaKind kind);
    QCoro::Task<void> _writeCatalogImage(QString path, CatalogPtr catalog);
    // Throws StoreException when the file stays.
    static void _removeCatalogFile(const QString &path);
    // The section's item count, once its file is in place; never fails the save.
    QCoro::Task<void> _saveCountAfterFile(MediaKind kind, qint64 count);
    // The stored catalog, in slices that leave the event loop its turns; nullopt when the file
    // does not exist. Throws StoreException or FormatError when it does not read.
    QCoro::Task<std::optional<CatalogPtr>> _readCatalogImage(QString path, MediaKind kind);
    // Writes a file through its temporary file, body(file) sealing its blocks, then moves it
    // into place in one step.
    QCoro::Task<void> _writeSealedFile(QString path, const char (&magic)[8],
                                       std::function<QCoro::Task<void>(catalog_file::SealingWriter &)> body);
    QCoro::Task<void> _writeCatalogFile(QString path, QList<IptvItem> items);
    QCoro::Task<QList<IptvItem>> _readCatalogFile(QString path);
    // The records of a catalog file handed to mapper in slices that leave the event loop its
    // turns; the rows it commits, as a catalog of kind. nullopt when the file does not exist.
    using RowMapper = std::function<void(json::Object, CompactCatalog::Builder &)>;
    QCoro::Task<std::optional<CatalogPtr>> _readCatalogRows(QString path, MediaKind kind, RowMapper mapper);
    static QString _sectionRefreshKey(MediaKind kind);

    // Test hook, called after each intermediate flush of a catalog write with the number of
    // records (of a stored compact catalog: blocks) written so far; it may throw to simulate a
    // failure half-way.
    std::function<void(qsizetype recordsWritten)> m_onCatalogFlush;
    // Counts the sign-outs that removed the catalog files: a catalog write that began before one
    // is discarded instead of moved into place (its account is gone).
    quint64 m_catalogRemovals = 0;

    std::shared_ptr<KeyValueStore> m_store;
};

// "expiresAt" text: ISO-8601 with milliseconds, microseconds when not zero, "Z" for UTC,
// no designator for local time.
QString expiryText(const QDateTime &time);
// An ISO-8601 date and time: "Z" or an offset gives UTC, no designator local time; nullopt
// when the text does not parse.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

} // namespace tiravond
