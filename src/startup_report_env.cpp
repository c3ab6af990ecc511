// The start-up timing hook of the demo build, which the start-up benchmark runs: when
// TIRAVOND_REPORT_STARTUP names a file, each moment is appended to it as "<event> <steady clock
// in ns>". The product links startup_report_none.cpp instead and reads no environment.
#include "core/build_settings.h"

#include <QByteArray>
#include <QFile>

#include <chrono>

namespace tiravond {

void reportStartupMoment(const char *event)
{
    static const QString path = qEnvironmentVariable("TIRAVOND_REPORT_STARTUP");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    file.write(QByteArray(event) + ' '
               + QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())) + '\n');
}

} // namespace tiravond
