#include "app/home_screen.h"

#include "app/login_screen.h"
#include "app/refreshable_content_page.h"
#include "app/settings_screen.h"
#include "core/build_settings.h"
#include "core/downloads/download_manager.h"
#include "core/guide/guide_feed.h"
#include "core/secure_profile_store.h"
#include "core/ui_text.h"
#include "shell/language.h"

#include <QVariantMap>

#include <utility>

namespace tiravond {

HomeScreen::HomeScreen(Services services, QList<IptvItem> items, IptvProfile profile, QObject *parent)
    : HomeScreen(std::move(services), std::move(items), std::move(profile), nullptr, parent)
{
}

HomeScreen::HomeScreen(Services services, QList<IptvItem> items, IptvProfile profile, CachedSections *cached,
                       QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/App/HomeScreen.qml")), parent)
    , m_services(std::move(services))
    , m_profile(std::move(profile))
    , m_refreshes(*this, *this, m_services, m_profile)
{
    _setSections(items);
    m_cached = cached ? cached : new CachedSections(m_services->store);
    m_cached->setParent(this);
    for (auto &[kind, catalog] : m_cached->takeRead())
        m_catalogs[kind] = std::move(catalog);
    connect(&m_refreshes, &RefreshQueue::progressChanged, this, &HomeScreen::refreshProgressChanged);
    connect(&m_refreshes, &RefreshQueue::changed, this, &HomeScreen::rebuild);
    m_now = m_services->now();
    m_clock.setInterval(m_services->timings.clockPeriod);
    connect(&m_clock, &QTimer::timeout, this, &HomeScreen::tickClock);
    m_clock.start();
    connect(m_cached, &CachedSections::sectionRead, this, [this] {
        for (auto &[kind, catalog] : m_cached->takeRead())
            m_catalogs[kind] = std::move(catalog);
        rebuild();
    });
    connect(m_cached, &CachedSections::allRead, this, [] { reportStartupMoment("sections_ready"); });
    m_settings = new AccountSettings(m_services->store, m_profile, this);
    connect(m_settings, &AccountSettings::changed, this, &HomeScreen::rebuild);
    // The player reads the signed-in account's preferences while this screen is shown.
    connect(this, &Screen::shownChanged, this, [this] {
        if (isShown())
            AccountSettings::setCurrent(m_settings);
    });
    // Leaving the stack (sign-out) stops the clock and the progress animations, and ends the
    // section downloads at once, so that none holds memory or overlaps the next account's
    // refresh; refreshes still in the queue find the screen gone and touch nothing.
    connect(this, &Screen::closed, this, [this] {
        if (m_accountCheck)
            m_accountCheck->close();
        m_cached->stop();
        m_refreshes.close();
        if (AccountSettings::current() == m_settings)
            AccountSettings::setCurrent(nullptr);
        m_clock.stop();
    });
    m_cardModel.update(cardStates());
}

HomeScreen::HomeScreen(Services services, IptvProfile profile, CachedSections::Counts counts, QObject *parent)
    : HomeScreen(std::move(services), QList<IptvItem>{}, std::move(profile), parent)
{
    m_cached->expect(std::move(counts));
}

HomeScreen::HomeScreen(Services services, IptvProfile profile, CachedSections *cached, QObject *parent)
    : HomeScreen(std::move(services), QList<IptvItem>{}, std::move(profile), cached, parent)
{
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::transitionEnded()
{
    if (std::exchange(m_drawnReported, true))
        return;
    if (Navigator *shownBy = navigator())
        shownBy->afterNextFrame(this, [] { reportStartupMoment("home_drawn"); });
}

void HomeScreen::afterFirstFrame()
{
    reportStartupMoment("home_frame");
    startGuarded(_loadAfterFirstFrame(), this, reportOnScreen(this, "Reading the cached sections"));
}

QCoro::Task<void> HomeScreen::_loadAfterFirstFrame()
{
    QPointer<HomeScreen> self(this);
    co_await m_refreshes.loadReloadState();
    // The cached items are read only now, after the cards have their states, so they never
    // hold up the first frame.
    if (!stillShown(self))
        co_return;
    co_await m_settings->load();
    if (!stillShown(self))
        co_return;
    AccountSettings::setCurrent(m_settings);
    // The start section opens once per run of the program, over the first home screen.
    static bool startSectionOpened = false;
    if (const QString start = m_settings->preferences().startSection; start != kStartAtHome && !startSectionOpened) {
        startSectionOpened = true;
        open(int(mediaKindFromName(start)));
    }
    if (m_cached->anyPending())
        m_cached->start();
    else
        reportStartupMoment("sections_ready");
    startGuarded(_checkAccount(), this, warnOnError("Checking the account"));
    // Downloads left unfinished by the last run come back paused, with the account signed in
    // so their addresses are whole again.
    if (m_services->browse && m_services->browse->downloads)
        startGuarded(m_services->browse->downloads->restore(), this, warnOnError("Restoring the downloads"));
}

QCoro::Task<void> HomeScreen::_checkAccount()
{
    QPointer<HomeScreen> self(this);
    const Services services = m_services;
    m_accountCheck = services->makeRepository();
    const std::shared_ptr<NetworkIptvRepository> repository = m_accountCheck;
    const IptvProfile profile = m_profile;
    ProviderFailure ended;
    try {
        const NetworkIptvRepository::AccountStatus account = co_await repository->authenticate(profile);
        if (!stillShown(self) || account.expiry == m_profile.expiresAt)
            co_return;
        m_profile.expiresAt = account.expiry;
        rebuild();
        IptvProfile stored = m_profile;
        try {
            co_await services->store->save(stored);
        } catch (const Failure &) {
            // The new date shows; the stored one follows at the next start.
        }
        co_return;
    } catch (const InvalidCredentialsException &) {
        ended = signedInFailure(causeOf(std::current_exception()), profile.expiresAt, services->now());
    } catch (const Failure &) {
        co_return; // no network or a provider in trouble: the cached sections serve as they are
    }
    if (!stillShown(self))
        co_return;
    // The cached sections and the downloads stay usable; the user learns why nothing refreshes.
    m_accountEnded = ended;
    rebuild();
    navigator()->showMessage(failureMessage(ended));
}

void HomeScreen::_setSections(const QList<IptvItem> &items)
{
    for (MediaKind kind : kSectionKinds) {
        QList<IptvItem> ofKind;
        for (const IptvItem &item : items) {
            if (item.kind == kind)
                ofKind.append(item);
        }
        m_catalogs[kind] = CompactCatalog::fromItems(kind, ofKind);
    }
}

void HomeScreen::replaceSection(MediaKind kind, CatalogPtr fresh)
{
    m_cached->settle(kind); // a read of the cached section still under way is dropped
    m_catalogs[kind] = std::move(fresh);
    rebuild();
    // The whole programme guide refreshes with the live section, on its own: it keeps the guide
    // it has when the provider has none or it cannot be read, and tells the user nothing.
    if (kind == MediaKind::live) {
        if (GuideService *service = guide())
            startGuarded(service->refreshFromXmltv(), service, warnOnError("Refreshing the programme guide"));
    }
}

QString HomeScreen::sectionTitle(MediaKind kind)
{
    switch (kind) {
    case MediaKind::live:
        return tr("LIVE TV");
    case MediaKind::movie:
        return tr("MOVIES");
    case MediaKind::series:
        return tr("TV SERIES");
    }
    return {};
}

QList<HomeCard> HomeScreen::cardStates() const
{
    QList<HomeCard> cards;
    for (MediaKind kind : kSectionKinds)
        cards.append(
            HomeCard{kind, sectionTitle(kind), isRefreshing(kind), refreshProgress(kind), _sectionLocked(kind)});
    return cards;
}

QVariantList HomeScreen::cards() const
{
    QVariantList cards;
    for (const HomeCard &card : cardStates()) {
        cards.append(QVariantMap{
            {QStringLiteral("kind"), int(card.kind)},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("refreshing"), card.refreshing},
            {QStringLiteral("progress"), card.progress},
            {QStringLiteral("locked"), card.locked},
        });
    }
    return cards;
}

void HomeScreen::rebuild()
{
    m_cardModel.update(cardStates());
    emit stateChanged();
}

QString HomeScreen::userText() const
{
    //: The home screen's footer: the signed-in account's user name.
    return tr("User: %1").arg(isolated(m_profile.displayUsername.value_or(m_profile.username)));
}

QString HomeScreen::timeText() const
{
    //: The home screen's footer clock.
    if (m_settings && !m_settings->preferences().clock12Hour)
        return tr("Time: %1").arg(isolated(uiLocale().toString(m_now.time(), QStringLiteral("HH:mm"))));
    return tr("Time: %1").arg(isolated(_time(m_now)));
}

QString HomeScreen::expiryText() const
{
    if (m_accountEnded) {
        if (m_accountEnded->cause == FailureCause::AccountExpired && m_accountEnded->expiry)
            return uiText(kExpiredOn).arg(_date(*m_accountEnded->expiry));
        return uiText(kAccountEnded);
    }
    if (!m_profile.expiresAt)
        return tr("Expiry unavailable");
    //: The home screen's footer: the day the subscription ends.
    return tr("Expires: %1").arg(_date(*m_profile.expiresAt));
}

QString HomeScreen::_time(const QDateTime &time)
{
    return clockText(time.time());
}

QString HomeScreen::_date(const QDateTime &time)
{
    return dayText(time.date());
}

void HomeScreen::tickClock()
{
    if (!isShown())
        return;
    m_now = m_services->now();
    rebuild();
}

QCoro::Task<void> HomeScreen::_open(MediaKind kind)
{
    QPointer<HomeScreen> self(this);
    if (!reloadStateLoaded() || m_opening.contains(kind))
        co_return;
    // A section whose cached items are still being read opens once they are in (or are found
    // missing, which locks it); a second activation meanwhile finds it in m_opening.
    if (!_sectionLocked(kind) && m_cached->pending(kind)) {
        m_opening.insert(kind);
        co_await m_cached->waitFor(kind);
        if (!self)
            co_return;
        m_opening.erase(kind);
        if (!stillShown(self))
            co_return;
    }
    if (_sectionLocked(kind)) {
        // A second activation while the refresh runs finds the section in m_opening: one
        // activation, one page. Once the page is pushed it covers the card.
        m_opening.insert(kind);
        const bool refreshed = co_await _refresh(kind);
        if (!self)
            co_return;
        m_opening.erase(kind);
        if (!stillShown(self) || !refreshed)
            co_return;
    }
    const CatalogPtr catalog = catalogOf(kind);
    if (catalog->empty() || !isShown())
        co_return;
    co_await navigator()->push(new RefreshableContentPage(kind, catalog, m_profile, browseServices()));
}

GuideService *HomeScreen::guide()
{
    if (!m_guide && m_services->store) {
        m_guide = std::make_unique<GuideService>(m_profile, *m_services->store);
        connect(m_guide.get(), &GuideService::notSaved, this, [this] {
            if (isShown())
                navigator()->showMessage(uiText(kGuideNotSaved) + QStringLiteral(": ") + uiText(kNotEnoughDiskSpace));
        });
        startGuarded(m_guide->load(), m_guide.get(), warnOnError("Reading the stored programme guide"));
    }
    return m_guide.get();
}

CustomerLineup *HomeScreen::lineup()
{
    if (!m_lineup) {
        m_lineup = new CustomerLineup(m_services->store, m_profile, this);
        startGuarded(m_lineup->load(), m_lineup, warnOnError("Reading the order of the categories"));
    }
    return m_lineup;
}

BrowseServicesPtr HomeScreen::browseServices()
{
    if (!m_services->browse)
        return nullptr;
    if (!m_browse) {
        auto browse = std::make_shared<BrowseServices>(*m_services->browse);
        browse->guide = new ServiceGuideFeed(guide(), this);
        browse->lineup = lineup();
        m_browse = std::move(browse);
    }
    return m_browse;
}

namespace {

QString userAgentName(const UserAgentSetting &setting)
{
    switch (setting.choice) {
    case UserAgentSetting::Choice::browser:
        return HomeScreen::tr("Browser");
    case UserAgentSetting::Choice::custom:
        return setting.customText;
    case UserAgentSetting::Choice::standard:
        break;
    }
    return HomeScreen::tr("Standard");
}

} // namespace

QCoro::Task<void> HomeScreen::_showSettings()
{
    QPointer<HomeScreen> self(this);
    if (!isShown())
        co_return;
    QList<SheetEntry> entries;
    entries.append(SheetEntry{QStringLiteral("logout"), tr("Logout"), tr("Return to sign in")});
    entries.append(SheetEntry{QStringLiteral("public"), tr("User-Agent for streams and downloads"),
                              userAgentName(m_profile.userAgent)});
    entries.append(SheetEntry{QStringLiteral("visibility_off"), tr("Hidden"),
                              tr("Hidden categories and channels: choose one to show it again")});
    entries.append(SheetEntry{QStringLiteral("tune"), tr("Settings"),
                              tr("Languages, subtitles, start section, clock and guide")});
    //: The settings entry that chooses the language of the menus; its line names the current one.
    entries.append(SheetEntry{QStringLiteral("language"), tr("Language"),
                              Language::instance()->nativeName(Language::instance()->code())});
    const int chosen = co_await navigator()->showSheet(std::move(entries));
    if (!stillShown(self))
        co_return;
    if (chosen == 0)
        co_await _confirmLogout();
    else if (chosen == 1)
        co_await _chooseUserAgent();
    else if (chosen == 2)
        co_await _showHidden();
    else if (chosen == 3)
        co_await _openSettingsScreen();
    else if (chosen == 4)
        co_await _chooseLanguage();
}

QCoro::Task<void> HomeScreen::_openSettingsScreen()
{
    QPointer<HomeScreen> self(this);
    if (!m_settings->loaded())
        co_await m_settings->load();
    if (!stillShown(self))
        co_return;
    auto *screen = new SettingsScreen(m_settings, [self] {
        if (self)
            startGuarded(self->_showHidden(), self, reportOnScreen(self, "Showing the hidden entries"));
    });
    co_await navigator()->push(screen);
}

QCoro::Task<void> HomeScreen::_confirmLogout()
{
    QPointer<HomeScreen> self(this);
    // Asked once: staying signed in comes first, so a second press of Enter changes nothing.
    QList<SheetEntry> entries;
    entries.append(SheetEntry{QStringLiteral("arrow_back"), tr("Stay signed in"), QString()});
    entries.append(SheetEntry{QStringLiteral("logout"), tr("Sign out now"),
                              tr("Your user name and password are needed to sign in again")});
    const int chosen = co_await navigator()->showSheet(std::move(entries));
    if (stillShown(self) && chosen == 1)
        co_await _logout();
}

QCoro::Task<void> HomeScreen::_chooseUserAgent()
{
    QPointer<HomeScreen> self(this);
    const UserAgentSetting current = m_profile.userAgent;
    const bool custom = current.choice == UserAgentSetting::Choice::custom;
    // Built entry by entry: g++ 12 miscompiles braced lists in coroutines.
    QList<SheetEntry> entries;
    entries.append(SheetEntry{QStringLiteral("tv"), tr("Standard"), QString::fromLatin1(kStandardPlaybackUserAgent)});
    entries.append(SheetEntry{QStringLiteral("public"), tr("Browser"), QString::fromLatin1(kBrowserUserAgent)});
    const QString customLine = custom ? current.customText : tr("Type the text your provider asks for");
    entries.append(SheetEntry{QStringLiteral("edit"), tr("Custom"), customLine});
    const int chosen = co_await navigator()->showSheet(std::move(entries));
    if (!stillShown(self) || chosen < 0)
        co_return;
    UserAgentSetting setting;
    if (chosen == 1) {
        setting.choice = UserAgentSetting::Choice::browser;
    } else if (chosen == 2) {
        const std::optional<QString> typed =
            co_await navigator()->askText(tr("Custom User-Agent"), custom ? current.customText : QString());
        if (!stillShown(self) || !typed)
            co_return;
        const std::optional<QString> text = customUserAgent(*typed);
        if (!text) {
            navigator()->showMessage(tr("A User-Agent is one line of English letters, digits and punctuation, "
                                        "up to %1 characters.")
                                         .arg(kCustomUserAgentLimit));
            co_return;
        }
        setting = {UserAgentSetting::Choice::custom, *text};
    }
    co_await m_services->store->saveUserAgent(m_profile, setting);
    if (!stillShown(self))
        co_return;
    m_profile.userAgent = setting;
    navigator()->showMessage(tr("Streams and downloads now use: %1").arg(userAgentName(setting)));
}

QCoro::Task<void> HomeScreen::_showHidden()
{
    QPointer<HomeScreen> self(this);
    CustomerLineup *lineup = this->lineup();
    if (!lineup->loaded())
        co_await lineup->load();
    if (!stillShown(self))
        co_return;
    struct Hidden {
        MediaKind kind;
        bool item;
        LineupRef ref;
    };
    QList<Hidden> hidden;
    QList<SheetEntry> entries;
    // Built entry by entry: g++ 12 miscompiles braced lists in coroutines.
    for (const MediaKind kind : kSectionKinds) {
        const SectionLineup &section = lineup->section(kind);
        for (const LineupRef &ref : section.hiddenCategories) {
            hidden.append(Hidden{kind, false, ref});
            entries.append(SheetEntry{QStringLiteral("folder"), ref.name, tr("%1: category").arg(sectionTitle(kind))});
        }
        for (const LineupRef &ref : section.hiddenItems) {
            hidden.append(Hidden{kind, true, ref});
            entries.append(SheetEntry{QStringLiteral("live_tv"), ref.name, tr("%1: channel").arg(sectionTitle(kind))});
        }
    }
    if (entries.isEmpty()) {
        navigator()->showMessage(tr("Nothing is hidden"));
        co_return;
    }
    const int chosen = co_await navigator()->showSheet(std::move(entries));
    if (!stillShown(self) || chosen < 0 || chosen >= hidden.size())
        co_return;
    const Hidden entry = hidden.at(chosen);
    try {
        if (entry.item)
            co_await lineup->unhideItem(entry.kind, entry.ref.id);
        else
            co_await lineup->unhideCategory(entry.kind, entry.ref.name);
    } catch (const Failure &) {
        if (stillShown(self))
            navigator()->showMessage(tr("The change could not be saved"));
        co_return;
    }
    if (stillShown(self))
        navigator()->showMessage(tr("Shown again: %1").arg(entry.ref.name));
}

QCoro::Task<void> HomeScreen::_chooseLanguage()
{
    QPointer<HomeScreen> self(this);
    Language *language = Language::instance();
    QList<SheetEntry> entries;
    for (const Language::Entry &entry : Language::languages()) {
        const bool current = language->code() == QLatin1String(entry.code);
        entries.append(
            SheetEntry{current ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                       QString::fromUtf8(entry.nativeName), QString()});
    }
    const int chosen = co_await navigator()->showSheet(std::move(entries));
    if (chosen < 0 || chosen >= Language::languages().size() || !stillShown(self))
        co_return;
    if (!language->choose(QLatin1String(Language::languages().at(chosen).code)))
        //: The language was applied but could not be kept for the next start.
        navigator()->showMessage(tr("The language could not be saved"));
    rebuild();
}

QCoro::Task<void> HomeScreen::_logout()
{
    QPointer<HomeScreen> self(this);
    const Services services = m_services;
    // A download that finished after the account is gone would store its record unchecked for
    // the account's address parts (a provider's subtitle address holds them): every run is
    // paused first, and resumes from its partial file once signed in again.
    if (services->browse && services->browse->downloads)
        co_await services->browse->downloads->pauseAll();
    try {
        co_await services->store->clear();
    } catch (const Failure &) {
        co_return; // the account is still stored: stay signed in
    }
    try {
        co_await services->store->clearRefreshMarker();
        co_await services->store->clearSectionRefreshMarkers();
    } catch (const Failure &) {
        // Marker deletions absorb their failures; a stale marker is harmless once the
        // account record is gone, since sign-in clears the markers again.
    }
    if (stillShown(self))
        navigator()->clearAndShow(new LoginScreen(services));
}

} // namespace tiravond
