#pragma once
// Building blocks of the programming dialog's pages: the shared ones of the
// programming tabs, and the labels, pictures, boxes and frames in this
// dialog's look.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QString>

#include "programming/tabs/Bau.h"

namespace pgmbau {

using reiter::combo;
using reiter::fuelle;
using reiter::gruppe;
using reiter::name;
using reiter::named;
using reiter::option;

inline QString u(const char *utf8) {
    return QString::fromUtf8(utf8);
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
inline QCheckBox *check(const char *text, const QString &name, const char *tip = "") {
    return named(new QCheckBox(u(text)), name, u(tip));
}
inline QGroupBox *frame(const char *text, const QString &name, const char *tip = "") {
    return named(new QGroupBox(u(text)), name, u(tip));
}

}  // namespace pgmbau
