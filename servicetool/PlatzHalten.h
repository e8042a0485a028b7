#pragma once
// Sentune's windows have a fixed size: controls that come and go keep their
// place, so the window does not jump when one is hidden.
#include <QWidget>

#include <initializer_list>

namespace servicetool {

inline void platzHalten(std::initializer_list<QWidget *> widgets) {
    for (QWidget *w : widgets) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

}  // namespace servicetool
