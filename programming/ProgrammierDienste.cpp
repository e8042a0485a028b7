/*
 * Holds one programming dialog at a time through a QPointer, which turns null if the parent window
 * deletes the dialog first, so no dangling pointer is deleted.
 */
#include "programming/ProgrammierDienste.h"

#include "sitedb/MainServices.h"

ProgrammierDienste::~ProgrammierDienste() {
    delete m_dialog.data();
}

QDialog *ProgrammierDienste::Dlg_Pgmieren(MainServices *mainform) {
    delete m_dialog.data();
    m_dialog = new ::Dlg_Pgmieren(mainform, mainform ? mainform->window() : nullptr);
    return m_dialog.data();
}

std::optional<PgmSensorwahl> ProgrammierDienste::sensorwahl() const {
    if (!m_dialog || m_dialog->sensorwahl().sensorId == 0)
        return std::nullopt;
    return m_dialog->sensorwahl();
}
