// The badge of the brand (a rounded screen with a play mark and a small stand), shared by the
// logo and the application icons so both stay one drawing.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace brand {

inline const QColor kGradientStops[] = {QColor(0xFF6A00), QColor(0xF51B38), QColor(0xE9007F), QColor(0xC900B8),
                                        QColor(0x6419D8)};
inline const QColor kInk(0x182142);

// In logo coordinates (the logo canvas is 1200 x 330).
inline const QRectF kScreen(20, 40, 300, 220);
inline constexpr double kScreenRadius = 56;
inline const QRectF kStand(110, 272, 120, 22);
inline constexpr double kStandRadius = 11;
inline const QPointF kPlay[] = {{135, 95}, {135, 205}, {230, 150}};

// The left-to-right brand gradient over the bounding box of whatever it fills.
inline QLinearGradient gradient()
{
    QLinearGradient brand(0, 0, 1, 0);
    brand.setCoordinateMode(QGradient::ObjectMode);
    for (int i = 0; i < 5; ++i)
        brand.setColorAt(i / 4.0, kGradientStops[i]);
    return brand;
}

// Fills the badge in logo coordinates; returns the screen's outline (for trimming).
inline QPainterPath drawBadge(QPainter &p)
{
    QPainterPath badge;
    badge.addRoundedRect(kScreen, kScreenRadius, kScreenRadius);
    p.fillPath(badge, gradient());
    QPainterPath stand;
    stand.addRoundedRect(kStand, kStandRadius, kStandRadius);
    p.fillPath(stand, kInk);
    QPainterPath play;
    play.moveTo(kPlay[0]);
    play.lineTo(kPlay[1]);
    play.lineTo(kPlay[2]);
    play.closeSubpath();
    p.fillPath(play, Qt::white);
    return badge;
}

// The badge as SVG elements in logo coordinates (same shapes and colours as drawBadge).
inline QString badgeSvg()
{
    QString stops;
    for (int i = 0; i < 5; ++i)
        stops += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n")
                     .arg(i / 4.0)
                     .arg(kGradientStops[i].name());
    const auto rect = [](const QRectF &r, double radius, const QString &fill) {
        return QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(radius)
            .arg(fill);
    };
    return QStringLiteral("  <defs>\n    <linearGradient id=\"brand\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">\n")
           + stops + QStringLiteral("    </linearGradient>\n  </defs>\n")
           + rect(kScreen, kScreenRadius, QStringLiteral("url(#brand)"))
           + rect(kStand, kStandRadius, kInk.name())
           + QStringLiteral("  <path d=\"M %1 %2 L %3 %4 L %5 %6 Z\" fill=\"#ffffff\"/>\n")
                 .arg(kPlay[0].x())
                 .arg(kPlay[0].y())
                 .arg(kPlay[1].x())
                 .arg(kPlay[1].y())
                 .arg(kPlay[2].x())
                 .arg(kPlay[2].y());
}

} // namespace brand
