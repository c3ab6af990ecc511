// libFuzzer target: the protected catalog file reader and the item record reader behind it.
// Runs without an event loop.
//
// Input: one control byte, then bytes. With the control byte even, the bytes are a catalog
// file as it stands (damaged magic, header, lengths, blocks). With it odd, they are catalog
// text, sealed here with the fuzz key in blocks cut where the control byte says; when its second
// bit is set, one byte of the sealed file is then overwritten by the input's last byte:
// authentic blocks behind damaged lengths. Every read must end in items or a store or format failure, and no length or
// count in the file may make the reader ask for more room than the file holds. With the control
// byte 2 modulo 8, the bytes are lines that make a compact catalog, which is stored, one byte of
// it changed (where the last two bytes say) and read back: a stored catalog reads whole or fails,
// and never reads outside itself.

#include "core/catalog_file.h"
#include "core/catalog_stream.h"
#include "core/item_record.h"
#include "core/platform/http_client.h"

#include <QBuffer>

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tiravond;

namespace {

const SecretKey &fuzzKey()
{
    static const SecretKey key(QByteArray(SecretKey::kSize, '\x5a'));
    return key;
}

[[noreturn]] void fail(const char *what, long long a, long long b)
{
    std::fprintf(stderr, "%s (%lld > %lld)\n", what, a, b);
    std::abort();
}

// A file as the store writes one: magic, header, then blocks of the text cut every `every` bytes.
QByteArray seal(const char *text, std::size_t size, std::size_t every)
{
    crypto_secretstream_xchacha20poly1305_state state;
    QByteArray file(catalog_file::kMagic, sizeof(catalog_file::kMagic));
    QByteArray header(crypto_secretstream_xchacha20poly1305_HEADERBYTES, Qt::Uninitialized);
    crypto_secretstream_xchacha20poly1305_init_push(&state, reinterpret_cast<unsigned char *>(header.data()),
                                                    fuzzKey().data());
    file += header;
    for (std::size_t at = 0;; at += every) {
        const std::size_t piece = at < size ? std::min(every, size - at) : 0;
        const bool final = at + piece >= size;
        const auto sealed = static_cast<uint32_t>(piece + crypto_secretstream_xchacha20poly1305_ABYTES);
        QByteArray block(4 + static_cast<qsizetype>(sealed), Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            block[i] = static_cast<char>(sealed >> (8 * i));
        crypto_secretstream_xchacha20poly1305_push(
            &state, reinterpret_cast<unsigned char *>(block.data() + 4), nullptr,
            reinterpret_cast<const unsigned char *>(text + std::min(at, size)), piece, nullptr, 0,
            final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        file += block;
        if (final)
            return file;
    }
}

// The whole-text path: every block opened into one buffer, then the text parsed whole.
void readWhole(const QByteArray &content)
{
    try {
        const QByteArray text = catalog_file::catalogText(content, fuzzKey());
        if (text.size() > content.size())
            fail("text longer than the file", text.size(), content.size());
        const QList<IptvItem> items = catalog_file::itemsFromCatalogText(text);
        // Room beyond the bytes' worth may come only from growing by the records really read.
        const qsizetype allowed = std::max(item_record::mostRecordsIn(text.size()), 2 * items.size() + 16);
        if (items.capacity() > allowed)
            fail("items reserved beyond the text", items.capacity(), allowed);
    } catch (const StoreException &) {
    } catch (const FormatError &) {
    }
}

// The block-by-block path the store reads with: each block scanned and mapped as it opens.
void readByBlocks(const QByteArray &content)
{
    if (!catalog_file::isProtected(content))
        return;
    QByteArray copy = content;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    try {
        catalog_file::SealedBlocks blocks(source, fuzzKey());
        // Mapped and sized as the store reads them.
        const qsizetype fileSize = content.size();
        CatalogItemsAssembler assembler(
            MediaKind::movie,
            [](json::Object record, CompactCatalog::Builder &builder) { item_record::readRow(record, builder); },
            {fileSize, 1, item_record::mostRecordsIn(fileSize)}, 8);
        std::vector<char> room;
        for (;;) {
            const qsizetype size = blocks.nextSize();
            if (size > content.size())
                fail("block room beyond the file", size, content.size());
            room.resize(static_cast<std::size_t>(size) + 1 + simdjson::SIMDJSON_PADDING);
            const qsizetype opened = blocks.next(room.data());
            if (opened < 0)
                break;
            if (opened > size)
                fail("block opened past its room", opened, size);
            assembler.feedBlock(room.data(), static_cast<std::size_t>(opened));
        }
        assembler.finish();
        const qsizetype rows = qsizetype(assembler.size());
        const qsizetype allowed = std::max(item_record::mostRecordsIn(fileSize), 2 * rows + 16);
        if (qsizetype(assembler.capacity()) > allowed)
            fail("items reserved beyond the file", qsizetype(assembler.capacity()), allowed);
        // Every row reads back.
        const CatalogPtr catalog = assembler.take();
        for (CompactCatalog::Row row = 0; row < catalog->size(); ++row)
            (void)catalog->item(row);
    } catch (const StoreException &) {
    } catch (const FormatError &) {
    } catch (const IptvNetworkException &) {
    }
}

// A compact catalog made of the lines of the input, stored, changed at one byte and read back.
void readImage(const char *data, std::size_t size)
{
    if (size < 3)
        return;
    const QList<QByteArray> lines = QByteArray(data, qsizetype(size - 2)).split('\n');
    QList<IptvItem> items;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        IptvItem item;
        item.kind = MediaKind::movie;
        item.id = QString::fromUtf8(lines[i]);
        item.name = QString::fromUtf8(lines[i + 1]);
        if (i % 4 == 0)
            item.streamUrl = QStringLiteral("http://h.test/movie/u/p/") + item.id + QStringLiteral(".mkv");
        item.group = QString::fromUtf8(lines[i + 1].left(3));
        if (i % 3 == 0)
            item.subtitles = {SubtitleTrack{item.name, item.id}};
        items.append(std::move(item));
    }
    const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::movie, items);
    const CompactCatalog::Image::Pieces pieces = CompactCatalog::Image::pieces(*catalog);
    std::vector<std::string> stored{pieces.header};
    std::size_t total = pieces.header.size();
    for (const std::string_view piece : pieces.rest) {
        stored.emplace_back(piece);
        total += piece.size();
    }
    std::size_t at = (std::uint8_t(data[size - 2]) << 8 | std::uint8_t(data[size - 1])) % total;
    for (std::string &piece : stored) {
        if (at < piece.size()) {
            piece[at] = static_cast<char>(piece[at] ^ (data[0] | 1));
            break;
        }
        at -= piece.size();
    }
    try {
        CompactCatalog::Image image(MediaKind::movie);
        image.readHeader(stored[0], total);
        for (std::size_t i = 1; i < stored.size(); ++i) {
            const std::span<char> room = image.room();
            if (room.size() < stored[i].size())
                return;
            std::copy(stored[i].begin(), stored[i].end(), room.begin());
            image.filled(stored[i].size());
        }
        const CatalogPtr read = image.finish();
        for (CompactCatalog::Row row = 0; row < read->size(); ++row)
            (void)read->item(row);
    } catch (const FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return sodium_init() < 0 ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size < 2)
        return 0;
    const char *data = reinterpret_cast<const char *>(bytes + 1);
    const std::size_t length = size - 1;
    if (bytes[0] % 8 == 2) {
        readImage(data, length);
        return 0;
    }
    QByteArray content;
    if (bytes[0] % 2 == 0) {
        content = QByteArray(data, static_cast<qsizetype>(length));
    } else {
        content = seal(data, length - 1, 1 + bytes[0] / 4 % 97);
        if (bytes[0] & 2) {
            const qsizetype at = static_cast<qsizetype>(bytes[0]) * 7 % content.size();
            content[at] = data[length - 1];
        }
    }
    readWhole(content);
    readByBlocks(content);
    return 0;
}
