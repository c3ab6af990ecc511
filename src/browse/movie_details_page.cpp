/*
 * Fills a movie's page from the catalog item at once, then from the provider's details, kept in a
 * cache that all these pages share, and from the store's resume position, favourite and download.
 * The first showing starts both loads, and notify() then makes the view read the getters again.
 * The buttons come from actions(), computed anew from the current state at each call, and
 * runAction() accepts just the keys offered at that moment. The loads are coroutines that can
 * outlast the page, so after waiting they check a guarded pointer before writing members.
 */
#include "browse/movie_details_page.h"

#include "core/downloads/download_manager.h"
#include "core/iptv_repository.h"
#include "core/personal_lists_p.h"
#include "core/platform/web_browser.h"
#include "core/secure_profile_store.h"

#include <QCache>
#include <QVariantMap>

#include <memory>

namespace tiravond {

namespace {

// Resuming starts where the player resumes from (a position of 20 s or more).
constexpr Millis kResumeFrom{20000};
// Each entry is inserted with QCache's default cost of 1, so this limit is a number of movies;
// beyond it the least recently used ones are dropped.
constexpr int kCachedMovies = 500;

QCache<QString, TitleDetails> &detailsCache()
{
    static QCache<QString, TitleDetails> cache(kCachedMovies);
    return cache;
}

// The line breaks keep the parts apart: without them user "ab" with movie "1" and user "a" with
// movie "b1" would share an entry. Server and user are included because a movie id means something
// only within its account.
QString cacheKey(const IptvProfile &profile, const QString &movieId)
{
    return profile.serverUrl + QLatin1Char('\n') + profile.username + QLatin1Char('\n') + movieId;
}

// Takes the repository by value so that the coroutine's frame owns it until the request has
// finished; the caller keeps no other reference to it.
QCoro::Task<TitleDetails> fetchDetails(std::unique_ptr<NetworkIptvRepository> repository, IptvProfile profile,
                                       QString movieId)
{
    co_return co_await repository->movieDetails(std::move(profile), std::move(movieId));
}

} // namespace

MovieDetailsPage::MovieDetailsPage(IptvItem movie, IptvProfile profile, BrowseServicesPtr services, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/Browse/MovieDetailsPage.qml")), parent)
    , m_movie(std::move(movie))
    , m_profile(std::move(profile))
    , m_services(std::move(services))
{
    // Known from an earlier opening: shown with the first frame.
    if (const TitleDetails *cached = detailsCache().object(cacheKey(m_profile, m_movie.id))) {
        applyDetails(*cached);
        // With loading already false, start() skips the request to the provider.
        m_loading = false;
    }
    // Nothing is read while the page is merely constructed; start() itself ignores all showings
    // after the first.
    connect(this, &Screen::shownChanged, this, [this] {
        if (isShown())
            start();
    });
    connect(&PersonalLibrarySignal::instance(), &PersonalLibrarySignal::changed, this, [this] {
        if (isShown())
            startGuarded(_loadPersonalState(), this, warnOnError("Reading the movie's lists"));
    });
    // The starting point for notify(), which signals a change of keys only against this list.
    for (const Action &action : actions())
        m_actionKeys << action.key;
    // The download button's text and icon follow the task, so each change of the manager refreshes
    // the page. Without a manager there is no download action to refresh.
    if (m_services->downloads)
        connect(m_services->downloads, &DownloadManager::changed, this, &MovieDetailsPage::notify);
}

MovieDetailsPage::~MovieDetailsPage() = default;

// Announces new state in two steps: changed() refreshes texts and values, while
// actionKeysChanged() follows only when the set or order of keys differs. A download going from
// one status text to the next keeps its key, so just the first signal is sent.
void MovieDetailsPage::notify()
{
    QStringList keys;
    for (const Action &action : actions())
        keys << action.key;
    emit changed();
    if (keys != m_actionKeys) {
        // Stored before the signal, because actionKeys() returns this member to whoever reacts to
        // it.
        m_actionKeys = keys;
        emit actionKeysChanged();
    }
}

// Pages already open keep what they show, as applyDetails() copied it out of the cache.
void MovieDetailsPage::clearCache()
{
    detailsCache().clear();
}

void MovieDetailsPage::start()
{
    if (std::exchange(m_started, true))
        return;
    if (m_loading)
        startGuarded(_loadDetails(), this, reportOnScreen(this, "Loading the movie's details"));
    startGuarded(_loadPersonalState(), this, warnOnError("Reading the movie's lists"));
}

QCoro::Task<void> MovieDetailsPage::_loadDetails()
{
    QPointer<MovieDetailsPage> self(this);
    std::optional<TitleDetails> details;
    try {
        // After a failure the optional stays empty: nothing is cached, so a page opened later for
        // the same movie asks again.
        details = co_await fetchDetails(m_services->makeRepository(), m_profile, m_movie.id);
    } catch (const Failure &) {
        // The catalog's fields stay: a provider without details is no error here.
    }
    if (!stillShown(self))
        co_return;
    if (details) {
        // The cache takes ownership of the pointer and may delete it at once or later, so the page
        // works from its own copy.
        detailsCache().insert(cacheKey(m_profile, m_movie.id), new TitleDetails(*details));
        applyDetails(*details);
    }
    // Cleared after a failure too, otherwise the page would go on showing that it loads.
    m_loading = false;
    notify();
}

// m_fetched tells whether details ever arrived; m_details can be read without that check and has
// empty fields until then.
void MovieDetailsPage::applyDetails(const TitleDetails &details)
{
    m_fetched = details;
    m_details = details;
}

QCoro::Task<void> MovieDetailsPage::_loadPersonalState()
{
    QPointer<MovieDetailsPage> self(this);
    SecureProfileStore *store = m_services->store;
    if (!store)
        co_return;
    // Results gather in locals and reach the members together after the last wait, so a failed
    // read cannot leave a new resume position beside an old favourite state.
    std::optional<Millis> resume;
    std::optional<Millis> length;
    bool favourite = false;
    std::optional<IptvItem> offline;
    try {
        // All three reads are started before the first is awaited, so they overlap instead of
        // adding up their waiting times.
        auto readingRecent = store->readRecentlyWatched();
        auto readingFavourite = store->isFavorite(m_movie);
        auto readingDownloads = store->readDownloads();
        for (const IptvItem &entry : co_await std::move(readingRecent)) {
            if (entry.sameItemAs(m_movie)) {
                resume = entry.resumePosition;
                length = entry.resumeDuration;
                break;
            }
        }
        favourite = co_await std::move(readingFavourite);
        for (const IptvItem &entry : co_await std::move(readingDownloads)) {
            if (entry.sameItemAs(m_movie)) {
                offline = entry;
                break;
            }
        }
    } catch (const Failure &) {
        co_return; // what is shown stays
    }
    if (!stillShown(self))
        co_return;
    // Empty results are assigned as well: a movie no longer in the recent list loses its resume
    // position, and a deleted download its offline action.
    m_resume = resume;
    m_resumeLength = length;
    m_favourite = favourite;
    m_offline = offline;
    notify();
}

// The catalog's image comes first, so a poster already on screen does not change when the details
// arrive. plot() prefers the opposite order, details before catalog.
QString MovieDetailsPage::poster() const
{
    return m_movie.logoUrl.value_or(m_details.poster.value_or(QString()));
}

QString MovieDetailsPage::backdrop() const
{
    return m_details.backdrops.isEmpty() ? QString() : m_details.backdrops.first();
}

QString MovieDetailsPage::plot() const
{
    return m_details.plot.isEmpty() ? m_movie.description.value_or(QString()) : m_details.plot;
}

QString MovieDetailsPage::facts() const
{
    QStringList parts;
    if (const QString year = m_details.year(); !year.isEmpty())
        parts << year;
    // The provider's length wins; the one saved with the resume position fills in when the
    // provider gives none.
    const std::optional<Millis> length = m_details.duration ? m_details.duration : m_resumeLength;
    if (length)
        parts << lengthText(*length);
    const QString rating = m_details.rating.isEmpty() ? m_movie.rating.value_or(QString()) : m_details.rating;
    // A rating of "0" is treated as no rating and left out.
    if (!rating.isEmpty() && rating != QLatin1String("0"))
        parts << QStringLiteral("\u2605 ") + rating;
    return parts.join(QStringLiteral("  \u2022  "));
}

double MovieDetailsPage::progress() const
{
    // A missing or zero length would make the division meaningless. Otherwise 30 minutes of 120
    // give 0.25, and a position past the end is held at 1.
    if (!m_resume || !m_resumeLength || m_resumeLength->count() <= 0)
        return 0;
    return std::clamp(double(m_resume->count()) / double(m_resumeLength->count()), 0.0, 1.0);
}

QString MovieDetailsPage::clockText(Millis position)
{
    const qint64 seconds = position.count() / 1000;
    // Minutes are padded to two digits only when hours stand before them: 754 s gives "12:34",
    // 3723 s gives "1:02:03". Fractions of a second are cut off.
    const QString minutesSeconds = QStringLiteral("%1:%2").arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QString::number(seconds / 3600) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

QString MovieDetailsPage::lengthText(Millis length)
{
    // Adding half a minute rounds to the nearest one: 5,550,000 ms becomes 93, shown as "1 h 33
    // min". Ten seconds would round to 0 and are shown as 1 min.
    const qint64 minutes = (length.count() + 30000) / 60000;
    if (minutes < 60)
        return tr("%1 min").arg(qMax<qint64>(minutes, 1));
    return tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QList<MovieDetailsPage::Action> MovieDetailsPage::actions() const
{
    QList<Action> list;
    // A shorter position counts as not started: 19 s offers Play, 20 s offers Resume and Start
    // over.
    if (m_resume && *m_resume >= kResumeFrom) {
        list.append({kResume, tr("Resume at %1").arg(clockText(*m_resume)), QStringLiteral("play_arrow")});
        list.append({kStartOver, tr("Start over"), QStringLiteral("replay")});
    } else {
        list.append({kPlay, tr("Play"), QStringLiteral("play_arrow")});
    }
    // A movie opened from its downloaded file is already the offline copy, so it gets neither Play
    // offline nor a download action.
    const bool offlineItself = m_movie.streamUrl && m_movie.streamUrl->startsWith(QLatin1String("file:"));
    if (m_offline && !offlineItself) {
        list.append({kPlayOffline, tr("Play offline"), QStringLiteral("offline_pin")});
    } else if (!offlineItself && m_services->downloads) {
        // A task known to the manager replaces the Download button with its own status, so the
        // same movie is not offered for download twice.
        if (const std::optional<ActiveDownload> task = m_services->downloads->taskFor(m_movie))
            list.append({kDownloadState, task->status, task->running && !task->paused ? QStringLiteral("pause")
                                                                                      : QStringLiteral("file_download")});
        else if (m_movie.streamUrl)
            list.append({kDownload, tr("Download"), QStringLiteral("file_download")});
    }
    if (m_services->store && m_movie.streamUrl)
        list.append({kFavourite, m_favourite ? tr("Remove from favourites") : tr("Add to favourites"),
                     m_favourite ? QStringLiteral("favorite") : QStringLiteral("favorite_border")});
    if (!trailerAddress(m_details.trailer).isEmpty())
        list.append({kTrailer, tr("Trailer"), QStringLiteral("movie")});
    return list;
}

QVariantList MovieDetailsPage::actionRows() const
{
    QVariantList rows;
    for (const Action &action : actions())
        rows.append(QVariantMap{{QStringLiteral("key"), action.key},
                                {QStringLiteral("text"), action.text},
                                {QStringLiteral("icon"), action.icon}});
    return rows;
}

void MovieDetailsPage::runAction(const QString &key)
{
    // A button may be pressed just as its action disappears, so the key is checked against a fresh
    // list. The branches below rely on this: Play offline implies m_offline is set, the download
    // keys imply a manager, and the favourite implies a store.
    const QList<Action> offered = actions();
    if (!isShown() || !isTopmost()
        || std::none_of(offered.cbegin(), offered.cend(), [&key](const Action &a) { return a.key == key; }))
        return;
    if (key == kPlay || key == kResume) {
        if (m_movie.streamUrl)
            startGuarded(_play(m_movie), this, reportOnScreen(this, "Playing a movie"));
    } else if (key == kStartOver) {
        // Plays a copy with position 0; m_movie itself stays unchanged.
        startGuarded(_play(m_movie.copyWith(std::nullopt, Millis(0))), this, reportOnScreen(this, "Playing a movie"));
    } else if (key == kPlayOffline) {
        startGuarded(_play(*m_offline), this, reportOnScreen(this, "Playing a movie"));
    } else if (key == kDownload) {
        DownloadManager *downloads = m_services->downloads;
        // Tied to the download manager and not to this page, unlike the other actions here, since
        // a download does not belong to the page that began it.
        startGuarded(downloads->start(m_movie), downloads, warnOnError("Starting a download"));
        notify();
    } else if (key == kDownloadState) {
        m_services->downloads->pauseOrResume(m_movie);
    } else if (key == kFavourite) {
        // Further presses are ignored until the running change ends and _toggleFavourite() clears
        // the flag.
        if (!std::exchange(m_busy, true))
            startGuarded(_toggleFavourite(), this, reportOnScreen(this, "Changing a favourite"));
    } else if (key == kTrailer) {
        const QUrl address = trailerAddress(m_details.trailer);
        const bool opened = m_services->openWebPage ? m_services->openWebPage(address) : openInWebBrowser(address);
        if (!opened && navigator())
            navigator()->showMessage(tr("The trailer could not be opened."));
    }
}

QCoro::Task<void> MovieDetailsPage::_play(IptvItem item)
{
    QPointer<MovieDetailsPage> self(this);
    co_await navigator()->push(m_services->makePlayer(std::move(item), m_profile));
    // Playing may have moved the resume position, so it is read again once the awaited push
    // returns.
    if (stillShown(self))
        co_await _loadPersonalState();
}

QCoro::Task<void> MovieDetailsPage::_toggleFavourite()
{
    QPointer<MovieDetailsPage> self(this);
    // The destructor clears m_busy on each way out, including an exception from the store; without
    // it the favourite button would stay dead after one failure. The pointer is checked because
    // the page may be gone by then.
    struct Release {
        QPointer<MovieDetailsPage> self;
        ~Release()
        {
            if (self)
                self->m_busy = false;
        }
    } release{self};
    const bool favourite = co_await m_services->store->toggleFavorite(m_movie);
    // Sent before the page check, so other pages learn of the change even when this one has been
    // left meanwhile.
    _notifyPersonalLibraryChanged();
    if (!stillShown(self))
        co_return;
    m_favourite = favourite;
    notify();
}

} // namespace tiravond
