/*
 * Creates two window shortcuts, disabled at first; stellen() then enables each one by asking the
 * Ziele callbacks, and runs again after each key's action.
 */
#include "mainwindow/Wartetasten.h"

#include <QShortcut>
#include <QWidget>

namespace mainwindow {

Wartetasten::Wartetasten(QWidget *fenster, Ziele ziele) : m_ziele(std::move(ziele)) {
    const auto taste = [fenster](Qt::Key k, const std::function<void()> &tun) {
        auto *s = new QShortcut(QKeySequence(k), fenster);
        s->setContext(Qt::WindowShortcut);
        s->setEnabled(false);
        // Copies tun, since the referenced function is a temporary gone before the key fires.
        QObject::connect(s, &QShortcut::activated, fenster, [tun] { tun(); });
        return s;
    };
    m_esc = taste(Qt::Key_Escape, [this] {
        m_ziele.abbrechen();
        // Asked after the action, so Esc is released once nothing waits.
        stellen();
    });
    m_f5 = taste(Qt::Key_F5, [this] {
        m_ziele.neuLesen();
        stellen();
    });
}

void Wartetasten::stellen() {
    m_esc->setEnabled(m_ziele.wartet());
    m_f5->setEnabled(m_ziele.nichtGelesen());
}

bool Wartetasten::escAktiv() const {
    return m_esc->isEnabled();
}

bool Wartetasten::f5Aktiv() const {
    return m_f5->isEnabled();
}

}  // namespace mainwindow
