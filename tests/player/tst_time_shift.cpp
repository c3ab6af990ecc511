#include "player_fixture.h"

#include "core/platform/file_space.h"
#include "player/live_buffer_trim.h"
#include "player/mpv_engine.h"
#include "player/playback_session.h"
#include "player/time_shift.h"
#include "support/faulty_streams.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tiravond;
using namespace tiravond::test;

// Pause and rewind of live channels with the real engine on endless live streams (the demo
// provider's channel, whose time stamps run on across its loop).
namespace {

// Generous: a loaded machine decodes slowly; nothing waits this long when all is well.
constexpr int kEngineWaitMs = 20000;

struct Shifted {
    PlayerFixture f;
    QTemporaryDir root;
    QPointer<MpvEngine> engine;
    std::unique_ptr<PlaybackSession> session;
    std::unique_ptr<TimeShift> shift;

    Shifted(const FaultyStreams &streams, Millis span)
    {
        auto services = std::make_shared<PlayerServices>(*f.services());
        services->makeEngine = [this] {
            auto made = std::make_unique<MpvEngine>(MpvEngine::Options{MpvEngine::VideoOutput::None, false});
            engine = made.get();
            return std::unique_ptr<Engine>(std::move(made));
        };
        session = std::make_unique<PlaybackSession>(services, [] { return true; });
        session->setAccount(IptvProfile{streams.baseUrl(), QStringLiteral("u"), QStringLiteral("p")}, {});
        session->engine()->setLiveBuffer(LiveBufferConfig{folder(), span});
        shift = std::make_unique<TimeShift>(session->engine(), TimeShift::Hooks{});
    }

    ~Shifted() { session->release(false); }

    QString folder() const { return root.filePath(QStringLiteral("buffer")); }
    QStringList bufferFiles() const { return QDir(folder()).entryList({QStringLiteral("*.dat")}, QDir::Files); }
    qint64 fileLength() const
    {
        const QStringList files = bufferFiles();
        return files.isEmpty() ? 0 : QFileInfo(QDir(folder()).filePath(files.first())).size();
    }
    bool underway() const { return session->playing() && !session->buffering(); }
    double position() const { return session->engine()->positionSeconds(); }
    const LiveBufferState &buffer() const { return session->engine()->liveBuffer(); }
    double held() const { return buffer().start && buffer().end ? *buffer().end - *buffer().start : 0.0; }
};

IptvItem channel(const FaultyStreams &streams, int number)
{
    IptvItem item = live(streams.liveUrl(number));
    item.id = QString::number(number);
    return item;
}

} // namespace

class TestTimeShift : public QObject {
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

    // Pause holds the picture while the stream goes on arriving; play resumes where it paused,
    // now behind live by the pause.
    void pauseResumesWherePaused()
    {
        Shifted s(m_streams, Millis(60000));
        s.session->open(channel(m_streams, 3));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.shift->available(), kEngineWaitMs);
        QTest::qWait(1500);
        QVERIFY(s.shift->atLive());
        QVERIFY(s.shift->behindText().isEmpty());

        s.session->setPlayback(false);
        QTRY_VERIFY_WITH_TIMEOUT(!s.session->engine()->playing(), kEngineWaitMs);
        const double paused = s.position();
        const double edge = *s.buffer().end;
        QTest::qWait(4000);
        QCOMPARE_LT(std::abs(s.position() - paused), 0.1);
        QTRY_VERIFY_WITH_TIMEOUT(*s.buffer().end > edge + 3.0, kEngineWaitMs);

        s.session->setPlayback(true);
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.position() > paused, kEngineWaitMs);
        QCOMPARE_LT(s.position() - paused, 1.0);
        QCOMPARE_GT(s.shift->behindSeconds(), 3.0);
        QVERIFY(!s.shift->atLive());
        QVERIFY(s.shift->behindText().startsWith(QLatin1String("-00:0")));
    }

    // Back 10 s inside the buffer, forward again, and LIVE to the edge; a seek never leaves
    // the buffer.
    void seeksInsideTheBufferAndReturnsToLive()
    {
        Shifted s(m_streams, Millis(60000));
        s.session->open(channel(m_streams, 4));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.held() > 14.0, kEngineWaitMs + 15000);

        const double before = s.position();
        QVERIFY(QCoro::waitFor(s.shift->seekBy(Millis(-10000))));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.position() < before - 7.0, kEngineWaitMs);
        QCOMPARE_GT(s.shift->behindSeconds(), 8.0);

        // Far past the start: clamped to it.
        QVERIFY(QCoro::waitFor(s.shift->seekBy(Millis(-600000))));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.position() < *s.buffer().start + 3.0, kEngineWaitMs);
        QCOMPARE_GE(s.position(), *s.buffer().start - 1.5); // the keyframe at or before the start

        s.shift->goLive();
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.shift->atLive(), kEngineWaitMs);
        QVERIFY(s.shift->behindText().isEmpty());
    }

    // Fed well past its span, the buffer offers only the span and gives the disk back what
    // lies behind it (the engine's own file only ever grows).
    void bufferKeepsToItsSpan()
    {
        const Millis span(5000);
        Shifted s(m_streams, span);
        s.session->open(channel(m_streams, 5));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway(), kEngineWaitMs);
        QElapsedTimer fed;
        fed.start();
        QTRY_VERIFY_WITH_TIMEOUT(fed.elapsed() > 30000, 40000);

        QCOMPARE_LE(s.held(), 5.0 + 0.1);
        QCOMPARE_GT(s.held(), 3.0);
        const qint64 written = s.fileLength();
        const qint64 onDisk = FileSpace::allocatedBytes(s.folder());
        QCOMPARE(s.buffer().diskBytes > 0, true);
        // What the span and the margin need, with the release's step and a block.
        const double perSecond = double(written) / (fed.elapsed() / 1000.0);
        const double needed = perSecond * (5.0 + 2 * LiveBufferTrim::kMarginSeconds) + LiveBufferTrim::kReleaseStep;
        QVERIFY2(double(onDisk) <= needed, qPrintable(QStringLiteral("%1 on disk of %2 written; %3 needed")
                                                           .arg(onDisk)
                                                           .arg(written)
                                                           .arg(qint64(needed))));
        QCOMPARE_LT(onDisk, written / 2);
        // Playback still runs from what is kept.
        QVERIFY(QCoro::waitFor(s.shift->seekBy(Millis(-4000))));
        const double target = s.position();
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.position() > target, kEngineWaitMs);
    }

    // Another channel starts a buffer of its own: the last one's file is gone, and nothing
    // of its past can be sought to.
    void zappingStartsAFreshBuffer()
    {
        Shifted s(m_streams, Millis(60000));
        s.session->open(channel(m_streams, 6));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.held() > 6.0, kEngineWaitMs + 6000);
        const QStringList first = s.bufferFiles();
        QCOMPARE(first.size(), 1);

        s.session->open(channel(m_streams, 8));
        QTRY_VERIFY_WITH_TIMEOUT(s.underway() && s.shift->available(), kEngineWaitMs);
        QCOMPARE_LT(s.held(), 4.0);
        QTRY_COMPARE_WITH_TIMEOUT(s.bufferFiles().size(), 1, 5000);
        QVERIFY(s.bufferFiles() != first);
    }
};

QTEST_GUILESS_MAIN(TestTimeShift)
#include "tst_time_shift.moc"
