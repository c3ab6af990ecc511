#pragma once

#include "loopback_http/loopback_server.h"

#include <QElapsedTimer>
#include <QObject>

#include <optional>

namespace tiravond::demo {

// A stream server's misbehaviour on cue, for trying and testing a client that must heal: the
// requests for streams (live, movie, series and timeshift addresses) are cut, stalled, answered
// with an error status or refused, or limited to one connection at a time. Everything else the
// server answers is left alone.
class StreamFaults : public QObject {
    Q_OBJECT
public:
    explicit StreamFaults(loopback::Server *server, QObject *parent = nullptr);

    static bool isStream(const QByteArray &target);

    // The open connections close at once, mid-stream.
    void cut() { m_server->abortConnections(); }
    // The open connections send nothing more and stay open.
    void stall() { m_server->stallConnections(); }
    // Stream requests are answered with `status` for the next `ms`.
    void answerStatusFor(int status, qint64 ms);
    // Open connections close and new ones are refused for `ms`; then the server listens again.
    void refuseFor(qint64 ms);
    // A stream request while another stream connection is open, or within `lagMs` of the last
    // one closing (a provider that notices a close late), is answered with `status`; 0 lifts it.
    void limitConnections(int status, qint64 lagMs);

    // The answer for `request` instead of the real one, when a fault applies.
    std::optional<loopback::Response> intercept(const loopback::Request &request);

    int openStreams() const { return m_openStreams; }
    // The times (on the faults' own clock, ms) stream requests arrived and stream connections
    // closed, in order.
    const QList<qint64> &streamRequests() const { return m_requests; }
    const QList<qint64> &streamCloses() const { return m_closes; }
    qint64 now() const { return m_clock.elapsed(); }

private:
    loopback::Server *m_server;
    QElapsedTimer m_clock;
    int m_status = 0;
    qint64 m_statusUntil = -1;
    int m_limitStatus = 0;
    qint64 m_limitLag = 0;
    int m_openStreams = 0;
    qint64 m_lastClose = -1;
    QList<qint64> m_requests;
    QList<qint64> m_closes;
};

} // namespace tiravond::demo
