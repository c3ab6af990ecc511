#include "player/track_options_p.h"

#include <QCoreApplication>

namespace tiravond {

namespace {

QString label(const TrackOption &option, const char *fallback)
{
    if (option.id == kAutoTrack)
        //: The audio or subtitle choice that lets the stream decide.
        return QCoreApplication::translate("tiravond", "Auto");
    if (option.id == kNoTrack)
        //: The subtitle or audio choice that turns the track off.
        return QCoreApplication::translate("tiravond", "Off");
    if (const QString title = option.title.value_or(QString()).trimmed(); !title.isEmpty())
        return title;
    if (const QString language = option.language.value_or(QString()).trimmed(); !language.isEmpty())
        return language.toUpper();
    return QCoreApplication::translate("tiravond", fallback).arg(option.id);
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
    //: An audio track without a name or language; %1 is its number.
    return label(option, QT_TRANSLATE_NOOP("tiravond", "Track %1"));
}

QString _desktopSubtitleLabel(const TrackOption &option)
{
    //: A subtitle track without a name or language; %1 is its number.
    return label(option, QT_TRANSLATE_NOOP("tiravond", "Subtitle %1"));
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
