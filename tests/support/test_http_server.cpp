#include "test_http_server.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace tiravond::test {

using Header = std::pair<QByteArray, QByteArray>;

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString RecordedRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return QString::fromUtf8(q < 0 ? target : target.left(q));
}

QUrl RecordedRequest::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1") + QString::fromUtf8(target));
}

TestReply TestReply::json(QByteArray body, int status)
{
    TestReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.append(Header("Content-Type", "application/json"));
    return reply;
}

TestReply TestReply::redirect(const QByteArray &location, int status)
{
    TestReply reply;
    reply.status = status;
    reply.headers.append(Header("Location", location));
    return reply;
}

QByteArray TestReply::slice(qint64 offset, qint64 size) const
{
    if (bodySource)
        return bodySource(offset, size);
    return body.mid(offset, size);
}

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

constexpr qint64 kWriteHighWater = 1 << 20;

} // namespace

// Serves one connection: reads one request, writes the reply, closes.
class Connection : public QObject {
public:
    Connection(TestHttpServer *server, QTcpSocket *socket) : QObject(socket), m_server(server), m_socket(socket)
    {
        ++server->m_openConnections;
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &Connection::onReadyRead);
    }

    ~Connection() override
    {
        if (m_server)
            --m_server->m_openConnections;
    }

private:
    void onReadyRead()
    {
        if (m_started)
            return;
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_started = true;
        RecordedRequest request;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append(Header(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
        }
        m_reply = m_server->replyFor(request);
        prepare(request);
        if (m_reply.headDelayMs > 0)
            QTimer::singleShot(m_reply.headDelayMs, this, &Connection::writeHead);
        else
            writeHead();
    }

    void prepare(const RecordedRequest &request)
    {
        m_total = m_reply.totalLength();
        m_offset = 0;
        m_end = m_total;
        const QByteArray range = request.header("Range");
        static const QRegularExpression rangeForm(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
        const auto match = rangeForm.match(QString::fromLatin1(range));
        if (m_reply.status == 200 && m_reply.honourRange && match.hasMatch()) {
            const qint64 from = match.captured(1).toLongLong();
            const qint64 to = match.captured(2).isEmpty() ? m_total - 1 : qMin(match.captured(2).toLongLong(), m_total - 1);
            if (from >= m_total) {
                m_reply.status = 416;
                m_reply.headers.append(Header("Content-Range", "bytes */" + QByteArray::number(m_total)));
                m_end = 0;
            } else {
                m_reply.status = 206;
                m_reply.headers.append(Header("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to)
                                                         + '/' + QByteArray::number(m_total)));
                m_offset = from;
                m_end = to + 1;
            }
        }
    }

    void writeHead()
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' ' + reasonFor(m_reply.status) + "\r\n";
        for (const auto &[name, value] : m_reply.headers)
            head += name + ": " + value + "\r\n";
        if (m_reply.chunkedEncoding)
            head += "Transfer-Encoding: chunked\r\n";
        else if (m_reply.contentLength)
            head += "Content-Length: "
                + QByteArray::number(m_reply.announcedLength >= 0 ? m_reply.announcedLength : m_end - m_offset) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        m_headSent = true;
        pump();
    }

    void pump()
    {
        if (!m_headSent || m_paused || m_finished)
            return;
        while (m_socket->bytesToWrite() < kWriteHighWater) {
            const bool dropping = m_reply.dropAfterBytes >= 0 && m_sent >= m_reply.dropAfterBytes;
            if (m_offset >= m_end || dropping) {
                finish(dropping);
                return;
            }
            qint64 piece = m_reply.chunkSize > 0 ? m_reply.chunkSize : (m_end - m_offset);
            piece = qMin(piece, m_end - m_offset);
            piece = qMin<qint64>(piece, 4 << 20);
            if (m_reply.dropAfterBytes >= 0)
                piece = qMin(piece, m_reply.dropAfterBytes - m_sent);
            const QByteArray data = m_reply.slice(m_offset, piece);
            if (m_reply.chunkedEncoding)
                m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
            else
                m_socket->write(data);
            m_offset += data.size();
            m_sent += data.size();
            if (m_reply.chunkPauseMs > 0 && m_offset < m_end) {
                m_paused = true;
                QTimer::singleShot(m_reply.chunkPauseMs, this, [this] {
                    m_paused = false;
                    pump();
                });
                return;
            }
        }
    }

    void finish(bool dropped)
    {
        m_finished = true;
        if (m_reply.chunkedEncoding && !dropped)
            m_socket->write("0\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    QPointer<TestHttpServer> m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    TestReply m_reply;
    bool m_started = false;
    bool m_headSent = false;
    bool m_paused = false;
    bool m_finished = false;
    qint64 m_total = 0;
    qint64 m_offset = 0;
    qint64 m_end = 0;
    qint64 m_sent = 0;
};

namespace {

QByteArray readSupportFile(const char *name)
{
    QFile file(QStringLiteral(TIRAVOND_TEST_SUPPORT_DIR "/certs/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("test support file missing: %s", name);
    return file.readAll();
}

} // namespace

TestHttpServer::TestHttpServer(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    if (mode == Mode::Https) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate().constFirst());
        config.setPrivateKey(QSslKey(readSupportFile("test-server.key"), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // QSslServer announces a connection only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("test HTTP server cannot listen");
}

TestHttpServer::~TestHttpServer() = default;

quint16 TestHttpServer::port() const { return m_server->serverPort(); }

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_mode == Mode::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

QUrl TestHttpServer::url(const QString &pathAndQuery) const { return QUrl(baseUrl() + pathAndQuery); }

void TestHttpServer::route(const QString &path, TestReply reply)
{
    m_routes.insert(path, [reply](const RecordedRequest &) { return reply; });
}

void TestHttpServer::route(const QString &path, RouteHandler handler) { m_routes.insert(path, std::move(handler)); }

QList<RecordedRequest> TestHttpServer::requestsFor(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : m_requests) {
        if (request.path() == path)
            found.append(request);
    }
    return found;
}

QList<QSslCertificate> TestHttpServer::certificate()
{
    return QSslCertificate::fromData(readSupportFile("test-server.crt"), QSsl::Pem);
}

TestReply TestHttpServer::replyFor(const RecordedRequest &request)
{
    m_requests.append(request);
    emit requestReceived(request);
    const auto route = m_routes.constFind(request.path());
    if (route == m_routes.constEnd()) {
        TestReply notFound;
        notFound.status = 404;
        notFound.body = "not found";
        return notFound;
    }
    return (*route)(request);
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new Connection(this, socket);
}

} // namespace tiravond::test
