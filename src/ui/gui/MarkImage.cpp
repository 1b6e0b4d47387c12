#include "ui/gui/MarkImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace kvq::ui {

QPixmap markImage(bool marked) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    if (marked) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 7.5 : 3.2;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(QPen(QColor(160, 90, 0), 1));
        p.setBrush(QColor(255, 190, 0));
        p.drawPath(star);
    }
    return pm;
}

}  // namespace kvq::ui
