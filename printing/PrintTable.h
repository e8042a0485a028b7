#pragma once
// The print preview window PrintTable: a borderless child of the main window
// lying over its work area. A row of buttons (print, page, zoom, close) and
// the option controls of the chosen report sit on top, the preview of the
// document below. The report kind comes from bPrintTable (-1 the table
// report, 0 the plot report); the options the user picks go to the
// program-wide print options of PrintState.h.
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "printing/PrintDoc.h"
#include "printing/PrintPreview.h"
#include "printing/PrintState.h"
#include "printing/ReportRows.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace printing {

class PreviewWidget;
class PrintTable;

// Builds one report into the open document of the window: sets iPrintPages
// and shows page 1 with the page buttons (PrintTable::zeigeSeite(1)).
class ReportBuilder {
public:
    virtual ~ReportBuilder() = default;
    virtual void build(PrintTable &w) = 0;
};

// The program's printer, shared by every print and the printer set-up.
QPrinter &appPrinter();
// Runs the print dialog; true when the user chose to print. Tests replace it.
void setPrintDialogRunner(std::function<bool(QPrintDialog &)> runner);

class PrintTable : public QWidget {
    Q_OBJECT
public:
    // `table` and `plot` build the table and the plot report (not owned;
    // null builds an empty page).
    PrintTable(QWidget *mainWindow, ReportBuilder *table, ReportBuilder *plot);
    ~PrintTable() override;

    // Closes the open document; false while a print job of it runs.
    bool CloseAll();
    // 0 print (render when no document is open), 1 next page, 2 previous
    // page, 3 zoom in, 4 zoom out, 5 to 7 close the window.
    void btnPrint_Click(int index);
    // Prepares the option controls for the report kind bPrintTable.
    void Init();
    // Places the preview area below the button row.
    void Form_Resize();

    // Shows page `page` and enables "<" and ">" for it.
    void zeigeSeite(int page);
    PrintDoc &doc() { return m_doc; }
    // The rows of the table shown, read at each rendering.
    const ReportRows &rows() const { return m_rows; }
    // The report could not be made because what it reads could not be read
    // (`fehler`): the user is told why, once, and the window offers nothing
    // to print until a rendering reads it whole.
    void nichtGelesen(const DbFehler &fehler);
    PreviewWidget *preview() const { return m_preview; }

    // Controls, by their indices.
    std::array<QPushButton *, 8> btnPrint{};
    std::array<QCheckBox *, 4> chkPrintCol{};
    std::array<QLabel *, 3> lblPrint{};
    QComboBox *cboPrintScale = nullptr;
    QComboBox *cboPrintText = nullptr;
    QComboBox *cboPrintCompare = nullptr;
    QScrollArea *VPE = nullptr;

    // Window variables.
    float sngZoom = 0.81f;
    qint16 iPrintPages = 0;
    qint16 bIgnoreOptionClick = 0;
    qint16 bPlotCompare = 0;
    qint16 bFirstPrint = -1;
    QString sPrintFont = QStringLiteral("Arial");

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildControls();
    void layoutPlotOptions();
    void layoutCompare();
    void fillCompareList();
    void render();
    void closeAndRender();
    void drucken();
    void zoom(int index);
    void onScale();
    void onText();
    void onCompare();
    void onColumn(int index);

    QPointer<QWidget> m_main;
    ReportBuilder *m_table;
    ReportBuilder *m_plot;
    PrintDoc m_doc;
    ReportRows m_rows;
    PreviewWidget *m_preview = nullptr;
};

class PlotReportBuilder;
class TableReportBuilder;

// The report window as the main window reaches it: makes a new PrintTable
// with the program's report builders on every opening (so each starts from
// its design state).
class PrintWindowService : public PrintPreview {
public:
    PrintWindowService();
    ~PrintWindowService() override;
    PrintWindowService(const PrintWindowService &) = delete;
    PrintWindowService &operator=(const PrintWindowService &) = delete;
    bool isPreviewVisible() const override;
    void closePreview() override;
    void showPreview(QWidget *owner, const QRect &twips) override;
    void placePreview(const QRect &twips) override;
    void Init() override;
    void btnPrint_Click(int index) override;
    // The open window, or null.
    PrintTable *window() const { return m_window; }

private:
    std::unique_ptr<TableReportBuilder> m_tableReport;
    std::unique_ptr<PlotReportBuilder> m_plotReport;
    QPointer<PrintTable> m_window;
};

}  // namespace printing
