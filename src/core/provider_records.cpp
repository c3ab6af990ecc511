// Mapping of provider records: catalog rows and items, category lists, series episodes.

#include "provider_records_p.h"

#include "core/json_util.h"
#include "core/subtitle_tracks_p.h"
#include "core/url_util.h"

#include <QRandomGenerator>
#include <QUrl>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace tiravond {

namespace {

// The members the catalog mappers read, found in one pass over the record instead of one
// search per key (the first of repeated keys wins, as in a keyed lookup).
enum Field {
    StreamId, Num, SeriesId, Name, DirectSource, ContainerExtension, StreamIcon, CategoryId, CategoryName,
    Plot, Rating, Cover, MovieImage, CoverBig, Poster, Image, EpgChannelId, TvArchive, TvArchiveDuration, FieldCount
};

// The names, in the order of Field, by a hash of the length and the first two letters: one
// table lookup and one compare in place of a jump on the length and a chain of compares.
constexpr std::array<std::string_view, FieldCount> kFieldNames{
    "stream_id",          "num",         "series_id",     "name",  "direct_source",  "container_extension",
    "stream_icon",        "category_id", "category_name", "plot",  "rating",         "cover",
    "movie_image",        "cover_big",   "poster",        "image", "epg_channel_id", "tv_archive",
    "tv_archive_duration"};
constexpr std::size_t fieldSlot(std::size_t size, char first, char second)
{
    return (size * 22 + std::size_t(static_cast<unsigned char>(first)) * 30 + static_cast<unsigned char>(second)) & 31;
}
constexpr std::array<Field, 32> kFieldBySlot = [] {
    std::array<Field, 32> table{};
    table.fill(FieldCount);
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        const std::size_t slot = fieldSlot(kFieldNames[i].size(), kFieldNames[i][0], kFieldNames[i][1]);
        if (table[slot] != FieldCount)
            throw "two names share a slot"; // fails the build
        table[slot] = Field(i);
    }
    return table;
}();

class RecordFields {
public:
    explicit RecordFields(json::Object record)
    {
        // The iterator's key and value, not a member pair: the pair is written to memory and read
        // back in one wider load, which stalls on every member.
        for (auto it = record.begin(), end = record.end(); it != end; ++it) {
            const std::string_view key = it.key();
            const Field field = fieldOf(key);
            if (field == FieldCount) {
                m_subtitleKeys = m_subtitleKeys || mayHoldSubtitles(key);
            } else if (!m_found[field]) {
                m_found[field] = true;
                m_values[field] = it.value();
            }
        }
    }

    std::optional<json::Element> get(Field field) const
    {
        if (!m_found[field])
            return std::nullopt;
        return m_values[field];
    }
    // Present and usable as text: a string, number or boolean. Null, an object or an array
    // reads as absent, so one odd record costs its field, never the whole catalog.
    std::optional<json::Element> present(Field field) const
    {
        if (!m_found[field] || !json::isScalar(m_values[field]))
            return std::nullopt;
        return m_values[field];
    }
    // False when the record has none of the keys that subtitle extraction looks at.
    bool mayHaveSubtitles() const { return m_subtitleKeys; }

private:
    // Equal bytes of equal lengths from 3 to 24, in a few overlapping word loads.
    static bool sameBytes(const char *a, const char *b, std::size_t size)
    {
        const auto load = [](const char *at, auto word) {
            std::memcpy(&word, at, sizeof(word));
            return word;
        };
        if (size >= 8) {
            return load(a, std::uint64_t()) == load(b, std::uint64_t())
                && load(a + size - 8, std::uint64_t()) == load(b + size - 8, std::uint64_t())
                && (size <= 16 || load(a + 8, std::uint64_t()) == load(b + 8, std::uint64_t()));
        }
        if (size >= 4)
            return load(a, std::uint32_t()) == load(b, std::uint32_t())
                && load(a + size - 4, std::uint32_t()) == load(b + size - 4, std::uint32_t());
        return load(a, std::uint16_t()) == load(b, std::uint16_t()) && a[size - 1] == b[size - 1];
    }

    static Field fieldOf(std::string_view key)
    {
        if (key.size() < 3 || key.size() > 24)
            return FieldCount;
        const Field field = kFieldBySlot[fieldSlot(key.size(), key[0], key[1])];
        if (field == FieldCount || kFieldNames[field].size() != key.size()
            || !sameBytes(key.data(), kFieldNames[field].data(), key.size()))
            return FieldCount;
        return field;
    }

    static bool mayHoldSubtitles(std::string_view key)
    {
        switch (key.empty() ? '\0' : key.front()) {
        case 's':
            return key.starts_with("subtitle");
        case 'c':
            return key == "cc" || key == "closed_captions";
        case 'i':
            return key == "info";
        case 'm':
            return key == "movie_data";
        case 'e':
            return key == "episode_data";
        default:
            return false;
        }
    }

    std::array<json::Element, FieldCount> m_values{};
    std::array<bool, FieldCount> m_found{};
    bool m_subtitleKeys = false;
};

// A whole number given as a number or as text ("7", " 7 ", 7, 7.0); nullopt otherwise.
std::optional<qint64> wholeNumber(const RecordFields &fields, Field field)
{
    const auto value = fields.present(field);
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        return value->get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
        return static_cast<qint64>(std::min<uint64_t>(value->get_uint64().value_unsafe(), INT32_MAX));
    case simdjson::dom::element_type::DOUBLE: {
        const double d = value->get_double().value_unsafe();
        return std::isfinite(d) && std::fabs(d) < 1e9 ? std::optional<qint64>(static_cast<qint64>(d)) : std::nullopt;
    }
    case simdjson::dom::element_type::BOOL:
        return value->get_bool().value_unsafe() ? 1 : 0;
    default: {
        bool ok = false;
        const qint64 number = json::textOf(*value).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    }
}

// Days of catch-up the provider keeps: "tv_archive_duration" when "tv_archive" is set. A channel
// flagged with an archive but no usable duration keeps at least one day.
int archiveDaysOf(const RecordFields &fields)
{
    if (wholeNumber(fields, TvArchive).value_or(0) <= 0)
        return 0;
    const qint64 days = wholeNumber(fields, TvArchiveDuration).value_or(0);
    return static_cast<int>(std::clamp<qint64>(days, 1, 365));
}

QString textOr(json::Object record, std::string_view key, const QString &fallback)
{
    auto text = json::scalarTextMember(record, key);
    return text ? std::move(*text) : fallback;
}

// The stand-in id of a record without any identifier: unique within the process, in a
// range far above provider ids so that it never names another record.
QString identityNumber()
{
    static quint64 next = (QRandomGenerator::global()->generate64() >> 2) | (quint64(1) << 61);
    return QString::number(next++);
}

// The parts of an account's stream addresses, encoded once for the records of one reply. Never
// kept beyond the call that maps them: no copy of the password outlives its account's session.
struct AccountAddress {
    explicit AccountAddress(const IptvProfile &profile)
        : server(withoutTrailingSlash(profile.serverUrl))
        , credentials(QLatin1Char('/') + uriComponent(profile.username) + QLatin1Char('/')
                      + uriComponent(profile.password) + QLatin1Char('/'))
    {
    }

    // server + "/<path>/" + user + "/" + pass + "/" + id + "." + extension.
    QString of(QLatin1String path, const QString &id, const QString &extension) const
    {
        QString address;
        address.reserve(server.size() + path.size() + credentials.size() + id.size() + extension.size() + 2);
        address.append(server).append(QLatin1Char('/')).append(path).append(credentials).append(id)
            .append(QLatin1Char('.')).append(extension);
        return address;
    }

    QString server;
    QString credentials;
};

using Text = CompactCatalog::Text;

// The text of a JSON scalar as UTF-8, as json::textOf() gives it: a string's own bytes, an
// integer's digits, anything else through textOf(). The view lives as long as this holder (and
// the parsed record) or until the next call.
class Utf8Text {
public:
    std::string_view of(json::Element value)
    {
        using simdjson::dom::element_type;
        switch (value.type()) {
        case element_type::STRING:
            return value.get_string().value_unsafe();
        case element_type::INT64:
            return digits(
                std::to_chars(m_digits.data(), m_digits.data() + m_digits.size(), value.get_int64().value_unsafe())
                    .ptr);
        case element_type::UINT64:
            return digits(
                std::to_chars(m_digits.data(), m_digits.data() + m_digits.size(), value.get_uint64().value_unsafe())
                    .ptr);
        default:
            return hold(json::textOf(value));
        }
    }
    std::string_view hold(const QString &text)
    {
        m_held = text.toUtf8();
        return {m_held.constData(), std::size_t(m_held.size())};
    }
    // Without the white space at either end that QString::trimmed() removes: ASCII white space
    // is cut here, a text with a non-ASCII byte at an end goes the QString way.
    std::string_view trimmed(std::string_view text)
    {
        const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && space(text.back()))
            text.remove_suffix(1);
        if (!text.empty()
            && (static_cast<unsigned char>(text.front()) >= 0x80 || static_cast<unsigned char>(text.back()) >= 0x80))
            return hold(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed());
        return text;
    }

private:
    std::string_view digits(const char *end) { return {m_digits.data(), std::size_t(end - m_digits.data())}; }

    std::array<char, 24> m_digits{};
    QByteArray m_held;
};

// Pictures come from the web alone: a file:, qrc: or data: address (or any other scheme) would
// draw the customer's own files or the application's resources, or probe for them.
bool isWebAddress(std::string_view address)
{
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (address.size() <= scheme.size() || address[scheme.size()] == '/')
            continue;
        const bool same = std::equal(scheme.begin(), scheme.end(), address.begin(), [](char want, char got) {
            return want == (got >= 'A' && got <= 'Z' ? char(got - 'A' + 'a') : got);
        });
        if (same)
            return true;
    }
    return false;
}

// Sets an optional text from a present field.
void setPresent(CompactCatalog::Builder &builder, Text text, const RecordFields &fields, Field field, Utf8Text &utf8)
{
    if (const auto value = fields.present(field))
        builder.set(text, utf8.of(*value));
}

// A refresh's records as rows: what they share is worked out once per refresh (the account's
// address prefix, the groups of the category ids met so far).
class SectionRows {
public:
    SectionRows(MediaKind kind, const IptvProfile &profile, const CategoryMap &categories)
        : m_kind(kind), m_profile(profile), m_categories(categories)
    {
        if (kind != MediaKind::series) {
            const QString path = kind == MediaKind::live ? QStringLiteral("live") : QStringLiteral("movie");
            m_prefix = withoutTrailingSlash(profile.serverUrl) + QLatin1Char('/') + path + QLatin1Char('/')
                + uriComponent(profile.username) + QLatin1Char('/') + uriComponent(profile.password) + QLatin1Char('/');
        }
    }

    void write(json::Object record, CompactCatalog::Builder &builder)
    {
        if (&builder != m_builder) {
            // Prefix and group numbers belong to one builder.
            m_builder = &builder;
            m_groups.clear();
            m_numbered.clear();
            m_streamPrefix = m_prefix.isEmpty() ? 0 : builder.streamPrefix(m_prefix);
        }
        builder.clearRow();
        const RecordFields fields(record);
        switch (m_kind) {
        case MediaKind::live:
            live(fields, builder);
            break;
        case MediaKind::movie:
            movie(record, fields, builder);
            break;
        case MediaKind::series:
            series(fields, builder);
            break;
        }
        builder.commit();
    }

private:
    void live(const RecordFields &fields, CompactCatalog::Builder &builder)
    {
        const auto streamId = fields.present(StreamId);
        const auto key = streamId ? streamId : fields.present(Num);
        setId(key, builder);
        setName(fields, builder, "Untitled channel");
        // "num" alone names the channel but gives no address.
        setStream(fields, streamId.has_value(), "ts", builder);
        setWebImage(fields, StreamIcon, builder);
        if (const auto name = fields.present(CategoryName))
            builder.setGroup(m_utf8.of(*name));
        else
            builder.setGroup(group(fields));
        if (const auto guide = fields.present(EpgChannelId)) {
            const std::string_view id = m_utf8.trimmed(m_utf8.of(*guide));
            if (!id.empty())
                builder.set(Text::epgChannelId, id);
        }
        builder.setArchiveDays(archiveDaysOf(fields));
        setChannelNumber(fields, builder);
    }

    // The provider's number of the channel, as a number or as text; a boolean says nothing here.
    void setChannelNumber(const RecordFields &fields, CompactCatalog::Builder &builder)
    {
        const auto num = fields.present(Num);
        if (!num || num->type() == simdjson::dom::element_type::BOOL)
            return;
        const std::string_view number = m_utf8.trimmed(m_utf8.of(*num));
        if (!number.empty())
            builder.set(Text::channelNumber, number);
    }

    void movie(json::Object record, const RecordFields &fields, CompactCatalog::Builder &builder)
    {
        auto key = fields.present(StreamId);
        if (!key)
            key = fields.present(Num);
        setId(key, builder);
        setName(fields, builder, "Untitled movie");
        // Unlike a channel, a movie's "num" does give an address.
        setStream(fields, key.has_value(), "mp4", builder);
        setImage(fields, builder);
        builder.setGroup(group(fields));
        setPresent(builder, Text::description, fields, Plot, m_utf8);
        setRating(fields, builder);
        if (fields.mayHaveSubtitles())
            builder.setSubtitles(_subtitleTracksDeep(record));
    }

    void series(const RecordFields &fields, CompactCatalog::Builder &builder)
    {
        auto key = fields.present(SeriesId);
        if (!key)
            key = fields.present(Num);
        setId(key, builder);
        setName(fields, builder, "Untitled series");
        setWebImage(fields, Cover, builder);
        builder.setGroup(group(fields));
        setPresent(builder, Text::description, fields, Plot, m_utf8);
        setRating(fields, builder);
    }

    void setId(const std::optional<json::Element> &key, CompactCatalog::Builder &builder)
    {
        if (key)
            builder.set(Text::id, m_utf8.of(*key));
        else
            builder.set(Text::id, identityNumber());
    }

    void setName(const RecordFields &fields, CompactCatalog::Builder &builder, std::string_view fallback)
    {
        const auto name = fields.present(Name);
        builder.set(Text::name, name ? m_utf8.of(*name) : fallback);
    }

    void setRating(const RecordFields &fields, CompactCatalog::Builder &builder)
    {
        const auto rating = fields.present(Rating);
        builder.set(Text::rating, rating ? m_utf8.of(*rating) : std::string_view());
    }

    // The trimmed "direct_source" when not empty, else (when patterned) the account's address
    // of the id; the id must be set.
    void setStream(const RecordFields &fields, bool patterned, std::string_view extension,
                   CompactCatalog::Builder &builder)
    {
        if (const auto direct = fields.present(DirectSource)) {
            const std::string_view address = m_utf8.trimmed(m_utf8.of(*direct));
            if (!address.empty()) {
                builder.set(Text::streamUrl, address);
                return;
            }
        }
        if (!patterned)
            return;
        const auto given = fields.present(ContainerExtension);
        builder.setStreamPattern(m_streamPrefix, given ? m_utf8.of(*given) : extension);
    }

    // The picture's address in one field, when it is a web address.
    void setWebImage(const RecordFields &fields, Field field, CompactCatalog::Builder &builder)
    {
        if (const auto value = fields.present(field)) {
            const std::string_view address = m_utf8.trimmed(m_utf8.of(*value));
            if (isWebAddress(address))
                builder.set(Text::logoUrl, address);
        }
    }

    // The first usable of the image keys: a web address, or a path resolved against the
    // server address.
    void setImage(const RecordFields &fields, CompactCatalog::Builder &builder)
    {
        for (const Field field : {StreamIcon, MovieImage, Cover, CoverBig, Poster, Image}) {
            const auto value = fields.present(field);
            if (!value)
                continue;
            const std::string_view chosen = m_utf8.trimmed(m_utf8.of(*value));
            if (chosen.empty())
                continue;
            if (chosen.front() != '/') {
                if (!isWebAddress(chosen))
                    continue;
                builder.set(Text::logoUrl, chosen);
                return;
            }
            const QUrl server(m_profile.serverUrl, QUrl::StrictMode);
            if (!server.isValid())
                continue;
            const QString path = QString::fromUtf8(chosen.data(), qsizetype(chosen.size()));
            const QString address = chosen.starts_with("//")
                ? server.scheme() + QLatin1Char(':') + path
                : server.resolved(QUrl(path)).toString(QUrl::FullyEncoded);
            const QByteArray utf8 = address.toUtf8();
            if (!isWebAddress(std::string_view(utf8.constData(), std::size_t(utf8.size()))))
                continue;
            builder.set(Text::logoUrl, address);
            return;
        }
    }

    // The group of the record's "category_id" ("" when absent) by the category list; each
    // distinct id is looked up once.
    std::uint32_t group(const RecordFields &fields)
    {
        const auto value = fields.present(CategoryId);
        const std::string_view id = value ? m_utf8.of(*value) : std::string_view();
        // Providers number their categories: an id written as a plain decimal number below
        // kMostNumbered is remembered by its value, with no hashing; each such text stands for
        // one number and back, so no two ids share a slot.
        const std::int64_t number = plainNumber(id);
        if (number >= 0 && std::size_t(number) < m_numbered.size() && m_numbered[std::size_t(number)] >= 0)
            return static_cast<std::uint32_t>(m_numbered[std::size_t(number)]);
        if (number < 0) {
            if (const auto found = m_groups.find(id); found != m_groups.end())
                return found->second;
        }
        const auto name = m_categories.constFind(QString::fromUtf8(id.data(), qsizetype(id.size())));
        const std::uint32_t group = name == m_categories.constEnd() ? CompactCatalog::kNoGroup : groupOf(*name);
        if (number >= 0) {
            if (std::size_t(number) >= m_numbered.size())
                m_numbered.resize(std::size_t(number) + 1, -1);
            m_numbered[std::size_t(number)] = group;
        } else if (m_groups.size() < kMostRemembered) {
            m_groups.emplace(std::string(id), group);
        }
        return group;
    }

    // The value of "0" or of digits without a leading zero, when below kMostNumbered; else -1.
    static std::int64_t plainNumber(std::string_view text)
    {
        if (text.empty() || text.size() > 5 || (text.front() == '0' && text.size() > 1))
            return -1;
        std::int64_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value < std::int64_t(kMostNumbered) ? value : -1;
    }

    std::uint32_t groupOf(const QString &name)
    {
        const QByteArray utf8 = name.toUtf8();
        return m_builder->group(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    // A provider lists a few thousand categories; a body naming more ids than this is looked up
    // id by id past it.
    static constexpr std::size_t kMostRemembered = 65536;
    static constexpr std::size_t kMostNumbered = 65536;

    MediaKind m_kind;
    const IptvProfile &m_profile;
    const CategoryMap &m_categories;
    QString m_prefix;
    CompactCatalog::Builder *m_builder = nullptr;
    std::uint32_t m_streamPrefix = 0;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> m_groups;
    std::vector<std::int64_t> m_numbered; // group by plain number, -1 where not looked up yet
    Utf8Text m_utf8;
};

IptvItem singleItem(MediaKind kind, json::Object record, const IptvProfile &profile, const CategoryMap &categories)
{
    CompactCatalog::Builder builder(kind);
    SectionRows(kind, profile, categories).write(record, builder);
    return builder.finish()->item(0);
}

} // namespace

CategoryMap _categoryMap(const QByteArray &json)
{
    simdjson::dom::parser parser;
    json::Element root;
    try {
        root = json::parse(parser, json);
    } catch (const FormatError &) {
        return {};
    }
    if (!json::isArray(root))
        return {};
    CategoryMap categories;
    for (const json::Element element : json::asArray(root)) {
        if (!json::isObject(element))
            continue;
        const json::Object category = json::asObject(element);
        const auto id = json::scalarTextMember(category, "category_id");
        const auto name = json::scalarTextMember(category, "category_name");
        if (id && name)
            categories.insert(*id, *name);
    }
    return categories;
}

RowMapper _rowMapper(MediaKind kind, const IptvProfile &profile, const CategoryMap &categories)
{
    auto rows = std::make_shared<SectionRows>(kind, profile, categories);
    return [rows](json::Object record, CompactCatalog::Builder &builder) { rows->write(record, builder); };
}

IptvItem _liveItem(json::Object record, const IptvProfile &profile, const CategoryMap &categories)
{
    return singleItem(MediaKind::live, record, profile, categories);
}

IptvItem _vodItem(json::Object record, const IptvProfile &profile, const CategoryMap &categories)
{
    return singleItem(MediaKind::movie, record, profile, categories);
}

IptvItem _seriesItem(json::Object record, const CategoryMap &categories)
{
    return singleItem(MediaKind::series, record, IptvProfile{}, categories);
}

std::optional<QString> _vodImageUrl(json::Object record, const IptvProfile &profile)
{
    return _vodItem(record, profile, {}).logoUrl;
}

namespace {

// The first of the keys that holds usable text, trimmed ("" when none does).
QString firstText(json::Object object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (auto text = json::scalarTextMember(object, key)) {
            QString trimmed = text->trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return {};
}

std::optional<QString> webAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QByteArray utf8 = trimmed.toUtf8();
    if (!isWebAddress(std::string_view(utf8.constData(), std::size_t(utf8.size()))))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> firstWebAddress(json::Object object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (const auto text = json::scalarTextMember(object, key)) {
            if (auto address = webAddress(*text))
                return address;
        }
    }
    return std::nullopt;
}

// A whole positive number of seconds given as a number or as text.
std::optional<Millis> secondsOf(json::Object object, std::string_view key)
{
    const auto text = json::scalarTextMember(object, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double seconds = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7)
        return std::nullopt;
    return Millis(qint64(seconds * 1000));
}

std::optional<Millis> durationIn(json::Object object)
{
    if (auto seconds = secondsOf(object, "duration_secs"))
        return seconds;
    if (const auto text = json::scalarTextMember(object, "duration")) {
        if (auto duration = _durationOf(*text))
            return duration;
    }
    // Series give the length of an episode in minutes.
    if (auto minutes = secondsOf(object, "episode_run_time"))
        return *minutes * 60;
    return std::nullopt;
}

// The object under key; an array ("info": []), null or anything else reads as none.
std::optional<json::Object> objectMember(json::Object object, std::string_view key)
{
    const auto value = json::member(object, key);
    if (!value || !json::isObject(*value))
        return std::nullopt;
    return json::asObject(*value);
}

TitleDetails titleDetailsOf(json::Object info)
{
    TitleDetails details;
    details.plot = firstText(info, {"plot", "description", "overview"});
    details.cast = firstText(info, {"cast", "actors"});
    details.director = firstText(info, {"director"});
    details.genre = firstText(info, {"genre"});
    details.releaseDate = firstText(info, {"releasedate", "release_date", "releaseDate"});
    details.rating = firstText(info, {"rating"});
    details.trailer = firstText(info, {"youtube_trailer", "trailer"});
    details.poster = firstWebAddress(info, {"movie_image", "cover_big", "cover"});
    if (const auto backdrops = json::member(info, "backdrop_path")) {
        if (json::isArray(*backdrops)) {
            for (const json::Element element : json::asArray(*backdrops)) {
                if (const auto text = json::scalarText(element)) {
                    if (auto address = webAddress(*text))
                        details.backdrops.append(std::move(*address));
                }
            }
        } else if (const auto text = json::scalarText(*backdrops)) {
            if (auto address = webAddress(*text))
                details.backdrops.append(std::move(*address));
        }
    }
    details.duration = durationIn(info);
    return details;
}

// The season key as the episodes and the season list both write it: "01" and 1 are season "1".
QString seasonKeyOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok && number >= 0 ? QString::number(number) : trimmed;
}

void appendEpisode(QList<SeriesEpisode> &episodes, json::Object record, const QString &seasonKey,
                   const AccountAddress &account)
{
    auto identifier = json::scalarTextMember(record, "id");
    if (!identifier)
        identifier = json::scalarTextMember(record, "episode_id");
    if (!identifier)
        identifier = json::scalarTextMember(record, "stream_id");
    if (!identifier)
        return;
    SeriesEpisode episode;
    episode.id = *identifier;
    episode.episodeNumber = textOr(record, "episode_num", QString());
    auto title = json::scalarTextMember(record, "title");
    if (!title)
        title = json::scalarTextMember(record, "name");
    episode.title = (title ? *title : QStringLiteral("Episode ") + episode.episodeNumber).trimmed();
    const QString direct = textOr(record, "direct_source", QString()).trimmed();
    episode.streamUrl = !direct.isEmpty()
        ? direct
        : account.of(QLatin1String("series"), episode.id, textOr(record, "container_extension", QStringLiteral("mp4")));
    episode.season = seasonKey;
    episode.subtitles = _subtitleTracksDeep(record);
    if (const auto info = objectMember(record, "info")) {
        episode.duration = durationIn(*info);
        episode.plot = firstText(*info, {"plot", "description", "overview"});
        episode.thumbnail = firstWebAddress(*info, {"movie_image", "cover_big", "cover"});
    }
    episodes.append(std::move(episode));
}

// The season of an episode listed outside a season key: its own "season", else the fallback.
QString ownSeason(json::Object record, const QString &fallback)
{
    if (const auto season = json::scalarTextMember(record, "season"); season && !season->trimmed().isEmpty())
        return seasonKeyOf(*season);
    if (const auto info = objectMember(record, "info")) {
        if (const auto season = json::scalarTextMember(*info, "season"); season && !season->trimmed().isEmpty())
            return seasonKeyOf(*season);
    }
    return fallback;
}

} // namespace

QList<SeriesEpisode> _episodesOf(json::Element info, const IptvProfile &profile)
{
    if (!json::isObject(info))
        return {};
    const auto seasons = json::member(json::asObject(info), "episodes");
    if (!seasons)
        return {};
    QList<SeriesEpisode> episodes;
    const AccountAddress account(profile);
    if (json::isObject(*seasons)) {
        for (const auto season : json::asObject(*seasons)) {
            if (!json::isArray(season.value))
                continue;
            const QString seasonKey = json::fromView(season.key);
            for (const json::Element element : json::asArray(season.value)) {
                if (json::isObject(element))
                    appendEpisode(episodes, json::asObject(element), seasonKey, account);
            }
        }
    } else if (json::isArray(*seasons)) {
        int place = 0;
        for (const json::Element entry : json::asArray(*seasons)) {
            ++place;
            if (json::isObject(entry)) {
                const json::Object record = json::asObject(entry);
                appendEpisode(episodes, record, ownSeason(record, QStringLiteral("1")), account);
                continue;
            }
            if (!json::isArray(entry))
                continue;
            for (const json::Element element : json::asArray(entry)) {
                if (!json::isObject(element))
                    continue;
                const json::Object record = json::asObject(element);
                appendEpisode(episodes, record, ownSeason(record, QString::number(place)), account);
            }
        }
    }
    return episodes;
}

QString TitleDetails::year() const
{
    // "2019-03-01", "2019", "01/03/2019": the first run of four digits.
    for (qsizetype i = 0; i + 4 <= releaseDate.size(); ++i) {
        const QStringView run = QStringView(releaseDate).mid(i, 4);
        if (std::all_of(run.begin(), run.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })
            && (i + 4 == releaseDate.size() || !releaseDate[i + 4].isDigit()))
            return run.toString();
        while (i < releaseDate.size() && releaseDate[i].isDigit())
            ++i;
    }
    return {};
}

std::optional<Millis> _durationOf(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    qint64 seconds = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        // Only the leading part may run past 59 ("90:00" is ninety minutes).
        if (!ok || value < 0 || (i > 0 && value > 59))
            return std::nullopt;
        seconds = seconds * 60 + value;
    }
    if (seconds <= 0)
        return std::nullopt;
    return Millis(seconds * 1000);
}

TitleDetails _movieDetailsOf(json::Element reply)
{
    if (!json::isObject(reply))
        return {};
    const json::Object root = json::asObject(reply);
    TitleDetails details;
    if (const auto info = objectMember(root, "info"))
        details = titleDetailsOf(*info);
    if (const auto data = objectMember(root, "movie_data")) {
        const QString extension = firstText(*data, {"container_extension"});
        if (!extension.isEmpty())
            details.containerExtension = extension;
    }
    return details;
}

SeriesDetails _seriesDetailsOf(json::Element reply, const IptvProfile &profile)
{
    SeriesDetails details;
    if (!json::isObject(reply))
        return details;
    const json::Object root = json::asObject(reply);
    if (const auto info = objectMember(root, "info"))
        details.info = titleDetailsOf(*info);
    details.episodes = _episodesOf(reply, profile);

    QStringList keys; // the seasons the episodes name, in their order
    for (const SeriesEpisode &episode : std::as_const(details.episodes)) {
        const QString key = seasonKeyOf(episode.season.value_or(QString()));
        if (!keys.contains(key))
            keys.append(key);
    }
    const auto listed = json::member(root, "seasons");
    if (listed && json::isArray(*listed)) {
        for (const json::Element element : json::asArray(*listed)) {
            if (!json::isObject(element))
                continue;
            const json::Object season = json::asObject(element);
            const QString number = firstText(season, {"season_number", "season"});
            if (number.isEmpty())
                continue;
            const QString key = seasonKeyOf(number);
            if (!keys.contains(key) || std::any_of(details.seasons.cbegin(), details.seasons.cend(),
                                                   [&key](const SeasonInfo &s) { return s.key == key; }))
                continue;
            details.seasons.append({key, firstText(season, {"name"}), firstWebAddress(season, {"cover", "cover_big"})});
        }
    }
    for (const QString &key : std::as_const(keys)) {
        if (std::none_of(details.seasons.cbegin(), details.seasons.cend(),
                         [&key](const SeasonInfo &s) { return s.key == key; }))
            details.seasons.append({key, QString(), std::nullopt});
    }
    // Episodes name their season by the same key as the tabs.
    for (SeriesEpisode &episode : details.episodes)
        episode.season = seasonKeyOf(episode.season.value_or(QString()));
    return details;
}

} // namespace tiravond
