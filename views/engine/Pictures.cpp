#include "views/engine/Pictures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace views {

namespace {

void dreieck(QPainter &p, QPointF a, QPointF b, QPointF c) {
    QPainterPath pfad;
    pfad.moveTo(a);
    pfad.lineTo(b);
    pfad.lineTo(c);
    pfad.closeSubpath();
    p.fillPath(pfad, QColor(64, 64, 64));
}

QPixmap zeichne(const QString &key) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("SortUp")) {
        dreieck(p, {6, 2}, {11, 10}, {1, 10});
    } else if (key == QLatin1String("SortDn")) {
        dreieck(p, {1, 2}, {11, 2}, {6, 10});
    } else if (key.startsWith(QLatin1String("ChkO"))) {
        const bool b = key.endsWith(QLatin1Char('B'));
        p.setPen(b ? QColor(128, 128, 128) : QColor(0, 0, 0));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 10, 10);
        if (key.startsWith(QLatin1String("ChkOn"))) {
            p.setPen(QPen(b ? QColor(128, 128, 128) : QColor(0, 0, 0), 2));
            p.drawLine(3, 6, 5, 9);
            p.drawLine(5, 9, 9, 3);
        }
    } else if (key == QLatin1String("ChkUp") || key == QLatin1String("ChkDn")) {
        // Limit directions: the box with an arrow up or down in it.
        p.setPen(QColor(0, 0, 0));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 10, 10);
        if (key == QLatin1String("ChkUp"))
            dreieck(p, {6, 3}, {9.5, 8.5}, {2.5, 8.5});
        else
            dreieck(p, {2.5, 3.5}, {9.5, 3.5}, {6, 9});
    } else {
        p.setPen(QColor(96, 96, 96));
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(2, 2, 8, 8);
    }
    return pm;
}

}  // namespace

QIcon tablePicture(const QString &key) {
    static QHash<QString, QIcon> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The point symbols are the pictures of the points' nodes in the tree
        // (where the program carries them).
        const QString baum = QStringLiteral(":/tree/") + key + QStringLiteral(".png");
        it = cache.insert(key, QFile::exists(baum) ? QIcon(baum) : QIcon(zeichne(key)));
    }
    return *it;
}

}  // namespace views
