#pragma once

// The demo provider program (tools/demo-provider) on a free loopback port, for the tests that
// talk to it. The including target defines TIRAVOND_DEMO_PROVIDER as the program's path.

#include "core/models.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace tiravond::test {

const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo");
// The first start runs ffmpeg; allow for a busy machine.
inline constexpr int kStartLimitMs = 90000;

// The provider program on a free port, stopped when this goes.
class ProviderProcess {
public:
    explicit ProviderProcess(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_runtime.path());
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(TIRAVOND_DEMO_PROVIDER),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        // The banner ends with the credentials it announces.
        static const QRegularExpression listening(
            QStringLiteral(
                "listening on (http://127\\.0\\.0\\.1:\\d+)\n.*demo user name: (\\S+)\n\\s*demo password: +(\\S+)\n"),
            QRegularExpression::DotMatchesEverythingOption);
        QElapsedTimer timer;
        timer.start();
        QByteArray output;
        while (timer.elapsed() < kStartLimitMs && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                m_baseUrl = match.captured(1);
                m_announced = {match.captured(2), match.captured(3)};
                m_output = QString::fromUtf8(output);
                return;
            }
        }
        m_output = QString::fromUtf8(output + m_process.readAllStandardError());
    }

    ~ProviderProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool started() const { return !m_baseUrl.isEmpty(); }
    const QString &baseUrl() const { return m_baseUrl; }
    const QString &output() const { return m_output; }
    // The user name and password that the banner printed.
    QStringList announcedCredentials() const { return m_announced; }
    QUrl url(const QString &pathAndQuery) const { return QUrl(m_baseUrl + pathAndQuery); }
    QUrl api(const QString &action) const
    {
        return url(QStringLiteral("/player_api.php?username=demo&password=demo&action=") + action);
    }
    IptvProfile profile(const QString &password = kPassword) const { return IptvProfile{m_baseUrl, kUser, password}; }

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
    QString m_baseUrl;
    QString m_output;
    QStringList m_announced;
};

} // namespace tiravond::test
