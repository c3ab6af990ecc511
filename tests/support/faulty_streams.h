#pragma once

// A stream server of our own on the loopback that misbehaves on cue (the demo provider's live
// channel and faults), with a live channel and a movie made by ffmpeg, for the fault tests and
// the fault benchmark. Addresses follow the provider pattern for the account u / p:
// /live/u/p/N.ts (any N) and /movie/u/p/1.mp4; everything else answers 404.

#include "demo_live.h"
#include "loopback_http/loopback_server.h"
#include "stream_faults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace tiravond::test {

class FaultyStreams {
public:
    static constexpr int kLiveSeconds = 60;
    static constexpr int kMovieSeconds = 40;
    // The movie is sent at about twice its own rate, so the engine holds only seconds of it.
    static constexpr int kMoviePieceBytes = 16 * 1024;

    static bool haveFfmpeg() { return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(); }

    // Makes the media (a few seconds of ffmpeg) and listens; false on failure, with error().
    bool start()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        // A keyframe every second with the parameter sets before it, as live channels send.
        if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=320x180:rate=25"), "-t",
                     QString::number(kLiveSeconds), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                     "-x264-params", "keyint=25:min-keyint=25:scenecut=0", "-f", "mpegts", "live.ts"}))
            return false;
        if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=320x180:rate=25"), "-t",
                     QString::number(kMovieSeconds), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                     "-b:v", "300k", "-movflags", "+faststart", "movie.mp4"}))
            return false;
        QFile movie(m_dir.filePath(QStringLiteral("movie.mp4")));
        if (!movie.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("no movie"));
        m_movie = movie.readAll();
        m_server = std::make_unique<loopback::Server>([this](const loopback::Request &request) { return answer(request); });
        m_faults = std::make_unique<demo::StreamFaults>(m_server.get());
        if (!m_server->listen())
            return fail(m_server->errorString());
        m_port = m_server->port();
        return true;
    }

    const QString &error() const { return m_error; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString liveUrl(int channel) const { return baseUrl() + QStringLiteral("/live/u/p/%1.ts").arg(channel); }
    QString movieUrl() const { return baseUrl() + QStringLiteral("/movie/u/p/1.mp4"); }
    loopback::Server &server() { return *m_server; }
    demo::StreamFaults &faults() { return *m_faults; }
    // Every request's target, in order.
    const QList<QByteArray> &targets() const { return m_targets; }
    int requestsFor(const QByteArray &target) const { return int(m_targets.count(target)); }
    // Answers 404 for these targets (a provider's dead address).
    void addDead(const QByteArray &target) { m_dead.append(target); }

private:
    bool fail(const QString &text)
    {
        m_error = text;
        return false;
    }

    bool ffmpeg(const QStringList &args)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return fail(QStringLiteral("ffmpeg: ") + QString::fromUtf8(process.readAll()));
        return true;
    }

    loopback::Response answer(const loopback::Request &request)
    {
        m_targets.append(request.target);
        if (m_dead.contains(request.target))
            return loopback::Response::text(404, "gone\n");
        if (auto fault = m_faults->intercept(request))
            return *fault;
        const QStringList segments = request.pathSegments();
        if (segments.size() == 4 && segments.at(0) == QLatin1String("live") && segments.at(3).endsWith(".ts"))
            return demo::liveStream(m_dir.filePath(QStringLiteral("live.ts")), kLiveSeconds,
                                    segments.at(3).chopped(3).toLongLong() * 7919);
        if (request.rawPath() == "/movie/u/p/1.mp4") {
            loopback::Response response;
            response.headers.emplaceBack("Content-Type", "video/mp4");
            response.body = m_movie;
            response.chunkSize = kMoviePieceBytes;
            // 300 kbit/s is about 37 KB a second: a piece every 200 ms is twice that.
            response.chunkPauseMs = 200;
            return response;
        }
        return loopback::Response::text(404, "no such stream\n");
    }

    QTemporaryDir m_dir;
    QByteArray m_movie;
    std::unique_ptr<loopback::Server> m_server;
    std::unique_ptr<demo::StreamFaults> m_faults;
    quint16 m_port = 0;
    QString m_error;
    QList<QByteArray> m_targets;
    QList<QByteArray> m_dead;
};

} // namespace tiravond::test
