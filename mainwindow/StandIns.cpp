/*
 * Connects the program-wide service hooks to their implementations for as long as one StandIns
 * object lives. The constructor builds the services inside Impl and then registers plain pointers
 * to them; ownership stays with Impl. ExchangeStandIn only forwards the interface's calls to the
 * free functions that do the work.
 */
#include "mainwindow/StandIns.h"

#include "exchange/ExchangeServices.h"
#include "exchange/Fremdimportbefehl.h"
#include "exchange/Kartexbefehle.h"
#include "exchange/ui/BereichsexportDialog.h"
#include "exchange/ui/Bereichsimportbefehl.h"
#include "handheld/KartexTransfer.h"
#include "handheld/HandheldServices.h"
#include "platform/ui/Ui.h"
#include "printing/PlotReport.h"
#include "printing/PrintServices.h"
#include "printing/PrintTable.h"
#include "printing/TableReport.h"
#include "programming/ProgrammierDienste.h"

namespace mainwindow {

namespace {

class ExchangeStandIn : public ExchangeServices {
public:
    // The leading :: is needed: without it the name would find this member again and the call
    // would recurse without end.
    void Import_KartexDatei(const Selection &sel) override { ::Import_KartexDatei(sel); }
    bool Export_KartexDatei(const Selection &sel) override { return ::Export_KartexDatei(sel); }
    void Import_Bereich(qint32 bereichId, const QString &bereichName) override {
        exchangeui::Import_Bereich(bereichId, bereichName);
    }
    void Export_Bereich(qint32 bereichId, const QString &bereichName) override {
        exchangeui::Export_Bereich(bereichId, bereichName);
    }
    void Import_FremdDatenbank(qint32 bereichId) override {
        // The import path is read from the shared exchange state at the moment of the call, so it
        // has to be set before.
        Fremddatenbank_Importieren(exchangeState().sImportPath, bereichId);
    }
};

}  // namespace

struct StandIns::Impl {
    printing::PrintWindowService print;
    printing::TableReportBuilder tableReport;
    printing::PlotReportBuilder plotReport;
    ProgrammierDienste programming;
    ExchangeStandIn exchange;
    kartex::KartexTransfer handheld;
};

StandIns::StandIns() : d(std::make_unique<Impl>()) {
    setPrintWindow(&d->print);
    printing::setReportBuilders(&d->tableReport, &d->plotReport);
    setProgramming(&d->programming);
    setExchange(&d->exchange);
    setHandheld(&d->handheld);
}

// This body runs before d is destroyed, so the hooks let go of the services while these still
// exist.
StandIns::~StandIns() {
    setPrintWindow(nullptr);
    printing::setReportBuilders(nullptr, nullptr);
    setProgramming(nullptr);
    setExchange(nullptr);
    setHandheld(nullptr);
}

}  // namespace mainwindow
