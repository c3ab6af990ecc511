#pragma once

#include "core/models.h"
#include "core/platform/data_protection.h"

#include <QByteArray>
#include <QList>

namespace tiravond {

// Layout of a protected catalog file: the magic, a crypto_secretstream header, then blocks,
// each a 4-byte little-endian length and that many bytes of sealed catalog text. The last
// block carries the final tag; a file without it (cut short) does not read. The magic's first
// byte is not valid UTF-8, so it never begins an unprotected catalog text.
namespace catalog_file {
inline constexpr char kMagic[8] = {'\xC3', 'T', 'V', 'C', 'A', 'T', '1', '\n'};

bool isProtected(const QByteArray &content);
// The catalog text of a file's content: unsealed when protected, as is otherwise. The result
// has simdjson's padding reserved past its end. Throws StoreException when a block does not
// authenticate or the file is cut short.
QByteArray catalogText(const QByteArray &content, const SecretKey &key);
// Maps the catalog text (a JSON array of item records) to items; empty text or a non-array
// gives none. Throws FormatError on malformed JSON or an unreadable record.
QList<IptvItem> itemsFromCatalogText(const QByteArray &text);
} // namespace catalog_file

} // namespace tiravond
