#pragma once

#include "app/app_services.h"
#include "shell/pending_result.h"
#include "core/compact_catalog.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <map>
#include <memory>
#include <set>

namespace tiravond {

class Navigator;
class Screen;

// The three sections in their fixed order: live, movie, series.
inline constexpr MediaKind kSectionKinds[] = {MediaKind::live, MediaKind::movie, MediaKind::series};

// The section refreshes of the home screen: which sections are locked, one queue that runs
// one refresh at a time with a pause between two, the retries of a download, the progress
// curve on the cards, and the write order memory, cache file, marker. After every wait it goes
// on only while its screen is still shown; refreshes still queued when the screen has gone
// touch nothing. The catalog itself stays with the screen, behind Catalog.
class RefreshQueue : public QObject {
    Q_OBJECT
public:
    // The in-memory catalog the refreshes read and write a section of.
    class Catalog {
    public:
        virtual bool hasItems(MediaKind kind) const = 0;
        // Puts the fresh catalog in place of the section's, the other sections kept as they are.
        virtual void replaceSection(MediaKind kind, CatalogPtr fresh) = 0;
        // The section's catalog as it is now.
        virtual CatalogPtr section(MediaKind kind) const = 0;

    protected:
        ~Catalog() = default;
    };

    static constexpr const char *kRefreshFailed = QT_TRANSLATE_NOOP("tiravond", "Unable to refresh. Please try again.");
    // A refresh whose section file could not be written (the section stays as it is stored).
    static constexpr const char *kSectionNotSaved = QT_TRANSLATE_NOOP("tiravond", "This section could not be saved");
    static constexpr int kDownloadAttempts = 3;
    // The longest Retry-After of a busy provider that a retry waits for.
    static constexpr Millis kMostRetryAfterWait{10000};
    static constexpr int kStaleAfterDays = 7;

    // Works for the screen (shown or not, its navigator) and on its catalog, both outliving
    // the queue.
    RefreshQueue(Screen &screen, Catalog &catalog, Services services, IptvProfile profile);
    ~RefreshQueue() override;

    // The screen has left the stack: the section downloads in flight end at once and the
    // progress animations stop.
    void close();

    // Reads the three refresh markers and decides which sections are locked.
    QCoro::Task<void> loadReloadState();
    bool loaded() const { return m_loaded; }
    bool locked(MediaKind kind) const;
    // Yields whether the section was downloaded (and, while shown, merged and saved). A
    // refresh of a section already queued joins it.
    QCoro::Task<bool> refresh(MediaKind kind);
    bool isRefreshing(MediaKind kind) const { return m_refreshing.contains(kind); }
    // The percentage on the card; 0 when none is recorded.
    int progress(MediaKind kind) const
    {
        const auto it = m_progress.find(kind);
        return it == m_progress.end() ? 0 : it->second;
    }

    // Whether the screen is on the stack; with stillShown(), the check after every wait.
    bool isShown() const;

signals:
    // What the cards show changed.
    void changed();
    // A section's progress value was set (also 0 when it joins the queue).
    void progressChanged(int kind, int value);

private:
    Navigator *navigator() const;
    QCoro::Task<bool> runQueued(MediaKind kind, std::shared_ptr<PendingResult> previous,
                                std::shared_ptr<PendingResult> tracked, std::shared_ptr<PendingResult> chainTail);
    QCoro::Task<bool> performRefresh(MediaKind kind);
    QCoro::Task<CatalogPtr> fetchFresh(MediaKind kind);
    void setProgress(MediaKind kind, int value);
    void startProgress(MediaKind kind);
    void tickProgress(MediaKind kind);
    void stopProgressTimer(MediaKind kind);

    Screen &m_screen;
    Catalog &m_catalog;
    Services m_services;
    IptvProfile m_profile;
    // Shared with running refreshes, which keep it alive past the screen.
    std::shared_ptr<NetworkIptvRepository> m_repository;

    bool m_loaded = false;
    std::set<MediaKind> m_reloadRequired;
    std::set<MediaKind> m_refreshing;
    std::map<MediaKind, int> m_progress;
    std::map<MediaKind, QTimer *> m_progressTimers;
    std::map<MediaKind, std::shared_ptr<PendingResult>> m_pending;
    std::shared_ptr<PendingResult> m_chain = PendingResult::completed(true);
};

} // namespace tiravond
