#pragma once
// The look all three programs share: one application font whose metrics fit
// the widths the stored layouts give in twips (an 8-point dialog font at 96
// dpi: Liberation Sans, metric-compatible with Arial), and Qt's German texts
// for its standard buttons and dialogs ("Ja", "Nein", "Abbrechen", the print
// dialogs). Each program calls installProgramLook() once, right after its
// application object exists and before it makes a window.
#include <QFont>

class QCoreApplication;

namespace platform {

// The application font: Liberation Sans, 8 pt.
QFont programFont();

// Sets programFont() as the application font and loads Qt's German
// translation (qtbase_de from Qt's translations folder). Returns false when
// the translation could not be loaded; the program then runs with Qt's
// English standard texts and the cause is logged.
bool installProgramLook(QCoreApplication &app);

}  // namespace platform
