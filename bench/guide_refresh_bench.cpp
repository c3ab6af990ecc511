// The whole programme guide (XMLTV) streamed into the guide store from a loopback server, next
// to a raw transfer of the same bytes through the same HTTP client. Prints each figure with its
// goal; nothing here fails.
//
// Goals: paced at 25 MB/s <= 1.05x the transfer; over loopback <= 6x the raw transfer; peak
// memory growth <= the stored guide + 20 MB; no event-loop stretch above 16 ms. First, the two
// candidate XML readers on the same document in memory, which is how the reader was chosen.

#include "core/guide/guide.h"
#include "core/guide/guide_sources.h"
#include "core/guide/xmltv_reader.h"
#include "core/platform/http_client.h"

#include "support/temp_store.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include "stall_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QXmlStreamReader>

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tiravond;
using namespace tiravond::test;

namespace {

constexpr qint64 kPacedChunk = 256 * 1024;
constexpr int kPacedPauseMs = 10; // 256 KiB every 10 ms: about 25 MB/s
constexpr int kChannels = 2000;

// The time is formatted in UTC, which is what makes the fixed " +0000" offset true. For example, 0
// becomes "19700101000000 +0000".
QByteArray stamp(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// About 200 bytes a programme, channel by channel, titles and descriptions in several scripts
// with the odd entity, as large services send them.
QByteArray xmltvDocument(qint64 targetBytes)
{
    // The texts go into the document as they stand, so they must already be valid UTF-8 with
    // markup characters escaped; a bare ampersand here would make the XML malformed.
    static const char *const titles[] = {
        "Evening News &amp; Weather",
        "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8 \xD0\xB4\xD0\xBD\xD1\x8F",
        "\xCE\x95\xCE\xB9\xCE\xB4\xCE\xAE\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82",
        "\xE6\x96\xB0\xE9\x97\xBB\xE8\x81\x94\xE6\x92\xAD",
        "\xE0\xA4\xB8\xE0\xA4\xAE\xE0\xA4\xBE\xE0\xA4\x9A\xE0\xA4\xBE\xE0\xA4\xB0",
        "Match of the Day"};
    static const char *const descriptions[] = {
        "The day's stories from home and abroad, with the forecast.",
        "\xD0\x9E\xD0\xB1\xD0\xB7\xD0\xBE\xD1\x80 \xD1\x81\xD0\xBE\xD0\xB1\xD1\x8B\xD1\x82\xD0\xB8\xD0\xB9 "
        "\xD0\xB4\xD0\xBD\xD1\x8F.",
        "Highlights &amp; analysis of every game of the round."};
    QByteArray doc;
    // Reserving the target size up front avoids most of the regrowing and copying that appending
    // hundreds of megabytes would cause.
    doc.reserve(targetBytes + 4096);
    doc += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv "
           "generator-info-name=\"bench\">\n";
    // The ids "ch0.example", "ch1.example" and so on are the link between channels, programmes and
    // the cards looked up at the end of report(), so all three places must build them alike.
    for (int c = 0; c < kChannels; ++c)
        doc += "<channel id=\"ch" + QByteArray::number(c) + ".example\"><display-name>Channel " + QByteArray::number(c)
            + "</display-name></channel>\n";
    // Integer division at roughly 205 bytes a programme: 200,000,000 / 205 / 2000 gives 487
    // programmes a channel, or about 6.8 days of 20 minutes each. A target below 410,000 bytes
    // gives none at all.
    const qint64 programmesPerChannel = targetBytes / 205 / kChannels;
    // The guide begins two days back, rounded down to a half hour. A channel needs 146 programmes
    // to reach past the present whatever the time of day, which takes a target of about 60 MB;
    // with much less, no card has a programme on now.
    const qint64 first = QDateTime::currentSecsSinceEpoch() / 1800 * 1800 - 2 * 86400;
    for (int c = 0; c < kChannels; ++c) {
        const QByteArray channel = "ch" + QByteArray::number(c) + ".example";
        for (qint64 i = 0; i < programmesPerChannel; ++i) {
            // Each programme starts in the second the one before it stops, so a channel's schedule
            // has neither gaps nor overlaps.
            const qint64 start = first + i * 1200;
            // Adding the channel number shifts the rotation, so neighbouring channels differ at
            // the same hour. As 3 divides 6, a title keeps the same description throughout: title
            // 4 goes with description 1.
            doc += "<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(start + 1200) + "\" channel=\"" + channel
                + "\">\n  <title lang=\"en\">" + titles[(c + i) % 6] + "</title>\n  <desc lang=\"en\">"
                + descriptions[(c + i) % 3] + "</desc>\n</programme>\n";
        }
    }
    doc += "</tv>\n";
    return doc;
}

// The field is given with its colon, as in "VmRSS:". From "VmRSS:   123456 kB" the name is cut
// off, the blanks are trimmed and the first word, 123456, is returned. An unreadable file or an
// absent field gives -1.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// On Linux, writing 5 to clear_refs sets the peak resident size (VmHWM) back to the present one.
// Without it the peak would still hold whatever building the document and the raw transfer had
// reached. If the file can't be opened, the old peak stays.
void resetPeak()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

// expat doing the same work as the guide's reader: times of each programme, its first title
// and description collected.
struct ExpatProgrammes {
    // Raised at the closing tag, so a programme cut off before its end is not counted.
    qint64 count = 0;
    int depth = 0;
    int capture = 0; // 0 none, 1 title, 2 description
    // One buffer serves every title and description in turn; it is emptied at each opening tag, so
    // it holds only the latest text.
    std::string text;

    // Expat calls plain C function pointers, so the handlers are static and get their object back
    // through the user data pointer set in compareReaders().
    static void onStart(void *data, const XML_Char *name, const XML_Char **attributes)
    {
        auto *self = static_cast<ExpatProgrammes *>(data);
        ++self->depth;
        if (std::strcmp(name, "programme") == 0) {
            // Expat passes attributes as a flat array of name, value, name, value, ended by a null
            // pointer, hence the step of two and the test on the name alone.
            for (const XML_Char **a = attributes; a[0]; a += 2) {
                qint64 t = 0;
                if (std::strcmp(a[0], "start") == 0 || std::strcmp(a[0], "stop") == 0)
                    guide_sources::parseXmltvTime(a[1], t);
            }
        } else if (std::strcmp(name, "title") == 0 || std::strcmp(name, "desc") == 0) {
            // Only "title" and "desc" reach this branch, so the first letter is enough to tell
            // them apart.
            self->capture = name[0] == 't' ? 1 : 2;
            self->text.clear();
        }
    }
    static void onEnd(void *data, const XML_Char *name)
    {
        auto *self = static_cast<ExpatProgrammes *>(data);
        --self->depth;
        // Any closing tag ends the capture, so the line breaks and indentation between elements
        // are not collected.
        self->capture = 0;
        if (std::strcmp(name, "programme") == 0)
            ++self->count;
    }
    static void onText(void *data, const XML_Char *text, int length)
    {
        // Expat may deliver one text in several calls, for instance around an entity or at the end
        // of a piece, so the parts are appended: "Evening News ", "&" and " Weather" make one
        // title. The text has no terminating zero, which is why the length is needed.
        auto *self = static_cast<ExpatProgrammes *>(data);
        if (self->capture)
            self->text.append(text, std::size_t(length));
    }
};

// Reading speed of the candidate readers over the same document, in memory, 512 KiB pieces.
void compareReaders(const QByteArray &doc)
{
    // The clock starts before the parser is created and stops after it is freed, so set-up and
    // teardown count as part of expat's time.
    QElapsedTimer clock;
    clock.start();
    ExpatProgrammes expat;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &expat);
    XML_SetElementHandler(parser, &ExpatProgrammes::onStart, &ExpatProgrammes::onEnd);
    XML_SetCharacterDataHandler(parser, &ExpatProgrammes::onText);
    // Each of the three readers gets pieces of the same size, the last one cut to what is left, so
    // their times differ by the parsing and not by the slicing.
    for (qsizetype at = 0; at < doc.size(); at += HttpClient::kReadBufferSize)
        XML_Parse(parser, doc.constData() + at, int(std::min<qsizetype>(HttpClient::kReadBufferSize, doc.size() - at)),
                  XML_FALSE);
    // An empty call marked as final tells expat that the document is complete, which lets it
    // finish its last checks.
    XML_Parse(parser, "", 0, XML_TRUE);
    XML_ParserFree(parser);
    const double expatMs = double(clock.nsecsElapsed()) / 1e6;

    qint64 count = 0;
    clock.restart();
    // The callback only counts the items, so the time is that of reading, without any storing.
    guide_sources::XmltvReader reader([&count](const guide_sources::XmltvReader::Item &) { ++count; });
    for (qsizetype at = 0; at < doc.size(); at += HttpClient::kReadBufferSize)
        reader.feed(doc.constData() + at,
                    std::size_t(std::min<qsizetype>(HttpClient::kReadBufferSize, doc.size() - at)));
    reader.finish();
    const double ownMs = double(clock.nsecsElapsed()) / 1e6;

    qint64 qtCount = 0;
    clock.restart();
    QXmlStreamReader xml;
    QString title, description;
    for (qsizetype at = 0; at < doc.size(); at += HttpClient::kReadBufferSize) {
        // mid() copies the piece before the reader takes it, and that copy is part of this
        // reader's time.
        xml.addData(doc.mid(at, HttpClient::kReadBufferSize));
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("programme")) {
                    qint64 s = 0, e = 0;
                    // The reader holds its text as UTF-16 while the time parser takes bytes. Both
                    // arrays are named because the string_view made from each points into it and
                    // must not outlive it.
                    const QByteArray start = xml.attributes().value(QLatin1String("start")).toUtf8();
                    const QByteArray stop = xml.attributes().value(QLatin1String("stop")).toUtf8();
                    guide_sources::parseXmltvTime(std::string_view(start.constData(), std::size_t(start.size())), s);
                    guide_sources::parseXmltvTime(std::string_view(stop.constData(), std::size_t(stop.size())), e);
                } else if (xml.name() == QLatin1String("title")) {
                    title = xml.readElementText();
                } else if (xml.name() == QLatin1String("desc")) {
                    description = xml.readElementText();
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("programme")) {
                ++qtCount;
            } else if (token == QXmlStreamReader::Invalid) {
                // Leaving the inner loop lets the outer one add the next piece, from which the
                // reader resumes.
                break; // PrematureEndOfDocument: more data comes with the next piece
            }
        }
    }
    const double qtMs = double(clock.nsecsElapsed()) / 1e6;
    const double mb = double(doc.size()) / 1e6;
    std::printf("XML readers over %.0f MB in memory (goal: the streaming reader at about 250 MB/s)\n", mb);
    // Speed is megabytes over milliseconds times 1000: 200 MB in 800 ms is 250 MB/s. The programme
    // count beside it shows how much of the document each reader got through.
    std::printf("  the guide's own  %8.0f ms  %6.0f MB/s  %lld programmes\n", ownMs, mb / ownMs * 1000,
                static_cast<long long>(count));
    std::printf("  expat            %8.0f ms  %6.0f MB/s  %lld programmes\n", expatMs, mb / expatMs * 1000,
                static_cast<long long>(expat.count));
    std::printf("  QXmlStreamReader %8.0f ms  %6.0f MB/s  %lld programmes\n", qtMs, mb / qtMs * 1000,
                static_cast<long long>(qtCount));
}

// The server runs in a thread of its own, so that the event loop measured is the client's alone.
class ServerThread {
public:
    explicit ServerThread(const QByteArray &doc, bool paced)
    {
        // The thread must be running its event loop before the blocking call below, which waits
        // for that loop to execute the lambda.
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                // Created inside the lambda, the server belongs to its own thread, and its sockets
                // are served by that thread's loop. The call blocks until this is done, so
                // capturing the constructor's arguments by reference is valid and m_baseUrl is
                // filled in when the constructor returns.
                m_server = new TestHttpServer;
                TestReply reply{200, {{"Content-Type", "application/xml"}}, doc};
                if (paced) {
                    reply.chunkSize = kPacedChunk;
                    reply.chunkPauseMs = kPacedPauseMs;
                }
                m_server->route(QStringLiteral("/xmltv.php"), reply);
                m_baseUrl = m_server->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        // The server is deleted in the thread it lives in, and before quit(), because the blocking
        // call needs that thread's loop still running.
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        // A QThread must not be destroyed while it runs, so the destructor waits for it to end
        // before the members go.
        m_thread.wait();
    }
    QString baseUrl() const { return m_baseUrl; }

private:
    QThread m_thread;
    QObject m_context;
    TestHttpServer *m_server = nullptr;
    QString m_baseUrl;
};

// The address is taken by value because a coroutine outlives the call expression: a reference to
// the caller's temporary could dangle after the first suspension. The client is only referred to
// and must live until the task ends.
QCoro::Task<qint64> rawTransfer(HttpClient &client, QUrl url)
{
    const ReplyHandle reply = co_await client.openStream(url, Millis(60000));
    qint64 total = 0;
    QByteArray buffer;
    // The bytes are counted and not kept, so this measures the transfer alone. The caller compares
    // the total with the document's size to notice a short transfer.
    while (co_await HttpClient::readChunk(reply.get(), Millis(60000), buffer))
        total += buffer.size();
    co_return total;
}

void report(const char *name, const QByteArray &doc, bool paced)
{
    ServerThread server(doc, paced);
    TempStore env;
    const IptvProfile profile{server.baseUrl(), QStringLiteral("user"), QStringLiteral("pass")};
    HttpClient client;
    QElapsedTimer clock;

    // The same probe over the raw transfer tells what the machine itself costs the loop (other
    // processes, the server's thread), which no work of ours can remove.
    StallProbe rawWatch;
    rawWatch.start();
    clock.start();
    const auto raw = run(rawTransfer(client, QUrl(server.baseUrl() + QStringLiteral("/xmltv.php"))));
    const double rawMs = double(clock.nsecsElapsed()) / 1e6;
    const double rawStallMs = rawWatch.stopMs();
    if (!raw.ok() || *raw.value != doc.size())
        std::printf("  raw transfer failed\n");

    GuideService guide(profile, *env.store);
    StallProbe watch;
    // Taken after the document, the server and the raw transfer are in memory, so their resident
    // size is subtracted from both figures below. The peak is reset only after this reading and
    // before the refresh begins.
    const qint64 rssBefore = statusKiB("VmRSS:");
    resetPeak();
    watch.start();
    clock.restart();
    const auto refreshed = run(guide.refreshFromXmltv());
    const double guideMs = double(clock.nsecsElapsed()) / 1e6;
    const double stallMs = watch.stopMs();
    // The kernel counts in KiB: 600,000 before and a peak of 702,400 give a growth of 100 MiB.
    const double peakMiB = double(statusKiB("VmHWM:") - rssBefore) / 1024;
    const double keptMiB = double(statusKiB("VmRSS:") - rssBefore) / 1024;
    // Both an error and a result of false count as failure, and the memory and ratio figures are
    // then not printed.
    if (!refreshed.ok() || !*refreshed.value) {
        std::printf("%s: the guide refresh failed\n", name);
        return;
    }
    qint64 programmes = 0;
    const qint64 storedBytes = guide.storedGuideBytes(&programmes);
    const double storedMiB = double(storedBytes) / 1048576;
    std::printf("%s: %.1f MB XMLTV, %lld programmes\n", name, double(doc.size()) / 1e6,
                static_cast<long long>(programmes));
    std::printf("  raw transfer         %9.1f ms\n", rawMs);
    std::printf("  into the guide store %9.1f ms   ratio %.2f (goal <= %s)\n", guideMs, guideMs / rawMs,
                paced ? "1.05" : "6");
    std::printf("  stored guide         %9.1f MiB by its own count, %.1f MiB resident after\n", storedMiB, keptMiB);
    // The goal concerns the working memory on top of the result: a peak growth of 100 MiB with 85
    // MiB stored leaves 15.
    std::printf("  peak growth          %9.1f MiB  over the stored guide %.1f MiB (goal <= 20)\n", peakMiB,
                peakMiB - storedMiB);
    std::printf("  longest event-loop stretch %.1f ms (goal <= 16); %.1f ms during the raw transfer alone\n", stallMs,
                rawStallMs);

    // What a page of channel cards asks when it opens: now and next of 40 channels, from memory.
    QList<IptvItem> cards;
    for (int c = 0; c < 40; ++c) {
        IptvItem item{QString::number(c + 1), QStringLiteral("Channel")};
        // The step of 37 spreads the cards over the guide instead of taking neighbours: ch0, ch37,
        // up to ch1443 for the last. That stays below 2000, so no channel is asked for twice.
        item.epgChannelId = QStringLiteral("ch%1.example").arg(c * 37 % kChannels);
        cards.append(item);
    }
    clock.restart();
    int shown = 0;
    for (const IptvItem &card : std::as_const(cards))
        shown += guide.nowAndNext(card).now ? 1 : 0;
    std::printf("  now and next of 40 cards %.3f ms, %d with a programme on now (goal: within one frame, 16 ms)\n",
                double(clock.nsecsElapsed()) / 1e6, shown);
}

} // namespace

// Usage: guide_refresh_bench [megabytes, default 200] [readers|loopback|paced]. Without a part
// named, each part runs in a process of its own, so that memory one part freed does not hide the
// next part's peak.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray megabytes = argc > 1 ? QByteArray(argv[1]) : QByteArray("200");
    const QByteArray part = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (part.isEmpty()) {
        for (const char *each : {"readers", "loopback", "paced"}) {
            QProcess child;
            // The child writes straight to this process's output, so the figures of all parts
            // appear in one run.
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(megabytes), QString::fromLatin1(each)});
            // A limit of -1 waits without end; the default of 30 seconds could cut off a large
            // run. Waiting also keeps the parts from running side by side and disturbing each
            // other's times.
            child.waitForFinished(-1);
        }
        return 0;
    }
    // Megabytes are decimal here, so "200" asks for 200,000,000 bytes. Text that is not a number
    // converts to 0 and gives a guide without programmes.
    const QByteArray doc = xmltvDocument(megabytes.toLongLong() * 1000 * 1000);
    if (part == "readers")
        compareReaders(doc);
    else
        report(part == "paced" ? "paced 25 MB/s" : "loopback", doc, part == "paced");
    std::fflush(stdout);
    return 0;
}
