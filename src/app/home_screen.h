#pragma once

#include "app/app_services.h"
#include "app/navigator.h"
#include "app/pending_result.h"
#include "browse/browse_services.h"

#include <QDateTime>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <map>
#include <set>
#include <memory>

namespace tiravond {

// The three sections in their fixed order: live, movie, series.
inline constexpr MediaKind kSectionKinds[] = {MediaKind::live, MediaKind::movie, MediaKind::series};

// The root screen while signed in: the three section cards with their refresh state, the
// account line, a clock and the expiry; settings and sign-out. It owns the in-memory catalog
// and the repository, and coordinates section refreshes (home_refresh.cpp): one queue, one
// refresh at a time, retries, progress, and the write order memory, cache file, marker.
class HomeScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QVariantList cards READ cards NOTIFY stateChanged)
    Q_PROPERTY(QString userText READ userText CONSTANT)
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
    Q_PROPERTY(QString expiryText READ expiryText CONSTANT)
public:
    static constexpr const char *kRefreshFailed = "Unable to refresh. Please try again.";
    static constexpr int kDownloadAttempts = 3;
    static constexpr int kStaleAfterDays = 7;

    HomeScreen(Services services, QList<IptvItem> items, IptvProfile profile, QObject *parent = nullptr);
    ~HomeScreen() override;

    // --- view
    QVariantList cards() const;
    QString userText() const;
    QString timeText() const;
    QString expiryText() const;
    static QString sectionTitle(MediaKind kind);

    Q_INVOKABLE void open(int kind) { _open(MediaKind(kind)); }
    Q_INVOKABLE void refresh(int kind) { _refresh(MediaKind(kind)); }
    Q_INVOKABLE void showSettings() { _showSettings(); }

    // --- footer texts
    static QString _two(int n);
    static QString _time(const QDateTime &time);
    static QString _date(const QDateTime &time);

    // --- screen operations
    QCoro::Task<void> _open(MediaKind kind);
    QCoro::Task<void> _showSettings();
    QCoro::Task<void> _logout();

    // --- refresh coordinator
    void _setItems(QList<IptvItem> items);
    static QList<IptvItem> _merged(const QList<IptvItem> &items, MediaKind kind, const QList<IptvItem> &fresh);
    QCoro::Task<void> _loadReloadState();
    bool _sectionLocked(MediaKind kind) const;
    // Yields whether the section was downloaded (and, while shown, merged and saved).
    QCoro::Task<bool> _refresh(MediaKind kind);
    QCoro::Task<bool> _performRefresh(MediaKind kind);
    QCoro::Task<QList<IptvItem>> _fetchFresh(MediaKind kind);
    void _update(MediaKind kind, const QList<IptvItem> &fresh);
    void _setRefreshProgress(MediaKind kind, int value);
    void _startRefreshProgress(MediaKind kind);

    // --- state, for the view and tests
    const IptvProfile &profile() const { return m_profile; }
    const QList<IptvItem> &items() const { return m_items; }
    QList<IptvItem> itemsOf(MediaKind kind) const
    {
        const auto it = m_itemsByKind.find(kind);
        return it == m_itemsByKind.end() ? QList<IptvItem>{} : it->second;
    }
    bool reloadStateLoaded() const { return m_reloadStateLoaded; }
    bool isRefreshing(MediaKind kind) const { return m_refreshing.contains(kind); }
    // The percentage on the card; 0 when none is recorded.
    int refreshProgress(MediaKind kind) const
    {
        const auto it = m_refreshProgress.find(kind);
        return it == m_refreshProgress.end() ? 0 : it->second;
    }
    QDateTime now() const { return m_now; }

signals:
    // The screen's state changed: the view rebuilds from the properties.
    void stateChanged();
    // A section's progress value was set (also 0 when it joins the queue).
    void refreshProgressChanged(int kind, int value);

protected:
    void afterFirstFrame() override;

private:
    void rebuild() { emit stateChanged(); }
    void tickClock();
    void tickProgress(MediaKind kind);
    void stopProgressTimer(MediaKind kind);
    QCoro::Task<bool> runQueued(MediaKind kind, std::shared_ptr<PendingResult> previous,
                                std::shared_ptr<PendingResult> tracked, std::shared_ptr<PendingResult> chainTail);

    Services m_services;
    IptvProfile m_profile;
    // Shared with running refreshes, which keep it alive past this screen.
    std::shared_ptr<NetworkIptvRepository> m_repository;

    QList<IptvItem> m_items;
    std::map<MediaKind, QList<IptvItem>> m_itemsByKind;
    QTimer m_clock;
    QDateTime m_now;

    bool m_reloadStateLoaded = false;
    std::set<MediaKind> m_reloadRequired;
    std::set<MediaKind> m_refreshing;
    std::map<MediaKind, int> m_refreshProgress;
    std::map<MediaKind, QTimer *> m_progressTimers;
    std::map<MediaKind, std::shared_ptr<PendingResult>> m_pendingRefreshes;
    std::shared_ptr<PendingResult> m_refreshChain = PendingResult::completed(true);
};

// Hosts one section with its items: the live, movie or series page, built with the browsing
// services. Without them (the shell's own tests) it shows the section's title and item count.
class RefreshableContentPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the home screen")
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount CONSTANT)
    Q_PROPERTY(QObject *section READ section CONSTANT)
public:
    RefreshableContentPage(MediaKind kind, QList<IptvItem> items, IptvProfile profile, BrowseServicesPtr browse,
                           QObject *parent = nullptr);

    MediaKind kind() const { return m_kind; }
    int kindValue() const { return int(m_kind); }
    QString title() const;
    int itemCount() const { return int(m_items.size()); }
    const QList<IptvItem> &items() const { return m_items; }
    const IptvProfile &profile() const { return m_profile; }
    QObject *section() const { return m_section; }

private:
    MediaKind m_kind;
    QList<IptvItem> m_items;
    IptvProfile m_profile;
    QObject *m_section = nullptr;
};

} // namespace tiravond
