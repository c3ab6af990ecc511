#include "core/subtitle_tracks_p.h"

#include "core/json_util.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <string_view>

namespace tiravond {

namespace {

// The order here sets the order of the tracks, and so which label survives when two keys give the
// same address.
constexpr std::array<std::string_view, 8> kSubtitleKeys{
    "subtitle", "subtitles", "subtitle_url", "subtitles_url", "subtitleUrl", "subtitlesUrl", "cc", "closed_captions"};
constexpr std::array<std::string_view, 4> kLabelKeys{"lang", "language", "label", "name"};
constexpr std::array<std::string_view, 5> kUrlKeys{"url", "file", "src", "subtitle", "path"};
constexpr std::array<std::string_view, 3> kNestedKeys{"info", "movie_data", "episode_data"};

template<std::size_t N>
std::optional<json::Element> firstPresent(json::Object object, const std::array<std::string_view, N> &keys)
{
    for (const std::string_view key : keys) {
        if (auto value = json::presentMember(object, key))
            return value;
    }
    return std::nullopt;
}

// Collects the tracks of one value; unnamed tracks are numbered within it.
class TrackCollector {
public:
    void add(const QString &label, const QString &urlText)
    {
        const QString url = urlText.trimmed();
        if (url.isEmpty() || url == QLatin1String("null") || !url.contains(QLatin1Char('.')))
            return;
        QString name = label.trimmed();
        if (name.isEmpty())
            //: A subtitle track without a name or language; %1 is its number.
            name = QCoreApplication::translate("tiravond", "Subtitle %1").arg(m_tracks.size() + 1);
        m_tracks.append(SubtitleTrack{name, url});
    }

    void add(const QString &label, std::optional<json::Element> url)
    {
        // A missing address becomes the text "null", which the other overload drops.
        add(label, url ? json::textOf(*url) : QStringLiteral("null"));
    }

    // An entry that is an object names its own label and address.
    void addDescribed(json::Object entry, const QString &fallbackLabel)
    {
        const auto label = firstPresent(entry, kLabelKeys);
        add(label ? json::textOf(*label) : fallbackLabel, firstPresent(entry, kUrlKeys));
    }

    // Moves the list out, so it is called once, after the last add.
    QList<SubtitleTrack> take() { return std::move(m_tracks); }

private:
    QList<SubtitleTrack> m_tracks;
};

void withoutRepeatedUrls(QList<SubtitleTrack> &tracks)
{
    QSet<QString> seen;
    QList<SubtitleTrack> kept;
    kept.reserve(tracks.size());
    for (auto &track : tracks) {
        if (!seen.contains(track.url)) {
            // The address must be recorded before the track is moved from on the next line.
            seen.insert(track.url);
            kept.append(std::move(track));
        }
    }
    tracks = std::move(kept);
}

} // namespace

QList<SubtitleTrack> _subtitleTracks(json::Element value)
{
    if (!json::isObject(value))
        return {};
    return _subtitleTracks(json::asObject(value));
}

QList<SubtitleTrack> _subtitleTracks(json::Object record)
{
    TrackCollector collector;
    for (const std::string_view key : kSubtitleKeys) {
        const auto found = json::member(record, key);
        if (!found)
            continue;
        const QString keyName = json::fromView(key);
        switch (found->type()) {
        case simdjson::dom::element_type::STRING: {
            // "a.srt|b.vtt" under "subtitles" gives two tracks, both labelled "subtitles", since
            // the key serves as the label for plain text.
            static const QRegularExpression separators(QStringLiteral("[\n,|]"));
            const QStringList pieces = json::textOf(*found).split(separators);
            for (const QString &piece : pieces) {
                if (!piece.trimmed().isEmpty())
                    collector.add(keyName, piece);
            }
            break;
        }
        case simdjson::dom::element_type::ARRAY:
            for (const json::Element element : json::asArray(*found)) {
                // Objects in an array have no key of their own, so one without a label gets a
                // numbered name.
                if (json::isObject(element))
                    collector.addDescribed(json::asObject(element), QString());
                else
                    collector.add(keyName, element);
            }
            break;
        case simdjson::dom::element_type::OBJECT:
            for (const auto field : json::asObject(*found)) {
                // Here the field name is the label or its fallback: {"en": "a.srt"} gives a track
                // "en".
                const QString entryKey = json::fromView(field.key);
                if (json::isObject(field.value))
                    collector.addDescribed(json::asObject(field.value), entryKey);
                else
                    collector.add(entryKey, field.value);
            }
            break;
        // Null, numbers and booleans hold no tracks.
        default:
            break;
        }
    }
    QList<SubtitleTrack> tracks = collector.take();
    withoutRepeatedUrls(tracks);
    return tracks;
}

QList<SubtitleTrack> _subtitleTracksDeep(json::Element value)
{
    if (!json::isObject(value))
        return {};
    return _subtitleTracksDeep(json::asObject(value));
}

// The record's own tracks come first and so win over nested ones with the same address. Each
// nested object has its own collector, so numbering restarts at 1 and names can repeat. Nesting is
// followed one level only.
QList<SubtitleTrack> _subtitleTracksDeep(json::Object record)
{
    QList<SubtitleTrack> tracks = _subtitleTracks(record);
    for (const std::string_view key : kNestedKeys) {
        const auto nested = json::member(record, key);
        if (nested && json::isObject(*nested))
            tracks += _subtitleTracks(*nested);
    }
    withoutRepeatedUrls(tracks);
    return tracks;
}

} // namespace tiravond
