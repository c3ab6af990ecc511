/*
 * Starts a demo provider server through ProviderProcess and checks, over real HTTP, that it
 * answers as the client's own portal resolver and repository expect. One server, started in
 * initTestCase() with a small fixed catalog, serves most tests through m_provider; the failure and
 * catch-up tests start their own, because they need other flags. Requests take two routes: get()
 * fetches raw replies for status, header and byte checks, while NetworkIptvRepository shows what
 * the client makes of the same server. Slots ending in _data supply the rows for the test of the
 * same name.
 */
#include "core/iptv_repository.h"
#include "core/platform/http_client.h"
#include "core/server_config.h"

#include "support/demo_provider_process.h"
#include "support/catalog_items.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Applied to each request made by get(), so a server that stops answering ends the run instead of
// hanging it.
constexpr Millis kRequestLimit{20000};

// Uses a new client per call, so no request depends on an earlier one. An HTTP error status still
// comes back as a response, which is what lets tests compare 403, 404, 416 or 500. A request with
// no response at all is fatal: QVERIFY cannot be used here, as it returns no value from the
// function it stands in.
HttpResponse get(const QUrl &url, RawHeaders headers = {})
{
    HttpClient client;
    auto outcome = run(client.get(url, kRequestLimit, std::move(headers)));
    if (!outcome.ok())
        qFatal("GET %s failed: %s", qPrintable(url.toString()), qPrintable(describe(outcome.error)));
    return *outcome.value;
}

// Header names are compared without regard to case, as HTTP requires. The first match wins, and a
// missing header gives an empty value, so a comparison on it fails in the ordinary way.
QByteArray headerOf(const HttpResponse &response, const QByteArray &name)
{
    for (const auto &[key, value] : response.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Broken JSON and JSON that is not an array both give an empty array, so callers have to check for
// entries or an exact count to notice a bad reply.
QJsonArray arrayFrom(const HttpResponse &response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    return document.array();
}

} // namespace

// Qt Test runs initTestCase() first and cleanupTestCase() last, and skips the tests if the former
// fails, so tests may use m_provider without checking it.
class TestDemoProvider : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        // The counts come back as expected values further down: 7, 40 and 5 in the catalog tests,
        // and poster 40 and cover 5 as the last valid images. Change them together.
        m_provider = std::make_unique<ProviderProcess>(
            QStringList{QStringLiteral("--live"), QStringLiteral("7"), QStringLiteral("--movies"), QStringLiteral("40"),
                        QStringLiteral("--series"), QStringLiteral("5"), QStringLiteral("--media-dir"), m_media.path()});
        QVERIFY2(m_provider->started(), qPrintable(m_provider->output()));
        // Later sign-ins use kUser and kPassword, so the account the server announces has to be
        // that one.
        QCOMPARE(m_provider->announcedCredentials(), (QStringList{kUser, kPassword}));
    }

    // Lets go of the server while the media directory it was given still exists.
    void cleanupTestCase() { m_provider.reset(); }

    // The profile for the sign-in is built from the resolver's candidate, so the two steps are
    // checked as the chain a client goes through.
    void resolvesAndAuthenticatesTheDemoAccount()
    {
        QuelmPortalResolver resolver(m_provider->baseUrl() + QStringLiteral("/api/resolve-portal.php"), QString());
        const auto candidates = run(resolver.resolveAll(kUser, kPassword));
        QVERIFY2(candidates.ok(), qPrintable(describe(candidates.error)));
        QCOMPARE(candidates.value->size(), 1);
        QCOMPARE(candidates.value->first().url, m_provider->baseUrl());

        NetworkIptvRepository repository;
        const auto expiry = run(repository.authenticateAccount(candidates.value->first().profile(kUser, kPassword)));
        QVERIFY2(expiry.ok(), qPrintable(describe(expiry.error)));
        // A sign-in can succeed without an expiry date; this check has to come before the double
        // dereference below, which goes through the outcome and then the optional date.
        QVERIFY(expiry.value->has_value());
        // daysTo() counts midnights passed, not spans of 24 hours, so a day either side of 30 is
        // accepted.
        const qint64 daysAhead = QDateTime::currentDateTime().daysTo(**expiry.value);
        QVERIFY2(daysAhead >= 29 && daysAhead <= 31, qPrintable(QString::number(daysAhead)));
    }

    // The two endpoints refuse differently: the resolver succeeds with no candidates, while the
    // account request fails with InvalidCredentialsException.
    void refusesOtherCredentials()
    {
        QuelmPortalResolver resolver(m_provider->baseUrl() + QStringLiteral("/api/resolve-portal.php"), QString());
        const auto candidates = run(resolver.resolveAll(kUser, QStringLiteral("wrong")));
        QVERIFY(candidates.ok());
        QVERIFY(candidates.value->isEmpty());

        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticateAccount(m_provider->profile(QStringLiteral("wrong"))));
        // Asks for the exact error type, so a timeout or an unreadable reply does not pass as a
        // refusal.
        QVERIFY2(outcome.errorAs<InvalidCredentialsException>(), qPrintable(describe(outcome.error)));
    }

    // Series carry their id under another key than channels and movies, hence the idKey column.
    // The counts are those given to the server in initTestCase().
    void catalogActionsReturnArrays_data()
    {
        QTest::addColumn<QString>("categoriesAction");
        QTest::addColumn<QString>("itemsAction");
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<int>("count");
        QTest::newRow("live") << "get_live_categories" << "get_live_streams" << "stream_id" << 7;
        QTest::newRow("movies") << "get_vod_categories" << "get_vod_streams" << "stream_id" << 40;
        QTest::newRow("series") << "get_series_categories" << "get_series" << "series_id" << 5;
    }

    void catalogActionsReturnArrays()
    {
        QFETCH(QString, categoriesAction);
        QFETCH(QString, itemsAction);
        QFETCH(QString, idKey);
        QFETCH(int, count);
        const QJsonArray categories = arrayFrom(get(m_provider->api(categoriesAction)));
        QVERIFY(!categories.isEmpty());
        QSet<QString> categoryIds;
        for (const QJsonValue &category : categories)
            categoryIds.insert(category[QStringLiteral("category_id")].toString());

        const QJsonArray items = arrayFrom(get(m_provider->api(itemsAction)));
        QCOMPARE(items.size(), count);
        QSet<qint64> ids;
        for (const QJsonValue &item : items) {
            QVERIFY(!item[QStringLiteral("name")].toString().isEmpty());
            QVERIFY2(categoryIds.contains(item[QStringLiteral("category_id")].toString()),
                     qPrintable(item[QStringLiteral("category_id")].toString()));
            // toInteger() gives 0 for a JSON string, so ids sent as text would collapse into one
            // entry and fail the count below.
            ids.insert(item[idKey].toInteger());
        }
        QCOMPARE(ids.size(), count); // ids are unique
    }

    // The client's own reader takes in every section, the episodes and the subtitles.
    void theClientReadsTheCatalog()
    {
        NetworkIptvRepository repository;
        const IptvProfile profile = m_provider->profile();
        const auto live = run(repository.refreshLive(profile));
        const auto movies = run(repository.refreshMovies(profile));
        const auto series = run(repository.refreshSeries(profile));
        QVERIFY2(live.ok() && movies.ok() && series.ok(),
                 qPrintable(describe(live.error) + describe(movies.error) + describe(series.error)));
        QCOMPARE(int((*live.value)->size()), 7);
        QCOMPARE(int((*movies.value)->size()), 40);
        QCOMPARE(int((*series.value)->size()), 5);
        for (const CatalogPtr *section : {&*live.value, &*movies.value, &*series.value}) {
            for (const IptvItem &item : itemsOf(*section))
                QVERIFY2(!item.group.value_or(QString()).isEmpty(), qPrintable(item.name));
        }
        // The index starts at 0, so item 7 is the eighth movie, whose id 8 appears in both
        // addresses below.
        const IptvItem movie = (*movies.value)->item(7); // names its poster by a relative "cover"
        QCOMPARE(movie.streamUrl.value_or(QString()), m_provider->baseUrl() + QStringLiteral("/movie/demo/demo/8.mkv"));
        QCOMPARE(movie.logoUrl.value_or(QString()), m_provider->baseUrl() + QStringLiteral("/images/poster/8.png"));

        const auto episodes = run(repository.seriesEpisodes(profile, (*series.value)->id(1)));
        QVERIFY2(episodes.ok(), qPrintable(describe(episodes.error)));
        QVERIFY(!episodes.value->isEmpty());
        // Fetching 100 bytes shows that the address the client built is really served and that
        // ranges are honoured there; a server ignoring the range would answer 200.
        QCOMPARE(get(QUrl(episodes.value->first().streamUrl), {{"Range", "bytes=0-99"}}).status, 206);
        QCOMPARE(episodes.value->first().subtitles.size(), 2);

        const auto subtitles = run(repository.movieSubtitles(profile, movie.id));
        QVERIFY2(subtitles.ok(), qPrintable(describe(subtitles.error)));
        QCOMPARE(subtitles.value->size(), 2);
        QCOMPARE(subtitles.value->first().label, QStringLiteral("English"));
    }

    // Every movie address the catalog gives is playable, with range requests.
    void movieAddressesAnswerRangeRequests()
    {
        const QJsonArray movies = arrayFrom(get(m_provider->api(QStringLiteral("get_vod_streams"))));
        QSet<QString> extensions;
        for (const QJsonValue &movie : movies) {
            const QString extension = movie[QStringLiteral("container_extension")].toString();
            // One movie per container is enough, which keeps the number of whole downloads down.
            if (extensions.contains(extension))
                continue;
            extensions.insert(extension);
            const QUrl address = m_provider->url(QStringLiteral("/movie/demo/demo/%1.%2")
                                                     .arg(movie[QStringLiteral("stream_id")].toInteger())
                                                     .arg(extension));
            const HttpResponse whole = get(address);
            QCOMPARE(whole.status, 200);
            // Makes sure the range 1000-1999 lies well inside the file.
            QVERIFY(whole.body.size() > 10000);
            // Both ends of a range count, so 1000-1999 is 1000 bytes, the same slice as mid(1000,
            // 1000).
            const HttpResponse part = get(address, {{"Range", "bytes=1000-1999"}});
            QCOMPARE(part.status, 206);
            QCOMPARE(headerOf(part, "Content-Range"), "bytes 1000-1999/" + QByteArray::number(whole.body.size()));
            QCOMPARE(part.body, whole.body.mid(1000, 1000));
            // A range without a start asks for the last bytes, here the final ten.
            const HttpResponse tail = get(address, {{"Range", "bytes=-10"}});
            QCOMPARE(tail.status, 206);
            QCOMPARE(tail.body, whole.body.right(10));
        }
        // Also catches an empty movie list, with which the loop would have checked nothing.
        QCOMPARE(extensions, (QSet<QString>{QStringLiteral("mp4"), QStringLiteral("mkv")}));
    }

    // A wrong password gives 403 even where the channel or movie number is a valid one; 404 is for
    // the right account asking for something that is not there. The range bytes=0-0 is a single
    // byte, and a range starting past the end gives 416.
    void mediaRequests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::newRow("live channel, wrong password") << "/live/demo/nope/3.ts" << QByteArray() << 403;
        QTest::newRow("live channel, not a channel") << "/live/demo/demo/x.ts" << QByteArray() << 404;
        QTest::newRow("episode") << "/series/demo/demo/1101.mkv" << QByteArray("bytes=0-0") << 206;
        QTest::newRow("wrong password") << "/movie/demo/nope/1.mp4" << QByteArray() << 403;
        QTest::newRow("unknown container") << "/movie/demo/demo/1.avi" << QByteArray() << 404;
        QTest::newRow("range past the end") << "/movie/demo/demo/1.mp4" << QByteArray("bytes=999999999-") << 416;
    }

    void mediaRequests()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        RawHeaders headers;
        // Rows with an empty range send no Range header at all, rather than one without a value.
        if (!range.isEmpty())
            headers.append({QByteArray("Range"), range});
        QCOMPARE(get(m_provider->url(path), headers).status, status);
    }

    // A live channel is an endless MPEG-TS stream as real servers send it: whole transport
    // packets in chunks, a short burst and then paced, the connection kept open.
    void liveChannelIsAnEndlessPacedStream()
    {
        const QUrl url = m_provider->url(QStringLiteral("/live/demo/demo/3.ts"));
        // A plain socket, because get() hands back a finished reply and this one has no end.
        QTcpSocket socket;
        socket.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /live/demo/demo/3.ts HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        // Collects for 1.5 seconds, in waits of at most 100 ms so the clock is looked at again. A
        // disconnect ends the loop early and is caught by the state check after it.
        while (timer.elapsed() < 1500 && socket.state() == QAbstractSocket::ConnectedState) {
            if (socket.waitForReadyRead(100))
                received += socket.readAll();
        }
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState); // not at an end

        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        const QByteArray head = received.left(headEnd).toLower();
        QVERIFY(head.startsWith("http/1.1 200"));
        QVERIFY(head.contains("transfer-encoding: chunked"));
        QVERIFY(head.contains("content-type: video/mp2t"));
        QByteArray body;
        // Takes the chunked encoding apart: a size in hex, a line break, the data, another line
        // break. With "bc" at 100, the size is 188, the line ends at 102, the data starts at 104
        // and the next chunk at 294.
        for (qsizetype at = headEnd + 4;;) {
            const qsizetype lineEnd = received.indexOf("\r\n", at);
            bool ok = false;
            const qsizetype size = lineEnd < 0 ? 0 : received.mid(at, lineEnd - at).toLongLong(&ok, 16);
            // Capturing stops at an arbitrary moment, so the last chunk may be cut off, in its
            // size line or its data; it is left out instead of failing the test.
            if (!ok || size == 0 || lineEnd + 2 + size > received.size())
                break;
            const QByteArray piece = received.mid(lineEnd + 2, size);
            // Each chunk must hold whole 188-byte transport packets, so none is split between two
            // chunks.
            QCOMPARE(piece.size() % 188, 0);
            body += piece;
            at = lineEnd + 2 + size + 2;
        }
        QVERIFY2(body.size() >= 188 * 100, qPrintable(QString::number(body.size())));
        // Every transport packet starts with the sync byte 0x47; checking each 188 bytes shows
        // that the joined chunks stay aligned.
        for (qsizetype i = 0; i < body.size(); i += 188)
            QCOMPARE(body.at(i), char(0x47));
        // Paced: about two seconds' worth, not the loop's megabytes as fast as they go.
        QVERIFY2(body.size() < 1000000, qPrintable(QString::number(body.size())));
    }

    void seriesInfoListsPlayableEpisodes()
    {
        // The series id travels along in the action text, as a further query parameter.
        const HttpResponse reply = get(m_provider->api(QStringLiteral("get_series_info&series_id=2")));
        const QJsonObject episodes = QJsonDocument::fromJson(reply.body)[QStringLiteral("episodes")].toObject();
        QVERIFY(!episodes.isEmpty());
        // The episodes are an object whose values are arrays, so this takes the first episode of
        // the first array.
        const QJsonObject first = episodes.begin()->toArray().first().toObject();
        const QUrl address = m_provider->url(QStringLiteral("/series/demo/demo/%1.%2")
                                                 .arg(first[QStringLiteral("id")].toString(),
                                                      first[QStringLiteral("container_extension")].toString()));
        QCOMPARE(get(address, {{"Range", "bytes=0-99"}}).status, 206);

        // An unknown series is not an HTTP error: the reply is 200 with no episodes in it.
        const HttpResponse unknown = get(m_provider->api(QStringLiteral("get_series_info&series_id=999")));
        QCOMPARE(unknown.status, 200);
        QVERIFY(QJsonDocument::fromJson(unknown.body)[QStringLiteral("episodes")].toArray().isEmpty());
    }

    void movieInfoListsServedSubtitles()
    {
        const HttpResponse reply = get(m_provider->api(QStringLiteral("get_vod_info&vod_id=3")));
        const QJsonArray subtitles =
            QJsonDocument::fromJson(reply.body)[QStringLiteral("info")][QStringLiteral("subtitles")].toArray();
        QCOMPARE(subtitles.size(), 2);
        for (const QJsonValue &track : subtitles) {
            // The track's address is used as it stands, so it has to be absolute.
            const HttpResponse file = get(QUrl(track[QStringLiteral("url")].toString()));
            QCOMPARE(file.status, 200);
            // SubRip text opens with cue number 1 and its time line, starting at zero.
            QVERIFY2(file.body.startsWith("1\n00:00:00,000 --> "), file.body.left(40).constData());
        }
    }

    // Posters follow the movie count and covers the series count, so 40 and 5 are the last valid
    // numbers and poster 41 is the first to be missing.
    void imagesArePng_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("logo") << "/images/logo/1.png" << 200;
        QTest::newRow("poster") << "/images/poster/40.png" << 200;
        QTest::newRow("cover") << "/images/cover/5.png" << 200;
        QTest::newRow("poster beyond the catalog") << "/images/poster/41.png" << 404;
    }

    void imagesArePng()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const HttpResponse reply = get(m_provider->url(path));
        QCOMPARE(reply.status, status);
        if (status == 200)
            QVERIFY(reply.body.startsWith("\x89PNG"));
    }

    // Only "expired" turns the sign-in away. The other two modes let it through and spoil the item
    // list instead, one by its status and one by a body that does not parse under a 200.
    void failureModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("itemsStatus");
        QTest::addColumn<bool>("itemsAreJson");
        QTest::newRow("expired") << "expired" << true << 200 << true;
        QTest::newRow("500") << "500" << false << 500 << false;
        QTest::newRow("broken-json") << "broken-json" << false << 200 << false;
    }

    void failureModes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, refused);
        QFETCH(int, itemsStatus);
        QFETCH(bool, itemsAreJson);
        // Each row has its own server, as the failure mode is set when it starts; it goes away at
        // the end of the row.
        const ProviderProcess provider({QStringLiteral("--no-media"), QStringLiteral("--movies"), QStringLiteral("20"),
                                        QStringLiteral("--fail"), mode});
        QVERIFY2(provider.started(), qPrintable(provider.output()));
        NetworkIptvRepository repository;
        const auto outcome = run(repository.authenticateAccount(provider.profile()));
        QCOMPARE(bool(outcome.errorAs<InvalidCredentialsException>()), refused);
        // Together with the line above, this rules out a third result: a sign-in that fails for
        // any other reason breaks the row.
        QCOMPARE(outcome.ok(), !refused);

        const HttpResponse items = get(provider.api(QStringLiteral("get_vod_streams")));
        QCOMPARE(items.status, itemsStatus);
        QJsonParseError error;
        QJsonDocument::fromJson(items.body, &error);
        QCOMPARE(error.error == QJsonParseError::NoError, itemsAreJson);
        // None of these lets a refresh succeed.
        QVERIFY(!run(repository.refreshMovies(provider.profile())).ok());
    }

    // Catch-up on the path form, the query form or both, by the --catch-up flag.
    void catchUpForms_data()
    {
        QTest::addColumn<QString>("serving");
        QTest::addColumn<int>("pathStatus");
        QTest::addColumn<int>("queryStatus");
        QTest::newRow("path") << "path" << 200 << 404;
        QTest::newRow("query") << "query" << 404 << 200;
        QTest::newRow("both") << "both" << 200 << 200;
    }

    void catchUpForms()
    {
        QFETCH(QString, serving);
        QFETCH(int, pathStatus);
        QFETCH(int, queryStatus);
        const ProviderProcess provider({QStringLiteral("--live"), QStringLiteral("7"), QStringLiteral("--media-dir"),
                                        m_media.path(), QStringLiteral("--catch-up"), serving});
        QVERIFY2(provider.started(), qPrintable(provider.output()));
        // Channel 5 keeps an archive; 4 does not.
        const RawHeaders firstByte{{QByteArray("Range"), QByteArray("bytes=0-0")}};
        // Asks for one byte to keep the transfer small, and counts 206 as 200 so the table need
        // only say served or not served.
        const auto statusOf = [&](const QString &address) {
            const int status = get(provider.url(address), firstByte).status;
            return status == 206 ? 200 : status;
        };
        QCOMPARE(statusOf(QStringLiteral("/timeshift/demo/demo/60/2026-12-15:18-00/5.ts")), pathStatus);
        QCOMPARE(statusOf(QStringLiteral("/streaming/timeshift.php?username=demo&password=demo&stream=5"
                                         "&start=2026-12-15:18-00&duration=60")),
                 queryStatus);
        // Where the query form is off, its address answers 404 whatever is asked, so password and
        // archive are checked only where it is served.
        if (queryStatus == 200) {
            QCOMPARE(statusOf(QStringLiteral("/streaming/timeshift.php?username=demo&password=nope&stream=5"
                                             "&start=2026-12-15:18-00&duration=60")),
                     403);
            QCOMPARE(statusOf(QStringLiteral("/streaming/timeshift.php?username=demo&password=demo&stream=4"
                                             "&start=2026-12-15:18-00&duration=60")),
                     404);
        }
    }

    // Runs the program directly, as it is expected to quit rather than serve. The wait fails if it
    // keeps running, and the error text has to name the offending option.
    void rejectsBadOptions()
    {
        QProcess process;
        process.start(QStringLiteral(TIRAVOND_DEMO_PROVIDER), {QStringLiteral("--fail"), QStringLiteral("sometimes")});
        QVERIFY(process.waitForFinished(20000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(process.readAllStandardError().contains("--fail"));
    }

private:
    // Declared before m_provider, so it is destroyed after it and the directory outlives the
    // server object.
    QTemporaryDir m_media;
    std::unique_ptr<ProviderProcess> m_provider;
};

// The tests need an event loop but no GUI. The moc file is included because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDemoProvider)
#include "tst_demo_provider.moc"
