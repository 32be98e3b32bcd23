#include "playlist/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvex::playlist {

QIcon ToolbarIcon(int button) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (button >= 0 && button <= 2) {
        static const QColor kColors[3] = {QColor(0x3a, 0x7b, 0xd5), QColor(0x2e, 0x9e, 0x5b),
                                          QColor(0xd5, 0x7a, 0x2a)};
        p.setPen(Qt::NoPen);
        p.setBrush(kColors[button]);
        p.drawRoundedRect(QRectF(2, 3, 20, 18), 3, 3);
        p.setPen(QPen(Qt::white, 1.5));
        for (int y : {8, 12, 16}) p.drawLine(QPointF(12, y), QPointF(19, y));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRectF(3, 4, 9, 16), Qt::AlignCenter, QString(QChar('A' + button)));
    } else if (button == 3) {
        QRadialGradient g(12, 12, 10);
        g.setColorAt(0, QColor(0xf0, 0xf0, 0xf8));
        g.setColorAt(0.6, QColor(0xa8, 0xc8, 0xe8));
        g.setColorAt(1, QColor(0xc8, 0xa8, 0xe0));
        p.setPen(QPen(QColor(0x60, 0x60, 0x70), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 9, 6, 6));
    } else {
        QPainterPath tab;
        tab.addRoundedRect(QRectF(2, 5, 9, 5), 1.5, 1.5);
        p.setPen(QPen(QColor(0x8a, 0x6a, 0x1a), 1));
        p.setBrush(QColor(0xe8, 0xb8, 0x40));
        p.drawPath(tab);
        p.drawRoundedRect(QRectF(2, 8, 20, 13), 2, 2);
    }
    p.end();
    return QIcon(pm);
}

}  // namespace quorvex::playlist
