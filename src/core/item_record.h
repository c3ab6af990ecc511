#pragma once

#include "core/compact_catalog.h"
#include "core/json_util.h"
#include "core/json_write.h"
#include "core/models.h"

#include <QByteArray>
#include <QList>

#include <string>

namespace tiravond::item_record {

// The stored form of one item: eleven keys, always in this order, absent values as null, then the
// guide keys "epgChannelId" and "archiveDays", the channel's "channelNumber" and a list entry's
// "streamTemplate" only when the item has them. It is the record of the catalog files and of the store's item lists: keys are
// only ever added, and a reader passes over keys it does not know, so older and newer records
// read both ways.
void write(json::Writer &writer, const IptvItem &item);
// A list of records as one JSON array.
QByteArray encodeList(const QList<IptvItem> &items);

// One record read back; values many records share (groups, ratings) go through the pool when
// one is given. Throws FormatError when a text field holds another type.
IptvItem read(json::Object object, json::TextPool *pool = nullptr);
// One record as a row of the builder, its texts copied as they stand in the parsed record: true
// when a row was added, false for a record of another kind than the builder's (checked all the
// same). Resume fields are not kept: catalog rows never have them. Throws as read() does.
bool readRow(json::Object object, CompactCatalog::Builder &builder);
// The records of a JSON array (other values give none). sourceBytes is the length of the text
// it was parsed from: the list reserved up front never exceeds what those bytes can hold.
QList<IptvItem> readList(json::Element root, qsizetype sourceBytes);

// The most items worth reserving for records read from this many bytes: what a damaged count
// or length may make a reader reserve stays within the bytes themselves (no record we write is
// shorter than 150 bytes).
qsizetype mostRecordsIn(qsizetype bytes);

} // namespace tiravond::item_record
