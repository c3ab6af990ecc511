#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <utility>

namespace tiravond::demo {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    HeaderList headers;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when missing
    // Path segments, each percent-decoded on its own, so an encoded "/" inside a
    // user name or password stays inside its segment. The leading "/" gives no segment.
    QStringList pathSegments() const;
    QString path() const;
    // A query value; "+" counts as a blank, as in form encoding.
    QString queryValue(const QString &key) const;
};

// Yields the next piece of a streamed body; an empty array ends the body.
using BodyProducer = std::function<QByteArray()>;

struct HttpResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    // A body made while it is sent, never held whole. With a known contentLength it is
    // sent with Content-Length (files), otherwise with chunked transfer encoding.
    BodyProducer producer;
    qint64 contentLength = -1;
    int pieceDelayMs = 0; // pause between produced pieces (a slow provider)

    static HttpResponse json(QByteArray body, int status = 200);
    static HttpResponse text(int status, QByteArray body);
};

using RequestHandler = std::function<HttpResponse(const HttpRequest &)>;

// A small HTTP/1.1 server on 127.0.0.1: one request per connection, GET and HEAD.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(RequestHandler handler, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    QTcpServer m_server;
    RequestHandler m_handler;
};

} // namespace tiravond::demo
