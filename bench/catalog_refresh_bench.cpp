// Movie refresh against the loopback server, next to a raw transfer of the same bytes
// through the same HTTP client. Prints times (medians of kRuns), their ratio, the memory the
// catalog keeps, the refresh's peak memory over it, and the longest stretch of event-loop work.
// Figures only: nothing here fails.
//
// Goals: ratio <= 2.5 unpaced, <= 1.02 with the body paced at 25 MB/s; peak <= catalog + 20 MB;
// no stretch of work above 20 ms.

#include "core/catalog_stream.h"
#include "core/iptv_repository.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"

#include "support/test_http_server.h"
#include "support/test_util.h"

#include "stall_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// An odd number of runs gives a true middle value: with five, median() picks index 2 of the sorted
// times.
constexpr int kRuns = 5;
// At about 460 bytes a record, 100,000 records make some 46 MB, so a paced transfer is about 176
// chunks and spends near 1.8 s in pauses alone.
constexpr qint64 kPacedChunk = 256 * 1024;
constexpr int kPacedPauseMs = 10; // 256 KiB every 10 ms: about 25 MB/s

// About 460 bytes a record, with non-ASCII titles and escaped quotes, as providers send them.
QByteArray movieBody(int count)
{
    // Three backslashes and a quote in this source leave \" in the body, an escape the JSON parser
    // has to undo. A hex escape takes in every hex digit that follows it, so text placed right
    // after one must not begin with 0-9 or a-f.
    static const char *const titles[] = {"The \\\"Last\\\" Train to Caf\xC3\xA9 Noir", "\xD9\x81\xD9\x8A\xD9\x84\xD9\x85 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF",
                                         "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80 \xE0\xA4\xAB\xE0\xA4\xBF\xE0\xA4\xB2\xE0\xA5\x8D\xE0\xA4\xAE",
                                         "Big City Nights (2023) [4K]"};
    QByteArray body;
    // An estimate that spares regrowing the buffer while appending; the 2 is for the brackets.
    // Longer records would still fit, at the cost of a reallocation.
    body.reserve(qsizetype(count) * 470 + 2);
    body += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        // Six digits for both counts used here, so "added" below is a ten-digit number: record 0
        // gives 1700100000.
        const QByteArray n = QByteArray::number(100000 + i);
        // Name and title come from neighbouring entries, and the category repeats every 40
        // records: record 45 has num 46, stream_id 100045, titles[1] as its name, titles[2] as its
        // title and category 5.
        body += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"" + titles[i % 4] + " " + n
            + "\",\"title\":\"" + titles[(i + 1) % 4] + "\",\"year\":\"2023\",\"stream_type\":\"movie\",\"stream_id\":" + n
            + ",\"stream_icon\":\"https://image.tmdb.example/t/p/w600_and_h900_bestv2/a1B2c3D4e5F6g7H8" + n
            + ".jpg\",\"rating\":\"7.3\",\"rating_5based\":3.65,\"added\":\"1700" + n
            + "\",\"is_adult\":0,\"category_id\":\"" + QByteArray::number(i % 40) + "\",\"category_ids\":["
            + QByteArray::number(i % 40) + "],\"container_extension\":\"mkv\",\"custom_sid\":null,\"direct_source\":\"\"}";
    }
    body += ']';
    return body;
}

QByteArray categoriesBody()
{
    QByteArray body = "[";
    // The ids 0 to 39 must cover the i % 40 of movieBody(), or some movies would name a category
    // that is not in this list.
    for (int i = 0; i < 40; ++i)
        body += (i ? "," : "") + QByteArray("{\"category_id\":\"") + QByteArray::number(i)
            + "\",\"category_name\":\"EN | Category " + QByteArray::number(i) + "\",\"parent_id\":0}";
    return body + "]";
}

// Takes the first number after the field's name: "VmRSS:   1234 kB" gives 1234. Returns -1 when
// the file does not open or has no such field.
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

// Writing 5 here makes the kernel set VmHWM back to the present resident size, so the next reading
// covers only the work since. Where the file cannot be opened, the peak still counts everything
// the process did before.
void resetPeak()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

// The longest time the event loop could not fire a 1 ms timer, i.e. the longest stretch of work.

QCoro::Task<qint64> rawTransfer(HttpClient &client, QUrl url)
{
    // The handle owns the reply for the whole loop, while readChunk() borrows the bare pointer.
    const ReplyHandle reply = co_await client.openStream(url, Millis(60000));
    qint64 total = 0;
    // Each chunk is dropped once counted, so the baseline never gathers the body in memory. An
    // empty result ends the loop.
    while (const auto chunk = co_await HttpClient::readChunk(reply.get(), Millis(60000)))
        total += chunk->size();
    co_return total;
}

// Sorts its own copy, so the caller's order of runs is kept. An even count gives the upper of the
// two middle values, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    double rawMs = 0;
    double refreshMs = 0;
    // The median of each run's own ratio, not refreshMs / rawMs. Raw times 100, 200, 300 with
    // refreshes 200, 200, 900 give ratios 2, 1, 3 and so 2, where the two medians would give 1.
    double ratio = 0;
    double catalogBytes = 0;
    // The memory peaks, itemsMiB and stallMs are the largest of the runs; items and catalogBytes
    // come from the last successful refresh.
    double rawPeakMiB = 0;
    double refreshPeakMiB = 0;
    double itemsMiB = 0;
    double stallMs = 0;
    qsizetype items = 0;
};

Figures measure(const QByteArray &body, bool paced)
{
    TestHttpServer server;
    TestReply items = TestReply::json(body);
    if (paced) {
        items.chunkSize = kPacedChunk;
        items.chunkPauseMs = kPacedPauseMs;
    }
    // One path serves both requests, told apart by the action in the query. The movie reply is
    // captured by reference, so it has to live as long as requests are served; its pacing applies
    // to the raw transfer and the refresh alike, while the categories are sent unpaced.
    server.route(QStringLiteral("/player_api.php"), [&items](const RecordedRequest &request) {
        if (request.target.contains("action=get_vod_categories"))
            return TestReply::json(categoriesBody());
        return items;
    });
    const IptvProfile profile{server.baseUrl(), QStringLiteral("user"), QStringLiteral("pass")};
    const QUrl itemsUrl = _endpoint(profile, QStringLiteral("get_vod_streams"));

    Figures figures;
    std::vector<double> raws, refreshes, ratios;
    NetworkIptvRepository repository;
    StallProbe watch;
    // Raw transfer and refresh alternate, so each ratio compares two neighbouring measurements
    // under much the same machine load.
    for (int attempt = 0; attempt < kRuns; ++attempt) {
        const qint64 rssBeforeRaw = statusKiB("VmRSS:");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const auto raw = tiravond::test::run(rawTransfer(repository.httpClient(), itemsUrl));
        raws.push_back(double(clock.nsecsElapsed()) / 1e6);
        figures.rawPeakMiB = std::max(figures.rawPeakMiB, double(statusKiB("VmHWM:") - rssBeforeRaw) / 1024);
        if (!raw.ok() || *raw.value != body.size())
            std::printf("  raw transfer failed: %s\n", qPrintable(describe(raw.error)));

        // A new baseline, taken after the raw transfer, so memory that transfer left resident is
        // not charged to the refresh.
        const qint64 rssBefore = statusKiB("VmRSS:");
        resetPeak();
        watch.start();
        clock.restart();
        auto outcome = tiravond::test::run(repository.refreshMovies(profile));
        refreshes.push_back(double(clock.nsecsElapsed()) / 1e6);
        ratios.push_back(refreshes.back() / raws.back());
        figures.stallMs = std::max(figures.stallMs, watch.stopMs());
        if (!outcome.ok()) {
            std::printf("  refresh failed: %s\n", qPrintable(describe(outcome.error)));
            // Leaves before the medians are taken, so the times and the ratio stay 0 in the
            // report.
            return figures;
        }
        const qint64 peak = statusKiB("VmHWM:");
        // Read while outcome still holds the catalog, which is what makes the growth over
        // rssBefore the catalog's share. From 102400 KiB before, a peak of 163840 KiB is 60 MiB.
        const qint64 rssWithItems = statusKiB("VmRSS:");
        figures.refreshPeakMiB = std::max(figures.refreshPeakMiB, double(peak - rssBefore) / 1024);
        figures.itemsMiB = std::max(figures.itemsMiB, double(rssWithItems - rssBefore) / 1024);
        figures.items = (*outcome.value)->size();
        figures.catalogBytes = double((*outcome.value)->memoryBytes());
    }
    figures.rawMs = median(raws);
    figures.refreshMs = median(refreshes);
    figures.ratio = median(ratios);
    return figures;
}

// The longest time spent on one piece (scan, parse, map), measured without the network; the
// whole body's time goes to totalMs when given.
double longestPieceMs(const QByteArray &body, qsizetype pieceSize, double *totalMs = nullptr)
{
    // Nothing here connects to this address; the profile only goes to the row mapper.
    const IptvProfile profile{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("user"), QStringLiteral("pass")};
    const CategoryMap categories;
    // Sized as the refresh sizes it for a body of announced length.
    CatalogItemsAssembler assembler(
        MediaKind::movie, _rowMapper(MediaKind::movie, profile, categories),
        {body.size(), NetworkIptvRepository::kRefreshSizingRecords, NetworkIptvRepository::kRefreshMostReserved},
        NetworkIptvRepository::kRefreshBusyMs);
    double longest = 0;
    double total = 0;
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        // The piece is copied before the clock starts, so only feed() is timed. mid() shortens the
        // last piece: 1,000,000 bytes in pieces of 262,144 end with one of 213,568.
        const QByteArray piece = body.mid(at, pieceSize);
        QElapsedTimer clock;
        clock.start();
        assembler.feed(piece.constData(), std::size_t(piece.size()));
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        total += double(clock.nsecsElapsed()) / 1e6;
    }
    // Runs after the last clock reading, so its time is in neither figure.
    assembler.finish();
    if (totalMs)
        *totalMs = total;
    return longest;
}

void report(const char *name, const QByteArray &body, bool paced)
{
    const Figures f = measure(body, paced);
    std::printf("%s: %lld items, %.1f MB body\n", name, static_cast<long long>(f.items), double(body.size()) / 1e6);
    std::printf("  raw transfer     %9.1f ms (median of %d)\n", f.rawMs, kRuns);
    std::printf("  refreshMovies    %9.1f ms   ratio %.2f (median of %d runs' ratios; goal <= %s)\n", f.refreshMs,
                f.ratio, kRuns, paced ? "1.02" : "2.5");
    // The lower bound of 1 avoids dividing by zero when the first refresh failed and no items were
    // counted.
    std::printf("  catalog retained %9.1f MiB resident, %.0f bytes per item by its own count\n", f.itemsMiB,
                f.catalogBytes / double(std::max<qsizetype>(f.items, 1)));
    std::printf("  refresh peak     %9.1f MiB  over items %.1f MiB (goal <= 20); raw transfer's own peak %.1f MiB\n",
                f.refreshPeakMiB, f.refreshPeakMiB - f.itemsMiB, f.rawPeakMiB);
    std::printf("  longest loop stall during refresh %.1f ms (in-process server included; goal <= 20)\n", f.stallMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const int count : {100000, 250000}) {
        // The same bytes serve the loopback, piecewise and paced measurements, so their figures
        // can be set side by side.
        const QByteArray body = movieBody(count);
        const QByteArray name = QByteArray::number(count / 1000) + "k movies";
        // The joined name is a temporary that lives until report() returns, long enough for the
        // bare pointer it is passed as.
        report(name + " (loopback)", body, false);
        std::printf("  longest single 512 KiB piece (scan + parse + map) %.1f ms\n",
                    longestPieceMs(body, HttpClient::kReadBufferSize));
        std::vector<double> totals(kRuns);
        double longest = 0;
        // Each pass feeds the whole body to a new assembler and fills one total; the longest piece
        // is kept over all passes, while the totals are reduced to their median.
        for (double &total : totals)
            longest = std::max(longest, longestPieceMs(body, NetworkIptvRepository::kRefreshPieceBytes, &total));
        std::printf("  longest single %lld KiB piece, as the refresh feeds them, %.1f ms\n",
                    static_cast<long long>(NetworkIptvRepository::kRefreshPieceBytes / 1024), longest);
        std::printf("  scan + parse + map of the whole body without the network %.1f ms (median of %d)\n",
                    median(totals), kRuns);
        report(name + " (paced 25 MB/s)", body, true);
    }
    return 0;
}
