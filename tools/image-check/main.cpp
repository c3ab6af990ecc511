// Loads each picture it is given the way the client's poster and logo views do (Qt's image
// readers and their format plugins, the SVG one included), prints what it read, then the
// image format plugins the process mapped. Exits 1 when a picture does not load.
// Usage: tiravond-image-check FILE...

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        err << "usage: tiravond-image-check FILE...\n";
        return 2;
    }
    bool allRead = true;
    for (const QString &file : files) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (image.isNull()) {
            err << file << ": " << reader.errorString() << '\n';
            allRead = false;
            continue;
        }
        // The format by the file's content, as the views' readers find it.
        out << file << ' ' << QImageReader::imageFormat(file) << ' ' << image.width() << 'x' << image.height() << '\n';
    }
    // Which plugin files did the reading: the package check finds the package of each.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        QStringList plugins;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const qsizetype at = line.indexOf('/');
            if (at >= 0 && line.contains("/imageformats/")) {
                const QString path = QString::fromLocal8Bit(line.mid(at));
                if (!plugins.contains(path))
                    plugins << path;
            }
        }
        for (const QString &path : plugins)
            out << "plugin " << path << '\n';
    }
    return allRead ? 0 : 1;
}
