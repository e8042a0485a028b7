#pragma once
// Building blocks of the programming tabs, for Corvane's programming dialog
// and Sentune's parameter dialog alike: controls with their object name (the
// name the dialogs' rules and tests find them by) and tool tip, option groups,
// and lists filled without running their handling.
#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>

namespace reiter {

template <typename W>
W *named(W *w, const QString &name, const QString &tip = QString()) {
    w->setObjectName(name);
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}

// The name of element `i` of a control array: "optTakt_2".
inline QString name(const char *basis, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(basis)).arg(i);
}

inline QRadioButton *option(const QString &text, const QString &name,
                            const QString &tip = QString()) {
    return named(new QRadioButton(text), name, tip);
}

// A combo box: a drop-down list without typing, or one a time or number may
// be typed into (typed texts are not added to the list).
inline QComboBox *combo(const QString &name, const QString &tip, bool editable) {
    auto *c = named(new QComboBox, name, tip);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The options as one exclusive group, each with its index as id.
inline QButtonGroup *gruppe(QObject *parent, QRadioButton *const *opts, int n) {
    auto *g = new QButtonGroup(parent);
    for (int i = 0; i < n; ++i)
        g->addButton(opts[i], i);
    return g;
}
template <int N>
QButtonGroup *gruppe(QObject *parent, QRadioButton *(&opts)[N]) {
    return gruppe(parent, opts, N);
}

// Empties the list and fills it without running its handling; the caller
// selects afterwards (Qt would make the first entry current on its own).
inline void fuelle(QComboBox *c, const QStringList &eintraege) {
    const QSignalBlocker still(c);
    c->clear();
    c->addItems(eintraege);
    c->setCurrentIndex(-1);
}

}  // namespace reiter
