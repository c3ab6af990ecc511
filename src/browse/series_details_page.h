#pragma once

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "core/models.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tiravond {

// The episode list of one series. The episodes are asked for once, when the page is first
// shown; picking one plays it above the page.
class SeriesDetailsPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the series page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QVariantList episodes READ episodeRows NOTIFY stateChanged)
public:
    enum class State { Loading, Failed, Empty, Ready };
    Q_ENUM(State)

    static inline const QString kFailedText = QStringLiteral("Unable to load episodes.");
    static inline const QString kEmptyText = QStringLiteral("No episodes supplied by provider.");

    SeriesDetailsPage(IptvItem series, IptvProfile profile, BrowseServicesPtr services, QObject *parent = nullptr);
    ~SeriesDetailsPage() override;

    const IptvItem &series() const { return m_series; }
    QString title() const { return m_series.name; }
    State state() const { return m_state; }
    int stateValue() const { return int(m_state); }
    // The centred text of the failed and empty states.
    QString message() const;
    const QList<SeriesEpisode> &episodes() const { return m_episodes; }
    // One row per episode: "title" and "subtitle" (the season and episode line).
    QVariantList episodeRows() const;
    static QString episodeLine(const SeriesEpisode &episode);

    // Plays the episode of a row.
    Q_INVOKABLE void play(int row);
    // The episode's actions, as a card's Menu key opens them: play it, and download it (or,
    // once saved, play the offline copy; while it downloads, pause or resume it).
    Q_INVOKABLE void episodeMenu(int row);

signals:
    void stateChanged();

private:
    // The playable item of an episode of this series.
    IptvItem _episodeItem(const SeriesEpisode &episode) const;
    void _play(const SeriesEpisode &episode);
    void start();
    QCoro::Task<void> _loadEpisodes();
    QCoro::Task<void> _episodeMenu(SeriesEpisode episode);

    IptvItem m_series;
    IptvProfile m_profile;
    BrowseServicesPtr m_services;
    bool m_started = false;
    State m_state = State::Loading;
    QList<SeriesEpisode> m_episodes;
};

} // namespace tiravond
