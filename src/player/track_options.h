#pragma once

#include "core/models.h"
#include "player/engine.h"

#include <QList>
#include <QString>

#include <optional>

namespace tiravond {

// One row of the audio and subtitle sheet: "auto", "no", an engine track, or an external
// subtitle file (identifier = its URL, not loaded yet).
struct TrackOption {
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    bool fromUrl = false;

    friend bool operator==(const TrackOption &, const TrackOption &) = default;
};

inline const QString kAutoTrack = QStringLiteral("auto");
inline const QString kNoTrack = QStringLiteral("no");

// "auto", "no", then the engine's audio tracks in its order.
QList<TrackOption> audioOptions(const QList<EngineTrack> &tracks);
// "auto", "no", the engine's subtitle tracks, then each external file whose URL is not the
// identifier of an engine track. External files are not compared with one another.
QList<TrackOption> subtitleOptions(const QList<EngineTrack> &tracks, const QList<SubtitleTrack> &external);

} // namespace tiravond
