/*
 * Writes a glow's parameters into an image address and draws the picture when that address is
 * requested. address() gives the engine its provider before returning the text; the engine then
 * passes the part after the provider id to requestImage(), which leaves parsing and drawing to
 * render(). The two halves share nothing but that text, so its field order and separators must
 * change in both together. Text that fails a check yields a null image.
 */
#include "style/glow_images.h"

#include <QQmlEngine>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tiravond {

namespace {

double smoothstep(double reach, double distance)
{
    // Without a reach the edge is hard, and the division below is avoided.
    if (reach <= 0)
        return distance > 0 ? 1 : 0;
    const double t = std::clamp(distance / reach, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The falloff along one side: by the distance of each pixel's centre from the nearer edge.
std::vector<double> falloff(int length, double reach)
{
    // Length 4 and reach 2 give distances 0.5, 1.5, 1.5, 0.5 and so about 0.16, 0.84, 0.84, 0.16.
    std::vector<double> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        values[std::size_t(i)] = smoothstep(reach, std::min(i + 0.5, length - i - 0.5));
    return values;
}

} // namespace

QImage GlowImages::render(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 4 && parts.size() != 5)
        return {};
    // A piece of the picture: "x,y,w,h" after the colour.
    QRect piece;
    if (parts.size() == 5) {
        const QStringList box = parts.at(4).split(QLatin1Char(','));
        bool fine[4] = {};
        int value[4] = {};
        for (int i = 0; i < 4 && box.size() == 4; ++i)
            value[i] = box.at(i).toInt(&fine[i]);
        // With other than four numbers the flags stay false, so the check below refuses the piece.
        piece = QRect(value[0], value[1], value[2], value[3]);
        if (!std::all_of(std::begin(fine), std::end(fine), [](bool b) { return b; }) || piece.isEmpty())
            return {};
    }
    const QStringList size = parts.at(0).split(QLatin1Char('x'));
    const QStringList rgba = parts.at(3).split(QLatin1Char(','));
    if (size.size() != 2 || rgba.size() != 4)
        return {};
    bool ok[8] = {};
    const int width = size.at(0).toInt(&ok[0]);
    const int height = size.at(1).toInt(&ok[1]);
    const double reach = parts.at(1).toDouble(&ok[2]);
    const double spread = parts.at(2).toDouble(&ok[3]);
    int channel[4];
    for (int i = 0; i < 4; ++i)
        channel[i] = rgba.at(i).toInt(&ok[4 + i]);
    // The negated comparisons also refuse NaN, and a spread below 0.5 keeps the divisor 1 - 2 *
    // spread positive. The size limit is checked before anything is allocated.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || width < 1 || height < 1
        || width > kMaxSide || height > kMaxSide || !(reach >= 0) || reach > kMaxSide || !(spread >= 0) || spread >= 0.5
        || std::any_of(std::begin(channel), std::end(channel), [](int c) { return c < 0 || c > 255; }))
        return {};

    const QColor color(channel[0], channel[1], channel[2], channel[3]);
    const std::vector<double> across = falloff(width, reach);
    const std::vector<double> down = falloff(height, reach);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double alpha = across[std::size_t(x)] * down[std::size_t(y)];
            // The spread strengthens the glow near the edge of the shadowed item.
            const double level = std::clamp((alpha - spread) / (1 - 2 * spread), 0.0, 1.0);
            // Squaring softens the fade: alpha 0.5 with spread 0.1 gives level 0.5, hence a
            // quarter of the colour's own alpha.
            const double strength = level * level * color.alphaF();
            // The image format is premultiplied, so each colour channel is scaled by the strength
            // too.
            line[x] = qRgba(int(std::lround(color.redF() * strength * 255)),
                            int(std::lround(color.greenF() * strength * 255)),
                            int(std::lround(color.blueF() * strength * 255)), int(std::lround(strength * 255)));
        }
    }
    // The piece is cut from the whole glow, so its fade still follows the outer edges; one
    // reaching outside is refused.
    if (!piece.isNull()) {
        if (!image.rect().contains(piece))
            return {};
        return image.copy(piece);
    }
    return image;
}

QImage GlowImages::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize) // a nine-patch is drawn at the size it is made
    QImage image = render(id);
    if (size)
        *size = image.size();
    return image;
}

QString GlowPictures::address(int width, int height, double reach, double spread, const QColor &color) const
{
    // The engine of this singleton is the one about to load the picture.
    if (QQmlEngine *engine = qmlEngine(this)) {
        const QString id = QLatin1String(GlowImages::kProviderId);
        // The engine owns the provider; adding one only when absent keeps later calls from
        // replacing it.
        if (!engine->imageProvider(id))
            engine->addImageProvider(id, new GlowImages);
    }
    return QStringLiteral("image://glow/%1x%2/%3/%4/%5,%6,%7,%8")
        .arg(width)
        .arg(height)
        .arg(reach, 0, 'f', 3)
        .arg(spread, 0, 'f', 4)
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace tiravond
