/*
 * Computes the JSON answers of a provider's catalog from a zero-based index and fixed tables, with
 * no stored items. The name, category and file type of an item come from the same formulas in the
 * lists and in the details, so the two agree as long as those formulas are changed together. Ids
 * given out are index + 1, and ids coming in as text pass through indexOf, which checks them and
 * turns them back into an index. Item lists are made lazily by a producer that keeps its own
 * progress, while category lists and details are built whole in a local buffer.
 */
#include "demo_catalog.h"

#include "demo_guide.h"
#include "demo_media.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <memory>
#include <string_view>

namespace tiravond::demo {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// One row of a category table. The strings are literals, so the pointers stay valid for the whole
// run. channelBase is null in the movie and series tables, so only code that reads the live table
// may use it.
struct Category {
    int id;
    const char *name;
    const char *channelBase; // live only: the base of its channels' names
};

// Names chosen to cover every ordering band: Pakistani and Punjabi, Indian, English-language,
// "all", everything else, with and without years.
constexpr std::array kLiveCategories{
    Category{1, "Pakistani News", "PK News"},
    Category{2, "PK | Entertainment", "Lahore Live"},
    Category{3, "Punjabi Music", "Punjab Beats"},
    Category{4, "Indian News", "समाचार भारत"},
    Category{5, "Hindi Entertainment", "Mumbai Masala"},
    Category{6, "Bollywood Music", "Filmi Hits"},
    Category{7, "UK Sports", "London Sport"},
    Category{8, "USA News", "Capital News US"},
    Category{9, "English Kids", "Kids Planet"},
    Category{10, "Sports", "Arena Sports"},
    Category{11, "Documentary", "Docu World"},
    Category{12, "Türkiye Ulusal", "Türk Haber"},
    Category{13, "Música Latina", "Canal Música"},
    Category{14, "World Cup 2022", "Stadium"},
    Category{15, "Arabic | عربي", "قناة الأخبار"},
};

// Ids start at 101 here and at 201 for series, so the sections share no category id. A row's
// position, not its id, decides which items fall into it: inserting a row moves items to other
// categories.
constexpr std::array kVodCategories{
    Category{101, "Pakistani Movies", nullptr},  Category{102, "PK | Drama", nullptr},
    Category{103, "Punjabi Movies 2023", nullptr}, Category{104, "Indian Movies", nullptr},
    Category{105, "Hindi 2024", nullptr},        Category{106, "Hindi 2023", nullptr},
    Category{107, "Bollywood Classics", nullptr}, Category{108, "English Movies 2023", nullptr},
    Category{109, "English Movies 2024", nullptr}, Category{110, "Hollywood Action", nullptr},
    Category{111, "UK Comedy", nullptr},         Category{112, "Movies 2021", nullptr},
    Category{113, "Movies 2022", nullptr},       Category{114, "Kids", nullptr},
    Category{115, "Horror", nullptr},            Category{116, "Cinéma Français", nullptr},
    Category{117, "Anime", nullptr},
};

constexpr std::array kSeriesCategories{
    Category{201, "Pakistani Dramas", nullptr}, Category{202, "PK Dramas 2024", nullptr},
    Category{203, "Indian Series", nullptr},    Category{204, "Hindi Web Series", nullptr},
    Category{205, "English Series", nullptr},   Category{206, "UK Crime", nullptr},
    Category{207, "Series 2023", nullptr},      Category{208, "Kids Series", nullptr},
    Category{209, "Türk Dizileri", nullptr},    Category{210, "Anime Series", nullptr},
    Category{211, "All", nullptr},
};

// The element type is deduced as const char *, which pick expects, so the entries must all be
// plain literals. They have to be UTF-8, because titleOf decodes the names as such and the JSON
// writer passes the bytes on.
constexpr std::array kMovieTitles{
    "The Silent Harbour", "Midnight in Lahore", "Monsoon Letters", "Café Lumière", "दिल की बात",
    "محبت کا سفر", "Ağustos Yağmuru", "The Last Lighthouse", "Copper Sky", "Northern Lights Express",
    "Żółty Most", "Paper Kites", "The Glass Orchard", "Saffron Nights", "Rivers of Punjab",
    "Desert Bloom", "The Long Road Home", "Neon Bazaar", "Quiet Thunder", "Måneskinn",
    "Echoes of Karachi", "The Clockmaker's Daughter", "Blue Mango Summer", "Straße der Träume",
    "Iron Monsoon", "Little Comet", "The Ninth Lantern", "Chai & Chess", "Shadows over Delhi",
    "Ocean Between Us",
};

constexpr std::array kSeriesTitles{
    "Kitchen of Secrets", "Mehndi Nights", "Gali Number 5", "घर की बात", "دل کی دہلیز",
    "The Harbour Detectives", "Fog over Brighton", "Code Orange", "Kids of Planet Zorb", "Kardeşler",
    "The Quiet Island", "Sky Academy", "Lanterns of Lahore", "Monsoon House", "Red Thread",
    "Neon Samurai Tales",
};

constexpr std::array kGenres{"Drama", "Comedy", "Action", "Romance", "Thriller", "Family", "Documentary"};

// 2024-01-01T00:00:00Z: items are "added" an hour apart from here, newer ids later.
constexpr qint64 kAddedBase = 1704067200;

// Deals items out to the rows in turn: with 17 movie categories, index 20 lands on row 3, "Indian
// Movies". The index should not be negative, since the cast would turn it into a huge number and
// the row would be arbitrary.
template<size_t N>
const Category &categoryFor(const std::array<Category, N> &table, int index)
{
    return table[static_cast<size_t>(index) % N];
}

template<size_t N>
const char *pick(const std::array<const char *, N> &table, int index)
{
    return table[static_cast<size_t>(index) % N];
}

// Passes the length along, so the text needs no terminator, and an empty array is written as "".
// The writer copies the bytes into its buffer at once, which is why callers may pass temporaries.
void put(Writer &w, const char *key, const QByteArray &value)
{
    w.Key(key);
    w.String(value.constData(), static_cast<rapidjson::SizeType>(value.size()));
}

// Takes literals and table entries without a temporary QByteArray. The value must not be null,
// because the writer measures its length.
void put(Writer &w, const char *key, const char *value)
{
    w.Key(key);
    w.String(value);
}

void putInt(Writer &w, const char *key, qint64 value)
{
    w.Key(key);
    w.Int64(value);
}

void putNumberText(Writer &w, const char *key, qint64 value)
{
    put(w, key, QByteArray::number(value));
}

// Copies the text out, because the callers' buffers are locals that die on return. Call it only
// after the outermost array or object is closed, or the JSON is cut short.
QByteArray finished(const rapidjson::StringBuffer &buffer)
{
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

// Runs from 1990 to 2024 and starts over: index 34 gives 2024, index 35 gives 1990 again.
int movieYear(int index) { return 1990 + index % 35; }

// Once the 30 titles are used up, a round number keeps the names distinct. Index 33 is round 1 and
// title 3, which gives "Café Lumière 2 (2023)".
QByteArray movieName(int index)
{
    const int round = index / static_cast<int>(kMovieTitles.size());
    QByteArray name = pick(kMovieTitles, index);
    if (round > 0)
        name += ' ' + QByteArray::number(round + 1);
    return name + " (" + QByteArray::number(movieYear(index)) + ')';
}

// Numbers repeated titles as movieName does, but without a year: index 16 is the first of the
// second round, "Kitchen of Secrets 2".
QByteArray seriesName(int index)
{
    const int round = index / static_cast<int>(kSeriesTitles.size());
    QByteArray name = pick(kSeriesTitles, index);
    if (round > 0)
        name += ' ' + QByteArray::number(round + 1);
    return name;
}

// Uses the same row as categoryFor, so a channel's name fits its category. The number is written
// from the first round on: index 15 gives "PK News 2 HD" and index 17 "Punjab Beats 2". With 15
// rows, a multiple of 3, "HD" falls on whole categories.
QByteArray channelName(int index)
{
    const int n = static_cast<int>(kLiveCategories.size());
    QByteArray name = QByteArray(kLiveCategories[static_cast<size_t>(index % n)].channelBase) + ' '
        + QByteArray::number(index / n + 1);
    if (index % 3 == 0)
        name += " HD";
    return name;
}

// Gives 5.0 to 9.9 with one decimal. As 37 and 50 share no factor, 50 neighbouring items get 50
// different ratings; index 3 gives 111 % 50 = 11 and so "6.1". The product must fit an int, which
// holds up to an index of about 58 million.
QByteArray ratingText(int index) { return QByteArray::number(5.0 + (index * 37 % 50) / 10.0, 'f', 1); }

// Picks the genre by the same index as the "genre" fields, so the plot text and the field name the
// same one.
QByteArray plotFor(const QByteArray &name, int index)
{
    return "A demo story: " + name + ". " + pick(kGenres, index) + " made up for trying the client; "
        + "every detail is generated.";
}

// One to three seasons, and below two to five episodes in each. Both depend on the index alone, so
// the season list and the episode list of seriesInfo can each call them and still match.
int seasonCount(int seriesIndex) { return 1 + seriesIndex % 3; }
int episodeCount(int seriesIndex, int season) { return 2 + (seriesIndex + season) % 4; }
// Packs the three numbers into decimal places: series index 4, season 2, episode 3 gives 5203. Ids
// stay unique while seasons are below 10 and episodes below 100, so keep to that when changing the
// two counts above.
qint64 episodeId(int seriesIndex, int season, int episode)
{
    return qint64(seriesIndex + 1) * 1000 + season * 100 + episode;
}

// Writes the id in two shapes, as text and as a list of numbers: row 104 gives "category_id":"104"
// and "category_ids":[104]. An object must be open in the writer.
void putCategory(Writer &w, const Category &category)
{
    putNumberText(w, "category_id", category.id);
    w.Key("category_ids");
    w.StartArray();
    w.Int(category.id);
    w.EndArray();
}

// Adds the same two subtitle files to whatever object is open. The catalog is passed in because
// the addresses need its base URL.
void putSubtitles(Writer &w, const DemoCatalog &catalog)
{
    w.Key("subtitles");
    w.StartArray();
    w.StartObject();
    put(w, "lang", "English");
    put(w, "url", catalog.subtitleUrl("en"));
    w.EndObject();
    w.StartObject();
    put(w, "lang", "Deutsch");
    put(w, "url", catalog.subtitleUrl("de"));
    w.EndObject();
    w.EndArray();
}

// Formats as HH:MM:SS, so 3725 seconds give "01:02:05". The padding does not cut, so 100 hours or
// more simply take more digits.
QByteArray durationText(int seconds)
{
    return QByteArray::number(seconds / 3600).rightJustified(2, '0') + ':'
        + QByteArray::number(seconds / 60 % 60).rightJustified(2, '0') + ':'
        + QByteArray::number(seconds % 60).rightJustified(2, '0');
}

} // namespace

// Paths are appended to baseUrl with their own leading slash, so it should be given without a
// trailing one.
DemoCatalog::DemoCatalog(QByteArray baseUrl, CatalogSizes sizes) : m_baseUrl(std::move(baseUrl)), m_sizes(sizes) {}

int DemoCatalog::count(Section section) const
{
    switch (section) {
    case Section::Live: return m_sizes.live;
    case Section::Movies: return m_sizes.movies;
    case Section::Series: return m_sizes.series;
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new section has no case.
    return 0;
}

QByteArray DemoCatalog::categories(Section section) const
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartArray();
    // Generic because the tables have different lengths and so are different std::array types. A
    // parent_id of 0 on each row makes the list flat.
    const auto write = [&w](const auto &table) {
        for (const Category &category : table) {
            w.StartObject();
            putNumberText(w, "category_id", category.id);
            put(w, "category_name", category.name);
            putInt(w, "parent_id", 0);
            w.EndObject();
        }
    };
    switch (section) {
    case Section::Live: write(kLiveCategories); break;
    case Section::Movies: write(kVodCategories); break;
    case Section::Series: write(kSeriesCategories); break;
    }
    w.EndArray();
    return finished(buffer);
}

QByteArray DemoCatalog::subtitleUrl(const QByteArray &language) const
{
    return m_baseUrl + "/subtitles/demo_" + language + ".srt";
}

// Builds one list entry. The index is not checked here: it must be zero or more, and itemList
// keeps it below count. The modulo tests leave out or reshape fields for some items, so a change
// to one of them changes which ids show that variant.
QByteArray DemoCatalog::record(Section section, int index) const
{
    const qint64 id = index + 1;
    // Widened before multiplying, because index * 3600 would overflow an int from index 596,524
    // on. Index 24 comes out exactly one day after the base.
    const QByteArray added = QByteArray::number(kAddedBase + qint64(index) * 3600);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    putInt(w, "num", id);
    switch (section) {
    case Section::Live: {
        const QByteArray name = channelName(index);
        put(w, "name", name);
        put(w, "stream_type", "live");
        putInt(w, "stream_id", id);
        // Some providers leave logos empty.
        put(w, "stream_icon", index % 8 == 5 ? QByteArray() : m_baseUrl + "/images/logo/" + QByteArray::number(id) + ".png");
        // The guide counts channels from 1, so it gets the id and not the index. Channel 7 has no
        // guide and gets an explicit null, while channel 8 gets "demo8.tv".
        if (DemoGuide::hasGuide(int(id))) {
            put(w, "epg_channel_id", DemoGuide::guideId(int(id)));
        } else {
            w.Key("epg_channel_id");
            w.Null();
        }
        put(w, "added", added);
        putInt(w, "is_adult", 0);
        putCategory(w, categoryFor(kLiveCategories, index));
        w.Key("custom_sid");
        w.Null();
        // A flag here, with the number of days in tv_archive_duration: channel 5 gets 1 and 3,
        // channel 2 gets 0 and 0. The ids that send the duration as text, such as 1 and 9, all
        // have an archive, so the text form is "3".
        putInt(w, "tv_archive", DemoGuide::archiveDays(int(id)) > 0 ? 1 : 0);
        put(w, "direct_source",
            m_sizes.deadDirectSource ? m_baseUrl + "/cdn/dead/" + QByteArray::number(id) + ".ts" : QByteArray());
        // Some providers send this number as text.
        if (id % 8 == 1)
            put(w, "tv_archive_duration", QByteArray::number(DemoGuide::archiveDays(int(id))));
        else
            putInt(w, "tv_archive_duration", DemoGuide::archiveDays(int(id)));
        break;
    }
    case Section::Movies: {
        const QByteArray name = movieName(index);
        // Kept without the base URL because both forms are needed. Index 7 sends an empty
        // stream_icon and "/images/poster/8.png" as its cover, while other movies send the
        // absolute address.
        const QByteArray poster = "/images/poster/" + QByteArray::number(id) + ".png";
        put(w, "name", name);
        put(w, "stream_type", "movie");
        putInt(w, "stream_id", id);
        // Every tenth movie names its poster by a server-relative "cover" instead.
        put(w, "stream_icon", index % 10 == 7 ? QByteArray() : m_baseUrl + poster);
        if (index % 10 == 7)
            put(w, "cover", poster);
        put(w, "rating", index % 11 == 4 ? QByteArray() : ratingText(index));
        w.Key("rating_5based");
        // Halves the rounded text rather than the raw number, so both fields agree: "6.1" gives
        // 3.05. Movies with an empty rating, such as index 4, get 0.0 and not a missing key.
        w.Double(index % 11 == 4 ? 0.0 : ratingText(index).toDouble() / 2);
        put(w, "added", added);
        putInt(w, "is_adult", 0);
        putCategory(w, categoryFor(kVodCategories, index));
        // vodInfo repeats this rule. Change both together, or the list and the details name
        // different file types for one movie.
        put(w, "container_extension", index % 3 == 1 ? "mkv" : "mp4");
        put(w, "custom_sid", "");
        put(w, "direct_source", "");
        // For index 5, 18 and so on the key is missing altogether, not empty. vodInfo still gives
        // these movies a plot.
        if (index % 13 != 5)
            put(w, "plot", plotFor(name, index));
        break;
    }
    case Section::Series: {
        const QByteArray name = seriesName(index);
        const QByteArray cover = m_baseUrl + "/images/cover/" + QByteArray::number(id) + ".png";
        put(w, "name", name);
        putInt(w, "series_id", id);
        put(w, "cover", cover);
        put(w, "plot", plotFor(name, index));
        put(w, "cast", "Demo Cast, Another Actor");
        put(w, "director", "Demo Director");
        put(w, "genre", pick(kGenres, index));
        put(w, "releaseDate", QByteArray::number(2000 + index % 25) + "-05-01");
        put(w, "last_modified", added);
        put(w, "rating", ratingText(index));
        w.Key("rating_5based");
        w.Double(ratingText(index).toDouble() / 2);
        w.Key("backdrop_path");
        w.StartArray();
        w.String(cover.constData(), static_cast<rapidjson::SizeType>(cover.size()));
        w.EndArray();
        put(w, "youtube_trailer", "");
        put(w, "episode_run_time", "30");
        putCategory(w, categoryFor(kSeriesCategories, index));
        break;
    }
    }
    w.EndObject();
    return finished(buffer);
}

// Returns at once; the body is made when the producer is called, one piece per call, until it
// returns an empty piece. By default 400 movies go out as pieces of 250 and 150 records, and in
// the slow style as 20 pieces of 20.
loopback::Response DemoCatalog::itemList(Section section, StreamStyle style) const
{
    // Carries the position from one producer call to the next. It sits behind a shared_ptr because
    // the lambda cannot change its own captures, and copies of the producer then go on with the
    // same list. Each itemList call starts a fresh one.
    struct Progress {
        int next = 0;
        bool opened = false;
        bool done = false;
    };
    const int total = count(section);
    const int perPiece = style.slow ? kSlowRecordsPerPiece : kRecordsPerPiece;
    // Normally the third record. A list of one breaks its only record, and an empty list gives -1,
    // which no position matches, the same as when nothing is to be broken.
    const int brokenAt = style.broken ? qMin(2, total - 1) : -1;
    auto progress = std::make_shared<Progress>();
    loopback::Response response = loopback::Response::json({});
    response.chunkPauseMs = style.slow ? kSlowPieceDelayMs : 0;
    // The catalog outlives every connection: the server is destroyed before it.
    response.producer = [this, section, total, perPiece, brokenAt, progress]() -> QByteArray {
        if (progress->done)
            return {};
        QByteArray piece;
        if (!progress->opened) {
            piece += '[';
            progress->opened = true;
        }
        const int end = qMin(total, progress->next + perPiece);
        for (; progress->next < end; ++progress->next) {
            // Tests the position in the whole list, not in the piece, so a later piece starts with
            // the comma that joins it to the one before.
            if (progress->next > 0)
                piece += ',';
            // Written by hand, since the trailing comma that makes this object invalid JSON is not
            // something the writer would put out. The records around it stay well formed.
            if (progress->next == brokenAt)
                piece += "{\"num\":" + QByteArray::number(brokenAt + 1) + ",\"name\":\"Broken record\",}";
            else
                piece += record(section, progress->next);
        }
        // Also true on the first call for an empty section, which then sends "[]" as its single
        // piece. The bracket goes out with the last records, and the following call returns the
        // empty piece that ends the body.
        if (progress->next >= total) {
            piece += ']';
            progress->done = true;
        }
        return piece;
    };
    return response;
}

// Turns an id from a request into an index, ignoring spaces around it. Empty text, non-numbers,
// zero, negatives and anything above count give nullopt. With 300 channels, "300" gives 299 and
// "301" is refused. The upper bound also makes the cast to int lossless.
std::optional<int> DemoCatalog::indexOf(Section section, const QString &id) const
{
    bool ok = false;
    const qint64 number = id.trimmed().toLongLong(&ok);
    if (!ok || number < 1 || number > count(section))
        return std::nullopt;
    return static_cast<int>(number - 1);
}

// Uses the same name functions as record, so the title on an image matches the one in the list.
std::optional<QString> DemoCatalog::titleOf(Section section, const QString &id) const
{
    const auto index = indexOf(section, id);
    if (!index)
        return std::nullopt;
    switch (section) {
    case Section::Live: return QString::fromUtf8(channelName(*index));
    case Section::Movies: return QString::fromUtf8(movieName(*index));
    case Section::Series: return QString::fromUtf8(seriesName(*index));
    }
    return std::nullopt;
}

// Writes the seasons as an array and the episodes as an object keyed by season number. Series id 5
// (index 4) has two seasons, with three and four episodes.
std::optional<QByteArray> DemoCatalog::seriesInfo(const QString &seriesId) const
{
    const auto found = indexOf(Section::Series, seriesId);
    if (!found)
        return std::nullopt;
    const int index = *found;
    const QByteArray name = seriesName(index);
    const QByteArray cover = m_baseUrl + "/images/cover/" + QByteArray::number(index + 1) + ".png";
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("seasons");
    w.StartArray();
    for (int season = 1; season <= seasonCount(index); ++season) {
        w.StartObject();
        // Each season airs a year after the one before: index 4 starts in 2004, and its second
        // season is dated 2005.
        put(w, "air_date", QByteArray::number(2000 + index % 25 + season - 1) + "-05-01");
        putInt(w, "episode_count", episodeCount(index, season));
        // Unique while a series has fewer than 10 seasons: id 5 gives 51 and 52.
        putInt(w, "id", (index + 1) * 10 + season);
        put(w, "name", "Season " + QByteArray::number(season));
        put(w, "overview", "");
        putInt(w, "season_number", season);
        put(w, "cover", cover);
        w.EndObject();
    }
    w.EndArray();
    w.Key("info");
    w.StartObject();
    put(w, "name", name);
    put(w, "cover", cover);
    put(w, "plot", plotFor(name, index));
    put(w, "cast", "Demo Lead, Second Lead, Third Actor");
    put(w, "director", "Demo Showrunner");
    put(w, "genre", pick(kGenres, index));
    put(w, "releaseDate", QByteArray::number(2000 + index % 25) + "-05-01");
    put(w, "rating", ratingText(index));
    const QByteArray backdrop = m_baseUrl + "/images/series-backdrop/" + QByteArray::number(index + 1) + ".png";
    w.Key("backdrop_path");
    w.StartArray();
    w.String(backdrop.constData(), static_cast<rapidjson::SizeType>(backdrop.size()));
    w.EndArray();
    put(w, "youtube_trailer", "demoSeries" + QByteArray::number(index + 1).rightJustified(3, '0'));
    // The division gives 0 for a clip shorter than a minute, so the result is raised to 1.
    put(w, "episode_run_time", QByteArray::number(qMax(1, kMovieClipSeconds / 60)));
    putNumberText(w, "category_id", categoryFor(kSeriesCategories, index).id);
    w.EndObject();
    w.Key("episodes");
    w.StartObject();
    for (int season = 1; season <= seasonCount(index); ++season) {
        w.Key(QByteArray::number(season).constData());
        w.StartArray();
        for (int episode = 1; episode <= episodeCount(index, season); ++episode) {
            const qint64 id = episodeId(index, season, episode);
            w.StartObject();
            putNumberText(w, "id", id);
            putInt(w, "episode_num", episode);
            put(w, "title", name + " - S" + QByteArray::number(season).rightJustified(2, '0') + 'E'
                                 + QByteArray::number(episode).rightJustified(2, '0'));
            put(w, "container_extension", episode % 2 == 0 ? "mkv" : "mp4");
            w.Key("info");
            w.StartObject();
            put(w, "movie_image", cover);
            put(w, "plot", "Episode " + QByteArray::number(episode) + " of season " + QByteArray::number(season) + '.');
            putInt(w, "duration_secs", kMovieClipSeconds);
            put(w, "duration", durationText(kMovieClipSeconds));
            putInt(w, "season", season);
            // Odd episodes carry external subtitles, as some providers list them.
            if (episode % 2 == 1)
                putSubtitles(w, *this);
            w.EndObject();
            put(w, "custom_sid", "");
            // Adds the episode id as seconds, so later episodes of a series count as added later.
            // Episode 5203 comes 5203 seconds after the base.
            put(w, "added", QByteArray::number(kAddedBase + id));
            putInt(w, "season", season);
            put(w, "direct_source", "");
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
    return finished(buffer);
}

// Writes two objects, "info" for display and "movie_data" for the stream. Poster, plot and rating
// are filled in here even for the movies whose list record leaves them empty or out.
std::optional<QByteArray> DemoCatalog::vodInfo(const QString &vodId) const
{
    const auto found = indexOf(Section::Movies, vodId);
    if (!found)
        return std::nullopt;
    const int index = *found;
    const qint64 id = index + 1;
    const QByteArray name = movieName(index);
    const QByteArray poster = m_baseUrl + "/images/poster/" + QByteArray::number(id) + ".png";
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("info");
    w.StartObject();
    put(w, "movie_image", poster);
    put(w, "tmdb_id", "");
    const QByteArray backdrop = m_baseUrl + "/images/movie-backdrop/" + QByteArray::number(id) + ".png";
    w.Key("backdrop_path");
    w.StartArray();
    w.String(backdrop.constData(), static_cast<rapidjson::SizeType>(backdrop.size()));
    w.Null(); // as some providers list them
    w.EndArray();
    // An id of the video site's form; no page of that id need exist.
    put(w, "youtube_trailer", "demoTrail" + QByteArray::number(id).rightJustified(3, '0'));
    put(w, "genre", pick(kGenres, index));
    put(w, "plot", plotFor(name, index));
    put(w, "cast", "Demo Cast, Another Actor");
    put(w, "rating", ratingText(index));
    put(w, "director", "Demo Director");
    // Takes the year from movieYear, so it matches the one in brackets in the name.
    put(w, "releasedate", QByteArray::number(movieYear(index)) + "-03-01");
    putInt(w, "duration_secs", kMovieClipSeconds);
    put(w, "duration", durationText(kMovieClipSeconds));
    put(w, "name", name);
    putSubtitles(w, *this);
    w.EndObject();
    w.Key("movie_data");
    w.StartObject();
    putInt(w, "stream_id", id);
    put(w, "name", name);
    put(w, "added", QByteArray::number(kAddedBase + qint64(index) * 3600));
    putNumberText(w, "category_id", categoryFor(kVodCategories, index).id);
    put(w, "container_extension", index % 3 == 1 ? "mkv" : "mp4");
    put(w, "custom_sid", "");
    put(w, "direct_source", "");
    w.EndObject();
    w.EndObject();
    return finished(buffer);
}

} // namespace tiravond::demo
