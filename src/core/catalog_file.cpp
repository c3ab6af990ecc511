// The protected catalog file format: magic, secretstream header, sealed blocks.

#include "core/catalog_file.h"

#include "core/errors.h"
#include "core/item_record.h"
#include "core/json_util.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace tiravond {

namespace {
// A file opens with 8 + 24 = 32 bytes of magic and header. Each block then costs 4 + 17 = 21 bytes
// beyond its text, so 100 bytes of text take 121 in the file, with 117 in the length field.
constexpr qsizetype kMagicSize = sizeof(catalog_file::kMagic);
constexpr qsizetype kLengthSize = 4;
constexpr qsizetype kBlockOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr qsizetype kHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
} // namespace

bool catalog_file::startsWith(QByteArrayView content, const char (&magic)[8])
{
    // The size test comes first so that memcmp never reads past short or empty content.
    return content.size() >= kMagicSize && std::memcmp(content.constData(), magic, kMagicSize) == 0;
}

bool catalog_file::isProtected(QByteArrayView content)
{
    return startsWith(content, kMagic);
}

catalog_file::SealedBlocks::SealedBlocks(QIODevice &source, const SecretKey &key) : m_source(&source)
{
    // A short read is not checked here: start() rejects a head that is too small. A set m_source
    // is what selects device mode in the other methods.
    start(source.read(kMagicSize + kHeaderSize), key, kMagic);
}

catalog_file::SealedBlocks::SealedBlocks(QByteArrayView content, const SecretKey &key, const char (&magic)[8])
    : m_content(content)
{
    // first() must not be asked for more than there is, so short content gives a short head for
    // start() to reject. Otherwise m_at lands on the first block's length.
    const QByteArray head = content.first(std::min<qsizetype>(content.size(), kMagicSize + kHeaderSize)).toByteArray();
    m_at = head.size();
    start(head, key, magic);
}

void catalog_file::SealedBlocks::start(const QByteArray &head, const SecretKey &key, const char (&magic)[8])
{
    if (!startsWith(head, magic) || head.size() < kMagicSize + kHeaderSize)
        throw StoreException(QStringLiteral("The catalog file is cut short"));
    const auto *in = reinterpret_cast<const unsigned char *>(head.constData());
    // A wrong key is not noticed at this point; it shows when the first block fails to
    // authenticate in next().
    if (crypto_secretstream_xchacha20poly1305_init_pull(&m_state, in + kMagicSize, key.data()) != 0)
        throw StoreException(QStringLiteral("The catalog file header is damaged"));
}

qint64 catalog_file::SealedBlocks::available() const
{
    return m_source ? m_source->bytesAvailable() : m_content.size() - m_at;
}

QByteArray catalog_file::SealedBlocks::peekLength() const
{
    // Peeking leaves the device where it is, so next() still reads the same four bytes after
    // nextSize() has looked at them.
    if (m_source)
        return m_source->peek(kLengthSize);
    return m_content.sliced(m_at, std::min<qint64>(kLengthSize, available())).toByteArray();
}

const char *catalog_file::SealedBlocks::take(qint64 count)
{
    if (count > available())
        return nullptr;
    if (!m_source) {
        const char *at = m_content.data() + m_at;
        m_at += count;
        return at;
    }
    // The buffer is reused, so a pointer from take() holds only until the following call. next()
    // therefore decodes the length before it takes the block.
    m_sealed.resize(count);
    if (m_source->read(m_sealed.data(), count) != count)
        return nullptr;
    return m_sealed.constData();
}

catalog_file::SealedBlocks::~SealedBlocks()
{
    // The state holds key material, and sodium_memzero is not optimised away as a plain memset
    // could be.
    sodium_memzero(&m_state, sizeof m_state);
}

namespace {
std::optional<uint32_t> lengthOf(const QByteArray &bytes)
{
    if (bytes.size() < kLengthSize)
        return std::nullopt;
    uint32_t length = 0;
    // Lowest byte first: 15 01 00 00 (hex) gives 0x115 = 277. The cast through unsigned char stops
    // bytes from 0x80 up from being sign-extended into the higher bits.
    for (int i = 0; i < kLengthSize; ++i)
        length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return length;
}
} // namespace

qsizetype catalog_file::SealedBlocks::nextSize() const
{
    const std::optional<uint32_t> sealedSize = m_finished ? std::nullopt : lengthOf(peekLength());
    // A length beyond the bytes left is damage: no room is asked for it (next() then fails),
    // so no byte pattern makes a read reserve more than the file holds.
    if (!sealedSize || *sealedSize < kBlockOverhead || *sealedSize > available() - kLengthSize)
        return 0;
    // A sealed size of 277 needs room for 260 bytes. An empty block (sealed size 17) also gives 0,
    // so 0 alone does not mean the end; atEnd() or a -1 from next() does.
    return static_cast<qsizetype>(*sealedSize) - kBlockOverhead;
}

qsizetype catalog_file::SealedBlocks::next(char *out)
{
    // A file cut exactly between two blocks still authenticates block by block. Only the missing
    // final tag gives it away, so running out of bytes before that tag is an error.
    if (available() == 0) {
        if (!m_finished)
            throw StoreException(QStringLiteral("The catalog file is cut short"));
        return -1;
    }
    const qint64 lengthBytes = std::min<qint64>(kLengthSize, available());
    const char *length = take(lengthBytes);
    const std::optional<uint32_t> sealedSize =
        length ? lengthOf(QByteArray(length, static_cast<qsizetype>(lengthBytes))) : std::nullopt;
    // Reaching this with m_finished set means bytes follow the final block, which counts as
    // damage. The length has already been taken, so available() is compared directly, where
    // nextSize() has to subtract kLengthSize.
    if (m_finished || !sealedSize || *sealedSize < kBlockOverhead || *sealedSize > available())
        throw StoreException(QStringLiteral("The catalog file is damaged"));
    const char *sealed = take(*sealedSize);
    if (!sealed)
        throw StoreException(QStringLiteral("The catalog file is damaged"));
    unsigned long long plainSize = 0;
    unsigned char tag = 0;
    // The state advances with each block, so blocks that are reordered, repeated or left out fail
    // here as well as altered ones.
    if (crypto_secretstream_xchacha20poly1305_pull(&m_state, reinterpret_cast<unsigned char *>(out), &plainSize, &tag,
                                                   reinterpret_cast<const unsigned char *>(sealed),
                                                   static_cast<unsigned long long>(*sealedSize), nullptr, 0)
        != 0)
        throw StoreException(QStringLiteral("The catalog file does not decrypt"));
    m_finished = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    return static_cast<qsizetype>(plainSize);
}

QByteArray catalog_file::catalogText(const QByteArray &content, const SecretKey &key)
{
    if (!isProtected(content)) {
        QByteArray text;
        // Reserving before the append leaves the parser's padding free behind the text.
        text.reserve(content.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
        text.append(content);
        return text;
    }
    SealedBlocks blocks(content, key);
    // The text is never longer than the sealed blocks: one buffer, decrypted into in place.
    const qsizetype capacity = content.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    QByteArray text(capacity, Qt::Uninitialized);
    qsizetype written = 0;
    // An empty block returns 0 and must not stop the loop; only -1 does. Blocks of 100 and 50
    // bytes make a 224-byte file and 150 bytes of text, so the buffer always has room.
    for (qsizetype size = 0; (size = blocks.next(text.data() + written)) >= 0;)
        written += size;
    // The buffer started uninitialised, and the parser may read into the padding past the text.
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
    // The third argument asks simdjson to make its own padded copy, so text without spare capacity
    // also parses, at the cost of that copy.
    const auto error = parser.parse(text.constData(), static_cast<size_t>(text.size()), !padded).get(root);
    if (error)
        throw json::invalidJson(error);
    // The elements point into the parser's memory, so the items must be built before it goes out
    // of scope.
    return item_record::readList(root, text.size());
}

catalog_file::SealingWriter::SealingWriter(QString path, const SecretKey &key, const char (&magic)[8])
    : m_file(std::move(path))
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw StoreException(QStringLiteral("The catalog file cannot be opened for writing"));
    QByteArray header(kHeaderSize, Qt::Uninitialized);
    // libsodium fills in a fresh random header for each file, which lets one key seal many files.
    // The reader needs it to start, so it is stored unsealed.
    crypto_secretstream_xchacha20poly1305_init_push(&m_state, reinterpret_cast<unsigned char *>(header.data()),
                                                    key.data());
    put(QByteArray(magic, kMagicSize));
    put(header);
}

catalog_file::SealingWriter::~SealingWriter()
{
    sodium_memzero(&m_state, sizeof m_state);
}

void catalog_file::SealingWriter::flush(bool final)
{
    // The size is taken before Clear(), which resets the buffer but keeps its memory; hence the
    // wipe in between. With nothing buffered this still seals a valid empty block, so a last
    // flush(true) can carry just the final tag.
    const auto size = static_cast<qsizetype>(m_plain.GetSize());
    seal(QByteArrayView(m_plain.GetString(), size), final);
    sodium_memzero(const_cast<char *>(m_plain.GetString()), static_cast<size_t>(size));
    m_plain.Clear();
}

void catalog_file::SealingWriter::write(QByteArrayView plain, bool final)
{
    // Text still buffered would be sealed after these bytes and so land out of order.
    Q_ASSERT(m_plain.GetSize() == 0);
    seal(plain, final);
}

void catalog_file::SealingWriter::seal(QByteArrayView plain, bool final)
{
    const qsizetype size = plain.size();
    QByteArray block(kLengthSize + size + kBlockOverhead, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(block.data());
    // The stored length counts the 17 bytes of overhead but not its own four. Being 32 bits wide,
    // it limits a block with its overhead to less than 4 GiB.
    const auto sealedSize = static_cast<uint32_t>(size + kBlockOverhead);
    for (int i = 0; i < kLengthSize; ++i)
        out[i] = static_cast<unsigned char>(sealedSize >> (8 * i));
    crypto_secretstream_xchacha20poly1305_push(
        &m_state, out + kLengthSize, nullptr, reinterpret_cast<const unsigned char *>(plain.data()),
        static_cast<unsigned long long>(size), nullptr, 0,
        final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    put(block);
    // Emptying QFile's buffer after each block makes a write error surface at that block instead
    // of at close().
    if (!m_file.flush())
        failed();
}

void catalog_file::SealingWriter::close()
{
    m_file.close();
    // QFile::close() returns nothing, so a failure in its last flush is seen only through error().
    if (m_file.error() != QFileDevice::NoError)
        failed();
}

void catalog_file::SealingWriter::put(const QByteArray &bytes)
{
    // A write that meets a full disk first comes back short with no error; the rest is written
    // again so the next attempt names the cause.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            failed();
        done += written;
    }
}

void catalog_file::SealingWriter::failed()
{
    // Qt reports a full disk (ENOSPC) as a resource error: the one cause the user can mend.
    if (m_file.error() == QFileDevice::ResourceError)
        throw DiskFullError(QStringLiteral("The file was not written"));
    throw StoreException(QStringLiteral("The catalog file cannot be written"));
}

} // namespace tiravond
