#include "core/downloads/download_manager.h"
#include "core/downloads/download_transfer_p.h"

#include "core/personal_lists_p.h"
#include "core/secure_profile_store.h"

#include <QCoroTimer>

#include <QFileInfo>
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
    static const QRegularExpression prefix(QStringLiteral("^offline-[^-]+-"));
    return prefix;
}

bool isOfflineCopy(const IptvItem &item) { return offlinePrefix().match(item.id).hasMatch(); }

bool offlineFileExists(const IptvItem &offline)
{
    const QUrl url(offline.streamUrl.value_or(QString()));
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

// The catalog item an offline copy was made from, as far as file naming goes: same kind,
// name and extension, the item's own id.
IptvItem namingItemOf(const IptvItem &item)
{
    if (!isOfflineCopy(item))
        return item;
    IptvItem original = item;
    original.id.remove(offlinePrefix());
    return original;
}

} // namespace

DownloadManager::DownloadManager(SecureProfileStore &store, DownloadManagerSettings settings, QObject *parent)
    : QObject(parent), m_store(store), m_settings(std::move(settings))
{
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
    QString id = item.id;
    if (id.startsWith(QLatin1String("offline-")))
        id.remove(offlinePrefix());
    return mediaKindName(item.kind) + QLatin1Char(':') + id;
}

QString DownloadManager::_percentText(double progress)
{
    // std::round rounds halves away from zero.
    return QString::number(static_cast<qint64>(std::round(progress * 100))) + QLatin1Char('%');
}

DownloadManager::TaskPtr DownloadManager::find(const QString &key) const
{
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [&key](const auto &entry) { return entry.first == key; });
    return it == m_tasks.end() ? nullptr : it->second;
}

void DownloadManager::forget(const QString &key, const TaskPtr &task)
{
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
        task->status = QString::fromLatin1(kStatusWaiting);
        m_tasks.emplace_back(key, task);
    }
    // A finished download whose file has gone (removed from the downloads list, or by hand)
    // is downloaded again: only a copy that is still there counts as finished.
    if (task->offlineItem && !task->running && !offlineFileExists(*task->offlineItem)) {
        const IptvItem original = task->item;
        *task = ActiveDownload{};
        task->item = original;
        task->status = QString::fromLatin1(kStatusWaiting);
    }
    if (task->running || task->offlineItem) {
        emit changed();
        co_return;
    }
    if (m_draining.contains(key)) {
        m_startWhenDrained.insert(key);
        emit changed();
        co_return;
    }

    task->paused = false;
    task->deleted = false;
    task->error = nullptr;
    task->running = true;
    task->status = QString::fromLatin1(task->progress > 0 ? kStatusResuming : kStatusStarting);
    emit changed();
    _notifyPersonalLibraryChanged();

    QPointer<DownloadManager> self(this);
    auto onProgress = [self, task](double fraction) {
        task->progress = std::clamp(fraction, 0.0, 1.0);
        task->status = QString::fromLatin1(kStatusDownloading) + _percentText(task->progress);
        if (self)
            self->_notifyProgress();
    };
    auto shouldContinue = [task] {
        if (task->deleted)
            throw DownloadDeletedException();
        return !task->paused;
    };

    std::optional<IptvItem> offline;
    std::exception_ptr failure;
    bool pausedRun = false;
    QString failureText = QString::fromLatin1(kStatusFailed);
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
    if (!self)
        co_return;

    if (task->deleted) {
        // A delete that landed while the run was finishing: the record this run wrote goes too.
        co_await finishDeletedRun(key, task, offline);
        co_return;
    }
    if (offline) {
        task->offlineItem = offline;
        task->progress = 1;
        task->status = QString::fromLatin1(kStatusSaved);
    } else if (pausedRun) {
        task->status = QString::fromLatin1(kStatusPaused) + _percentText(task->progress);
    } else {
        task->error = failure;
        task->status = failureText;
    }
    task->running = false;
    emit changed();
    _notifyPersonalLibraryChanged();
}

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

    if (--m_draining[key] <= 0) {
        m_draining.remove(key);
        if (m_startWhenDrained.remove(key)) {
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
    if (task->running && !task->paused) {
        task->paused = true;
        task->status = QString::fromLatin1(kStatusPausing);
        emit changed();
        return;
    }
    if (!task->running)
        [[maybe_unused]] auto run = start(task->item);
}

QCoro::Task<void> DownloadManager::pauseAll()
{
    QPointer<DownloadManager> self(this);
    std::vector<TaskPtr> paused;
    for (const auto &[key, task] : m_tasks) {
        if (!task->running)
            continue;
        paused.push_back(task);
        if (!task->paused) {
            task->paused = true;
            task->status = QString::fromLatin1(kStatusPausing);
        }
    }
    if (paused.empty())
        co_return;
    emit changed();
    // A run ends at its next chunk; one that waits for a stalled server must not hold the
    // caller up, and stores nothing when it ends anyway.
    const Millis deadline = m_settings.clock() + m_settings.signOutWait;
    constexpr Millis kPoll{20};
    while (self && m_settings.clock() < deadline
           && std::any_of(paused.cbegin(), paused.cend(), [](const TaskPtr &task) { return task->running; }))
        co_await QCoro::sleepFor(kPoll);
}

QCoro::Task<void> DownloadManager::deleteDownload(IptvItem item)
{
    QPointer<DownloadManager> self(this);
    const QString key = _key(item);
    IptvItem filesItem = namingItemOf(item);
    if (const TaskPtr task = find(key)) {
        task->deleted = true;
        task->paused = true;
        task->status = QString::fromLatin1(kStatusDeleting);
        if (task->running)
            ++m_draining[key];
        forget(key, task);
        filesItem = task->item;
        emit changed();
    }

    co_await m_store.removeDownload(item);
    // The downloads list holds the offline copy, not the catalog item: drop that record too.
    if (!isOfflineCopy(item)) {
        const DownloadFiles files = co_await _downloadFilesFor(filesItem);
        co_await m_store.removeDownload(_offlineItemFor(item, files.file));
    }
    co_await _deleteDownloadFilesFor(filesItem);
    if (!self)
        co_return;
    _notifyPersonalLibraryChanged();
    emit changed();
}

} // namespace tiravond
