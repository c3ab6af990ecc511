#include "player_fixture.h"

#include "player/mpv_engine.h"
#include "player/playback_session.h"
#include "support/faulty_streams.h"

#include <QSignalSpy>

using namespace tiravond;
using namespace tiravond::test;

// Playback that heals itself, with the real engine against a loopback server that misbehaves
// on cue. The thresholds are shortened so each case takes seconds.
namespace {

// Generous: a loaded CI machine decodes slowly; nothing waits this long when all is well.
constexpr int kEngineWaitMs = 20000;
// An outage longer than the engine's own reconnection attempts (the last comes 11 s in).
constexpr int kBeyondEngineRetriesMs = 12500;

PlayerTimings healingTimings()
{
    PlayerTimings t = shortTimings();
    t.retryPoll = Millis(10);
    t.stallCheck = Millis(100);
    t.stallLimit = Millis(1500);
    t.attemptLimit = Millis(4000);
    t.reconnectBackoff = {Millis(100), Millis(200), Millis(400), Millis(800)};
    t.reconnectEvery = Millis(1000);
    t.openRetryWindow = Millis(4000);
    return t;
}

// A session on the real engine, headless, signed in as u / p on the faulty server.
struct Healing {
    PlayerFixture f;
    QPointer<MpvEngine> engine;
    std::unique_ptr<PlaybackSession> session;
    // Everything the session said over the picture, and the attempts it counted.
    QStringList said;
    int mostAttempts = 0;
    bool everFailed = false;

    explicit Healing(FaultyStreams &streams, PlayerTimings timings = healingTimings())
    {
        auto services = std::make_shared<PlayerServices>(*f.services());
        services->timings = std::move(timings);
        services->makeEngine = [this] {
            auto made = std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::None, false});
            engine = made.get();
            return std::unique_ptr<Engine>(std::move(made));
        };
        session = std::make_unique<PlaybackSession>(services, [] { return true; });
        session->setAccount(IptvProfile{streams.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, {});
        QObject::connect(session.get(), &PlaybackSession::changed, session.get(), [this] {
            if (!session->recoveryText().isEmpty() && !said.contains(session->recoveryText()))
                said.append(session->recoveryText());
            mostAttempts = std::max(mostAttempts, session->reconnectAttempt());
            everFailed = everFailed || session->failed();
        });
    }

    ~Healing()
    {
        session->release(false);
    }

    bool underway() const { return session->playing() && !session->buffering() && !session->reconnecting(); }
};

IptvItem channel(const FaultyStreams &streams, int number)
{
    IptvItem item = live(streams.liveUrl(number));
    item.id = QString::number(number);
    return item;
}

IptvItem film(const QString &url)
{
    IptvItem item = movie(url);
    item.id = QStringLiteral("1");
    return item;
}

enum class LiveFault { cut, stall, serverErrors, refusal };

} // namespace

Q_DECLARE_METATYPE(LiveFault)

class TestPlaybackRecovery : public QObject {
    Q_OBJECT

private:
    FaultyStreams m_streams;

private slots:
    void initTestCase()
    {
        if (!FaultyStreams::haveFfmpeg())
            QSKIP("ffmpeg is not installed");
        QVERIFY2(m_streams.start(), qPrintable(m_streams.error()));
    }

    void cleanup()
    {
        m_streams.faults().limitConnections(0, 0);
        m_streams.faults().answerStatusFor(0, 0);
    }

    void liveStreamHealsAfter_data()
    {
        QTest::addColumn<LiveFault>("fault");
        QTest::newRow("the server cuts the connection") << LiveFault::cut;
        QTest::newRow("the stream stalls") << LiveFault::stall;
        QTest::newRow("the server answers 502 for a while") << LiveFault::serverErrors;
        QTest::newRow("connections are refused for a while") << LiveFault::refusal;
    }

    // The same address is reopened by itself, "Reconnecting..." shows meanwhile, and the picture
    // continues without the viewer doing anything.
    void liveStreamHealsAfter()
    {
        QFETCH(LiveFault, fault);
        Healing h(m_streams);
        QSignalSpy pictures(h.engine.data(), &Engine::firstPictureShown);
        h.session->open(channel(m_streams, 7));
        QTRY_VERIFY_WITH_TIMEOUT(h.underway() && pictures.size() == 1, kEngineWaitMs);
        QTest::qWait(500); // a little of it played
        const int requests = m_streams.requestsFor("/live/u/p/7.ts");
        const qsizetype before = m_streams.targets().size();

        switch (fault) {
        case LiveFault::cut:
            m_streams.faults().cut();
            break;
        case LiveFault::stall:
            m_streams.faults().stall();
            break;
        case LiveFault::serverErrors:
            m_streams.faults().answerStatusFor(502, 1500);
            m_streams.faults().cut();
            break;
        case LiveFault::refusal:
            m_streams.faults().refuseFor(1500);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(h.session->reconnecting(), kEngineWaitMs);
        QCOMPARE(h.session->recoveryText(), QString("Reconnecting..."));
        QTRY_VERIFY_WITH_TIMEOUT(pictures.size() == 2 && h.underway(), kEngineWaitMs);
        QCOMPARE(h.session->recoveryText(), QString());
        QVERIFY(!h.everFailed);
        QVERIFY(h.mostAttempts >= 1);
        if (fault == LiveFault::serverErrors || fault == LiveFault::refusal)
            QVERIFY2(h.mostAttempts >= 2, "the first reopen met the fault, and a later one played");
        // The address that played was reopened, and only it: a server in trouble says nothing
        // against the address, so no attempt goes to the other candidates.
        QVERIFY(m_streams.requestsFor("/live/u/p/7.ts") > requests);
        const QList<QByteArray> since = m_streams.targets().mid(before);
        QCOMPARE(QSet<QByteArray>(since.cbegin(), since.cend()), QSet<QByteArray>{"/live/u/p/7.ts"});
    }

    void openRetriesAServerInTrouble_data()
    {
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<int>("status"); // 0: refused
        QTest::newRow("live, 502") << true << 502;
        QTest::newRow("live, refused") << true << 0;
        QTest::newRow("movie, 503") << false << 503;
    }

    // A 5xx or a refused connection at open is tried again until the server is back.
    void openRetriesAServerInTrouble()
    {
        QFETCH(bool, isLive);
        QFETCH(int, status);
        Healing h(m_streams);
        if (status == 0)
            m_streams.faults().refuseFor(1500);
        else
            m_streams.faults().answerStatusFor(status, 1500);
        h.session->open(isLive ? channel(m_streams, 3) : film(m_streams.movieUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(h.underway() || h.session->failed(), kEngineWaitMs);
        QVERIFY(!h.everFailed);
    }

    // A server still in trouble when the retry window ends gives "Unable to play this stream.";
    // Retry, once the server is back, plays.
    void aServerThatStaysDownFailsThenRetryPlays()
    {
        Healing h(m_streams);
        m_streams.faults().answerStatusFor(502, 600000);
        QElapsedTimer clock;
        clock.start();
        h.session->open(channel(m_streams, 4));
        QTRY_VERIFY_WITH_TIMEOUT(h.session->failed(), kEngineWaitMs);
        QVERIFY2(clock.elapsed() >= healingTimings().openRetryWindow.count(), "failed before the retry window ended");
        QVERIFY(m_streams.requestsFor("/live/u/p/4.ts") >= 2);
        m_streams.faults().answerStatusFor(0, 0);
        h.session->retry();
        QTRY_VERIFY_WITH_TIMEOUT(h.underway(), kEngineWaitMs);
    }

    // Zapping: the provider sees the old channel's connection close before the new one's
    // request; a provider that still counts it refuses with 458, and the client waits, says
    // so, and plays.
    void zappingWaitsOutTheConnectionLimit()
    {
        Healing h(m_streams);
        m_streams.faults().limitConnections(458, 1000);
        h.session->open(channel(m_streams, 1));
        QTRY_VERIFY_WITH_TIMEOUT(h.underway(), kEngineWaitMs);
        const qsizetype before = m_streams.faults().streamRequests().size();
        h.session->open(channel(m_streams, 2));
        QTRY_VERIFY_WITH_TIMEOUT(h.underway(), kEngineWaitMs);
        QVERIFY(!h.everFailed);
        QVERIFY2(h.said.contains(PlaybackSession::kConnectionLimitText), qPrintable(h.said.join(" | ")));
        const auto &requests = m_streams.faults().streamRequests();
        const auto &closes = m_streams.faults().streamCloses();
        QVERIFY(requests.size() > before + 1); // refused at first, then played
        QVERIFY(!closes.isEmpty());
        QVERIFY2(closes.first() <= requests.at(before), "the new channel was asked for before the old one closed");
    }

    void aDeadDirectAddressFallsBackToThePattern_data()
    {
        QTest::addColumn<bool>("isLive");
        QTest::newRow("live") << true;
        QTest::newRow("movie") << false;
    }

    void aDeadDirectAddressFallsBackToThePattern()
    {
        QFETCH(bool, isLive);
        Healing h(m_streams);
        const QString direct = m_streams.baseUrl() + (isLive ? "/cdn/dead/9.ts" : "/cdn/dead/1.mp4");
        IptvItem item = isLive ? channel(m_streams, 9) : film(direct);
        item.streamUrl = direct;
        h.session->open(item);
        QTRY_VERIFY_WITH_TIMEOUT(h.underway() || h.session->failed(), kEngineWaitMs);
        QVERIFY(!h.everFailed);
        QVERIFY(m_streams.requestsFor(isLive ? "/live/u/p/9.ts" : "/movie/u/p/1.mp4") >= 1);
        QVERIFY(m_streams.requestsFor(isLive ? "/cdn/dead/9.ts" : "/cdn/dead/1.mp4") >= 1);
    }

    void movieReopensWhereItStopped_data()
    {
        QTest::addColumn<qint64>("seekDuringFailure"); // ms; 0: none
        QTest::newRow("at the same position") << qint64(0);
        QTest::newRow("a seek meanwhile reopens at its target") << qint64(10000);
    }

    // The server goes away mid-file for longer than the engine's own retries last (they come
    // at +0, +1, +4 and +11 s, then end): the session reopens the file where it stopped, or
    // where the viewer sought to meanwhile.
    void movieReopensWhereItStopped()
    {
        QFETCH(qint64, seekDuringFailure);
        Healing h(m_streams);
        h.session->open(film(m_streams.movieUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(h.underway() && h.engine->positionSeconds() > 3.0, kEngineWaitMs);
        m_streams.faults().answerStatusFor(503, kBeyondEngineRetriesMs);
        m_streams.faults().cut();
        QTRY_VERIFY_WITH_TIMEOUT(h.session->reconnecting(), kEngineWaitMs);
        const double stoppedAt = h.engine->positionSeconds();
        if (seekDuringFailure > 0)
            QVERIFY(QCoro::waitFor(h.session->seekBy(Millis(seekDuringFailure))));
        QTRY_VERIFY_WITH_TIMEOUT(h.underway() && h.engine->positionSeconds() > 0.0, kEngineWaitMs);
        const double expected = stoppedAt + double(seekDuringFailure) / 1000.0;
        QVERIFY2(std::abs(h.engine->positionSeconds() - expected) < 2.0,
                 qPrintable(QString("at %1, expected about %2").arg(h.engine->positionSeconds()).arg(expected)));
        QVERIFY(!h.everFailed);
    }
};

QTEST_MAIN(TestPlaybackRecovery)
#include "tst_playback_recovery.moc"
