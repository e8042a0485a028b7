#pragma once
// Building blocks of the parameter dialog's pages: named controls with their
// tool tips, filled lists and the dialog's message box.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include "platform/ui/Ui.h"

namespace pgmpara {

inline const QString &titel() {
    static const QString t = QStringLiteral("Vantrel programmieren");
    return t;
}

template <typename W>
W *named(W *w, const QString &name, const QString &tip = QString()) {
    w->setObjectName(name);
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}
template <typename W>
W *named(W *w, const char *name, const QString &tip = QString()) {
    return named(w, QString::fromLatin1(name), tip);
}

inline QRadioButton *option(const QString &text, const QString &name, const QString &tip) {
    return named(new QRadioButton(text), name, tip);
}

// The options as one group, each with its index as id.
inline QButtonGroup *gruppe(QObject *parent, QRadioButton *const *opts, int n) {
    auto *g = new QButtonGroup(parent);
    for (int i = 0; i < n; ++i)
        g->addButton(opts[i], i);
    return g;
}

struct Beschriftung {
    const char *caption;  // UTF-8
    const char *tip;
};
// Options named <basis>_<index> with their captions and tool tips, as one
// group.
template <int N>
QButtonGroup *optionen(QObject *parent, QRadioButton *(&opts)[N], const char *basis,
                       const Beschriftung (&texte)[N]) {
    for (int i = 0; i < N; ++i)
        opts[i] = option(QString::fromUtf8(texte[i].caption),
                         QStringLiteral("%1_%2").arg(QLatin1String(basis)).arg(i),
                         QString::fromUtf8(texte[i].tip));
    return gruppe(parent, opts, N);
}

// "Programmierung freigeben" of the number pages; `nummern` names what it
// releases ("Office-Nummern", "Handy-Nummern").
inline QCheckBox *freigabe(const QString &name, const QString &nummern) {
    return named(new QCheckBox(QStringLiteral("Programmierung freigeben")), name,
                 QStringLiteral("Wenn markiert, können Änderungen an den %1 durchgeführt werden")
                     .arg(nummern));
}

// The hidden "Informiere Office" box of a number page.
inline QCheckBox *informiereOffice(const QString &name) {
    auto *c = named(
        new QCheckBox(QStringLiteral("Informiere Office")), name,
        QStringLiteral("Wenn markiert, sendet der Sensor alle Einstellung an alle Office-Nummern"));
    c->hide();
    return c;
}

inline QComboBox *combo(const QString &name, const QString &tip, bool editable) {
    auto *c = named(new QComboBox, name, tip);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
inline QComboBox *combo(const char *name, const QString &tip, bool editable) {
    return combo(QString::fromLatin1(name), tip, editable);
}

inline void fill(QComboBox *c, const QStringList &items, int select) {
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(select);
}

inline void zeige(const QString &text) {
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, titel());
}

}  // namespace pgmpara
