#include "core/catalog_cache.h"

#include "core/catalog_file.h"
#include "core/platform/app_dirs.h"
#include "core/platform/file_content.h"
#include "core/errors.h"
#include "core/secure_profile_store.h"
#include "core/section_summary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTimer>

#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/item_record.h"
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

QString markerText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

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

QString SecureProfileStore::_sectionImageFile(MediaKind kind)
{
    return QDir::toNativeSeparators(AppDirs::supportDir() + QStringLiteral("/tiravond_catalog_v3_")
                                    + mediaKindName(kind) + QStringLiteral(".bin"));
}

QString SecureProfileStore::_sectionRefreshKey(MediaKind kind)
{
    return QLatin1String(kSectionRefreshPrefix) + mediaKindName(kind);
}

QCoro::Task<void> SecureProfileStore::_writeCatalogFile(QString path, QList<IptvItem> items)
{
    co_await _writeSealedFile(std::move(path), catalog_file::kMagic,
                              [this, &items](catalog_file::SealingWriter &file) -> QCoro::Task<void> {
                                  Writer writer(file.buffer());
                                  file.buffer().Put('[');
                                  for (qsizetype i = 0; i < items.size(); ++i) {
                                      if (i > 0)
                                          file.buffer().Put(',');
                                      writer.Reset(file.buffer());
                                      item_record::write(writer, items.at(i));
                                      if (i > 0 && i % kCatalogFlushEvery == 0) {
                                          file.flush(false);
                                          if (m_onCatalogFlush)
                                              m_onCatalogFlush(i + 1);
                                          // Let the event loop breathe between blocks of a large catalog.
                                          co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                                      }
                                  }
                                  file.buffer().Put(']');
                                  file.flush(true);
                              });
}

QCoro::Task<void> SecureProfileStore::_writeCatalogImage(QString path, CatalogPtr catalog)
{
    const CompactCatalog::Image::Pieces pieces = CompactCatalog::Image::pieces(*catalog);
    // One sealed block for the header, then the records and texts in blocks that never
    // straddle two pieces, so each block is opened straight into its place when read.
    std::vector<std::string_view> blocks{pieces.header};
    for (const std::string_view piece : pieces.rest) {
        for (std::size_t at = 0; at < piece.size(); at += catalog_cache::kImageBlockBytes)
            blocks.push_back(piece.substr(at, catalog_cache::kImageBlockBytes));
    }
    co_await _writeSealedFile(std::move(path), catalog_file::kImageMagic,
                              [this, &blocks](catalog_file::SealingWriter &file) -> QCoro::Task<void> {
                                  QElapsedTimer busy;
                                  busy.start();
                                  for (std::size_t i = 0; i < blocks.size(); ++i) {
                                      const bool final = i + 1 == blocks.size();
                                      file.write(QByteArrayView(blocks[i].data(), qsizetype(blocks[i].size())), final);
                                      if (!final && m_onCatalogFlush)
                                          m_onCatalogFlush(qsizetype(i + 1));
                                      if (!final && busy.elapsed() >= catalog_cache::kReadBusyMs) {
                                          co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                                          busy.restart();
                                      }
                                  }
                              });
}

QCoro::Task<void>
SecureProfileStore::_writeSealedFile(QString path, const char (&magic)[8],
                                     std::function<QCoro::Task<void>(catalog_file::SealingWriter &)> body)
{
    const QString finalPath = QDir::fromNativeSeparators(path);
    if (!QDir().mkpath(QFileInfo(finalPath).absolutePath()))
        throw StoreException(QStringLiteral("The catalog directory cannot be created"));
    const quint64 removals = m_catalogRemovals;
    const SecretKey key = co_await m_store->protection()->fileKey();
    const QString tmpPath = finalPath + QStringLiteral(".tmp");

    // A write that fails leaves no partial file behind: on a full disk a half-written catalog
    // would keep the disk full, and the next write would fail the same way.
    std::exception_ptr failure;
    try {
        catalog_file::SealingWriter file(tmpPath, key, magic);
        co_await body(file);
        file.close();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFile::remove(tmpPath);
        std::rethrow_exception(failure);
    }
    if (removals != m_catalogRemovals) {
        QFile::remove(tmpPath);
        throw StoreException(QStringLiteral("The catalog was removed at sign-out while it was written"));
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

QCoro::Task<std::optional<CatalogPtr>> SecureProfileStore::_readCatalogImage(QString path, MediaKind kind)
{
    std::optional<FileContent> file =
        co_await FileContent::read(QDir::fromNativeSeparators(path), catalog_cache::kReadPieceBytes);
    if (!file)
        co_return std::nullopt;
    const QByteArrayView content = file->bytes();
    if (!catalog_file::startsWith(content, catalog_file::kImageMagic))
        throw StoreException(QStringLiteral("The catalog file is damaged"));
    const SecretKey key = co_await m_store->protection()->fileKey();

    // Each block is opened straight into the records or texts it belongs to; the event loop
    // gets a turn whenever this has run for a while.
    catalog_file::SealedBlocks blocks(content, key, catalog_file::kImageMagic);
    CompactCatalog::Image image(kind);
    std::vector<char> header(std::size_t(std::max<qsizetype>(1, blocks.nextSize())));
    const qsizetype headerSize = blocks.next(header.data());
    if (headerSize < 0)
        throw StoreException(QStringLiteral("The catalog file is cut short"));
    image.readHeader(std::string_view(header.data(), std::size_t(headerSize)), std::uint64_t(content.size()));
    // The records and blocks were just set up (their memory touched): a turn before the blocks.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QElapsedTimer busy;
    busy.start();
    for (std::span<char> room = image.room(); !room.empty(); room = image.room()) {
        if (std::size_t(blocks.nextSize()) > room.size())
            throw StoreException(QStringLiteral("The catalog file is damaged"));
        const qsizetype size = blocks.next(room.data());
        if (size < 0)
            throw StoreException(QStringLiteral("The catalog file is cut short"));
        image.filled(std::size_t(size));
        if (busy.elapsed() >= catalog_cache::kReadBusyMs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            busy.restart();
        }
    }
    if (!blocks.atEnd())
        throw StoreException(QStringLiteral("The catalog file is damaged"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the check of every record comes next
    co_return image.finish();
}

QCoro::Task<std::optional<CatalogPtr>> SecureProfileStore::_readCatalogRows(QString path, MediaKind kind,
                                                                          RowMapper mapper)
{
    // Whole, and the file closed before the blocks are worked through (FileContent): an open
    // file cannot be replaced on every platform, and a save may come meanwhile.
    std::optional<FileContent> file =
        co_await FileContent::read(QDir::fromNativeSeparators(path), catalog_cache::kReadPieceBytes);
    if (!file)
        co_return std::nullopt;
    const QByteArrayView content = file->bytes();
    CompactCatalog::Builder builder(kind);
    if (content.isEmpty())
        co_return builder.finish();
    if (!catalog_file::isProtected(content)) {
        // Unprotected text of an older version: parsed whole; anything but an array holds no items.
        const QByteArray text = catalog_file::catalogText(content.toByteArray(), {});
        simdjson::dom::parser parser;
        const json::Element root = json::parse(parser, text);
        if (json::isArray(root)) {
            for (const json::Element element : json::asArray(root)) {
                if (json::isObject(element))
                    mapper(json::asObject(element), builder);
            }
        }
        co_return builder.finish();
    }
    const SecretKey key = co_await m_store->protection()->fileKey();

    // Block by block: each is opened, parsed and mapped, and the event loop gets a turn
    // whenever this has run for a while, so a large catalog never holds it for long. The first
    // block tells the size of a record: the rows are sized once, never beyond what the file's
    // bytes can hold as records. The blocks this program writes hold whole records, which are
    // parsed where they were decrypted.
    catalog_file::SealedBlocks blocks(content, key);
    const qint64 fileSize = content.size();
    CatalogItemsAssembler assembler(kind, std::move(mapper), {fileSize, 1, item_record::mostRecordsIn(fileSize)},
                                    catalog_cache::kReadBusyMs);
    std::vector<char> text;
    for (;;) {
        text.resize(static_cast<std::size_t>(blocks.nextSize()) + 1 + simdjson::SIMDJSON_PADDING);
        const qsizetype size = blocks.next(text.data());
        if (size < 0)
            break;
        assembler.feedBlock(text.data(), static_cast<std::size_t>(size));
        if (assembler.turnDue()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            assembler.restartBusy();
        }
    }
    assembler.finish();
    co_return assembler.take();
}

QCoro::Task<QList<IptvItem>> SecureProfileStore::_readCatalogFile(QString path)
{
    QList<IptvItem> items;
    json::TextPool shared; // groups and ratings repeat across the catalog
    co_await _readCatalogRows(std::move(path), MediaKind::live,
                              [&items, &shared](json::Object record, CompactCatalog::Builder &) {
                                  items.append(item_record::read(record, &shared));
                              });
    co_return items;
}

QCoro::Task<CatalogPtr> SecureProfileStore::readCatalogSection(MediaKind kind)
{
    const auto rows = [](json::Object record, CompactCatalog::Builder &builder) {
        item_record::readRow(record, builder);
    };
    std::optional<CatalogPtr> section;
    try {
        section = co_await _readCatalogImage(_sectionImageFile(kind), kind);
    } catch (const Failure &) {
        section.reset(); // unreadable: the older forms give this section
    }
    if (section)
        co_return *section;
    try {
        section = co_await _readCatalogRows(_sectionCatalogFile(kind), kind, rows);
    } catch (const Failure &) {
        section.reset(); // unreadable: the older forms give this section
    }
    if (section)
        co_return *section;

    // The older single file, when it holds any item; else the older store key.
    bool anyRecord = false;
    try {
        section = co_await _readCatalogRows(_catalogFile(), kind,
                                            [&anyRecord](json::Object record, CompactCatalog::Builder &builder) {
                                                anyRecord = true;
                                                item_record::readRow(record, builder);
                                            });
    } catch (const Failure &) {
        section.reset(); // a damaged older file counts as no items
        anyRecord = false;
    }
    if (section && anyRecord)
        co_return *section;
    QList<IptvItem> older = co_await _readItems(QString::fromLatin1(kOlderCatalogKey));
    older.removeIf([kind](const IptvItem &item) { return item.kind != kind; });
    co_return CompactCatalog::fromItems(kind, older);
}

QCoro::Task<QList<IptvItem>> SecureProfileStore::readCatalog()
{
    QList<IptvItem> items;
    try {
        items = co_await _readCatalogFile(_catalogFile());
    } catch (const Failure &) {
        items.clear(); // a damaged older file counts as no items
    }
    if (items.isEmpty())
        items = co_await _readItems(QString::fromLatin1(kOlderCatalogKey));

    QList<IptvItem> sections;
    for (MediaKind kind : kKinds) {
        std::optional<QList<IptvItem>> section;
        try {
            if (const std::optional<CatalogPtr> stored = co_await _readCatalogImage(_sectionImageFile(kind), kind)) {
                section.emplace();
                section->reserve((*stored)->size());
                for (CompactCatalog::Row row = 0; row < (*stored)->size(); ++row)
                    section->append((*stored)->item(row));
            }
        } catch (const Failure &) {
            section.reset(); // unreadable: the catalog text file, or the older forms, give this section
        }
        const QString path = _sectionCatalogFile(kind);
        if (!section && !QFile::exists(QDir::fromNativeSeparators(path)))
            continue;
        try {
            if (!section)
                section = co_await _readCatalogFile(path);
        } catch (const Failure &) {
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
    for (MediaKind kind : kKinds) {
        files.append(QDir::fromNativeSeparators(_sectionImageFile(kind)));
        files.append(QDir::fromNativeSeparators(_sectionCatalogFile(kind)));
    }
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

QCoro::Task<void> SecureProfileStore::_removeCatalogFiles()
{
    co_await saveCatalog();
    // From here on without a wait: a write still running is discarded when it ends, and what
    // one moved into place meanwhile goes with the temporary file of any write cut short.
    ++m_catalogRemovals;
    QStringList files{QDir::fromNativeSeparators(_catalogFile())};
    for (MediaKind kind : kKinds) {
        files.append(QDir::fromNativeSeparators(_sectionImageFile(kind)));
        files.append(QDir::fromNativeSeparators(_sectionCatalogFile(kind)));
    }
    for (const QString &path : std::as_const(files)) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".tmp"));
    }
}

// A section's catalog is in one of its two files: the one just written stays, the other goes,
// so that a reader never takes an older catalog for the section.
QCoro::Task<void> SecureProfileStore::saveCatalogSection(MediaKind kind, CatalogPtr catalog)
{
    const qint64 count = catalog->size();
    co_await _writeCatalogImage(_sectionImageFile(kind), std::move(catalog));
    _removeCatalogFile(_sectionCatalogFile(kind));
    // The count beside the marker lets the home screen show the section before reading it.
    co_await _saveCountAfterFile(kind, count);
}

QCoro::Task<void> SecureProfileStore::saveCatalogSection(MediaKind kind, QList<IptvItem> items)
{
    const qint64 count = items.size();
    co_await _writeCatalogFile(_sectionCatalogFile(kind), std::move(items));
    _removeCatalogFile(_sectionImageFile(kind));
    co_await _saveCountAfterFile(kind, count);
}

QCoro::Task<void> SecureProfileStore::_saveCountAfterFile(MediaKind kind, qint64 count)
{
    // The count beside the marker lets the home screen show the section before reading it.
    // The section is saved once its file is: a count that cannot be written is dropped
    // (read as unknown, the items then tell) rather than fail a save that has happened.
    bool written = false;
    try {
        co_await section_summary::saveCount(*this, kind, count);
        written = true;
    } catch (const Failure &) {
    }
    if (!written)
        co_await _safeDelete(QLatin1String(section_summary::kCountPrefix) + mediaKindName(kind));
}

void SecureProfileStore::_removeCatalogFile(const QString &path)
{
    const QString file = QDir::fromNativeSeparators(path);
    if (QFile::exists(file) && !QFile::remove(file))
        throw StoreException(QStringLiteral("The older catalog file cannot be removed"));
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
