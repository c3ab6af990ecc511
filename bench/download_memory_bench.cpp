// Downloads a large generated body from the loopback server into the offline directory and
// prints the process's peak resident memory before and after, and their ratio.
//
// Goal: memory stays flat: the peak grows by a few megabytes (read buffer, server pieces),
// never by anything near the body's size. Usage: download_memory_bench [megabytes, default 500]

#include "core/downloads/download_transfer_p.h"
#include "core/platform/app_dirs.h"
#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store.h"

#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>
#include <exception>

using namespace tiravond;

namespace {

// Peak resident set size in KiB (VmHWM), 0 when unknown.
qint64 peakRssKiB()
{
    // The kernel writes the line as a label, padding, a number and "kB". Cutting the six
    // characters of "VmHWM:", trimming and taking the first word leaves the number alone.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Each byte depends only on its absolute position, so a body cut into pieces of whatever size has
// the same content and never has to be held whole. Position 1 gives 2654435761 >> 13 = 324027, of
// which the low eight bits, 187, are kept.
QByteArray generated(qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(((offset + i) * 2654435761ULL) >> 13);
    return bytes;
}

QCoro::Task<int> runBench(qint64 bodySize)
{
    // Declared first, so it is destroyed last: the directory is removed only after the store and
    // the server below are gone.
    QTemporaryDir root;
    const QString support = root.path() + QStringLiteral("/support");
    const QString documents = root.path() + QStringLiteral("/documents");
    QDir().mkpath(support);
    QDir().mkpath(documents);
    AppDirs::setOverrideForTests(support, documents);
    DataProtection::Options options;
    options.directory = support;
    options.forcedBackend = DataProtection::Backend::KeyFile;
    SecureProfileStore store(std::make_shared<KeyValueStore>(std::make_shared<DataProtection>(options),
                                                             support + QStringLiteral("/store.sqlite")));

    test::TestHttpServer server;
    test::TestReply reply;
    // The server lives in this process, so its memory counts towards the same peak. Giving it a
    // function instead of a finished body keeps the body's size out of the figure.
    reply.bodySource = generated;
    reply.bodyLength = bodySize;
    reply.chunkSize = 256 * 1024;
    server.route(QStringLiteral("/movie/1.mkv"), reply);

    IptvItem item;
    item.id = QStringLiteral("1");
    item.name = QStringLiteral("Large");
    item.kind = MediaKind::movie;
    item.streamUrl = server.url(QStringLiteral("/movie/1.mkv")).toString();

    // Warm up the client, the store and the server with a small body first.
    {
        test::TestReply small = reply;
        small.bodyLength = 1024 * 1024;
        server.route(QStringLiteral("/movie/0.mkv"), small);
        IptvItem warm = item;
        warm.id = QStringLiteral("0");
        warm.streamUrl = server.url(QStringLiteral("/movie/0.mkv")).toString();
        co_await _downloadForOffline(warm, [](double) {}, [] { return true; }, store);
    }

    // VmHWM never falls by itself, so this already includes the warm-up's peak, and the growth
    // below is only what the large download adds on top.
    const qint64 before = peakRssKiB();
    qint64 progressCalls = 0;
    QElapsedTimer timer;
    timer.start();
    const IptvItem offline = co_await _downloadForOffline(
        item, [&progressCalls](double) { ++progressCalls; }, [] { return true; }, store);
    const qint64 elapsed = timer.elapsed();
    const qint64 after = peakRssKiB();
    // A result that is not a file URL gives an empty path and a size of 0, which is then reported
    // as the wrong size.
    const qint64 written = QFileInfo(QUrl(*offline.streamUrl).toLocalFile()).size();

    std::printf("body                 %lld MiB (file %lld bytes, %s)\n", bodySize >> 20, written,
                written == bodySize ? "complete" : "WRONG SIZE");
    std::printf("time                 %lld ms (%.0f MiB/s), %lld progress calls\n", elapsed,
                elapsed > 0 ? double(bodySize >> 20) * 1000.0 / double(elapsed) : 0.0, progressCalls);
    std::printf("peak RSS before      %lld KiB\n", before);
    std::printf("peak RSS after       %lld KiB\n", after);
    // The growth is in KiB and the body in bytes, hence the factor 1024: 5120 KiB over a 500 MiB
    // body is 1.00 %.
    std::printf("growth               %lld KiB (%.2f %% of the body)\n", after - before,
                100.0 * double((after - before) * 1024) / double(bodySize));
    std::printf("ratio after/before   %.3f\n", before > 0 ? double(after) / double(before) : 0.0);
    AppDirs::setOverrideForTests(QString(), QString());
    // Only the file's size decides the exit code; the memory figures are printed for the reader to
    // judge.
    co_return written == bodySize ? 0 : 1;
}

// An exception from the download is rethrown at the co_await, so that has to stay inside the try.
// It ends as exit code 2, apart from the 1 of a wrong size.
QCoro::Task<int> guarded(qint64 bodySize)
{
    try {
        co_return co_await runBench(bodySize);
    } catch (const std::exception &e) {
        std::printf("failed: %s\n", e.what());
        co_return 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, which the qMax below raises to 1 MiB, so the body
    // is never empty and the percentage never divides by zero.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 500;
    return QCoro::waitFor(guarded(qMax<qint64>(1, megabytes) * 1024 * 1024));
}
