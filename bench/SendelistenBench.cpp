// The send lists of the handheld transfer over an area of 2,000 objects with
// 50,000 points and 20,000 series (each object 10 series, each series a
// value at every point of its object): the masks with their point counts,
// the series of every object, and the dialog's area choice on the tab
// "Messreihen" (query and list). Counters: median and spread in ms.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"
#include "handheld/DlgKartexRcv.h"
#include "handheld/HandheldState.h"
#include "handheld/SendList.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeMainServices.h"

namespace {

testsupport::BigSiteDb &site() {
    static testsupport::BigSiteDb big([] {
        testsupport::BigSiteDb::Groesse g;
        g.bereiche = 1;
        g.objekte = 2000;
        g.punkte = 50000;
        g.reihenJeObjekt = 10;
        g.sensoren = 500;
        g.tage = 30;
        return g;
    }());
    return big;
}

constexpr qint32 kBereich = 1;

template <class Fill>
void liste(benchmark::State &state, Fill fill) {
    if (!site().ok()) {
        state.SkipWithError("no site database");
        return;
    }
    bench::Stoppuhr uhr;
    size_t eintraege = 0;
    for (auto _ : state)
        eintraege =
            uhr.miss([&] { return fill(kBereich).value_or(std::vector<kartex::SendEntry>{}); })
                .size();
    state.counters["eintraege"] = double(eintraege);
    uhr.setzeStreuung(state);
}

void BM_Sendeliste_Masken(benchmark::State &state) {
    liste(state, kartex::Fill_SendMasken);
}
BENCHMARK(BM_Sendeliste_Masken)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_Sendeliste_Messreihen(benchmark::State &state) {
    liste(state, kartex::Fill_SendMessreihen);
}
BENCHMARK(BM_Sendeliste_Messreihen)->Iterations(20)->Unit(benchmark::kMillisecond);

// The area choice of the dialog in send mode (second generation) on the tab
// "Messreihen": the series query and the 20,000 list entries.
void BM_Sendeliste_Dialog(benchmark::State &state) {
    if (!site().ok()) {
        state.SkipWithError("no site database");
        return;
    }
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Program Files/Wegmate/Neu"));
    kartex::FolderHcom hcom;
    kartex::FolderCeRemote ce(root.path());
    testsupport::ScopedFakeMainServices main;
    main.tree[QStringLiteral("D")] = {
        {QStringLiteral("E1"), QStringLiteral("Bereich 1"), {}, false}};
    handheldState().bIsKartexDlg = true;
    auto *dlg = new kartex::Dlg_KartexRcv(hcom, ce);
    dlg->bIsSendDlg = true;
    dlg->Form_Load();
    dlg->Timer1_Timer();
    dlg->TabStrip1->setCurrentIndex(1);
    dlg->cboEigentuemer->setCurrentIndex(0);
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] { emit dlg->cboEigentuemer->activated(0); });
        state.counters["eintraege"] = dlg->lvwKartex->topLevelItemCount();
    }
    uhr.setzeStreuung(state);
    dlg->Form_Unload();
    delete dlg;
    handheldState().reset();
}
BENCHMARK(BM_Sendeliste_Dialog)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
