// The refresh coordinator of the home screen: which sections are locked, one queue of
// section refreshes, retries, the progress curve and the write order.
#include "app/home_screen.h"

#include "core/secure_profile_store.h"

#include <QCoroTimer>

#include <algorithm>

namespace tiravond {

namespace {
constexpr int kProgressStart = 3;
constexpr int kProgressFastUntil = 44; // up to here the curve rises by 3 per tick, then by 1
// The timer's curve waits here; the higher values are set as the steps of the refresh complete.
constexpr int kProgressCeiling = 84;
constexpr int kProgressDownloaded = 88;
constexpr int kProgressMerged = 93;
constexpr int kProgressDone = 100;
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// The coroutine uses the repository by reference, so the caller has to keep it alive until the
// download ends; _fetchFresh does so with its own shared_ptr.
QCoro::Task<QList<IptvItem>> downloadSection(NetworkIptvRepository &repository, MediaKind kind, IptvProfile profile)
{
    switch (kind) {
    case MediaKind::live:
        co_return co_await repository.refreshLive(std::move(profile));
    case MediaKind::movie:
        co_return co_await repository.refreshMovies(std::move(profile));
    case MediaKind::series:
        co_return co_await repository.refreshSeries(std::move(profile));
    }
    co_return QList<IptvItem>{};
}
} // namespace

// Replaces the list and its split by kind together, so the two agree. Each section kind gets an
// entry, an empty one when it has no items.
void HomeScreen::_setItems(QList<IptvItem> items)
{
    m_items = std::move(items);
    m_itemsByKind.clear();
    for (MediaKind kind : kSectionKinds) {
        QList<IptvItem> ofKind;
        for (const IptvItem &item : std::as_const(m_items)) {
            if (item.kind == kind)
                ofKind.append(item);
        }
        m_itemsByKind[kind] = std::move(ofKind);
    }
}

// The fresh items replace those of the kind and go to the end, while the other sections keep their
// order. An empty fresh list would clear the section, so _performRefresh checks for that first.
QList<IptvItem> HomeScreen::_merged(const QList<IptvItem> &items, MediaKind kind, const QList<IptvItem> &fresh)
{
    QList<IptvItem> merged;
    merged.reserve(items.size() + fresh.size());
    for (const IptvItem &item : items) {
        if (item.kind != kind)
            merged.append(item);
    }
    merged.append(fresh);
    return merged;
}

void HomeScreen::_update(MediaKind kind, const QList<IptvItem> &fresh)
{
    _setItems(_merged(m_items, kind, fresh));
    rebuild();
}

QCoro::Task<void> HomeScreen::_loadReloadState()
{
    // The screen may be gone after any co_await, so the store and services are copied into locals
    // and self is checked before members are used again.
    QPointer<HomeScreen> self(this);
    SecureProfileStore *store = m_services->store;
    const Services services = m_services;

    // All three markers are read at once.
    QCoro::Task<std::optional<QDateTime>> reads[] = {store->readSectionRefresh(MediaKind::live),
                                                     store->readSectionRefresh(MediaKind::movie),
                                                     store->readSectionRefresh(MediaKind::series)};
    std::optional<QDateTime> markers[3];
    for (int i = 0; i < 3; ++i) {
        try {
            // Each read has its own try, so one failure leaves the other markers usable.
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
        // The index relies on the kinds being numbered in the order of the reads above. In the age
        // check below, a marker 47 hours old counts as one day.
        const std::optional<QDateTime> &marker = markers[int(kind)];
        // Whole days, truncated; a marker in the future is never stale.
        const bool old = marker && marker->msecsTo(now) / kDayMs >= kStaleAfterDays;
        if (itemsOf(kind).isEmpty() || !marker || old)
            stale.insert(kind);
    }
    m_reloadRequired = std::move(stale);
    m_reloadStateLoaded = true;
    rebuild();
}

// A stale section stays locked although it has items, until a refresh takes it out of
// m_reloadRequired.
bool HomeScreen::_sectionLocked(MediaKind kind) const
{
    if (!m_reloadStateLoaded)
        return true;
    if (m_reloadRequired.contains(kind))
        return true;
    return itemsOf(kind).isEmpty();
}

// Joins the refresh of this kind if one is queued or running, so both callers get the same result
// from one download. Otherwise it appends a run to the queue: refreshes of different kinds go one
// after another.
QCoro::Task<bool> HomeScreen::_refresh(MediaKind kind)
{
    if (!m_reloadStateLoaded)
        co_return false;
    if (const auto pending = m_pendingRefreshes.find(kind); pending != m_pendingRefreshes.end()) {
        // A copy of its own, because runQueued erases the map entry before it completes the
        // result.
        const std::shared_ptr<PendingResult> joined = pending->second;
        co_return co_await *joined;
    }
    if (isShown()) {
        m_refreshing.insert(kind);
        m_refreshProgress[kind] = 0;
        emit refreshProgressChanged(int(kind), 0);
        rebuild();
    }
    const std::shared_ptr<PendingResult> previous = m_refreshChain;
    // Two results per run: tracked gives the outcome to the callers as soon as the refresh ends,
    // while tail completes a pause later and lets the next run start.
    const std::shared_ptr<PendingResult> tracked = PendingResult::make();
    const std::shared_ptr<PendingResult> tail = PendingResult::make();
    m_refreshChain = tail;
    m_pendingRefreshes[kind] = tracked;
    runQueued(kind, previous, tracked, tail);
    co_return co_await *tracked;
}

QCoro::Task<bool> HomeScreen::runQueued(MediaKind kind, std::shared_ptr<PendingResult> previous,
                                        std::shared_ptr<PendingResult> tracked, std::shared_ptr<PendingResult> tail)
{
    QPointer<HomeScreen> self(this);
    const Millis pause = m_services->timings.refreshPause;
    co_await *previous;

    bool succeeded = false;
    if (self) {
        try {
            succeeded = co_await _performRefresh(kind);
        } catch (...) {
            // Anything at all, a bug included: this run is detached and every later refresh
            // waits for its completion step below. The failures a refresh expects were
            // already told to the user by _performRefresh.
            succeeded = false; // a failure never stops the queue
        }
    }

    // Completion step, whatever the outcome.
    if (self) {
        // Erased only while the entry is still this run's own.
        if (const auto it = m_pendingRefreshes.find(kind); it != m_pendingRefreshes.end() && it->second == tracked)
            m_pendingRefreshes.erase(it);
        stopProgressTimer(kind);
        if (isShown()) {
            m_refreshing.erase(kind);
            m_refreshProgress.erase(kind);
            rebuild();
        }
    }
    // Outside the check on self: callers and the next run wait for these even when the screen is
    // gone. The entry was erased first, so a caller that refreshes again on resuming starts a new
    // run instead of joining this finished one.
    tracked->complete(succeeded);
    QTimer::singleShot(pause, [tail] { tail->complete(true); });
    co_return succeeded;
}

// Merges the download into the shown items first and writes it to the store afterwards. A failed
// write therefore gives the message and false, while the fresh items stay on screen.
QCoro::Task<bool> HomeScreen::_performRefresh(MediaKind kind)
{
    QPointer<HomeScreen> self(this);
    const Services services = m_services;
    _startRefreshProgress(kind);
    try {
        const QList<IptvItem> fresh = co_await _fetchFresh(kind);
        if (stillShown(self) && !fresh.isEmpty()) {
            _setRefreshProgress(kind, kProgressDownloaded);
            _update(kind, fresh);
            m_reloadRequired.erase(kind);
            // Needed again because _update rebuilt while the section was still in
            // m_reloadRequired.
            rebuild();
            _setRefreshProgress(kind, kProgressMerged);
            // The items are written before their marker, so a failed write leaves no new marker
            // that would make the old stored items count as fresh.
            co_await services->store->saveCatalogSection(kind, fresh);
            co_await services->store->saveSectionRefresh(kind, services->now());
            if (self)
                _setRefreshProgress(kind, kProgressDone);
            // Keeps the finished state visible for a moment: runQueued clears the progress only
            // after this returns.
            co_await QCoro::sleepFor(services->timings.completedHold);
            co_return true;
        }
        if (stillShown(self))
            navigator()->showMessage(QString::fromUtf8(kRefreshFailed));
        co_return !fresh.isEmpty();
    } catch (const Failure &) {
        // Download or write failure: one fixed text, whatever the cause.
    }
    if (stillShown(self))
        navigator()->showMessage(QString::fromUtf8(kRefreshFailed));
    co_return false;
}

// An empty list counts as a failed attempt, just like an exception. The wait grows with each
// attempt: retryWait after the first, twice that after the second, and none after the last.
QCoro::Task<QList<IptvItem>> HomeScreen::_fetchFresh(MediaKind kind)
{
    QPointer<HomeScreen> self(this);
    const std::shared_ptr<NetworkIptvRepository> repository = m_repository;
    const IptvProfile profile = m_profile;
    const Millis retryWait = m_services->timings.retryWait;

    std::exception_ptr lastFailure;
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        // A screen that has left the stack has closed its client: no further requests.
        if (!stillShown(self))
            throw IptvNetworkException(QStringLiteral("client closed"));
        // The check for a closed screen stands outside this try, so its exception ends the
        // attempts at once instead of being retried.
        try {
            QList<IptvItem> items = co_await downloadSection(*repository, kind, profile);
            if (!items.isEmpty())
                co_return items;
        } catch (const Failure &) {
            // Only recorded here, since co_await is not allowed in a handler; the wait follows
            // below.
            lastFailure = std::current_exception();
        }
        if (attempt + 1 < kDownloadAttempts)
            co_await QCoro::sleepFor(retryWait * (attempt + 1));
    }
    // One recorded failure is enough to throw, even if a later attempt returned an empty list; the
    // empty result means that no attempt threw.
    if (lastFailure)
        std::rethrow_exception(lastFailure);
    co_return QList<IptvItem>{};
}

void HomeScreen::_setRefreshProgress(MediaKind kind, int value)
{
    if (!isShown())
        return;
    const int clamped = std::clamp(value, 0, 100);
    m_refreshProgress[kind] = clamped;
    emit refreshProgressChanged(int(kind), clamped);
    rebuild();
}

void HomeScreen::_startRefreshProgress(MediaKind kind)
{
    // An earlier timer of this kind would otherwise lose its map entry below and tick on with
    // nothing left to stop it.
    stopProgressTimer(kind);
    _setRefreshProgress(kind, kProgressStart);
    auto *timer = new QTimer(this);
    timer->setInterval(m_services->timings.progressTick);
    connect(timer, &QTimer::timeout, this, [this, kind] { tickProgress(kind); });
    m_progressTimers[kind] = timer;
    timer->start();
}

void HomeScreen::tickProgress(MediaKind kind)
{
    const auto recorded = m_refreshProgress.find(kind);
    const int value = recorded == m_refreshProgress.end() ? kProgressStart : recorded->second;
    // Also ends the timer once _performRefresh has moved past the ceiling: at 88 the next tick
    // stops it and leaves the value alone.
    if (value >= kProgressCeiling) {
        stopProgressTimer(kind);
        return;
    }
    // From 3 the value climbs by threes to 42 and 45, then by ones from 46 to 84.
    _setRefreshProgress(kind, value + (value <= kProgressFastUntil ? 3 : 1));
}

// Does nothing when the kind has no timer, so runQueued can call it after the curve has already
// stopped itself.
void HomeScreen::stopProgressTimer(MediaKind kind)
{
    const auto it = m_progressTimers.find(kind);
    if (it == m_progressTimers.end())
        return;
    it->second->stop();
    it->second->deleteLater(); // may be called from the timer's own tick
    m_progressTimers.erase(it);
}

} // namespace tiravond
