#include "core/build_settings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TIRAVOND"));
    QTextStream(stdout) << "TIRAVOND " << TIRAVOND_VERSION << " (window arrives with the application shell)\n";
    return 0;
}
