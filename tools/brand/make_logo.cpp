// Draws assets/brand/tiravond_tv_logo.png. Run once; the PNG is committed.
//   g++ -std=c++20 -fPIC make_logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_logo
//   QT_QPA_PLATFORM=offscreen ./make_logo ../../assets/brand/tiravond_tv_logo.png
#include "brand_badge.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char *argv[])
{
    // Font handling needs a live QGuiApplication, so it is created before any text is laid out.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tiravond_tv_logo.png");

    QImage image(1200, 330, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QLinearGradient brandGradient = brand::gradient();
    // Paints at once and without a transform, since this canvas has the size of the logo
    // coordinates. The returned outline covers the screen but not the stand.
    const QPainterPath badge = brand::drawBadge(p);

    // The word mark.
    QFont word(QStringLiteral("DejaVu Sans"));
    word.setPixelSize(150);
    word.setWeight(QFont::Black);
    word.setLetterSpacing(QFont::AbsoluteSpacing, -4);
    // As a path the text can be both filled and measured for the trim below.
    QPainterPath wordPath;
    wordPath.addText(360, 205, word, QStringLiteral("TIRAVOND"));
    p.fillPath(wordPath, brand::kInk);

    QFont tag(QStringLiteral("DejaVu Sans"));
    tag.setPixelSize(54);
    tag.setWeight(QFont::Bold);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 18);
    QPainterPath tagPath;
    tagPath.addText(366, 285, tag, QStringLiteral("TV EXPERIENCE"));
    p.fillPath(tagPath, brandGradient);
    p.end();

    // Trim to the drawn area.
    const QRectF bounds = wordPath.boundingRect().united(badge.boundingRect()).united(tagPath.boundingRect())
                              .adjusted(-16, -16, 16, 16);
    // toAlignedRect rounds outwards, so no partly covered edge pixel is lost. The tag line's
    // baseline at 285 plus the margin of 16 reaches 301, which keeps the stand, ending at 294, in
    // the picture.
    return image.copy(bounds.toAlignedRect()).save(out) ? 0 : 1;
}
