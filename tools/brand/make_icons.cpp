// Draws the application icons from the brand badge into a hicolor icon theme tree:
// <out>/scalable/apps/<id>.svg and <out>/<N>x<N>/apps/<id>.png for the usual sizes.
// Run once; the files are committed (assets/icons) and installed by CMake.
//   g++ -std=c++20 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_icons
//   QT_QPA_PLATFORM=offscreen ./make_icons ../../assets/icons invalid.tiravond.Tiravond
#include "brand_badge.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <QTransform>

namespace {

constexpr int kCanvas = 512;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Logo coordinates to a 512-unit square: the badge (screen and stand) centred with a small
// margin, as icon themes expect.
QTransform badgeToCanvas()
{
    const QRectF bounds = brand::kScreen.united(brand::kStand);
    const double margin = 24;
    const double scale = (kCanvas - 2 * margin) / bounds.width();
    QTransform t;
    t.translate(margin, (kCanvas - bounds.height() * scale) / 2);
    t.scale(scale, scale);
    t.translate(-bounds.x(), -bounds.y());
    return t;
}

bool writeSvg(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QTransform t = badgeToCanvas();
    QTextStream out(&file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kCanvas << "\" height=\"" << kCanvas
        << "\" viewBox=\"0 0 " << kCanvas << ' ' << kCanvas << "\">\n"
        << QStringLiteral("<g transform=\"matrix(%1 0 0 %2 %3 %4)\">\n").arg(t.m11()).arg(t.m22()).arg(t.dx()).arg(t.dy())
        << brand::badgeSvg() << "</g>\n</svg>\n";
    out.flush();
    return file.error() == QFile::NoError;
}

bool writePng(const QString &path, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size) / kCanvas, double(size) / kCanvas);
    p.setTransform(badgeToCanvas(), true);
    brand::drawBadge(p);
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: make_icons OUTPUT_DIR ICON_NAME\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString scalable = root + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(scalable) || !writeSvg(scalable + QLatin1Char('/') + name + QStringLiteral(".svg")))
        return 1;
    for (const int size : kSizes) {
        const QString dir = root + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !writePng(dir + QLatin1Char('/') + name + QStringLiteral(".png"), size))
            return 1;
    }
    return 0;
}
