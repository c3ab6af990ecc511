// Provider pictures against a loopback server that never ends a body, never answers, crawls, or
// answers from addresses that are not on the web.
#include "core/platform/image_fetcher.h"

#include "support/test_http_server.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace tiravond;
using namespace tiravond::test;
using namespace std::chrono_literals;

namespace {

// What a fetch came to, once it did.
struct Outcome {
    std::optional<ImageFetcher::Result> result;
    bool done() const { return result.has_value(); }
    bool failed() const { return result && !result->error.isEmpty(); }
};

// Small limits, so every bound is met within a test's time.
ImageFetcher::Limits testLimits()
{
    ImageFetcher::Limits limits;
    limits.maxBytes = 1024 * 1024;
    limits.wholeLimit = 10s;
    limits.stallLimit = 10s;
    limits.slowAfter = 200ms;
    return limits;
}

// A body that never ends, counting what it made.
TestReply endless(const std::shared_ptr<qint64> &made, bool chunked)
{
    TestReply reply;
    reply.headers.emplaceBack("Content-Type", "image/png");
    if (chunked) {
        reply.producer = [made] {
            *made += 64 * 1024;
            return QByteArray(64 * 1024, 'x');
        };
    } else {
        reply.contentLength = false;
        reply.bodyLength = qint64(1) << 40;
        reply.bodySource = [made](qint64, qint64 size) {
            *made += size;
            return QByteArray(qsizetype(size), 'x');
        };
    }
    return reply;
}

TestReply hanging()
{
    TestReply reply;
    reply.headDelayMs = 60000;
    return reply;
}

} // namespace

class TestImageFetcher : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> cacheDir;

    std::unique_ptr<ImageFetcher> makeFetcher(ImageFetcher::Limits limits = testLimits())
    {
        return std::make_unique<ImageFetcher>(cacheDir->path(), limits);
    }

    static ImageFetcher::Ticket fetchInto(ImageFetcher &fetcher, const QUrl &address, Outcome &outcome)
    {
        return fetcher.fetch(address, [&outcome](ImageFetcher::Result result) { outcome.result = std::move(result); });
    }

private slots:
    void init() { cacheDir = std::make_unique<QTemporaryDir>(); }

    // Only http and https addresses are fetched; the rest fail later, asking nothing of anyone.
    void refusesAddressesOffTheWeb_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("resource") << "qrc:/Tiravond/Style/assets/brand/tiravond_tv_logo.png";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/logo.png";
        QTest::newRow("no host") << "http:///logo.png";
        QTest::newRow("relative") << "/logo.png";
    }

    void refusesAddressesOffTheWeb()
    {
        QFETCH(QString, address);
        TestHttpServer server;
        server.route(QStringLiteral("/logo.png"), TestReply::text(200, "picture"));
        auto fetcher = makeFetcher();
        Outcome outcome;
        fetchInto(*fetcher, QUrl(address.contains(QLatin1String("%1")) ? address.arg(server.port()) : address), outcome);
        QVERIFY(!outcome.done());
        QTRY_VERIFY(outcome.done());
        QVERIFY(outcome.failed());
        QVERIFY(outcome.result->body.isEmpty());
        QVERIFY2(outcome.result->error.contains(QLatin1String("not a web address")), qPrintable(outcome.result->error));
        QVERIFY(server.requests().isEmpty());
    }

    // A picture arrives whole, and a second ask for it is answered from the disk cache.
    void fetchesAndCaches()
    {
        TestHttpServer server;
        TestReply reply = TestReply::text(200, QByteArray(300 * 1024, 'p'));
        reply.headers.emplaceBack("Cache-Control", "max-age=3600");
        server.route(QStringLiteral("/poster.jpg"), reply);
        auto fetcher = makeFetcher();
        for (int round = 0; round < 2; ++round) {
            Outcome outcome;
            fetchInto(*fetcher, server.url(QStringLiteral("/poster.jpg")), outcome);
            QTRY_VERIFY(outcome.done());
            QVERIFY2(!outcome.failed(), qPrintable(outcome.result->error));
            QCOMPARE(outcome.result->body, reply.body);
        }
        QCOMPARE(server.requests().size(), 1);
    }

    // A body that never ends, or says it is too large, stops at the limit: the connection is
    // closed and nothing more is made for it.
    void endlessPictureIsCutAtTheLimit_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("chunked") << "chunked";
        QTest::newRow("no length, never closed") << "open";
        QTest::newRow("announced too large") << "announced";
    }

    void endlessPictureIsCutAtTheLimit()
    {
        QFETCH(QString, shape);
        TestHttpServer server;
        auto made = std::make_shared<qint64>(0);
        TestReply reply = endless(made, shape == QLatin1String("chunked"));
        if (shape == QLatin1String("announced")) {
            reply.contentLength = true;
            reply.bodyLength = 200 * 1024 * 1024;
        }
        server.route(QStringLiteral("/poster.jpg"), reply);
        const ImageFetcher::Limits limits = testLimits();
        auto fetcher = makeFetcher(limits);
        Outcome outcome;
        fetchInto(*fetcher, server.url(QStringLiteral("/poster.jpg")), outcome);
        QTRY_VERIFY(outcome.done());
        QVERIFY(outcome.failed());
        QVERIFY2(outcome.result->error.contains(QLatin1String("larger than")), qPrintable(outcome.result->error));
        QVERIFY(outcome.result->body.isEmpty());
        QCOMPARE(fetcher->runningCount(), 0);
        QTRY_COMPARE(server.openConnections(), 0);
        // What was made: the limit, and what the server and the sockets had queued beyond it.
        const qint64 atEnd = *made;
        QVERIFY2(atEnd < limits.maxBytes + 16 * 1024 * 1024, qPrintable(QString::number(atEnd)));
        QTest::qWait(300);
        QCOMPARE(*made, atEnd);
    }

    // A body that keeps coming, a little at a time, is given up at the whole limit; one that
    // stops coming, at the stall limit.
    void slowPicturesAreGivenUp_data()
    {
        QTest::addColumn<bool>("trickle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("trickle") << true << "took too long";
        QTest::newRow("silence") << false << "nothing received";
    }

    void slowPicturesAreGivenUp()
    {
        QFETCH(bool, trickle);
        QFETCH(QString, reason);
        TestHttpServer server;
        TestReply reply;
        if (trickle) {
            reply.body = QByteArray(100000, 'x');
            reply.chunkSize = 16;
            reply.chunkPauseMs = 40;
        } else {
            reply = hanging();
        }
        server.route(QStringLiteral("/poster.jpg"), reply);
        ImageFetcher::Limits limits = testLimits();
        limits.wholeLimit = trickle ? 700ms : 10s;
        limits.stallLimit = trickle ? 10s : 400ms;
        auto fetcher = makeFetcher(limits);
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        fetchInto(*fetcher, server.url(QStringLiteral("/poster.jpg")), outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done(), 5000);
        QVERIFY(outcome.failed());
        QVERIFY2(outcome.result->error.contains(reason), qPrintable(outcome.result->error));
        QVERIFY(clock.elapsed() < 3000);
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // Pictures that hang do not hold back the next one from the same host: once they are slow,
    // it starts beside them and arrives while they still hang.
    void hangingPicturesDoNotHoldBackOthers_data()
    {
        QTest::addColumn<int>("hangingCount");
        QTest::newRow("six") << 6;
        QTest::newRow("twelve") << 12;
    }

    void hangingPicturesDoNotHoldBackOthers()
    {
        QFETCH(int, hangingCount);
        TestHttpServer server;
        server.route(QStringLiteral("/hang.jpg"), hanging());
        server.route(QStringLiteral("/poster.jpg"), TestReply::text(200, "picture"));
        auto fetcher = makeFetcher();
        QList<std::shared_ptr<Outcome>> hung;
        for (int i = 0; i < hangingCount; ++i) {
            hung << std::make_shared<Outcome>();
            fetchInto(*fetcher, server.url(QStringLiteral("/hang.jpg?%1").arg(i)), *hung.constLast());
        }
        QTRY_COMPARE(server.requestsFor(QStringLiteral("/hang.jpg")).size(), hangingCount);
        Outcome poster;
        fetchInto(*fetcher, server.url(QStringLiteral("/poster.jpg")), poster);
        QTRY_VERIFY_WITH_TIMEOUT(poster.done(), 3000);
        QVERIFY2(!poster.failed(), qPrintable(poster.result->error));
        QCOMPARE(poster.result->body, QByteArray("picture"));
        for (const auto &outcome : hung)
            QVERIFY(!outcome->done());
        QCOMPARE(fetcher->runningCount(), hangingCount);
    }

    // However many hang, a host never gets more than perHost connections per pool; the rest
    // wait their turn, and start as soon as one ends.
    void connectionsPerHostAreBounded()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/hang.jpg"), hanging());
        const ImageFetcher::Limits limits = testLimits();
        auto fetcher = makeFetcher(limits);
        const int bound = limits.perHost * limits.pools;
        QList<ImageFetcher::Ticket> tickets;
        QList<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < bound + 5; ++i) {
            outcomes << std::make_shared<Outcome>();
            tickets << fetchInto(*fetcher, server.url(QStringLiteral("/hang.jpg?%1").arg(i)), *outcomes.constLast());
        }
        QTRY_COMPARE(server.requests().size(), bound);
        QTest::qWait(3 * int(limits.slowAfter.count()));
        QCOMPARE(server.requests().size(), bound);
        QCOMPARE(fetcher->runningCount(), bound);
        QCOMPARE(fetcher->queuedCount(), 5);
        fetcher->cancel(tickets.constFirst());
        QTRY_COMPARE(server.requests().size(), bound + 1);
    }

    // A fetch let go of closes its connection once nobody asks again within the linger, and
    // its caller is never called; one let go of while waiting is never asked for.
    void cancelClosesTheConnection()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/hang.jpg"), hanging());
        ImageFetcher::Limits limits = testLimits();
        limits.perHost = 1;
        limits.pools = 1;
        auto fetcher = makeFetcher(limits);
        Outcome running;
        Outcome waiting;
        const auto first = fetchInto(*fetcher, server.url(QStringLiteral("/hang.jpg?running")), running);
        const auto second = fetchInto(*fetcher, server.url(QStringLiteral("/hang.jpg?waiting")), waiting);
        QTRY_COMPARE(server.openConnections(), 1);
        QCOMPARE(fetcher->queuedCount(), 1);
        fetcher->cancel(second);
        QCOMPARE(fetcher->queuedCount(), 0);
        QElapsedTimer clock;
        clock.start();
        fetcher->cancel(first);
        QTRY_COMPARE(server.openConnections(), 0);
        QVERIFY(clock.elapsed() >= limits.linger.count() * 9 / 10);
        QTest::qWait(100);
        QVERIFY(!running.done());
        QVERIFY(!waiting.done());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(fetcher->runningCount() + fetcher->queuedCount(), 0);
    }

    // Asks for an address already under way share its download, and so does an ask that comes
    // right after the only other one let go (a view resizing a picture does that); the one let
    // go of is not told.
    void oneDownloadPerAddress()
    {
        TestHttpServer server;
        TestReply slow = TestReply::text(200, QByteArray(64 * 1024, 'p'));
        slow.chunkSize = 8 * 1024;
        slow.chunkPauseMs = 50;
        server.route(QStringLiteral("/poster.jpg"), slow);
        auto fetcher = makeFetcher();
        Outcome first;
        Outcome second;
        Outcome third;
        const QUrl address = server.url(QStringLiteral("/poster.jpg"));
        const auto dropped = fetchInto(*fetcher, address, first);
        fetchInto(*fetcher, address, second);
        QTRY_COMPARE(server.requests().size(), 1);
        fetcher->cancel(dropped);
        QTest::qWait(20);
        fetchInto(*fetcher, address, third);
        QTRY_VERIFY(second.done() && third.done());
        QCOMPARE(second.result->body, slow.body);
        QCOMPARE(third.result->body, slow.body);
        QVERIFY(!first.done());
        QCOMPARE(server.requests().size(), 1);
    }

    // An error status is no picture, and says which address failed.
    void errorStatusFails()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/gone.png"), TestReply::text(404, "gone"));
        auto fetcher = makeFetcher();
        Outcome outcome;
        fetchInto(*fetcher, server.url(QStringLiteral("/gone.png")), outcome);
        QTRY_VERIFY(outcome.done());
        QVERIFY(outcome.failed());
        QVERIFY2(outcome.result->error.contains(QLatin1String("/gone.png")), qPrintable(outcome.result->error));
    }
};

QTEST_GUILESS_MAIN(TestImageFetcher)
#include "tst_image_fetcher.moc"
