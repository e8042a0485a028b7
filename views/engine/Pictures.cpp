#include "views/engine/Pictures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <optional>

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

// A point as the tree shows it: a protection station (an orange box with a
// flash) or another point (a red ring), 16 px.
QPixmap punkt(bool station) {
    const QString baum = station ? QStringLiteral(":/tree/LA.png") : QStringLiteral(":/tree/TP.png");
    if (QFile::exists(baum))
        return QPixmap(baum);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    if (station) {
        p.setBrush(QColor(240, 140, 20));
        p.drawRect(2, 2, 9, 9);
        p.drawLine(8, 3, 5, 7);
        p.drawLine(5, 7, 8, 7);
        p.drawLine(8, 7, 5, 10);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(6.5, 6.5), 1.5, 1.5);
    }
    return pm;
}

// `pm` with `buchstabe` in a small white box at its lower right.
QPixmap mitBuchstabe(QPixmap pm, QChar buchstabe) {
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(8, 8, 7, 7);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 8, 8, 8), Qt::AlignCenter, QString(buchstabe));
    return pm;
}

// The pictures of the point types (the symbol column of the type list): the
// station and point of the tree, the kinds of station with their letter.
std::optional<QPixmap> typSymbol(const QString &key) {
    if (key == QLatin1String("RA"))
        return punkt(true);
    if (key == QLatin1String("M"))
        return punkt(false);
    if (key == QLatin1String("LAA"))
        return mitBuchstabe(punkt(false), QLatin1Char('A'));
    for (const char *art : {"LAF", "LAS", "LAG", "LAD", "LAP"})
        if (key == QLatin1String(art))
            return mitBuchstabe(punkt(true), key.back());
    return std::nullopt;
}

// A handheld collector (a value measured in the field): a grey device with
// its green screen and keys.
QPixmap handgeraet() {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(QRectF(2.5, 0.5, 7, 11), 1.5, 1.5);
    p.fillRect(QRect(4, 2, 4, 4), QColor(150, 220, 150));
    for (int y : {7, 9})
        for (int x : {4, 6})
            p.fillRect(QRect(x, y, 1, 1), Qt::white);
    return pm;
}

// Mains present: a yellow flash.
QPixmap netz() {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath blitz;
    blitz.moveTo(7.5, 0.5);
    blitz.lineTo(2.5, 6.5);
    blitz.lineTo(5.5, 6.5);
    blitz.lineTo(4, 11.5);
    blitz.lineTo(9.5, 4.5);
    blitz.lineTo(6.5, 4.5);
    blitz.closeSubpath();
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.setBrush(QColor(255, 210, 0));
    p.drawPath(blitz);
    return pm;
}

QPixmap zeichne(const QString &key) {
    if (const std::optional<QPixmap> typ = typSymbol(key))
        return *typ;
    if (key == QLatin1String("Kartex"))
        return handgeraet();
    if (key == QLatin1String("Netz"))
        return netz();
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
        // A key without a picture of its own.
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
