/*
 * Runs the page of one series: it fetches the episodes, lays the saved progress and watched marks
 * over them, and starts playback or downloads. The first showing leads through start() to
 * _loadEpisodes() and on to _loadPersonalState(), which runs again after a player opened from here
 * closes. Row numbers coming from QML count within the selected season, and seasonEpisodes() turns
 * them into indexes of m_episodes. The page's coroutines hold a QPointer to it and check it after
 * waiting, before they touch a member again.
 */
#include "browse/series_details_page.h"

#include "browse/movie_details_page.h"
#include "core/downloads/download_manager.h"
#include "core/downloads/download_manager_p.h"
#include "core/episode_title.h"
#include "core/iptv_repository.h"
#include "core/secure_profile_store.h"
#include "player/desktop_player_page.h"
#include "core/ui_text.h"

#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace tiravond {

namespace {

// The client lives as long as the request: the coroutine frame owns it, so a page that
// closes while waiting leaves nothing dangling.
QCoro::Task<SeriesDetails> fetchDetails(std::unique_ptr<NetworkIptvRepository> repository, IptvProfile profile,
                                        QString seriesId)
{
    co_return co_await repository->seriesDetails(std::move(profile), std::move(seriesId));
}

// "02" for 2; a key or number that is no number as it is.
QString twoDigits(const QString &text)
{
    // Two is a minimum width: "7" gives "07" and "112" stays "112". Text that is negative or no
    // number comes back trimmed.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= 0 ? QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) : text.trimmed();
}

} // namespace

SeriesDetailsPage::SeriesDetailsPage(IptvItem series, IptvProfile profile, BrowseServicesPtr services,
                                     QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/Browse/SeriesDetailsPage.qml")), parent)
    , m_series(std::move(series))
    , m_profile(std::move(profile))
    , m_services(std::move(services))
{
    // The signal also fires when the page is hidden, hence the isShown() test.
    connect(this, &Screen::shownChanged, this, [this] {
        if (isShown())
            start();
    });
}

SeriesDetailsPage::~SeriesDetailsPage() = default;

void SeriesDetailsPage::start()
{
    // Sets the flag and tests its old value in one step, so coming back from a player does not ask
    // for the series again. A failed load is not repeated either.
    if (std::exchange(m_started, true))
        return;
    startGuarded(_loadEpisodes(), this, reportOnScreen(this, "Loading the episodes"));
}

QCoro::Task<void> SeriesDetailsPage::_loadEpisodes()
{
    QPointer<SeriesDetailsPage> self(this);
    State state = State::Failed;
    SeriesDetails details;
    try {
        // The reply stays in a local until the page is known to be there still; the members may be
        // gone by then.
        details = co_await fetchDetails(m_services->makeRepository(), m_profile, m_series.id);
        state = details.episodes.isEmpty() ? State::Empty : State::Ready;
    } catch (const Failure &) {
        state = State::Failed; // every failure shows the same text
    }
    if (!stillShown(self))
        co_return;
    // After a failure these are empty values, so cover(), plot() and facts() fall back to the
    // catalog row. All members are set before the first signal, because a handler reads several of
    // them at once.
    m_info = std::move(details.info);
    m_episodes = std::move(details.episodes);
    m_seasons = std::move(details.seasons);
    m_selectedSeason = 0;
    m_state = state;
    emit stateChanged();
    emit episodesChanged();
    emit marksChanged();
    // Has to follow the assignment of m_episodes: the personal lists are filtered by its ids.
    if (m_state == State::Ready)
        co_await _loadPersonalState();
}

QCoro::Task<void> SeriesDetailsPage::_loadPersonalState()
{
    QPointer<SeriesDetailsPage> self(this);
    SecureProfileStore *store = m_services->store;
    if (!store)
        co_return;
    QList<IptvItem> recent;
    QStringList watched;
    try {
        // Both reads are begun before either is awaited, so they can overlap. If one fails,
        // neither result is applied.
        auto readingRecent = store->readRecentlyWatched();
        auto readingWatched = store->readWatched();
        recent = co_await std::move(readingRecent);
        watched = co_await std::move(readingWatched);
    } catch (const Failure &) {
        co_return; // the marks stay as they were
    }
    if (!stillShown(self))
        co_return;
    // The stored lists also hold other titles; only ids found in this series count.
    QSet<QString> ids;
    for (const SeriesEpisode &episode : std::as_const(m_episodes))
        ids.insert(episode.id);
    m_progress.clear();
    m_recentOrder.clear();
    for (const IptvItem &entry : std::as_const(recent)) {
        // An entry without a resume position is left out of m_recentOrder too, so it can never
        // become the episode to continue. The kind is compared because an id alone does not tell a
        // series entry from another kind.
        if (entry.kind != MediaKind::series || !ids.contains(entry.id) || !entry.resumePosition)
            continue;
        // An unknown duration is kept as 0: progressAt() then reports 0, but the episode can still
        // be continued.
        m_progress.insert(entry.id, {*entry.resumePosition, entry.resumeDuration.value_or(Millis(0))});
        m_recentOrder.append(entry.id);
    }
    m_watched.clear();
    // A watched key is the kind's name, a colon and the id, so cutting off the prefix leaves the
    // bare id that m_watched holds.
    const QString prefix = mediaKindName(MediaKind::series) + QLatin1Char(':');
    for (const QString &key : std::as_const(watched)) {
        if (key.startsWith(prefix) && ids.contains(key.mid(prefix.size())))
            m_watched.insert(key.mid(prefix.size()));
    }
    // The page opens on the season of the episode to continue.
    const int shownSeason = m_selectedSeason;
    // The order of the conditions matters: the flag is spent only when there is an episode to
    // continue. Once it is set, here or by selectSeason(), later refreshes leave the season alone.
    if (const std::optional<int> next = continueEpisode(); next && !std::exchange(m_seasonChosen, true)) {
        const QString season = m_episodes[*next].season.value_or(QString());
        for (int i = 0; i < m_seasons.size(); ++i) {
            if (m_seasons[i].key == season)
                m_selectedSeason = i;
        }
    }
    // QML cannot see a change behind progressAt() and watchedAt(), so a new number makes the rows
    // call them again.
    ++m_marks;
    // Sent only for a real change of season, since it makes QML read the whole row list anew.
    if (m_selectedSeason != shownSeason)
        emit episodesChanged();
    emit marksChanged();
}

QString SeriesDetailsPage::message() const
{
    switch (m_state) {
    case State::Failed:
        return uiText(kFailedText);
    case State::Empty:
        return uiText(kEmptyText);
    default:
        return {};
    }
}

QString SeriesDetailsPage::episodeLine(const SeriesEpisode &episode)
{
    //: An episode's line: its season number, then its episode number.
    return tr("Season %1  \u2022  Episode %2").arg(episode.season.value_or(QStringLiteral("-")), episode.episodeNumber);
}

QString SeriesDetailsPage::cover() const
{
    // The catalog row's picture wins over the fetched poster, so a cover already on screen does
    // not change when the details arrive. plot() and the rating in facts() prefer the fetched
    // value instead.
    return m_series.logoUrl.value_or(m_info.poster.value_or(QString()));
}

QString SeriesDetailsPage::backdrop() const
{
    return m_info.backdrops.isEmpty() ? QString() : m_info.backdrops.first();
}

QString SeriesDetailsPage::plot() const
{
    return m_info.plot.isEmpty() ? m_series.description.value_or(QString()) : m_info.plot;
}

QString SeriesDetailsPage::facts() const
{
    // With all three parts this reads like "2019  •  3 seasons  •  ★ 8.1". A missing part takes
    // its separator with it, and a rating of "0" counts as missing.
    QStringList parts;
    if (const QString year = m_info.year(); !year.isEmpty())
        parts << year;
    if (!m_seasons.isEmpty())
        parts << (m_seasons.size() == 1 ? tr("1 season") : tr("%1 seasons").arg(m_seasons.size()));
    const QString rating = m_info.rating.isEmpty() ? m_series.rating.value_or(QString()) : m_info.rating;
    if (!rating.isEmpty() && rating != QLatin1String("0"))
        parts << QStringLiteral("\u2605 ") + rating;
    return parts.join(QStringLiteral("  \u2022  "));
}

QVariantList SeriesDetailsPage::seasonRows() const
{
    QVariantList rows;
    for (const SeasonInfo &season : m_seasons) {
        rows.append(QVariantMap{{QStringLiteral("key"), season.key},
                                {QStringLiteral("name"), season.name.isEmpty() ? tr("Season %1").arg(season.key)
                                                                               : season.name}});
    }
    return rows;
}

QList<int> SeriesDetailsPage::seasonEpisodes() const
{
    // With episodes of seasons 1, 1, 2, 2 and season 2 selected, the result is 2, 3: row 0 is
    // m_episodes[2]. Without a season list every episode is a row. An episode with no season
    // matches only an empty key.
    QList<int> rows;
    const QString key = m_selectedSeason < m_seasons.size() ? m_seasons[m_selectedSeason].key : QString();
    for (int i = 0; i < m_episodes.size(); ++i) {
        if (m_seasons.isEmpty() || m_episodes[i].season.value_or(QString()) == key)
            rows.append(i);
    }
    return rows;
}

QVariantList SeriesDetailsPage::episodeRows() const
{
    QVariantList rows;
    // Rows follow the order of seasonEpisodes(); play(), progressAt() and the other row methods
    // rely on the same numbering.
    for (const int index : seasonEpisodes()) {
        const SeriesEpisode &episode = m_episodes[index];
        rows.append(QVariantMap{
            {QStringLiteral("title"),
             episodeLabel(splitEpisodeTitle(m_series.name, episode.title, episode.season, episode.episodeNumber))},
            {QStringLiteral("subtitle"), episodeLine(episode)},
            {QStringLiteral("number"), episode.episodeNumber},
            {QStringLiteral("length"), episode.duration ? MovieDetailsPage::lengthText(*episode.duration) : QString()},
            {QStringLiteral("plot"), episode.plot},
            {QStringLiteral("thumbnail"), episode.thumbnail.value_or(QString())},
        });
    }
    return rows;
}

double SeriesDetailsPage::progressAt(int row) const
{
    const QList<int> rows = seasonEpisodes();
    if (row < 0 || row >= rows.size())
        return 0;
    const auto progress = m_progress.constFind(m_episodes[rows[row]].id);
    // A length of 0 must be caught before the division below.
    if (progress == m_progress.cend() || progress->length.count() <= 0)
        return 0;
    // 30 minutes of 40 give 0.75; a position beyond the length gives 1.
    return std::clamp(double(progress->position.count()) / double(progress->length.count()), 0.0, 1.0);
}

bool SeriesDetailsPage::watchedAt(int row) const
{
    const QList<int> rows = seasonEpisodes();
    return row >= 0 && row < rows.size() && m_watched.contains(m_episodes[rows[row]].id);
}

std::optional<int> SeriesDetailsPage::continueEpisode() const
{
    // The ids run from the most recent back, so the first match is the one to continue. The result
    // is an index into m_episodes, not a row, and may lie in a season that is not selected.
    for (const QString &id : m_recentOrder) {
        for (int i = 0; i < m_episodes.size(); ++i) {
            if (m_episodes[i].id == id)
                return i;
        }
    }
    return std::nullopt;
}

QString SeriesDetailsPage::continueText() const
{
    const std::optional<int> index = continueEpisode();
    if (!index)
        return {};
    const SeriesEpisode &episode = m_episodes[*index];
    return tr("Continue S%1E%2").arg(twoDigits(episode.season.value_or(QString())), twoDigits(episode.episodeNumber));
}

void SeriesDetailsPage::selectSeason(int index)
{
    // Picking the season already shown sends no signal and leaves m_seasonChosen as it was.
    if (index < 0 || index >= m_seasons.size() || index == m_selectedSeason)
        return;
    m_selectedSeason = index;
    m_seasonChosen = true;
    emit episodesChanged();
}

IptvItem SeriesDetailsPage::_episodeItem(const SeriesEpisode &episode) const
{
    return episodeItem(m_series, episode);
}

void SeriesDetailsPage::play(int row)
{
    const QList<int> rows = seasonEpisodes();
    if (row >= 0 && row < rows.size())
        _play(m_episodes[rows[row]]);
}

void SeriesDetailsPage::continueWatching()
{
    if (const std::optional<int> index = continueEpisode())
        _play(m_episodes[*index]);
}

void SeriesDetailsPage::episodeMenu(int row)
{
    const QList<int> rows = seasonEpisodes();
    if (row >= 0 && row < rows.size() && isShown() && isTopmost())
        startGuarded(_episodeMenu(m_episodes[rows[row]]), this, reportOnScreen(this, "An episode's actions"));
}

// The episode is taken by value: a reference into m_episodes could dangle while the coroutine
// waits.
QCoro::Task<void> SeriesDetailsPage::_episodeMenu(SeriesEpisode episode)
{
    QPointer<SeriesDetailsPage> self(this);
    const IptvItem item = _episodeItem(episode);
    const QString key = DownloadManagerPrivate::_key(item);
    std::optional<IptvItem> saved;
    if (m_services->store) {
        QList<IptvItem> downloads;
        try {
            // A failed read counts as nothing saved, and the menu still opens.
            downloads = co_await m_services->store->readDownloads();
        } catch (const Failure &) {
        }
        for (const IptvItem &entry : std::as_const(downloads)) {
            // The entry must also point to a local file, otherwise it could not be offered as an
            // offline copy.
            if (entry.kind == item.kind && DownloadManagerPrivate::_key(entry) == key
                && QUrl(entry.streamUrl.value_or(QString())).isLocalFile())
                saved = entry;
        }
    }
    // Another screen may have covered the page during the read, and the sheet must not open over
    // it.
    if (!self || !isShown() || !isTopmost())
        co_return;
    DownloadManager *downloads = m_services->downloads;
    const std::optional<ActiveDownload> task = downloads ? downloads->taskFor(item) : std::nullopt;
    enum class Choice { play, download, playSaved, pauseOrResume };
    // The two lists run in parallel: each entry needs its choice appended at the same position,
    // because the sheet answers with an index. After Play comes at most one more action, with a
    // saved copy going before a running task and that before a new download.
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
    // An index outside the list means that nothing was picked.
    if (!self || !isShown() || !isTopmost() || chosen < 0 || chosen >= choices.size())
        co_return;
    // The pointers used below need no further test: playSaved is listed only when saved holds an
    // item, and the download choices only when there is a manager.
    switch (choices.at(chosen)) {
    case Choice::play:
        _play(episode);
        break;
    case Choice::playSaved:
        startGuarded(_playAndReturn(m_services->makePlayer(*saved, m_profile)), this,
                     reportOnScreen(this, "Playing an episode"));
        break;
    case Choice::download: {
        // The result is not awaited, so the menu ends here without following the download.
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
    Screen *player = m_services->makePlayer(_episodeItem(episode), m_profile);
    // The player goes on to the next episode of this list at the end of one.
    if (auto *page = qobject_cast<DesktopPlayerPage *>(player)) {
        // The list covers all seasons, not just the selected one, so playback can run on from the
        // last episode of a season into the next. A player of another type gets only its single
        // item.
        QList<IptvItem> items;
        items.reserve(m_episodes.size());
        for (const SeriesEpisode &each : m_episodes)
            items.append(_episodeItem(each));
        page->setEpisodes(std::move(items));
    }
    startGuarded(_playAndReturn(player), this, reportOnScreen(this, "Playing an episode"));
}

QCoro::Task<void> SeriesDetailsPage::_playAndReturn(Screen *player)
{
    QPointer<SeriesDetailsPage> self(this);
    co_await navigator()->push(player);
    // Back from the player: its progress and a finished episode's mark show.
    if (stillShown(self))
        co_await _loadPersonalState();
}

} // namespace tiravond
