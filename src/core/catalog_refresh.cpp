// Section refresh: the category list read whole, then the item list streamed object by object.

#include "iptv_repository.h"

#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/serial_worker.h"

#include <QFuture>
#include <QNetworkReply>

#include <QCoroFuture>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include <simdjson.h>

namespace tiravond {

struct NetworkIptvRepository::Section {
    QString categoriesAction;
    QString itemsAction;
    QString label;
    QString emptyMessage;
    std::function<IptvItem(json::Object, const IptvProfile &, const CategoryMap &)> mapper;
};

namespace {

// Ends the body subscription whichever way the download ends; deletion is deferred because
// the reply may be in the middle of emitting the signal that resumed us.
struct ReplyRelease {
    QNetworkReply *reply;
    ~ReplyRelease()
    {
        reply->abort();
        reply->deleteLater();
    }
};

} // namespace

QCoro::Task<QList<IptvItem>> NetworkIptvRepository::refreshSection(IptvProfile profile, const Section &section)
{
    const QUrl categoriesUrl = _endpoint(profile, section.categoriesAction);
    const HttpResponse categoriesResponse = co_await m_client->get(categoriesUrl, m_limits.categories);
    _validateRefreshResponses({categoriesResponse}, section.label);
    const CategoryMap categories = _categoryMap(categoriesResponse);

    // Named locals, not temporaries, around co_await: g++ 12 mishandles temporaries with
    // destructors in a co_await expression (a captured copy was destroyed twice).
    const auto &mapper = section.mapper;
    ItemMapper bound = [&mapper, &profile, &categories](json::Object record) {
        return mapper(record, profile, categories);
    };
    const QUrl itemsUrl = _endpoint(profile, section.itemsAction);
    QList<IptvItem> items = co_await _streamObjectCatalog(itemsUrl, section.label, std::move(bound));
    if (items.isEmpty())
        throw IptvNetworkException(section.emptyMessage);
    co_return items;
}

QCoro::Task<QList<IptvItem>> NetworkIptvRepository::refreshLive(IptvProfile profile)
{
    static const Section live{QStringLiteral("get_live_categories"), QStringLiteral("get_live_streams"),
                              QStringLiteral("Live TV"), QStringLiteral("Live refresh was empty"), &_liveItem};
    co_return co_await refreshSection(std::move(profile), live);
}

QCoro::Task<QList<IptvItem>> NetworkIptvRepository::refreshMovies(IptvProfile profile)
{
    static const Section movies{QStringLiteral("get_vod_categories"), QStringLiteral("get_vod_streams"),
                                QStringLiteral("Movies"), QStringLiteral("Movies refresh was empty"), &_vodItem};
    co_return co_await refreshSection(std::move(profile), movies);
}

QCoro::Task<QList<IptvItem>> NetworkIptvRepository::refreshSeries(IptvProfile profile)
{
    static const Section series{
        QStringLiteral("get_series_categories"), QStringLiteral("get_series"), QStringLiteral("Series"),
        QStringLiteral("Series refresh was empty"),
        [](json::Object record, const IptvProfile &, const CategoryMap &categories) {
            return _seriesItem(record, categories);
        }};
    co_return co_await refreshSection(std::move(profile), series);
}

QCoro::Task<QList<IptvItem>> NetworkIptvRepository::_streamVodCatalog(IptvProfile profile, CategoryMap categories)
{
    ItemMapper mapper = [&profile, &categories](json::Object record) { return _vodItem(record, profile, categories); };
    const QUrl url = _endpoint(profile, QStringLiteral("get_vod_streams"));
    const QString label = QStringLiteral("Movies");
    QList<IptvItem> items = co_await _streamObjectCatalog(url, label, std::move(mapper));
    co_return items;
}

QCoro::Task<QList<IptvItem>> NetworkIptvRepository::_streamObjectCatalog(QUrl url, QString label, ItemMapper mapper)
{
    std::unique_ptr<QNetworkReply> opened = co_await m_client->openStream(url, m_limits.itemsHead);
    const ReplyRelease release{opened.release()};
    QNetworkReply *reply = release.reply;

    const int status = HttpClient::statusOf(reply);
    if (status < 200 || status > 299)
        throw IptvNetworkException(label + QStringLiteral(" refresh returned ") + QString::number(status));

    // The scan stays here; parsing and mapping run on two threads, batch by batch in turn, so the
    // event loop stays free and the transfer overlaps the work. Results are taken back in body
    // order, which gives the items, and the first failure, that one thread would give.
    struct Mapped {
        QList<IptvItem> items;
        std::exception_ptr failure;
        QFuture<void> done;
        std::atomic<bool> ready{false}; // set last by the mapping thread: what it wrote is seen
    };
    QList<IptvItem> items;
    std::vector<CatalogBatch> scanned;
    CatalogStreamScanner scanner([&scanned](CatalogBatch batch) { scanned.push_back(std::move(batch)); });
    std::exception_ptr scanFailure;
    std::deque<std::shared_ptr<Mapped>> mapping;
    std::array<simdjson::dom::parser, kRefreshMappingThreads> parsers;
    std::size_t turn = 0;
    QByteArray piece;
    piece.reserve(kRefreshPieceBytes);
    QFuture<void> collected;
    // Declared last: stopped before anything their jobs use goes away.
    SerialWorker collector;
    std::array<SerialWorker, kRefreshMappingThreads> workers;

    for (bool ended = false;;) {
        while (!mapping.empty()) {
            const std::shared_ptr<Mapped> oldest = mapping.front();
            if (!oldest->ready.load(std::memory_order_acquire)) {
                if (!ended && mapping.size() <= kRefreshBatchesInFlight)
                    break;
                QFuture<void> done = oldest->done;
                co_await done;
            }
            mapping.pop_front();
            if (oldest->failure)
                std::rethrow_exception(oldest->failure);
            // Gathered on a thread of its own too: growing a list of 250k items copies it.
            collected = collector.run([&items, oldest] { items.append(std::move(oldest->items)); });
        }
        if (ended)
            break;
        bool more = false;
        try {
            more = co_await HttpClient::readChunk(reply, m_limits.chunkGap, piece, kRefreshPieceBytes);
            if (more)
                scanner.feed(piece.constData(), static_cast<std::size_t>(piece.size()));
            else
                scanner.finish();
        } catch (...) {
            // The objects before the failure were handed over and may fail first.
            scanFailure = std::current_exception();
        }
        for (CatalogBatch &batch : scanned) {
            const std::size_t worker = turn++ % workers.size();
            auto job = std::make_shared<Mapped>();
            job->done = workers[worker].run([job, batch = std::move(batch), &parser = parsers[worker], &mapper] {
                try {
                    job->items.reserve(static_cast<qsizetype>(batch.spans.size()));
                    CatalogStreamScanner::parseBatch(parser, batch, [&job, &mapper](json::Object record) {
                        job->items.append(mapper(record));
                    });
                } catch (...) {
                    job->failure = std::current_exception();
                }
                job->ready.store(true, std::memory_order_release);
            });
            mapping.push_back(std::move(job));
        }
        scanned.clear();
        ended = scanFailure || !more;
    }
    if (scanFailure)
        std::rethrow_exception(scanFailure);
    if (collected.isValid())
        co_await collected;
    co_return items;
}

} // namespace tiravond
