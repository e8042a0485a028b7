#pragma once
// A window with nothing but what the table engine needs: the table, the tab
// strip above it and the header line; the window's routines are recorded.
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <map>
#include <vector>

#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridView.h"
#include "views/engine/HeaderLine.h"
#include "views/engine/ViewTabs.h"

namespace testsupport {

class BareGridHost : public QWidget, public views::GridHost {
public:
    explicit BareGridHost(QWidget *parent = nullptr);

    // What Get_MaxColors answers.
    int maxColors = 9999;
    // The window's routines called, in order: "Menu_Refresh",
    // "TabStrip1_Resize", "chkGrid2_Click", "resetGridControls".
    std::vector<QString> calls;
    int count(const QString &name) const;
    // The last visibility given to each control.
    std::map<views::GridControl, bool> controls;
    views::HeaderDef header;
    bool headingVisible = false;
    // What the status line was told of the table's rows, in order; the
    // last one is shown.
    struct Tabellenstand {
        QString text;
        bool fehler = false;
    };
    std::vector<Tabellenstand> tabellenstaende;
    // What it was told of a write of the table waiting for a lock, in order.
    std::vector<Tabellenstand> schreibstaende;

    views::HeaderLine line;
    std::array<QLabel *, 5> &labels = line.labels;
    std::array<QLineEdit *, 5> &fields = line.fields;

    views::GridView *grid() override { return m_grid; }
    views::ViewTabs *tabs() override { return m_tabs; }
    void showHeader(const views::HeaderDef &header) override;
    void setHeadingVisible(bool visible) override;
    void setControlVisible(views::GridControl control, bool visible) override;
    void resetGridControls() override { calls.push_back(QStringLiteral("resetGridControls")); }
    void Menu_Refresh() override { calls.push_back(QStringLiteral("Menu_Refresh")); }
    void TabStrip1_Resize() override { calls.push_back(QStringLiteral("TabStrip1_Resize")); }
    void chkGrid2_Click() override { calls.push_back(QStringLiteral("chkGrid2_Click")); }
    int Get_MaxColors() override { return maxColors; }
    void zeigeTabellenstand(const QString &text, bool fehler) override {
        tabellenstaende.push_back({text, fehler});
    }
    void zeigeSchreibstand(const QString &text, bool fehler) override {
        schreibstaende.push_back({text, fehler});
    }
    // Takes the selection into the installed window services, as the main
    // window takes it into its own.
    void auswahlUebernehmen(const Selection &sel) override { auswahl() = sel; }

private:
    views::GridView *m_grid;
    views::ViewTabs *m_tabs;
};

}  // namespace testsupport
