#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

namespace tiravond::test {

// One request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when missing
    QString path() const;
    QUrl url() const; // target parsed relative to http://127.0.0.1
};

// What a route answers.
struct TestReply {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers; // extra head lines, e.g. Content-Type
    QByteArray body;
    // A generated body of bodyLength bytes instead of `body` (large bodies, no copy in memory).
    std::function<QByteArray(qint64 offset, qint64 size)> bodySource;
    qint64 bodyLength = 0;

    qint64 chunkSize = 0;          // 0: the body as one piece
    int chunkPauseMs = 0;          // pause between pieces
    int headDelayMs = 0;           // pause before the head
    bool contentLength = true;     // false: the body ends when the connection closes
    bool chunkedEncoding = false;  // Transfer-Encoding: chunked
    qint64 dropAfterBytes = -1;    // close the connection after this many body bytes
    qint64 announcedLength = -1;   // announce this Content-Length instead of the real one
    bool honourRange = true;       // answer "Range: bytes=N-" with 206 (false: ignore it, 200)

    static TestReply json(QByteArray body, int status = 200);
    static TestReply redirect(const QByteArray &location, int status = 302);
    qint64 totalLength() const { return bodySource ? bodyLength : body.size(); }
    QByteArray slice(qint64 offset, qint64 size) const;
};

using RouteHandler = std::function<TestReply(const RecordedRequest &)>;

// Loopback HTTP(S) server living in the test's own event loop, on 127.0.0.1 and a random port.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Http, Https };
    explicit TestHttpServer(Mode mode = Mode::Http, QObject *parent = nullptr);
    ~TestHttpServer() override;

    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:PORT" (no trailing slash)
    QUrl url(const QString &pathAndQuery) const;

    void route(const QString &path, TestReply reply);
    void route(const QString &path, RouteHandler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // Connections accepted and not yet closed by either side.
    int openConnections() const { return m_openConnections; }
    QList<RecordedRequest> requestsFor(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // The self-signed certificate of the HTTPS mode, for a client to trust explicitly.
    static QList<QSslCertificate> certificate();

signals:
    void requestReceived(const tiravond::test::RecordedRequest &request);

private:
    friend class Connection;
    TestReply replyFor(const RecordedRequest &request);
    void onNewConnection();

    Mode m_mode;
    std::unique_ptr<QTcpServer> m_server;
    QHash<QString, RouteHandler> m_routes;
    QList<RecordedRequest> m_requests;
    int m_openConnections = 0;
};

} // namespace tiravond::test
