/*
 * Builds the rows of the audio and subtitle lists and their labels. Both lists start with the
 * automatic and "no" choices and continue with the engine's tracks; external subtitle files follow
 * in the subtitle list.
 */
#include "player/track_options_p.h"

namespace tiravond {

namespace {

QString label(const TrackOption &option, const QString &fallbackPrefix)
{
    if (option.id == kAutoTrack)
        return QStringLiteral("Auto");
    if (option.id == kNoTrack)
        return QStringLiteral("Off");
    // A title of only spaces counts as missing. An audio track with id 3, no title and language "
    // en " is labelled "EN"; without a language it becomes "Track 3".
    if (const QString title = option.title.value_or(QString()).trimmed(); !title.isEmpty())
        return title;
    if (const QString language = option.language.value_or(QString()).trimmed(); !language.isEmpty())
        return language.toUpper();
    return fallbackPrefix + option.id;
}

QList<TrackOption> engineOptions(const QList<EngineTrack> &tracks)
{
    QList<TrackOption> options{_autoOption(), TrackOption{kNoTrack}};
    for (const EngineTrack &track : tracks)
        options.append(TrackOption{track.id, track.title, track.language});
    return options;
}

} // namespace

TrackOption _autoOption()
{
    return TrackOption{kAutoTrack};
}

QString _desktopAudioLabel(const TrackOption &option)
{
    return label(option, QStringLiteral("Track "));
}

QString _desktopSubtitleLabel(const TrackOption &option)
{
    return label(option, QStringLiteral("Subtitle "));
}

QList<TrackOption> audioOptions(const QList<EngineTrack> &tracks)
{
    return engineOptions(tracks);
}

QList<TrackOption> subtitleOptions(const QList<EngineTrack> &tracks, const QList<SubtitleTrack> &external)
{
    QList<TrackOption> options = engineOptions(tracks);
    for (const SubtitleTrack &file : external) {
        // A file that the engine already lists under its URL is not offered a second time.
        const bool listedByEngine =
            std::any_of(tracks.begin(), tracks.end(), [&](const EngineTrack &track) { return track.id == file.url; });
        // The final true is fromUrl, which makes TrackSheet add the file to the engine instead of
        // selecting an existing track.
        if (!listedByEngine)
            options.append(TrackOption{file.url, file.label, std::nullopt, true});
    }
    return options;
}

} // namespace tiravond
