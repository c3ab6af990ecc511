#pragma once

#include "player/engine.h"

#include <QElapsedTimer>
#include <QHash>

#include <atomic>
#include <coroutine>
#include <memory>

struct mpv_handle;
struct mpv_event;
struct mpv_node;

namespace tiravond {

class LiveBufferTrim;

// The libmpv engine: one handle per player page. Events are drained on the event loop (mpv's
// wakeup callback only posts a queued call); every command goes through mpv's asynchronous
// interface, so nothing here blocks the loop, not even a subtitle download.
class MpvEngine : public Engine {
    Q_OBJECT
public:
    enum class VideoOutput {
        Render, // vo=libmpv: drawn by a render context (MpvVideoItem)
        None,   // vo=null: headless
    };
    struct Options {
        VideoOutput video = VideoOutput::Render;
        bool audio = true; // false: ao=null
        // The CA certificates https addresses are checked against; empty: the TLS library's
        // own store of the system's.
        QString tlsCaFile;
    };

    explicit MpvEngine(Options options, QObject *parent = nullptr);
    explicit MpvEngine(QObject *parent = nullptr) : MpvEngine(Options{}, parent) {}
    ~MpvEngine() override;

    QCoro::Task<void> open(QString url, QStringList headerLines, bool live,
                           std::optional<double> startSeconds = std::nullopt) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> seek(double seconds) override;
    QCoro::Task<void> setPaused(bool paused) override;
    QCoro::Task<void> selectAudio(QString id) override;
    QCoro::Task<void> selectSubtitle(QString id) override;
    QCoro::Task<void> addSubtitle(QString url, QString title, QString language) override;
    QCoro::Task<bool> setStreamRecord(QString path) override;
    void release() override;

    // The handle, for the render context; empty after release. Whoever holds a copy keeps the
    // handle alive (the renderer frees its context first, then lets go).
    std::shared_ptr<mpv_handle> handle() const { return m_handle; }

    // Reads a property as text straight from the engine (diagnostics and tests).
    QString propertyText(const char *name) const;

    // Told by the video item once its render context exists; opens wait for it when the
    // engine draws through the render API.
    void renderContextReady();

private:
    struct Pending {
        bool done = false;
        int error = 0;
        std::coroutine_handle<> waiter;
    };
    struct Reply {
        std::shared_ptr<Pending> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { pending->waiter = h; }
        int await_resume() const noexcept { return pending->error; }
    };

    Reply command(const QStringList &args);
    Reply setPropertyText(const char *name, const QString &value);
    Reply setPropertyDouble(const char *name, double value);
    std::pair<quint64, Reply> newPending();
    Reply failed(int error);
    Reply renderReadiness();
    void complete(quint64 id, int error);
    static void check(int error, const char *what);

    static void onWakeup(void *context);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(quint64 id, const char *name, int format, void *data);
    void readTrackList(const mpv_node *node);
    void readCacheState(const mpv_node *node);
    // The engine's cache file of the stream playing, in the buffer's folder.
    QString bufferFile();
    void recomputePlaying();

    std::shared_ptr<mpv_handle> m_handle;
    std::atomic<bool> m_drainPosted{false};
    QHash<quint64, std::shared_ptr<Pending>> m_pending;
    quint64 m_nextReplyId = 1;
    bool m_renderReady;
    QList<quint64> m_renderWaits;

    // Raw observed flags; playing and buffering are derived from them.
    bool m_fileLoaded = false;
    bool m_paused = false;
    bool m_eofReached = false;
    // loadfile commands sent whose start-file event has not arrived yet
    int m_loadsRequested = 0;
    // The file being loaded has not shown its first picture yet.
    bool m_awaitingPicture = false;

    // The time-shift buffer of the live stream playing (none: the engine's usual cache).
    std::unique_ptr<LiveBufferTrim> m_trim;
    QString m_bufferFile;
    QElapsedTimer m_cacheLook;
};

} // namespace tiravond
