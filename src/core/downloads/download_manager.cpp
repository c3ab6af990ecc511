/*
 * Runs offline downloads as coroutines over a table of shared task records. start() hands a task
 * to the transfer with two callbacks: one writes progress into the record, the other reads the
 * pause and delete flags that the other methods set there. Whatever changes a task emits changed()
 * and, where the stored list is affected, has the unfinished tasks rewritten by a single writer;
 * restore() reads them back as paused tasks. Since the manager, its table and the flags can change
 * at any suspension, the methods hold a QPointer and shared task pointers across co_await and look
 * again afterwards.
 */
#include "core/downloads/download_manager.h"
#include "core/downloads/download_transfer_p.h"
#include "core/ui_text.h"

#include "core/guarded_task.h"
#include "core/personal_lists_p.h"
#include "core/platform/app_dirs.h"
#include "core/secure_profile_store.h"

#include <QCoroTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tiravond {

namespace {

const QRegularExpression &offlinePrefix()
{
    // The middle part may hold no hyphen, so the match ends at the second one and hyphens in the
    // item's own id survive: "offline-x-12-7" loses "offline-x-" and leaves "12-7".
    static const QRegularExpression prefix(QStringLiteral("^offline-[^-]+-"));
    return prefix;
}

bool isOfflineCopy(const IptvItem &item) { return offlinePrefix().match(item.id).hasMatch(); }

bool offlineFileExists(const IptvItem &offline)
{
    // An item without a stream address, with a remote one, or whose path is a directory counts as
    // having no file.
    const QUrl url(offline.streamUrl.value_or(QString()));
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

// The catalog item an offline copy was made from, as far as file naming goes: same kind,
// name and extension, the item's own id.
IptvItem namingItemOf(const IptvItem &item)
{
    if (!isOfflineCopy(item))
        return item;
    // Only the id changes; the stream address is still the one of the offline copy.
    IptvItem original = item;
    original.id.remove(offlinePrefix());
    return original;
}

} // namespace

DownloadManager::DownloadManager(SecureProfileStore &store, DownloadManagerSettings settings, QObject *parent)
    : QObject(parent), m_store(store), m_settings(std::move(settings))
{
    // A steady clock keeps the throttles and the deadline in pauseAll() unaffected by changes to
    // the system time.
    if (!m_settings.clock) {
        m_settings.clock = [] {
            return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

DownloadManager::~DownloadManager() = default;

DownloadManager &DownloadManager::instance()
{
    // Lives for the whole process; never destroyed, so late transfers never see a dead manager.
    static DownloadManager *manager = new DownloadManager(SecureProfileStore::instance());
    return *manager;
}

QString DownloadManager::_key(const IptvItem &item)
{
    // A catalog item and its offline copy must give the same key, or one item could have two
    // tasks. An id that starts with "offline-" but does not fit the whole pattern is kept as it
    // is.
    QString id = item.id;
    if (id.startsWith(QLatin1String("offline-")))
        id.remove(offlinePrefix());
    // The kind keeps items of different kinds with equal ids apart.
    return mediaKindName(item.kind) + QLatin1Char(':') + id;
}

QString DownloadManager::_percentText(double progress)
{
    // std::round rounds halves away from zero.
    // In the language's digits and percent sign.
    const QLocale locale = uiLocale();
    // A progress of 0.125 gives 12.5, which is shown as 13.
    return locale.toString(static_cast<qint64>(std::round(progress * 100))) + locale.percent();
}

DownloadManager::TaskPtr DownloadManager::find(const QString &key) const
{
    // A linear search, because the table is a vector that keeps insertion order for tasks().
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [&key](const auto &entry) { return entry.first == key; });
    return it == m_tasks.end() ? nullptr : it->second;
}

void DownloadManager::forget(const QString &key, const TaskPtr &task)
{
    // The key alone is not enough: after a delete, a new task may already stand under the same
    // key, and the old run must not remove it.
    std::erase_if(m_tasks, [&](const auto &entry) { return entry.first == key && entry.second == task; });
}

QList<ActiveDownload> DownloadManager::tasks() const
{
    QList<ActiveDownload> list;
    list.reserve(qsizetype(m_tasks.size()));
    for (const auto &entry : m_tasks)
        list.append(*entry.second);
    return list;
}

std::optional<ActiveDownload> DownloadManager::taskFor(const IptvItem &item) const
{
    const TaskPtr task = find(_key(item));
    if (!task || task->offlineItem)
        return std::nullopt;
    return *task;
}

void DownloadManager::_notifyProgress()
{
    const Millis now = m_settings.clock();
    // Calls inside the period are dropped, not postponed: with 600 ms, one at 599 ms after the
    // last signal is lost and one at 600 ms gets through. State changes emit changed() directly,
    // so they are not held back here.
    if (m_lastProgressNotification && now - *m_lastProgressNotification < m_settings.progressPeriod)
        return;
    m_lastProgressNotification = now;
    emit changed();
}

QCoro::Task<void> DownloadManager::start(IptvItem item)
{
    if (item.kind == MediaKind::live)
        co_return;
    const QString key = _key(item);
    TaskPtr task = find(key);
    if (!task) {
        task = std::make_shared<ActiveDownload>();
        task->item = item;
        task->status = uiText(kStatusWaiting);
        m_tasks.emplace_back(key, task);
    }
    // A finished download whose file has gone (removed from the downloads list, or by hand)
    // is downloaded again: only a copy that is still there counts as finished.
    if (task->offlineItem && !task->running && !offlineFileExists(*task->offlineItem)) {
        // Copied first, because the reset below wipes the task's item. The record is reset in
        // place, so the table keeps its pointer and its position.
        const IptvItem original = task->item;
        *task = ActiveDownload{};
        task->item = original;
        task->status = uiText(kStatusWaiting);
    }
    // This keeps a task to one transfer. A run that is still pausing also counts as running, so a
    // start at that moment does not take the pause back.
    if (task->running || task->offlineItem) {
        emit changed();
        co_return;
    }
    // A deleted run of the same item is still ending and will delete files of the same name. The
    // new task stays in the table as waiting, and finishDeletedRun() starts it.
    if (m_draining.contains(key)) {
        m_startWhenDrained.insert(key);
        emit changed();
        co_return;
    }

    task->paused = false;
    task->deleted = false;
    task->error = nullptr;
    // Set before the first co_await, so a second start() of this item already finds the task
    // running.
    task->running = true;
    task->status = uiText(task->progress > 0 ? kStatusResuming : kStatusStarting);
    emit changed();
    _notifyPersonalLibraryChanged();
    keepUnfinished();

    QPointer<DownloadManager> self(this);
    // The callback shares ownership of the task but only watches the manager, so a late call still
    // has a valid record to write to. The time of the last store write is common to all tasks, so
    // several downloads together do not write more often than one.
    auto onProgress = [self, task](double fraction) {
        task->progress = std::clamp(fraction, 0.0, 1.0);
        task->status = uiText(kStatusDownloading) + _percentText(task->progress);
        if (self) {
            self->_notifyProgress();
            const Millis now = self->m_settings.clock();
            if (!self->m_lastKept || now - *self->m_lastKept >= self->m_settings.keepPeriod) {
                self->m_lastKept = now;
                self->keepUnfinished();
            }
        }
    };
    // Deleted is tested first because deleteDownload() sets both flags; a delete has to end the
    // run by its own exception and not as a pause.
    auto shouldContinue = [task] {
        if (task->deleted)
            throw DownloadDeletedException();
        return !task->paused;
    };

    std::optional<IptvItem> offline;
    std::exception_ptr failure;
    bool pausedRun = false;
    QString failureText = uiText(kStatusFailed);
    try {
        if (m_settings.runTransfer)
            offline = co_await m_settings.runTransfer(task->item, onProgress, shouldContinue, m_store,
                                                      m_settings.transfer);
        else
            offline = co_await _downloadForOffline(task->item, onProgress, shouldContinue, m_store,
                                                   m_settings.transfer);
    } catch (const DownloadPausedException &) {
        pausedRun = true;
    } catch (const DownloadDeletedException &) {
    } catch (const DiskFullError &error) {
        // The one failure the user can act on: the card says what stopped it.
        failure = std::current_exception();
        failureText = error.message();
    } catch (const Failure &) {
        failure = std::current_exception();
    }
    // The manager may have gone during the transfer; nothing below may touch its members in that
    // case.
    if (!self)
        co_return;

    if (task->deleted) {
        // A delete that landed while the run was finishing: the record this run wrote goes too.
        co_await finishDeletedRun(key, task, offline);
        co_return;
    }
    // The result is tested before the pause, so a run that completed despite a late pause request
    // is shown as saved.
    if (offline) {
        task->offlineItem = offline;
        task->progress = 1;
        task->status = uiText(kStatusSaved);
    } else if (pausedRun) {
        task->status = uiText(kStatusPaused) + _percentText(task->progress);
    } else {
        task->error = failure;
        task->status = failureText;
    }
    // pauseAll() polls this flag to learn that the run has ended.
    task->running = false;
    emit changed();
    _notifyPersonalLibraryChanged();
    keepUnfinished();
}

// Second half of a delete that met a running transfer. A failure is held back until the end, so
// that the drain count is lowered and a waiting start gets its turn even when the clean-up fails.
QCoro::Task<void> DownloadManager::finishDeletedRun(QString key, TaskPtr task, std::optional<IptvItem> offline)
{
    QPointer<DownloadManager> self(this);
    forget(key, task);
    std::exception_ptr failure;
    try {
        // The run may have completed while the delete was under way: its record and file go too.
        if (offline)
            co_await m_store.removeDownload(*offline);
        co_await _deleteDownloadFilesFor(task->item);
    } catch (const Failure &) {
        failure = std::current_exception();
    }
    task->running = false;
    if (!self)
        co_return;
    emit changed();
    _notifyPersonalLibraryChanged();

    // deleteDownload() added one for the running task it removed. At zero the entry goes, and
    // start() no longer holds this key back.
    if (--m_draining[key] <= 0) {
        m_draining.remove(key);
        if (m_startWhenDrained.remove(key)) {
            // Looked up again because the waiting task may itself have been deleted since; then
            // nothing is found and nothing starts.
            if (const TaskPtr waiting = find(key); waiting && !waiting->running)
                [[maybe_unused]] auto run = start(waiting->item);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DownloadManager::pauseOrResume(IptvItem item)
{
    const TaskPtr task = find(_key(item));
    if (!task) {
        [[maybe_unused]] auto run = start(std::move(item));
        return;
    }
    // Only the flag is set; the run notices it the next time the transfer asks whether to
    // continue. A further call while the run is still pausing does nothing.
    if (task->running && !task->paused) {
        task->paused = true;
        task->status = uiText(kStatusPausing);
        emit changed();
        return;
    }
    if (!task->running)
        [[maybe_unused]] auto run = start(task->item);
}

QCoro::Task<void> DownloadManager::pauseAll()
{
    QPointer<DownloadManager> self(this);
    // A separate list of shared pointers, because the table may change while this coroutine
    // sleeps. Runs that were already pausing are waited for too.
    std::vector<TaskPtr> paused;
    for (const auto &[key, task] : m_tasks) {
        if (!task->running)
            continue;
        paused.push_back(task);
        if (!task->paused) {
            task->paused = true;
            task->status = uiText(kStatusPausing);
        }
    }
    if (paused.empty())
        co_return;
    emit changed();
    // A run ends at its next chunk; one that waits for a stalled server must not hold the
    // caller up, and stores nothing when it ends anyway.
    const Millis deadline = m_settings.clock() + m_settings.signOutWait;
    // The first wait ends at the deadline, the second one a whole wait later: with 3000 ms, the
    // runs have until 3000 ms and the store write until 6000 ms after the start. Each wait ends
    // early once its condition is met.
    constexpr Millis kPoll{20};
    while (self && m_settings.clock() < deadline
           && std::any_of(paused.cbegin(), paused.cend(), [](const TaskPtr &task) { return task->running; }))
        co_await QCoro::sleepFor(kPoll);
    // The paused tasks are in the store before the caller goes on (the window may close next).
    while (self && m_keeping && m_settings.clock() < deadline + m_settings.signOutWait)
        co_await QCoro::sleepFor(kPoll);
}

int DownloadManager::runningCount() const
{
    // A run that is pausing is still running but is left out of the count.
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(),
                             [](const auto &entry) { return entry.second->running && !entry.second->paused; }));
}

void DownloadManager::keepUnfinished()
{
    // Set even while a write is under way: the writer then goes round once more, so several
    // changes during one write cost one further write.
    m_keepAgain = true;
    if (m_keeping)
        return;
    m_keeping = true;
    startGuarded(writeUnfinished(), this, ignoreFailure("Keeping the unfinished downloads"));
}

QCoro::Task<void> DownloadManager::writeUnfinished()
{
    QPointer<DownloadManager> self(this);
    // Clears the flag on every way out of the coroutine, exceptions included; if it stayed set,
    // keepUnfinished() would never start a writer again.
    struct Done {
        QPointer<DownloadManager> self;
        ~Done()
        {
            if (self)
                self->m_keeping = false;
        }
    } done{self};
    while (self && m_keepAgain) {
        // Cleared before the list is built, so a change that arrives during the save sets it again
        // and is not lost.
        m_keepAgain = false;
        QList<SecureProfileStore::UnfinishedDownload> unfinished;
        for (const auto &[key, task] : m_tasks) {
            if (!task->offlineItem && !task->deleted)
                unfinished.append({task->item, task->progress});
        }
        try {
            co_await m_store.saveUnfinishedDownloads(std::move(unfinished));
        } catch (const Failure &) {
            // Kept in memory still; the next change tries again.
        }
    }
}

QCoro::Task<void> DownloadManager::restore()
{
    QPointer<DownloadManager> self(this);
    QList<SecureProfileStore::UnfinishedDownload> stored;
    try {
        stored = co_await m_store.readUnfinishedDownloads();
    } catch (const Failure &) {
        // Unreadable: the partial files stay, and a later start of the same item resumes them.
        co_return;
    }
    if (!self)
        co_return;
    bool added = false;
    for (const SecureProfileStore::UnfinishedDownload &download : std::as_const(stored)) {
        if (download.item.kind == MediaKind::live)
            continue;
        const QString key = _key(download.item);
        // The user may have started the item while the store was being read; that task is newer
        // than the stored one.
        if (find(key))
            continue;
        auto task = std::make_shared<ActiveDownload>();
        task->item = download.item;
        task->progress = download.progress;
        // Paused and not running, so pauseOrResume() takes it up through start().
        task->paused = true;
        task->status = uiText(kStatusPaused) + _percentText(task->progress);
        m_tasks.emplace_back(key, task);
        added = true;
    }
    if (added) {
        emit changed();
        _notifyPersonalLibraryChanged();
    }
    // Only after the restored tasks are in the table, since their partial files are recognised by
    // them.
    co_await removeOrphanPartials();
}

QCoro::Task<void> DownloadManager::removeOrphanPartials()
{
    QPointer<DownloadManager> self(this);
    // A copy, because the loop below suspends and the table may change meanwhile.
    std::vector<TaskPtr> tasks;
    for (const auto &[key, task] : m_tasks)
        tasks.push_back(task);
    QSet<QString> kept;
    for (const TaskPtr &task : tasks) {
        try {
            kept.insert(QFileInfo((co_await _downloadFilesFor(task->item)).partial).absoluteFilePath());
        } catch (const Failure &) {
            co_return; // no offline folder to look into
        }
    }
    if (!self)
        co_return;
    // A download started meanwhile writes a partial file of its own.
    for (const auto &[key, task] : m_tasks) {
        // One unknown task is enough to give up the whole clean-up, as its partial file is not in
        // the kept set. Nothing suspends between this check and the removal, so no task can slip
        // in.
        if (std::find(tasks.cbegin(), tasks.cend(), task) == tasks.cend())
            co_return;
    }
    const QDir directory(AppDirs::offlineDir());
    for (const QFileInfo &file : directory.entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
        const QString path = file.absoluteFilePath();
        if (!kept.contains(path) && AppDirs::isInsideOfflineDir(path))
            QFile::remove(path);
    }
}

QCoro::Task<void> DownloadManager::deleteDownload(IptvItem item)
{
    QPointer<DownloadManager> self(this);
    const QString key = _key(item);
    // Used when no task is known, for example for a finished copy from an earlier process.
    IptvItem filesItem = namingItemOf(item);
    if (const TaskPtr task = find(key)) {
        // The run holds this same record, so it sees the flags even after the task has left the
        // table.
        task->deleted = true;
        task->paused = true;
        task->status = uiText(kStatusDeleting);
        // Only a running task has a run whose end can lower the count again.
        if (task->running)
            ++m_draining[key];
        forget(key, task);
        // The run named its files after the task's item, which may differ from the one passed in.
        filesItem = task->item;
        emit changed();
        keepUnfinished();
    }

    co_await m_store.removeDownload(item);
    // The downloads list holds the offline copy, not the catalog item: drop that record too.
    if (!isOfflineCopy(item)) {
        const DownloadFiles files = co_await _downloadFilesFor(filesItem);
        co_await m_store.removeDownload(_offlineItemFor(item, files.file));
    }
    // A run that is still ending may leave files after this, so finishDeletedRun() deletes them
    // once more.
    co_await _deleteDownloadFilesFor(filesItem);
    if (!self)
        co_return;
    _notifyPersonalLibraryChanged();
    emit changed();
}

} // namespace tiravond
