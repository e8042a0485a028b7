#pragma once
// Building blocks of the programming dialog's pages: controls with their
// object name (the name the dialog's rules use) and tool tip.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QString>
#include <QStringList>

namespace pgmbau {

template <typename W>
W *named(W *w, const QString &name, const QString &tip = QString()) {
    w->setObjectName(name);
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}

inline QString u(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// The name of element `i` of a control array: "optTakt_2".
inline QString name(const char *basis, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(basis)).arg(i);
}

// A picture: one of the style's standard icons.
inline QLabel *bild(QStyle::StandardPixmap welches, const QString &name) {
    auto *l = named(new QLabel, name);
    l->setPixmap(QApplication::style()->standardIcon(welches).pixmap(32, 32));
    return l;
}

inline QLabel *label(const char *text, const QString &name) {
    return named(new QLabel(u(text)), name);
}
inline QRadioButton *option(const char *text, const QString &name, const char *tip = "") {
    return named(new QRadioButton(u(text)), name, u(tip));
}
inline QCheckBox *check(const char *text, const QString &name, const char *tip = "") {
    return named(new QCheckBox(u(text)), name, u(tip));
}
inline QGroupBox *frame(const char *text, const QString &name, const char *tip = "") {
    return named(new QGroupBox(u(text)), name, u(tip));
}
// A combo box: a drop-down list without typing, or one a time may be typed
// into (typed texts are not added to the list).
inline QComboBox *combo(const QString &name, const char *tip, bool editable) {
    auto *c = named(new QComboBox, name, u(tip));
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The options as one exclusive group, each with its index as id.
template <int N>
QButtonGroup *gruppe(QObject *parent, QRadioButton *(&opts)[N]) {
    auto *g = new QButtonGroup(parent);
    for (int i = 0; i < N; ++i)
        g->addButton(opts[i], i);
    return g;
}

// Empties the list and fills it without running its handling; the caller
// selects afterwards (Qt would make the first entry current on its own).
inline void fuelle(QComboBox *c, const QStringList &eintraege) {
    const QSignalBlocker still(c);
    c->clear();
    c->addItems(eintraege);
    c->setCurrentIndex(-1);
}

// The 24 times of a day at `minute` past each hour: "00:15", "01:15" ...
inline QStringList zeitListe(int minute) {
    QStringList l;
    for (int h = 0; h < 24; ++h)
        l << QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(minute, 2, 10,
                                                                          QLatin1Char('0'));
    return l;
}

}  // namespace pgmbau
