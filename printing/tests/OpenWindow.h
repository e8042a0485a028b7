#pragma once
// The preview window as the main window opens it for a report of kind
// `kind` (-1 table, 0 plot): made over `main`, shown, Init, first rendering.
#include "printing/PrintTable.h"

namespace printing_test {

inline printing::PrintTable *oeffneFenster(QWidget *main, qint16 kind) {
    bPrintTable = kind;
    auto *w = new printing::PrintTable(main);
    w->setGeometry(4, 23, 1100, 700);
    w->show();
    w->Init();
    w->btnPrint_Click(0);
    return w;
}

}  // namespace printing_test
