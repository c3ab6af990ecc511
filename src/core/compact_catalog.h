#pragma once

// One section's catalog in little memory. A catalog of a large service holds hundreds of
// thousands of items; as IptvItem values each costs about eight separately allocated UTF-16
// strings. Here each item is one small fixed record that points into a single UTF-8 text arena,
// texts that repeat (group names, the address prefix of the section, short values such as
// ratings and file extensions) are stored once, and stream addresses that follow the provider's
// pattern are built from their parts on demand. IptvItem values are made only at the edges that
// need one (the player, the personal lists, the stored item record): item().
//
// A built catalog never changes; it is shared by pointer (CatalogPtr) between the home screen,
// the section pages and the cache writer, so a refresh replaces the pointer, never the rows.

#include "core/models.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tiravond {

class CompactCatalog;
using CatalogPtr = std::shared_ptr<const CompactCatalog>;

class CompactCatalog {
public:
    using Row = std::uint32_t;
    static constexpr Row kNoRow = ~Row(0);
    // groupOf() of an item without a group.
    static constexpr std::uint32_t kNoGroup = ~std::uint32_t(0);

    // The texts of an item. channelNumber stays last: it is short and has no end of its own in
    // the record (see Record).
    enum class Text : std::uint8_t {
        id,
        name,
        logoUrl,
        streamUrl,
        description,
        rating,
        epgChannelId,
        channelNumber,
        count
    };

    // --- reading (all O(1) unless said otherwise)
    MediaKind kind() const;
    Row size() const;
    bool empty() const { return size() == 0; }

    // The texts as they stand in the arena (valid while the catalog lives).
    std::string_view idUtf8(Row row) const;
    std::string_view nameUtf8(Row row) const;
    QString id(Row row) const;
    QString name(Row row) const;
    std::optional<QString> logoUrl(Row row) const;
    // Built from the section's prefix, the id and the extension where the address follows the
    // provider's pattern; the stored text otherwise.
    std::optional<QString> streamUrl(Row row) const;
    std::optional<QString> description(Row row) const;
    std::optional<QString> rating(Row row) const;
    std::optional<QString> epgChannelId(Row row) const;
    std::optional<QString> channelNumber(Row row) const;
    int archiveDays(Row row) const;
    const QList<SubtitleTrack> &subtitles(Row row) const;

    // Any text as UTF-8, nullopt when absent: a view into the catalog, or, for an address kept
    // as its parts, into buffer (valid until buffer changes). For writers that want no QString.
    std::optional<std::string_view> textUtf8(Row row, Text field, std::string &buffer) const;

    // Index into groups(), or kNoGroup.
    std::uint32_t groupOf(Row row) const;
    // The distinct group names, in order of first occurrence.
    const QStringList &groups() const;
    std::string_view groupUtf8(std::uint32_t group) const;

    // The whole item, for the edges that need a value.
    IptvItem item(Row row) const;
    // The row of the item with this id, or kNoRow (an index built on first use).
    Row find(std::string_view idUtf8) const;

    // Bytes this catalog holds (records, arena, tables), for the benchmarks.
    std::size_t memoryBytes() const;

    // For tests and small lists: the compact form of items (all of the given kind).
    static CatalogPtr fromItems(MediaKind kind, const QList<IptvItem> &items);
    static CatalogPtr emptyOf(MediaKind kind);

    class Builder;
    class Image;

    ~CompactCatalog();

private:
    explicit CompactCatalog(MediaKind kind);
    struct Data;
    std::unique_ptr<Data> d;
};

// Makes a catalog row by row. The texts of a row are given as UTF-8 views (copied at once, so
// a view into a parser's buffer may end right after the call) or, where code made them, as
// QString; set() may be called in any order, and commit() ends the row. Nothing of a row is
// kept until commit(), so a row that fails half-way leaves no trace (clearRow(), or the next
// row's fields replace it).
class CompactCatalog::Builder {
public:
    using Text = CompactCatalog::Text;

    explicit Builder(MediaKind kind);
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    MediaKind kind() const;
    // Rows committed so far.
    Row size() const;
    // Room for this many rows, so that the records grow without copies.
    void reserve(std::size_t rows);
    std::size_t capacity() const;

    // Fields of the row being made. An optional text never set stays absent; id and name read
    // as "" when never set.
    void set(Text field, std::string_view utf8);
    void set(Text field, const QString &text);
    // The group by name (stored once per distinct name) or by an index from group().
    void setGroup(std::string_view utf8);
    void setGroup(const QString &name);
    void setGroup(std::uint32_t index);
    std::uint32_t group(std::string_view utf8);
    // A stream address that is prefix + id + "." + extension, kept as its parts. The prefix
    // comes from streamPrefix(); a later set(Text::streamUrl, ...) replaces it and vice versa.
    void setStreamPattern(std::uint32_t prefix, std::string_view extensionUtf8);
    std::uint32_t streamPrefix(const QString &prefix);
    void setArchiveDays(int days);
    void setSubtitles(const QList<SubtitleTrack> &tracks);
    // Ends the row; returns its number.
    Row commit();
    // Drops the row being made.
    void clearRow();

    // One whole item as a row (its kind is not looked at: rows take the catalog's).
    Row append(const IptvItem &item);

    // The catalog made so far; the builder is empty afterwards.
    CatalogPtr finish();

private:
    struct State;
    std::unique_ptr<State> s;
};

// A catalog as it is stored: a header (the catalog's tables and the sizes of what follows), then
// its records and its texts as they lie in memory. Storing is a copy; reading back is a copy
// into place and a check of every record, with nothing parsed. The pieces are little-endian
// and in this program's record layout; the header names both, so a file of another layout
// reads as damaged, never as wrong items.
class CompactCatalog::Image {
public:
    // --- storing
    struct Pieces {
        std::string header;
        // The records, then each block of texts: views into the catalog, valid while it lives.
        std::vector<std::string_view> rest;
    };
    static Pieces pieces(const CompactCatalog &catalog);

    // --- reading back
    explicit Image(MediaKind kind);
    ~Image();
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // The header. Throws FormatError when it is not that of a catalog of this kind and layout,
    // or when its pieces would take more than mostBytes.
    void readHeader(std::string_view header, std::uint64_t mostBytes);
    // Room left in the piece being filled (its bytes go there, in order); empty once every piece
    // is in.
    std::span<char> room();
    // size bytes were written at room().data().
    void filled(std::size_t size);
    // The catalog, once every piece is in and every record points inside it. Throws FormatError
    // otherwise.
    CatalogPtr finish();

private:
    struct State;
    std::unique_ptr<State> s;
};

// An ordered selection of a catalog's rows: a category's items in display order, a search
// result. Cheap to copy (the rows are shared).
struct CatalogRows {
    CatalogPtr catalog;
    std::shared_ptr<const std::vector<CompactCatalog::Row>> rows;

    qsizetype size() const { return rows ? qsizetype(rows->size()) : 0; }
    CompactCatalog::Row at(qsizetype index) const { return (*rows)[std::size_t(index)]; }
    IptvItem item(qsizetype index) const { return catalog->item(at(index)); }
};

} // namespace tiravond
