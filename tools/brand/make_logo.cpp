// Draws assets/brand/tiravond_tv_logo.png. Run once; the PNG is committed.
//   g++ -std=c++20 -fPIC make_logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_logo
//   QT_QPA_PLATFORM=offscreen ./make_logo ../../assets/brand/tiravond_tv_logo.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tiravond_tv_logo.png");

    QImage image(1200, 330, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    QLinearGradient brand(0, 0, 1, 0);
    brand.setCoordinateMode(QGradient::ObjectMode);
    const QColor stops[] = {QColor(0xFF6A00), QColor(0xF51B38), QColor(0xE9007F), QColor(0xC900B8), QColor(0x6419D8)};
    for (int i = 0; i < 5; ++i)
        brand.setColorAt(i / 4.0, stops[i]);

    // The badge: a rounded screen with a play mark and a small stand.
    const QRectF screen(20, 40, 300, 220);
    QPainterPath badge;
    badge.addRoundedRect(screen, 56, 56);
    p.fillPath(badge, brand);
    QPainterPath stand;
    stand.addRoundedRect(QRectF(110, 272, 120, 22), 11, 11);
    p.fillPath(stand, QColor(0x182142));
    QPainterPath play;
    play.moveTo(135, 95);
    play.lineTo(135, 205);
    play.lineTo(230, 150);
    play.closeSubpath();
    p.fillPath(play, Qt::white);

    // The word mark.
    QFont word(QStringLiteral("DejaVu Sans"));
    word.setPixelSize(150);
    word.setWeight(QFont::Black);
    word.setLetterSpacing(QFont::AbsoluteSpacing, -4);
    QPainterPath wordPath;
    wordPath.addText(360, 205, word, QStringLiteral("TIRAVOND"));
    p.fillPath(wordPath, QColor(0x182142));

    QFont tag(QStringLiteral("DejaVu Sans"));
    tag.setPixelSize(54);
    tag.setWeight(QFont::Bold);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 18);
    QPainterPath tagPath;
    tagPath.addText(366, 285, tag, QStringLiteral("TV EXPERIENCE"));
    p.fillPath(tagPath, brand);
    p.end();

    // Trim to the drawn area.
    const QRectF bounds = wordPath.boundingRect().united(badge.boundingRect()).united(tagPath.boundingRect())
                              .adjusted(-16, -16, 16, 16);
    return image.copy(bounds.toAlignedRect()).save(out) ? 0 : 1;
}
