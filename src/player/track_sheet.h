#pragma once

#include "core/models.h"
#include "player/player_services.h"
#include "player/track_options.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

namespace tiravond {

class Engine;

// The audio and subtitle sheet: the engine's tracks and the item's external subtitle files
// as rows, a snapshot taken when it opens, and the choice made from it.
class TrackSheet : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool()> shown;                // the page is shown and not closing
        std::function<void(const QString &)> announce; // the outcome of a choice
    };

    TrackSheet(Engine *engine, PlayerServicesPtr services, Hooks hooks, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    // Rows for the view: label, language in capitals, chosen.
    QVariantList audioRows() const;
    QVariantList subtitleRows() const;
    const QList<TrackOption> &audioOptions() const { return m_audio; }
    const QList<TrackOption> &subtitleOptions() const { return m_subtitles; }
    const TrackOption &audioSelection() const { return m_audioSelection; }
    const TrackOption &subtitleSelection() const { return m_subtitleSelection; }
    const QList<SubtitleTrack> &movieSubtitles() const { return m_movieSubtitles; }

    // The item whose subtitle files are offered; a movie's are also asked of the provider.
    QCoro::Task<void> setItem(IptvProfile profile, IptvItem item);

    void open();
    void dismiss();
    // A row of the open sheet: it closes and the track is selected.
    void chooseAudio(int index);
    void chooseSubtitle(int index);
    QCoro::Task<void> selectAudio(TrackOption option);
    QCoro::Task<void> selectSubtitle(TrackOption option);

signals:
    void changed();

private:
    // Once the engine lists the item's tracks: the ones remembered for the title, else the
    // preferred languages, chosen without a word.
    void _applyPreferences();
    QCoro::Task<void> _selectQuietly(bool subtitle, TrackOption option);
    void _remember(bool subtitle, const TrackOption &option);

    const QPointer<Engine> m_engine;
    const PlayerServicesPtr m_services;
    const Hooks m_hooks;
    IptvItem m_item;
    bool m_preferencesApplied = false;
    QList<SubtitleTrack> m_itemSubtitles;
    QList<SubtitleTrack> m_movieSubtitles;
    bool m_open = false;
    QList<TrackOption> m_audio;
    QList<TrackOption> m_subtitles;
    TrackOption m_audioSelection{kAutoTrack};
    TrackOption m_subtitleSelection{kAutoTrack};
};

} // namespace tiravond
