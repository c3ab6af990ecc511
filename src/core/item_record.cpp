// The item record: how one item is stored in the catalog files and the store's lists.

#include "core/item_record.h"

#include "core/errors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tiravond::item_record {

using json::Writer;
using json::writeOptionalText;
using json::writeText;

// Estimates how many items to reserve room for from the size of the JSON text; readList() is the
// caller here. It is a sizing hint, not a limit: a record can be shorter than the divisor, and the
// list then simply grows past the reservation.
qsizetype mostRecordsIn(qsizetype bytes)
{
    // Dividing by at least sizeof(IptvItem) keeps the reserved memory no larger than the source
    // text. With 3,000,000 bytes of "1," the parser counts about 1,500,000 elements, but at most
    // 20,000 slots are reserved, as the divisor is never below 150. Text shorter than one divisor
    // gives 0.
    constexpr qsizetype kReservedRecordBytes = std::max<qsizetype>(150, static_cast<qsizetype>(sizeof(IptvItem)));
    return bytes / kReservedRecordBytes;
}

namespace {

// An absent time is written as null, so the key is in the record either way; both readers treat
// null like a missing key.
void writeOptionalMillis(Writer &writer, const std::optional<Millis> &value)
{
    if (value)
        writer.Int64(static_cast<int64_t>(value->count()));
    else
        writer.Null();
}

// Whole milliseconds from any JSON number (reals rounded half away from zero); else absent.
std::optional<Millis> millisOf(json::Element value)
{
    using simdjson::dom::element_type;
    // Only number types are accepted: a time stored as the text "1500" falls to the default branch
    // and counts as absent.
    switch (value.type()) {
    case element_type::INT64:
        return Millis(value.get_int64().value_unsafe());
    case element_type::UINT64: {
        const uint64_t v = value.get_uint64().value_unsafe();
        // Integers beyond int64_t are capped at INT64_MAX; a plain cast would turn them into
        // negative times.
        return Millis(v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v));
    }
    case element_type::DOUBLE: {
        const double d = value.get_double().value_unsafe();
        // The bound lies just under the int64_t maximum of about 9.223e18, because llround() has
        // no defined result for a value that does not fit. Oversized reals are therefore dropped,
        // whereas oversized integers are capped.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return Millis(std::llround(d));
    }
    default:
        return std::nullopt;
    }
}

// Writes key and array together, so it must be called inside an open object. A list without tracks
// still gives an empty array.
void writeSubtitles(Writer &writer, const QList<SubtitleTrack> &subtitles)
{
    writer.Key("subtitles");
    writer.StartArray();
    for (const SubtitleTrack &track : subtitles) {
        writer.StartObject();
        writer.Key("label");
        writeText(writer, track.label);
        writer.Key("url");
        writeText(writer, track.url);
        writer.EndObject();
    }
    writer.EndArray();
}
} // namespace

// The key texts must match kKeys, or the readers pass over the field. The order should match too:
// readRow() guesses the next key from it, and another order still reads correctly but costs a
// search per key.
void write(Writer &writer, const IptvItem &item)
{
    writer.StartObject();
    writer.Key("id");
    writeText(writer, item.id);
    writer.Key("name");
    writeText(writer, item.name);
    writer.Key("kind");
    // The readers recognise "movie" and "series" here and take any other text as live.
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
    writeSubtitles(writer, item.subtitles);
    // Guide fields only where they say something: records of other items keep their older form,
    // and readers that do not know these keys pass over them.
    if (item.epgChannelId) {
        writer.Key("epgChannelId");
        writeText(writer, *item.epgChannelId);
    }
    // Zero or negative days leave no key, and a reader then keeps the field's initial value.
    if (item.archiveDays > 0) {
        writer.Key("archiveDays");
        writer.Int(item.archiveDays);
    }
    if (item.channelNumber) {
        writer.Key("channelNumber");
        writeText(writer, *item.channelNumber);
    }
    if (item.streamTemplate) {
        writer.Key("streamTemplate");
        writeText(writer, *item.streamTemplate);
    }
    writer.EndObject();
}

QByteArray encodeList(const QList<IptvItem> &items)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartArray();
    for (const IptvItem &item : items)
        write(writer, item);
    writer.EndArray();
    // The length is passed explicitly, and the text is copied because the buffer ends with this
    // function. Both copies exist for a moment, so a large list briefly needs twice its size. An
    // empty list gives "[]".
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

namespace {
// The keys of a stored record, in the order the writers put them; both readers look them up here.
enum Field {
    Id,
    Name,
    Kind,
    StreamUrl,
    LogoUrl,
    Group,
    Description,
    Rating,
    Position,
    Duration,
    Subtitles,
    GuideId,
    ArchiveDays,
    Number,
    StreamTemplate,
    // Sizes the arrays indexed by Field. A new field goes before it, with its key at the same
    // position in kKeys.
    Count
};
// Position ties a key to its Field: entry 11, "epgChannelId", is GuideId. A forgotten entry still
// compiles and shifts the later keys onto the wrong fields, leaving an empty key at the end.
constexpr std::array<std::string_view, Count> kKeys{
    "id",        "name",         "kind",        "streamUrl",        "logoUrl",
    "group",     "description",  "rating",      "resumePositionMs", "resumeDurationMs",
    "subtitles", "epgChannelId", "archiveDays", "channelNumber", "streamTemplate"};
} // namespace

// Builds a free-standing item, filling in defaults rather than rejecting a record that lacks an id
// or a name. The pool is used for group and rating only.
IptvItem read(json::Object object, json::TextPool *pool)
{
    // One pass over the members; the first of duplicate keys counts, as with a lookup.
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
    // Folds a missing key and a null into one case, so that "name": null gives "Untitled" just as
    // no name does.
    auto present = [&](Field f) -> std::optional<json::Element> {
        const auto &value = fields[static_cast<size_t>(f)];
        if (!value || json::isNull(*value))
            return std::nullopt;
        return value;
    };
    // Unlike present(), this hands a null on to strictText(), which decides what becomes of it and
    // of other types.
    auto optional = [&](Field f) -> std::optional<QString> {
        const auto &value = fields[static_cast<size_t>(f)];
        return value ? json::strictText(*value) : std::nullopt;
    };

    IptvItem item;
    item.id = present(Id) ? json::textOf(*present(Id)) : QString();
    item.name = present(Name) ? json::textOf(*present(Name)) : QStringLiteral("Untitled");
    if (const auto kind = present(Kind)) {
        // Compared on the raw text: no string is built for the common case.
        std::string_view name;
        // get() returns an error code, zero on success, hence the negation. A kind that is not a
        // string goes through its text form instead.
        if (json::isString(*kind) && !kind->get_string().get(name))
            item.kind = name == "movie" ? MediaKind::movie : name == "series" ? MediaKind::series : MediaKind::live;
        else
            item.kind = mediaKindFromName(json::textOf(*kind));
    }
    item.streamUrl = optional(StreamUrl);
    item.logoUrl = optional(LogoUrl);
    const auto &group = fields[static_cast<size_t>(Group)];
    item.group = group ? json::strictText(*group, pool) : std::nullopt;
    item.description = optional(Description);
    const auto &rating = fields[static_cast<size_t>(Rating)];
    item.rating = rating ? json::strictText(*rating, pool) : std::nullopt;
    if (const auto value = present(Position))
        item.resumePosition = millisOf(*value);
    if (const auto value = present(Duration))
        item.resumeDuration = millisOf(*value);
    // Anything but an array is ignored, as are entries that are not objects. A track without a url
    // is kept with an empty one.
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
    item.epgChannelId = optional(GuideId);
    // Only a signed integer counts; 7.0 or "7" leaves the field alone. Clamping comes before the
    // cast to int, so 5000000000 becomes 365 instead of wrapping, and -3 becomes 0.
    if (const auto value = present(ArchiveDays); value && value->type() == simdjson::dom::element_type::INT64)
        item.archiveDays = static_cast<int>(std::clamp<int64_t>(value->get_int64().value_unsafe(), 0, 365));
    item.channelNumber = optional(Number);
    item.streamTemplate = optional(StreamTemplate);
    return item;
}

// Fills the builder's row straight from the parsed record, without building an IptvItem. Returns
// true once the row is committed, and false, with the row cleared, when the record's kind is not
// the builder's. A FormatError leaves the row uncommitted, and the next call clears it.
bool readRow(json::Object object, CompactCatalog::Builder &builder)
{
    using Text = CompactCatalog::Text;
    // One pass over the members; the first of duplicate keys counts, as with a lookup. Records
    // written by this program have the keys in this order, so the expected key is tried first.
    std::array<json::Element, Count> values;
    // Tells which entries of values were filled; the others are default elements and must not be
    // inspected, so every access tests this first.
    std::array<bool, Count> found{};
    int expected = 0;
    for (const auto member : object) {
        // The bound matters after the last key, when expected equals Count and would index past
        // kKeys.
        int field = expected < Count && member.key == kKeys[std::size_t(expected)] ? expected : -1;
        // Runs only when the guess failed. If "channelNumber" follows "subtitles", the guess is
        // 11, the search finds 13, and the next guess is 14.
        for (int i = 0; field < 0 && i < Count; ++i) {
            if (member.key == kKeys[std::size_t(i)])
                field = i;
        }
        // An unknown key leaves expected unchanged, so the known key after it can still match at
        // the first try.
        if (field < 0)
            continue;
        expected = field + 1;
        if (!found[std::size_t(field)]) {
            found[std::size_t(field)] = true;
            values[std::size_t(field)] = member.value;
        }
    }
    auto present = [&](Field f) -> std::optional<json::Element> {
        if (!found[std::size_t(f)] || json::isNull(values[std::size_t(f)]))
            return std::nullopt;
        return values[std::size_t(f)];
    };
    // Any scalar or structure as its text form (the way read() takes id and name).
    std::array<char, 24> digits;
    // Backs the view textOf() returns for values that are neither strings nor integers, as digits
    // does for integers. Such a view is good only until the next textOf() call. The longest
    // integer takes 20 characters, so 24 are enough.
    QByteArray held;
    auto textOf = [&](json::Element value) -> std::string_view {
        using simdjson::dom::element_type;
        if (value.type() == element_type::STRING)
            return value.get_string().value_unsafe();
        if (value.type() == element_type::INT64 || value.type() == element_type::UINT64) {
            const auto end = value.type() == element_type::INT64
                ? std::to_chars(digits.data(), digits.data() + digits.size(), value.get_int64().value_unsafe()).ptr
                : std::to_chars(digits.data(), digits.data() + digits.size(), value.get_uint64().value_unsafe()).ptr;
            // to_chars() writes no terminating zero, so the length comes from the end pointer.
            return {digits.data(), std::size_t(end - digits.data())};
        }
        held = json::textOf(value).toUtf8();
        return {held.constData(), std::size_t(held.size())};
    };
    // Text where this program wrote text: null is absent, another type a damaged record.
    auto strict = [&](Field f) -> std::optional<std::string_view> {
        if (!found[std::size_t(f)] || json::isNull(values[std::size_t(f)]))
            return std::nullopt;
        if (!json::isString(values[std::size_t(f)]))
            throw FormatError(QStringLiteral("A stored record has a text field of another type"));
        return values[std::size_t(f)].get_string().value_unsafe();
    };

    // Drops whatever an earlier record left behind, including one abandoned by an exception.
    builder.clearRow();
    MediaKind kind = MediaKind::live;
    if (const auto value = present(Kind)) {
        std::string_view name;
        // The same mapping as in read(); the two must stay in step, or a record would change kind
        // with the reader used.
        if (json::isString(*value) && !value->get_string().get(name))
            kind = name == "movie" ? MediaKind::movie : name == "series" ? MediaKind::series : MediaKind::live;
        else
            kind = mediaKindFromName(json::textOf(*value));
    }
    if (const auto value = present(Id))
        builder.set(Text::id, textOf(*value));
    if (const auto value = present(Name))
        builder.set(Text::name, textOf(*value));
    else
        builder.set(Text::name, std::string_view("Untitled"));
    // The fields that are plain text in both forms. Group is handled separately because the
    // builder has its own setter for it.
    static constexpr std::pair<Field, Text> kTexts[] = {
        {StreamUrl, Text::streamUrl}, {LogoUrl, Text::logoUrl},      {Description, Text::description},
        {Rating, Text::rating},       {GuideId, Text::epgChannelId}, {Number, Text::channelNumber}};
    for (const auto &[field, text] : kTexts) {
        if (const auto value = strict(field))
            builder.set(text, *value);
    }
    if (const auto group = strict(Group))
        builder.setGroup(*group);
    // Same defaults and skipping rules as in read(), so both readers give the same tracks.
    if (const auto value = present(Subtitles); value && json::isArray(*value)) {
        QList<SubtitleTrack> tracks;
        for (json::Element element : json::asArray(*value)) {
            if (!json::isObject(element))
                continue;
            const json::Object track = json::asObject(element);
            const auto label = json::presentMember(track, "label");
            const auto url = json::presentMember(track, "url");
            tracks.append(SubtitleTrack{label ? json::textOf(*label) : QStringLiteral("Subtitle"),
                                        url ? json::textOf(*url) : QString()});
        }
        builder.setSubtitles(tracks);
    }
    if (const auto value = present(ArchiveDays); value && value->type() == simdjson::dom::element_type::INT64)
        builder.setArchiveDays(static_cast<int>(std::clamp<int64_t>(value->get_int64().value_unsafe(), 0, 365)));
    // Tested after the fields are read, so a damaged text field throws even in a record of another
    // kind. Clearing keeps the rejected values out of the next row.
    if (kind != builder.kind()) {
        builder.clearRow();
        return false;
    }
    builder.commit();
    return true;
}

// Gives an empty list when the root is not an array and silently skips elements that are not
// objects, so the result can be shorter than the array. sourceBytes only limits the reservation.
QList<IptvItem> readList(json::Element root, qsizetype sourceBytes)
{
    QList<IptvItem> items;
    if (!json::isArray(root))
        return items;
    const json::Array array = json::asArray(root);
    // The element count comes from the text, which may be damaged: "[1,1,1,...]" counts an
    // element every two bytes. Reserve no more than the bytes could hold as records.
    items.reserve(std::min(static_cast<qsizetype>(array.size()), mostRecordsIn(sourceBytes)));
    // Groups and ratings repeat across the catalog: one string each, shared by the items.
    json::TextPool shared;
    for (json::Element element : array) {
        if (json::isObject(element))
            items.append(read(json::asObject(element), &shared));
    }
    return items;
}

} // namespace tiravond::item_record
