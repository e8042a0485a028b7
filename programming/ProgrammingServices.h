#pragma once
// What the main window needs of the sensor programming dialog `Dlg_Pgmieren`.
// The program installs ProgrammierDienste (ProgrammierDienste.h); tests
// install the recording fake of testsupport/. The flag bIsPgmDlg (the
// dialog is open) lives in sitedb/MainServices.h, as the lower layers read it.

class MainServices;
class QDialog;

class ProgrammingServices {
public:
    virtual ~ProgrammingServices() = default;

    // The programming dialog for the current selection, with `mainform` as
    // its main window, not yet shown; the caller places it and shows it
    // modally. The dialog stays owned by the services. Null when there is
    // none.
    virtual QDialog *Dlg_Pgmieren(MainServices *mainform) = 0;
};

// The program-wide instance; a silent one (no dialog) until a program or a
// test installs its own.
ProgrammingServices &programming();
// Installs `p` (not owned; null restores the silent one).
void setProgramming(ProgrammingServices *p);
