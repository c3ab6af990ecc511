#include "http_client.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tiravond {

void ReplyRelease::operator()(QNetworkReply *reply) const
{
    reply->abort();
    reply->deleteLater();
}

QByteArray declaredCharset(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq > 0 && param.left(eq).trimmed().toLower() == "charset") {
            charset = param.mid(eq + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    return charset;
}

QString decodeBodyText(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset = declaredCharset(contentType);
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray mediaType = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed().toLower();
    if (charset.isEmpty())
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("iso-8859-1");

    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        charset = "iso-8859-1";
        decoder = QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
    }
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Invalid %1 text").arg(QString::fromLatin1(charset)));
    return text;
}

HttpClient::HttpClient() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::addTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCertificates += certificates;
}

void HttpClient::close()
{
    m_closed = true;
    // The manager is the parent of every reply it made, including those a caller holds.
    const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies)
        reply->abort();
}

RedirectRule mediaRedirectRule(const QUrl &url)
{
    return carriesCredentials(url) ? RedirectRule::LikePlaybackNeverLessSafe : RedirectRule::LikePlayback;
}

namespace {
bool followsHopsItself(RedirectRule rule)
{
    return rule == RedirectRule::LikePlayback || rule == RedirectRule::LikePlaybackNeverLessSafe;
}
} // namespace

QNetworkRequest HttpClient::makeRequest(const QUrl &url, const RawHeaders &headers, RedirectRule redirects) const
{
    QNetworkRequest request(url);
    if (followsHopsItself(redirects)) {
        // The hops are followed in openStream(): Qt's own policies either refuse https to http
        // or limit the hosts, and playback does neither.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    } else {
        request.setMaximumRedirectsAllowed(kMaxRedirects);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (!m_extraCertificates.isEmpty() && url.scheme() == QLatin1String("https")) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(m_extraCertificates);
        request.setSslConfiguration(config);
    }
    return request;
}

int HttpClient::statusOf(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

bool HttpClient::isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HttpClient::isTransportError(QNetworkReply::NetworkError error)
{
    // 201-299 and 401-499 report HTTP statuses; everything else means no sound answer.
    const int code = static_cast<int>(error);
    if (code == 0 || error == QNetworkReply::ProtocolInvalidOperationError) // the latter is HTTP 400
        return false;
    return !((code >= 201 && code <= 299) || (code >= 401 && code <= 499));
}

namespace {

void checkUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw HttpFailure(HttpFailure::Kind::InvalidUrl, url.toString());
}

// The head that counts. When Qt follows the hops, each hop's head comes first, and judging it
// would take the hop's status, length and charset for the answer's.
bool hasFinalHead(const QNetworkReply *reply)
{
    const int status = HttpClient::statusOf(reply);
    const bool qtFollows = reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt()
        != QNetworkRequest::ManualRedirectPolicy;
    return reply->isFinished() || (status >= 200 && !(qtFollows && HttpClient::isRedirectStatus(status)));
}

// Waits until the reply has its final head (or has finished); false on time-out.
QCoro::Task<bool> waitForHead(QNetworkReply *reply, Millis limit)
{
    if (hasFinalHead(reply))
        co_return true;
    detail::SignalRelay relay;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &relay, [&relay, reply] {
        if (hasFinalHead(reply))
            emit relay.fired();
    });
    QObject::connect(reply, &QNetworkReply::finished, &relay, &detail::SignalRelay::fired);
    QObject::connect(&timer, &QTimer::timeout, &relay, &detail::SignalRelay::fired);
    timer.start(limit);
    co_await qCoro(&relay, &detail::SignalRelay::fired);
    co_return hasFinalHead(reply);
}

// The failure of a reply that ended without a sound answer, with a plain word for the
// redirect cases Qt reports by code only.
HttpFailure transportFailure(const QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::TooManyRedirectsError:
        return HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("too many redirects"));
    case QNetworkReply::InsecureRedirectError:
        return HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("redirect from https to http refused"));
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailure(HttpFailure::Kind::SecureConnection, reply->errorString());
    default: {
        HttpFailure failure(HttpFailure::Kind::Transport, reply->errorString());
        failure.withNetworkError(reply->error());
        return failure;
    }
    }
}

// Where a hop of a media request leads: the next address, or nullopt when the answer is
// final. Throws for a hop to anything but http(s), and for one from https to http under
// LikePlaybackNeverLessSafe.
std::optional<QUrl> nextHop(const QNetworkReply *reply, RedirectRule rule)
{
    if (!HttpClient::isRedirectStatus(HttpClient::statusOf(reply)))
        return std::nullopt;
    const QByteArray location = reply->rawHeader("Location");
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty())
        throw HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("redirect to an unsupported address refused"));
    if (rule == RedirectRule::LikePlaybackNeverLessSafe && reply->url().scheme() == QLatin1String("https")
        && scheme == QLatin1String("http"))
        throw HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("redirect from https to http refused"));
    return target;
}

RawHeaders headersOf(const QNetworkReply *reply)
{
    RawHeaders headers;
    for (const auto &pair : reply->rawHeaderPairs())
        headers.append(std::pair<QByteArray, QByteArray>(pair.first, pair.second));
    return headers;
}

// The final answer's own headers: a value that Qt folded onto the same header of the hop
// before it ("hop, final") is given back without the hop's part.
RawHeaders withoutHopValues(RawHeaders headers, const RawHeaders &hop)
{
    for (auto &[name, value] : headers) {
        for (const auto &[hopName, hopValue] : hop) {
            if (hopName.compare(name, Qt::CaseInsensitive) == 0 && !hopValue.isEmpty()
                && value.size() > hopValue.size() + 2 && value.startsWith(hopValue + ", ")) {
                value = value.mid(hopValue.size() + 2);
                break;
            }
        }
    }
    return headers;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, Millis wholeLimit, RawHeaders headers)
{
    checkUrl(url);
    if (m_closed)
        throw HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("client closed"));
    const ReplyHandle reply(m_manager->get(makeRequest(url, headers)));
    // The reply buffers all it receives: it is stopped the moment the body is known to pass the
    // limit, by its announced length or by what has arrived.
    bool tooLarge = false;
    const qint64 limit = m_wholeBodyLimit;
    const QMetaObject::Connection watch = QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, limit, raw = reply.get()](qint64 received, qint64 total) {
                         if (!tooLarge && (received > limit || total > limit)) {
                             tooLarge = true;
                             raw->abort();
                         }
                     });
    // Under load Qt 6.4 may fold a hop's headers into the final answer's ("text/html,
    // application/json"): the last hop's head is kept so its values can be taken off again.
    RawHeaders hopHeaders;
    const QMetaObject::Connection hops = QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                     [&hopHeaders, raw = reply.get()] {
                         if (!hasFinalHead(raw))
                             hopHeaders = headersOf(raw);
                     });
    const bool finished = co_await qCoro(reply.get()).waitForFinished(wholeLimit);
    QObject::disconnect(watch); // the flag lives in this frame, the reply may outlive it
    QObject::disconnect(hops);
    if (tooLarge)
        throw HttpFailure(HttpFailure::Kind::TooLarge,
                          QStringLiteral("reply larger than %1 bytes").arg(limit));
    if (!finished) {
        reply->abort();
        throw HttpFailure(HttpFailure::Kind::Timeout, url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    }
    if (isTransportError(reply->error()))
        throw transportFailure(reply.get());
    HttpResponse response;
    response.status = statusOf(reply.get());
    response.body = reply->readAll();
    response.headers = withoutHopValues(headersOf(reply.get()), hopHeaders);
    for (const auto &[name, value] : response.headers) {
        if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            response.contentType = value;
    }
    co_return response;
}

QCoro::Task<ReplyHandle> HttpClient::openStream(QUrl url, Millis headLimit, RawHeaders headers, RedirectRule redirects)
{
    checkUrl(url);
    QElapsedTimer elapsed; // the head limit covers the whole chain of hops
    elapsed.start();
    ReplyHandle reply;
    for (int hops = 0;; ++hops) {
        if (m_closed)
            throw HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("client closed"));
        reply.reset(m_manager->get(makeRequest(url, headers, redirects)));
        reply->setReadBufferSize(kReadBufferSize);
        const Millis left = std::max(Millis(0), headLimit - Millis(elapsed.elapsed()));
        if (!co_await waitForHead(reply.get(), left)) {
            reply->abort();
            throw HttpFailure(HttpFailure::Kind::Timeout, url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        }
        if (!followsHopsItself(redirects))
            break;
        const std::optional<QUrl> next = nextHop(reply.get(), redirects);
        if (!next)
            break;
        reply->abort();
        if (hops == kMaxMediaRedirects)
            throw HttpFailure(HttpFailure::Kind::Transport, QStringLiteral("too many redirects"));
        url = *next;
    }
    // With a final head, a transport failure belongs to the body and is reported when the body
    // is read; without one (no answer, or a chain that ended on a hop) the request failed.
    const int status = statusOf(reply.get());
    if (reply->isFinished() && (status == 0 || isRedirectStatus(status)) && isTransportError(reply->error()))
        throw transportFailure(reply.get());
    co_return reply;
}

namespace {

// Waits until the reply has more to give or has ended; throws HttpFailure when nothing
// happens within gapLimit.
QCoro::Task<void> awaitMoreBody(QNetworkReply *reply, Millis gapLimit)
{
    detail::SignalRelay relay;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::readyRead, &relay, &detail::SignalRelay::fired);
    QObject::connect(reply, &QNetworkReply::finished, &relay, &detail::SignalRelay::fired);
    QObject::connect(&timer, &QTimer::timeout, &relay, [&relay, &timedOut] {
        timedOut = true;
        emit relay.fired();
    });
    timer.start(gapLimit);
    co_await qCoro(&relay, &detail::SignalRelay::fired);
    if (timedOut && reply->bytesAvailable() == 0 && !reply->isFinished()) {
        reply->abort();
        throw HttpFailure(HttpFailure::Kind::Timeout, QStringLiteral("no data within the time limit"));
    }
}

} // namespace

QCoro::Task<std::optional<QByteArray>> HttpClient::readChunk(QNetworkReply *reply, Millis gapLimit)
{
    for (;;) {
        if (reply->bytesAvailable() > 0)
            co_return reply->read(kReadBufferSize);
        if (reply->isFinished()) {
            if (isTransportError(reply->error()))
                throw transportFailure(reply);
            co_return std::nullopt;
        }
        co_await awaitMoreBody(reply, gapLimit);
    }
}

QCoro::Task<bool> HttpClient::readChunk(QNetworkReply *reply, Millis gapLimit, QByteArray &buffer, qint64 maxSize)
{
    maxSize = std::clamp<qint64>(maxSize, 1, kReadBufferSize);
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            // Shrinking keeps the capacity, so after the first piece this allocates nothing.
            buffer.resize(maxSize);
            const qint64 count = reply->read(buffer.data(), maxSize);
            buffer.resize(std::max<qint64>(count, 0));
            co_return true;
        }
        buffer.resize(0);
        if (reply->isFinished()) {
            if (isTransportError(reply->error()))
                throw transportFailure(reply);
            co_return false;
        }
        co_await awaitMoreBody(reply, gapLimit);
    }
}

} // namespace tiravond
