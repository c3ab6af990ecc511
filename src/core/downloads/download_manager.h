#pragma once

#include "core/downloads/download_transfer.h"
#include "core/models.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tiravond {

class SecureProfileStore;

// One download task, as the cards show it.
struct ActiveDownload {
    IptvItem item;
    double progress = 0;
    QString status;
    std::optional<IptvItem> offlineItem;
    std::exception_ptr error;
    bool paused = false;
    bool deleted = false;
    bool running = false;
};

inline constexpr Millis kDownloadProgressPeriod{600};
// How long sign-out waits for the runs it paused to end.
inline constexpr Millis kDownloadSignOutWait{3000};
// While a download runs, its progress reaches the store at most this often (for the restart).
inline constexpr Millis kDownloadKeepPeriod{5000};

struct DownloadManagerSettings {
    DownloadTiming transfer;
    // Progress of all tasks together reaches the listeners at most once per period.
    Millis progressPeriod = kDownloadProgressPeriod;
    Millis signOutWait = kDownloadSignOutWait;
    Millis keepPeriod = kDownloadKeepPeriod;
    // Monotonic time for the throttle; empty means the steady clock.
    std::function<Millis()> clock;
    // Runs one transfer; empty means _downloadForOffline. Tests wrap it to place events
    // between its steps.
    std::function<QCoro::Task<IptvItem>(IptvItem, DownloadProgress, DownloadContinue, SecureProfileStore &,
                                        DownloadTiming)>
        runTransfer;
};

// The process-wide coordinator of offline downloads: one task per item (an offline copy
// shares its item's task), at most one transfer per task, pause and delete between chunks.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    explicit DownloadManager(SecureProfileStore &store, DownloadManagerSettings settings = {},
                             QObject *parent = nullptr);
    ~DownloadManager() override;

    static DownloadManager &instance();

    // All task records in insertion order, finished and failed ones included.
    QList<ActiveDownload> tasks() const;
    // The item's task unless it has finished.
    std::optional<ActiveDownload> taskFor(const IptvItem &item) const;

    // Starts or resumes the item's download; completes when that run ends. Live items are ignored.
    QCoro::Task<void> start(IptvItem item);
    // Pauses a running download, or resumes (or starts) a stopped one.
    void pauseOrResume(IptvItem item);
    // Pauses every running download (sign-out: no run may record its copy once the account is
    // gone) and completes when their runs have ended, or after the settings' sign-out wait. A
    // run still going then stores nothing when it ends; each task stays, paused and resumable.
    QCoro::Task<void> pauseAll();
    // The downloads that had not finished when the last process ended come back as paused
    // tasks with their progress (resumable from their partial files), and the partial files
    // that no task points to are removed. Tasks already in the table stay as they are.
    QCoro::Task<void> restore();
    // Downloads that run now and would pause if the window closed.
    int runningCount() const;
    // Stops any run, forgets the task, removes the download record and deletes the files.
    // (Named so because `delete` is reserved.)
    QCoro::Task<void> deleteDownload(IptvItem item);

    static constexpr const char *kStatusWaiting = QT_TRANSLATE_NOOP("tiravond", "Waiting to download");
    static constexpr const char *kStatusStarting = QT_TRANSLATE_NOOP("tiravond", "Starting download");
    static constexpr const char *kStatusResuming = QT_TRANSLATE_NOOP("tiravond", "Resuming download");
    static constexpr const char *kStatusDownloading = QT_TRANSLATE_NOOP("tiravond", "Downloading ");
    static constexpr const char *kStatusPausing = QT_TRANSLATE_NOOP("tiravond", "Pausing...");
    static constexpr const char *kStatusPaused = QT_TRANSLATE_NOOP("tiravond", "Paused ");
    static constexpr const char *kStatusSaved = QT_TRANSLATE_NOOP("tiravond", "Saved for offline");
    static constexpr const char *kStatusFailed = QT_TRANSLATE_NOOP("tiravond", "Unable to download");
    static constexpr const char *kStatusDeleting = QT_TRANSLATE_NOOP("tiravond", "Deleting...");

signals:
    // Every state change, and progress at most once per progress period.
    void changed();

private:
    friend struct DownloadManagerPrivate;
    using TaskPtr = std::shared_ptr<ActiveDownload>;

    static QString _key(const IptvItem &item);
    static QString _percentText(double progress);

    TaskPtr find(const QString &key) const;
    void forget(const QString &key, const TaskPtr &task);
    void _notifyProgress();
    QCoro::Task<void> finishDeletedRun(QString key, TaskPtr task, std::optional<IptvItem> offline);
    // Writes the unfinished tasks to the store soon; writes never overlap, the last state wins.
    void keepUnfinished();
    QCoro::Task<void> writeUnfinished();
    QCoro::Task<void> removeOrphanPartials();

    SecureProfileStore &m_store;
    DownloadManagerSettings m_settings;
    std::vector<std::pair<QString, TaskPtr>> m_tasks;
    std::optional<Millis> m_lastProgressNotification;
    // Keys whose deleted run has not reached its end yet: a new run waits for it, so the
    // old run's clean-up never removes the new run's files.
    QHash<QString, int> m_draining;
    QSet<QString> m_startWhenDrained;
    bool m_keepAgain = false;
    bool m_keeping = false;
    std::optional<Millis> m_lastKept;
};

} // namespace tiravond
