// Draws the application icons from the brand badge: a hicolor icon theme tree
// (<dir>/scalable/apps/<id>.svg and <dir>/<N>x<N>/apps/<id>.png for the usual sizes) and the
// Windows icon (one .ico holding PNG images of the sizes Windows asks for).
// Run once; the files are committed and installed or compiled in by CMake.
//   g++ -std=c++20 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_icons
//   QT_QPA_PLATFORM=offscreen ./make_icons ../../assets/icons/hicolor invalid.tiravond.Tiravond ../../packaging/windows/tiravond.ico
#include "brand_badge.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <QTransform>

namespace {

constexpr int kCanvas = 512;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int kWindowsSizes[] = {16, 24, 32, 48, 64, 256};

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

QImage render(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size) / kCanvas, double(size) / kCanvas);
    p.setTransform(badgeToCanvas(), true);
    brand::drawBadge(p);
    p.end();
    return image;
}

bool writePng(const QString &path, int size)
{
    return render(size).save(path, "PNG");
}

// An ICO file whose images are PNG streams (read by Windows Vista and later): a 6-byte
// header, one 16-byte entry per image, then the images. All numbers little-endian.
bool writeIco(const QString &path)
{
    QList<QByteArray> images;
    for (const int size : kWindowsSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !render(size).save(&buffer, "PNG"))
            return false;
        images.append(png);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = kWindowsSizes[i];
        out << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(images[i].size()) << offset;
        offset += quint32(images[i].size());
    }
    for (const QByteArray &png : images)
        out.writeRawData(png.constData(), int(png.size()));
    return out.status() == QDataStream::Ok && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        QTextStream(stderr) << "usage: make_icons HICOLOR_DIR ICON_NAME ICO_FILE\n";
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
    const QString ico = QString::fromLocal8Bit(argv[3]);
    return QDir().mkpath(QFileInfo(ico).absolutePath()) && writeIco(ico) ? 0 : 1;
}
