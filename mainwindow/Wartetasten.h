#pragma once
// The window's Esc and F5 for the signs of views that wait for another
// program's lock or were not read (the table's view, the chart): one owner
// of each key for the whole window, whatever has the focus (the tree, the
// table, the chart), so that two waits never take the same key from each
// other (Qt fires none of two enabled shortcuts of one key). The keys are
// the window's only while a sign names them; else they are the focused
// widget's own (Esc in a cell editor, F5 in the table or the tree).
#include <functional>

class QShortcut;
class QWidget;

namespace mainwindow {

class Wartetasten {
public:
    struct Ziele {
        // A view waits for a lock: Esc ends the wait (abbrechen).
        std::function<bool()> wartet;
        // A view is shown as not read, or waits: F5 reads it (neuLesen).
        std::function<bool()> nichtGelesen;
        std::function<void()> abbrechen;
        std::function<void()> neuLesen;
    };
    Wartetasten(QWidget *fenster, Ziele ziele);
    Wartetasten(const Wartetasten &) = delete;
    Wartetasten &operator=(const Wartetasten &) = delete;

    // What the views show changed: the keys follow.
    void stellen();
    bool escAktiv() const;
    bool f5Aktiv() const;

private:
    Ziele m_ziele;
    // Children of the window.
    QShortcut *m_esc = nullptr;
    QShortcut *m_f5 = nullptr;
};

}  // namespace mainwindow
