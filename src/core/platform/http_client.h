#pragma once

#include "core/errors.h"
#include "core/models.h"
#include "core/url_util.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace tiravond {

using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;

// How every QNetworkReply of the HTTP layer is owned. Letting go aborts the request (nothing
// happens to one that has finished) and deletes the reply later, never at once: its owner is a
// coroutine that may have been resumed from inside one of the reply's own signals (readyRead,
// finished, metaDataChanged), and the reply's code still runs after that emission returns.
struct ReplyRelease {
    void operator()(QNetworkReply *reply) const;
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyRelease>;

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    RawHeaders headers;
};

// Decodes a body by its declared character set: UTF-8 for application/json without a
// charset, the declared charset when the decoder knows it, ISO-8859-1 otherwise (a missing
// or unknown charset alike: providers declare names no decoder has). Throws FormatError on
// bytes that are not valid in that charset.
QString decodeBodyText(const QByteArray &body, const QByteArray &contentType);
// The "charset" parameter of a Content-Type value, unquoted; empty when there is none.
QByteArray declaredCharset(const QByteArray &contentType);

// Which redirects a request follows. Every request is judged on the final answer after its
// hops: the status, length, Content-Range and charset of a 3xx hop are never seen by callers.
enum class RedirectRule {
    // Player API and catalog calls carry the password in their address: hops go to any host
    // but never from https down to http, at most kMaxRedirects of them.
    NeverLessSafe,
    // Media (downloads) follows what the engine follows when it plays the same address, so that
    // what plays also downloads: http and https in either direction, at most
    // kMaxMediaRedirects hops, nothing but http(s). For an address without credentials only
    // (carriesCredentials()).
    LikePlayback,
    // Media whose address carries credentials (stream, catch-up and subtitle addresses hold the
    // user name and password in their path): as LikePlayback, but never from https down to
    // http, where anyone on the path would read the next address and what it carries. The
    // engine follows hops itself and cannot be told so: an https address of this kind has its
    // hops resolved by this rule before the engine gets it (engineAddress()).
    LikePlaybackNeverLessSafe,
};

// The media rule for an address: LikePlaybackNeverLessSafe when it carries credentials.
RedirectRule mediaRedirectRule(const QUrl &url);

// One HTTP client: one QNetworkAccessManager, redirects followed by a RedirectRule, optional
// extra trusted CA certificates (tests trust their own self-signed server this way).
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    void addTrustedCertificates(const QList<QSslCertificate> &certificates);

    // Ends every request in flight (each fails as a transport failure) and refuses new ones:
    // an owner that goes away stops its network work at once instead of at the end of a body.
    void close();
    bool isClosed() const { return m_closed; }

    // GET with a limit on the whole exchange, body included. Any HTTP status is a response;
    // throws HttpFailure on time-out, transport error or an invalid URL (of kind SecureConnection
    // when the server's certificate is refused), and of kind TooLarge as soon as the body
    // (announced or received) passes wholeBodyLimit().
    QCoro::Task<HttpResponse> get(QUrl url, Millis wholeLimit, RawHeaders headers = {});

    // The most body get() keeps in memory; tests lower it.
    qint64 wholeBodyLimit() const { return m_wholeBodyLimit; }
    void setWholeBodyLimit(qint64 bytes) { m_wholeBodyLimit = bytes; }

    // GET that completes once the response head has arrived (within headLimit). The body is
    // then read with readChunk(). The reply's read buffer is capped so the body is never held whole.
    // A redirect chain past its limit, or a hop the rule refuses, throws HttpFailure.
    QCoro::Task<ReplyHandle> openStream(QUrl url, Millis headLimit, RawHeaders headers = {},
                                        RedirectRule redirects = RedirectRule::NeverLessSafe);

    // The next piece of the body, or nullopt at its end. Throws HttpFailure when no byte
    // arrives within gapLimit, or when the transfer breaks.
    static QCoro::Task<std::optional<QByteArray>> readChunk(QNetworkReply *reply, Millis gapLimit);
    // The same into the caller's buffer, which keeps its capacity from piece to piece so a
    // long body is read without an allocation per piece. Reads at most maxSize bytes (at most
    // kReadBufferSize); false at the end of the body, the buffer then empty.
    static QCoro::Task<bool> readChunk(QNetworkReply *reply, Millis gapLimit, QByteArray &buffer,
                                       qint64 maxSize = kReadBufferSize);

    static int statusOf(const QNetworkReply *reply);
    static bool isTransportError(QNetworkReply::NetworkError error);
    static bool isRedirectStatus(int status);

    static constexpr qint64 kReadBufferSize = 512 * 1024;
    // Replies read whole (sign-in, categories, series and movie information, short guide) are
    // a few MB at the most: far past that, a provider is sending something else or without end.
    static constexpr qint64 kMaxWholeBody = 64 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;
    // The engine's own limit for one media address.
    static constexpr int kMaxMediaRedirects = 8;

private:
    QNetworkRequest makeRequest(const QUrl &url, const RawHeaders &headers,
                                RedirectRule redirects = RedirectRule::NeverLessSafe) const;

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QList<QSslCertificate> m_extraCertificates;
    bool m_closed = false;
    qint64 m_wholeBodyLimit = kMaxWholeBody;
};

namespace detail {
// Turns any of several signals into one awaitable signal.
class SignalRelay : public QObject {
    Q_OBJECT
signals:
    void fired();
};
} // namespace detail

} // namespace tiravond
