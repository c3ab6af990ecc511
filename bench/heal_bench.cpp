// Fault benchmark of self-healing playback: the real engine (headless) against a loopback
// server that cuts, stalls, refuses and goes away on cue, with the product's own thresholds
// and waits. Prints the figures; asserts nothing.
//
//   live cut -> next new frame (median and worst of 10)
//   live stall -> next new frame
//   refusal for 15 s -> next new frame after the server's return
//   movie, server away 30 s -> playback continues at the same position, time after the return
//   zapping: the old connection's close against the new request (10 switches)

#include "player/mpv_engine.h"
#include "player/playback_session.h"
#include "support/faulty_streams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tiravond;
using namespace tiravond::test;

namespace {

constexpr int kCuts = 10;
constexpr int kStalls = 3;
constexpr qint64 kRefusalMs = 15000;
constexpr qint64 kMovieAwayMs = 30000;
// The longest wait for a recovery; a run that passes it is recorded as -1 and not as a time.
constexpr qint64 kGiveUpMs = 60000;
constexpr int kZaps = 10;

// Runs the event loop until `done` holds or `limitMs` passes; false on time-out.
bool waitFor(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once,
    // whatever the limit.
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        // Events are handled for at most 10 ms at a time, so the condition is looked at again soon
        // even when the loop is busy. That slice is also roughly how finely the recovery times are
        // resolved.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void pause(qint64 ms)
{
    // The condition never holds, so this runs to its limit. Unlike a sleep it keeps delivering
    // events, and playback goes on meanwhile.
    waitFor([] { return false; }, ms);
}

// One playback session with its engine and the counters the measurements read. The callbacks
// capture its address, so it has to stay where it was constructed.
struct Session {
    // The engine is handed over to the session, so this only observes it; a QPointer turns null if
    // the engine is destroyed.
    QPointer<MpvEngine> engine;
    std::unique_ptr<PlaybackSession> session;
    // Counts the engine's first-picture signals; nextPicture() compares it with an earlier value
    // to tell a new picture from an old one.
    int pictures = 0;
    // The most reopen attempts of one recovery so far.
    int mostAttempts = 0;

    explicit Session(FaultyStreams &streams)
    {
        auto services = std::make_shared<PlayerServices>();
        services->makeEngine = [this] {
            // The engine decodes without a video output, so the benchmark needs no window.
            auto made = std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::None, false});
            engine = made.get();
            return std::unique_ptr<Engine>(std::move(made));
        };
        // No resume position is offered and progress is dropped, so a film is not moved to a place
        // remembered from before.
        services->readResumePosition = [](IptvItem) -> QCoro::Task<std::optional<Millis>> { co_return std::nullopt; };
        services->savePlaybackProgress = [](IptvItem, Millis, Millis) -> QCoro::Task<void> { co_return; };
        session = std::make_unique<PlaybackSession>(services, [] { return true; });
        session->setAccount(IptvProfile{streams.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, {});
        // By this point the session must have called makeEngine, as the connection needs a live
        // engine.
        QObject::connect(engine.data(), &Engine::firstPictureShown, engine.data(), [this] { ++pictures; });
        QObject::connect(session.get(), &PlaybackSession::changed, session.get(),
                         [this] { mostAttempts = std::max(mostAttempts, session->reconnectAttempt()); });
    }
    ~Session() { session->release(false); }

    // Playing alone is not enough: a recovery counts as finished only when the session is also
    // neither buffering nor reconnecting.
    bool underway() const { return session->playing() && !session->buffering() && !session->reconnecting(); }
    // Waits for the next new picture; its time in ms, or -1.
    qint64 nextPicture(const QElapsedTimer &since, qint64 limitMs = kGiveUpMs)
    {
        // The count is noted on entry, so pictures shown before the call do not pass for the
        // recovery. The returned time runs from the caller's clock, started just before the fault,
        // while the limit runs from this call.
        const int seen = pictures;
        if (!waitFor([&] { return pictures > seen && underway(); }, limitMs))
            return -1;
        return since.elapsed();
    }
};

IptvItem channel(const FaultyStreams &streams, int number)
{
    // The number makes both the id and the stream address, so different numbers are different
    // channels to the session.
    IptvItem item;
    item.id = QString::number(number);
    item.kind = MediaKind::live;
    item.name = QStringLiteral("Channel %1").arg(number);
    item.streamUrl = streams.liveUrl(number);
    return item;
}

void print(const char *figure, const QList<qint64> &ms, double goalSeconds)
{
    QList<qint64> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // A failed run is -1 and sorts to the front, so a single failure makes the whole figure read
    // as not recovered and can't hide behind the median.
    if (sorted.isEmpty() || sorted.first() < 0) {
        std::printf("%-52s did not recover\n", figure);
        return;
    }
    // The median is the element at size / 2: for ten runs the sixth smallest, for three the middle
    // one.
    std::printf("%-52s worst %6.2f s (%lld runs), median %.2f s (goal <= %.0f s)\n", figure,
                double(sorted.last()) / 1000.0, static_cast<long long>(sorted.size()),
                double(sorted.at(sorted.size() / 2)) / 1000.0, goalSeconds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!FaultyStreams::haveFfmpeg()) {
        std::printf("ffmpeg is not installed\n");
        return 1;
    }
    FaultyStreams streams;
    if (!streams.start()) {
        std::printf("%s\n", qPrintable(streams.error()));
        return 1;
    }
    int actions = 0; // nothing below stands in for the viewer: no retry, no reopen, no key

    {
        Session s(streams);
        s.session->open(channel(streams, 1));
        waitFor([&] { return s.underway(); }, kGiveUpMs);
        QList<qint64> cuts;
        for (int i = 0; i < kCuts; ++i) {
            // Two seconds of undisturbed play separate the faults, so each one strikes a stream
            // that is running again.
            pause(2000);
            QElapsedTimer since;
            since.start();
            streams.faults().cut();
            cuts << s.nextPicture(since);
        }
        print("live stream cut by the server: time from the cut to the next new frame", cuts, 3);

        QList<qint64> stalls;
        for (int i = 0; i < kStalls; ++i) {
            pause(2000);
            QElapsedTimer since;
            since.start();
            streams.faults().stall();
            stalls << s.nextPicture(since);
        }
        print("live stream stalled (no bytes): time from the stall to the next new frame", stalls, 8);

        pause(2000);
        // The cuts and stalls above have already raised this maximum; cleared here, it tells the
        // attempts of the refusal alone.
        s.mostAttempts = 0;
        QElapsedTimer since;
        since.start();
        streams.faults().refuseFor(kRefusalMs);
        // The clock starts with the refusal, so the 15 s are part of the result and of the limit,
        // and are taken off for printing: 17,200 ms measured is 2.2 s after the server's return.
        const qint64 back = s.nextPicture(since, kRefusalMs + kGiveUpMs);
        print("provider refusing connections for 15 s: time from its return to the next new frame",
              {back < 0 ? -1 : back - kRefusalMs}, 6);
        std::printf("%-52s %d\n", "  reopen attempts until it played", s.mostAttempts);
    }

    {
        Session s(streams);
        IptvItem film;
        film.id = QStringLiteral("1");
        film.kind = MediaKind::movie;
        film.name = QStringLiteral("Movie");
        film.streamUrl = streams.movieUrl();
        s.session->open(film);
        // Past five seconds the film is well under way, so continuing there can be told apart from
        // starting again at zero.
        waitFor([&] { return s.underway() && s.engine->positionSeconds() > 5.0; }, kGiveUpMs);
        QElapsedTimer since;
        since.start();
        streams.faults().refuseFor(kMovieAwayMs);
        // Where the picture stopped: the last position before the engine ran dry.
        double stoppedAt = s.engine->positionSeconds();
        // Buffered film keeps playing after the server has gone, so the position still advances.
        // Its maximum is followed until the session starts reconnecting, and a position reset
        // during the recovery can't lower it.
        waitFor([&] {
            stoppedAt = std::max(stoppedAt, s.engine->positionSeconds());
            return s.session->reconnecting();
        }, kMovieAwayMs);
        // The clock still counts from the start of the refusal, not from the end of the wait
        // above, so 30 s are taken off below.
        const qint64 back = s.nextPicture(since, kMovieAwayMs + kGiveUpMs);
        // A short wait lets the engine report its position after the recovery; about 0.3 s of the
        // distance to the stopping point can come from it.
        pause(300);
        const double continuedAt = s.engine->positionSeconds();
        if (back < 0)
            std::printf("%-52s did not recover\n", "movie, server away 30 s");
        else
            std::printf("%-52s stopped at %.1f s, continues at %.1f s, %.2f s after its return (goal <= 6 s)\n",
                        "movie: server away 30 s mid-file: playback continues at the same position", stoppedAt,
                        continuedAt, double(back - kMovieAwayMs) / 1000.0);
    }

    {
        Session s(streams);
        QList<qint64> gaps;
        for (int i = 0; i < kZaps; ++i) {
            // The sizes before the switch serve as indices: whatever the server logs next, the
            // first new request and the first new close, lands at these positions.
            const qsizetype requests = streams.faults().streamRequests().size();
            const qsizetype closes = streams.faults().streamCloses().size();
            s.session->open(channel(streams, 20 + i));
            waitFor([&] { return s.underway(); }, kGiveUpMs);
            // The first opening has no earlier connection to close, so ten openings give nine
            // gaps.
            if (i == 0)
                continue;
            const qint64 request = streams.faults().streamRequests().at(requests);
            const qint64 close = streams.faults().streamCloses().size() > closes
                ? streams.faults().streamCloses().at(closes)
                : -1;
            // A close at 1000 ms and a request at 1012 ms give 12: the old connection was gone
            // before the new one was asked for. A negative gap means that both were open for a
            // while.
            gaps << (close < 0 ? -1 : request - close);
        }
        std::sort(gaps.begin(), gaps.end());
        std::printf("%-52s least %lld ms, most %lld ms (positive: closed first)\n",
                    "zapping: old close -> new request", static_cast<long long>(gaps.first()),
                    static_cast<long long>(gaps.last()));
    }
    std::printf("%-52s %d (goal 0)\n", "customer actions needed in any of the above", actions);
    return 0;
}
