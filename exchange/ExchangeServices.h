#pragma once
// What the main window needs of the data exchange files: the handheld file
// import and export of the selected object, the area exchange files and the
// import of a customer's own measurement database. Until exchange is built,
// the program installs a stand-in that says so; tests install the recording
// fake of testsupport/.
#include "exchange/ExchangeState.h"

struct Selection;

class ExchangeServices {
public:
    virtual ~ExchangeServices() = default;

    // Handheld file import / export for the selected protected object
    // (Kartexbefehle.h: the export returns true when the window is to clear
    // the series from its selection).
    virtual void Import_KartexDatei(const Selection &sel) = 0;
    virtual bool Export_KartexDatei(const Selection &sel) = 0;
    // Area exchange file import into the database / export of the selected area.
    virtual void Import_Bereich(qint32 bereichId, const QString &bereichName) = 0;
    virtual void Export_Bereich(qint32 bereichId, const QString &bereichName) = 0;
    // Import of a customer's own measurement database into the selected area.
    virtual void Import_FremdDatenbank(qint32 bereichId) = 0;
};

// The program-wide instance; a silent one (does nothing) until a program or a
// test installs its own.
ExchangeServices &exchange();
// Installs `e` (not owned; null restores the silent one).
void setExchange(ExchangeServices *e);
