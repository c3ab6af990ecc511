#pragma once

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "core/models.h"
#include "core/provider_records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tiravond {

// One series whole: its cover, backdrop, plot and credits, its seasons and the episodes of
// the chosen season with their length, plot, picture, progress and watched mark. The series
// information is asked for once, when the page is first shown; the catalog row's fields show
// meanwhile. Picking an episode plays it above the page; "Continue" plays the episode last
// left part way.
class SeriesDetailsPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the series page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QVariantList episodes READ episodeRows NOTIFY episodesChanged)
    Q_PROPERTY(QVariantList seasons READ seasonRows NOTIFY stateChanged)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY episodesChanged)
    Q_PROPERTY(QString cover READ cover NOTIFY stateChanged)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY stateChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY stateChanged)
    Q_PROPERTY(QString facts READ facts NOTIFY stateChanged)
    Q_PROPERTY(QString genre READ genre NOTIFY stateChanged)
    Q_PROPERTY(QString cast READ cast NOTIFY stateChanged)
    Q_PROPERTY(QString continueText READ continueText NOTIFY marksChanged)
    // Changes with the progress and watched marks, which rows read through progressAt() and
    // watchedAt(): the rows themselves (and the focus on one) stay.
    Q_PROPERTY(int marks READ marks NOTIFY marksChanged)
public:
    enum class State { Loading, Failed, Empty, Ready };
    Q_ENUM(State)

    static inline const QString kFailedText = QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "Unable to load episodes."));
    static inline const QString kEmptyText =
        QStringLiteral(QT_TRANSLATE_NOOP("tiravond", "No episodes supplied by provider."));

    SeriesDetailsPage(IptvItem series, IptvProfile profile, BrowseServicesPtr services, QObject *parent = nullptr);
    ~SeriesDetailsPage() override;

    const IptvItem &series() const { return m_series; }
    QString title() const { return m_series.name; }
    State state() const { return m_state; }
    int stateValue() const { return int(m_state); }
    // The centred text of the failed and empty states.
    QString message() const;
    // Every episode, seasons in the reply's order.
    const QList<SeriesEpisode> &episodes() const { return m_episodes; }
    const QList<SeasonInfo> &seasons() const { return m_seasons; }
    // The episodes of the selected season, one row each: "title", "subtitle" (the season and
    // episode line), "number", "length", "plot" and "thumbnail".
    QVariantList episodeRows() const;
    // One row per season: "key" and "name".
    QVariantList seasonRows() const;
    int selectedSeason() const { return m_selectedSeason; }
    static QString episodeLine(const SeriesEpisode &episode);

    QString cover() const;
    QString backdrop() const;
    QString plot() const;
    QString facts() const;
    QString genre() const { return m_info.genre; }
    QString cast() const { return m_info.cast; }
    // "Continue S02E05" while an episode of the series was left part way; "" otherwise.
    QString continueText() const;

    Q_INVOKABLE void selectSeason(int index);
    // How far the episode of a row was played (0 to 1), and whether it was played to its end.
    Q_INVOKABLE double progressAt(int row) const;
    Q_INVOKABLE bool watchedAt(int row) const;
    int marks() const { return m_marks; }
    // The episode's actions, as a card's Menu key opens them: play it, and download it (or,
    // once saved, play the offline copy; while it downloads, pause or resume it).
    Q_INVOKABLE void episodeMenu(int row);
    // Plays the episode of a row of the selected season.
    Q_INVOKABLE void play(int row);
    // Plays the episode that "Continue" names.
    Q_INVOKABLE void continueWatching();

signals:
    void stateChanged();
    // The rows of the episode list changed (another season).
    void episodesChanged();
    void marksChanged();

private:
    // The playable item of an episode of this series.
    IptvItem _episodeItem(const SeriesEpisode &episode) const;
    void _play(const SeriesEpisode &episode);
    QCoro::Task<void> _playAndReturn(Screen *player);
    void start();
    QCoro::Task<void> _loadEpisodes();
    QCoro::Task<void> _loadPersonalState();
    QCoro::Task<void> _episodeMenu(SeriesEpisode episode);
    QList<int> seasonEpisodes() const; // indexes into m_episodes of the selected season
    std::optional<int> continueEpisode() const;

    IptvItem m_series;
    IptvProfile m_profile;
    BrowseServicesPtr m_services;
    bool m_started = false;
    State m_state = State::Loading;
    TitleDetails m_info;
    QList<SeriesEpisode> m_episodes;
    QList<SeasonInfo> m_seasons;
    int m_selectedSeason = 0;
    // Saved positions of this series' episodes by episode id, with the continue-watching order.
    struct Progress {
        Millis position{0};
        Millis length{0};
    };
    QHash<QString, Progress> m_progress;
    QStringList m_recentOrder; // episode ids, most recently watched first
    QSet<QString> m_watched;   // episode ids
    int m_marks = 0;
    bool m_seasonChosen = false; // by the customer, or once for the episode to continue
};

} // namespace tiravond
