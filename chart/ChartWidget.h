#pragma once
// The chart picture of the main window: keeps what was drawn in a QImage of
// its own size and repaints from it.
#include <QImage>
#include <QWidget>

namespace grafik {

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(QWidget *parent = nullptr);

    // The picture, made the widget's size (kept when it already is, else
    // cleared to the background).
    QImage &bild();
    const QImage &bildAnsicht() const { return m_bild; }
    QRgb hintergrund() const { return m_hintergrund; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage m_bild;
    QRgb m_hintergrund = qRgb(255, 255, 255);
};

}  // namespace grafik
