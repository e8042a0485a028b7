/*
 * Keeps a picture that other code draws into through bild() and copies it to the screen when
 * painting.
 */
#include "chart/ChartWidget.h"

#include <QPainter>

namespace grafik {

ChartWidget::ChartWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picGraphic"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

QImage &ChartWidget::bild() {
    const QSize s = size().expandedTo(QSize(1, 1));
    // A new size discards the drawing, so it must be drawn again.
    if (m_bild.size() != s) {
        m_bild = QImage(s, QImage::Format_RGB32);
        m_bild.fill(m_hintergrund);
    }
    return m_bild;
}

void ChartWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (m_bild.isNull())
        p.fillRect(rect(), QColor(m_hintergrund));
    else
        p.drawImage(0, 0, m_bild);
}

}  // namespace grafik
