// Writes and reads back a protected catalog of generated movie items, in both stored forms (the
// catalog text file and the stored compact catalog a refresh writes), and compares each read
// with the decryption alone plus a plain simdjson parse of the same catalog as text. Prints
// figures and ratios only (medians of kRepeats runs), by the wall clock and by the thread's CPU
// time (steadier where other work shares the machine).
//
// Goals: protected read <= 1.2 x (decryption alone + plain parse); the read catalog holds
// <= 250 bytes per item (heap in use, mapped blocks included).

#include "core/catalog_file.h"
#include "core/platform/app_dirs.h"
#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include "stall_probe.h"

#include <malloc.h>
#include <time.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tiravond;

namespace {
constexpr int kRepeats = 5;

QList<IptvItem> generateMovies(int count)
{
    QList<IptvItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        IptvItem item;
        item.id = QString::number(100000 + i);
        item.name = QStringLiteral("Generated Movie Title %1 (20%2)").arg(i).arg(10 + i % 15);
        item.kind = MediaKind::movie;
        item.streamUrl = QStringLiteral("http://provider.example.test:8080/movie/customer_name/s3cretPass/%1.mkv").arg(100000 + i);
        item.logoUrl = QStringLiteral("https://images.example.test/t/p/w600_and_h900/%1abcdefghijk.jpg").arg(i);
        item.group = QStringLiteral("EN | Action %1").arg(i % 40);
        item.rating = QString::number(5.0 + (i % 50) / 10.0, 'f', 1);
        items.append(std::move(item));
    }
    return items;
}

// Channels as a provider sends them: addresses on the provider's pattern, a guide id each.
QList<IptvItem> generateChannels(int count)
{
    QList<IptvItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        IptvItem item;
        item.id = QString::number(100000 + i);
        item.name = QStringLiteral("UK: Channel %1 HD").arg(i);
        item.kind = MediaKind::live;
        item.streamUrl =
            QStringLiteral("http://provider.example.test:8080/live/customer_name/s3cretPass/%1.ts").arg(100000 + i);
        item.logoUrl = QStringLiteral("http://logos.example.test/channels/%1.png").arg(i);
        item.group = QStringLiteral("UK | News %1").arg(i % 40);
        item.epgChannelId = QStringLiteral("channel%1.uk").arg(i);
        item.archiveDays = i % 3 == 0 ? 7 : 0;
        items.append(std::move(item));
    }
    return items;
}

// The time this thread has run: unlike the clock on the wall, not stretched by other processes
// on a busy machine.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
    double wallMs;
    double cpuMs;
};

// Medians of kRepeats; what the work returns is freed outside the timed part.
template<typename Work>
Timing medianMs(Work work)
{
    std::vector<double> walls, cpus;
    for (int r = 0; r < kRepeats; ++r) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        [[maybe_unused]] auto result = work();
        walls.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpus.push_back(threadCpuMs() - cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// Bytes in use over every malloc arena, mmapped blocks included (mallinfo2 leaves those out,
// and a large list is one): the arenas' system memory less their free chunks, plus mmapped blocks.
size_t heapInUse()
{
    malloc_trim(0);
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return 0;
    malloc_info(0, out);
    std::fclose(out);
    const QByteArray xml(text, static_cast<qsizetype>(size));
    std::free(text);
    // The summary after the last heap: <total type="fast|rest|mmap" .../> and <system type="current" .../>.
    const qsizetype summary = xml.lastIndexOf("</heap>");
    auto total = [&](const char *tag) -> long long {
        const qsizetype at = xml.indexOf(tag, summary);
        if (at < 0)
            return 0;
        const qsizetype from = xml.indexOf("size=\"", at) + 6;
        return xml.mid(from, xml.indexOf('"', from) - from).toLongLong();
    };
    return static_cast<size_t>(total("<system type=\"current\"") - total("<total type=\"fast\"")
                               - total("<total type=\"rest\"") + total("<total type=\"mmap\""));
}

void runSize(SecureProfileStore &store, DataProtection &protection, int count)
{
    const QString textPath = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie);
    const QString imagePath = SecureProfileStorePrivate::_sectionImageFile(MediaKind::movie);
    const QList<IptvItem> items = generateMovies(count);
    const CatalogPtr catalog = CompactCatalog::fromItems(MediaKind::movie, items);
    auto timedMs = [](auto work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    };
    auto read = [&] {
        CatalogPtr read = QCoro::waitFor(store.readCatalogSection(MediaKind::movie));
        if (int(read->size()) != count)
            std::fprintf(stderr, "read %u items, expected %d\n", read->size(), count);
        return read;
    };

    // The catalog text file (what the item form saves, and what earlier versions wrote).
    const double textWriteMs = timedMs([&] { QCoro::waitFor(store.saveCatalogSection(MediaKind::movie, items)); });
    const qint64 textFileSize = QFileInfo(textPath).size();
    const Timing textReadMs = medianMs(read);

    // That text: decrypted alone, and parsed alone (in memory, no items).
    QFile sealed(textPath);
    sealed.open(QIODevice::ReadOnly);
    const QByteArray content = sealed.readAll();
    sealed.close();
    const SecretKey key = QCoro::waitFor(protection.fileKey());
    const QByteArray text = catalog_file::catalogText(content, key);
    const Timing decryptMs = medianMs([&] { return catalog_file::catalogText(content, key); });
    simdjson::dom::parser parser;
    const Timing parseMs = medianMs([&] {
        simdjson::dom::element root;
        if (parser.parse(text.constData(), static_cast<size_t>(text.size()), false).get(root))
            std::fprintf(stderr, "parse failed\n");
        return root;
    });

    // The stored compact catalog (what a refresh saves).
    const double imageWriteMs = timedMs([&] { QCoro::waitFor(store.saveCatalogSection(MediaKind::movie, catalog)); });
    const qint64 imageFileSize = QFileInfo(imagePath).size();
    const Timing imageReadMs = medianMs(read);

    // The longest the event loop waits while a read runs.
    StallProbe probe;
    probe.start();
    CatalogPtr probed = read();
    const double readStallMs = probe.stopMs(); // before the catalog is freed
    probed.reset();

    // Memory held by the catalog of a read.
    const size_t before = heapInUse();
    CatalogPtr held = read();
    const size_t after = heapInUse();
    const double perItem = static_cast<double>(after - before) / static_cast<double>(held->size());
    const double ownCount = static_cast<double>(held->memoryBytes()) / static_cast<double>(held->size());
    QElapsedTimer freeTimer;
    freeTimer.start();
    held.reset();
    const double freeMs = static_cast<double>(freeTimer.nsecsElapsed()) / 1e6;

    const double baseWall = decryptMs.wallMs + parseMs.wallMs;
    const double baseCpu = decryptMs.cpuMs + parseMs.cpuMs;
    std::printf("%d movie items, catalog text %.1f MB (protected file %.1f MB), stored compact catalog %.1f MB "
                "(medians of %d runs)\n",
                count, static_cast<double>(text.size()) / 1e6, static_cast<double>(textFileSize) / 1e6,
                static_cast<double>(imageFileSize) / 1e6, kRepeats);
    std::printf("  write: catalog text %.1f ms, stored compact catalog %.1f ms\n", textWriteMs, imageWriteMs);
    std::printf("  decryption alone                 %8.1f ms wall, %8.1f ms CPU\n", decryptMs.wallMs, decryptMs.cpuMs);
    std::printf("  plain simdjson parse of the text %8.1f ms wall, %8.1f ms CPU\n", parseMs.wallMs, parseMs.cpuMs);
    std::printf("  catalog text file, file to catalog     %8.1f ms wall, %8.1f ms CPU\n", textReadMs.wallMs,
                textReadMs.cpuMs);
    std::printf("  stored compact catalog, file to catalog %7.1f ms wall, %8.1f ms CPU\n", imageReadMs.wallMs,
                imageReadMs.cpuMs);
    std::printf("  ratio catalog text read / (decryption + parse)     %5.2f wall, %5.2f CPU (goal <= 1.20)\n",
                textReadMs.wallMs / baseWall, textReadMs.cpuMs / baseCpu);
    std::printf("  ratio protected read (stored compact catalog, as the application saves it) / (decryption + "
                "parse of the same catalog as text)  %5.2f wall, %5.2f CPU (goal <= 1.20)\n",
                imageReadMs.wallMs / baseWall, imageReadMs.cpuMs / baseCpu);
    std::printf("  longest event-loop stall in the protected read %.1f ms\n", readStallMs);
    std::printf("  memory per item                  %8.0f bytes (goal <= 250; %.0f by the catalog's own count); "
                "freeing it %.1f ms\n",
                perItem, ownCount, freeMs);
}

// The protected read of a channel section beside the movie one: the same count should take about
// the same time.
void runChannels(SecureProfileStore &store, int count)
{
    QCoro::waitFor(
        store.saveCatalogSection(MediaKind::live, CompactCatalog::fromItems(MediaKind::live, generateChannels(count))));
    const Timing readMs = medianMs([&] { return QCoro::waitFor(store.readCatalogSection(MediaKind::live)); });
    std::printf("%d channels: protected read, file to catalog %8.1f ms wall, %8.1f ms CPU\n", count, readMs.wallMs,
                readMs.cpuMs);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    AppDirs::setOverrideForTests(dir.path() + QStringLiteral("/support"), dir.path() + QStringLiteral("/documents"));
    DataProtection::Options options;
    options.directory = AppDirs::supportDir();
    options.forcedBackend = DataProtection::Backend::KeyFile;
    auto protection = std::make_shared<DataProtection>(options);
    SecureProfileStore store(std::make_shared<KeyValueStore>(protection));
    for (int count : {100000, 250000})
        runSize(store, *protection, count);
    runChannels(store, 250000);
    return 0;
}
