// The one gate every path asks before the shown view is rebuilt or left:
// what was typed is written first, or the view stays.
#include "platform/ui/Ui.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/TableEngine.h"

namespace views {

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
        return !m_model->rowRefused() && m_model->submitRow();
    }
    if (editor) {
        // The text in the editor goes into the row first; a value the checks
        // refused as it stands is not offered to them again.
        if (!g->commitEditor(true))
            return false;
        g->closeOpenEditor();
    }
    if (!m_model->submitRow())
        return false;
    m_state.GridEditAktiv = false;
    return true;
}

}  // namespace views
