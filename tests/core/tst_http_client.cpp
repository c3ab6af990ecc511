/*
 * Runs HttpClient against scripted TestHttpServer replies and checks what a caller receives:
 * status, body bytes, piece sizes, or an HttpFailure of the expected kind. A network test fills a
 * TestReply, routes it under a path, then drives a coroutine to its end with run, which yields an
 * outcome holding either a value or an error. Streamed reads go through the two coroutine helpers,
 * which collect the pieces; whole reads call get directly. Redirect tests chain two servers, so
 * that a hop changes origin or scheme. The credential and charset tests call plain functions and
 * need no server.
 */
#include "core/platform/http_client.h"

#include "support/test_http_server.h"
#include "support/test_util.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Pieces are kept apart rather than joined on arrival, so a test can check how the body was split
// as well as what it adds up to.
struct StreamResult {
    int status = 0;
    QList<QByteArray> chunks;
    QByteArray body() const { return chunks.join(); }
};

// Opens the stream, then reads until no chunk comes back. The client is held by reference and must
// outlive the coroutine; callers ensure this by finishing it with run in the same scope. An
// exception from either awaited call abandons the partial result and reaches the test as the
// outcome's error.
QCoro::Task<StreamResult> readStream(HttpClient &client, QUrl url, Millis gap, RawHeaders headers = {},
                                     RedirectRule redirects = RedirectRule::NeverLessSafe)
{
    StreamResult result;
    // Opening has its own fixed 2000 ms allowance, separate from gap, so a short gap in a test
    // does not limit the wait for the reply to start.
    auto reply = co_await client.openStream(url, Millis(2000), headers, redirects);
    result.status = HttpClient::statusOf(reply.get());
    // The gap is handed to each read anew: it bounds the silence before the next piece, not the
    // duration of the whole body.
    while (auto chunk = co_await HttpClient::readChunk(reply.get(), gap))
        result.chunks.append(*chunk);
    co_return result;
}

// The same through one caller-owned buffer, pieces of at most maxSize bytes.
QCoro::Task<StreamResult> readStreamInto(HttpClient &client, QUrl url, Millis gap, qint64 maxSize)
{
    StreamResult result;
    auto reply = co_await client.openStream(url, Millis(2000));
    result.status = HttpClient::statusOf(reply.get());
    QByteArray buffer;
    // QVERIFY leaves by a plain return, which a coroutine may not contain. A broken rule is
    // therefore recorded as an extra marker piece, which makes the caller's comparison of size and
    // body fail.
    for (;;) {
        const bool more = co_await HttpClient::readChunk(reply.get(), gap, buffer, maxSize);
        if (!more) {
            // At the end of the stream the buffer has to be empty, or a caller that looks at it
            // after false would take old bytes for new ones.
            if (!buffer.isEmpty())
                result.chunks.append(QByteArrayLiteral("<bytes after the end>"));
            break;
        }
        if (buffer.size() > maxSize)
            result.chunks.append(QByteArrayLiteral("<piece above the limit>"));
        // A share would leave two owners of the storage, and the next write into buffer would have
        // to detach to a fresh allocation. Copying keeps buffer the sole owner, so reuse of one
        // buffer is really exercised.
        result.chunks.append(QByteArray(buffer.constData(), buffer.size())); // a deep copy, not a share
    }
    co_return result;
}

} // namespace

// Qt Test calls the private slots, and runs a test once per row of the slot with the same name
// plus _data. There are no member variables: servers and clients are locals, so tests do not
// depend on their order.
class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void streamsChunksAsTheyArrive_data()
    {
        QTest::addColumn<bool>("contentLength");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("with length") << true << false;
        // With neither a length nor chunked encoding, the closing of the connection is what marks
        // the end of the body, and it must count as success here.
        QTest::newRow("close-delimited") << false << false;
        QTest::newRow("chunked encoding") << false << true;
    }

    void streamsChunksAsTheyArrive()
    {
        QFETCH(bool, contentLength);
        QFETCH(bool, chunked);
        TestHttpServer server;
        TestReply reply;
        reply.body = "abcdefghijklmnopqrstuvwxyz";
        reply.chunkSize = 10;
        // The pause keeps neighbouring pieces from merging on the way, yet stays far below the
        // 1000 ms gap given to the reader.
        reply.chunkPauseMs = 60;
        reply.contentLength = contentLength;
        reply.chunkedEncoding = chunked;
        server.route(QStringLiteral("/body"), reply);
        HttpClient client;
        const auto outcome = run(readStream(client, server.url(QStringLiteral("/body")), Millis(1000)));
        // Has to come before the value is used: a failed check returns from the test, so the lines
        // below never dereference a missing value.
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(outcome.value->body(), reply.body);
        // 26 bytes in steps of 10 are sent as 10, 10 and 6, hence three. The network may split
        // them further, so more pieces are accepted; fewer would mean the client had held data
        // back.
        QVERIFY(outcome.value->chunks.size() >= 3);
    }

    // Every piece lands in the same buffer: stale bytes of a longer earlier piece, or a piece
    // above the limit, would show in the joined body.
    void readsPiecesIntoOneBuffer()
    {
        // Growing numbers make the text differ from place to place, so a lost, repeated or swapped
        // piece shows up. It begins with 0 and a newline, then 7919 and a comma, 15838 and a
        // comma, 23757 and a newline.
        QByteArray body;
        for (int i = 0; body.size() < 1500 * 1024; ++i)
            body += QByteArray::number(i * 7919) + (i % 3 ? "," : "\n");
        TestHttpServer server;
        TestReply reply;
        reply.body = body;
        reply.chunkSize = 70001; // pieces of many sizes, none aligned with the limit
        reply.chunkPauseMs = 1;
        server.route(QStringLiteral("/body"), reply);
        HttpClient client;
        const auto outcome = run(readStreamInto(client, server.url(QStringLiteral("/body")), Millis(2000), 50000));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(outcome.value->body().size(), body.size());
        QCOMPARE(outcome.value->body(), body);
        // The body is just over 1536000 bytes, and the integer division by the 50000 limit gives
        // 30. Smaller pieces only raise the count, so this is a lower bound.
        QVERIFY(outcome.value->chunks.size() >= body.size() / 50000);
    }

    void gapBetweenChunksTimesOut()
    {
        TestHttpServer server;
        TestReply reply;
        reply.body = QByteArray(20, 'x');
        reply.chunkSize = 10;
        // Five times the 100 ms gap passed below, so the reader gives up well before the second
        // ten bytes are sent.
        reply.chunkPauseMs = 500;
        server.route(QStringLiteral("/slow"), reply);
        HttpClient client;
        const auto outcome = run(readStream(client, server.url(QStringLiteral("/slow")), Millis(100)));
        // The result is tested before use, because it is empty when the outcome holds no
        // HttpFailure.
        const auto failure = outcome.errorAs<HttpFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpFailure::Kind::Timeout);
    }

    void droppedConnectionIsATransportFailure()
    {
        TestHttpServer server;
        TestReply reply;
        reply.body = QByteArray(1000, 'x');
        // The connection ends after 400 of 1000 bytes. This must surface as an error, since a
        // quiet end would let a truncated body pass as complete.
        reply.dropAfterBytes = 400;
        server.route(QStringLiteral("/drop"), reply);
        HttpClient client;
        const auto failure = run(readStream(client, server.url(QStringLiteral("/drop")), Millis(1000))).errorAs<HttpFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpFailure::Kind::Transport);
    }

    void rangeRequests_data()
    {
        QTest::addColumn<bool>("honour");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Offsets count from zero, so bytes=6- skips 0 to 5 and leaves 6789 with status 206.
        QTest::newRow("honoured") << true << 206 << QByteArray("6789");
        // A server may disregard Range and send everything with status 200. The client passes that
        // on unchanged, so a caller who resumes must look at the status to know where the body
        // starts.
        QTest::newRow("ignored") << false << 200 << QByteArray("0123456789");
    }

    void rangeRequests()
    {
        QFETCH(bool, honour);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        TestReply reply;
        reply.body = "0123456789";
        reply.honourRange = honour;
        server.route(QStringLiteral("/media"), reply);
        HttpClient client;
        const auto outcome = run(readStream(client, server.url(QStringLiteral("/media")), Millis(1000), {{"Range", "bytes=6-"}}));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->body(), body);
        // Shows that the header really went out; otherwise the ignored row would also pass with no
        // Range sent at all.
        QCOMPARE(server.requests().constFirst().header("range"), QByteArray("bytes=6-"));
    }

    void generatedBodyIsServedWithoutCopy()
    {
        TestHttpServer server;
        TestReply reply;
        // The odd 7 bytes keep the length from being a multiple of a power-of-two block, so the
        // last piece is a partial one.
        reply.bodyLength = 3 * 1024 * 1024 + 7;
        reply.bodySource = [](qint64 offset, qint64 size) {
            QByteArray data(size, Qt::Uninitialized);
            // Each byte depends on its absolute offset alone, so the content is the same however
            // the server slices its calls. The period 251 is prime and fits in a byte: a piece
            // misplaced by 4096 bytes would be off by 80 in the pattern and fail the comparison.
            for (qint64 i = 0; i < size; ++i)
                data[i] = char((offset + i) % 251);
            return data;
        };
        server.route(QStringLiteral("/big"), reply);
        HttpClient client;
        const auto outcome = run(readStream(client, server.url(QStringLiteral("/big")), Millis(2000)));
        QVERIFY(outcome.ok());
        const QByteArray body = outcome.value->body();
        QCOMPARE(body.size(), reply.bodyLength);
        QCOMPARE(body, reply.bodySource(0, reply.bodyLength));
        // The joined body cannot show an oversized piece, so the sizes are checked one by one.
        for (const QByteArray &chunk : outcome.value->chunks)
            QVERIFY(chunk.size() <= HttpClient::kReadBufferSize);
    }

    void wholeGetSeesStatusAndBody()
    {
        TestHttpServer server;
        server.route(QStringLiteral("/missing-page"), TestReply::json("{\"e\":1}", 404));
        HttpClient client;
        const auto outcome = run(client.get(server.url(QStringLiteral("/missing-page")), Millis(1000)));
        // An HTTP error status is an answer, not a failure: a 404 arrives as a value with its body
        // and type, and callers have to check the status themselves.
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->status, 404);
        QCOMPARE(outcome.value->body, QByteArray("{\"e\":1}"));
        QCOMPARE(outcome.value->contentType, QByteArray("application/json"));
        QCOMPARE(server.requests().constFirst().method, QByteArray("GET"));
    }

    // A redirect hop carries its own status, length and charset; only the final answer counts,
    // for streamed and whole reads alike. The hops go through a second server (another origin).
    // A reply read whole stops as soon as it is known to pass the limit: by its announced
    // length before any body, or by what arrived when it has no length or runs without end.
    void wholeBodyPastTheLimitFails_data()
    {
        // The shape picks how the reply is framed in the test below, and thereby which evidence
        // the client has for the size.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exactly the limit") << "length" << true;
        QTest::newRow("announced past the limit") << "announced" << false;
        QTest::newRow("chunked past the limit") << "chunked" << false;
        QTest::newRow("no length, past the limit") << "unframed" << false;
        QTest::newRow("chunked without end") << "endless" << false;
    }

    void wholeBodyPastTheLimitFails()
    {
        QFETCH(QString, shape);
        QFETCH(bool, fits);
        constexpr qint64 limit = 64 * 1024;
        TestHttpServer server;
        TestReply reply;
        // Only the fitting row gets exactly 65536 bytes, which pins the limit as inclusive. The
        // others start from three times that and are adjusted below.
        reply.body = QByteArray(shape == QLatin1String("length") ? limit : 3 * limit, 'x');
        reply.chunkSize = 8 * 1024;
        reply.chunkPauseMs = 2;
        if (shape == QLatin1String("announced")) {
            // Just 100 bytes exist while the header promises 65537, so the body can never pass the
            // limit by itself and TooLarge can come only from the announced length.
            reply.body.resize(100);
            reply.announcedLength = limit + 1;
        } else if (shape == QLatin1String("chunked")) {
            // No total is known in advance, so arriving bytes must be counted: eight pieces of
            // 8192 make exactly 65536, and whatever follows goes over.
            reply.chunkedEncoding = true;
        } else if (shape == QLatin1String("unframed")) {
            reply.contentLength = false;
        } else if (shape == QLatin1String("endless")) {
            // This never returns an empty piece, so a client that checked the size only after the
            // last byte would run on until the 10000 ms timeout.
            reply.producer = [] { return QByteArray(8 * 1024, 'y'); };
        }
        server.route(QStringLiteral("/whole"), reply);
        HttpClient client;
        // Read before the override below, to confirm that a new client starts with the built-in
        // limit.
        QCOMPARE(client.wholeBodyLimit(), HttpClient::kMaxWholeBody);
        client.setWholeBodyLimit(limit);
        const auto outcome = run(client.get(server.url(QStringLiteral("/whole")), Millis(10000)));
        if (fits) {
            QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
            QCOMPARE(outcome.value->body.size(), limit);
            return;
        }
        const auto failure = outcome.errorAs<HttpFailure>();
        QVERIFY2(failure, qPrintable(describe(outcome.error)));
        QCOMPARE(failure->kind(), HttpFailure::Kind::TooLarge);
        QCOMPARE(failure->kindName(), QStringLiteral("ResponseTooLargeException"));
        QVERIFY(failure->detail().contains(QString::number(limit)));
        // The server notices the closed connection only through later events, so the check is
        // retried instead of made once.
        QTRY_COMPARE(server.openConnections(), 0); // the rest is never fetched
    }

    void judgesTheFinalAnswerAfterRedirects_data()
    {
        QTest::addColumn<QStringList>("chain"); // paths on the other server, ending with the final answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: an answer is expected
        // Traced through the test: /start answers 301 to /hop1, which answers 302 to /hop2, which
        // answers 303 to /final.
        QTest::newRow("two hops to 200") << QStringList{"/hop1", "/hop2", "/final"} << 200 << QByteArray("final body") << QString();
        QTest::newRow("one hop to 404") << QStringList{"/hop1", "/missing"} << 404 << QByteArray("{\"e\":1}") << QString();
        // Status and body are placeholders here, since a row with a failure text is judged by that
        // text alone.
        QTest::newRow("loop past the limit") << QStringList{"/loop"} << 0 << QByteArray() << QStringLiteral("too many redirects");
    }

    void judgesTheFinalAnswerAfterRedirects()
    {
        QFETCH(QStringList, chain);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        TestHttpServer origin;
        TestHttpServer other;
        // Each hop has a body, a length and a charset of its own that must not leak through.
        auto hop = [](const QByteArray &location, int code) {
            TestReply reply = TestReply::redirect(location, code);
            reply.body = QByteArray(700, '!');
            reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-16"));
            return reply;
        };
        origin.route(QStringLiteral("/start"), hop(other.url(chain.constFirst()).toEncoded(), 301));
        const int codes[] = {302, 303, 307, 308};
        // Stops one short of the end, because the last path has its own route below. A chain with
        // a single entry adds no hops here.
        for (int i = 0; i + 1 < chain.size(); ++i)
            other.route(chain.at(i), hop(other.url(chain.at(i + 1)).toEncoded(), codes[i % 4]));
        other.route(QStringLiteral("/loop"), hop(other.url(QStringLiteral("/loop")).toEncoded(), 302));
        other.route(QStringLiteral("/final"), TestReply::json("final body"));
        other.route(QStringLiteral("/missing"), TestReply::json("{\"e\":1}", 404));

        HttpClient client;
        const QUrl start = origin.url(QStringLiteral("/start"));
        // Both rules must give the same result because neither server is started in Https mode, so
        // no hop lowers the scheme. The whole read takes no rule and is simply repeated.
        for (const RedirectRule rule : {RedirectRule::NeverLessSafe, RedirectRule::LikePlayback}) {
            const auto streamed = run(readStream(client, start, Millis(1000), {}, rule));
            const auto whole = run(client.get(start, Millis(2000)));
            if (!failure.isEmpty()) {
                const auto streamFailure = streamed.errorAs<HttpFailure>();
                QVERIFY2(streamFailure, qPrintable(describe(streamed.error)));
                QCOMPARE(streamFailure->detail(), failure);
                const auto wholeFailure = whole.errorAs<HttpFailure>();
                QVERIFY2(wholeFailure, qPrintable(describe(whole.error)));
                QCOMPARE(wholeFailure->detail(), failure);
                continue;
            }
            QVERIFY2(streamed.ok(), qPrintable(describe(streamed.error)));
            QCOMPARE(streamed.value->status, status);
            QCOMPARE(streamed.value->body(), body);
            QVERIFY2(whole.ok(), qPrintable(describe(whole.error)));
            QCOMPARE(whole.value->status, status);
            QCOMPARE(whole.value->body, body);
            // The hops declare text/html with utf-16, so a type left over from one of them would
            // show here and would also spoil later decoding.
            QCOMPARE(whole.value->contentType, QByteArray("application/json"));
        }
    }

    // A player API call carries the password in its address and never steps down from https to
    // http; media follows what playback follows, https to http included, and nothing but http(s).
    void redirectRules_data()
    {
        // The enum travels as an int and is cast back in the test.
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("target"); // "http": the plain server; otherwise a literal address
        QTest::addColumn<QString>("failure"); // empty: the plain server's body arrives
        QTest::newRow("api: https to http refused") << int(RedirectRule::NeverLessSafe) << QStringLiteral("http")
                                                    << QStringLiteral("redirect from https to http refused");
        QTest::newRow("media: https to http followed") << int(RedirectRule::LikePlayback) << QStringLiteral("http") << QString();
        QTest::newRow("media: file address refused") << int(RedirectRule::LikePlayback) << QStringLiteral("file:///etc/passwd")
                                                     << QStringLiteral("redirect to an unsupported address refused");
        // This rule joins both restrictions: it refuses the step down to http, as API calls do,
        // and also addresses that are not http or https, as the row after this one shows.
        QTest::newRow("media with credentials: https to http refused")
            << int(RedirectRule::LikePlaybackNeverLessSafe) << QStringLiteral("http")
            << QStringLiteral("redirect from https to http refused");
        QTest::newRow("media with credentials: file address refused")
            << int(RedirectRule::LikePlaybackNeverLessSafe) << QStringLiteral("file:///etc/passwd")
            << QStringLiteral("redirect to an unsupported address refused");
    }

    void mediaRuleFollowsCredentials_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("credentials");
        QTest::newRow("stream path") << "https://h/live/user/pass/7.ts" << true;
        QTest::newRow("catch-up path") << "https://h/timeshift/user/pass/60/2025-01-01:10-00/7.ts" << true;
        // The path has a single segment, so the query alone must be enough to count as
        // credentials. The next row does the same for user info.
        QTest::newRow("query") << "https://h/7.ts?token=abc" << true;
        QTest::newRow("user info") << "https://user:pass@h/7.ts" << true;
        QTest::newRow("short path") << "https://h/media/clip.ts" << false;
        QTest::newRow("root") << "https://h/" << false;
        // Splitting at each slash would yield four parts, two of them empty, as many as the stream
        // path above. Only the two real names may count.
        QTest::newRow("repeated slashes do not count") << "https://h//media//clip.ts" << false;
    }

    void mediaRuleFollowsCredentials()
    {
        QFETCH(QString, url);
        QFETCH(bool, credentials);
        QCOMPARE(carriesCredentials(QUrl(url)), credentials);
        // Checked beside the detection itself, so the two functions cannot drift apart:
        // credentials in the address must select the stricter rule.
        QCOMPARE(mediaRedirectRule(QUrl(url)),
                 credentials ? RedirectRule::LikePlaybackNeverLessSafe : RedirectRule::LikePlayback);
    }

    void redirectRules()
    {
        QFETCH(int, rule);
        QFETCH(QString, target);
        QFETCH(QString, failure);
        TestHttpServer secure(TestHttpServer::Mode::Https);
        TestHttpServer plain;
        plain.route(QStringLiteral("/media"), TestReply::json("media bytes"));
        const QByteArray location = target == QLatin1String("http") ? plain.url(QStringLiteral("/media")).toEncoded() : target.toUtf8();
        secure.route(QStringLiteral("/start"), TestReply::redirect(location, 302));
        HttpClient client;
        // Has to precede the request, so that the TLS connection to the secure server can be
        // verified and the redirect is reached at all.
        client.addTrustedCertificates(TestHttpServer::certificate());
        const auto outcome = run(readStream(client, secure.url(QStringLiteral("/start")), Millis(1000), {}, RedirectRule(rule)));
        if (failure.isEmpty()) {
            QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
            QCOMPARE(outcome.value->status, 200);
            QCOMPARE(outcome.value->body(), QByteArray("media bytes"));
        } else {
            const auto error = outcome.errorAs<HttpFailure>();
            QVERIFY2(error, qPrintable(describe(outcome.error)));
            QCOMPARE(error->detail(), failure);
            // The refusal must come before the target is contacted. An error raised after the
            // request went out would be too late, as the address would already have travelled
            // unencrypted.
            QVERIFY(plain.requests().isEmpty());
        }
    }

    void decodesByCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        // The two bytes c3 a9 are one character, U+00E9, in UTF-8 but two characters in Latin-1,
        // so the result reveals which decoder ran.
        QTest::newRow("json is utf-8") << QByteArray("application/json") << QByteArray("\xc3\xa9") << QString(QChar(0xe9)) << false;
        QTest::newRow("declared charset") << QByteArray("text/plain; charset=\"UTF-8\"") << QByteArray("\xc3\xa9")
                                          << QString(QChar(0xe9)) << false;
        QTest::newRow("no type is latin-1") << QByteArray() << QByteArray("\xc3\xa9") << QStringLiteral("\u00c3\u00a9") << false;
        // c3 opens a two-byte sequence, and the bracket after it is no continuation byte. The
        // decoder must throw rather than slip in a replacement character.
        QTest::newRow("bad utf-8") << QByteArray("application/json") << QByteArray("\xc3(") << QString() << true;
        // Providers declare names no decoder knows; the body is still read, as with no charset.
        QTest::newRow("unknown charset is latin-1") << QByteArray("text/plain; charset=x-provider-8bit") << QByteArray("\xc3\xa9")
                                                    << QStringLiteral("\u00c3\u00a9") << false;
        // An unknown charset outranks the UTF-8 default for JSON. Read as UTF-8, the lone e9 at
        // the end would be malformed and throw; as Latin-1 it is U+00E9.
        QTest::newRow("unknown charset on json") << QByteArray("application/json;charset=utf8mb4") << QByteArray("caf\xe9")
                                                 << QStringLiteral("caf\u00e9") << false;
    }

    void decodesByCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, fails);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(FormatError, decodeBodyText(body, contentType));
        } else {
            QCOMPARE(decodeBodyText(body, contentType), text);
        }
    }
};

// Sets up an application object without a GUI, which still supplies the event loop that sockets
// and coroutines need. The moc include after it is required because a Q_OBJECT class is defined in
// a source file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
