#pragma once
// A bare window carrying the table for the table benchmarks: tab strip and
// grid in 1000 x 700 px, no header line or controls.
#include <QVBoxLayout>
#include <QWidget>

#include "views/engine/GridHost.h"
#include "views/engine/GridView.h"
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

private:
    views::GridView *m_grid;
    views::ViewTabs *m_tabs;
};

}  // namespace bench
