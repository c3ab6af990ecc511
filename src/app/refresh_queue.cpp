/*
 * Runs section refreshes one after another: refresh() registers a pending result and adds a link
 * to a chain, and runQueued() waits for the link before it, then calls performRefresh(). That one
 * downloads through fetchFresh(), swaps the section in memory, and writes the file and then the
 * marker. loadReloadState() has to finish first, since refresh() yields false until m_loaded is
 * set. The coroutines can outlive the queue, so they copy what they need before a wait and check a
 * QPointer after it.
 */
#include "app/refresh_queue.h"

#include "core/provider_failure.h"

#include "core/ui_text.h"
#include "shell/navigator.h"
#include "core/secure_profile_store.h"

#include <QCoroTimer>

#include <algorithm>

namespace tiravond {

namespace {
constexpr int kProgressStart = 3;
constexpr int kProgressFastUntil = 44; // up to here the curve rises by 3 per tick, then by 1
constexpr int kProgressCeiling = 84;
constexpr int kProgressDownloaded = 88;
constexpr int kProgressMerged = 93;
constexpr int kProgressDone = 100;
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// The repository is held by reference, so the caller has to keep it alive until the task ends;
// fetchFresh() does so with its shared pointer. A kind outside the three cases gives an empty
// catalog, which fetchFresh() counts as a try without a result.
QCoro::Task<CatalogPtr> downloadCatalog(NetworkIptvRepository &repository, MediaKind kind, IptvProfile profile)
{
    switch (kind) {
    case MediaKind::live:
        co_return co_await repository.refreshLive(std::move(profile));
    case MediaKind::movie:
        co_return co_await repository.refreshMovies(std::move(profile));
    case MediaKind::series:
        co_return co_await repository.refreshSeries(std::move(profile));
    }
    co_return CompactCatalog::emptyOf(kind);
}
} // namespace

// m_repository is made from m_services, which works because the class declares m_services earlier;
// swapping the two declarations would read it before it is set.
RefreshQueue::RefreshQueue(Screen &screen, Catalog &catalog, Services services, IptvProfile profile)
    : m_screen(screen)
    , m_catalog(catalog)
    , m_services(std::move(services))
    , m_profile(std::move(profile))
    , m_repository(m_services->makeRepository())
{
}

RefreshQueue::~RefreshQueue() = default;

bool RefreshQueue::isShown() const
{
    return m_screen.isShown();
}

Navigator *RefreshQueue::navigator() const
{
    return m_screen.navigator();
}

// The chain and the pending results stay as they are. Queued runs still take their turn, and once
// the screen is no longer shown fetchFresh() throws before its first request, so their callers get
// false.
void RefreshQueue::close()
{
    m_repository->close();
    for (MediaKind kind : kSectionKinds)
        stopProgressTimer(kind);
}

QCoro::Task<void> RefreshQueue::loadReloadState()
{
    QPointer<RefreshQueue> self(this);
    SecureProfileStore *store = m_services->store;
    // The time is read after the waits but before the check that the queue still exists, so it has
    // to come from this copy and not from the member.
    const Services services = m_services;

    // All three markers are read at once.
    QCoro::Task<std::optional<QDateTime>> reads[] = {store->readSectionRefresh(MediaKind::live),
                                                     store->readSectionRefresh(MediaKind::movie),
                                                     store->readSectionRefresh(MediaKind::series)};
    std::optional<QDateTime> markers[3];
    for (int i = 0; i < 3; ++i) {
        try {
            markers[i] = co_await std::move(reads[i]);
        } catch (const Failure &) {
            markers[i].reset(); // an unreadable marker counts as absent
        }
    }
    const QDateTime now = services->now();
    if (!stillShown(self))
        co_return;

    std::set<MediaKind> stale;
    for (MediaKind kind : kSectionKinds) {
        // The reads are stored in the order live, movie, series, so this index needs the enum
        // values to follow that order. A marker 6 days and 23 hours old counts as 6 days and stays
        // fresh; at 7 full days the section is stale.
        const std::optional<QDateTime> &marker = markers[int(kind)];
        // Whole days, truncated; a marker in the future is never stale.
        const bool old = marker && marker->msecsTo(now) / kDayMs >= kStaleAfterDays;
        if (!m_catalog.hasItems(kind) || !marker || old)
            stale.insert(kind);
    }
    m_reloadRequired = std::move(stale);
    m_loaded = true;
    emit changed();
}

// Every section is locked until the markers are read. The catalog is asked again at the end, so a
// section without items is locked even when it is not in m_reloadRequired.
bool RefreshQueue::locked(MediaKind kind) const
{
    if (!m_loaded)
        return true;
    if (m_reloadRequired.contains(kind))
        return true;
    return !m_catalog.hasItems(kind);
}

QCoro::Task<bool> RefreshQueue::refresh(MediaKind kind)
{
    if (!m_loaded)
        co_return false;
    if (const auto pending = m_pending.find(kind); pending != m_pending.end()) {
        // runQueued() drops the map entry before it completes the result, so the joining caller
        // holds its own reference. Both callers get the same outcome.
        const std::shared_ptr<PendingResult> joined = pending->second;
        co_return co_await *joined;
    }
    if (isShown()) {
        m_refreshing.insert(kind);
        m_progress[kind] = 0;
        emit progressChanged(int(kind), 0);
        emit changed();
    }
    // Two results per run: `tracked` answers the callers as soon as the refresh ends, `tail` lets
    // the next run start only after the pause. With live and then movie requested, movie waits for
    // the tail of live, while the caller of live does not wait for the pause. Chain and map are
    // set before runQueued() is called, because a QCoro task runs at once up to its first
    // suspension.
    const std::shared_ptr<PendingResult> previous = m_chain;
    const std::shared_ptr<PendingResult> tracked = PendingResult::make();
    const std::shared_ptr<PendingResult> tail = PendingResult::make();
    m_chain = tail;
    m_pending[kind] = tracked;
    runQueued(kind, previous, tracked, tail);
    co_return co_await *tracked;
}

QCoro::Task<bool> RefreshQueue::runQueued(MediaKind kind, std::shared_ptr<PendingResult> previous,
                                          std::shared_ptr<PendingResult> tracked, std::shared_ptr<PendingResult> tail)
{
    QPointer<RefreshQueue> self(this);
    // Read before the first wait, since the timer below is set even when the queue is gone by
    // then.
    const Millis pause = m_services->timings.refreshPause;
    co_await *previous;

    bool succeeded = false;
    if (self) {
        try {
            succeeded = co_await performRefresh(kind);
        } catch (...) {
            // Anything at all, a bug included: this run is detached and every later refresh
            // waits for its completion step below. The failures a refresh expects were
            // already told to the user by performRefresh.
            succeeded = false; // a failure never stops the queue
        }
    }

    // Completion step, whatever the outcome.
    if (self) {
        // Erased before `tracked` completes, so a caller that wakes up and refreshes the same
        // section again starts a new run instead of joining the finished one.
        if (const auto it = m_pending.find(kind); it != m_pending.end() && it->second == tracked)
            m_pending.erase(it);
        stopProgressTimer(kind);
        if (isShown()) {
            m_refreshing.erase(kind);
            m_progress.erase(kind);
            emit changed();
        }
    }
    // Both results complete even without the queue; otherwise joined callers and later runs would
    // wait forever. The timer has no context object and holds only `tail`, so it fires after the
    // queue is destroyed too.
    tracked->complete(succeeded);
    QTimer::singleShot(pause, [tail] { tail->complete(true); });
    co_return succeeded;
}

QCoro::Task<bool> RefreshQueue::performRefresh(MediaKind kind)
{
    QPointer<RefreshQueue> self(this);
    const Services services = m_services;
    startProgress(kind);
    std::exception_ptr failure;
    try {
        const CatalogPtr fresh = co_await fetchFresh(kind);
        if (stillShown(self) && !fresh->empty()) {
            setProgress(kind, kProgressDownloaded);
            // The old catalog and the lock are noted before the swap, so a failed write can put
            // both back.
            const CatalogPtr stored = m_catalog.section(kind);
            const bool wasRequired = m_reloadRequired.contains(kind);
            m_catalog.replaceSection(kind, fresh);
            m_reloadRequired.erase(kind);
            emit changed();
            setProgress(kind, kProgressMerged);
            try {
                co_await services->store->saveCatalogSection(kind, fresh);
            } catch (const Failure &) {
                // What is shown is what is stored: a list that could not be saved would be
                // gone at the next start, and on a full disk nothing after it could be kept.
                if (stillShown(self)) {
                    m_catalog.replaceSection(kind, stored);
                    if (wasRequired)
                        m_reloadRequired.insert(kind);
                    emit changed();
                }
                throw;
            }
            // Comes after the file, so a section whose file was not written keeps its old marker
            // and does not pass for fresh at the next start.
            co_await services->store->saveSectionRefresh(kind, services->now());
            if (self)
                setProgress(kind, kProgressDone);
            // runQueued() erases the progress once this returns, so the wait is what keeps 100
            // visible on the card.
            co_await QCoro::sleepFor(services->timings.completedHold);
            co_return true;
        }
        // Reached with an empty download, or with a filled one that came after the screen left.
        // The first shows the message and yields false; the second yields true without being
        // merged.
        if (stillShown(self))
            navigator()->showMessage(uiText(kRefreshFailed));
        co_return !fresh->empty();
    } catch (const Failure &) {
        // Download or write failure: the fixed text, unless the cause is one we can name.
        failure = std::current_exception();
    }
    if (stillShown(self)) {
        const QString named =
            failureMessage(signedInFailure(causeOf(failure), m_profile.expiresAt, services->now()),
                           uiText(kSectionNotSaved) + QStringLiteral(": ") + uiText(kNotEnoughDiskSpace));
        navigator()->showMessage(named.isEmpty() ? uiText(kRefreshFailed) : named);
    }
    co_return false;
}

// Returns the first catalog that has items; an empty answer uses up a try just as a failure does.
// After the last try the latest failure is thrown again, even if an empty answer followed it, so
// an empty catalog comes back only when no try failed.
QCoro::Task<CatalogPtr> RefreshQueue::fetchFresh(MediaKind kind)
{
    QPointer<RefreshQueue> self(this);
    const std::shared_ptr<NetworkIptvRepository> repository = m_repository;
    const IptvProfile profile = m_profile;
    const Millis retryWait = m_services->timings.retryWait;

    std::exception_ptr lastFailure;
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        // A screen that has left the stack has closed its client: no further requests.
        if (!stillShown(self))
            throw IptvNetworkException(QStringLiteral("client closed"));
        // The wait grows with each try: a retryWait of 1000 ms gives 1000 and then 2000, with none
        // after the third try. If the provider asks for 4 seconds after the first try, the wait
        // becomes 4000; 10 seconds is still waited for, 12 ends the loop at once.
        Millis wait = retryWait * (attempt + 1);
        try {
            CatalogPtr items = co_await downloadCatalog(*repository, kind, profile);
            if (!items->empty())
                co_return items;
        } catch (const Failure &) {
            lastFailure = std::current_exception();
            // A busy provider that says when to ask again is asked then, unless that is too far
            // off to keep the card waiting: the message then tells the user.
            if (const auto after = causeOf(lastFailure).retryAfterSeconds) {
                if (Millis(*after * 1000) > kMostRetryAfterWait)
                    break;
                wait = std::max(wait, Millis(*after * 1000));
            }
        }
        if (attempt + 1 < kDownloadAttempts)
            co_await QCoro::sleepFor(wait);
    }
    if (lastFailure)
        std::rethrow_exception(lastFailure);
    co_return CompactCatalog::emptyOf(kind);
}

void RefreshQueue::setProgress(MediaKind kind, int value)
{
    if (!isShown())
        return;
    const int clamped = std::clamp(value, 0, 100);
    m_progress[kind] = clamped;
    emit progressChanged(int(kind), clamped);
    emit changed();
}

void RefreshQueue::startProgress(MediaKind kind)
{
    // The map holds one timer per section; replacing an entry without stopping its timer would
    // leave the old one ticking.
    stopProgressTimer(kind);
    setProgress(kind, kProgressStart);
    auto *timer = new QTimer(this);
    timer->setInterval(m_services->timings.progressTick);
    connect(timer, &QTimer::timeout, this, [this, kind] { tickProgress(kind); });
    m_progressTimers[kind] = timer;
    timer->start();
}

// From 3 the value climbs by 3 to 45 in 14 ticks, as 42 is still within the fast range, then by 1
// to 84 in 39 more. The next tick stops the timer. Once performRefresh() has set 88, a tick sees a
// value past the ceiling and stops too, so the curve never overwrites the later steps.
void RefreshQueue::tickProgress(MediaKind kind)
{
    const auto recorded = m_progress.find(kind);
    const int value = recorded == m_progress.end() ? kProgressStart : recorded->second;
    if (value >= kProgressCeiling) {
        stopProgressTimer(kind);
        return;
    }
    setProgress(kind, value + (value <= kProgressFastUntil ? 3 : 1));
}

// Does nothing without a timer, so closing, restarting and the completion step can all call it in
// any order.
void RefreshQueue::stopProgressTimer(MediaKind kind)
{
    const auto it = m_progressTimers.find(kind);
    if (it == m_progressTimers.end())
        return;
    it->second->stop();
    it->second->deleteLater(); // may be called from the timer's own tick
    m_progressTimers.erase(it);
}

} // namespace tiravond
