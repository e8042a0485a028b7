#pragma once
// The main window a report test opens the preview window over, with the
// recording main-window services and the report builders it opens with.
#include <QWidget>

#include "printing/PrintTable.h"
#include "testsupport/FakeMainServices.h"

namespace printing_test {

// The preview window as the main window opens it for a report of kind
// `kind` (-1 table, 0 plot) with the builders `table` and `plot`: made over
// `main`, shown, Init, first rendering.
inline printing::PrintTable *oeffneFenster(QWidget *main, qint16 kind,
                                           printing::ReportBuilder *table,
                                           printing::ReportBuilder *plot) {
    printState().bPrintTable = kind;
    auto *w = new printing::PrintTable(main, table, plot);
    w->setGeometry(4, 23, 1100, 700);
    w->show();
    w->Init();
    w->btnPrint_Click(0);
    return w;
}

class Hauptfenster {
public:
    Hauptfenster(printing::ReportBuilder *table, printing::ReportBuilder *plot)
        : table(table), plot(plot) {
        printState().reset();
        main.resize(1200, 800);
        main.show();
        services.windowWidget = &main;
    }
    Hauptfenster(const Hauptfenster &) = delete;
    Hauptfenster &operator=(const Hauptfenster &) = delete;

    printing::PrintTable *oeffne(qint16 kind) { return oeffneFenster(&main, kind, table, plot); }

    printing::ReportBuilder *table;
    printing::ReportBuilder *plot;
    QWidget main;
    testsupport::ScopedFakeMainServices services;
};

}  // namespace printing_test
