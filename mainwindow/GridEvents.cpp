// The table's events the window handles itself: the keys (Enter, Tab, Esc,
// Delete), the deletion of rows after a safety question, the delete tool
// following the row selection, and the loss of the input focus.
#include <QApplication>
#include <QKeyEvent>
#include <QSqlError>
#include <QSqlQuery>

#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ToolRegistry.h"
#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "sitedb/Utils.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/TableEngine.h"

namespace mainwindow {

namespace {

constexpr int kEnter = 13;
constexpr int kTab = 9;
constexpr int kEsc = 27;
constexpr int kDelete = 46;
const QString kCrLf = QStringLiteral("\r\n");

bool frage(const QString &text) {
    return platform::ui().msgBox(
               text, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2,
               QStringLiteral("Sicherheitsabfrage")) == platform::ID_YES;
}

// Shift state as the key handler counts it: 1 Shift, 2 Ctrl, 4 Alt.
int umschaltung(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

void MainWindow::wireGridEvents() {
    m_grid->setKeyHandler([this](QKeyEvent *e) { return gridKey(e); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *alt, QWidget *neu) {
        if (!m_engine)  // the window is going
            return;
        auto imGrid = [this](QWidget *w) { return w && (w == m_grid || m_grid->isAncestorOf(w)); };
        // A drop-down list of the editor is still the table.
        const bool popup = neu && neu->window()->windowType() == Qt::Popup;
        if (imGrid(alt) && neu && !imGrid(neu) && !popup)
            Grid1_LostFocus();
    });
}

bool MainWindow::gridKey(QKeyEvent *e) {
    int key = 0;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = kEnter; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: key = kTab; break;
    case Qt::Key_Escape: key = kEsc; break;
    case Qt::Key_Delete: key = kDelete; break;
    default: return false;
    }
    int shift = umschaltung(e->modifiers());
    if (e->key() == Qt::Key_Backtab)
        shift |= 1;
    // The table's deletion of rows, not the editor's of characters.
    if (key == kDelete && m_grid->isEditing())
        return false;
    const int vorher = key;
    Grid1_KeyDown(key, shift);
    return key == 0 || key != vorher;
}

void MainWindow::Grid1_KeyDown(int &keyCode, int shift) {
    views::ViewState &s = m_engine->state();
    views::GridModel &m = m_engine->model();
    if (keyCode == kEsc) {
        s.GridEditAktiv = false;
        // The editor's Esc drops the cell's typing; without an editor Esc
        // drops the row's pending edits (and a refusal of them).
        if (!m_grid->isEditing())
            m.revertRow();
        return;
    }
    if (keyCode == kEnter) {
        s.GridEditAktiv = false;
        // Enter writes the row on purpose, also one refused before.
        if (!m_grid->commitEditor() || !m.submitRow(true)) {
            keyCode = 0;
            return;
        }
        m_grid->closeOpenEditor();
        keyCode = kTab;
    }
    if (keyCode == kTab && (shift == 0 || shift == 1)) {
        s.GridEditAktiv = false;
        const QModelIndex jetzt = m_grid->currentIndex();
        if (jetzt.isValid()) {
            const int spalte = jetzt.column() + (shift == 0 ? 1 : -1);
            if (spalte >= 0 && spalte < m.columns())
                m_grid->selectionModel()->setCurrentIndex(m.index(jetzt.row(), spalte),
                                                          QItemSelectionModel::NoUpdate);
        }
        keyCode = 0;
        return;
    }
    if (keyCode == kDelete && Grid_ZeilenLoeschen())
        keyCode = 0;
}

bool MainWindow::Grid_ZeilenLoeschen() {
    const QList<int> markiert = m_grid->selectedRowIndexes();
    const int n = static_cast<int>(markiert.size());
    if (n == 0)
        return false;
    views::GridModel &m = m_engine->model();
    const int zeile = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    auto feld = [&](const char *name) {
        return zeile >= 0 ? NullToStr(m.fieldValue(zeile, QLatin1String(name))).toString()
                          : QString();
    };
    auto aktuelle = [&] {
        if (zeile >= 0 && zeile < m.dataRows())
            m.deleteRows({zeile}, true);
    };
    auto eineOderMarkierte = [&] { n == 1 ? aktuelle() : Grid_LoescheMarkierte(); };
    switch (m_engine->state().GridTyp) {
    case 14:
        if (n != 1)
            return false;
        aktuelle();
        return true;
    case 12: {
        QString serial = feld("Serial");
        if (!serial.isEmpty())
            serial = vb::Format(serial.toDouble(), QStringLiteral("0000"));
        const QString was = n == 1 ? QStringLiteral("Soll der Sensor ") + serial
                                   : QStringLiteral("Sollen die markierten Sensoren");
        if (frage(was + QStringLiteral(" mit allen") + kCrLf +
                  QStringLiteral("Messwerten wirklich gelöscht werden ?")))
            eineOderMarkierte();
        return true;
    }
    case 0:
        if (frage(QStringLiteral("Soll der Bereich / Kunde : '") + feld("Name") +
                  QStringLiteral("' mit allen") + kCrLf +
                  QStringLiteral("Schutzobjekten / Meßstellen wirklich gelöscht werden ?")))
            aktuelle();
        return true;
    case 1:
        if (frage(QStringLiteral("Soll das Schutzobjekt : '") + feld("Name") +
                  QStringLiteral("' mit allen") + kCrLf +
                  QStringLiteral("Meßstellen und Messwerten wirklich gelöscht werden ?")))
            aktuelle();
        return true;
    case 8:
    case 10:
    case 11:
        if (frage(QStringLiteral("Sollen die Messwerte") + kCrLf +
                  QStringLiteral("wirklich gelöscht werden ?")))
            eineOderMarkierte();
        return true;
    case 3:
        if (n == 1) {
            if (frage(QStringLiteral("Soll die Meßstelle '") + feld("Nummer") +
                      QStringLiteral("' mit allen") + kCrLf +
                      QStringLiteral("Messwerten wirklich gelöscht werden ?")))
                Grid_LoescheMesspunkt(zeile);
        } else if (frage(QStringLiteral("Sollen die markierten Meßstellen mit allen") + kCrLf +
                         QStringLiteral("Messwerten wirklich gelöscht werden ?"))) {
            Grid_LoescheMarkierte();
        }
        return true;
    default: return false;
    }
}

void MainWindow::Grid_LoescheMesspunkt(int zeile) {
    views::GridModel &m = m_engine->model();
    if (zeile < 0 || zeile >= m.dataRows())
        return;
    // The point with everything of it and its tree node (the deletion's
    // hooks); then the rows again at the same place.
    m_engine->Grid_SavePosition();
    if (m.deleteRows({zeile}, true))
        m_engine->refresh();
    m_engine->Grid_RestorePosition();
}

void MainWindow::Grid_LoescheMarkierte() {
    const QList<int> markiert = m_grid->selectedRowIndexes();
    setBusyCursor(true);
    m_grid->hide();
    m_engine->model().deleteRows(markiert, true);
    m_grid->show();
    setBusyCursor(false);
    m_grid->clearSelection();
    m_grid->viewport()->update();
}

void MainWindow::Grid1_SelChange() {
    if (!m_engine)
        return;
    if (m_grid->isVisible())
        m_grid->setFocus();
    const bool markiert = !m_grid->selectedRowIndexes().isEmpty();
    tools().setEnabled(QStringLiteral("miDel"), markiert && m_engine->state().GridDelErlaubt);
}

void MainWindow::Grid1_LostFocus() {
    // The cell's text and the row are written as before any leaving of the
    // view; what is refused stays in the table as typed.
    m_engine->mayLeaveView();
    m_engine->state().GridEditAktiv = false;
    tools().setEnabled(QStringLiteral("miDel"), false);
}

}  // namespace mainwindow
