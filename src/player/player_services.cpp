/*
 * Fills a PlayerServices with the working implementations, each a small function that forwards to
 * a process-wide object or builds a new one. The store, the download manager and the account
 * settings are looked up when a function is called, not when the table is built. Engines, wake
 * locks, HTTP clients and repositories are created per call, and the coroutine helpers keep the
 * last two alive until their reply is in. The timings keep their defaults.
 */
#include "player/player_services.h"

#include "core/downloads/download_manager.h"
#include "core/guarded_task.h"
#include "core/iptv_repository.h"
#include "core/personal_lists_p.h"
#include "core/platform/wake_lock.h"
#include "core/secure_profile_store.h"
#include "player/mpv_engine.h"

#include "core/platform/app_dirs.h"
#include "core/platform/http_client.h"
#include "player/playback_address.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace tiravond {

namespace {

// As long as the engine waits for a network read (its network-timeout).
constexpr Millis kEngineHeadLimit{5000};

// The client lives as long as the request: the coroutine frame owns it.
QCoro::Task<QList<SubtitleTrack>> fetchMovieSubtitles(std::unique_ptr<NetworkIptvRepository> repository,
                                                      IptvProfile profile, QString movieId)
{
    // Awaiting here, rather than handing the inner task back, keeps this frame and its repository
    // in place until the reply has arrived.
    co_return co_await repository->movieSubtitles(std::move(profile), std::move(movieId));
}

// Each candidate is looked at through a client of its own, which the frame owns.
QCoro::Task<std::optional<QString>> resolvedEngineAddress(QString candidate, QStringList headerLines)
{
    // Passed on by name, not moved, so it must outlive the awaited call; as a local of the
    // coroutine it survives the suspension.
    HttpClient client;
    co_return co_await engineAddress(std::move(candidate), std::move(headerLines), client, kEngineHeadLimit);
}

// A CA bundle shipped beside the program (builds whose TLS has no store of the system's);
// empty where none is: the engine then uses the system's store.
QString bundledCaFile()
{
    // applicationDirPath() needs the application object, so this runs when an engine is made and
    // not during static initialisation.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/cacert.pem");
    return QFileInfo::exists(path) ? path : QString();
}

// Milliseconds since the first call, which itself returns about 0. Only differences between two
// readings mean anything; it is not the time of day.
qint64 monotonicMs()
{
    // Started inside the initialiser, so it is running before the first elapsed() and is never
    // restarted.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

std::shared_ptr<const PlayerServices> PlayerServices::forProduct()
{
    auto services = std::make_shared<PlayerServices>();
    services->makeEngine = [] {
        MpvEngine::Options options;
        options.tlsCaFile = bundledCaFile();
        return std::make_unique<MpvEngine>(options);
    };
    services->engineAddress = &resolvedEngineAddress;
    services->makeWakeLock = [] { return std::make_unique<ScreenWakeLock>(); };
    // Items are taken by value and moved on, so the returned task does not depend on the caller's
    // copy.
    services->readResumePosition = [](IptvItem item) {
        return SecureProfileStore::instance().readResumePosition(std::move(item));
    };
    services->savePlaybackProgress = [](IptvItem item, Millis position, Millis duration) {
        return SecureProfileStore::instance().savePlaybackProgress(std::move(item), position, duration);
    };
    services->isFavorite = [](IptvItem item) { return SecureProfileStore::instance().isFavorite(std::move(item)); };
    services->toggleFavorite = [](IptvItem item) {
        return SecureProfileStore::instance().toggleFavorite(std::move(item));
    };
    services->notifyPersonalLibraryChanged = [] { _notifyPersonalLibraryChanged(); };
    services->startDownload = [](IptvItem item) {
        DownloadManager &downloads = DownloadManager::instance();
        startGuarded(downloads.start(std::move(item)), &downloads, warnOnError("Starting a download"));
    };
    // A new repository for each request, handed over to the coroutine that then owns it.
    services->movieSubtitles = [](IptvProfile profile, QString movieId) {
        return fetchMovieSubtitles(std::make_unique<NetworkIptvRepository>(), std::move(profile), std::move(movieId));
    };
    services->preferences = [] {
        const AccountSettings *settings = AccountSettings::current();
        return settings ? settings->preferences() : CustomerPreferences{};
    };
    services->rememberedTracks = [](IptvItem item) -> std::optional<TitleTracks> {
        const AccountSettings *settings = AccountSettings::current();
        return settings ? settings->tracksFor(item) : std::nullopt;
    };
    // With no account settings the choice is dropped silently.
    services->rememberTrack = [](IptvItem item, bool subtitle, TrackChoice choice) {
        if (AccountSettings *settings = AccountSettings::current())
            startGuarded(settings->rememberTrack(std::move(item), subtitle, std::move(choice)), settings,
                         warnOnError("Remembering a title's tracks"));
    };
    // A coroutine lambda must name its return type. It captures nothing, which matters because
    // captures live in the lambda object and not in the coroutine frame.
    services->timeShiftSpan = []() -> QCoro::Task<Millis> {
        const TvSettings settings = co_await SecureProfileStore::instance().readTvSettings();
        co_return settings.timeShiftSpan();
    };
    services->timeShiftRoot = [] { return AppDirs::timeShiftDir(); };
    services->clockMs = &monotonicMs;
    return services;
}

} // namespace tiravond
