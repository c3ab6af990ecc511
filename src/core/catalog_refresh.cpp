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

    QList<IptvItem> items;
    CatalogStreamScanner scanner([&items, &mapper](json::Object record) { items.append(mapper(record)); });
    // Scanning, parsing and mapping run on a thread of their own while this one keeps reading:
    // the event loop stays free and the transfer overlaps the work. Pieces are handed over in
    // a small ring of buffers, so the memory in flight stays bounded.
    struct Slot {
        QByteArray piece;
        QFuture<void> done;
    };
    std::array<Slot, kRefreshPiecesInFlight> ring;
    SerialWorker worker; // declared last: stopped before anything its jobs use goes away
    for (std::size_t next = 0;; next = (next + 1) % ring.size()) {
        Slot &slot = ring[next];
        if (slot.done.isValid()) {
            QFuture<void> previous = slot.done;
            co_await previous;
        }
        worker.rethrowFailure();
        const bool more = co_await HttpClient::readChunk(reply, m_limits.chunkGap, slot.piece, kRefreshPieceBytes);
        if (!more)
            break;
        const char *data = slot.piece.constData();
        const auto size = static_cast<std::size_t>(slot.piece.size());
        slot.done = worker.run([&scanner, data, size] { scanner.feed(data, size); });
    }
    QFuture<void> last = worker.run([&scanner] { scanner.finish(); });
    co_await last;
    worker.rethrowFailure();
    co_return items;
}

} // namespace tiravond
