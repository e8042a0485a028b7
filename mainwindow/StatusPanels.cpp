/*
 * Builds the panels of the status bar from the table kPanels and lets the window write them by
 * key. Each panel is a box holding a picture label and a text label; the boxes belong to the
 * status bar through Qt's parent link, while m_panels only keeps pointers and the current icon
 * key. Icons are painted in code: a level is turned into a key by signalIconKey, and setIcon has
 * statusIcon draw the picture for it.
 */
#include "mainwindow/StatusPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStatusBar>

#include <cmath>

namespace mainwindow {

namespace {

constexpr int kIconSize = 16;

struct PanelDef {
    const char *key;
    const char *tip;
    int stretch;
    bool gekuerzt = false;  // a longer text is cut to the panel's width
    bool links = false;     // on the left; the others stand on the right
};
// Left to right.
const PanelDef kPanels[] = {
    {"Tabelle", "", 4, true, true},
    {"Status", "Modemzustand", 0},
    {"Signal", "GSM-Signal", 0},
    {"Sms", "Gelesene SMS", 0},
    {"Help", "", 1},
};

// A label whose text, where it is wider than the label, is cut with "…";
// the whole text is its tool tip. Its width does not follow its text.
class KuerzendesLabel : public QLabel {
public:
    explicit KuerzendesLabel(QWidget *parent) : QLabel(parent) {
        // With the width ignored by the layout, a long text cannot widen the panel, and setting
        // the cut text during a resize does not start another change of width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setzeText(const QString &text) {
        m_text = text;
        setToolTip(text);
        kuerze();
    }
    const QString &ganzerText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        kuerze();
    }

private:
    // Cuts from the full m_text each time, so a panel that grows again gets back the words it had
    // lost.
    void kuerze() { setText(fontMetrics().elidedText(m_text, Qt::ElideRight, width())); }
    QString m_text;
};

// Bars of rising height; `filled` of them drawn dark, "Signal1" crossed out.
QPixmap signalPicture(int level) {
    QPixmap pm(kIconSize, kIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const int filled = level - 2;  // Signal2: none, Signal7: five
    for (int i = 0; i < 5; ++i) {
        const int h = 3 + i * 3;
        const QRect r(1 + i * 3, kIconSize - 1 - h, 2, h);
        p.fillRect(r, i < filled ? QColor(0, 110, 0) : QColor(190, 190, 190));
    }
    if (level == 1) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(2, 2, kIconSize - 3, kIconSize - 3);
        p.drawLine(kIconSize - 3, 2, 2, kIconSize - 3);
    }
    return pm;
}

QPixmap mailPicture() {
    QPixmap pm(kIconSize, kIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QRect r(1, 3, kIconSize - 3, kIconSize - 7);
    p.fillRect(r, QColor(255, 250, 220));
    p.setPen(QColor(60, 60, 60));
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.center());
    p.drawLine(r.topRight(), r.center());
    return pm;
}

}  // namespace

// Tests rising upper bounds, so the first match decides: 12 fails at 10, passes at 15 and gives
// "Signal5". Above 20 the preset 7 remains.
QString signalIconKey(int level) {
    int n = 7;
    if (level < 0)
        n = 1;
    else if (level == 0)
        n = 2;
    else if (level <= 5)
        n = 3;
    else if (level <= 10)
        n = 4;
    else if (level <= 15)
        n = 5;
    else if (level <= 20)
        n = 6;
    return QStringLiteral("Signal%1").arg(n);
}

QString waitDots(int waitTicks) {
    if (waitTicks <= 5)
        return QString();
    // nearbyint rounds halves to the even number in the default rounding mode: 25 ticks give 2
    // dots, 35 give 4. From 75 ticks on there are 8.
    const int dots = qMin(8, int(std::nearbyint(waitTicks / 10.0)));
    return QStringLiteral(" ") + QString(dots, QLatin1Char('.'));
}

QIcon statusIcon(const QString &key) {
    if (key == QLatin1String("Mail"))
        return QIcon(mailPicture());
    if (key.startsWith(QLatin1String("Signal"))) {
        bool ok = false;
        const int n = key.mid(6).toInt(&ok);
        // "Signal" without a number, or with one outside 1 to 7, falls through to the empty icon.
        if (ok && n >= 1 && n <= 7)
            return QIcon(signalPicture(n));
    }
    return QIcon();
}

StatusPanels::StatusPanels(QStatusBar *bar) {
    for (const PanelDef &d : kPanels) {
        Panel p;
        p.box = new QWidget(bar);
        p.box->setObjectName(QString::fromLatin1(d.key));
        p.box->setToolTip(QString::fromUtf8(d.tip));
        auto *row = new QHBoxLayout(p.box);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(3);
        p.picture = new QLabel(p.box);
        p.picture->setFixedSize(kIconSize, kIconSize);
        // The picture takes no room until setIcon gives it one.
        p.picture->hide();
        p.label = d.gekuerzt ? new KuerzendesLabel(p.box) : new QLabel(p.box);
        row->addWidget(p.picture);
        row->addWidget(p.label, 1);
        if (d.links)
            bar->addWidget(p.box, d.stretch);
        else
            bar->addPermanentWidget(p.box, d.stretch);
        m_panels[QString::fromLatin1(d.key)] = p;
    }
}

const StatusPanels::Panel &StatusPanels::at(const QString &key) const {
    // std::map::at throws std::out_of_range for an unknown key, so callers must use the keys of
    // kPanels.
    return m_panels.at(key);
}

void StatusPanels::setText(const QString &key, const QString &text) {
    const Panel &p = at(key);
    // Compares with the whole text, not the cut one on display; otherwise a shortened panel would
    // be written again on each call.
    if (this->text(key) == text)
        return;
    // KuerzendesLabel has no Q_OBJECT, so qobject_cast could not tell it from a plain QLabel.
    if (auto *k = dynamic_cast<KuerzendesLabel *>(p.label))
        k->setzeText(text);
    else
        p.label->setText(text);
    ++m_textWrites;
}

QString StatusPanels::text(const QString &key) const {
    const QLabel *l = at(key).label;
    if (const auto *k = dynamic_cast<const KuerzendesLabel *>(l))
        return k->ganzerText();
    return l->text();
}

void StatusPanels::setWarning(const QString &key, bool warning) {
    QLabel *l = at(key).label;
    // Starts from the box's palette rather than the label's own, so the red of an earlier warning
    // is gone when warning is false.
    QPalette farben = l->parentWidget()->palette();
    if (warning)
        farben.setColor(QPalette::WindowText, QColor(176, 0, 0));
    l->setPalette(farben);
}

void StatusPanels::setIcon(const QString &key, const QString &iconKey) {
    Panel &p = m_panels.at(key);
    p.iconKey = iconKey;
    // Counts each call, even one that sets the same icon again, unlike the text counter.
    ++m_iconWrites;
    if (iconKey.isEmpty()) {
        p.picture->clear();
        p.picture->hide();
    } else {
        p.picture->setPixmap(statusIcon(iconKey).pixmap(kIconSize, kIconSize));
        p.picture->show();
    }
}

QString StatusPanels::iconKey(const QString &key) const {
    return at(key).iconKey;
}

void StatusPanels::setVisible(const QString &key, bool visible) {
    at(key).box->setVisible(visible);
}

bool StatusPanels::isVisible(const QString &key) const {
    // isHidden reports the panel's own setting; isVisible of the widget would also be false while
    // the window around it is not shown.
    return !at(key).box->isHidden();
}

QLabel *StatusPanels::panel(const QString &key) const {
    return at(key).label;
}

}  // namespace mainwindow
