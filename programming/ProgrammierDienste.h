#pragma once
// The program's programming services: a new "Sensor programmieren" dialog
// for every opening, owned here until the next opening or the end.
#include <QPointer>

#include "programming/Dlg_Pgmieren.h"
#include "programming/ProgrammingServices.h"

class ProgrammierDienste : public ProgrammingServices {
public:
    ProgrammierDienste() = default;
    ~ProgrammierDienste() override;
    ProgrammierDienste(const ProgrammierDienste &) = delete;
    ProgrammierDienste &operator=(const ProgrammierDienste &) = delete;

    // The dialog of the previous opening goes; the new one belongs to the
    // main window's widget (when there is one) and to these services.
    QDialog *Dlg_Pgmieren(MainServices *mainform) override;
    std::optional<PgmSensorwahl> sensorwahl() const override;

private:
    QPointer<::Dlg_Pgmieren> m_dialog;
};
