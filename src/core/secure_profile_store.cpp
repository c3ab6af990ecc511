/*
 * Turns the account record into JSON text and back, keeps it in a key-value store, and supplies
 * the guarded reads and writes and the item list helpers that work on the same store. read()
 * completes the record with the User-Agent setting, which lives under its own key derived from the
 * server and user name. clear() depends on its order: the lists are rewritten while the account
 * record still exists, then the record goes, then the guide and the catalog files. When the
 * store's protection reports a lost key, the catalog files sealed with it are deleted from disk.
 */
#include "core/secure_profile_store.h"
#include "core/secure_profile_store_p.h"

#include "core/catalog_file.h"
#include "core/errors.h"
#include "core/guide/guide.h"
#include "core/item_record.h"

#include "core/json_write.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace tiravond {

namespace {
using json::Writer;

using json::writeOptionalText;
using json::writeText;

// Held in a function so that the options exist on first use, whichever of configureInstance() and
// instance() runs first.
DataProtection::Options &instanceProtection()
{
    static DataProtection::Options options;
    return options;
}

// The catalog files sealed with a lost key: they can never be read again. Unprotected ones
// still read and stay.
void discardSealedCatalogFiles()
{
    QStringList paths{SecureProfileStorePrivate::_catalogFile()};
    for (const MediaKind kind : {MediaKind::live, MediaKind::movie, MediaKind::series}) {
        paths.append(SecureProfileStorePrivate::_sectionCatalogFile(kind));
        paths.append(SecureProfileStorePrivate::_sectionImageFile(kind));
    }
    for (const QString &native : std::as_const(paths)) {
        const QString path = QDir::fromNativeSeparators(native);
        // The temporary file of an interrupted write can be sealed with the same lost key, so it
        // is checked as well. A file that does not open, most often because it does not exist, is
        // passed over.
        for (const QString &candidate : {path, path + QStringLiteral(".tmp")}) {
            QFile file(candidate);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // The leading bytes are enough to tell the forms apart, so a large catalog is never
            // loaded here. A stored compact catalog counts as sealed by its magic alone.
            const QByteArray magic = file.read(sizeof(catalog_file::kMagic));
            const bool sealed =
                catalog_file::isProtected(magic) || catalog_file::startsWith(magic, catalog_file::kImageMagic);
            // Closed before the removal, because Windows does not delete a file that is still held
            // open this way.
            file.close();
            if (sealed)
                QFile::remove(candidate);
        }
    }
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // Only the form changes, not the instant: 12:00+02:00 becomes 10:00 UTC. Text without a
    // designator stays local time.
    if (time.timeSpec() == Qt::OffsetFromUTC)
        time = time.toUTC();
    return time;
}

// The counterpart of parseIsoDateTime(): a local time gets no designator, so it reads back as
// local. 14:30+02:00 is written as 12:30:00.000Z and reads back as UTC.
QString expiryText(const QDateTime &time)
{
    // Offsets other than UTC are written as the same instant in UTC; QDateTime keeps whole
    // milliseconds, so the microsecond part is always zero and never written.
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The protection object is both sender and context, so the connection ends with it. The handler
// captures nothing of this store, and so stays valid if the store is destroyed first.
SecureProfileStore::SecureProfileStore(std::shared_ptr<KeyValueStore> store) : m_store(std::move(store))
{
    const DataProtection *protection = m_store->protection().get();
    QObject::connect(protection, &DataProtection::keyLost, protection, [] { discardSealedCatalogFiles(); });
}

void SecureProfileStore::configureInstance(DataProtection::Options options)
{
    instanceProtection() = std::move(options);
}

SecureProfileStore &SecureProfileStore::instance()
{
    // Never destroyed: it may be used by coroutines still running at exit.
    static auto *store = new SecureProfileStore(
        std::make_shared<KeyValueStore>(std::make_shared<DataProtection>(instanceProtection())));
    return *store;
}

bool SecureProfileStore::lostSavedSignIn() const
{
    return m_store->protection()->replacedLostKey();
}

// The profile is taken by value because the coroutine may outlive the caller's copy. Its userAgent
// is not written here; saveUserAgent() stores that separately.
QCoro::Task<void> SecureProfileStore::save(IptvProfile profile)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("serverUrl");
    writeText(writer, profile.serverUrl);
    writer.Key("username");
    writeText(writer, profile.username);
    writer.Key("displayUsername");
    writeOptionalText(writer, profile.displayUsername);
    writer.Key("password");
    writeText(writer, profile.password);
    writer.Key("playlistUrl");
    writeOptionalText(writer, profile.playlistUrl);
    writer.Key("expiresAt");
    // An invalid time has no usable text form, so it is stored as null, just like a missing one.
    if (profile.expiresAt && profile.expiresAt->isValid())
        writeText(writer, expiryText(*profile.expiresAt));
    else
        writer.Null();
    if (profile.serverTimeZone) {
        writer.Key("serverTimeZone");
        writeText(writer, *profile.serverTimeZone);
    }
    // An empty list leaves the key out, and read() then leaves the list empty, so both forms mean
    // the same.
    if (!profile.allowedOutputFormats.isEmpty()) {
        writer.Key("allowedOutputFormats");
        writer.StartArray();
        for (const QString &format : profile.allowedOutputFormats)
            writeText(writer, format);
        writer.EndArray();
    }
    writer.EndObject();
    QString text = QString::fromUtf8(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
    co_await m_store->write(QString::fromLatin1(kProfileKey), std::move(text));
}

// Returns nullopt only when no record is stored. Unlike _safeRead(), a failed store read passes on
// to the caller and the record is not deleted.
QCoro::Task<std::optional<IptvProfile>> SecureProfileStore::read()
{
    const std::optional<QString> stored = co_await m_store->read(QString::fromLatin1(kProfileKey));
    if (!stored)
        co_return std::nullopt;
    const QByteArray utf8 = stored->toUtf8();
    // The parsed elements point into the parser's memory, so it has to live until the last field
    // has been copied out.
    simdjson::dom::parser parser;
    const json::Element root = json::parse(parser, utf8);
    if (!json::isObject(root))
        throw FormatError(QStringLiteral("The stored account record is not an object"));
    const json::Object object = json::asObject(root);
    IptvProfile profile;
    profile.serverUrl = json::strictTextMember(object, "serverUrl").value_or(QString());
    profile.username = json::strictTextMember(object, "username").value_or(QString());
    profile.displayUsername = json::strictTextMember(object, "displayUsername");
    profile.password = json::strictTextMember(object, "password").value_or(QString());
    profile.playlistUrl = json::strictTextMember(object, "playlistUrl");
    // Text that is not a valid date leaves the expiry unset and does not reject the account.
    if (const auto expires = json::strictTextMember(object, "expiresAt"))
        profile.expiresAt = parseIsoDateTime(*expires);
    profile.serverTimeZone = json::strictTextMember(object, "serverTimeZone");
    if (const auto formats = json::member(object, "allowedOutputFormats"); formats && json::isArray(*formats)) {
        for (const json::Element format : json::asArray(*formats)) {
            if (json::isString(format))
                profile.allowedOutputFormats.append(json::textOf(format));
        }
    }
    // Comes after the fields above because the key is computed from serverUrl and username.
    profile.userAgent = co_await readUserAgent(profile);
    co_return profile;
}

namespace {

QString userAgentKey(const IptvProfile &account)
{
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same digest. Changing this layout would leave the choices already saved under keys
    // that are no longer looked up.
    const QByteArray identity = account.serverUrl.toUtf8() + '\n' + account.username.toUtf8();
    return QString::fromLatin1(SecureProfileStore::kUserAgentPrefix) +
           QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex());
}

} // namespace

QCoro::Task<UserAgentSetting> SecureProfileStore::readUserAgent(IptvProfile account)
{
    // A setting that does not read costs the customer a choice, never the account.
    const std::optional<QString> stored = co_await _safeRead(userAgentKey(account));
    co_return stored ? userAgentSettingFromText(*stored) : UserAgentSetting{};
}

QCoro::Task<void> SecureProfileStore::saveUserAgent(IptvProfile account, UserAgentSetting setting)
{
    // The standard choice is stored as the absence of a key, which readUserAgent() turns into a
    // default setting.
    if (setting.choice == UserAgentSetting::Choice::standard)
        co_await m_store->remove(userAgentKey(account));
    else
        co_await m_store->write(userAgentKey(account), userAgentSettingText(setting));
}

QCoro::Task<void> SecureProfileStore::clear()
{
    // Every stream address of the account holds its user name and password. The lists are
    // rewritten while the record still says whose they are; a failure leaves the account stored.
    if (const std::optional<IptvProfile> account = co_await _signedInAccount()) {
        // A list that fails to be rewritten throws out of the loop, before the account record is
        // removed.
        for (const char *key : {kFavoritesKey, kRecentKey, kDownloadsKey, kUnfinishedDownloadsKey, kRecentChannelsKey})
            co_await _rewriteListWithout(QString::fromLatin1(key), *account);
    }
    co_await m_store->remove(QString::fromLatin1(kProfileKey));
    // The programme guide and the catalog of the account go with it: the next sign-in empties
    // the catalog cache in any case, so nothing is lost that would have been shown.
    co_await GuideService::dropStoredGuide(*this);
    co_await _removeCatalogFiles();
}

// Gives nullopt both for a missing value and for one that fails to read. The failing value is
// deleted, so the next read finds nothing instead of failing again.
QCoro::Task<std::optional<QString>> SecureProfileStore::_safeRead(QString key)
{
    // C++ does not allow co_await inside a catch block, so the failure is noted here and handled
    // after it.
    bool failed = false;
    try {
        co_return co_await m_store->read(key);
    } catch (const Failure &) {
        failed = true;
    }
    if (failed)
        co_await _safeDelete(key);
    co_return std::nullopt;
}

// Tries twice: after a failed write the old value is deleted and the write repeated. A second
// failure passes on to the caller.
QCoro::Task<void> SecureProfileStore::_safeWrite(QString key, QString value)
{
    bool failed = false;
    try {
        // Key and value are not moved here, since the second attempt still needs them.
        co_await m_store->write(key, value);
    } catch (const Failure &) {
        failed = true;
    }
    if (!failed)
        co_return;
    co_await _safeDelete(key);
    co_await m_store->write(key, std::move(value));
}

QCoro::Task<void> SecureProfileStore::_safeDelete(QString key)
{
    try {
        co_await m_store->remove(key);
    } catch (const Failure &) {
        // Deleting is best effort by design: nothing to report.
    }
}

// --- item record and item lists

QByteArray SecureProfileStore::_itemToJson(const IptvItem &item)
{
    rapidjson::StringBuffer buffer;
    json::Writer writer(buffer);
    item_record::write(writer, item);
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

IptvItem SecureProfileStore::_itemFromJson(json::Object object)
{
    return item_record::read(object);
}

QCoro::Task<QList<IptvItem>> SecureProfileStore::_readItems(QString key)
{
    const std::optional<QString> stored = co_await _safeRead(key);
    // Empty text is not valid JSON, so it counts as an empty list before it reaches the parser.
    if (!stored || stored->isEmpty())
        co_return QList<IptvItem>{};
    const QByteArray utf8 = stored->toUtf8();
    simdjson::dom::parser parser;
    co_return item_record::readList(json::parse(parser, utf8), utf8.size());
}

// Writes directly instead of through _safeWrite(): a failure reaches the caller, and the list
// already stored is not deleted for a second attempt.
QCoro::Task<void> SecureProfileStore::_saveItems(QString key, QList<IptvItem> items)
{
    const QByteArray text = item_record::encodeList(items);
    co_await m_store->write(key, QString::fromUtf8(text));
}

} // namespace tiravond
