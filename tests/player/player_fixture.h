/*
 * Sets up a real player page on fake services, so tests can drive it and then look at what it did.
 * PlayerFixture::show() builds the services, creates the page and pushes it on the navigator; the
 * service functions read and write one shared FakeLibrary, where tests place answers and find
 * counts. Set the fixture's timings, settings and engineAddress before show(), because services()
 * copies them. Two kinds of time are in play: short real periods, and a clock that moves only when
 * a test changes it.
 */
#pragma once

#include "shell/navigator.h"
#include "shell/pending_result.h"
#include "core/platform/http_client.h"
#include "core/platform/wake_lock.h"
#include "player/desktop_player_page_p.h"
#include "player/playback_address_p.h"
#include "player/track_options_p.h"
#include "support/fake_engine.h"
#include "support/test_http_server.h"

#include <QPointer>
#include <QtTest>

#include <memory>
#include <tuple>

namespace tiravond::test {

// The store, download manager and player API as the page sees them, in memory.
struct FakeLibrary {
    // Empty means that no position is stored for the title.
    std::optional<Millis> resume;
    int resumeReads = 0;
    QList<std::tuple<QString, Millis, Millis>> saves; // item id, position, duration
    bool favorite = false;
    int notifications = 0;
    QList<IptvItem> downloads;
    QList<SubtitleTrack> movieSubtitles;
    bool failMovieSubtitles = false;
    int movieSubtitleRequests = 0;
    // For example, a 400 ms guard begun at 100000 ends once a test sets this to 100400; waiting
    // does not move it.
    qint64 now = 100000; // the injected clock, in ms
    // Acquires minus releases over all locks of this library: 0 when balanced, below 0 after a
    // release too many.
    int wakeLocksHeld = 0;
    // When set, a favourite change waits for it before it is written.
    std::shared_ptr<PendingResult> favoriteGate;
};

// The library is taken by value, here and in the fakes below, because a coroutine keeps its
// parameters in its frame; a reference could dangle once the task is suspended.
inline QCoro::Task<std::optional<Millis>> fakeReadResume(std::shared_ptr<FakeLibrary> library, IptvItem)
{
    ++library->resumeReads;
    co_return library->resume;
}

inline QCoro::Task<void> fakeSave(std::shared_ptr<FakeLibrary> library, IptvItem item, Millis position, Millis duration)
{
    library->saves.append({item.id, position, duration});
    co_return;
}

inline QCoro::Task<bool> fakeIsFavorite(std::shared_ptr<FakeLibrary> library, IptvItem)
{
    co_return library->favorite;
}

inline QCoro::Task<bool> fakeToggleFavorite(std::shared_ptr<FakeLibrary> library, IptvItem)
{
    // The value is flipped only after the gate opens, so a test can look at the page while the
    // change is still pending.
    if (library->favoriteGate)
        co_await *library->favoriteGate;
    library->favorite = !library->favorite;
    co_return library->favorite;
}

inline QCoro::Task<QList<SubtitleTrack>> fakeMovieSubtitles(std::shared_ptr<FakeLibrary> library, IptvProfile, QString)
{
    // Counted before the failure check, so failed requests show up too. The exception travels in
    // the task and is thrown where the caller awaits it.
    ++library->movieSubtitleRequests;
    if (library->failMovieSubtitles)
        throw IptvNetworkException(QStringLiteral("movie information unavailable"));
    co_return library->movieSubtitles;
}

// Keeps no state of its own and has no destructor that releases: a lock dropped while held leaves
// the count above 0, which is how a test can notice it.
class CountingWakeLock : public WakeLock {
public:
    explicit CountingWakeLock(std::shared_ptr<FakeLibrary> library) : m_library(std::move(library)) {}
    void acquire() override { ++m_library->wakeLocksHeld; }
    void release() override { --m_library->wakeLocksHeld; }

private:
    std::shared_ptr<FakeLibrary> m_library;
};

// Short periods; the key guard, pointer activity and double clicks use the injected clock.
inline PlayerTimings shortTimings()
{
    // Periods not set below keep the defaults of PlayerTimings.
    PlayerTimings t;
    t.progressSave = Millis(60);
    t.controlsHide = Millis(80);
    t.overlayMessage = Millis(40);
    t.resumeWait = Millis(30);
    t.retryPoll = Millis(5);
    t.downloadControlsHide = Millis(30);
    t.downloadCooldown = Millis(120);
    t.closeFrameLimit = Millis(50);
    t.backKeyGuard = Millis(400); // the page measures it on the injected clock, the window guard in real time
    t.barHide = Millis(80);
    t.channelBanner = Millis(80);
    t.numberEntry = Millis(60);
    return t;
}

// The product's address check, through a client that trusts the loopback server's certificate.
inline QCoro::Task<std::optional<QString>> trustingEngineAddress(QString candidate, QStringList headerLines)
{
    // The client lives in this coroutine's frame, so the check must be awaited here; handing back
    // the inner task instead would destroy the client while it is in use.
    HttpClient client;
    client.addTrustedCertificates(TestHttpServer::certificate());
    co_return co_await engineAddress(std::move(candidate), std::move(headerLines), client, Millis(5000));
}

// A navigator with a page below, and the player page pushed above it.
struct PlayerFixture {
    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    std::function<void(FakeEngine &)> configureEngine;
    std::unique_ptr<Navigator> navigator = std::make_unique<Navigator>(nullptr);
    // Follows the engine made last and turns null when that engine is destroyed, so check it after
    // the page has closed.
    QPointer<FakeEngine> engine;
    int enginesMade = 0;
    QPointer<DesktopPlayerPage> page;
    PlayerTimings timings = shortTimings();
    // The product's address check, when a test wants it (unset: addresses pass as they are).
    std::function<QCoro::Task<std::optional<QString>>(QString, QStringList)> engineAddress;
    // The account's preferences and remembered tracks (none: the defaults).
    QPointer<AccountSettings> settings;

    PlayerServicesPtr services()
    {
        // Called anew by each show(), so fields changed between two shows reach the second page
        // but not the first.
        auto s = std::make_shared<PlayerServices>();
        s->engineAddress = engineAddress;
        if (settings) {
            // The functions watch the account through a QPointer: if it is destroyed before the
            // page, they answer with default preferences and no remembered tracks, and drop new
            // choices.
            QPointer<AccountSettings> account = settings;
            s->preferences = [account] { return account ? account->preferences() : CustomerPreferences{}; };
            s->rememberedTracks = [account](IptvItem item) {
                return account ? account->tracksFor(item) : std::nullopt;
            };
            // The save is started but not awaited, so a test must let it finish before reading the
            // choice back.
            s->rememberTrack = [account](IptvItem item, bool subtitle, TrackChoice choice) {
                if (account)
                    startGuarded(account->rememberTrack(std::move(item), subtitle, std::move(choice)), account,
                                 warnOnError("Remembering a title's tracks"));
            };
        }
        auto lib = library;
        // Captures the fixture itself, unlike the functions that hold the library, so the fixture
        // must stay in place as long as the page can ask for an engine.
        s->makeEngine = [this] {
            auto fake = std::make_unique<FakeEngine>();
            engine = fake.get();
            ++enginesMade;
            // Runs before the page receives the engine, so behaviour set here already holds for
            // the page's first call. It runs for every engine made, later ones included.
            if (configureEngine)
                configureEngine(*fake);
            return std::unique_ptr<Engine>(std::move(fake));
        };
        s->makeWakeLock = [lib] { return std::make_unique<CountingWakeLock>(lib); };
        s->readResumePosition = [lib](IptvItem item) { return fakeReadResume(lib, std::move(item)); };
        s->savePlaybackProgress = [lib](IptvItem item, Millis p, Millis d) { return fakeSave(lib, std::move(item), p, d); };
        s->isFavorite = [lib](IptvItem item) { return fakeIsFavorite(lib, std::move(item)); };
        s->toggleFavorite = [lib](IptvItem item) { return fakeToggleFavorite(lib, std::move(item)); };
        s->notifyPersonalLibraryChanged = [lib] { ++lib->notifications; };
        s->startDownload = [lib](IptvItem item) { lib->downloads.append(item); };
        s->movieSubtitles = [lib](IptvProfile p, QString id) { return fakeMovieSubtitles(lib, std::move(p), std::move(id)); };
        s->timings = timings;
        // Reads the clock at each call, so a new value of now counts at once.
        s->clockMs = [lib] { return lib->now; };
        return s;
    }

    PlayerFixture()
    {
        // No delay before closed pages are disposed of, so tests need not wait out a real period
        // for it.
        navigator->setDisposeDelay(Millis(0));
        navigator->clearAndShow(new Screen(QUrl()));
    }

    // User and password match the "u/p" part of the sample addresses below; the host does not.
    IptvProfile profile{"http://portal", "u", "p"};

    // Shows the page; the start sequence runs at once, after `beforeShown`.
    DesktopPlayerPage *show(const IptvItem &item, const QList<IptvItem> &channels = {},
                            const std::function<void(DesktopPlayerPage &)> &beforeShown = {})
    {
        // Built before beforeShown runs and pushed after it, so a test can connect signals before
        // the start sequence sends any. The returned pointer is plain; the page member is the one
        // that turns null when the page is destroyed.
        page = new DesktopPlayerPage(item, profile, services(), channels);
        if (beforeShown)
            beforeShown(*page);
        navigator->push(page);
        return page;
    }

    // Lets queued calls and zero-time continuations run.
    static void settle() { QTest::qWait(1); QCoreApplication::processEvents(); }
};

// The id matches the file name in the default address, as in the two helpers below. The ids 55, 7
// and 901 differ, so entries in saves can be told apart; pass url to play from another address,
// such as a test server's.
inline IptvItem movie(QString url = QStringLiteral("http://h/movie/u/p/55.mkv"))
{
    return IptvItem{QStringLiteral("55"), QStringLiteral("A Movie"), MediaKind::movie, url};
}

inline IptvItem live(QString url = QStringLiteral("http://h/live/u/p/7.ts"))
{
    return IptvItem{QStringLiteral("7"), QStringLiteral("A Channel"), MediaKind::live, url};
}

inline IptvItem episode(QString url = QStringLiteral("http://h/series/u/p/901.mp4"))
{
    return IptvItem{QStringLiteral("901"), QStringLiteral("A Series — Pilot"), MediaKind::series, url};
}

} // namespace tiravond::test
