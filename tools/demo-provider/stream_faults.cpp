/*
 * Turns a loopback server into a faulty stream provider. The constructor's two lambdas count open
 * stream connections from the server's signals and stamp requests and closes on one clock.
 * intercept then weighs a request against that record and the faults set earlier, the timed status
 * before the connection limit. It relies on requestStarted being emitted before the answer is
 * made.
 */
#include "stream_faults.h"

#include <QTimer>

namespace tiravond::demo {

StreamFaults::StreamFaults(loopback::Server *server, QObject *parent) : QObject(parent), m_server(server)
{
    m_clock.start();
    connect(server, &loopback::Server::requestStarted, this, [this](const QByteArray &target) {
        if (!isStream(target))
            return;
        ++m_openStreams;
        m_requests.append(now());
    });
    connect(server, &loopback::Server::connectionClosed, this, [this](const QByteArray &target) {
        if (!isStream(target))
            return;
        --m_openStreams;
        m_lastClose = now();
        m_closes.append(m_lastClose);
    });
}

bool StreamFaults::isStream(const QByteArray &target)
{
    for (const char *prefix : {"/live/", "/movie/", "/series/", "/timeshift/"}) {
        if (target.startsWith(prefix))
            return true;
    }
    return false;
}

void StreamFaults::answerStatusFor(int status, qint64 ms)
{
    m_status = status;
    m_statusUntil = now() + ms;
}

void StreamFaults::refuseFor(qint64 ms)
{
    // Read before the listener closes: after that port() gives 0, and listen(0) would come back on
    // a port the system picks.
    const quint16 port = m_server->port();
    m_server->stopListening();
    m_server->abortConnections();
    QTimer::singleShot(ms, m_server, [server = m_server, port] { server->listen(port); });
}

void StreamFaults::limitConnections(int status, qint64 lagMs)
{
    m_limitStatus = status;
    m_limitLag = lagMs;
}

std::optional<loopback::Response> StreamFaults::intercept(const loopback::Request &request)
{
    if (!isStream(request.target))
        return std::nullopt;
    if (m_statusUntil >= 0 && now() < m_statusUntil)
        return loopback::Response::text(m_status, "fault on cue\n");
    // This request is already counted among the open ones.
    const bool another = m_openStreams > 1;
    // With a lag of 500 and the last close at 1000, a request at 1400 is refused and one at 1500
    // passes; -1 means none has closed yet.
    const bool lately = m_lastClose >= 0 && now() - m_lastClose < m_limitLag;
    if (m_limitStatus != 0 && (another || lately))
        return loopback::Response::text(m_limitStatus, "too many connections\n");
    return std::nullopt;
}

} // namespace tiravond::demo
