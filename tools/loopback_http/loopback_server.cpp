/*
 * Accepts local TCP or TLS connections, reads one request head from each, passes it to the handler
 * and writes the returned Response in paced pieces. Control moves from onReadyRead through respond
 * and writeHead to pump, which the socket's bytesWritten signal calls again until finish closes
 * the connection. Connection's constructor and destructor keep the server's counter and list up to
 * date. The listener owns its sockets and each socket owns its Connection, so destruction runs
 * down that chain.
 */
#include "loopback_server.h"

#include "byte_range.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace tiravond::loopback {

namespace {

// Checked only while the blank line that ends the head has not arrived; past 65536 bytes without
// it the answer is 431.
constexpr qsizetype kMaxHeadSize = 64 * 1024;
// The most one write hands to the socket, whatever the piece size.
constexpr qint64 kMaxWrite = 4 << 20;

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QByteArray Request::header(const QByteArray &name) const
{
    // With repeated headers the first one wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray Request::rawPath() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QString Request::decodedPath() const { return QUrl::fromPercentEncoding(rawPath()); }

QStringList Request::pathSegments() const
{
    QStringList segments;
    const QList<QByteArray> raw = rawPath().split('/');
    // Splitting comes before decoding: /live/a%2Fb/7 gives live, a/b and 7. Index 0 is the empty
    // text before the leading slash.
    for (qsizetype i = 1; i < raw.size(); ++i)
        segments << QUrl::fromPercentEncoding(raw.at(i));
    return segments;
}

QString Request::queryValue(const QString &key) const
{
    const qsizetype q = target.indexOf('?');
    QByteArray query = q < 0 ? QByteArray() : target.mid(q + 1);
    // Done before percent-decoding, so a+b%2Bc reads as "a b+c": the encoded plus is still %2B
    // here and survives.
    query.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(key, QUrl::FullyDecoded);
}

Response Response::json(QByteArray body, int status)
{
    Response response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplaceBack("Content-Type", "application/json");
    return response;
}

Response Response::text(int status, QByteArray body)
{
    Response response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplaceBack("Content-Type", "text/plain; charset=utf-8");
    return response;
}

Response Response::redirect(const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.headers.emplaceBack("Location", location);
    return response;
}

QByteArray Response::slice(qint64 offset, qint64 size) const
{
    if (bodySource)
        return bodySource(offset, size);
    return body.mid(offset, size);
}

// Serves one connection: reads one request, writes the answer, closes.
class Connection : public QObject {
public:
    // The socket is the parent, so its deletion on disconnect also runs the destructor below. The
    // high-water mark is copied here; a later setWriteHighWater reaches only new connections.
    Connection(Server *server, QTcpSocket *socket)
        : QObject(socket), m_server(server), m_socket(socket), m_writeHighWater(server->m_writeHighWater)
    {
        ++server->m_openConnections;
        server->m_connections.append(this);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        // Deleting a socket before it has disconnected can cut the response short.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Qt also reports the peer closing its end as an error, so pump stops making body pieces
        // for a client that left.
        connect(socket, &QTcpSocket::errorOccurred, this, [this] { m_finished = true; });
        // A TLS socket is handed over after its handshake, possibly with the request already read.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &Connection::onReadyRead);
    }

    ~Connection() override
    {
        // m_target is still empty when no well-formed request arrived, so a connectionClosed can
        // come without a matching requestStarted.
        if (m_server) {
            --m_server->m_openConnections;
            m_server->m_connections.removeOne(this);
            emit m_server->connectionClosed(m_target);
        }
    }

    void abort()
    {
        m_finished = true; // nothing more is written to the socket once it is gone
        m_socket->abort();
    }
    void stall() { m_stalled = true; }

private:
    void onReadyRead()
    {
        if (m_started) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHeadSize)
                respond(Response::text(431, "request head too large\n"), {});
            return;
        }
        m_started = true;
        Request request;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        m_buffer.clear();
        if (first.size() < 3 || !request.target.startsWith('/')) {
            respond(Response::text(400, "bad request\n"), {});
            return;
        }
        if (!m_server)
            return;
        // Set before the handler runs, so the destructor can report the same target. Directly
        // connected receivers of the signal have finished by the time the handler is called, which
        // StreamFaults::intercept counts on.
        m_target = request.target;
        emit m_server->requestStarted(m_target);
        Response response = m_server->m_handler(request);
        respond(std::move(response), request);
    }

    void respond(Response response, const Request &request)
    {
        m_started = true;
        m_response = std::move(response);
        m_headOnly = request.method == "HEAD";
        m_chunked = m_response.chunkedEncoding || m_response.producer;
        m_end = m_response.producer ? 0 : m_response.totalLength();
        if (!m_response.producer && m_response.status == 200 && m_response.honourRange) {
            // For bytes=100-199 of 1000 bytes, m_offset becomes 100 and m_end 200, one past the
            // last byte, and the length is 100. An unsatisfiable range sets m_end to 0, which
            // leaves an empty body.
            const ByteRange range = parseByteRange(request.header("Range"), m_end);
            if (range.kind == ByteRange::Kind::Part) {
                m_response.status = 206;
                m_offset = range.first;
                m_end = range.last + 1;
            } else if (range.kind == ByteRange::Kind::Unsatisfiable) {
                m_response.status = 416;
                m_end = 0;
            }
            if (range.kind != ByteRange::Kind::Whole)
                m_response.headers.emplaceBack("Content-Range", range.contentRange(m_response.totalLength()));
        }
        if (m_response.headDelayMs > 0)
            QTimer::singleShot(m_response.headDelayMs, this, &Connection::writeHead);
        else
            writeHead();
    }

    void writeHead()
    {
        const int status = m_response.status;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\n";
        for (const auto &[name, value] : m_response.headers)
            head += name + ": " + value + "\r\n";
        // Chunked framing replaces Content-Length, so announcedLength has no effect there.
        // Otherwise the real length is m_end - m_offset, which holds because no piece has moved
        // m_offset yet.
        if (m_chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (m_response.contentLength)
            head += "Content-Length: "
                + QByteArray::number(m_response.announcedLength >= 0 ? m_response.announcedLength : m_end - m_offset)
                + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        m_headSent = true;
        // A HEAD keeps the length headers a GET would get; passing false keeps the closing chunk
        // from being written.
        if (m_headOnly) {
            finish(false);
            return;
        }
        pump();
    }

    // The next piece of the body; empty at its end.
    QByteArray nextPiece()
    {
        if (m_response.producer)
            return m_response.producer();
        if (m_offset >= m_end)
            return {};
        // With chunkSize 1000 and 2500 bytes left the pieces are 1000, 1000 and 500; with
        // dropAfterBytes 1500 they are 1000 and 500, and pump then closes. A producer's pieces
        // skip these limits.
        qint64 piece = m_response.chunkSize > 0 ? m_response.chunkSize : (m_end - m_offset);
        piece = qMin(piece, m_end - m_offset);
        piece = qMin(piece, kMaxWrite);
        if (m_response.dropAfterBytes >= 0)
            piece = qMin(piece, m_response.dropAfterBytes - m_sent);
        QByteArray data = m_response.slice(m_offset, piece);
        m_offset += data.size();
        return data;
    }

    bool moreToCome() const { return m_response.producer || m_offset < m_end; }

    // Called from writeHead, from bytesWritten and from the pause timer. The flags turn away
    // untimely calls, such as bytesWritten firing during a pause, which would cut the pause short.
    void pump()
    {
        if (!m_headSent || m_paused || m_finished || m_stalled)
            return;
        // The mark is tested before each piece, so the last one can carry the queue past it. Once
        // the loop ends here, bytesWritten calls pump again as the socket drains.
        while (m_socket->bytesToWrite() < m_writeHighWater) {
            if (m_response.dropAfterBytes >= 0 && m_sent >= m_response.dropAfterBytes) {
                // Passing false leaves a chunked body without its last chunk, so the client can
                // tell it was cut.
                finish(false);
                return;
            }
            const QByteArray data = nextPiece();
            if (data.isEmpty()) {
                finish(true);
                return;
            }
            if (m_chunked)
                m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
            else
                m_socket->write(data);
            m_sent += data.size();
            if (m_response.chunkPauseMs > 0 && moreToCome()) {
                m_paused = true;
                QTimer::singleShot(m_response.chunkPauseMs, this, [this] {
                    m_paused = false;
                    pump();
                });
                return;
            }
        }
    }

    // Closes once everything queued is written; a complete chunked body gets its last chunk.
    void finish(bool bodyComplete)
    {
        m_finished = true;
        if (m_chunked && bodyComplete)
            m_socket->write("0\r\n\r\n");
        // Frees whatever the callbacks hold now instead of when the socket is deleted.
        // disconnectFromHost still sends what is queued before it closes.
        m_response.producer = nullptr;
        m_response.bodySource = nullptr;
        m_socket->disconnectFromHost();
    }

    QPointer<Server> m_server;
    QTcpSocket *m_socket;
    qint64 m_writeHighWater;
    QByteArray m_buffer;
    Response m_response;
    bool m_started = false;
    bool m_headOnly = false;
    bool m_headSent = false;
    bool m_chunked = false;
    bool m_paused = false;
    bool m_finished = false;
    bool m_stalled = false;
    QByteArray m_target;
    // m_offset and m_end are positions in the full body, while m_sent counts from 0: midway
    // through bytes 100-199, m_offset is 150 and m_sent is 50.
    qint64 m_offset = 0;
    qint64 m_end = 0;
    qint64 m_sent = 0;
};

Server::Server(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

Server::~Server() = default;

void Server::setTlsConfiguration(const QSslConfiguration &configuration) { m_tls = configuration; }

bool Server::listen(quint16 port)
{
    // TLS is chosen anew on each call. Replacing m_listener destroys the previous listener along
    // with the sockets it still owns.
    if (m_tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*m_tls);
        m_listener = std::move(server);
    } else {
        m_listener = std::make_unique<QTcpServer>();
    }
    // QSslServer announces a connection only once its handshake is done.
    connect(m_listener.get(), &QTcpServer::pendingConnectionAvailable, this, &Server::onNewConnection);
    return m_listener->listen(QHostAddress::LocalHost, port);
}

void Server::abortConnections()
{
    // Aborting makes the socket emit disconnected, which only schedules its deletion, so no
    // Connection leaves m_connections during the loop. connectionClosed follows once the event
    // loop deletes the sockets.
    for (Connection *connection : std::as_const(m_connections))
        connection->abort();
}

void Server::stallConnections()
{
    for (Connection *connection : std::as_const(m_connections))
        connection->stall();
}

void Server::stopListening()
{
    // The listener object stays, so connections already accepted go on being served; port() gives
    // 0 until the next successful listen().
    if (m_listener)
        m_listener->close();
}

quint16 Server::port() const { return m_listener ? m_listener->serverPort() : 0; }

QString Server::errorString() const { return m_listener ? m_listener->errorString() : QString(); }

void Server::onNewConnection()
{
    // Several connections may be waiting, so the queue is emptied. Each socket owns its new
    // Connection, so no pointer is kept here.
    while (QTcpSocket *socket = m_listener->nextPendingConnection())
        new Connection(this, socket);
}

} // namespace tiravond::loopback
