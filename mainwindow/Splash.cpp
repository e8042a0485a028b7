/*
 * Builds a frameless picture window of fixed size in the middle of the primary screen; showing it
 * is left to the caller. The constructor paints the picture, places the labels and then centres
 * the window. The size has to be fixed before that last step, because centreOn reads width() and
 * height().
 */
#include "mainwindow/Splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/ScreenMetrics.h"

namespace mainwindow {

namespace {

// The start-up picture: the program's name over a calm gradient.
QPixmap startPicture() {
    QPixmap pm(Splash::kWidthPx, Splash::kHeightPx);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, Splash::kHeightPx);
    g.setColorAt(0.0, QColor(18, 52, 86));
    g.setColorAt(1.0, QColor(60, 120, 150));
    // A new pixmap has undefined content, so the gradient must cover all of it.
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(230, 240, 245));
    QFont big = p.font();
    big.setPixelSize(54);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(40, 70, 440, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Corvane"));
    // This copies the bold 54 pixel font just set, hence bold is switched off again.
    QFont small = p.font();
    small.setPixelSize(16);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(44, 150, 440, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Überwachung des kathodischen Korrosionsschutzes"));
    p.setPen(QPen(QColor(230, 240, 245), 2));
    p.drawLine(44, 190, 300, 190);
    return pm;
}

}  // namespace

Splash::Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SPLASH"));
    // The size is kept in twips as the stored layouts are; on screen it is
    // always 520 x 317 pixels.
    const int w = platform::twipsToPixels(platform::pixelsToTwips(kWidthPx));
    const int h = platform::twipsToPixels(platform::pixelsToTwips(kHeightPx));
    setFixedSize(w, h);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, w, h);
    Picture1->setPixmap(startPicture());

    // Being a child of Picture1 puts it on top of the picture.
    Label3 = new QLabel(Picture1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFrameShape(QFrame::NoFrame);
    Label3->move(330, 212);
    Label3->setStyleSheet(QStringLiteral("color: rgb(230,240,245); background: transparent;"));

    setCursor(Qt::WaitCursor);
    if (QScreen *s = QGuiApplication::primaryScreen())
        centreOn(s->geometry());
}

void Splash::centreOn(const QRect &screenPx) {
    // The screen's own offset is added because it need not begin at 0,0. On a 1920 x 1080 screen
    // at 0,0 a window of 520 x 317 lands at 700,381.
    move(screenPx.x() + (screenPx.width() - width()) / 2,
         screenPx.y() + (screenPx.height() - height()) / 2);
}

}  // namespace mainwindow
