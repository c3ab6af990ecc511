/*
 * Serves HTTP or HTTPS on the loopback from a table of handlers keyed by exact path. The
 * constructor already listens, so the port is known at once, while routes can be added at any
 * later time. Each request is recorded, then announced by signal, then looked up, and a path
 * without a route gets a 404. Setup failures end the process through qFatal, so tests need no
 * check of their own.
 */
#include "test_http_server.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace tiravond::test {

QString RecordedRequest::path() const { return QString::fromUtf8(rawPath()); }

QUrl RecordedRequest::url() const
{
    // The scheme is http and the port is left out in either mode, so use this to inspect path and
    // query, not to connect.
    return QUrl(QStringLiteral("http://127.0.0.1") + QString::fromUtf8(target));
}

namespace {

QByteArray readSupportFile(const char *name)
{
    QFile file(QStringLiteral(TIRAVOND_TEST_SUPPORT_DIR "/certs/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("test support file missing: %s", name);
    return file.readAll();
}

} // namespace

TestHttpServer::TestHttpServer(Mode mode, QObject *parent)
    : QObject(parent), m_mode(mode),
      m_server(std::make_unique<loopback::Server>(
          [this](const loopback::Request &request) { return replyFor(RecordedRequest{request}); }))
{
    if (mode == Mode::Https) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // constFirst() needs a non-empty list, so the file must hold at least one PEM certificate,
        // and the key below must match it.
        config.setLocalCertificate(certificate().constFirst());
        config.setPrivateKey(QSslKey(readSupportFile("test-server.key"), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Set before listen(), so that the first connection already finds the TLS setup.
        m_server->setTlsConfiguration(config);
    }
    if (!m_server->listen())
        qFatal("test HTTP server cannot listen");
}

TestHttpServer::~TestHttpServer() = default;

quint16 TestHttpServer::port() const { return m_server->port(); }

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_mode == Mode::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

// `pathAndQuery` must start with a slash, since baseUrl() ends at the port.
QUrl TestHttpServer::url(const QString &pathAndQuery) const { return QUrl(baseUrl() + pathAndQuery); }

void TestHttpServer::route(const QString &path, TestReply reply)
{
    // The handler keeps its own copy and returns it for every request; routing the same path again
    // replaces it.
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

QString TestHttpServer::certificatePath()
{
    return QStringLiteral(TIRAVOND_TEST_SUPPORT_DIR "/certs/test-server.crt");
}

QList<QSslCertificate> TestHttpServer::certificate()
{
    return QSslCertificate::fromData(readSupportFile("test-server.crt"), QSsl::Pem);
}

TestReply TestHttpServer::replyFor(const RecordedRequest &request)
{
    // Recorded before the signal, so a directly connected slot finds this request in requests().
    // The lookup comes after, so such a slot can still add the route that answers it.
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

} // namespace tiravond::test
