#pragma once
// The area import command of the main window: asks for an area file and
// reads it into the selected area.
#include <QString>

namespace exchangeui {

// The place the open dialog of the area import starts at: the remembered
// import `letzterImport` when there is one, else the folder of the last
// export target `letzterExport`, else the area's name without "/", "\", ":",
// "*" and "?" with ".cvd" in "Kartex/" of the program folder
// `programmOrdner` (with its trailing separator).
QString Bereichsimport_Startpfad(const QString &letzterImport, const QString &letzterExport,
                                 const QString &bereichName, const QString &programmOrdner);

// The command for the selected area `bereichId` named `bereichName` (0:
// none, it does nothing): asks for the file from the remembered place,
// remembers the choice, imports it with the busy cursor and the progress
// window, and builds the tree again.
void Import_Bereich(qint32 bereichId, const QString &bereichName);

}  // namespace exchangeui
