// Section refresh: the category list read whole, then the item list streamed object by object.

#include "iptv_repository.h"

#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"

#include <QNetworkReply>

#include <simdjson.h>

#include <QCoroTimer>

#include <chrono>

namespace tiravond {

struct NetworkIptvRepository::Section {
    QString categoriesAction;
    QString itemsAction;
    QString label;
    QString emptyMessage;
    MediaKind kind;
};

QCoro::Task<CatalogPtr> NetworkIptvRepository::refreshSection(IptvProfile profile, const Section &section)
{
    const QUrl categoriesUrl = _endpoint(profile, section.categoriesAction);
    const HttpResponse categoriesResponse = co_await m_client->get(categoriesUrl, m_limits.categories);
    _validateRefreshResponses({categoriesResponse}, section.label);
    const CategoryMap categories = _categoryMap(categoriesResponse);

    // Named locals, not temporaries, around co_await: g++ 12 mishandles temporaries with
    // destructors in a co_await expression (a captured copy was destroyed twice).
    RowMapper mapper = _rowMapper(section.kind, profile, categories);
    const QUrl itemsUrl = _endpoint(profile, section.itemsAction);
    CatalogPtr items = co_await _streamObjectCatalog(itemsUrl, section.label, section.kind, std::move(mapper));
    if (items->empty())
        throw IptvNetworkException(section.emptyMessage);
    co_return items;
}

QCoro::Task<CatalogPtr> NetworkIptvRepository::refreshLive(IptvProfile profile)
{
    static const Section live{QStringLiteral("get_live_categories"), QStringLiteral("get_live_streams"),
                              QStringLiteral("Live TV"), QStringLiteral("Live refresh was empty"), MediaKind::live};
    co_return co_await refreshSection(std::move(profile), live);
}

QCoro::Task<CatalogPtr> NetworkIptvRepository::refreshMovies(IptvProfile profile)
{
    static const Section movies{QStringLiteral("get_vod_categories"), QStringLiteral("get_vod_streams"),
                                QStringLiteral("Movies"), QStringLiteral("Movies refresh was empty"), MediaKind::movie};
    co_return co_await refreshSection(std::move(profile), movies);
}

QCoro::Task<CatalogPtr> NetworkIptvRepository::refreshSeries(IptvProfile profile)
{
    static const Section series{QStringLiteral("get_series_categories"), QStringLiteral("get_series"),
                                QStringLiteral("Series"), QStringLiteral("Series refresh was empty"),
                                MediaKind::series};
    co_return co_await refreshSection(std::move(profile), series);
}

QCoro::Task<CatalogPtr> NetworkIptvRepository::_streamVodCatalog(IptvProfile profile, CategoryMap categories)
{
    RowMapper mapper = _rowMapper(MediaKind::movie, profile, categories);
    const QUrl url = _endpoint(profile, QStringLiteral("get_vod_streams"));
    const QString label = QStringLiteral("Movies");
    CatalogPtr items = co_await _streamObjectCatalog(url, label, MediaKind::movie, std::move(mapper));
    co_return items;
}

QCoro::Task<CatalogPtr> NetworkIptvRepository::_streamObjectCatalog(QUrl url, QString label, MediaKind kind,
                                                                    RowMapper mapper)
{
    const ReplyHandle opened = co_await m_client->openStream(url, m_limits.itemsHead);
    QNetworkReply *reply = opened.get();

    const int status = HttpClient::statusOf(reply);
    if (status < 200 || status > 299)
        throw IptvNetworkException(label + QStringLiteral(" refresh returned ") + QString::number(status));

    // With the body's length announced, the first records tell how many will come: the rows are
    // sized once instead of doubling, each doubling a copy of every row so far in one piece.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    CatalogItemsAssembler assembler(kind, std::move(mapper), {announced, kRefreshSizingRecords, kRefreshMostReserved},
                                    kRefreshBusyMs);
    // One buffer for the whole body, read in small pieces; once the pieces mapped back to back
    // have taken a while, the event loop gets a turn even when more of the body is waiting.
    // Room behind the piece lets whole records be parsed where they lie, without a copy.
    QByteArray piece;
    piece.reserve(kRefreshPieceBytes + 1 + qsizetype(simdjson::SIMDJSON_PADDING));
    for (;;) {
        const bool waits = reply->bytesAvailable() == 0;
        const bool more = co_await HttpClient::readChunk(reply, m_limits.chunkGap, piece, kRefreshPieceBytes);
        if (!more)
            break;
        if (waits)
            assembler.restartBusy();
        assembler.feed(piece.data(), static_cast<std::size_t>(piece.size()),
                       static_cast<std::size_t>(piece.size() + piece.data_ptr().freeSpaceAtEnd()));
        if (reply->bytesAvailable() > 0 && assembler.turnDue()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            assembler.restartBusy();
        }
    }
    assembler.finish();
    co_return assembler.take();
}

} // namespace tiravond
