#include "TabImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QIcon Draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return QIcon(pixmap);
}
}

QIcon TabImage(int imageIndex)
{
    switch (imageIndex) {
    case 1: // running: a green play mark
        return Draw([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 150, 0));
            p.drawPolygon(QPolygon({{4, 2}, {13, 8}, {4, 14}}));
        });
    case 2: // finished: a green tick
        return Draw([](QPainter& p) {
            p.setPen(QPen(QColor(0, 140, 0), 2.5));
            p.drawPolyline(QPolygon({{3, 8}, {7, 12}, {13, 4}}));
        });
    case 3: // error or cancelled: a red cross
        return Draw([](QPainter& p) {
            p.setPen(QPen(QColor(200, 0, 0), 2.5));
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
        });
    case 4: // reading rows: a blue arrow down
        return Draw([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 90, 200));
            p.drawRect(6, 2, 4, 6);
            p.drawPolygon(QPolygon({{2, 8}, {14, 8}, {8, 14}}));
        });
    case 6: // waiting: an amber clock
        return Draw([](QPainter& p) {
            p.setPen(QPen(QColor(200, 130, 0), 1.5));
            p.setBrush(QColor(255, 230, 160));
            p.drawEllipse(2, 2, 12, 12);
            p.drawLine(8, 8, 8, 4);
            p.drawLine(8, 8, 11, 9);
        });
    default:
        return {};
    }
}
