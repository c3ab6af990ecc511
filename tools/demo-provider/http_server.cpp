/*
 * A small HTTP server built on Qt's socket signals. HttpServer accepts sockets and gives each one
 * a Connection, which gathers the request head, calls the shared handler and sends its
 * HttpResponse. Replies go out through pump(), which is driven by bytesWritten and by a timer for
 * paced bodies, so nothing blocks the event loop. The flags in Connection keep the order: one
 * request, then the head, then the body, then the close.
 */
#include "http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace tiravond::demo {

namespace {

// The limit is tested only while the blank line that ends the head has not arrived, so it bounds
// what a client can make the buffer hold.
constexpr qsizetype kMaxHeadSize = 64 * 1024;
// Keep at most this much queued on a socket, so large bodies are made only as fast as
// the client reads them.
constexpr qint64 kWriteHighWater = 256 * 1024;

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    // Other codes get a neutral phrase, so the status line is still complete.
    default: return "Status";
    }
}

QByteArray queryPart(const QByteArray &target)
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray pathPart(const QByteArray &target)
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

} // namespace

// When a header is repeated, the first one wins.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QStringList HttpRequest::pathSegments() const
{
    QStringList segments;
    const QList<QByteArray> raw = pathPart(target).split('/');
    // The target starts with "/", so the split gives an empty first element, which is skipped. A
    // trailing slash does give a segment: "/a/" becomes "a" and an empty string.
    for (qsizetype i = 1; i < raw.size(); ++i)
        segments << QUrl::fromPercentEncoding(raw.at(i));
    return segments;
}

QString HttpRequest::path() const
{
    return QUrl::fromPercentEncoding(pathPart(target));
}

QString HttpRequest::queryValue(const QString &key) const
{
    QByteArray query = queryPart(target);
    // This must happen before decoding, while a typed plus sign is still "%2B". "a+b%2Bc" thus
    // becomes "a b+c"; after decoding the two could not be told apart.
    query.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(key, QUrl::FullyDecoded);
}

HttpResponse HttpResponse::json(QByteArray body, int status)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplaceBack("Content-Type", "application/json");
    return response;
}

HttpResponse HttpResponse::text(int status, QByteArray body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplaceBack("Content-Type", "text/plain; charset=utf-8");
    return response;
}

// Serves one connection: reads one request, writes the reply, closes.
class Connection : public QObject {
public:
    // The socket is the parent, so both objects go away together once it has disconnected. The
    // handler is held by reference and must outlive the connection.
    Connection(QTcpSocket *socket, const RequestHandler &handler) : QObject(socket), m_socket(socket), m_handler(handler)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        // Deleting a socket before it has disconnected can cut the response short.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this] { m_finished = true; });
    }

private:
    void onReadyRead()
    {
        // Input after the first request is read and dropped, because the connection serves a
        // single request.
        if (m_started) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        // The head may arrive in several parts. Without the blank line the bytes stay in the
        // buffer until the next readyRead.
        if (end < 0) {
            if (m_buffer.size() > kMaxHeadSize)
                respond(HttpResponse::text(431, "request head too large\n"), false);
            return;
        }
        m_started = true;
        HttpRequest request;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        // value() yields empty arrays for missing parts, so a malformed request line gets through
        // the parsing and is refused with 400 below.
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
            respond(HttpResponse::text(400, "bad request\n"), false);
            return;
        }
        const bool head = request.method == "HEAD";
        if (!head && request.method != "GET") {
            respond(HttpResponse::text(405, "only GET and HEAD\n"), false);
            return;
        }
        respond(m_handler(request), head);
    }

    void respond(HttpResponse response, bool headOnly)
    {
        m_started = true;
        m_response = std::move(response);
        // Chunked encoding is used only when a producer gives no length. Otherwise the length goes
        // into the head before the first piece is made.
        m_chunked = m_response.producer && m_response.contentLength < 0;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' + reasonFor(m_response.status) + "\r\n";
        for (const auto &[name, value] : m_response.headers)
            head += name + ": " + value + "\r\n";
        if (m_chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: "
                + QByteArray::number(m_response.producer ? m_response.contentLength : m_response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        // The head has been built by now, so a HEAD reply shows the same headers as GET. Clearing
        // the chunked flag and the producer sends pump() straight to finish() without a closing
        // chunk.
        if (headOnly) {
            m_response.producer = nullptr;
            m_response.body.clear();
            m_chunked = false;
        } else if (!m_response.producer) {
            m_socket->write(m_response.body);
            m_response.body.clear();
        }
        m_headSent = true;
        pump();
    }

    // Fills the socket up to the high water mark and returns; the next bytesWritten continues from
    // there. The mark is tested before a piece is made, so the queue can exceed it by one piece.
    void pump()
    {
        if (!m_headSent || m_paused || m_finished)
            return;
        while (m_socket->bytesToWrite() < kWriteHighWater) {
            if (!m_response.producer) {
                finish();
                return;
            }
            const QByteArray piece = m_response.producer();
            if (piece.isEmpty()) {
                // A chunk of size zero ends a chunked body. With a Content-Length the byte count
                // marks the end instead.
                if (m_chunked)
                    m_socket->write("0\r\n\r\n");
                finish();
                return;
            }
            // Chunk sizes are written in hexadecimal: a piece of 1000 bytes is announced as "3e8".
            if (m_chunked)
                m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                m_socket->write(piece);
            if (m_response.pieceDelayMs > 0) {
                // bytesWritten still fires during the pause, and without this flag it would call
                // pump() and defeat the delay. The timer is tied to this object, so it does not
                // fire after the connection is gone.
                m_paused = true;
                QTimer::singleShot(m_response.pieceDelayMs, this, [this] {
                    m_paused = false;
                    pump();
                });
                return;
            }
        }
    }

    // Releases the producer and whatever it holds, then closes. disconnectFromHost() first lets
    // the queued bytes go out, so the end of the body is not lost.
    void finish()
    {
        m_finished = true;
        m_response.producer = nullptr;
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    const RequestHandler &m_handler;
    QByteArray m_buffer;
    HttpResponse m_response;
    bool m_started = false;
    bool m_headSent = false;
    bool m_chunked = false;
    bool m_paused = false;
    bool m_finished = false;
};

HttpServer::HttpServer(RequestHandler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void HttpServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the loop takes them all. Each
    // Connection is owned by its socket and needs no delete here.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new Connection(socket, m_handler);
}

} // namespace tiravond::demo
