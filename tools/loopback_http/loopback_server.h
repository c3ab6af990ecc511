#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;

namespace tiravond::loopback {
class Connection;
}

namespace tiravond::loopback {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as the server received it.
struct Request {
    QByteArray method;
    QByteArray target; // path and query, as sent
    HeaderList headers;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when missing
    QByteArray rawPath() const;                      // the target before its query, as sent
    QString decodedPath() const;                     // the same, percent-decoded
    // Path segments, each percent-decoded on its own, so an encoded "/" inside a
    // user name or password stays inside its segment. The leading "/" gives no segment.
    QStringList pathSegments() const;
    // A query value; "+" counts as a blank, as in form encoding.
    QString queryValue(const QString &key) const;
};

// What a handler answers, and how it is put on the wire. The knobs beyond status, headers and
// body let tests script slow, broken or lying servers.
struct Response {
    int status = 200;
    HeaderList headers; // extra head lines, e.g. Content-Type
    QByteArray body;
    // A generated body of bodyLength bytes instead of `body`, read piece by piece at any
    // offset (large bodies and files, never held whole).
    std::function<QByteArray(qint64 offset, qint64 size)> bodySource;
    qint64 bodyLength = 0;
    // A body of unknown length made while it is sent, with chunked transfer encoding; an empty
    // piece ends it. Takes the place of `body` and `bodySource`; Range does not apply.
    std::function<QByteArray()> producer;

    qint64 chunkSize = 0;          // 0: the body as one piece
    int chunkPauseMs = 0;          // pause between pieces
    int headDelayMs = 0;           // pause before the head
    bool contentLength = true;     // false: the body ends when the connection closes
    bool chunkedEncoding = false;  // Transfer-Encoding: chunked
    qint64 dropAfterBytes = -1;    // close the connection after this many body bytes
    qint64 announcedLength = -1;   // announce this Content-Length instead of the real one
    bool honourRange = true;       // a 200 answers a Range header with 206 or 416 (false: ignore it)

    static Response json(QByteArray body, int status = 200);
    static Response text(int status, QByteArray body);
    static Response redirect(const QByteArray &location, int status = 302);
    qint64 totalLength() const { return bodySource ? bodyLength : body.size(); }
    QByteArray slice(qint64 offset, qint64 size) const;
};

using Handler = std::function<Response(const Request &)>;

// An HTTP/1.1 server on 127.0.0.1 in the caller's event loop: one request per connection,
// answered by the handler and then closed. Requests other than GET and HEAD reach the handler
// too; a HEAD gets the head alone. Optionally TLS. Qt's own QHttpServer (a technical preview
// in 6.4) cannot pace, cut short or misannounce an answer, which the tests need.
class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(Handler handler, QObject *parent = nullptr);
    ~Server() override;

    // Serves TLS with this configuration (certificate and key); set before listen().
    void setTlsConfiguration(const QSslConfiguration &configuration);
    // At most this much is queued on a socket before more of the body is made, so large bodies
    // are made only as fast as the client reads them.
    void setWriteHighWater(qint64 bytes) { m_writeHighWater = bytes; }

    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const;
    bool isTls() const { return m_tls.has_value(); }
    // Connections accepted and not yet closed by either side.
    int openConnections() const { return m_openConnections; }

    // Faults on cue, for the tests of a client that must heal. The open connections close at
    // once, mid-body (a server that drops its clients).
    void abortConnections();
    // The open connections send nothing more and stay open (a stalled server); later ones are
    // served as usual.
    void stallConnections();
    // New connections are refused until listen() is called again (with port() to keep it).
    void stopListening();

signals:
    // A request has arrived; and a connection that carried `target` has closed, by either side.
    void requestStarted(const QByteArray &target);
    void connectionClosed(const QByteArray &target);

private:
    friend class Connection;
    void onNewConnection();

    Handler m_handler;
    std::optional<QSslConfiguration> m_tls;
    qint64 m_writeHighWater = 1 << 20;
    int m_openConnections = 0;
    QList<Connection *> m_connections;
    std::unique_ptr<QTcpServer> m_listener; // last: its sockets and their connections go first
};

} // namespace tiravond::loopback
