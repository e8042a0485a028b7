// The one gate every path asks before the shown view is rebuilt or left:
// what was typed is written first, or the view stays.
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

namespace views {

namespace {

// A row the database refused, on the user's way out of the view: written
// again (the lock may be gone, the disk have room again); when the database
// still refuses it, the user chooses to try once more (refused again, it is
// told as at first and the view stays), to drop what was typed or to stay
// in the table. True when the view may be left.
bool verlasseAbgelehnteZeile(GridModel &m) {
    if (m.submitRow(true, false))
        return true;
    const int antwort = platform::ui().msgBox(
        QStringLiteral("Die Zeile konnte wieder nicht gespeichert werden.\r\n\r\n") +
            m.refusalText() +
            QStringLiteral("\r\n\r\nJa: erneut speichern\r\nNein: die Eingaben verwerfen\r\n"
                           "Abbrechen: in der Tabelle bleiben"),
        platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION, QStringLiteral("Corvane"));
    if (antwort == platform::ID_NO) {
        m.revertRow();
        return true;
    }
    if (antwort == platform::ID_YES)
        return m.submitRow(true);
    m.markRefusalTold();
    return false;
}

}  // namespace

bool TableEngine::mayLeaveView(Wechsel anlass) {
    // The program waits in a message box (a check's, a question's): what
    // the box is about must find the table as it was.
    if (platform::openDialogs() > 0)
        return false;
    GridView *g = m_form ? m_form->grid() : nullptr;
    const bool editor = g && g->isEditing();
    if (anlass == Wechsel::Aktualisierung) {
        // The user is typing: the rows are read again on a later tick.
        if (editor || m_state.GridEditAktiv)
            return false;
        if (!m_model->rowRefused() && !m_model->leavingAsks())
            return m_model->submitRow();
        // A refused row (edited since or not) is tried again on every
        // refresh, without waiting for a lock: once its cause is gone the
        // new rows come. Until then the row's message has said that they
        // wait for it.
        const DbOhneWarten sofort(m_model->source().database());
        return m_model->submitRow(true, false);
    }
    if (editor) {
        // The text in the editor goes into the row first; a value the checks
        // refused as it stands is not offered to them again.
        if (!g->commitEditor(true))
            return false;
        g->closeOpenEditor();
    }
    // A refused row keeps what its message promised, also when it was
    // edited since: tried again here and, refused still, the question.
    if (m_model->rowRefused() || m_model->leavingAsks()) {
        // Told already in this action of the user: the view stays.
        if (m_model->refusalJustTold() || !verlasseAbgelehnteZeile(*m_model))
            return false;
    } else if (!m_model->submitRow()) {
        return false;
    }
    m_state.GridEditAktiv = false;
    return true;
}

}  // namespace views
