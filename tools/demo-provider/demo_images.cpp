/*
 * Draws PNG pictures for catalog items and keeps the encoded bytes in a cache. png looks there
 * first, and otherwise picks a drawing function by kind, encodes its image in memory and stores
 * the result. Colours come from a hash of the key, so an item's pictures share a hue. Drawing text
 * needs a running QGuiApplication.
 */
#include "demo_images.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

namespace tiravond::demo {

namespace {

QColor hueFor(const QString &key, int saturation, int value)
{
    return QColor::fromHsv(static_cast<int>(qHash(key) % 360), saturation, value);
}

QImage drawLogo(const QString &key, const QString &title)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; this also keeps the corners outside the rounded square
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hueFor(key, 170, 200));
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
    // Without a new pen the NoPen set above would leave the title invisible.
    p.setPen(Qt::white);
    QFont font;
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.drawText(QRectF(20, 20, 216, 216), Qt::AlignCenter | Qt::TextWordWrap, title);
    return image;
}

QImage drawPoster(ImageKind kind, const QString &key, const QString &title)
{
    QImage image(240, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 360);
    gradient.setColorAt(0, hueFor(key, 150, 210));
    gradient.setColorAt(1, hueFor(key, 200, 70));
    p.fillRect(image.rect(), gradient);
    p.setPen(QColor(255, 255, 255, 60));
    p.setBrush(Qt::NoBrush);
    // Circles around the top right corner; only the quarter inside the picture shows.
    for (int r = 40; r < 400; r += 40)
        p.drawEllipse(QPointF(240, 0), r, r);
    p.setPen(Qt::white);
    QFont font;
    font.setBold(true);
    font.setPixelSize(26);
    p.setFont(font);
    p.drawText(QRectF(16, 120, 208, 200), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
    font.setBold(false);
    font.setPixelSize(14);
    p.setFont(font);
    // At the top: the client draws the title over the bottom of the poster.
    p.drawText(QRectF(16, 14, 208, 28), Qt::AlignCenter,
               kind == ImageKind::Poster ? QStringLiteral("DEMO MOVIE") : QStringLiteral("DEMO SERIES"));
    return image;
}

// A wide, quiet picture: the details pages draw the title beside it, not on it.
QImage drawBackdrop(const QString &key)
{
    QImage image(960, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 960, 400);
    gradient.setColorAt(0, hueFor(key, 120, 230));
    // The changed key gives a hash of its own, so the gradient usually runs between two hues.
    gradient.setColorAt(1, hueFor(key + u'*', 160, 120));
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(QColor(255, 255, 255, 50), 3));
    for (int r = 60; r < 1100; r += 70)
        p.drawEllipse(QPointF(820, 360), r, r);
    return image;
}

} // namespace

// The kind in the cache key keeps poster and cover of one id apart. The title is not part of it,
// so a cached picture keeps the title it was first drawn with.
QByteArray DemoImages::png(ImageKind kind, const QString &key, const QString &title)
{
    const QString cacheKey = QString::number(static_cast<int>(kind)) + u'/' + key;
    if (const QByteArray *cached = m_cache.object(cacheKey))
        return *cached;
    const QImage image = kind == ImageKind::Logo ? drawLogo(key, title)
        : kind == ImageKind::Backdrop          ? drawBackdrop(key)
                                               : drawPoster(kind, key, title);
    auto bytes = std::make_unique<QByteArray>();
    QBuffer buffer(bytes.get());
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Copied before the insert, because the cache takes ownership and may delete the object at
    // once. The cost is likewise read before release() empties the pointer.
    const QByteArray result = *bytes;
    const qsizetype cost = bytes->size();
    m_cache.insert(cacheKey, bytes.release(), cost);
    return result;
}

} // namespace tiravond::demo
