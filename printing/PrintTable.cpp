/*
 * Shows a report over the main window and sends it to a printer. PrintWindowService owns the two
 * report builders and makes a new PrintTable in showPreview(); Init() then sets the options for
 * the kind in printState(), and button 0 renders. render() opens the document, reads the rows of
 * the main window's query and passes the window to the builder. With the document open, button 0
 * prints instead, while a changed option closes the document and renders again. So showPreview(),
 * Init() and btnPrint_Click(0) must come in that order.
 */
#include "printing/PrintTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

#include "dialogs/Listen.h"
#include "exchange/Exportlauf.h"
#include "platform/ScreenMetrics.h"
#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WidgetUtils.h"
#include "printing/PlotReport.h"
#include "printing/PreviewWidget.h"
#include "printing/PrintRender.h"
#include "printing/TableReport.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/Druckauftrag.h"

namespace printing {

namespace {

std::function<bool(QPrintDialog &)> g_dialogRunner;
QPrinter *g_printer = nullptr;

int px(int twips) {
    return platform::twipsToPixels(twips);
}

bool on(qint16 flag) {
    return flag != 0;
}

qint16 flag(bool b) {
    return b ? -1 : 0;
}

struct ButtonDef {
    int index;
    const char *caption;
    int left, width;
    const char *tip;
    bool bold;
};

// Left to right in twips, each starting where the last ends: "<<" at 975 with width 375 meets "<"
// at 1350. `index` is the slot in btnPrint and the number btnPrint_Click() acts on, not the
// position.
const ButtonDef kButtons[] = {
    {0, "Drucken", 0, 975, "Druckerausgabe", false},
    {6, "<<", 975, 375, nullptr, true},
    {2, "<", 1350, 375, "Zurückblättern", true},
    {1, ">", 1725, 375, "Vorblättern", true},
    {7, ">>", 2100, 375, nullptr, true},
    {3, "Vergrößern", 2475, 975, "Bild vergrößern", false},
    {4, "Verkleinern", 3450, 975, "Bild verkleinern", false},
    {5, "Schließen", 4425, 975, "Vorschau beenden", false},
};

struct BoxDef {
    int index;
    const char *caption;
    int left, width;
    const char *tip;
};

const BoxDef kBoxes[] = {
    {2, "Meter", 5760, 855, "Spalte ein-/ausblenden"},
    {0, "AC", 6600, 550, "Spalte ein-/ausblenden"},
    {1, "Mikrovolt", 7320, 1095, "Spalte ein-/ausblenden"},
    {3, "QM", 8520, 550, "Qualitätsmanagement ein-/ausblenden"},
};

constexpr int kButtonHeight = 375;
constexpr int kBoxTop = 50;
constexpr int kBoxHeight = 255;

// Moves `w` to (left, top) keeping its size; widths of labels follow their text.
void place(QWidget *w, int left, int top) {
    w->move(left, top);
}

int rightEdge(const QWidget *w) {
    return w->x() + w->width();
}

}  // namespace

QPrinter &appPrinter() {
    // Made on first use and ended with the application object.
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        // Runs while the application object is being destroyed, since a QPrinter must not outlive
        // it; the cleared pointer lets a later call make a new one.
        qAddPostRoutine([] {
            delete g_printer;
            g_printer = nullptr;
        });
    }
    return *g_printer;
}

void setPrintDialogRunner(std::function<bool(QPrintDialog &)> runner) {
    g_dialogRunner = std::move(runner);
}

// The builders are not owned and must outlive the window.
PrintTable::PrintTable(QWidget *mainWindow, ReportBuilder *table, ReportBuilder *plot)
    : QWidget(mainWindow), m_main(mainWindow), m_table(table), m_plot(plot) {
    setObjectName(QStringLiteral("PrintTable"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Window).darker(108));
    setPalette(pal);
    // Set before buildControls(), which sizes the labels and lists by the font they inherit.
    setFont(QFont(QStringLiteral("Arial"), 8));
    buildControls();
    // Load
    bFirstPrint = -1;
}

PrintTable::~PrintTable() = default;

void PrintTable::buildControls() {
    for (const ButtonDef &d : kButtons) {
        auto *b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setGeometry(px(d.left), 0, px(d.width), px(kButtonHeight));
        if (d.tip)
            b->setToolTip(QString::fromUtf8(d.tip));
        if (d.bold) {
            QFont f(QStringLiteral("Arial"));
            f.setPointSizeF(9.75);
            f.setBold(true);
            b->setFont(f);
        }
        b->setFocusPolicy(Qt::NoFocus);
        btnPrint[static_cast<size_t>(d.index)] = b;
        connect(b, &QPushButton::clicked, this, [this, i = d.index] { btnPrint_Click(i); });
    }
    // Paging starts off until zeigeSeite() compares the page with the count; nothing here turns 6
    // and 7 on.
    btnPrint[6]->setEnabled(false);
    btnPrint[7]->setEnabled(false);
    btnPrint[1]->setEnabled(false);
    btnPrint[2]->setEnabled(false);

    for (const BoxDef &d : kBoxes) {
        auto *c = new QCheckBox(QString::fromUtf8(d.caption), this);
        c->setGeometry(px(d.left), px(kBoxTop), px(d.width), px(kBoxHeight));
        c->setToolTip(QString::fromUtf8(d.tip));
        chkPrintCol[static_cast<size_t>(d.index)] = c;
        connect(c, &QCheckBox::toggled, this, [this, i = d.index] { onColumn(i); });
    }

    const char *labels[] = {"Maßstab :", "Text :", "Vergleich :"};
    for (int i = 0; i < 3; ++i) {
        lblPrint[static_cast<size_t>(i)] = new QLabel(QString::fromUtf8(labels[i]), this);
        lblPrint[static_cast<size_t>(i)]->adjustSize();
    }
    lblPrint[2]->hide();
    lblPrint[2]->setEnabled(false);

    auto combo = [this](const QStringList &entries, const char *tip) {
        auto *c = new QComboBox(this);
        c->setEditable(false);
        c->addItems(entries);
        // Filling selects the first entry; -1 leaves the list blank, so that picking even "(ohne)"
        // is a change and reaches the handler.
        c->setCurrentIndex(-1);
        if (tip)
            c->setToolTip(QString::fromUtf8(tip));
        c->setFocusPolicy(Qt::ClickFocus);
        return c;
    };
    cboPrintScale =
        combo({QStringLiteral("(ohne)"), QStringLiteral("1:5000"), QStringLiteral("1:10000"),
               QStringLiteral("1:25000 "), QStringLiteral("1:50000"), QStringLiteral("1:100000")},
              "Plotmaßstab wählen");
    cboPrintText = combo(
        {QStringLiteral("(ohne)"), QString::fromUtf8("Örtlichkeit"), QStringLiteral("Kommentar")},
        nullptr);
    cboPrintCompare = combo({}, "Messreihe für Vergleich wählen");
    cboPrintCompare->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboPrintCompare->hide();
    cboPrintCompare->setEnabled(false);
    for (QComboBox *c : {cboPrintScale, cboPrintText, cboPrintCompare})
        c->resize(px(1350), c->sizeHint().height());
    connect(cboPrintScale, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { onScale(); });
    connect(cboPrintText, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { onText(); });
    connect(cboPrintCompare, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { onCompare(); });

    VPE = new QScrollArea(this);
    VPE->setAlignment(Qt::AlignCenter);
    VPE->setFrameShape(QFrame::NoFrame);
    m_preview = new PreviewWidget;
    m_preview->setDocument(&m_doc);
    VPE->setWidget(m_preview);
    VPE->hide();
}

// QRect::bottom() is the last row inside, hence the + 1; 3 pixels of gap follow. A list at y 28
// and 22 high has bottom 49, so the pages start at 53.
void PrintTable::Form_Resize() {
    // The pages under the buttons, and under the comparison list when it
    // has a line of its own.
    int top = btnPrint[0]->height();
    if (cboPrintCompare->isVisibleTo(this))
        top = qMax(top, cboPrintCompare->geometry().bottom() + 1 + 3);
    VPE->setGeometry(0, top, width(), qMax(0, height() - top));
}

void PrintTable::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    if (lblPrint[2]->isVisibleTo(this))
        layoutCompare();
    else
        Form_Resize();
}

// A stored 0 does not clear a box, so this counts on a new window whose boxes are unchecked. A box
// that changes calls onColumn(), which returns at once while no document is open; after render()
// it would close and rebuild the report each time.
void PrintTable::Init() {
    const PrintState &st = printState();
    if (on(st.bPrintTable)) {
        for (int i : {2, 0, 1})
            chkPrintCol[static_cast<size_t>(i)]->show();
        for (QWidget *w :
             {static_cast<QWidget *>(lblPrint[0]), static_cast<QWidget *>(lblPrint[1]),
              static_cast<QWidget *>(cboPrintScale), static_cast<QWidget *>(cboPrintText)})
            w->hide();
        if (on(st.bPrintMeter))
            chkPrintCol[2]->setChecked(true);
        if (on(st.bPrintAC))
            chkPrintCol[0]->setChecked(true);
        if (on(st.bPrintMikro))
            chkPrintCol[1]->setChecked(true);
        if (on(st.bPrintQM))
            chkPrintCol[3]->setChecked(true);
        if (IsTankAnlage(auswahl())) {
            chkPrintCol[0]->setChecked(false);
            chkPrintCol[1]->setChecked(false);
        }
    } else {
        bPlotCompare = 0;
        chkPrintCol[2]->hide();
        chkPrintCol[1]->hide();
        layoutPlotOptions();
        fillCompareList();
    }
    sngZoom = 0.81f;
    m_preview->setZoom(sngZoom);
}

// Chains the plot options from left to right, each from the right edge of the one before, so the
// order of the calls matters. The row starts at the Meter box, which is hidden but still holds its
// position. layoutCompare() comes last because it reads where the others ended up.
void PrintTable::layoutPlotOptions() {
    QCheckBox *meter = chkPrintCol[2];
    QLabel *scale = lblPrint[0], *text = lblPrint[1], *compare = lblPrint[2];
    QCheckBox *qm = chkPrintCol[3], *ac = chkPrintCol[0];
    place(scale, meter->x() - 10, meter->y() + 3);
    place(cboPrintScale, rightEdge(scale), scale->y() - 4);
    place(text, rightEdge(cboPrintScale) + 5, meter->y() + 3);
    text->show();
    place(cboPrintText, rightEdge(text) - 3, scale->y() - 4);
    cboPrintText->show();
    scale->show();
    cboPrintScale->show();
    qm->setText(QStringLiteral("QM"));
    place(qm, rightEdge(cboPrintText) + 10, scale->y() - 1);
    if (on(printState().bPrintQM))
        qm->setChecked(true);
    ac->setText(QStringLiteral("AC"));
    ac->setToolTip(QStringLiteral("Wechselspannung ein-/ausblenden"));
    place(ac, rightEdge(qm) + 3, scale->y() - 1);
    ac->show();
    compare->setText(QStringLiteral("Vergleich : "));
    compare->adjustSize();
    compare->show();
    cboPrintCompare->show();
    layoutCompare();
}

// Gives the list its full width first, so that a window made wider again undoes an earlier
// squeeze. Example: with x 600, label 60 and list 150 in a window 800 wide, 600 + 60 + 3 + 150 =
// 813 is over 796, so both move to the second line.
void PrintTable::layoutCompare() {
    QLabel *compare = lblPrint[2];
    // As wide as its longest entry, at least 100 px; the open list too.
    cboPrintCompare->resize(qMax(100, cboPrintCompare->sizeHint().width()),
                            cboPrintCompare->height());
    Util_ListeBreitGenug(cboPrintCompare);
    // The label beside the "AC" box and the list beside the label; both on
    // a line of their own under the options when the window is too narrow.
    int x = chkPrintCol[0]->x() + 40;
    int y = lblPrint[1]->y();
    if (x + compare->width() + 3 + cboPrintCompare->width() > width() - 4) {
        x = lblPrint[0]->x();
        y = btnPrint[0]->height() + 3 + 4;
    }
    place(compare, x, y);
    place(cboPrintCompare, rightEdge(compare) + 3, y - 4);
    // Narrower than its entries only where the window leaves no more room;
    // the open list still shows them whole.
    if (rightEdge(cboPrintCompare) > width() - 4)
        cboPrintCompare->resize(qMax(60, width() - 4 - cboPrintCompare->x()),
                                cboPrintCompare->height());
    Form_Resize();
}

// Entry 0 from Fill_Messreihen() gives way to "(ohne)" with data 0, the value onCompare() reads as
// no comparison. With bIgnoreOptionClick on, onCompare() returns at once for the changes made
// here.
void PrintTable::fillCompareList() {
    // Filling and trimming the list is no choice of the user.
    bIgnoreOptionClick = -1;
    Fill_Messreihen(auswahl().SObjektID, cboPrintCompare);
    cboPrintCompare->removeItem(0);
    cboPrintCompare->insertItem(0, QStringLiteral("(ohne)"), 0);
    cboPrintCompare->setCurrentIndex(0);
    // Takes out the selected series, so that it cannot be compared with itself. If that was the
    // current entry, the list would move on to a neighbour by itself, so the selection is cleared.
    for (int i = 0; i < cboPrintCompare->count(); ++i) {
        if (cboPrintCompare->itemData(i).toInt() == auswahl().MessreiheID) {
            const bool current = cboPrintCompare->currentIndex() == i;
            cboPrintCompare->removeItem(i);
            if (current)
                cboPrintCompare->setCurrentIndex(-1);
            break;
        }
    }
    bIgnoreOptionClick = 0;
    // A table without a series condition loads no comparison series: offer none.
    MainServices *main = mainServices();
    const bool series = main && hatMessreiheBedingung(main->shownQuery());
    if (series && cboPrintCompare->count() >= 2) {
        cboPrintCompare->setEnabled(true);
        lblPrint[2]->setEnabled(true);
    } else {
        cboPrintCompare->hide();
        cboPrintCompare->setEnabled(false);
        lblPrint[2]->hide();
        lblPrint[2]->setEnabled(false);
    }
    // isVisibleTo() asks whether the label itself was hidden; isVisible() would also be false
    // while the window is not shown yet.
    if (lblPrint[2]->isVisibleTo(this))
        layoutCompare();
    else
        Form_Resize();
}

// Needs iPrintPages set beforehand: page 1 of 3 turns on only ">", page 1 with a count of 0 turns
// on neither.
void PrintTable::zeigeSeite(int page) {
    m_preview->setPage(page);
    m_preview->refresh();
    btnPrint[2]->setEnabled(page > 1);
    btnPrint[1]->setEnabled(page < iPrintPages);
}

bool PrintTable::CloseAll() {
    return m_doc.close();
}

// Button 0 has two meanings: without an open document it renders, with one it prints. Until then 1
// to 4 render as well. 5 and up close the window, which closeEvent() may refuse, and go no
// further. Paging stays within 1 to iPrintPages.
void PrintTable::btnPrint_Click(int index) {
    chkPrintCol[3]->setFocus();
    if (m_main)
        m_main->setFocus();
    if (index >= 5) {
        close();
        return;
    }
    if (!m_doc.isOpen()) {
        if (index >= 0)
            render();
        return;
    }
    switch (index) {
    case 0: drucken(); break;
    case 1:
    case 2: {
        const int page = m_preview->page();
        if (index == 1 && page < iPrintPages)
            m_preview->setPage(page + 1);
        else if (index == 2 && page > 1)
            m_preview->setPage(page - 1);
        m_preview->refresh();
        btnPrint[2]->setEnabled(m_preview->page() > 1);
        btnPrint[1]->setEnabled(m_preview->page() < iPrintPages);
        break;
    }
    case 3:
    case 4: zoom(index); break;
    default: break;
    }
}

// The limits are tested before the step, so the result can pass them: from 0.81, seven steps up
// end at about 5.96 and four steps down at about 0.26.
void PrintTable::zoom(int index) {
    if (index == 3 && sngZoom < 5)
        sngZoom *= 1.33f;
    if (index == 4 && sngZoom > 0.3f)
        sngZoom *= 0.75f;
    m_preview->setZoom(sngZoom);
    m_preview->refresh();
}

// Called with the document closed. The rows are read on every run, so a changed option also picks
// up changed data. The builder gets the window itself and has to set iPrintPages and show a page,
// as render() does that only when there is no builder.
void PrintTable::render() {
    m_preview->setZoom(sngZoom);
    VPE->show();
    VPE->setEnabled(true);
    m_doc.open();
    m_preview->setDocument(&m_doc);
    m_doc.setAlign(Align::Left, false, false, false);
    sPrintFont = QStringLiteral("Arial");
    MainServices *main = mainServices();
    m_rows = main ? Lies_ReportRows(main->shownQuery()) : ReportRows();
    btnPrint[0]->setEnabled(true);
    ReportBuilder *builder = on(printState().bPrintTable) ? m_table : m_plot;
    if (m_rows.fehler.vorhanden()) {
        nichtGelesen(m_rows.fehler);
    } else if (builder) {
        builder->build(*this);
    } else {
        iPrintPages = static_cast<qint16>(m_doc.pageCount());
        zeigeSeite(1);
    }
}

// Leaves the document open with the message as its page, so that an option change finds it open,
// closes it and reads again. The count of 0 keeps both paging buttons off in zeigeSeite(1).
void PrintTable::nichtGelesen(const DbFehler &fehler) {
    const QString grund =
        exchange::Datenbank_Lesefehler(fehler, EigeneVerbindung::vonDbMain().pfad());
    // Nothing to print; the page says what is missing rather than standing
    // empty.
    btnPrint[0]->setEnabled(false);
    m_doc.setFont(sPrintFont, 12);
    m_doc.setAlign(Align::Left, false, false, false);
    m_doc.textInBox(200, 250, 2700, 600,
                    QStringLiteral("Nicht gelesen: der Bericht ist nicht erstellt. ") + grund);
    iPrintPages = 0;
    zeigeSeite(1);
    platform::ui().msgBox(QStringLiteral("Der Bericht kann nicht erstellt werden:\r\n") + grund +
                              QStringLiteral("\r\n\r\nEine Änderung der Optionen liest die "
                                             "Zeilen neu."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Drucken"));
}

// Closing comes first because btnPrint_Click(0) would print an open document instead of rendering
// it.
void PrintTable::closeAndRender() {
    // A document that cannot be closed (still printing) stays as it is.
    if (!m_doc.close())
        return;
    btnPrint_Click(0);
}

// The runner, if set, replaces the dialog and its result decides. printDocument() marks the
// document as printing for the length of the job.
void PrintTable::drucken() {
    QPrinter &printer = appPrinter();
    QPrintDialog dialog(&printer, this);
    // Every page is printed: no page range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    const bool go = g_dialogRunner ? g_dialogRunner(dialog) : dialog.exec() == QDialog::Accepted;
    // The program's printer keeps the settings; the job prints on a printer
    // of its own and says when it fails.
    if (go)
        views::druckAuftrag(
            printer, [this](QPagedPaintDevice &auftrag) { return printDocument(m_doc, auftrag); },
            QStringLiteral("Drucken"));
}

// The number after the colon becomes the scale: "1:25000 " gives 25000, and "(ohne)", without a
// colon, gives 0. It is stored even with no document open, unlike the choice in onText().
void PrintTable::onScale() {
    if (on(bIgnoreOptionClick))
        return;
    const QString entry = cboPrintScale->currentText();
    const int colon = entry.indexOf(QLatin1Char(':'));
    printState().lPlotScale = colon < 0 ? 0 : vb::CLng(vb::Val(entry.mid(colon + 1)));
    if (m_doc.isOpen())
        closeAndRender();
}

void PrintTable::onText() {
    if (on(bIgnoreOptionClick) || !m_doc.isOpen())
        return;
    printState().iPlotText = static_cast<qint16>(qMax(0, cboPrintText->currentIndex()));
    closeAndRender();
}

// Gives -1 only for an entry with data other than 0, so "(ohne)" and a cleared selection both mean
// no comparison.
void PrintTable::onCompare() {
    if (on(bIgnoreOptionClick))
        return;
    const int i = cboPrintCompare->currentIndex();
    bPlotCompare = flag(i >= 0 && cboPrintCompare->itemData(i).toInt() != 0);
    if (m_doc.isOpen())
        closeAndRender();
}

// Closes before it stores, so a refused close leaves the options as they were. QM is stored for
// both kinds and AC in bPlotAC for the plot; the table's other columns wait for closeEvent(). The
// document is closed by then, so button 0 renders.
void PrintTable::onColumn(int index) {
    if (on(bIgnoreOptionClick) || !m_doc.isOpen())
        return;
    if (!m_doc.close())
        return;
    if (index == 3)
        printState().bPrintQM = flag(chkPrintCol[3]->isChecked());
    if (index == 0 && !on(printState().bPrintTable))
        printState().bPlotAC = flag(chkPrintCol[0]->isChecked());
    btnPrint_Click(0);
}

// Refusing keeps the window while the document cannot be closed. The kind is read from
// printState() only now, so bPrintTable must still be the one this window was set up for, or one
// report's boxes would be stored as the other's options.
void PrintTable::closeEvent(QCloseEvent *e) {
    // QueryUnload
    if (!CloseAll()) {
        e->ignore();
        return;
    }
    // Unload
    PrintState &st = printState();
    if (on(st.bPrintTable)) {
        st.bPrintMeter = flag(chkPrintCol[2]->isChecked());
        st.bPrintAC = flag(chkPrintCol[0]->isChecked());
        st.bPrintMikro = flag(chkPrintCol[1]->isChecked());
        st.bPrintQM = flag(chkPrintCol[3]->isChecked());
    }
    e->accept();
    if (m_main) {
        m_main->raise();
        m_main->activateWindow();
    }
}

PrintWindowService::PrintWindowService()
    : m_tableReport(std::make_unique<TableReportBuilder>()),
      m_plotReport(std::make_unique<PlotReportBuilder>()) {}

// The window goes first, as it holds plain pointers to the builders, which are destroyed after
// this body.
PrintWindowService::~PrintWindowService() {
    delete m_window.data();
}

bool PrintWindowService::isPreviewVisible() const {
    return m_window && m_window->isVisible();
}

void PrintWindowService::closePreview() {
    if (m_window)
        m_window->close();
}

namespace {

// `twips` on the screen as pixels in `owner` (the screen's when none).
QRect previewRect(QWidget *owner, const QRect &twips) {
    const int tpp = platform::twipsPerPixel();
    QRect r(twips.left() / tpp, twips.top() / tpp, twips.width() / tpp, twips.height() / tpp);
    if (owner) {
        r.moveTopLeft(owner->mapFromGlobal(r.topLeft()));
        r = r.intersected(owner->rect());
    }
    return r;
}

}  // namespace

// An old window that refuses to close stays, and no new one is made. Otherwise a new one starts
// with unchecked boxes, as Init() expects, and gets its geometry before Init() lays out the
// options by its width. Nothing is rendered yet.
void PrintWindowService::showPreview(QWidget *owner, const QRect &twips) {
    if (m_window && !m_window->close())
        return;
    m_window = new PrintTable(owner, m_tableReport.get(), m_plotReport.get());
    m_window->setGeometry(previewRect(owner, twips));
    m_window->show();
    m_window->raise();
    if (owner)
        owner->setFocus();
}

void PrintWindowService::placePreview(const QRect &twips) {
    if (!m_window || !m_window->isVisible())
        return;
    m_window->setGeometry(previewRect(m_window->parentWidget(), twips));
    m_window->update();
}

void PrintWindowService::Init() {
    if (m_window)
        m_window->Init();
}

void PrintWindowService::btnPrint_Click(int index) {
    if (m_window)
        m_window->btnPrint_Click(index);
}

}  // namespace printing
