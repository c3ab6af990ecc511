#include "core/catalog_cache.h"

#include "core/platform/app_dirs.h"
#include "core/platform/http_client.h"
#include "core/secure_profile_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTimer>

#include "core/catalog_stream.h"
#include "core/json_write.h"
#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace tiravond {

namespace {
using json::Writer;
constexpr std::array<MediaKind, 3> kKinds{MediaKind::live, MediaKind::movie, MediaKind::series};
constexpr qsizetype kMagicSize = sizeof(catalog_file::kMagic);
constexpr qsizetype kHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr qsizetype kBlockOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr qsizetype kLengthSize = 4;
// The most time a catalog read works before the event loop gets a turn.
constexpr qint64 kCatalogReadBusyMs = 8;
// The most of a catalog file copied into memory in one turn of the event loop.
constexpr qint64 kCatalogReadPieceBytes = 4 * 1024 * 1024;
// An item record with every value empty or null is longer than this.
constexpr qsizetype kShortestRecordBytes = 150;

using json::writeOptionalText;
using json::writeText;

void writeOptionalMillis(Writer &writer, const std::optional<Millis> &value)
{
    if (value)
        writer.Int64(static_cast<int64_t>(value->count()));
    else
        writer.Null();
}

// The item record: eleven keys, always in this order, absent values as null.
void writeItemRecord(Writer &writer, const IptvItem &item)
{
    writer.StartObject();
    writer.Key("id");
    writeText(writer, item.id);
    writer.Key("name");
    writeText(writer, item.name);
    writer.Key("kind");
    writeText(writer, mediaKindName(item.kind));
    writer.Key("streamUrl");
    writeOptionalText(writer, item.streamUrl);
    writer.Key("logoUrl");
    writeOptionalText(writer, item.logoUrl);
    writer.Key("group");
    writeOptionalText(writer, item.group);
    writer.Key("description");
    writeOptionalText(writer, item.description);
    writer.Key("rating");
    writeOptionalText(writer, item.rating);
    writer.Key("resumePositionMs");
    writeOptionalMillis(writer, item.resumePosition);
    writer.Key("resumeDurationMs");
    writeOptionalMillis(writer, item.resumeDuration);
    writer.Key("subtitles");
    writer.StartArray();
    for (const SubtitleTrack &track : item.subtitles) {
        writer.StartObject();
        writer.Key("label");
        writeText(writer, track.label);
        writer.Key("url");
        writeText(writer, track.url);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

// Text or absent; null reads as absent, another type makes the record unreadable.
std::optional<QString> optionalText(json::Element value)
{
    if (json::isNull(value))
        return std::nullopt;
    if (!json::isString(value))
        throw FormatError(QStringLiteral("A catalog record has a text field of another type"));
    return json::fromView(value.get_string().value_unsafe());
}

// The same through a pool, for values that many records share.
std::optional<QString> optionalText(json::Element value, json::TextPool *pool)
{
    if (!pool || !json::isString(value))
        return optionalText(value);
    return pool->text(value.get_string().value_unsafe());
}

// Whole milliseconds from any JSON number (reals rounded half away from zero); else absent.
std::optional<Millis> millisOf(json::Element value)
{
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::INT64:
        return Millis(value.get_int64().value_unsafe());
    case element_type::UINT64: {
        const uint64_t v = value.get_uint64().value_unsafe();
        return Millis(v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v));
    }
    case element_type::DOUBLE: {
        const double d = value.get_double().value_unsafe();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return Millis(std::llround(d));
    }
    default:
        return std::nullopt;
    }
}

IptvItem itemFromJson(json::Object object, json::TextPool *pool);

QList<IptvItem> itemsOfArray(json::Element root)
{
    QList<IptvItem> items;
    if (!json::isArray(root))
        return items;
    const json::Array array = json::asArray(root);
    items.reserve(static_cast<qsizetype>(array.size()));
    // Groups and ratings repeat across the catalog: one string each, shared by the items.
    json::TextPool shared;
    for (json::Element element : array) {
        if (json::isObject(element))
            items.append(itemFromJson(json::asObject(element), &shared));
    }
    return items;
}

QByteArray encodeItems(const QList<IptvItem> &items)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartArray();
    for (const IptvItem &item : items)
        writeItemRecord(writer, item);
    writer.EndArray();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

QString markerText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Streams catalog text into a file through crypto_secretstream, one sealed block per flush.
class ProtectedFileWriter {
public:
    ProtectedFileWriter(QString path, const SecretKey &key) : m_file(std::move(path))
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw StoreException(QStringLiteral("The catalog file cannot be opened for writing"));
        QByteArray header(kHeaderSize, Qt::Uninitialized);
        crypto_secretstream_xchacha20poly1305_init_push(&m_state, reinterpret_cast<unsigned char *>(header.data()),
                                                        key.data());
        put(QByteArray(catalog_file::kMagic, kMagicSize));
        put(header);
    }
    ~ProtectedFileWriter() { sodium_memzero(&m_state, sizeof m_state); }

    rapidjson::StringBuffer &buffer() { return m_plain; }

    // Seals what was buffered as one block and waits until it is in the file.
    void flush(bool final)
    {
        const auto size = static_cast<qsizetype>(m_plain.GetSize());
        QByteArray block(kLengthSize + size + kBlockOverhead, Qt::Uninitialized);
        auto *out = reinterpret_cast<unsigned char *>(block.data());
        const auto sealedSize = static_cast<uint32_t>(size + kBlockOverhead);
        for (int i = 0; i < kLengthSize; ++i)
            out[i] = static_cast<unsigned char>(sealedSize >> (8 * i));
        crypto_secretstream_xchacha20poly1305_push(
            &m_state, out + kLengthSize, nullptr, reinterpret_cast<const unsigned char *>(m_plain.GetString()),
            static_cast<unsigned long long>(size), nullptr, 0,
            final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        sodium_memzero(const_cast<char *>(m_plain.GetString()), static_cast<size_t>(size));
        m_plain.Clear();
        put(block);
        if (!m_file.flush())
            throw StoreException(QStringLiteral("The catalog file cannot be written"));
    }

    void close()
    {
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            throw StoreException(QStringLiteral("The catalog file cannot be written"));
    }

private:
    void put(const QByteArray &bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            throw StoreException(QStringLiteral("The catalog file cannot be written"));
    }

    QFile m_file;
    crypto_secretstream_xchacha20poly1305_state m_state{};
    rapidjson::StringBuffer m_plain;
};
} // namespace

// --- protected file format

bool catalog_file::isProtected(const QByteArray &content)
{
    return content.size() >= kMagicSize && std::memcmp(content.constData(), kMagic, kMagicSize) == 0;
}

catalog_file::SealedBlocks::SealedBlocks(QIODevice &source, const SecretKey &key) : m_source(source)
{
    const QByteArray head = source.read(kMagicSize + kHeaderSize);
    if (!isProtected(head) || head.size() < kMagicSize + kHeaderSize)
        throw StoreException(QStringLiteral("The catalog file is cut short"));
    const auto *in = reinterpret_cast<const unsigned char *>(head.constData());
    if (crypto_secretstream_xchacha20poly1305_init_pull(&m_state, in + kMagicSize, key.data()) != 0)
        throw StoreException(QStringLiteral("The catalog file header is damaged"));
}

catalog_file::SealedBlocks::~SealedBlocks()
{
    sodium_memzero(&m_state, sizeof m_state);
}

namespace {
std::optional<uint32_t> lengthOf(const QByteArray &bytes)
{
    if (bytes.size() < kLengthSize)
        return std::nullopt;
    uint32_t length = 0;
    for (int i = 0; i < kLengthSize; ++i)
        length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return length;
}
} // namespace

qsizetype catalog_file::SealedBlocks::nextSize() const
{
    const std::optional<uint32_t> sealedSize = m_finished ? std::nullopt : lengthOf(m_source.peek(kLengthSize));
    return !sealedSize || *sealedSize < kBlockOverhead ? 0 : static_cast<qsizetype>(*sealedSize) - kBlockOverhead;
}

qsizetype catalog_file::SealedBlocks::next(char *out)
{
    const QByteArray length = m_source.read(kLengthSize);
    if (length.isEmpty()) {
        if (!m_finished)
            throw StoreException(QStringLiteral("The catalog file is cut short"));
        return -1;
    }
    const std::optional<uint32_t> sealedSize = lengthOf(length);
    if (m_finished || !sealedSize || *sealedSize < kBlockOverhead)
        throw StoreException(QStringLiteral("The catalog file is damaged"));
    m_sealed.resize(*sealedSize);
    if (m_source.read(m_sealed.data(), m_sealed.size()) != m_sealed.size())
        throw StoreException(QStringLiteral("The catalog file is damaged"));
    unsigned long long plainSize = 0;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(&m_state, reinterpret_cast<unsigned char *>(out), &plainSize, &tag,
                                                   reinterpret_cast<const unsigned char *>(m_sealed.constData()),
                                                   static_cast<unsigned long long>(m_sealed.size()), nullptr, 0)
        != 0)
        throw StoreException(QStringLiteral("The catalog file does not decrypt"));
    m_finished = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    return static_cast<qsizetype>(plainSize);
}

QByteArray catalog_file::catalogText(const QByteArray &content, const SecretKey &key)
{
    if (!isProtected(content)) {
        QByteArray text;
        text.reserve(content.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
        text.append(content);
        return text;
    }
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    SealedBlocks blocks(source, key);
    // The text is never longer than the sealed blocks: one buffer, decrypted into in place.
    const qsizetype capacity = content.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    QByteArray text(capacity, Qt::Uninitialized);
    qsizetype written = 0;
    for (qsizetype size = 0; (size = blocks.next(text.data() + written)) >= 0;)
        written += size;
    std::memset(text.data() + written, 0, static_cast<size_t>(capacity - written));
    text.resize(written); // keeps the capacity, and so the parser's padding
    return text;
}

QList<IptvItem> catalog_file::itemsFromCatalogText(const QByteArray &text)
{
    if (text.isEmpty())
        return {};
    simdjson::dom::parser parser;
    const bool padded = text.capacity() - text.size() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    // Parsing validates the UTF-8 of the whole text.
    json::Element root;
    const auto error = parser.parse(text.constData(), static_cast<size_t>(text.size()), !padded).get(root);
    if (error)
        throw FormatError(QStringLiteral("The catalog text is malformed: %1")
                              .arg(QString::fromUtf8(simdjson::error_message(error))));
    return itemsOfArray(root);
}

// --- item record

QByteArray SecureProfileStore::_itemToJson(const IptvItem &item)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writeItemRecord(writer, item);
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

IptvItem SecureProfileStore::_itemFromJson(json::Object object)
{
    return itemFromJson(object, nullptr);
}

namespace {
IptvItem itemFromJson(json::Object object, json::TextPool *pool)
{
    // One pass over the members; the first of duplicate keys counts, as with a lookup.
    enum Field { Id, Name, Kind, StreamUrl, LogoUrl, Group, Description, Rating, Position, Duration, Subtitles, Count };
    static constexpr std::array<std::string_view, Count> kKeys{
        "id", "name", "kind", "streamUrl", "logoUrl", "group", "description", "rating",
        "resumePositionMs", "resumeDurationMs", "subtitles"};
    std::array<std::optional<json::Element>, Count> fields;
    for (const auto field : object) {
        for (int i = 0; i < Count; ++i) {
            if (field.key == kKeys[static_cast<size_t>(i)]) {
                if (!fields[static_cast<size_t>(i)])
                    fields[static_cast<size_t>(i)] = field.value;
                break;
            }
        }
    }
    auto present = [&](Field f) -> std::optional<json::Element> {
        const auto &value = fields[static_cast<size_t>(f)];
        if (!value || json::isNull(*value))
            return std::nullopt;
        return value;
    };
    auto optional = [&](Field f) -> std::optional<QString> {
        const auto &value = fields[static_cast<size_t>(f)];
        return value ? optionalText(*value) : std::nullopt;
    };

    IptvItem item;
    item.id = present(Id) ? json::textOf(*present(Id)) : QString();
    item.name = present(Name) ? json::textOf(*present(Name)) : QStringLiteral("Untitled");
    if (const auto kind = present(Kind)) {
        // Compared on the raw text: no string is built for the common case.
        std::string_view name;
        if (json::isString(*kind) && !kind->get_string().get(name))
            item.kind = name == "movie" ? MediaKind::movie : name == "series" ? MediaKind::series : MediaKind::live;
        else
            item.kind = mediaKindFromName(json::textOf(*kind));
    }
    item.streamUrl = optional(StreamUrl);
    item.logoUrl = optional(LogoUrl);
    const auto &group = fields[static_cast<size_t>(Group)];
    item.group = group ? optionalText(*group, pool) : std::nullopt;
    item.description = optional(Description);
    const auto &rating = fields[static_cast<size_t>(Rating)];
    item.rating = rating ? optionalText(*rating, pool) : std::nullopt;
    if (const auto value = present(Position))
        item.resumePosition = millisOf(*value);
    if (const auto value = present(Duration))
        item.resumeDuration = millisOf(*value);
    if (const auto value = present(Subtitles); value && json::isArray(*value)) {
        for (json::Element element : json::asArray(*value)) {
            if (!json::isObject(element))
                continue;
            const json::Object track = json::asObject(element);
            const auto label = json::presentMember(track, "label");
            const auto url = json::presentMember(track, "url");
            item.subtitles.append(SubtitleTrack{label ? json::textOf(*label) : QStringLiteral("Subtitle"),
                                                url ? json::textOf(*url) : QString()});
        }
    }
    return item;
}
} // namespace

QCoro::Task<QList<IptvItem>> SecureProfileStore::_readItems(QString key)
{
    const std::optional<QString> stored = co_await _safeRead(key);
    if (!stored || stored->isEmpty())
        co_return QList<IptvItem>{};
    const QByteArray utf8 = stored->toUtf8();
    simdjson::dom::parser parser;
    co_return itemsOfArray(json::parse(parser, utf8));
}

QCoro::Task<void> SecureProfileStore::_saveItems(QString key, QList<IptvItem> items)
{
    const QByteArray text = encodeItems(items);
    co_await m_store->write(key, QString::fromUtf8(text));
}

// --- catalog files

QString SecureProfileStore::_catalogFile()
{
    return QDir::toNativeSeparators(AppDirs::supportDir() + QStringLiteral("/tiravond_catalog_v1.json"));
}

QString SecureProfileStore::_sectionCatalogFile(MediaKind kind)
{
    return QDir::toNativeSeparators(AppDirs::supportDir() + QStringLiteral("/tiravond_catalog_v2_")
                                    + mediaKindName(kind) + QStringLiteral(".json"));
}

QString SecureProfileStore::_sectionRefreshKey(MediaKind kind)
{
    return QLatin1String(kSectionRefreshPrefix) + mediaKindName(kind);
}

QCoro::Task<void> SecureProfileStore::_writeCatalogFile(QString path, QList<IptvItem> items)
{
    const QString finalPath = QDir::fromNativeSeparators(path);
    if (!QDir().mkpath(QFileInfo(finalPath).absolutePath()))
        throw StoreException(QStringLiteral("The catalog directory cannot be created"));
    const SecretKey key = co_await m_store->protection()->fileKey();
    const QString tmpPath = finalPath + QStringLiteral(".tmp");

    {
        ProtectedFileWriter file(tmpPath, key);
        Writer writer(file.buffer());
        file.buffer().Put('[');
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                file.buffer().Put(',');
            writer.Reset(file.buffer());
            writeItemRecord(writer, items.at(i));
            if (i > 0 && i % kCatalogFlushEvery == 0) {
                file.flush(false);
                if (_onCatalogFlush)
                    _onCatalogFlush(i + 1);
                // Let the event loop breathe between blocks of a large catalog.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            }
        }
        file.buffer().Put(']');
        file.flush(true);
        file.close();
    }

    // Replaces the final file in one step, so a reader sees the old catalog or the new one.
    std::error_code error;
    // From UTF-16: the path keeps every character on every platform (a narrow string is the
    // local 8-bit encoding on Windows, which cannot hold most of them).
    std::filesystem::rename(std::filesystem::path(tmpPath.toStdU16String()),
                            std::filesystem::path(finalPath.toStdU16String()), error);
    if (error)
        throw StoreException(QStringLiteral("The catalog file cannot be moved into place"));
}

QCoro::Task<QList<IptvItem>> SecureProfileStore::_readCatalogFile(QString path)
{
    QFile file(QDir::fromNativeSeparators(path));
    if (!file.exists())
        co_return QList<IptvItem>{};
    if (!file.open(QIODevice::ReadOnly))
        throw StoreException(QStringLiteral("The catalog file cannot be read"));
    // Read whole and closed before the blocks are worked through, since an open file cannot
    // be replaced on every platform and a save may come meanwhile; in pieces, with turns for
    // the event loop, since a large catalog takes a while even to copy.
    QByteArray content(file.size(), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < content.size()) {
        const qint64 count =
            file.read(content.data() + filled, std::min<qint64>(kCatalogReadPieceBytes, content.size() - filled));
        if (count <= 0)
            break;
        filled += count;
        if (filled < content.size())
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    file.close();
    content.truncate(filled);
    if (content.isEmpty())
        co_return QList<IptvItem>{};
    if (!catalog_file::isProtected(content))
        co_return catalog_file::itemsFromCatalogText(catalog_file::catalogText(content, {}));
    const SecretKey key = co_await m_store->protection()->fileKey();

    // Block by block: each is opened, scanned and mapped, and the event loop gets a turn
    // whenever this has run for a while, so a large catalog never holds it for long.
    QList<IptvItem> items;
    json::TextPool shared; // groups and ratings repeat across the catalog
    CatalogStreamScanner scanner([&items, &shared](json::Object record) {
        items.append(itemFromJson(record, &shared));
    });
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    catalog_file::SealedBlocks blocks(source, key);
    const qint64 fileSize = content.size();
    std::vector<char> text;
    QElapsedTimer busy;
    busy.start();
    for (bool first = true;; first = false) {
        text.resize(static_cast<std::size_t>(blocks.nextSize()));
        const qsizetype size = blocks.next(text.data());
        if (size < 0)
            break;
        scanner.feed(text.data(), static_cast<std::size_t>(size));
        if (first && size > 0 && !items.isEmpty()) {
            // The first block tells the size of a record: the list is sized once, not grown by
            // doubling. No record we write is shorter than kShortestRecordBytes, which bounds it.
            items.reserve(expectedRecords(items.size(), size, fileSize, fileSize / kShortestRecordBytes));
        }
        if (busy.elapsed() >= kCatalogReadBusyMs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            busy.restart();
        }
    }
    scanner.finish();
    co_return items;
}

QCoro::Task<QList<IptvItem>> SecureProfileStore::readCatalog()
{
    QList<IptvItem> items;
    try {
        items = co_await _readCatalogFile(_catalogFile());
    } catch (...) {
        items.clear(); // a damaged older file counts as no items
    }
    if (items.isEmpty())
        items = co_await _readItems(QString::fromLatin1(kOlderCatalogKey));

    QList<IptvItem> sections;
    for (MediaKind kind : kKinds) {
        const QString path = _sectionCatalogFile(kind);
        if (!QFile::exists(QDir::fromNativeSeparators(path)))
            continue;
        std::optional<QList<IptvItem>> section;
        try {
            section = co_await _readCatalogFile(path);
        } catch (...) {
            section.reset(); // unreadable: the older forms keep this section
        }
        if (!section)
            continue;
        items.removeIf([kind](const IptvItem &item) { return item.kind == kind; });
        sections.append(*section);
    }
    items.append(sections);
    co_return items;
}

QCoro::Task<void> SecureProfileStore::saveCatalog()
{
    bool failed = false;
    QStringList files{QDir::fromNativeSeparators(_catalogFile())};
    for (MediaKind kind : kKinds)
        files.append(QDir::fromNativeSeparators(_sectionCatalogFile(kind)));
    for (const QString &path : files) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        co_await _safeDelete(QString::fromLatin1(kOlderCatalogKey));
        co_return;
    }
    // A file stays behind: at least make sure the older fall-back holds nothing.
    co_await _saveItems(QString::fromLatin1(kOlderCatalogKey), {});
}

QCoro::Task<void> SecureProfileStore::saveCatalogSection(MediaKind kind, QList<IptvItem> items)
{
    co_await _writeCatalogFile(_sectionCatalogFile(kind), std::move(items));
}

// --- refresh markers

QCoro::Task<std::optional<QDateTime>> SecureProfileStore::readSectionRefresh(MediaKind kind)
{
    const std::optional<QString> text = co_await _safeRead(_sectionRefreshKey(kind));
    if (!text)
        co_return std::nullopt;
    co_return parseIsoDateTime(*text);
}

QCoro::Task<void> SecureProfileStore::saveSectionRefresh(MediaKind kind, QDateTime time)
{
    co_await _safeWrite(_sectionRefreshKey(kind), markerText(time));
}

QCoro::Task<void> SecureProfileStore::clearSectionRefreshMarkers()
{
    // Started together (tasks run eagerly), finished when all three have finished.
    auto live = _safeDelete(_sectionRefreshKey(MediaKind::live));
    auto movie = _safeDelete(_sectionRefreshKey(MediaKind::movie));
    auto series = _safeDelete(_sectionRefreshKey(MediaKind::series));
    co_await std::move(live);
    co_await std::move(movie);
    co_await std::move(series);
}

QCoro::Task<void> SecureProfileStore::clearRefreshMarker()
{
    co_await _safeDelete(QString::fromLatin1(kLastFullRefreshKey));
}

} // namespace tiravond
