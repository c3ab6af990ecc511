// Mapping of provider records: catalog items, category lists, series episodes.

#include "iptv_repository.h"

#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/subtitle_tracks_p.h"
#include "core/url_util.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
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

class RecordFields {
public:
    explicit RecordFields(json::Object record)
    {
        for (const auto member : record) {
            const Field field = fieldOf(member.key);
            if (field == FieldCount) {
                m_subtitleKeys = m_subtitleKeys || mayHoldSubtitles(member.key);
            } else if (!m_found[field]) {
                m_found[field] = true;
                m_values[field] = member.value;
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
    // Text form (a number in decimal); the fallback when absent.
    QString text(Field field, const QString &fallback = QString()) const
    {
        const auto value = present(field);
        return value ? json::textOf(*value) : fallback;
    }
    // The same, shared through the pool when the value is text.
    QString pooledText(Field field, json::TextPool &pool, const QString &fallback = QString()) const
    {
        const auto value = present(field);
        if (!value)
            return fallback;
        if (json::isString(*value))
            return pool.text(value->get_string().value_unsafe());
        return json::textOf(*value);
    }
    // False when the record has none of the keys that subtitle extraction looks at.
    bool mayHaveSubtitles() const { return m_subtitleKeys; }

private:
    static Field fieldOf(std::string_view key)
    {
        static constexpr std::pair<std::string_view, Field> names[] = {
            {"stream_id", StreamId}, {"num", Num}, {"series_id", SeriesId}, {"name", Name},
            {"direct_source", DirectSource}, {"container_extension", ContainerExtension},
            {"stream_icon", StreamIcon}, {"category_id", CategoryId}, {"category_name", CategoryName},
            {"plot", Plot}, {"rating", Rating}, {"cover", Cover}, {"movie_image", MovieImage},
            {"cover_big", CoverBig}, {"poster", Poster}, {"image", Image}, {"epg_channel_id", EpgChannelId},
            {"tv_archive", TvArchive}, {"tv_archive_duration", TvArchiveDuration}};
        // Indexed by length so that a key is compared with the few names of its length only.
        static constexpr auto byLength = [] {
            std::array<std::array<std::pair<std::string_view, Field>, 4>, 20> table{};
            for (const auto &entry : names) {
                for (auto &slot : table[entry.first.size()]) {
                    if (slot.first.empty()) {
                        slot = entry;
                        break;
                    }
                }
            }
            return table;
        }();
        if (key.size() >= byLength.size())
            return FieldCount;
        for (const auto &[name, field] : byLength[key.size()]) {
            if (name.empty())
                break;
            if (name == key)
                return field;
        }
        return FieldCount;
    }

    static bool mayHoldSubtitles(std::string_view key)
    {
        return key.starts_with("subtitle") || key == "cc" || key == "closed_captions" || key == "info"
            || key == "movie_data" || key == "episode_data";
    }

    std::array<json::Element, FieldCount> m_values{};
    std::array<bool, FieldCount> m_found{};
    bool m_subtitleKeys = false;
};

// An optional text field: absent unless present() gives a value.
std::optional<QString> optionalText(const RecordFields &fields, Field field)
{
    const auto value = fields.present(field);
    if (!value)
        return std::nullopt;
    return json::textOf(*value);
}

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

// Short values that repeat across a catalog (ratings, file extensions): shared, not rebuilt
// for every record.
json::TextPool &shortTexts()
{
    thread_local json::TextPool pool(16, 1024);
    return pool;
}

// The stand-in id of a record without any identifier: unique within the process, in a
// range far above provider ids so that it never names another record.
QString identityNumber()
{
    static quint64 next = (QRandomGenerator::global()->generate64() >> 2) | (quint64(1) << 61);
    return QString::number(next++);
}

// server + "/<path>/" + user + "/" + pass + "/" + id + "." + extension. The encoded account
// part is kept for the last profile seen: a refresh maps every record with the same one.
QString streamAddress(const IptvProfile &profile, QLatin1String path, const QString &id, const QString &extension)
{
    struct Account {
        QString serverUrl, username, password, server, credentials;
    };
    static Account last;
    if (last.serverUrl != profile.serverUrl || last.username != profile.username || last.password != profile.password) {
        last = Account{profile.serverUrl, profile.username, profile.password, withoutTrailingSlash(profile.serverUrl),
                       QLatin1Char('/') + uriComponent(profile.username) + QLatin1Char('/')
                           + uriComponent(profile.password) + QLatin1Char('/')};
    }
    QString address;
    address.reserve(last.server.size() + path.size() + last.credentials.size() + id.size() + extension.size() + 2);
    address.append(last.server).append(QLatin1Char('/')).append(path).append(last.credentials).append(id)
        .append(QLatin1Char('.')).append(extension);
    return address;
}

// The category list indexed by the UTF-8 bytes of its ids, so that a record's id is looked up
// as it stands in the record: no string is built for it and Qt's keyed hash is not run for every
// record. Built again whenever a different list comes (the kept copy makes "different" exact).
class CategoryIndex {
public:
    static const CategoryIndex &of(const CategoryMap &categories)
    {
        thread_local CategoryIndex index;
        if (!index.m_built || !index.m_source.isSharedWith(categories))
            index.rebuild(categories);
        return index;
    }

    // False when some id does not survive the trip through UTF-8: then ids are looked up as text.
    bool usable() const { return m_usable; }

    std::optional<QString> find(std::string_view id) const
    {
        const auto found = m_names.find(id);
        if (found == m_names.end())
            return std::nullopt;
        return found->second;
    }

private:
    void rebuild(const CategoryMap &categories)
    {
        m_source = categories;
        m_names.clear();
        m_usable = true;
        for (auto it = categories.constBegin(); it != categories.constEnd(); ++it) {
            const QByteArray utf8 = it.key().toUtf8();
            if (QString::fromUtf8(utf8) != it.key()) {
                m_usable = false;
                m_names.clear();
                break;
            }
            m_names.emplace(utf8.toStdString(), it.value());
        }
        m_built = true;
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    CategoryMap m_source;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_names;
    bool m_built = false;
    bool m_usable = false;
};

std::optional<QString> categoryName(const RecordFields &fields, const CategoryMap &categories)
{
    const CategoryIndex &index = CategoryIndex::of(categories);
    if (index.usable()) {
        // The usual ids, text or an integer, go through the index; an absent id is the empty text.
        const auto value = fields.present(CategoryId);
        if (!value)
            return index.find({});
        if (json::isString(*value))
            return index.find(value->get_string().value_unsafe());
        std::array<char, 24> digits;
        const auto type = value->type();
        if (type == simdjson::dom::element_type::INT64 || type == simdjson::dom::element_type::UINT64) {
            const auto end = type == simdjson::dom::element_type::INT64
                ? std::to_chars(digits.data(), digits.data() + digits.size(), value->get_int64().value_unsafe()).ptr
                : std::to_chars(digits.data(), digits.data() + digits.size(), value->get_uint64().value_unsafe()).ptr;
            return index.find(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
        }
    }
    const auto found = categories.constFind(fields.text(CategoryId));
    if (found == categories.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> vodImageUrl(const RecordFields &fields, const IptvProfile &profile)
{
    QString chosen;
    for (const Field field : {StreamIcon, MovieImage, Cover, CoverBig, Poster, Image}) {
        chosen = fields.text(field).trimmed();
        if (!chosen.isEmpty() && chosen != QLatin1String("null"))
            break;
        chosen.clear();
    }
    if (chosen.isEmpty())
        return std::nullopt;
    if (!chosen.startsWith(QLatin1Char('/')))
        return chosen;
    const QUrl server(profile.serverUrl, QUrl::StrictMode);
    if (!server.isValid())
        return chosen;
    if (chosen.startsWith(QLatin1String("//")))
        return server.scheme() + QLatin1Char(':') + chosen;
    return server.resolved(QUrl(chosen)).toString(QUrl::FullyEncoded);
}

} // namespace

void NetworkIptvRepository::_validateRefreshResponses(const QList<HttpResponse> &responses, const QString &label)
{
    for (const HttpResponse &response : responses) {
        if (response.status < 200 || response.status > 299)
            throw IptvNetworkException(label + QStringLiteral(" refresh returned ") + QString::number(response.status));
    }
}

json::Element NetworkIptvRepository::_jsonBody(simdjson::dom::parser &parser, const HttpResponse &response)
{
    return json::parse(parser, decodeBodyText(response.body, response.contentType).toUtf8());
}

CategoryMap NetworkIptvRepository::_categoryMap(const HttpResponse &response)
{
    if (response.status < 200 || response.status > 299)
        return {};
    simdjson::dom::parser parser;
    json::Element root;
    try {
        root = _jsonBody(parser, response);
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

IptvItem NetworkIptvRepository::_liveItem(json::Object record, const IptvProfile &profile, const CategoryMap &categories)
{
    const RecordFields fields(record);
    IptvItem item;
    item.kind = MediaKind::live;
    const auto streamId = fields.present(StreamId);
    const auto key = streamId ? streamId : fields.present(Num);
    item.id = key ? json::textOf(*key) : identityNumber();
    item.name = fields.text(Name, QStringLiteral("Untitled channel"));
    QString direct = fields.text(DirectSource).trimmed();
    if (!direct.isEmpty())
        item.streamUrl = std::move(direct);
    else if (streamId) // "num" alone names the channel but gives no address
        item.streamUrl = streamAddress(profile, QLatin1String("live"), json::textOf(*streamId),
                                       fields.pooledText(ContainerExtension, shortTexts(), QStringLiteral("ts")));
    item.logoUrl = optionalText(fields, StreamIcon);
    item.group = optionalText(fields, CategoryName);
    if (!item.group)
        item.group = categoryName(fields, categories);
    if (auto guideId = fields.text(EpgChannelId).trimmed(); !guideId.isEmpty())
        item.epgChannelId = std::move(guideId);
    item.archiveDays = archiveDaysOf(fields);
    return item;
}

IptvItem NetworkIptvRepository::_vodItem(json::Object record, const IptvProfile &profile, const CategoryMap &categories)
{
    const RecordFields fields(record);
    IptvItem item;
    item.kind = MediaKind::movie;
    auto key = fields.present(StreamId);
    if (!key)
        key = fields.present(Num);
    const QString keyText = key ? json::textOf(*key) : QString();
    item.id = key ? keyText : identityNumber();
    item.name = fields.text(Name, QStringLiteral("Untitled movie"));
    QString direct = fields.text(DirectSource).trimmed();
    if (!direct.isEmpty())
        item.streamUrl = std::move(direct);
    else if (key) // unlike a channel, a movie's "num" does give an address
        item.streamUrl = streamAddress(profile, QLatin1String("movie"), keyText,
                                       fields.pooledText(ContainerExtension, shortTexts(), QStringLiteral("mp4")));
    item.logoUrl = vodImageUrl(fields, profile);
    item.group = categoryName(fields, categories);
    item.description = optionalText(fields, Plot);
    item.rating = fields.pooledText(Rating, shortTexts());
    if (fields.mayHaveSubtitles())
        item.subtitles = _subtitleTracksDeep(record);
    return item;
}

IptvItem NetworkIptvRepository::_seriesItem(json::Object record, const CategoryMap &categories)
{
    const RecordFields fields(record);
    IptvItem item;
    item.kind = MediaKind::series;
    auto key = fields.present(SeriesId);
    if (!key)
        key = fields.present(Num);
    item.id = key ? json::textOf(*key) : identityNumber();
    item.name = fields.text(Name, QStringLiteral("Untitled series"));
    item.logoUrl = optionalText(fields, Cover);
    item.group = categoryName(fields, categories);
    item.description = optionalText(fields, Plot);
    item.rating = fields.pooledText(Rating, shortTexts());
    return item;
}

std::optional<QString> NetworkIptvRepository::_vodImageUrl(json::Object record, const IptvProfile &profile)
{
    return vodImageUrl(RecordFields(record), profile);
}

QList<SeriesEpisode> NetworkIptvRepository::_episodesOf(json::Element info, const IptvProfile &profile)
{
    if (!json::isObject(info))
        return {};
    const auto seasons = json::member(json::asObject(info), "episodes");
    if (!seasons || !json::isObject(*seasons))
        return {};
    QList<SeriesEpisode> episodes;
    for (const auto season : json::asObject(*seasons)) {
        if (!json::isArray(season.value))
            continue;
        const QString seasonKey = json::fromView(season.key);
        for (const json::Element element : json::asArray(season.value)) {
            if (!json::isObject(element))
                continue;
            const json::Object record = json::asObject(element);
            auto identifier = json::scalarTextMember(record, "id");
            if (!identifier)
                identifier = json::scalarTextMember(record, "episode_id");
            if (!identifier)
                identifier = json::scalarTextMember(record, "stream_id");
            if (!identifier)
                continue;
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
                : streamAddress(profile, QLatin1String("series"), episode.id,
                                textOr(record, "container_extension", QStringLiteral("mp4")));
            episode.season = seasonKey;
            episode.subtitles = _subtitleTracksDeep(record);
            episodes.append(std::move(episode));
        }
    }
    return episodes;
}

} // namespace tiravond
