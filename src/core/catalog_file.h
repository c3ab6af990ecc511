#pragma once

// The protected catalog file format: how catalog text is sealed into a file block by block and
// opened again. It knows nothing of sections, markers or where files live (catalog_cache.h).

#include "core/models.h"
#include "core/json_write.h"
#include "core/platform/data_protection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QIODevice>
#include <QList>

#include <sodium.h>

namespace tiravond {

// Layout of a protected catalog file: the magic, a crypto_secretstream header, then blocks,
// each a 4-byte little-endian length and that many bytes of sealed catalog text. The last
// block carries the final tag; a file without it (cut short) does not read. The magic's first
// byte is not valid UTF-8, so it never begins an unprotected catalog text.
namespace catalog_file {
inline constexpr char kMagic[8] = {'\xC3', 'T', 'V', 'C', 'A', 'T', '1', '\n'};
// The same layout holding a stored compact catalog instead of catalog text.
inline constexpr char kImageMagic[8] = {'\xC3', 'T', 'V', 'C', 'I', 'M', '1', '\n'};

bool isProtected(QByteArrayView content);
bool startsWith(QByteArrayView content, const char (&magic)[8]);

// The sealed blocks of a protected catalog, read from the source and opened one after another
// (the source's magic comes first). Throws StoreException when the header or a block does not
// authenticate or the file is cut short.
class SealedBlocks {
public:
    SealedBlocks(QIODevice &source, const SecretKey &key);
    // The same over content already in memory (kept by the caller while this lives): each block
    // is opened from where it lies, with no copy. The content begins with `magic`.
    SealedBlocks(QByteArrayView content, const SecretKey &key, const char (&magic)[8] = kMagic);
    ~SealedBlocks();
    SealedBlocks(const SealedBlocks &) = delete;
    SealedBlocks &operator=(const SealedBlocks &) = delete;

    // Room the next block needs (0 when none is left or its length is damaged).
    qsizetype nextSize() const;
    // Opens the next block into out (room for nextSize() bytes); -1 after the final block.
    qsizetype next(char *out);
    // The final block has been opened and nothing follows it.
    bool atEnd() const { return m_finished && available() == 0; }

private:
    void start(const QByteArray &head, const SecretKey &key, const char (&magic)[8]);
    qint64 available() const;
    QByteArray peekLength() const;
    // The next count bytes of the source (a view into memory, or read into m_sealed); null
    // when fewer are left.
    const char *take(qint64 count);

    QIODevice *m_source = nullptr;
    QByteArrayView m_content;
    qint64 m_at = 0;
    QByteArray m_sealed;
    bool m_finished = false;
    crypto_secretstream_xchacha20poly1305_state m_state{};
};

// Streams catalog text into a file through crypto_secretstream, one sealed block per flush.
// Throws DiskFullError when the disk is full, StoreException when the file cannot be opened or
// written otherwise. The file is the caller's to remove after a failure.
class SealingWriter {
public:
    SealingWriter(QString path, const SecretKey &key, const char (&magic)[8] = kMagic);
    ~SealingWriter();
    SealingWriter(const SealingWriter &) = delete;
    SealingWriter &operator=(const SealingWriter &) = delete;

    rapidjson::StringBuffer &buffer() { return m_plain; }
    // Seals what was buffered as one block and waits until it is in the file.
    void flush(bool final);
    // Seals bytes kept elsewhere as one block (nothing may be buffered).
    void write(QByteArrayView plain, bool final);
    void close();

private:
    void seal(QByteArrayView plain, bool final);
    void put(const QByteArray &bytes);
    [[noreturn]] void failed();

    QFile m_file;
    crypto_secretstream_xchacha20poly1305_state m_state{};
    rapidjson::StringBuffer m_plain;
};

// The catalog text of a file's content: unsealed when protected, as is otherwise. The result
// has simdjson's padding reserved past its end. Throws StoreException when a block does not
// authenticate or the file is cut short.
QByteArray catalogText(const QByteArray &content, const SecretKey &key);
// Maps the catalog text (a JSON array of item records) to items; empty text or a non-array
// gives none. Throws FormatError on malformed JSON or an unreadable record.
QList<IptvItem> itemsFromCatalogText(const QByteArray &text);
} // namespace catalog_file

} // namespace tiravond
