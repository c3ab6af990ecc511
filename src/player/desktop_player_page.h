#pragma once

#include "shell/navigator.h"
#include "core/channel_list.h"
#include "core/episode_title.h"
#include "core/models.h"
#include "player/channel_switcher.h"
#include "player/movie_control_bar.h"
#include "player/playback_session.h"
#include "player/player_guide.h"
#include "player/player_chrome.h"
#include "player/player_keys.h"
#include "player/player_services.h"
#include "player/time_shift.h"
#include "player/track_sheet.h"

#include <QPointer>
#include <QQuickWindow>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tiravond {

class Engine;
class WakeLock;

// The full-window player page, the view-model of DesktopPlayerPage.qml. It plays one item
// (live channel, movie or episode) and is a facade over three parts: the playback session
// (the engine, candidates, fall-back, resume, progress), the chrome (controls, centre
// message, volume, screen size, the movie control bar) and the audio and subtitle sheet. The
// favourite, download, closing and the key router are its own. A live channel opened from a
// list of channels switches between them in place (the channel switcher); the engine and its
// picture stay.
class DesktopPlayerPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by playerFor")
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(bool live READ isLive CONSTANT)
    Q_PROPERTY(tiravond::Engine *engine READ engine CONSTANT)
    // The account's subtitle look: size in percent, on a dark box or outlined.
    Q_PROPERTY(int subtitleSize READ subtitleSize CONSTANT)
    Q_PROPERTY(bool subtitleBackground READ subtitleBackground CONSTANT)
    // The playback session: what it says while it heals playback, and its Retry.
    Q_PROPERTY(tiravond::PlaybackSession *session READ session CONSTANT)
    Q_PROPERTY(tiravond::MovieControlBar *controlBar READ controlBar CONSTANT)
    // Null unless the page was opened with a list of channels.
    Q_PROPERTY(tiravond::ChannelSwitcher *channels READ channelSwitcher CONSTANT)
    // Null unless the page plays a live channel.
    Q_PROPERTY(tiravond::PlayerGuide *guide READ guide CONSTANT)
    // Null unless the page plays a live channel: pause and rewind in its buffer.
    Q_PROPERTY(tiravond::TimeShift *timeShift READ timeShift CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(bool closedView READ closedView NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    // A movie or episode has played to its end: the view offers replay, back and the next episode.
    Q_PROPERTY(bool ended READ ended NOTIFY stateChanged)
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY itemChanged)
    Q_PROPERTY(QString nextEpisodeTitle READ nextEpisodeTitle NOTIFY itemChanged)
    Q_PROPERTY(bool favorite READ isFavorite NOTIFY stateChanged)
    Q_PROPERTY(bool downloadStarting READ downloadStarting NOTIFY stateChanged)
    Q_PROPERTY(QString overlayMessage READ overlayMessage NOTIFY stateChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(int aspectMode READ aspectModeValue NOTIFY stateChanged)
    Q_PROPERTY(QString aspectLabel READ currentAspectLabel NOTIFY stateChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList audioRows READ audioRows NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList subtitleRows READ subtitleRows NOTIFY sheetChanged)

public:
    int subtitleSize() const { return m_subtitleLook.subtitleSize; }
    bool subtitleBackground() const { return m_subtitleLook.subtitleBackground; }
    static inline const QString kFailedText = QString::fromLatin1(PlaybackSession::kUnableToPlay);

    // What became of a key press, for the view.
    enum KeyOutcome {
        KeyPassed,  // not the page's: it goes on to the window
        KeyHandled, // it goes no further
        // Not the page's either: the view moves the focus between the controls.
        KeyFocusNext,
        KeyFocusPrevious,
        // On a movie's control bar: along its row of buttons, or between the rows and the picture.
        KeyFocusLeft,
        KeyFocusRight,
        KeyFocusUp,
        KeyFocusDown,
    };
    Q_ENUM(KeyOutcome)

    // `channels`: for a live channel, the list it was opened from, in the order shown.
    DesktopPlayerPage(IptvItem item, IptvProfile profile, PlayerServicesPtr services, ChannelList channels = {},
                      QObject *parent = nullptr);
    ~DesktopPlayerPage() override;

    const IptvItem &item() const { return m_item; }
    const IptvProfile &profile() const { return m_profile; }

    // --- for the view
    // An episode names its series once: "Show — S01E02 · Pilot".
    QString title() const { return playerTitle(m_item); }
    bool isLive() const { return m_item.kind == MediaKind::live; }
    Engine *engine() const { return m_session->engine(); }
    PlaybackSession *session() const { return m_session; }
    MovieControlBar *controlBar() const { return m_chrome->controlBar(); }
    ChannelSwitcher *channelSwitcher() const { return m_switcher; }
    PlayerGuide *guide() const { return m_guide; }
    TimeShift *timeShift() const { return m_timeShift; }
    // The folder of this page's time-shift buffer (empty without one); removed when the page goes.
    const QString &bufferFolder() const { return m_bufferFolder; }
    // A live channel's programme guide; with a programme, the page starts with it as catch-up
    // instead of the live stream. Called before the page is shown.
    void setGuide(GuideFeed *feed, std::optional<Programme> catchUp = std::nullopt);
    bool loading() const { return m_session->loading(); }
    bool failed() const { return m_session->failed(); }
    QString failureText() const { return m_session->failureText(); }
    bool closedView() const { return m_closed; }
    bool playing() const { return m_session->playing(); }
    bool ended() const { return !isLive() && m_session->ended(); }
    // The episodes of the series in playing order, the item among them: the one after it is
    // the next episode (none for the last, or for an item not among them).
    void setEpisodes(QList<IptvItem> episodes);
    std::optional<IptvItem> nextEpisode() const;
    bool hasNextEpisode() const { return nextEpisode().has_value(); }
    QString nextEpisodeTitle() const;
    bool isFavorite() const { return m_isFavorite; }
    bool downloadStarting() const { return m_downloadStarting; }
    QString overlayMessage() const { return m_chrome->message(); }
    bool controlsVisible() const { return m_chrome->controlsVisible(); }
    double volume() const { return m_chrome->volume(); }
    bool muted() const { return m_chrome->muted(); }
    AspectMode aspectMode() const { return m_chrome->aspectMode(); }
    int aspectModeValue() const { return int(aspectMode()); }
    QString currentAspectLabel() const { return aspectLabel(aspectMode()); }
    bool sheetOpen() const { return m_sheet->isOpen(); }
    QVariantList audioRows() const { return m_sheet->audioRows(); }
    QVariantList subtitleRows() const { return m_sheet->subtitleRows(); }

    // --- state read by tests
    bool closing() const { return m_session->closing(); }
    bool buffering() const { return m_session->buffering(); }
    bool wantsPlayback() const { return m_session->wantsPlayback(); }
    const QStringList &candidateUrls() const { return m_session->candidateUrls(); }
    int candidateIndex() const { return m_session->candidateIndex(); }
    const QList<SubtitleTrack> &movieSubtitles() const { return m_sheet->movieSubtitles(); }
    bool controlsTimerActive() const { return m_chrome->controlsTimerActive(); }
    bool progressTimerActive() const { return m_session->progressTimerActive(); }
    const QList<TrackOption> &sheetAudioOptions() const { return m_sheet->audioOptions(); }
    const QList<TrackOption> &sheetSubtitleOptions() const { return m_sheet->subtitleOptions(); }
    const TrackOption &audioSelection() const { return m_sheet->audioSelection(); }
    const TrackOption &subtitleSelection() const { return m_sheet->subtitleSelection(); }

    // --- keys
    // The key table that applies now; `onControls`: the focus is on one of a movie's buttons.
    KeyMode keyMode(bool onControls = false) const;
    // The one router of the player's keys: looks the key up once for the mode the page is in,
    // offers the action to the guide and the channel switcher, then carries it out.
    Q_INVOKABLE int routeKey(int key, bool autoRepeat, bool onControls = false)
    {
        return route(key, autoRepeat, keyMode(onControls), -1);
    }
    // A key in the schedule sheet, whose list has the focus on `row`.
    Q_INVOKABLE bool routeScheduleKey(int key, bool autoRepeat, int row)
    {
        return route(key, autoRepeat, KeyMode::Schedule, row) == KeyHandled;
    }
    // True when the key was handled (it goes no further).
    bool handleKey(int key, bool autoRepeat) { return routeKey(key, autoRepeat) == KeyHandled; }

    // --- what the view calls
    Q_INVOKABLE void pointerActivity() { m_chrome->pointerActivity(); }
    Q_INVOKABLE void toggleControls() { m_chrome->toggleControls(); }
    // The pointer is on one of the live controls or holds one down: they do not hide
    // meanwhile, so a click begun on one is not lost to them turning off.
    Q_INVOKABLE void setControlInUse(bool inUse) { m_chrome->setControlInUse(inUse); }
    Q_INVOKABLE void back() { startGuarded(_closeDesktopPlayer(), this, reportOnScreen(this, "Closing the player")); }
    Q_INVOKABLE void toggleFavorite()
    {
        startGuarded(_toggleFavorite(), this, reportOnScreen(this, "Toggling the favourite"));
    }
    Q_INVOKABLE void download() { _downloadCurrentItem(); }
    Q_INVOKABLE void cycleAspect() { m_chrome->cycleAspect(); }
    // Full screen for every kind: a channel keeps its overlay there, a movie its bar alone.
    Q_INVOKABLE void toggleFullScreen() { controlBar()->toggleFullScreen(); }
    Q_INVOKABLE void changeVolume(double volume)
    {
        startGuarded(_changeVolume(volume), this, reportOnScreen(this, "Changing the volume"));
    }
    Q_INVOKABLE void toggleMute() { startGuarded(_toggleMute(), this, reportOnScreen(this, "Muting")); }
    Q_INVOKABLE void setPlayback(bool play)
    {
        startGuarded(_setDesktopPlayback(play), this, reportOnScreen(this, "Pausing or resuming"));
    }
    Q_INVOKABLE void showAudioSubtitleOptions() { _showDesktopAudioSubtitleOptions(); }
    Q_INVOKABLE void replay() { m_session->replay(); }
    // Plays the next episode in this page, as a channel switch does: the engine stays.
    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void chooseAudio(int index) { m_sheet->chooseAudio(index); }
    Q_INVOKABLE void chooseSubtitle(int index) { m_sheet->chooseSubtitle(index); }
    Q_INVOKABLE void dismissSheet() { m_sheet->dismiss(); }
    // The window that draws this page: closing waits for its next frame (the black one).
    Q_INVOKABLE void setViewWindow(QQuickWindow *window);

signals:
    void stateChanged();
    // Another channel of the list now plays.
    void itemChanged();
    void sheetChanged();

private:
    friend struct DesktopPlayerPagePrivate;

    // --- operations
    QCoro::Task<void> _closeDesktopPlayer();
    QCoro::Task<void> _toggleFavorite();
    void _downloadCurrentItem();
    QCoro::Task<void> _seekByDesktop(Millis delta);
    QCoro::Task<void> _changeVolume(double volume) { return m_chrome->changeVolume(volume); }
    QCoro::Task<void> _toggleMute() { return m_chrome->toggleMute(); }
    QCoro::Task<void> _setDesktopPlayback(bool play);
    void _showDesktopAudioSubtitleOptions();
    // "12:04", "0:45", "1:02:05".
    static QString _fmt(Millis duration) { return PlaybackSession::_fmt(duration); }

    KeyOutcome route(int key, bool autoRepeat, KeyMode mode, int row);
    // The guide and the channel switcher take their actions first.
    bool offer(PlayerAction action, int key);
    KeyOutcome dispatch(PlayerAction action, KeyMode mode, int row);

    void start();
    // A live channel's time-shift buffer is set up before its first open.
    QCoro::Task<void> startLive();
    void release();
    // Plays another channel in place of the current one; the volume the viewer set stays.
    void switchChannel(const IptvItem &channel);
    QCoro::Task<void> loadFavoriteState();
    QCoro::Task<void> waitForDrawnFrame();
    bool shown() const { return isShown() && !closing(); }

    IptvItem m_item;
    const IptvProfile m_profile;
    const PlayerServicesPtr m_services;

    PlaybackSession *m_session = nullptr;
    PlayerChrome *m_chrome = nullptr;
    TrackSheet *m_sheet = nullptr;
    ChannelSwitcher *m_switcher = nullptr;
    PlayerGuide *m_guide = nullptr;
    TimeShift *m_timeShift = nullptr;
    QString m_bufferFolder;
    std::optional<Programme> m_startCatchUp;
    QList<IptvItem> m_episodes;
    std::unique_ptr<WakeLock> m_wakeLock;
    QPointer<QQuickWindow> m_window;
    bool m_started = false;
    bool m_released = false;
    bool m_closed = false;
    bool m_isFavorite = false;
    // A favourite change is being written: the button does nothing meanwhile.
    bool m_favoriteRunning = false;
    bool m_downloadStarting = false;
    CustomerPreferences m_subtitleLook;
};

// The item the page plays while it lives, the last one once it has gone (a channel zapped
// to, the next episode): the page below puts its focus there. `player` may be any screen;
// then it is `opened`.
std::shared_ptr<const IptvItem> followPlayedItem(Screen *player, IptvItem opened);

// The one way to create the player page: nothing is started until the page is shown. A live
// channel switches within `channels`, the list it was opened from.
DesktopPlayerPage *playerFor(IptvItem item, IptvProfile profile, ChannelList channels = {});

} // namespace tiravond
