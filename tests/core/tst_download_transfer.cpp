/*
 * Runs the offline download against local HTTP servers and checks the file names it chooses, the
 * requests it sends, the bytes it leaves on disk and the record it saves. Most tests set a server
 * route, sometimes put bytes in the partial file, let download() drive the transfer with a
 * Watcher's callbacks, and then compare the outcome, the files and the server's recorded requests.
 * The partial file's length ties the steps together, because it decides the Range header of the
 * next request. Any partial file must therefore be in place before the transfer starts.
 */
#include "core/downloads/download_transfer_p.h"
#include "core/personal_lists.h"
#include "core/platform/http_client.h"

#include "download_fixture.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>

#include <stdexcept>

using namespace tiravond;
using namespace tiravond::test;

namespace {

const QString kPath = QStringLiteral("/movie/42.mp4");

// Watches one transfer: the progress it reports and how often it asked whether to go on.
struct Watcher {
    // Fractions in the order they were reported. A transfer that finishes ends the list with 1.0.
    QList<double> progress;
    // Raised before decide runs, so a call that refuses or throws is counted too.
    int checks = 0;
    // Answers the continue check for its 1-based call number.
    std::function<bool(int)> decide = [](int) { return true; };

    // Both callbacks capture this watcher by address, so it must outlive the transfer. A local
    // watcher is enough, because download() hands back the outcome before the test goes on.
    DownloadProgress onProgress()
    {
        return [this](double fraction) { progress.append(fraction); };
    }
    // decide steers the transfer from inside: false pauses it, and an exception ends it with that
    // exception as its error.
    DownloadContinue shouldContinue()
    {
        return [this] { return decide(++checks); };
    }
};

// Sets the body and the pace at which it is sent. HTTP chunked encoding is a separate field of the
// reply, which the test for bodies without a length sets itself.
TestReply chunked(const QByteArray &body, qint64 chunkSize, int pauseMs)
{
    TestReply reply;
    reply.body = body;
    reply.chunkSize = chunkSize;
    reply.chunkPauseMs = pauseMs;
    return reply;
}

// The Range header expected from a client that already holds this many bytes. Offsets start at 0,
// so 1000 held bytes (0 to 999) give "bytes=1000-", the first missing byte. Nothing held gives an
// empty array, which equals the header of a request sent without a Range.
QByteArray rangeFor(qint64 have)
{
    return have > 0 ? "bytes=" + QByteArray::number(have) + '-' : QByteArray();
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
// QFETCH finds a column by its name and type, so both must be changed together in the two slots.
class TestDownloadTransfer : public QObject {
    Q_OBJECT

    Outcome<IptvItem> download(OfflineFixture &fixture, const IptvItem &item, Watcher &watcher,
                               DownloadTiming timing = fastTiming())
    {
        // run() turns the asynchronous transfer into a plain call. Failures come back inside the
        // Outcome, where the tests ask for a type with errorAs instead of catching exceptions.
        return run(_downloadForOffline(item, watcher.onProgress(), watcher.shouldContinue(), *fixture.store, timing));
    }

private slots:
    // The expected names have the form kind_id_name.extension. Each row varies one part, so a
    // failing row points at the rule that changed.
    void namesFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // Carried as int so that the column needs no metatype for MediaKind; namesFiles() casts it
        // back.
        const int movie = int(MediaKind::movie);
        const int series = int(MediaKind::series);
        // The extension is read from the path and lower-cased, so MKV gives mkv and the avi in the
        // query has no say. The colon becomes an underscore while the blank after it stays, which
        // gives "Alpha_ Beta".
        QTest::newRow("colon, upper-case extension, query")
            << movie << "17" << "Alpha: Beta" << "http://h.test/movie/u/p/17.MKV?token=a.avi" << "movie_17_Alpha_ Beta.mkv";
        QTest::newRow("no extension") << movie << "1" << "A" << "http://h.test/movie/1" << "movie_1_A.mp4";
        // One character is too short and six are too many to count as an extension. Both addresses
        // are treated like one without an extension and get mp4.
        QTest::newRow("one-character extension") << movie << "1" << "A" << "http://h.test/1.m" << "movie_1_A.mp4";
        QTest::newRow("six-character extension") << movie << "1" << "A" << "http://h.test/1.abcdef" << "movie_1_A.mp4";
        // Five characters do count as an extension, but abc12 is not a known container, so the
        // file gets the neutral media instead of the mp4 used when there is no extension.
        QTest::newRow("five-character extension, no container") << movie << "1" << "A" << "http://h.test/1.Abc12"
                                                               << "movie_1_A.media";
        QTest::newRow("fragment ignored") << series << "9" << "E" << "http://h.test/9.ts#x.mkv" << "series_9_E.ts";
        QTest::newRow("no stream url") << movie << "1" << "A" << "" << "movie_1_A.mp4";
        // The nine forbidden characters are replaced one by one and not merged. With the separator
        // after the id, ten underscores follow the 1.
        QTest::newRow("only forbidden characters") << movie << "1" << "<>:\"/\\|?*" << "http://h.test/1.mp4"
                                                   << "movie_1__________.mp4";
        // A name that is empty after trimming is replaced by the word for the kind, so the file
        // still has a readable name part.
        QTest::newRow("only blanks") << series << "1" << "   " << "http://h.test/1.mp4" << "series_1_series.mp4";
        // The tab counts as a control character and becomes an underscore. The run of blanks with
        // the no-break space in it shrinks to one blank, and the blanks at both ends go. The slash
        // in the id must not create a subfolder, so it is replaced as well.
        QTest::newRow("control characters and whitespace runs")
            << movie << "a/b" << "  A\tB  \u00a0 C " << "http://h.test/1.mp4" << "movie_a_b_A_B C.mp4";
        // An empty id gets the placeholder "item", so the name keeps its three parts.
        QTest::newRow("empty id") << movie << "" << "A" << "http://h.test/1.mkv" << "movie_item_A.mkv";
        // Dots are kept as they are. With the kind in front and slashes replaced elsewhere, the
        // result is a single file name and cannot step up to the parent folder.
        QTest::newRow("dot-dot stays inside") << movie << ".." << ".." << "http://h.test/1.mp4" << "movie_.._...mp4";
        // A right-to-left override would show "evil\u202Efdp.mp4" as "evil4pm.pdf".
        QTest::newRow("bidi override dropped") << movie << "1" << "evil\u202Efdp.mp4" << "http://h.test/1.mkv"
                                               << "movie_1_evilfdp.mp4.mkv";
        // These marks are removed without an underscore in their place, so the letters close up to
        // ABCDE. The mark in the id goes too, which leaves a plain 1.
        QTest::newRow("every bidi mark and isolate dropped")
            << movie << "1\u200E" << "\u200EA\u200F\u202AB\u202B\u202CC\u202D\u2066D\u2067\u2068E\u2069\u061C"
            << "http://h.test/1.mp4" << "movie_1_ABCDE.mp4";
        // Without its marks this name is a single blank, which counts as empty. The fallback to
        // the kind must therefore look at the name after the marks are gone.
        QTest::newRow("only bidi marks gives the kind") << movie << "1" << "\u202E\u2066 \u2069" << "http://h.test/1.mp4"
                                                        << "movie_1_movie.mp4";
        // U+0085 is whitespace in Unicode as well as a control character. It is expected to become
        // an underscore like the tab above, so the control rule has to win over the merging of
        // blanks.
        QTest::newRow("DEL and C1 controls") << movie << "1" << "A\u007FB\u0085C\u009BD" << "http://h.test/1.mp4"
                                             << "movie_1_A_B_C_D.mp4";
        // U+200D is invisible like the bidi marks but carries meaning: without it the joined emoji
        // would fall apart into two and the Devanagari letters could be drawn differently.
        QTest::newRow("joiners of scripts and emoji stay") << movie << "1" << "\u0915\u094D\u200D\u0937 \U0001F468\u200D\U0001F469"
                                                           << "http://h.test/1.mp4"
                                                           << "movie_1_\u0915\u094D\u200D\u0937 \U0001F468\u200D\U0001F469.mp4";
        const QString a150(150, QLatin1Char('a'));
        // The limit is counted in UTF-8 bytes. An ASCII letter takes one byte, so here 150 bytes
        // are 150 letters.
        QTest::newRow("long name cut at 150 bytes") << movie << "1" << QString(400, QLatin1Char('a')) << "http://h.test/1.mp4"
                                                    << "movie_1_" + a150 + ".mp4";
        // The leading "a" takes one byte and the other letters two, so byte 150 falls inside a
        // letter. 1 + 74 * 2 = 149 bytes fit and a 75th letter would make 151, so the name ends
        // one byte short of the limit.
        QTest::newRow("two-byte letters are not split") << movie << "1" << "a" + QString(100, QChar(0xe9))
                                                        << "http://h.test/1.mp4"
                                                        << "movie_1_a" + QString(74, QChar(0xe9)) + ".mp4";
        // 37 characters of four bytes make 148 bytes, and one more would make 152. They are also
        // surrogate pairs in a QString, so a cut between two QChars could leave half a character.
        QTest::newRow("four-byte characters are not split")
            << movie << "1" << QStringLiteral("\U0001F600").repeated(40) << "http://h.test/1.mp4"
            << "movie_1_" + QStringLiteral("\U0001F600").repeated(37) + ".mp4";
        // 149 letters and the blank fill the 150 bytes exactly, so the cut leaves a blank at the
        // end. Trimming has to happen after the cut to remove it.
        QTest::newRow("a blank at the cut is trimmed") << movie << "1" << QString(149, QLatin1Char('b')) + " cd"
                                                       << "http://h.test/1.mp4" << "movie_1_" + QString(149, QLatin1Char('b')) + ".mp4";
        const QString longId(100, QLatin1Char('7'));
        // The digest covers the whole id and not just the part that is kept, so ids with the same
        // beginning still differ. The id part comes to 51 + 1 + 12 = 64 bytes.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(longId.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
        QTest::newRow("long id cut and told apart by its digest")
            << movie << longId << "A" << "http://h.test/1.mp4" << "movie_" + longId.left(51) + "-" + digest + "_A.mp4";
    }

    // However long the provider's texts, the file name fits the file system, and two long ids
    // that differ only at their end get two files.
    void longNamesFitAndStayApart()
    {
        OfflineFixture fixture;
        IptvItem first;
        first.kind = MediaKind::series;
        // This character takes three bytes in UTF-8, so the id is 901 bytes long and its differing
        // last digit lies far behind the cut. Only the digest can tell the two items apart.
        first.id = QString(300, QChar(0x4e2d)) + QLatin1Char('1');
        first.name = QString(300, QChar(0x6587));
        first.streamUrl = QStringLiteral("http://h.test/1.webm");
        IptvItem second = first;
        second.id.back() = QLatin1Char('2');
        const auto one = run(_downloadFilesFor(first));
        const auto two = run(_downloadFilesFor(second));
        QVERIFY(one.ok() && two.ok());
        QVERIFY(one.value->file != two.value->file);
        // The partial path is the longer one, as it adds ".part" to the finished name. If it fits,
        // the finished file fits too.
        for (const QString &path : {one.value->partial, two.value->partial}) {
            // File systems commonly limit one name to 255 bytes, which is why the UTF-8 size is
            // measured and not the number of QChars. Creating the file afterwards asks the real
            // file system.
            QVERIFY2(QFileInfo(path).fileName().toUtf8().size() <= 255, qPrintable(path));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        }
    }

    void namesFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        OfflineFixture fixture;
        IptvItem item;
        item.id = id;
        item.name = name;
        item.kind = MediaKind(kind);
        // An empty column leaves streamUrl unset, so the row "no stream url" tests an item without
        // an address and not one with an empty address.
        if (!url.isEmpty())
            item.streamUrl = url;
        const auto files = run(_downloadFilesFor(item));
        QVERIFY2(files.ok(), qPrintable(describe(files.error)));
        const QString directory = AppDirs::documentsDir() + QStringLiteral("/tiravond_offline");
        // Asking for the names also creates the folder, so a caller can open either path straight
        // away.
        QVERIFY(QFileInfo(directory).isDir());
        QCOMPARE(files.value->file, directory + QLatin1Char('/') + expected);
        QCOMPARE(files.value->partial, files.value->file + QStringLiteral(".part"));
        // The same item always yields the same paths (an interrupted copy is found again).
        QCOMPARE(run(_downloadFilesFor(item)).value->file, files.value->file);
    }

    // Only video containers keep their extension: a provider cannot put files into the
    // documents folder that the desktop runs or reads when the folder is opened.
    void providerExtensionsNeverReachTheDesktop_data()
    {
        // The path column may carry a query. The extension column is what the finished file must
        // end in, whatever the address says.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("program") << "/42.exe" << "media";
        QTest::newRow("shortcut") << "/42.lnk" << "media";
        QTest::newRow("internet shortcut, upper case") << "/42.URL" << "media";
        QTest::newRow("shell command file") << "/42.scf" << "media";
        QTest::newRow("playlist") << "/42.m3u8" << "media";
        // The path ends in .php, which is not a video container. The .mkv in the query must not
        // lend the script a permitted extension.
        QTest::newRow("script with a container in the query") << "/42.php?f=.mkv" << "media";
        // "desktop" has seven letters, more than an extension may have, so the address counts as
        // having none and gets mp4 instead of media.
        QTest::newRow("desktop entry: too long to be an extension") << "/42.desktop" << "mp4";
        QTest::newRow("matroska, upper case") << "/42.MKV" << "mkv";
        QTest::newRow("blu-ray stream") << "/42.m2ts" << "m2ts";
        QTest::newRow("webm") << "/42.webm" << "webm";
        QTest::newRow("3gp") << "/42.3gp" << "3gp";
        // An offline copy's own address names the same file again.
        QTest::newRow("neutral") << "/42.media" << "media";
    }

    void providerExtensionsNeverReachTheDesktop()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 700);
        // The route is registered by the path alone, because the row with a query would otherwise
        // carry "?f=.mkv" into it.
        server.route(QUrl(path).path(), chunked(body, 0, 0));
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(path));
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        const QString name = QStringLiteral("movie_42_Film 42.") + extension;
        // Listing folders, hidden and system entries as well makes this check stricter than a test
        // for the file: a partial file left behind, or a second file under another name, fails it
        // too.
        QCOMPARE(QDir(AppDirs::offlineDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{name});
        QCOMPARE(readAll(AppDirs::offlineDir() + QLatin1Char('/') + name), body);
        // The saved address must lead to the renamed file, not to the name the provider used.
        QCOMPARE(QUrl(*outcome.value->streamUrl).fileName(), name);
    }

    // A home without a documents folder still downloads: the offline folder is made with its
    // missing parents, and nothing else is created.
    void offlineDirectoryIsCreatedWithItsParents_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<bool>("works");
        QTest::newRow("documents folder missing") << "home/Documents" << true;
        QTest::newRow("home missing too") << "gone/home/Documents" << true;
        // This row has no use for its documents column: the test puts a fixed relative path in its
        // place when works is false.
        QTest::newRow("relative documents path") << "" << false;
    }

    void offlineDirectoryIsCreatedWithItsParents()
    {
        QFETCH(QString, documents);
        QFETCH(bool, works);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 900);
        server.route(kPath, chunked(body, 300, 2));
        const QString root = fixture.root.path();
        // "home" exists before the transfer in all rows. In the first row just its Documents
        // folder is missing, and in the second a separate branch below "gone" has to be made.
        QVERIFY(QDir(root).mkpath(QStringLiteral("home")));
        const QString relative = QStringLiteral("tiravond-relative-documents");
        const QString documentsDir = works ? root + QLatin1Char('/') + documents : relative;
        // This must come before the download, which looks up its folder through AppDirs. From here
        // on everything it creates lands below root, where the listing can find it.
        AppDirs::setOverrideForTests(root + QStringLiteral("/support"), documentsDir);

        Watcher watcher;
        const auto outcome = download(fixture, fixture.movie(QStringLiteral("42"), server.url(kPath)), watcher);
        QStringList created;
        QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            // Skipping the length of root and one more character, the slash, leaves a path
            // relative to root that can be compared with the expected list.
            const QString entry = entries.next().mid(root.size() + 1);
            // Entries below the support folder, and those whose path starts with a lower-case
            // "documents", are no part of this check. "home/Documents" starts with "home" and is
            // kept.
            if (!entry.startsWith(QLatin1String("support")) && !entry.startsWith(QLatin1String("documents")))
                created.append(entry);
        }
        // The directory iterator promises no order, so both lists are sorted before they are
        // compared.
        created.sort();
        if (!works) {
            // A relative documents path is refused before the network is used: the server sees no
            // request, and no folder appears in the working directory.
            QVERIFY2(outcome.errorAs<DownloadFileError>(), qPrintable(describe(outcome.error)));
            QVERIFY(!QFileInfo::exists(relative));
            QVERIFY(server.requests().isEmpty());
            QCOMPARE(created, QStringList{"home"});
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        // The names say what was watched: the offline folder is the owner's alone.
        QCOMPARE(QFile::permissions(root + QLatin1Char('/') + documents + QStringLiteral("/tiravond_offline"))
                     & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString file = documents + QStringLiteral("/tiravond_offline/movie_42_Film 42.mp4");
        QCOMPARE(readAll(root + QLatin1Char('/') + file), body);
        QStringList expected{QStringLiteral("home"), file, documents + QStringLiteral("/tiravond_offline")};
        // Adds the documents folder and its ancestors. "gone/home/Documents" gives itself,
        // "gone/home" and "gone"; then section() returns an empty string and the loop ends. For
        // "home/Documents" it adds "home" a second time, which is why duplicates are removed
        // afterwards.
        for (QString parent = documents; !parent.isEmpty(); parent = parent.section(QLatin1Char('/'), 0, -2))
            expected.append(parent);
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(created, expected);
    }

    void rejectsAddressesAtOnce_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "no stream url";
        QTest::newRow("blank") << "  \t" << "no stream url";
        QTest::newRow("local file") << "file:///etc/hostname" << "unsupported stream url scheme";
        QTest::newRow("ftp") << "ftp://127.0.0.1/1.mp4" << "unsupported stream url scheme";
        // This text has neither a scheme nor a host. It must be reported as invalid and not as an
        // unsupported scheme.
        QTest::newRow("no host") << "just words" << "invalid stream url";
    }

    void rejectsAddressesAtOnce()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        OfflineFixture fixture;
        IptvItem item = fixture.movie(QStringLiteral("1"), QUrl());
        // The raw text is assigned directly, because passing it through QUrl first could change
        // blanks or malformed input before the transfer sees them.
        item.streamUrl = url;
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        const auto failure = outcome.errorAs<IptvNetworkException>();
        QVERIFY2(failure, qPrintable(describe(outcome.error)));
        QCOMPARE(failure->message(), message);
        // Nothing was created, not even the offline directory.
        QVERIFY(!QFileInfo::exists(AppDirs::offlineDir()));
        QVERIFY(watcher.progress.isEmpty());
    }

    void downloadsRecordsAndReportsProgress()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 5000);
        server.route(kPath, chunked(body, 1000, 15));
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        // The signal is shared by the whole process and other tests raise it too, so the test
        // compares it with its value before the download and not with a fixed number.
        const int signalBefore = PersonalLibrarySignal::instance().value();
        Watcher watcher;

        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        QCOMPARE(readAll(files.file), body);
        QVERIFY(!QFileInfo::exists(files.partial));

        const RecordedRequest request = server.requestsFor(kPath).constFirst();
        QCOMPARE(request.header("User-Agent"), QByteArray("VLC/3.0 TIRAVOND"));
        QCOMPARE(request.header("Accept"), QByteArray("*/*"));
        // With nothing held yet, the request must not carry a Range at all.
        QCOMPARE(request.header("Range"), QByteArray());

        // The network layer may merge pieces that the server sent separately, so the exact number
        // of reports is not fixed. Two are enough to show that progress came before the end.
        QVERIFY(watcher.progress.size() >= 2);
        QVERIFY(std::is_sorted(watcher.progress.begin(), watcher.progress.end()));
        QCOMPARE(watcher.progress.constLast(), 1.0);

        const IptvItem &offline = *outcome.value;
        QCOMPARE(offline.id, QStringLiteral("offline-movie-42"));
        // The file name contains a blank, so the stored address must be a percent-encoded file
        // URL. The next check decodes it and must get the exact path back.
        QCOMPARE(offline.streamUrl, QUrl::fromLocalFile(files.file).toString(QUrl::FullyEncoded));
        QCOMPARE(QUrl(*offline.streamUrl).toLocalFile(), files.file);
        QCOMPARE(offline.name, item.name);
        QCOMPARE(offline.group, item.group);
        QCOMPARE(offline.subtitles, item.subtitles);
        // The copy is an item of its own and starts without a resume position or duration.
        QVERIFY(!offline.resumePosition && !offline.resumeDuration);
        const auto saved = run(fixture.store->readDownloads());
        QVERIFY2(saved.ok(), qPrintable(describe(saved.error)));
        QCOMPARE(saved.value->size(), 1);
        QCOMPARE(saved.value->constFirst().id, offline.id);
        QCOMPARE(saved.value->constFirst().streamUrl, offline.streamUrl);
        // One finished download raises the signal exactly once, so listeners reload a single time.
        QCOMPARE(PersonalLibrarySignal::instance().value(), signalBefore + 1);
    }

    // Providers answer media addresses with hops to token servers; the copy is judged on the
    // answer where the hops end, never on a hop's status, length or body.
    // The signed-in account's User-Agent choice is what a download asks with.
    void asksWithTheAccountsUserAgent()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(kPath, chunked(patternBytes(0, 2000), 1000, 0));
        const IptvProfile account{QStringLiteral("http://p.test"), QStringLiteral("u"), QStringLiteral("p")};
        // The choice belongs to an account, so the account is saved first. download() passes no
        // User-Agent; the transfer has to find it through the store.
        QVERIFY(run(fixture.store->save(account)).ok());
        QVERIFY(run(fixture.store->saveUserAgent(account, {UserAgentSetting::Choice::browser, {}})).ok());
        Watcher watcher;
        const auto outcome = download(fixture, fixture.movie(QStringLiteral("7"), server.url(kPath)), watcher);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(server.requestsFor(kPath).constFirst().header("User-Agent"), QByteArray(kBrowserUserAgent));
    }

    void followsRedirectsToTheFinalAnswer_data()
    {
        QTest::addColumn<QString>("final");  // path of the last answer on the other server
        QTest::addColumn<qint64>("partial"); // bytes of the content already in the partial file
        QTest::addColumn<bool>("works");
        QTest::newRow("two hops to 200") << "/file" << qint64(0) << true;
        QTest::newRow("one hop to 404") << "/missing" << qint64(0) << false;
        // The Range has to survive both hops, or the last server would send the content from its
        // start.
        QTest::newRow("resumed with 206 after the hops") << "/file" << qint64(1000) << true;
    }

    void followsRedirectsToTheFinalAnswer()
    {
        QFETCH(QString, final);
        QFETCH(qint64, partial);
        QFETCH(bool, works);
        OfflineFixture fixture;
        TestHttpServer origin;
        TestHttpServer other;
        const QByteArray body = patternBytes(0, 3000);
        // The first hop leads to a server on another port, and the second stays there. Using 302
        // and then 307 covers two kinds of redirect.
        TestReply hop = TestReply::redirect(other.url(QStringLiteral("/token")).toEncoded(), 302);
        // If this body were taken for content, it would end up in the file and the hash comparison
        // would fail.
        hop.body = "<html>moved</html>";
        origin.route(kPath, hop);
        other.route(QStringLiteral("/token"), TestReply::redirect(other.url(final).toEncoded(), 307));
        other.route(QStringLiteral("/file"), chunked(body, 700, 5));
        other.route(QStringLiteral("/missing"), TestReply::json("<html>not here</html>", 404));
        const IptvItem item = fixture.movie(QStringLiteral("42"), origin.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        if (partial > 0)
            writeFile(files.partial, body.left(partial));

        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        QCOMPARE(outcome.ok(), works);
        const auto saved = run(fixture.store->readDownloads());
        QVERIFY(saved.ok());
        if (works) {
            QCOMPARE(sha256(readAll(files.file)), sha256(body));
            QCOMPARE(saved.value->size(), 1);
            // Looks at the last server, because the answer to this request is the one that gets
            // written. With 1000 bytes held it must ask for "bytes=1000-", and with none it must
            // send no Range.
            const auto sent = other.requestsFor(QStringLiteral("/file"));
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.constFirst().header("Range"), rangeFor(partial));
        } else {
            QVERIFY(!QFileInfo::exists(files.file));
            QVERIFY(saved.value->isEmpty());
        }
    }

    void resumesFromThePartialFile_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("requests");
        // 206 from the asked position: appended to the partial file.
        QTest::newRow("206 appends") << "honour" << 1;
        // The range is ignored: the whole content again, written from the start.
        QTest::newRow("200 starts over") << "ignore" << 1;
        // A 206 for another position must not be appended: the copy starts over.
        QTest::newRow("206 at another offset") << "misplaced" << 2;
    }

    void resumesFromThePartialFile()
    {
        QFETCH(QString, reply);
        QFETCH(int, requests);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 3000);
        // The reply is built anew for each request, so it can depend on the Range header the
        // client sent.
        server.route(kPath, [&](const RecordedRequest &request) {
            TestReply answer = chunked(body, 700, 5);
            if (reply == QLatin1String("ignore"))
                answer.honourRange = false;
            // Only a request with a Range gets the misplaced answer. The second request comes
            // without one and receives the normal content, so the transfer can finish.
            if (reply == QLatin1String("misplaced") && !request.header("Range").isEmpty()) {
                answer.status = 206;
                // The body really starts at 500 and matches its Content-Range. The reply is
                // consistent in itself, and the one thing wrong is that position 1000 was asked
                // for.
                answer.body = body.mid(500);
                answer.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes 500-2999/3000"));
            }
            return answer;
        });
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        // A correct prefix where appending is right, a wrong one where it must be discarded.
        writeFile(files.partial, reply == QLatin1String("honour") ? body.left(1000) : QByteArray(1000, 'x'));

        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(sha256(readAll(files.file)), sha256(body));
        const auto sent = server.requestsFor(kPath);
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent.constFirst().header("Range"), QByteArray("bytes=1000-"));
        // The second request must start from zero. Asking for 1000 again would bring the same
        // misplaced answer.
        if (requests > 1)
            QCOMPARE(sent.at(1).header("Range"), QByteArray());
        QCOMPARE(watcher.progress.constLast(), 1.0);
    }

    // A partial file that an earlier run filled completely (it stopped after the last byte):
    // the server answers the range after its end with 416 and "bytes */LENGTH".
    void partialFileAtTheEndOfTheContent_data()
    {
        QTest::addColumn<QString>("partial");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("works");
        // The whole content: complete without fetching anything more.
        QTest::newRow("holds the whole content") << "whole" << 1 << true;
        // Longer than the content: not a copy of it, fetched again from the start.
        QTest::newRow("longer than the content") << "longer" << 2 << true;
        // A 416 that states no length says nothing about the partial file: a failed attempt.
        QTest::newRow("416 without the length") << "unstated" << kDownloadAttempts << false;
    }

    void partialFileAtTheEndOfTheContent()
    {
        QFETCH(QString, partial);
        QFETCH(int, requests);
        QFETCH(bool, works);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 3000);
        // For the other two rows the test server judges the range itself: 3000 or 3004 held bytes
        // ask for a start at or behind the end of the 3000-byte content.
        server.route(kPath, [&](const RecordedRequest &request) {
            TestReply reply = chunked(body, 1000, 2);
            if (partial == QLatin1String("unstated") && !request.header("Range").isEmpty()) {
                // A fresh reply drops the body and the pacing set above, and no Content-Range is
                // added, so the client learns nothing about the length.
                reply = TestReply();
                reply.status = 416;
            }
            return reply;
        });
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        // Either the exact 3000 bytes or those and four more. The longer file begins correctly, so
        // its length alone shows that it is no copy.
        const QByteArray held = partial == QLatin1String("longer") ? body + "tail" : body;
        writeFile(files.partial, held);

        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        const auto sent = server.requestsFor(kPath);
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent.constFirst().header("Range"), rangeFor(held.size()));
        if (!works) {
            const auto failure = outcome.errorAs<IptvNetworkException>();
            QVERIFY2(failure, qPrintable(describe(outcome.error)));
            QCOMPARE(failure->message(), QStringLiteral("download failed"));
            // Failed attempts leave the held bytes untouched, so a later download can still make
            // use of them.
            QCOMPARE(readAll(files.partial), held);
            QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        // The copy that was too long must be fetched again without a Range, since another range
        // from its end would fail in the same way.
        if (requests > 1)
            QCOMPARE(sent.at(1).header("Range"), QByteArray());
        QCOMPARE(readAll(files.file), body);
        QVERIFY(!QFileInfo::exists(files.partial));
        QCOMPARE(watcher.progress.constLast(), 1.0);
        QCOMPARE(run(fixture.store->readDownloads()).value->size(), 1);
    }

    void replyWithoutLengthReportsOnlyTheEnd()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 4000);
        TestReply reply = chunked(body, 1000, 10);
        // Without a length there is no total to divide by, so no fraction can be reported until
        // the body has ended.
        reply.contentLength = false;
        server.route(kPath, reply);
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(readAll(OfflineFixture::filesFor(item).file), body);
        // Pausing must still be possible without a known length, so the continue check is called
        // for arriving data even though no progress is reported.
        QVERIFY(watcher.checks >= 2);
        QCOMPARE(watcher.progress, QList<double>{1.0});
    }

    // A body without a length is complete only when its end was announced: the last chunk of a
    // chunked body, or, for a body that ends with the connection, a range request from its end
    // that finds nothing more. A connection that merely closes part-way resumes instead.
    void bodyWithoutLengthIsKeptOnlyWhenItEndsCleanly_data()
    {
        QTest::addColumn<bool>("chunkedEncoding");
        QTest::addColumn<qint64>("dropAfter");
        QTest::addColumn<QByteArrayList>("ranges"); // what each request asked for
        // The value -1 leaves the first reply uncut. The last chunk announces the end, so one
        // request without a Range is enough.
        QTest::newRow("chunked, last chunk sent") << true << qint64(-1) << QByteArrayList{""};
        QTest::newRow("chunked, closed before the last chunk")
            << true << qint64(1500) << QByteArrayList{"", "bytes=1500-"};
        // All 4000 bytes arrive, but a closed connection does not prove that they were all. The
        // request from 4000 finds nothing more, and this settles it.
        QTest::newRow("ends with the connection, nothing follows")
            << false << qint64(-1) << QByteArrayList{"", "bytes=4000-"};
        // The first reply breaks off at 1500. The second brings the rest but again ends with the
        // connection, so a third request from 4000 has to confirm the end.
        QTest::newRow("ends with the connection part-way")
            << false << qint64(1500) << QByteArrayList{"", "bytes=1500-", "bytes=4000-"};
    }

    void bodyWithoutLengthIsKeptOnlyWhenItEndsCleanly()
    {
        QFETCH(bool, chunkedEncoding);
        QFETCH(qint64, dropAfter);
        QFETCH(QByteArrayList, ranges);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 4000);
        int served = 0;
        server.route(kPath, [&](const RecordedRequest &) {
            TestReply reply = chunked(body, 500, 2);
            reply.contentLength = false;
            reply.chunkedEncoding = chunkedEncoding;
            // Just the first reply is cut. Later ones run to their end, so the row's list of
            // ranges is finite and known beforehand.
            if (served++ == 0)
                reply.dropAfterBytes = dropAfter;
            return reply;
        });
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(sha256(readAll(OfflineFixture::filesFor(item).file)), sha256(body));
        // The network layer may send a request again on its own when a connection closes
        // under it: one request of ours, so a repeat in a row counts once.
        QByteArrayList asked;
        for (const RecordedRequest &request : server.requestsFor(kPath)) {
            // The empty test comes first because constLast() needs a non-empty list. It also makes
            // sure that the first request is recorded although its Range is empty. The ranges in
            // each row grow, so skipping repeats cannot hide a request the client made for new
            // data.
            if (asked.isEmpty() || asked.constLast() != request.header("Range"))
                asked.append(request.header("Range"));
        }
        QCOMPARE(asked, ranges);
    }

    // A copy that cannot fit is refused before it starts, and a write that finds the disk full
    // stops the download at once with the words the card shows; neither is retried, and no
    // finished file or record is left.
    void stopsWhenTheDiskIsFull_data()
    {
        QTest::addColumn<bool>("fillsWhileWriting");
        QTest::newRow("announced length beyond the free space") << false;
        QTest::newRow("the disk fills while writing") << true;
    }

    void stopsWhenTheDiskIsFull()
    {
        QFETCH(bool, fillsWhileWriting);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 256 * 1024);
        TestReply reply = chunked(body, 16 * 1024, 1);
        // The announced length is 2 to the power of 60 bytes, about 1.15 * 10^18. The 1 must be a
        // qint64 before the shift, because an int is too small for it.
        if (!fillsWhileWriting) {
            // Far more than any disk holds, made only as fast as it is read.
            reply.bodyLength = qint64(1) << 60;
            reply.bodySource = [](qint64 offset, qint64 size) { return patternBytes(offset, size); };
        }
        server.route(kPath, reply);
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        if (fillsWhileWriting) {
            // Every write to /dev/full fails as on a full disk (ENOSPC).
            if (!QFileInfo(QStringLiteral("/dev/full")).exists())
                QSKIP("no /dev/full on this system");
            // The partial path is a link to the device, so the transfer opens its file as usual
            // and its own writes fail.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), files.partial));
        }
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        const auto failure = outcome.errorAs<DiskFullError>();
        QVERIFY2(failure, qPrintable(describe(outcome.error)));
        QCOMPARE(failure->message(), QStringLiteral("Download stopped: not enough disk space"));
        // One request shows that the error ended the transfer: another attempt would meet the same
        // full disk.
        QCOMPARE(server.requestsFor(kPath).size(), 1);
        QVERIFY(!QFileInfo::exists(files.file));
        // A refused copy must not even leave an empty partial file. In the other row the test made
        // the link itself, so its presence says nothing.
        if (!fillsWhileWriting)
            QVERIFY(!QFileInfo::exists(files.partial));
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
    }

    void failedAttemptsAreRetriedAndResume_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("connection dropped") << "drop";
        QTest::newRow("body shorter than announced") << "short";
        QTest::newRow("server error") << "status";
        QTest::newRow("head too late") << "slow head";
        QTest::newRow("no data in time") << "stall";
    }

    void failedAttemptsAreRetriedAndResume()
    {
        QFETCH(QString, failure);
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 6000);
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        // Filled inside the route handler and checked after the download. QVERIFY leaves its
        // function with a plain return, which does not fit a handler that must return a reply.
        QStringList mismatches;
        QList<qint64> requestTimes;
        QElapsedTimer clock;
        clock.start();
        server.route(kPath, [&](const RecordedRequest &request) {
            requestTimes.append(clock.elapsed());
            // The client must ask for exactly what follows the bytes it already holds.
            const qint64 have = _existingLength(files.partial);
            // The length was read from the disk when the request arrived, so this also shows that
            // the bytes of the failed attempt were in the file before the next one was sent.
            if (request.header("Range") != rangeFor(have))
                mismatches.append(QString::fromLatin1(request.header("Range")));
            TestReply reply = chunked(body, 500, 2);
            // The current request is already in the list, so requests 1 to 3 fail and the fourth
            // gets the normal reply.
            if (requestTimes.size() <= 3) {
                if (failure == QLatin1String("drop")) {
                    // The connection closes after at most 1000 of the missing bytes, so the next
                    // attempt should have less left to fetch.
                    reply.dropAfterBytes = 1000;
                } else if (failure == QLatin1String("short")) {
                    // The body below is already cut to the asked position by hand, so the server
                    // must not apply the range a second time. Status and Content-Range are
                    // therefore set here as well.
                    reply.honourRange = false;
                    reply.status = have > 0 ? 206 : 200;
                    reply.body = body.mid(have, 1000);
                    // Announces everything that is missing but sends 1000 bytes at most. With
                    // nothing held the head says 6000, and with 1000 held it says 5000 and "bytes
                    // 1000-5999/6000".
                    reply.announcedLength = body.size() - have;
                    if (have > 0)
                        reply.headers.append(std::pair<QByteArray, QByteArray>(
                            "Content-Range", "bytes " + QByteArray::number(have) + '-' + QByteArray::number(body.size() - 1) + "/6000"));
                } else if (failure == QLatin1String("status")) {
                    reply.status = 503;
                } else if (failure == QLatin1String("slow head")) {
                    // 300 ms is longer than the 100 ms limit for the head, so the attempt ends
                    // before any content arrives.
                    reply.headDelayMs = 300;
                } else {
                    reply.dropAfterBytes = 1000;
                    // Some data can arrive before the 400 ms pause outlasts the 100 ms gap limit.
                    // The attempt fails, but the bytes received so far are kept.
                    reply.chunkPauseMs = 400;
                }
            }
            return reply;
        });
        DownloadTiming timing = fastTiming();
        // Both limits lie well below the delays of 300 and 400 ms and well above the 2 ms pause of
        // a normal reply, so the intended failures time out and the last attempt does not.
        timing.headLimit = Millis(100);
        timing.chunkGapLimit = Millis(100);
        // With this step the waits are 40, 80 and 120 ms, and the loop at the end accepts from 36,
        // 72 and 108 ms. There is no upper bound, because the measured gaps include the failed
        // attempts and a busy machine may be slow.
        timing.retryWaitStep = Millis(40);
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher, timing);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        QCOMPARE(sha256(readAll(files.file)), sha256(body));
        // Three failed attempts and the one that finishes.
        QCOMPARE(requestTimes.size(), 4);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char(','))));
        // An error status and a late head bring no content, so the second request still has no
        // Range. The other failures leave bytes behind that it must build on.
        const bool progresses = failure != QLatin1String("status") && failure != QLatin1String("slow head");
        const auto sent = server.requestsFor(kPath);
        QCOMPARE(sent.at(1).header("Range").isEmpty(), !progresses);
        // Waits of 1, 2 and 3 steps between the attempts (sleeps may wake a little early).
        for (int i = 1; i < 4; ++i)
            QVERIFY2(requestTimes.at(i) - requestTimes.at(i - 1) >= qint64(0.9 * 40 * i), qPrintable(QString::number(i)));
    }

    void sixthFailureEndsTheDownloadAndKeepsThePartialFile()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        TestReply reply;
        reply.status = 404;
        server.route(kPath, reply);
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        // Stands for bytes from an earlier run. A 404 says nothing about them, so they must
        // outlast the failed attempts.
        writeFile(files.partial, QByteArray(100, 'p'));
        Watcher watcher;
        const auto outcome = download(fixture, item, watcher);
        const auto failure = outcome.errorAs<IptvNetworkException>();
        QVERIFY2(failure, qPrintable(describe(outcome.error)));
        QCOMPARE(failure->message(), QStringLiteral("download failed"));
        // Giving up exactly at the constant shows that the first request counts as an attempt too.
        QCOMPARE(server.requestsFor(kPath).size(), kDownloadAttempts);
        QCOMPARE(_existingLength(files.partial), qint64(100));
        QVERIFY(!QFileInfo::exists(files.file));
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
    }

    void pauseKeepsTheWrittenChunksAndResumeContinues()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 10 * 400);
        server.route(kPath, chunked(body, 400, 25));
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);

        Watcher paused;
        // Calls 1 to 3 allow the transfer to go on and the fourth refuses.
        paused.decide = [](int call) { return call < 4; };
        const auto first = download(fixture, item, paused);
        QVERIFY2(first.errorAs<DownloadPausedException>(), qPrintable(describe(first.error)));
        QCOMPARE(server.requestsFor(kPath).size(), 1); // a pause is not retried
        // Every chunk before the refusal was written, the refused one was not.
        QCOMPARE(paused.progress.size(), paused.checks - 1);
        // Turns the last fraction back into bytes: 1200 of 4000 would be reported as 0.3, and 0.3
        // * 4000 gives 1200 again. Rounding absorbs the small error of the floating-point
        // division.
        const qint64 written = qRound64(paused.progress.constLast() * body.size());
        QCOMPARE(_existingLength(files.partial), written);
        // Guards the test itself: with nothing written the second run would be a fresh start, and
        // with everything written it would have nothing left to fetch.
        QVERIFY(written > 0 && written < body.size());
        QCOMPARE(readAll(files.partial), body.left(written));

        Watcher resumed;
        const auto second = download(fixture, item, resumed);
        QVERIFY2(second.ok(), qPrintable(describe(second.error)));
        // The server keeps the requests of both runs, so index 1 is the first request after the
        // pause.
        QCOMPARE(server.requestsFor(kPath).at(1).header("Range"), rangeFor(written));
        QCOMPARE(readAll(files.file), body);
    }

    void deletedCheckEndsAtOnce()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(kPath, chunked(patternBytes(0, 4000), 1000, 20));
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        Watcher watcher;
        watcher.decide = [](int call) -> bool {
            // The first call passes, so the exception comes while content is arriving. It has to
            // travel out of the callback and through the transfer to become the outcome's error.
            if (call == 2)
                throw DownloadDeletedException();
            return true;
        };
        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.errorAs<DownloadDeletedException>(), qPrintable(describe(outcome.error)));
        QCOMPARE(server.requestsFor(kPath).size(), 1);
        QVERIFY(run(fixture.store->readDownloads()).value->isEmpty());
    }

    // Only the download's own failures are retried: a programming error ends the transfer at once
    // and reaches the caller as itself, not as a failed attempt.
    void programmingErrorIsNotRetried()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        server.route(kPath, chunked(patternBytes(0, 4000), 1000, 20));
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        Watcher watcher;
        // Has the same shape as the check in deletedCheckEndsAtOnce() but throws a type that is
        // not one of the download's own, so the two tests differ in nothing but the error.
        watcher.decide = [](int call) -> bool {
            if (call == 2)
                throw std::logic_error("broken check");
            return true;
        };
        const auto outcome = download(fixture, item, watcher);
        QVERIFY2(outcome.errorAs<std::logic_error>(), qPrintable(describe(outcome.error)));
        QCOMPARE(server.requestsFor(kPath).size(), 1);
    }

    void copyMatchesAfterPausesDropsAndRestarts()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        // The extra 123 bytes keep the size from being a multiple of the 64 KiB chunk, so the
        // content ends with a short chunk.
        const qint64 size = 3 * 1024 * 1024 + 123;
        int served = 0;
        server.route(kPath, [&](const RecordedRequest &) {
            TestReply reply;
            // The bytes are computed from their offset, so a piece written at the wrong position
            // would change the final hash.
            reply.bodySource = patternBytes;
            reply.bodyLength = size;
            reply.chunkSize = 64 * 1024;
            reply.chunkPauseMs = 1;
            // The counter runs across both downloads. Request 0 is stopped by the pause, request 1
            // resumes and is cut, request 2 gets the whole content from the start in spite of its
            // range and is cut again, and request 3 finishes. Between them they append, discard
            // and append to the same partial file.
            switch (served++) {
            case 1: reply.dropAfterBytes = 700'001; break;      // resumed, then cut
            case 2: reply.honourRange = false; reply.dropAfterBytes = 900'000; break; // restart, cut again
            default: break;
            }
            return reply;
        });
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);

        Watcher first;
        // Five checks pass and the sixth refuses, so the first run leaves a small partial file for
        // the second.
        first.decide = [](int call) { return call < 6; };
        QVERIFY(download(fixture, item, first).errorAs<DownloadPausedException>());
        Watcher second;
        const auto outcome = download(fixture, item, second);
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        // One request from the paused run and three from the second. A further one would mean an
        // unplanned retry and would leave the cases above out of step.
        QCOMPARE(served, 4);
        QCOMPARE(sha256(readAll(files.file)), sha256(patternBytes(0, size)));
    }

    void replacesAnEarlierFinishedFile()
    {
        OfflineFixture fixture;
        TestHttpServer server;
        const QByteArray body = patternBytes(0, 2000);
        server.route(kPath, chunked(body, 0, 0));
        const IptvItem item = fixture.movie(QStringLiteral("42"), server.url(kPath));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        // The old file is longer than the new content, 5000 bytes against 2000. Writing over it
        // without cutting it would leave a tail of "o" behind and fail the comparison.
        writeFile(files.file, QByteArray(5000, 'o'));
        Watcher watcher;
        QVERIFY(download(fixture, item, watcher).ok());
        QCOMPARE(readAll(files.file), body);
    }

    void deletesOnlyTheItemsFiles()
    {
        OfflineFixture fixture;
        const IptvItem item = fixture.movie(QStringLiteral("42"), QUrl(QStringLiteral("http://h.test/42.mkv")));
        const DownloadFiles files = OfflineFixture::filesFor(item);
        // A neighbour in the same folder with another id. It would vanish if deletion worked on
        // the folder or on a loose pattern such as the kind.
        const QString other = AppDirs::offlineDir() + QStringLiteral("/movie_43_Other.mkv");
        writeFile(files.file, "f");
        writeFile(files.partial, "p");
        writeFile(other, "o");
        QVERIFY(run(_deleteDownloadFilesFor(item)).ok());
        QVERIFY(!QFileInfo::exists(files.file));
        QVERIFY(!QFileInfo::exists(files.partial));
        QVERIFY(QFileInfo::exists(other));
        // Nothing to delete is not a failure.
        QVERIFY(run(_deleteDownloadFilesFor(item)).ok());
    }
};

// Supplies main() with a QCoreApplication, which gives the network code its event loop without
// needing a display. The .moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestDownloadTransfer)
#include "tst_download_transfer.moc"
