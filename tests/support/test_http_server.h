#pragma once

#include "loopback_http/loopback_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <functional>
#include <memory>

namespace tiravond::test {

// One request as the server received it.
struct RecordedRequest : loopback::Request {
    QString path() const; // the path as sent, not decoded
    QUrl url() const;     // target parsed relative to http://127.0.0.1
};

// What a route answers: status, headers and body, and the knobs of a slow, broken or lying
// server (pieces and pauses, no or a false Content-Length, chunked encoding, a dropped
// connection, Range ignored, a generated body).
using TestReply = loopback::Response;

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
    int openConnections() const { return m_server->openConnections(); }
    QList<RecordedRequest> requestsFor(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // The self-signed certificate of the HTTPS mode, for a client to trust explicitly.
    static QList<QSslCertificate> certificate();
    // The same certificate as a PEM file, for clients that read their CA certificates from one.
    static QString certificatePath();

signals:
    void requestReceived(const tiravond::test::RecordedRequest &request);

private:
    TestReply replyFor(const RecordedRequest &request);

    Mode m_mode;
    QHash<QString, RouteHandler> m_routes;
    QList<RecordedRequest> m_requests;
    std::unique_ptr<loopback::Server> m_server; // last: its connections go before the routes
};

} // namespace tiravond::test
