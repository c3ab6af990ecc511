#include "browse/series_details_page.h"

#include "core/downloads/download_manager.h"
#include "core/downloads/download_manager_p.h"
#include "core/iptv_repository.h"
#include "core/secure_profile_store.h"

#include <QUrl>

#include <QVariantMap>

#include <memory>

namespace tiravond {

namespace {

// The client lives as long as the request: the coroutine frame owns it, so a page that
// closes while waiting leaves nothing dangling.
QCoro::Task<QList<SeriesEpisode>> fetchEpisodes(std::unique_ptr<NetworkIptvRepository> repository,
                                                IptvProfile profile, QString seriesId)
{
    co_return co_await repository->seriesEpisodes(std::move(profile), std::move(seriesId));
}

} // namespace

SeriesDetailsPage::SeriesDetailsPage(IptvItem series, IptvProfile profile, BrowseServicesPtr services,
                                     QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/Browse/SeriesDetailsPage.qml")), parent)
    , m_series(std::move(series))
    , m_profile(std::move(profile))
    , m_services(std::move(services))
{
    connect(this, &Screen::shownChanged, this, [this] {
        if (isShown())
            start();
    });
}

SeriesDetailsPage::~SeriesDetailsPage() = default;

void SeriesDetailsPage::start()
{
    if (std::exchange(m_started, true))
        return;
    startGuarded(_loadEpisodes(), this, reportOnScreen(this, "Loading the episodes"));
}

QCoro::Task<void> SeriesDetailsPage::_loadEpisodes()
{
    QPointer<SeriesDetailsPage> self(this);
    State state = State::Failed;
    QList<SeriesEpisode> episodes;
    try {
        episodes = co_await fetchEpisodes(m_services->makeRepository(), m_profile, m_series.id);
        state = episodes.isEmpty() ? State::Empty : State::Ready;
    } catch (const Failure &) {
        state = State::Failed; // every failure shows the same text
    }
    if (!stillShown(self))
        co_return;
    m_episodes = std::move(episodes);
    m_state = state;
    emit stateChanged();
}

QString SeriesDetailsPage::message() const
{
    switch (m_state) {
    case State::Failed:
        return kFailedText;
    case State::Empty:
        return kEmptyText;
    default:
        return {};
    }
}

QString SeriesDetailsPage::episodeLine(const SeriesEpisode &episode)
{
    return QStringLiteral("Season ") + episode.season.value_or(QStringLiteral("-")) + QStringLiteral("  \u2022  Episode ")
        + episode.episodeNumber;
}

QVariantList SeriesDetailsPage::episodeRows() const
{
    QVariantList rows;
    rows.reserve(m_episodes.size());
    for (const SeriesEpisode &episode : m_episodes)
        rows.append(QVariantMap{{QStringLiteral("title"), episode.title},
                                {QStringLiteral("subtitle"), episodeLine(episode)}});
    return rows;
}

IptvItem SeriesDetailsPage::_episodeItem(const SeriesEpisode &episode) const
{
    return episodeItem(m_series, episode);
}

void SeriesDetailsPage::play(int row)
{
    if (row >= 0 && row < m_episodes.size())
        _play(m_episodes[row]);
}

void SeriesDetailsPage::episodeMenu(int row)
{
    if (row >= 0 && row < m_episodes.size() && isShown() && isTopmost())
        startGuarded(_episodeMenu(m_episodes[row]), this, reportOnScreen(this, "An episode's actions"));
}

QCoro::Task<void> SeriesDetailsPage::_episodeMenu(SeriesEpisode episode)
{
    QPointer<SeriesDetailsPage> self(this);
    const IptvItem item = _episodeItem(episode);
    const QString key = DownloadManagerPrivate::_key(item);
    std::optional<IptvItem> saved;
    if (m_services->store) {
        QList<IptvItem> downloads;
        try {
            downloads = co_await m_services->store->readDownloads();
        } catch (const Failure &) {
        }
        for (const IptvItem &entry : std::as_const(downloads)) {
            if (entry.kind == item.kind && DownloadManagerPrivate::_key(entry) == key
                && QUrl(entry.streamUrl.value_or(QString())).isLocalFile())
                saved = entry;
        }
    }
    if (!self || !isShown() || !isTopmost())
        co_return;
    DownloadManager *downloads = m_services->downloads;
    const std::optional<ActiveDownload> task = downloads ? downloads->taskFor(item) : std::nullopt;
    enum class Choice { play, download, playSaved, pauseOrResume };
    QList<SheetEntry> entries;
    QList<Choice> choices;
    entries.append(SheetEntry{QStringLiteral("play_arrow"), tr("Play"), episodeLine(episode)});
    choices.append(Choice::play);
    if (saved) {
        entries.append(SheetEntry{QStringLiteral("play_arrow"), tr("Saved for offline: play it"), QString()});
        choices.append(Choice::playSaved);
    } else if (task) {
        const bool runs = task->running && !task->paused;
        entries.append(SheetEntry{runs ? QStringLiteral("pause") : QStringLiteral("file_download"),
                                  runs ? tr("Pause download") : tr("Resume download"), task->status});
        choices.append(Choice::pauseOrResume);
    } else if (downloads && item.streamUrl) {
        entries.append(SheetEntry{QStringLiteral("file_download"), tr("Download"), QString()});
        choices.append(Choice::download);
    }
    const int chosen = co_await navigator()->showSheet(std::move(entries));
    if (!self || !isShown() || !isTopmost() || chosen < 0 || chosen >= choices.size())
        co_return;
    switch (choices.at(chosen)) {
    case Choice::play:
        _play(episode);
        break;
    case Choice::playSaved:
        startGuarded(navigator()->push(m_services->makePlayer(*saved, m_profile)), this,
                     reportOnScreen(this, "Playing an episode"));
        break;
    case Choice::download: {
        [[maybe_unused]] auto run = downloads->start(item);
        break;
    }
    case Choice::pauseOrResume:
        downloads->pauseOrResume(item);
        break;
    }
}

void SeriesDetailsPage::_play(const SeriesEpisode &episode)
{
    // A second activation while the first episode's player covers the page does nothing.
    if (!isShown() || !isTopmost())
        return;
    // Not awaited: the list stays as it is while the player runs and after it closes.
    startGuarded(navigator()->push(m_services->makePlayer(_episodeItem(episode), m_profile)), this,
                 reportOnScreen(this, "Playing an episode"));
}

} // namespace tiravond
