#pragma once

#include "app/app_services.h"
#include "app/cached_sections.h"
#include "app/home_cards.h"
#include "shell/navigator.h"
#include "app/refresh_queue.h"
#include "browse/browse_services.h"
#include "core/compact_catalog.h"
#include "core/guide/guide.h"
#include "core/iptv_repository.h"
#include "core/account_settings.h"
#include "core/lineup.h"
#include "core/provider_failure.h"

#include <QDateTime>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <map>
#include <set>
#include <memory>

namespace tiravond {

// The root screen while signed in: the three section cards with their refresh state, the
// account line, a clock and the expiry; settings and sign-out. It owns the in-memory catalog;
// its refresh queue (refresh_queue.h) downloads sections into it.
class HomeScreen : public Screen, private RefreshQueue::Catalog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(tiravond::HomeCardModel *cards READ cardModel CONSTANT)
    Q_PROPERTY(QString userText READ userText CONSTANT)
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY stateChanged)
public:
    static constexpr const char *kRefreshFailed = RefreshQueue::kRefreshFailed;
    // The footer's expiry line once the provider has ended the account.
    static constexpr const char *kExpiredOn = QT_TRANSLATE_NOOP("tiravond", "Expired: %1");
    static constexpr const char *kAccountEnded = QT_TRANSLATE_NOOP("tiravond", "Subscription ended");
    // A guide refresh that found the disk full (the guide shown stays as it was).
    static constexpr const char *kGuideNotSaved =
        QT_TRANSLATE_NOOP("tiravond", "The programme guide could not be saved");

    HomeScreen(Services services, QList<IptvItem> items, IptvProfile profile, QObject *parent = nullptr);
    // With the cached catalog: each section shows its state from its refresh marker and its
    // stored item count, and its items are read after the first frame, section by section.
    HomeScreen(Services services, IptvProfile profile, CachedSections::Counts counts, QObject *parent = nullptr);
    // The same with reads already under way (the splash screen's), which this screen takes
    // over: the sections read so far are in place from the start.
    HomeScreen(Services services, IptvProfile profile, CachedSections *cached, QObject *parent = nullptr);
    ~HomeScreen() override;

    // --- view
    HomeCardModel *cardModel() { return &m_cardModel; }
    // The cards' values, one map per card.
    QVariantList cards() const;
    QString userText() const;
    QString timeText() const;
    QString expiryText() const;
    static QString sectionTitle(MediaKind kind);

    // Opening a section that is already being opened (its refresh runs) does nothing.
    Q_INVOKABLE void open(int kind)
    {
        startGuarded(_open(MediaKind(kind)), this, reportOnScreen(this, "Opening a section"));
    }
    Q_INVOKABLE void refresh(int kind)
    {
        startGuarded(_refresh(MediaKind(kind)), this, reportOnScreen(this, "Refreshing a section"));
    }
    // The view's transition onto the stack has ended: the next frame shows the home fully.
    Q_INVOKABLE void transitionEnded();
    Q_INVOKABLE void showSettings()
    {
        startGuarded(_showSettings(), this, reportOnScreen(this, "Opening the settings"));
    }

    // --- refreshes, through the queue
    RefreshQueue &refreshQueue() { return m_refreshes; }

    // --- state, for the view and tests
    const IptvProfile &profile() const { return m_profile; }
    // The account's programme guide, made (and its stored copy read) when first needed.
    GuideService *guide();
    // The account's order and hidden entries, read from the store when first needed.
    CustomerLineup *lineup();
    // The account's preferences (read after the first frame).
    AccountSettings *settings() { return m_settings; }
    // The section's catalog in memory (empty until it is read or refreshed).
    const CatalogPtr &catalogOf(MediaKind kind) const { return m_catalogs.at(kind); }
    bool reloadStateLoaded() const { return m_refreshes.loaded(); }
    // False while the section's cached items are still being read.
    bool sectionReady(MediaKind kind) const { return !m_cached->pending(kind); }
    // The section's item count: the stored one while its items are being read (nullopt when
    // none was recorded), then that of the items in memory.
    std::optional<qint64> sectionCount(MediaKind kind) const
    {
        return m_cached->pending(kind) ? m_cached->storedCount(kind) : std::optional<qint64>(catalogOf(kind)->size());
    }
    bool isRefreshing(MediaKind kind) const { return m_refreshes.isRefreshing(kind); }
    // The percentage on the card; 0 when none is recorded.
    int refreshProgress(MediaKind kind) const { return m_refreshes.progress(kind); }
    QDateTime now() const { return m_now; }

signals:
    // The screen's state changed: the view rebuilds from the properties.
    void stateChanged();
    // A section's progress value was set (also 0 when it joins the queue).
    void refreshProgressChanged(int kind, int value);

protected:
    void afterFirstFrame() override;

private:
    HomeScreen(Services services, QList<IptvItem> items, IptvProfile profile, CachedSections *cached, QObject *parent);
    friend struct HomeScreenPrivate;

    // --- footer texts
    static QString _time(const QDateTime &time);
    static QString _date(const QDateTime &time);

    // --- screen operations
    // The refresh markers, then the cached sections' items.
    QCoro::Task<void> _loadAfterFirstFrame();
    // Asks the provider for the account's status once per start: a new expiry is kept, an
    // account the provider ended is named; without a network nothing changes.
    QCoro::Task<void> _checkAccount();
    QCoro::Task<void> _open(MediaKind kind);
    QCoro::Task<void> _showSettings();
    QCoro::Task<void> _chooseUserAgent();
    // The hidden categories and channels of every section; choosing one shows it again.
    QCoro::Task<void> _showHidden();
    QCoro::Task<void> _openSettingsScreen();
    // Asks once whether to sign out.
    QCoro::Task<void> _confirmLogout();
    // The languages, the current one marked; the one chosen applies at once and is kept.
    QCoro::Task<void> _chooseLanguage();
    QCoro::Task<void> _logout();

    // --- catalog
    // Each section's catalog from a list of items of any sections.
    void _setSections(const QList<IptvItem> &items);

    // --- refreshes, through the queue
    bool _sectionLocked(MediaKind kind) const { return m_refreshes.locked(kind); }
    // Yields whether the section was downloaded (and, while shown, merged and saved).
    QCoro::Task<bool> _refresh(MediaKind kind) { return m_refreshes.refresh(kind); }

    // --- RefreshQueue::Catalog
    bool hasItems(MediaKind kind) const override
    {
        return m_cached->pending(kind) ? m_cached->mayHaveItems(kind) : !catalogOf(kind)->empty();
    }
    void replaceSection(MediaKind kind, CatalogPtr fresh) override;
    CatalogPtr section(MediaKind kind) const override { return catalogOf(kind); }

    void rebuild();
    QList<HomeCard> cardStates() const;
    void tickClock();
    // The browsing services with the account's guide.
    BrowseServicesPtr browseServices();

    Services m_services;
    IptvProfile m_profile;

    // One catalog for each section, shared with the section pages and the cache writer.
    std::map<MediaKind, CatalogPtr> m_catalogs;
    // The cached sections still being read (owned by this screen).
    CachedSections *m_cached = nullptr;
    bool m_drawnReported = false; // the start-up moment "home_drawn" is reported once
    QTimer m_clock;
    QDateTime m_now;
    HomeCardModel m_cardModel;
    // The sections whose opening runs (a locked one waits for its refresh).
    std::set<MediaKind> m_opening;

    std::unique_ptr<GuideService> m_guide;
    CustomerLineup *m_lineup = nullptr;
    AccountSettings *m_settings = nullptr;
    // The start's account check, and what it found when the provider ended the account.
    // Shared with the check itself, which keeps it alive past the screen.
    std::shared_ptr<NetworkIptvRepository> m_accountCheck;
    std::optional<ProviderFailure> m_accountEnded;
    BrowseServicesPtr m_browse;

    // Last, so that it goes first: no refresh outlives the catalog it writes to.
    RefreshQueue m_refreshes;
};

} // namespace tiravond
