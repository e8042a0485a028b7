#pragma once
// A bare window carrying the table for the table benchmarks: tab strip and
// grid in 1000 x 700 px, no header line or controls.
#include <QApplication>
#include <QPixmap>
#include <QSqlDatabase>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/Stoppuhr.h"
#include "sitedb/MainServices.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"

namespace bench {

class Fenster : public QWidget, public views::GridHost {
public:
    Fenster() {
        auto *l = new QVBoxLayout(this);
        m_tabs = new views::ViewTabs(this);
        m_grid = new views::GridView(this);
        l->addWidget(m_tabs);
        l->addWidget(m_grid, 1);
        resize(1000, 700);
    }
    views::GridView *grid() override { return m_grid; }
    views::ViewTabs *tabs() override { return m_tabs; }
    void showHeader(const views::HeaderDef &) override {}
    void setHeadingVisible(bool) override {}
    void setControlVisible(views::GridControl, bool) override {}
    void resetGridControls() override {}
    void Menu_Refresh() override {}
    void TabStrip1_Resize() override {}
    void chkGrid2_Click() override {}
    int Get_MaxColors() override { return 9999; }
    // The engine reads the selection through the program's services, as
    // in the window; without services there is no selection to keep.
    void auswahlUebernehmen(const Selection &s) override {
        if (mainServices())
            auswahl() = s;
    }

private:
    views::GridView *m_grid;
    views::ViewTabs *m_tabs;
};

// A shown Fenster with a table engine on `db`, set up as the program does
// (the start view shown).
struct Tabelle {
    Fenster fenster;
    views::TableEngine engine;

    explicit Tabelle(QSqlDatabase db) {
        fenster.show();
        engine.data().setConnection(db);
        engine.Grid_Init(&fenster);
        QApplication::processEvents();
    }
    // Runs `laden` and paints the table's first screen; the time in ms.
    double ersterBildschirm(const std::function<void()> &laden) {
        QPixmap bild;  // let go after the timed step
        return stoppe([&] {
            laden();
            bild = fenster.grid()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
        });
    }
};

}  // namespace bench
