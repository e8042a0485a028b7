#pragma once
// The main window's status bar: the panels "Status", "Signal", "Sms" and
// "Help", addressed by key, and the modem state as the tick shows it there;
// on the left the panel "Tabelle", what the table says of its rows (a text
// longer than the panel is cut with "…", whole in its tool tip).
#include <QIcon>
#include <QString>

#include <map>

class QLabel;
class QStatusBar;

namespace mainwindow {

// The icon of signal level `level` ("Signal1" .. "Signal7").
QString signalIconKey(int level);
// A blank and round-half-even(waitTicks / 10) dots (at most 8) when the
// driver has waited more than five ticks for a reply, else empty.
QString waitDots(int waitTicks);
// The pictures "Signal1" .. "Signal7" and "Mail" (an empty icon for any other key).
QIcon statusIcon(const QString &key);

class StatusPanels {
public:
    explicit StatusPanels(QStatusBar *bar);

    // Writes `text` into panel `key` unless it shows that text already.
    void setText(const QString &key, const QString &text);
    QString text(const QString &key) const;
    // Gives panel `key` the picture `iconKey`; an empty key takes it away.
    void setIcon(const QString &key, const QString &iconKey);
    QString iconKey(const QString &key) const;
    void setVisible(const QString &key, bool visible);
    // Panel `key`'s text in the colour of a warning, or plain again.
    void setWarning(const QString &key, bool warning);
    bool isVisible(const QString &key) const;
    // The panel's widget (tests, grabs).
    QLabel *panel(const QString &key) const;
    // How often panel texts were written (a text written again unchanged
    // does not count).
    int textWrites() const { return m_textWrites; }
    // How often a picture was set or taken away.
    int iconWrites() const { return m_iconWrites; }

private:
    struct Panel {
        QLabel *label = nullptr;
        QLabel *picture = nullptr;
        QWidget *box = nullptr;
        QString iconKey;
    };
    const Panel &at(const QString &key) const;
    std::map<QString, Panel> m_panels;
    int m_textWrites = 0;
    int m_iconWrites = 0;
};

}  // namespace mainwindow
