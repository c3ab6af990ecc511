/*
 * Keeps the customer's personal lists (favourites, continue watching, recent channels, downloads)
 * and the TV settings in the store. Most list changes read the whole list, edit it in memory with
 * the newest entry first, cut it to its limit and write it back. On the way out _saveList() takes
 * the account's credentials out of the addresses, leaving a template; on the way in _readList()
 * forms the address again from the account signed in at that moment. Code that calls _readItems()
 * or _saveItems() directly bypasses this step and has to deal with the account itself.
 */
#include "core/personal_lists_p.h"
#include "core/secure_profile_store_p.h"

#include "core/account_address.h"
#include "core/json_util.h"
#include "core/json_write.h"
#include "core/platform/app_dirs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace tiravond {

namespace {
// Continue-watching window: kept from 20 s up to 45 s before the end and below 94 %.
constexpr qint64 kMinimumResumeSeconds = 20;
// Either limit ends a title, and they meet at 750 s, where 6 % is 45 s. A 600 s title is finished
// at 555 s by the tail (94 % would be 564 s), a 3600 s title at 3384 s by the fraction (the tail
// would be 3555 s).
constexpr qint64 kFinishedTailSeconds = 45;
constexpr double kFinishedFraction = 0.94;

QList<IptvItem> without(QList<IptvItem> items, const IptvItem &item)
{
    items.removeIf([&item](const IptvItem &entry) { return SecureProfileStorePrivate::_sameItem(entry, item); });
    return items;
}

// Cuts from the back. The lists are filled at the front, so the oldest entries are the ones to go.
QList<IptvItem> firstOf(QList<IptvItem> items, int limit)
{
    if (items.size() > limit)
        items.resize(limit);
    return items;
}
} // namespace

// Created on first use and never deleted, so it stays valid while other static objects are
// destroyed at exit.
PersonalLibrarySignal &PersonalLibrarySignal::instance()
{
    static auto *signal = new PersonalLibrarySignal;
    return *signal;
}

void _notifyPersonalLibraryChanged()
{
    PersonalLibrarySignal &signal = PersonalLibrarySignal::instance();
    // Counted up before the signal, so each notification carries a number that differs from the
    // one before.
    ++signal.m_value;
    emit signal.changed(signal.m_value);
}

// Ids are compared together with the kind, so movie 12 and series 12 are two items. Name and
// address take no part: an item the provider renamed is still found in the lists.
bool SecureProfileStore::_sameItem(const IptvItem &a, const IptvItem &b)
{
    return a.id == b.id && a.kind == b.kind;
}

// --- the lists as stored

QCoro::Task<std::optional<IptvProfile>> SecureProfileStore::_signedInAccount()
{
    // A Failure while reading the account counts as being signed out, so a list can still be read,
    // with its templates left as they are.
    try {
        co_return co_await read();
    } catch (const Failure &) {
    }
    co_return std::nullopt;
}

// Prepares items for storage. Only the stream address has a template field to be restored from; a
// logo or subtitle address that contains account data is dropped for good. Addresses for which
// templateOf() gives nothing stay as they are.
QList<IptvItem> SecureProfileStore::_withoutAccount(QList<IptvItem> items, const IptvProfile &account)
{
    for (IptvItem &item : items) {
        if (item.streamUrl) {
            if (std::optional<QString> streamTemplate = account_address::templateOf(*item.streamUrl, account)) {
                item.streamTemplate = std::move(streamTemplate);
                item.streamUrl.reset();
            }
        }
        if (item.logoUrl && account_address::templateOf(*item.logoUrl, account))
            item.logoUrl.reset();
        // The check uses const iterators and leaves the implicitly shared list alone. When a track
        // has to go, removeIf() changes this item's own list, not those of other copies.
        if (std::any_of(item.subtitles.cbegin(), item.subtitles.cend(), [&account](const SubtitleTrack &track) {
                return account_address::templateOf(track.url, account).has_value();
            })) {
            item.subtitles.removeIf([&account](const SubtitleTrack &track) {
                return account_address::templateOf(track.url, account).has_value();
            });
        }
    }
    return items;
}

// The counterpart of _withoutAccount(). Because the address is formed at reading time, entries
// saved before a change of password get the current one. The template is cleared, so an item in
// memory carries the full address instead.
QList<IptvItem> SecureProfileStore::_withAccount(QList<IptvItem> items, const IptvProfile &account)
{
    for (IptvItem &item : items) {
        if (item.streamTemplate && !item.streamUrl) {
            item.streamUrl = account_address::formed(*item.streamTemplate, account);
            item.streamTemplate.reset();
        }
    }
    return items;
}

QCoro::Task<QList<IptvItem>> SecureProfileStore::_readList(QString key)
{
    QList<IptvItem> items = co_await _readItems(std::move(key));
    // A list without templates needs no account, which saves a second read from the store.
    if (std::none_of(items.cbegin(), items.cend(), [](const IptvItem &item) { return item.streamTemplate.has_value(); }))
        co_return items;
    // Signed out, an entry keeps its template and has no address: it cannot play anyway.
    if (const std::optional<IptvProfile> account = co_await _signedInAccount())
        co_return _withAccount(std::move(items), *account);
    co_return items;
}

QCoro::Task<void> SecureProfileStore::_saveList(QString key, QList<IptvItem> items)
{
    // An entry that was read while signed out still has its template and no address, so it is
    // written back unchanged.
    if (const std::optional<IptvProfile> account = co_await _signedInAccount())
        items = _withoutAccount(std::move(items), *account);
    co_await _saveItems(std::move(key), std::move(items));
}

// Stores a list again with the given account's data taken out. It reads through _readItems(),
// since _readList() would put the credentials back into the addresses.
QCoro::Task<void> SecureProfileStore::_rewriteListWithout(QString key, IptvProfile account)
{
    QList<IptvItem> items;
    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the deletion follows after it. A list that cannot be parsed cannot be rewritten and is
    // removed whole; other failures go to the caller.
    bool unreadable = false;
    try {
        items = co_await _readItems(key);
    } catch (const FormatError &) {
        unreadable = true;
    }
    if (unreadable) {
        co_await _safeDelete(std::move(key));
        co_return;
    }
    if (items.isEmpty())
        co_return;
    co_await _saveItems(std::move(key), _withoutAccount(std::move(items), account));
}

// --- favourites

QCoro::Task<QList<IptvItem>> SecureProfileStore::readFavorites()
{
    co_return co_await _readList(QString::fromLatin1(kFavoritesKey));
}

QCoro::Task<bool> SecureProfileStore::isFavorite(IptvItem item)
{
    const QList<IptvItem> favorites = co_await readFavorites();
    co_return std::any_of(favorites.cbegin(), favorites.cend(),
                          [&item](const IptvItem &entry) { return _sameItem(entry, item); });
}

// Returns the new state: true when the item was added, false when it was removed. Only adding can
// exceed the limit, so only that branch cuts the list.
QCoro::Task<bool> SecureProfileStore::toggleFavorite(IptvItem item)
{
    QList<IptvItem> favorites = co_await readFavorites();
    const auto found = std::find_if(favorites.cbegin(), favorites.cend(),
                                    [&item](const IptvItem &entry) { return _sameItem(entry, item); });
    if (found == favorites.cend()) {
        favorites.prepend(item);
        co_await _saveList(QString::fromLatin1(kFavoritesKey), firstOf(std::move(favorites), kFavoritesLimit));
        co_return true;
    }
    favorites.erase(found);
    co_await _saveList(QString::fromLatin1(kFavoritesKey), std::move(favorites));
    co_return false;
}

// Writes the list back even when the item was not in it.
QCoro::Task<void> SecureProfileStore::removeFavorite(IptvItem item)
{
    const QList<IptvItem> favorites = co_await readFavorites();
    co_await _saveList(QString::fromLatin1(kFavoritesKey), without(favorites, item));
}

// --- continue watching

QCoro::Task<QList<IptvItem>> SecureProfileStore::readRecentlyWatched()
{
    co_return co_await _readList(QString::fromLatin1(kRecentKey));
}

// Called with the state of playback, it either renews the item's place in continue watching or
// takes it out, and notes finished titles in the watched list. Live channels have no position to
// resume and are ignored.
QCoro::Task<void> SecureProfileStore::savePlaybackProgress(IptvItem item, Millis position, Millis duration)
{
    if (item.kind == MediaKind::live)
        co_return;
    const qint64 totalSeconds = duration.count() / 1000;
    const qint64 positionSeconds = position.count() / 1000;
    // Durations below one second round down to 0 and stop here as well, which also keeps the
    // division below from having a zero divisor.
    if (totalSeconds <= 0)
        co_return;
    // At 6800 s of 7200 s the tail is not reached (7155 s), but 6800/7200 is about 0.944, so the
    // title is finished. Titles of 45 s or less count as finished from the start.
    const bool finished = positionSeconds >= totalSeconds - kFinishedTailSeconds
        || static_cast<double>(position.count()) / static_cast<double>(duration.count()) >= kFinishedFraction;

    // The old entry goes in every case. Starting a title again and stopping at 10 s therefore
    // removes its earlier resume point, because 10 s is below the minimum for a new one.
    QList<IptvItem> recent = without(co_await readRecentlyWatched(), item);
    if (!finished && positionSeconds >= kMinimumResumeSeconds)
        recent.prepend(item.copyWith(std::nullopt, position, duration));
    co_await _saveList(QString::fromLatin1(kRecentKey), firstOf(std::move(recent), kRecentLimit));
    if (!finished)
        co_return;
    // What leaves continue watching because it ran to its end is what the customer has seen.
    QStringList watched = co_await readWatched();
    const QString key = watchedKey(item);
    // Progress may be reported repeatedly near the end; when the title is already at the front,
    // nothing has to be written.
    if (!watched.isEmpty() && watched.first() == key)
        co_return;
    // Removing the key first keeps it unique and moves a title seen again to the front.
    watched.removeAll(key);
    watched.prepend(key);
    if (watched.size() > kWatchedLimit)
        watched.resize(kWatchedLimit);
    rapidjson::StringBuffer buffer;
    json::Writer writer(buffer);
    writer.StartArray();
    for (const QString &entry : std::as_const(watched))
        json::writeText(writer, entry);
    writer.EndArray();
    co_await _safeWrite(QString::fromLatin1(kWatchedKey), QString::fromUtf8(buffer.GetString(), qsizetype(buffer.GetSize())));
}

// The kind is part of the key because ids are unique only within it. These strings are stored, so
// another format would no longer match entries already written.
QString SecureProfileStore::watchedKey(const IptvItem &item)
{
    return mediaKindName(item.kind) + QLatin1Char(':') + item.id;
}

QCoro::Task<QStringList> SecureProfileStore::readWatched()
{
    const std::optional<QString> stored = co_await _safeRead(QString::fromLatin1(kWatchedKey));
    QStringList watched;
    // Nothing stored means nothing watched yet, and the parser would refuse an empty text.
    if (!stored || stored->isEmpty())
        co_return watched;
    const QByteArray utf8 = stored->toUtf8();
    simdjson::dom::parser parser;
    const json::Element root = json::parse(parser, utf8);
    if (!json::isArray(root))
        throw FormatError(QStringLiteral("The stored watched list is not an array"));
    for (const json::Element entry : json::asArray(root)) {
        // A null entry is skipped, while a number or an object makes strictText() throw
        // FormatError. The text is copied into a QString, so it outlives the parser that owns the
        // parsed element.
        if (const auto text = json::strictText(entry))
            watched.append(*text);
    }
    co_return watched;
}

// --- recently watched channels

QCoro::Task<QList<IptvItem>> SecureProfileStore::readRecentChannels()
{
    co_return co_await _readList(QString::fromLatin1(kRecentChannelsKey));
}

QCoro::Task<void> SecureProfileStore::saveRecentChannel(IptvItem channel)
{
    if (channel.kind != MediaKind::live)
        co_return;
    QList<IptvItem> channels = co_await readRecentChannels();
    // Tuning to the channel already at the front changes nothing, so the write is saved.
    if (!channels.isEmpty() && _sameItem(channels.first(), channel))
        co_return;
    channels = without(std::move(channels), channel);
    channels.prepend(channel);
    co_await _saveList(QString::fromLatin1(kRecentChannelsKey), firstOf(std::move(channels), kRecentChannelsLimit));
}

QCoro::Task<std::optional<Millis>> SecureProfileStore::readResumePosition(IptvItem item)
{
    const QList<IptvItem> recent = co_await readRecentlyWatched();
    for (const IptvItem &entry : recent) {
        // An entry without a stored position gives nullopt, the same answer as an item that is not
        // in the list.
        if (_sameItem(entry, item))
            co_return entry.resumePosition;
    }
    co_return std::nullopt;
}

QCoro::Task<void> SecureProfileStore::removeRecentlyWatched(IptvItem item)
{
    const QList<IptvItem> recent = co_await readRecentlyWatched();
    co_await _saveList(QString::fromLatin1(kRecentKey), without(recent, item));
}

// --- downloads

QCoro::Task<QList<IptvItem>> SecureProfileStore::readDownloads()
{
    co_return co_await _readList(QString::fromLatin1(kDownloadsKey));
}

QCoro::Task<void> SecureProfileStore::saveDownload(IptvItem record)
{
    // A new record for the same item replaces the old one, address included, and moves to the
    // front.
    QList<IptvItem> downloads = without(co_await readDownloads(), record);
    downloads.prepend(record);
    co_await _saveList(QString::fromLatin1(kDownloadsKey), firstOf(std::move(downloads), kDownloadsLimit));
}

QCoro::Task<void> SecureProfileStore::removeDownload(IptvItem item)
{
    const QList<IptvItem> downloads = co_await readDownloads();
    co_await _saveList(QString::fromLatin1(kDownloadsKey), without(downloads, item));

    // The list has been saved by now, so the entry is gone whether or not a file is deleted. The
    // address checked is that of the item passed in, not the one in the stored list.
    if (!item.streamUrl || !item.streamUrl->startsWith(QLatin1String("file:")))
        co_return;
    // The address may come from a provider's catalog: only files inside the offline media
    // directory are ever deleted, whatever the address names.
    const QUrl url(*item.streamUrl);
    if (!url.isValid() || !url.isLocalFile())
        co_return;
    const QString localPath = url.toLocalFile();
    if (localPath.isEmpty() || !AppDirs::isInsideOfflineDir(localPath))
        co_return;
    const QFileInfo info(localPath);
    // isFile() follows links and is true for a link to a file, so links are excluded separately.
    if (info.isFile() && !info.isSymLink())
        QFile::remove(localPath);
}

} // namespace tiravond

namespace tiravond {

// --- unfinished downloads

QCoro::Task<QList<SecureProfileStore::UnfinishedDownload>> SecureProfileStore::readUnfinishedDownloads()
{
    const QList<IptvItem> items = co_await _readList(QString::fromLatin1(kUnfinishedDownloadsKey));
    // The fractions are only shown: when they are missing or do not match, the downloads
    // still come back, at 0 %.
    const std::optional<QString> fractions = co_await _safeRead(QString::fromLatin1(kUnfinishedProgressKey));
    const QJsonArray progress = fractions ? QJsonDocument::fromJson(fractions->toUtf8()).array() : QJsonArray();
    QList<UnfinishedDownload> downloads;
    downloads.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Fractions belong to items by position alone. With 3 items and 2 fractions no pairing can
        // be relied on, so all three start at 0; a value that is no number also reads as 0, and
        // 1.3 is cut to 1.
        const double fraction = progress.size() == items.size() ? progress.at(i).toDouble() : 0.0;
        downloads.append({items.at(i), std::clamp(fraction, 0.0, 1.0)});
    }
    co_return downloads;
}

QCoro::Task<void> SecureProfileStore::saveUnfinishedDownloads(QList<UnfinishedDownload> downloads)
{
    // Signed out, the addresses could not be told apart from the account's credentials: the
    // list stays as it was last written (sign-out pauses the downloads while still signed in).
    const std::optional<IptvProfile> account = co_await _signedInAccount();
    if (!account)
        co_return;
    // Two parallel lists: entry i of the progress belongs to item i. _withoutAccount() changes
    // items but neither drops nor reorders them, so the pairing holds.
    QList<IptvItem> items;
    QJsonArray progress;
    for (const UnfinishedDownload &download : downloads) {
        items.append(download.item);
        progress.append(download.progress);
    }
    // Uses the account checked above rather than _saveList(), which would read it again and might
    // find it signed out by then.
    co_await _saveItems(QString::fromLatin1(kUnfinishedDownloadsKey), _withoutAccount(std::move(items), *account));
    co_await _safeWrite(QString::fromLatin1(kUnfinishedProgressKey),
                        QString::fromUtf8(QJsonDocument(progress).toJson(QJsonDocument::Compact)));
}

QCoro::Task<TvSettings> SecureProfileStore::readTvSettings()
{
    const std::optional<QString> stored = co_await _safeRead(QString::fromLatin1(kTvSettingsKey));
    // Default settings apply until something has been stored.
    co_return stored ? TvSettings::fromJson(*stored) : TvSettings{};
}

QCoro::Task<void> SecureProfileStore::saveTvSettings(TvSettings settings)
{
    co_await _safeWrite(QString::fromLatin1(kTvSettingsKey), settings.toJson());
}

} // namespace tiravond
