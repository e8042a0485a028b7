#pragma once
// Building blocks of the parameter dialog's pages: the shared ones of the
// programming tabs, and the option rows, release boxes, filled lists and
// message box of this dialog.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include "platform/ui/Ui.h"
#include "programming/tabs/Bau.h"

namespace pgmpara {

inline const QString &titel() {
    static const QString t = QStringLiteral("Vantrel programmieren");
    return t;
}

using reiter::combo;
using reiter::gruppe;
using reiter::name;
using reiter::named;
using reiter::option;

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
        opts[i] = option(QString::fromUtf8(texte[i].caption), name(basis, i),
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

inline void fill(QComboBox *c, const QStringList &items, int select) {
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(select);
}

inline void zeige(const QString &text) {
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, titel());
}

}  // namespace pgmpara
