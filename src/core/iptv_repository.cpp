// Client of the provider's player API: its addresses, sign-in, the streamed section refresh and
// the information about one catalog entry. Records are mapped by core/provider_records.

#include "iptv_repository.h"

#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/subtitle_tracks_p.h"
#include "core/provider_failure.h"
#include "core/text_charset.h"
#include "core/url_util.h"

#include <QNetworkReply>
#include <QRegularExpression>

#include <simdjson.h>

#include <QCoroTimer>

#include <chrono>

namespace tiravond {

NetworkIptvRepository::NetworkIptvRepository(RepositoryLimits limits)
    : m_client(std::make_unique<HttpClient>()), m_limits(limits)
{
}

NetworkIptvRepository::~NetworkIptvRepository() = default;

void NetworkIptvRepository::close()
{
    m_client->close();
}

namespace {

// The query part is always present, which is why _endpoint() can append "&action=" without
// checking for a question mark.
QString authBase(const IptvProfile &profile)
{
    return withoutTrailingSlash(profile.serverUrl) + QStringLiteral("/player_api.php?username=")
        + queryComponent(profile.username) + QStringLiteral("&password=") + queryComponent(profile.password);
}

QUrl parsedUrl(const QString &text)
{
    // Strict mode refuses a malformed address where the tolerant mode would try to repair it.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw HttpFailure(HttpFailure::Kind::InvalidUrl, QStringLiteral("Invalid portal address"));
    return url;
}

// A whole reply read as JSON: the body decoded by its declared character set, then parsed.
// Throws FormatError for undecodable text or malformed JSON. The parser holds the result.
json::Element jsonBody(simdjson::dom::parser &parser, const HttpResponse &response)
{
    return json::parse(parser, decodeBodyText(response.body, response.contentType).toUtf8());
}

// The categories of a reply whose status was checked; a body that is not text in its character
// set names none, as malformed JSON does.
CategoryMap categoriesOf(const HttpResponse &response)
{
    QByteArray text;
    try {
        text = decodeBodyText(response.body, response.contentType).toUtf8();
    } catch (const FormatError &) {
        return {};
    }
    return _categoryMap(text);
}

} // namespace

QUrl _authEndpoint(const IptvProfile &profile)
{
    return parsedUrl(authBase(profile));
}

QUrl _endpoint(const IptvProfile &profile, const QString &action)
{
    return parsedUrl(authBase(profile) + QStringLiteral("&action=") + action);
}

std::optional<QDateTime> NetworkIptvRepository::parseExpiry(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("0"))
        return std::nullopt;
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (wholeNumber.match(text).hasMatch()) {
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // Whole numbers are epoch seconds: "1700000000" is 14 November 2023, 22:13:20 UTC,
        // returned in local time. A number too large for 64 bits falls through to the date
        // formats.
        if (ok)
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
    }
    QString iso = text.trimmed();
    // Turns "2025-01-31 12:00:00" into the ISO form with a T; the size check keeps at(10) within
    // the text.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate dateOnly = QDate::fromString(iso, Qt::ISODate);
        // A bare date counts from the start of that day in local time.
        if (dateOnly.isValid())
            parsed = dateOnly.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QCoro::Task<std::optional<QDateTime>> NetworkIptvRepository::authenticateAccount(IptvProfile profile)
{
    const AccountStatus status = co_await authenticate(std::move(profile));
    co_return status.expiry;
}

QCoro::Task<NetworkIptvRepository::AccountStatus> NetworkIptvRepository::authenticate(IptvProfile profile)
{
    HttpResponse response;
    try {
        response = co_await m_client->get(_authEndpoint(profile), m_limits.authentication);
    } catch (const HttpFailure &failure) {
        if (failure.kind() == HttpFailure::Kind::SecureConnection)
            throw SecureConnectionException();
        throw ProviderFailureException(failure.kindName(), causeOf(std::current_exception()));
    }
    // A refusal is told apart by the whole reply: a 403 is as often a firewall or an anti-bot
    // page as a refused account, and an account may be refused for its status, not its password.
    const ProviderFailure verdict =
        classifyReply(response.status, response.headers, response.body, QDateTime::currentDateTimeUtc());
    const auto refuse = [&verdict](const QString &message) {
        switch (verdict.cause) {
        case FailureCause::WrongCredentials:
            throw InvalidCredentialsException();
        case FailureCause::AccountExpired:
        case FailureCause::AccountDisabled:
            throw AccountInactiveException(verdict);
        default:
            throw ProviderFailureException(message, verdict);
        }
    };
    if (response.status < 200 || response.status > 299)
        refuse(QStringLiteral("Authentication returned %1").arg(response.status));

    const auto invalid = [&refuse] { refuse(QStringLiteral("Invalid authentication response")); };
    simdjson::dom::parser parser;
    json::Element root;
    try {
        root = json::parse(parser, response.body);
    } catch (const FormatError &) {
        invalid();
    }
    if (!json::isObject(root))
        invalid();
    const auto userInfo = json::member(json::asObject(root), "user_info");
    if (!userInfo || !json::isObject(*userInfo))
        invalid();
    const json::Object info = json::asObject(*userInfo);

    const QString auth = json::textMember(info, "auth").value_or(QString()).trimmed();
    const QString status = json::textMember(info, "status").value_or(QString()).trimmed().toLower();
    if (!status.isEmpty() && status != QLatin1String("active"))
        throw AccountInactiveException(verdict);
    if (auth == QLatin1String("0"))
        throw InvalidCredentialsException();

    AccountStatus account;
    if (const auto expiry = json::textMember(info, "exp_date"))
        account.expiry = parseExpiry(*expiry);
    // Providers that limit an account to one format say so here; anything but a list of texts
    // says nothing.
    if (const auto formats = json::member(info, "allowed_output_formats"); formats && json::isArray(*formats)) {
        for (const json::Element format : json::asArray(*formats)) {
            const QString name = json::isString(format) ? json::textOf(format).trimmed().toLower() : QString();
            if (!name.isEmpty() && !account.allowedOutputFormats.contains(name))
                account.allowedOutputFormats.append(name);
        }
    }
    // The server block is optional and may take any shape; only a time zone given as text counts.
    if (const auto server = json::member(json::asObject(root), "server_info"); server && json::isObject(*server)) {
        if (const auto zone = json::member(json::asObject(*server), "timezone"); zone && json::isString(*zone)) {
            const QString id = json::textOf(*zone).trimmed();
            if (!id.isEmpty())
                account.serverTimeZone = id;
        }
    }
    co_return account;
}

void NetworkIptvRepository::_validateRefreshResponses(const QList<HttpResponse> &responses, const QString &label)
{
    for (const HttpResponse &response : responses) {
        const ProviderFailure verdict =
            classifyReply(response.status, response.headers, response.body, QDateTime::currentDateTimeUtc());
        if (response.status < 200 || response.status > 299)
            throw ProviderFailureException(label + QStringLiteral(" refresh returned ") + QString::number(response.status),
                                           verdict);
        // An account that the provider stopped serving answers every action with its account
        // reply (or a challenge page) instead of a list: the refusal, not "no categories".
        if (verdict.cause != FailureCause::None)
            throw ProviderFailureException(label + QStringLiteral(" refresh refused"), verdict);
    }
}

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
    const CategoryMap categories = categoriesOf(categoriesResponse);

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

namespace {

// How much of a refusal's body is read to tell its cause, and how long a pause in it is awaited.
constexpr qsizetype kRefusalHeadBytes = 64 * 1024;
constexpr Millis kRefusalHeadGap{5000};

RawHeaders headersOf(const QNetworkReply *reply)
{
    RawHeaders headers;
    for (const auto &pair : reply->rawHeaderPairs())
        headers.append(std::pair<QByteArray, QByteArray>(pair.first, pair.second));
    return headers;
}

// The beginning of a reply's body after what was read already; a body that breaks off or
// stalls gives what arrived.
QCoro::Task<QByteArray> replyHead(QNetworkReply *reply, QByteArray head)
{
    try {
        QByteArray piece;
        while (head.size() < kRefusalHeadBytes
               && co_await HttpClient::readChunk(reply, kRefusalHeadGap, piece, kRefusalHeadBytes - head.size()))
            head += piece;
    } catch (const HttpFailure &) {
    }
    co_return head;
}

} // namespace

QCoro::Task<CatalogPtr> NetworkIptvRepository::_streamObjectCatalog(QUrl url, QString label, MediaKind kind,
                                                                    RowMapper mapper)
{
    const ReplyHandle opened = co_await m_client->openStream(url, m_limits.itemsHead);
    QNetworkReply *reply = opened.get();

    const int status = HttpClient::statusOf(reply);
    if (status < 200 || status > 299) {
        const QByteArray head = co_await replyHead(reply, QByteArray());
        throw ProviderFailureException(label + QStringLiteral(" refresh returned ") + QString::number(status),
                                       classifyReply(status, headersOf(reply), head, QDateTime::currentDateTimeUtc()));
    }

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
    std::optional<QByteArray> invalidHead; // the first piece of a body that is no list
    // A list declared in another character set (Latin-1 and the like) is read as its UTF-8.
    const std::unique_ptr<Utf8Transcoder> transcoder =
        Utf8Transcoder::forCharset(declaredCharset(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    for (;;) {
        const bool waits = reply->bytesAvailable() == 0;
        const bool more = co_await HttpClient::readChunk(reply, m_limits.chunkGap, piece, kRefreshPieceBytes);
        if (!more)
            break;
        if (waits)
            assembler.restartBusy();
        const bool first = !assembler.started();
        try {
            if (transcoder) {
                const QByteArrayView text =
                    transcoder->convert(piece.constData(), static_cast<std::size_t>(piece.size()));
                assembler.feed(text.data(), static_cast<std::size_t>(text.size()));
            } else {
                assembler.feed(piece.data(), static_cast<std::size_t>(piece.size()),
                               static_cast<std::size_t>(piece.size() + piece.data_ptr().freeSpaceAtEnd()));
            }
        } catch (const IptvNetworkException &failure) {
            // A body that is not a list at all may be the provider's refusal: say which.
            if (!first || failure.message() != kInvalidCatalogData)
                throw;
            invalidHead = piece;
        }
        if (invalidHead)
            break;
        if (reply->bytesAvailable() > 0 && assembler.turnDue()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            assembler.restartBusy();
        }
    }
    if (invalidHead) {
        const QByteArray head = co_await replyHead(reply, *invalidHead);
        const ProviderFailure verdict = classifyReply(status, headersOf(reply), head, QDateTime::currentDateTimeUtc());
        if (verdict.cause != FailureCause::None)
            throw ProviderFailureException(kInvalidCatalogData, verdict);
        throw IptvNetworkException(kInvalidCatalogData);
    }
    assembler.finish();
    co_return assembler.take();
}

QCoro::Task<HttpResponse> NetworkIptvRepository::_informationReply(IptvProfile profile, QString action,
                                                                  const char *unavailable)
{
    const QUrl url = _endpoint(profile, action);
    HttpResponse response = co_await m_client->get(url, m_limits.information);
    if (response.status < 200 || response.status > 299)
        throw IptvNetworkException(QString::fromLatin1(unavailable));
    co_return response;
}

QCoro::Task<QList<SeriesEpisode>> NetworkIptvRepository::seriesEpisodes(IptvProfile profile, QString seriesId)
{
    const HttpResponse response = co_await _informationReply(
        profile, QStringLiteral("get_series_info&series_id=") + queryComponent(seriesId), "Series unavailable");
    simdjson::dom::parser parser;
    co_return _episodesOf(jsonBody(parser, response), profile);
}

QCoro::Task<SeriesDetails> NetworkIptvRepository::seriesDetails(IptvProfile profile, QString seriesId)
{
    const HttpResponse response = co_await _informationReply(
        profile, QStringLiteral("get_series_info&series_id=") + queryComponent(seriesId), "Series unavailable");
    simdjson::dom::parser parser;
    co_return _seriesDetailsOf(jsonBody(parser, response), profile);
}

QCoro::Task<TitleDetails> NetworkIptvRepository::movieDetails(IptvProfile profile, QString movieId)
{
    const HttpResponse response = co_await _informationReply(
        profile, QStringLiteral("get_vod_info&vod_id=") + queryComponent(movieId), "Movie unavailable");
    simdjson::dom::parser parser;
    co_return _movieDetailsOf(jsonBody(parser, response));
}

QCoro::Task<QList<SubtitleTrack>> NetworkIptvRepository::movieSubtitles(IptvProfile profile, QString movieId)
{
    const QUrl url = _endpoint(profile, QStringLiteral("get_vod_info&vod_id=") + queryComponent(movieId));
    const HttpResponse response = co_await m_client->get(url, m_limits.information);
    if (response.status < 200 || response.status > 299)
        co_return QList<SubtitleTrack>{};
    simdjson::dom::parser parser;
    const json::Element info = jsonBody(parser, response);
    co_return _subtitleTracksDeep(info);
}

} // namespace tiravond
