// Section refresh: the category list read whole, then the item list streamed object by object.

#include "iptv_repository.h"

#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"

#include <QNetworkReply>

#include <QCoroTimer>

#include <chrono>

namespace tiravond {

struct NetworkIptvRepository::Section {
    QString categoriesAction;
    QString itemsAction;
    QString label;
    QString emptyMessage;
    std::function<IptvItem(json::Object, const IptvProfile &, const CategoryMap &)> mapper;
};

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
    const ReplyHandle opened = co_await m_client->openStream(url, m_limits.itemsHead);
    QNetworkReply *reply = opened.get();

    const int status = HttpClient::statusOf(reply);
    if (status < 200 || status > 299)
        throw IptvNetworkException(label + QStringLiteral(" refresh returned ") + QString::number(status));

    // With the body's length announced, the first records tell how many will come: the list is
    // sized once instead of doubling, each doubling a copy of every item so far in one piece.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    CatalogItemsAssembler assembler(std::move(mapper), {announced, kRefreshSizingRecords, kRefreshMostReserved},
                                    kRefreshBusyMs);
    // One buffer for the whole body, read in small pieces; once the pieces mapped back to back
    // have taken a while, the event loop gets a turn even when more of the body is waiting.
    QByteArray piece;
    piece.reserve(kRefreshPieceBytes);
    for (;;) {
        const bool waits = reply->bytesAvailable() == 0;
        const bool more = co_await HttpClient::readChunk(reply, m_limits.chunkGap, piece, kRefreshPieceBytes);
        if (!more)
            break;
        if (waits)
            assembler.restartBusy();
        assembler.feed(piece.constData(), static_cast<std::size_t>(piece.size()));
        if (reply->bytesAvailable() > 0 && assembler.turnDue()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            assembler.restartBusy();
        }
    }
    assembler.finish();
    co_return assembler.take();
}

} // namespace tiravond
