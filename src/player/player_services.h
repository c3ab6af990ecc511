#pragma once

#include "core/account_settings.h"
#include "core/models.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tiravond {

class Engine;
class WakeLock;

// Every period and wait of the player. Production values are the defaults; tests shorten them.
struct PlayerTimings {
    Millis progressSave{12000};         // periodic progress save
    Millis controlsHide{4000};          // live controls overlay auto-hide
    Millis overlayMessage{950};         // centre message
    Millis resumeWait{450};             // before the duration is read for a resume
    Millis retryPoll{20};               // live fall-back waits for a running open this often
    Millis downloadControlsHide{850};   // controls hide after "Download"
    Millis downloadCooldown{2000};      // a second download request is ignored this long
    Millis backKeyGuard{650};           // back keys closer together close once
    Millis pointerActivity{900};        // mouse movement shows hidden controls this often
    Millis closeFrameLimit{500};        // longest wait for the black frame before closing
    Millis barHide{4000};               // movie control bar auto-hide
    Millis doubleClick{400};            // two releases this close are a double click
    Millis channelBanner{3000};         // the channel banner after a switch
    Millis numberEntry{1500};           // a typed channel number is taken this long after its last digit
    // Recovery of a dropped stream. A stream counts as stalled when neither a new frame nor new
    // data has arrived for stallLimit: an ordinary underrun still receives data (the cache
    // grows while the picture waits), and a live stream's keyframe gap is under 2 s, so 4 s
    // without either is a dead connection, not a slow one.
    Millis stallCheck{250};             // how often the progress of a playing stream is looked at
    Millis stallLimit{4000};
    Millis attemptLimit{8000};          // a reopen that neither plays nor fails this long has failed
    // Waits before the reopen attempts, then reconnectEvery for as long as the viewer stays.
    std::vector<Millis> reconnectBackoff{Millis(500), Millis(1000), Millis(2000), Millis(4000)};
    Millis reconnectEvery{5000};
    // At open, a server error or a refused connection is retried this long before the failure shows.
    Millis openRetryWindow{15000};
    // A live channel with an archive that was away this long resumes from the drop.
    Millis resumeAfterDrop{10000};
};

// What the player uses from the rest of the system; tests replace any of it.
struct PlayerServices {
    std::function<std::unique_ptr<Engine>()> makeEngine;
    // The address the engine is given for a candidate or an external subtitle file that passed
    // its address rule (engineAddress()); unset, the address as it is.
    std::function<QCoro::Task<std::optional<QString>>(QString, QStringList)> engineAddress;
    std::function<std::unique_ptr<WakeLock>()> makeWakeLock;
    std::function<QCoro::Task<std::optional<Millis>>(IptvItem)> readResumePosition;
    std::function<QCoro::Task<void>(IptvItem, Millis, Millis)> savePlaybackProgress;
    std::function<QCoro::Task<bool>(IptvItem)> isFavorite;
    std::function<QCoro::Task<bool>(IptvItem)> toggleFavorite;
    std::function<void()> notifyPersonalLibraryChanged;
    // Starts a download without waiting for it.
    std::function<void(IptvItem)> startDownload;
    // The external subtitles of a movie, through a player API client of the caller's own.
    std::function<QCoro::Task<QList<SubtitleTrack>>(IptvProfile, QString)> movieSubtitles;
    // The signed-in account's preferences, the tracks remembered for a title and a choice to
    // remember; unset: the defaults, nothing remembered.
    std::function<CustomerPreferences()> preferences;
    std::function<std::optional<TitleTracks>(IptvItem)> rememberedTracks;
    std::function<void(IptvItem, bool subtitle, TrackChoice)> rememberTrack;
    PlayerTimings timings;
    // The time-shift buffer of live channels: its span (the customer's setting; zero: none)
    // and the folder the players' buffers go in. Unset: no buffer.
    std::function<QCoro::Task<Millis>()> timeShiftSpan;
    std::function<QString()> timeShiftRoot;
    // A monotonic clock in milliseconds (key guard, pointer activity, double clicks).
    std::function<qint64()> clockMs;

    // The real engine, wake lock, store, download manager and player API.
    static std::shared_ptr<const PlayerServices> forProduct();
};

using PlayerServicesPtr = std::shared_ptr<const PlayerServices>;

} // namespace tiravond
