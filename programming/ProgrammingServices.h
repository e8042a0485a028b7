#pragma once
// What the main window needs of the sensor programming dialog `Dlg_Pgmieren`.
// The program installs ProgrammierDienste (ProgrammierDienste.h); tests
// install the recording fake of testsupport/. The flag bIsPgmDlg (the
// dialog is open) lives in sitedb/MainServices.h, as the lower layers read it.

#include <QString>

#include <optional>

class MainServices;
class QDialog;

// The sensor the programming dialog shows: Sensoren.ID, serial, stored
// phone, and where it is installed (0 / empty when it is on no point).
struct PgmSensorwahl {
    qint32 sensorId = 0;
    qint32 serial = 0;
    QString telefon;
    qint32 mpId = 0;
    qint32 objektId = 0;
    qint32 bereichId = 0;
    QString bereichName;
};

class ProgrammingServices {
public:
    virtual ~ProgrammingServices() = default;

    // The programming dialog for the current selection, with `mainform` as
    // its main window, not yet shown; the caller places it and shows it
    // modally. The dialog stays owned by the services. Null when there is
    // none.
    virtual QDialog *Dlg_Pgmieren(MainServices *mainform) = 0;
    // The sensor the last dialog showed when it closed, for the window's
    // selection; none when it showed no sensor (or there was no dialog).
    virtual std::optional<PgmSensorwahl> sensorwahl() const { return std::nullopt; }
};

// The program-wide instance; a silent one (no dialog) until a program or a
// test installs its own.
ProgrammingServices &programming();
// Installs `p` (not owned; null restores the silent one).
void setProgramming(ProgrammingServices *p);
