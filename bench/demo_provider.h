#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace tiravond::bench {

// The demo provider as a child of a benchmark: started on a free port with `liveChannels`
// live channels, its address read from what it prints once it listens; stopped with the
// benchmark. Its account is demo / demo.
class DemoProvider {
public:
    bool start(const QString &program, int liveChannels)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--live"),
                                  QString::number(liveChannels), QStringLiteral("--movies"), QStringLiteral("1"),
                                  QStringLiteral("--series"), QStringLiteral("1")});
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 180000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            output += m_process.readAll();
            const auto match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch() && output.contains("demo password")) {
                m_base = match.captured(1);
                return true;
            }
        }
        std::fprintf(stderr, "demo provider did not start:\n%s\n", output.constData());
        return false;
    }
    ~DemoProvider()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    // A live channel's address at the provider's own pattern.
    QString channelAddress(int id) const { return m_base + QStringLiteral("/live/demo/demo/%1.ts").arg(id); }

private:
    QProcess m_process;
    QString m_base;
};

} // namespace tiravond::bench
