#pragma once
// The start-up window: borderless, without caption buttons or taskbar entry,
// 520 x 317 pixels, centred on the screen, showing the start-up picture and
// the build text in `Label3` at 330, 212 pixels. The mouse pointer is an
// hourglass over it.
#include <QWidget>

class QLabel;

namespace mainwindow {

class Splash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidthPx = 520;
    static constexpr int kHeightPx = 317;

    explicit Splash(QWidget *parent = nullptr);

    QLabel *Picture1;
    QLabel *Label3;

    // Centres the window on `screenPx` (the screen's rectangle).
    void centreOn(const QRect &screenPx);
};

}  // namespace mainwindow
