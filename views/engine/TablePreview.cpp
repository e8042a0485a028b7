/*
 * Shows a table's printout in a modal preview and prints it whole, by current page or by a typed
 * range. Grid_Tabellendruck gathers the content from the grid and hands it to the dialog, which
 * draws preview and paper through the same TabellenDruck. bauen creates the actions and widgets
 * and then calls verbinden, which needs them all to exist. The dialog's one QPrinter feeds the
 * preview, takes the print dialog's choices and serves as the model for each job. Two replaceable
 * functions can stand in for running either dialog.
 */
#include "views/engine/TablePreview.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

#include "platform/ui/Ui.h"
#include "views/engine/Druckauftrag.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridView.h"
#include "views/engine/TableEngine.h"

namespace views {

namespace {

// Run in place of the preview's exec() when set; empty means the dialog is executed modally.
std::function<void(TablePreview &)> g_runner;
// Run in place of the print dialog's exec() when set; its result decides whether anything is
// printed.
std::function<bool(QPrintDialog &)> g_dialogRunner;
const QString kTitel = QStringLiteral("Corvane Tabellendruck");

// The preview's commands: menu text, tip and picture.
enum Befehl {
    // The values index both kBefehlTexte and the action array in bauen, so a new command goes
    // before kBefehle and gets its row at the same position in the table.
    Drucken,
    Aktuelle,
    Mehrere,
    Beenden,
    Groesser,
    Kleiner,
    Einpassen,
    Erste,
    Vorige,
    Naechste,
    Letzte,
    kBefehle
};
// Both texts are UTF-8 literals and must be read with fromUtf8, as several contain umlauts.
struct BefehlText {
    const char *text;
    const char *tip;
    QStyle::StandardPixmap bild;
};
const BefehlText kBefehlTexte[kBefehle] = {
    {"Drucken", "Drucke das Dokument", QStyle::SP_DialogSaveButton},
    {"Drucke aktuelle Seite", "Drucke aktuelle Seite", QStyle::SP_FileIcon},
    {"Drucke mehrere Seiten", "Drucke mehrere Seiten", QStyle::SP_FileDialogListView},
    {"Beenden", "Beenden", QStyle::SP_DialogCloseButton},
    {"Vergrössern", "Vergrössern", QStyle::SP_ArrowUp},
    {"Verkleinern", "Verkleinern", QStyle::SP_ArrowDown},
    {"Auf Seite einpassen", "Auf Seite einpassen", QStyle::SP_TitleBarMaxButton},
    {"Erste Seite", "Gehe zu erster Seite", QStyle::SP_MediaSkipBackward},
    {"Vorherige Seite", "Gehe zu vorheriger Seite", QStyle::SP_MediaSeekBackward},
    {"Nächste Seite", "Gehe zu nächster Seite", QStyle::SP_MediaSeekForward},
    {"Letzte Seite", "Gehe zu letzter Seite", QStyle::SP_MediaSkipForward},
};

}  // namespace

// The page set-up comes before bauen because the preview widget created there lays out its pages
// from this printer.
TablePreview::TablePreview(TabellenDruck inhalt, QWidget *parent)
    : QDialog(parent), m_druck(std::move(inhalt)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("TablePreview"));
    setWindowTitle(kTitel);
    TablePrinter::seiteEinrichten(*m_printer);
    bauen();
    resize(900, 640);
}

TablePreview::~TablePreview() = default;

// Menu and toolbar share the same QAction objects, so one connection per command serves both. The
// actions belong to the dialog; the array holding their pointers ends with this method.
void TablePreview::bauen() {
    std::array<QAction *, kBefehle> a{};
    for (int i = 0; i < kBefehle; ++i) {
        const BefehlText &t = kBefehlTexte[i];
        a[i] = new QAction(style()->standardIcon(t.bild), QString::fromUtf8(t.text), this);
        a[i]->setToolTip(QString::fromUtf8(t.tip));
        a[i]->setStatusTip(a[i]->toolTip());
    }
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *menus = new QMenuBar(this);
    QMenu *datei = menus->addMenu(QStringLiteral("Datei"));
    datei->addActions({a[Drucken], a[Aktuelle], a[Mehrere]});
    datei->addSeparator();
    datei->addAction(a[Beenden]);
    QMenu *ansicht = menus->addMenu(QStringLiteral("Ansicht"));
    ansicht->addActions({a[Groesser], a[Kleiner], a[Einpassen]});
    ansicht->addSeparator();
    ansicht->addActions({a[Erste], a[Vorige], a[Naechste], a[Letzte]});

    auto *leiste = new QToolBar(this);
    m_zoom = new QComboBox(leiste);
    m_zoom->setToolTip(QStringLiteral("Zoom"));
    // The percentage is kept as item data, so the zoom handler needs no parsing of the caption.
    for (int z : {25, 50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    m_seite = new QSpinBox(leiste);
    m_seite->setToolTip(QStringLiteral("26"));
    m_seite->setMinimum(1);
    leiste->addActions({a[Drucken], a[Groesser], a[Kleiner], a[Einpassen]});
    leiste->addWidget(m_zoom);
    leiste->addSeparator();
    leiste->addActions({a[Erste], a[Vorige]});
    leiste->addWidget(m_seite);
    leiste->addActions({a[Naechste], a[Letzte]});

    // The widget only borrows the printer; m_printer stays the owner.
    m_vorschau = new QPrintPreviewWidget(m_printer.get(), this);
    rows->setMenuBar(menus);
    rows->addWidget(leiste);
    rows->addWidget(m_vorschau, 1);
    verbinden(a.data());
}

// `a` is the local array of bauen, valid only during this call: the lambdas capture the widget or
// `this`, not `a`.
void TablePreview::verbinden(QAction *const *a) {
    QPrintPreviewWidget *v = m_vorschau;
    // The preview asks for its pages through this signal; without the connection it would stay
    // empty.
    connect(v, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *p) { m_druck.drucken(*p); });
    connect(v, &QPrintPreviewWidget::previewChanged, this, &TablePreview::seiteZeigen);
    connect(a[Drucken], &QAction::triggered, this, &TablePreview::druckDialog);
    // The page is read when the command is triggered, not when it is connected, and passed as both
    // ends of the range.
    connect(a[Aktuelle], &QAction::triggered, this,
            [this, v] { drucken(v->currentPage(), v->currentPage()); });
    connect(a[Mehrere], &QAction::triggered, this, &TablePreview::mehrereSeiten);
    connect(a[Beenden], &QAction::triggered, this, &QDialog::accept);
    connect(a[Groesser], &QAction::triggered, v, [v] { v->zoomIn(); });
    connect(a[Kleiner], &QAction::triggered, v, [v] { v->zoomOut(); });
    connect(a[Einpassen], &QAction::triggered, v, &QPrintPreviewWidget::fitInView);
    // activated comes only from the user's choice, not from setting the index in code. The entry
    // "150 %" carries 150 and gives the factor 1.5.
    connect(m_zoom, qOverload<int>(&QComboBox::activated), this, [this, v](int i) {
        v->setZoomMode(QPrintPreviewWidget::CustomZoom);
        v->setZoomFactor(m_zoom->itemData(i).toInt() / 100.0);
    });
    // The page box follows the page shown, however it was chosen.
    auto blaettern = [this, v](QAction *aktion, std::function<int()> ziel) {
        connect(aktion, &QAction::triggered, this, [this, v, ziel] {
            v->setCurrentPage(ziel());
            seiteZeigen();
        });
    };
    blaettern(a[Erste], [] { return 1; });
    blaettern(a[Vorige], [v] { return v->currentPage() - 1; });
    blaettern(a[Naechste], [v] { return v->currentPage() + 1; });
    blaettern(a[Letzte], [v] { return v->pageCount(); });
    connect(m_seite, qOverload<int>(&QSpinBox::valueChanged), this, [this, v](int seite) {
        v->setCurrentPage(seite);
        seiteZeigen();
    });
}

// Compares the whole caption exactly and returns the first match, or null when no action carries
// it.
QAction *TablePreview::aktion(const QString &text) const {
    for (QAction *a : findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

void TablePreview::seiteZeigen() {
    // Changing the maximum or the value would emit valueChanged, whose handler sets the page and
    // calls this method again; a lowered maximum could even turn the page.
    const QSignalBlocker quiet(m_seite);
    // With no pages yet the maximum stays 1, in step with the box's minimum.
    m_seite->setMaximum(std::max(1, m_vorschau->pageCount()));
    m_seite->setValue(m_vorschau->currentPage());
}

void TablePreview::mehrereSeiten() {
    const int seiten = m_vorschau->pageCount();
    QString vorschlag = QStringLiteral("1-%1").arg(seiten);
    // A text that names no pages of the document is told and asked for
    // again as typed; an empty answer or Cancel prints nothing.
    for (;;) {
        const QString antwort =
            platform::ui().inputBox(QStringLiteral("Zu druckende Seiten:"),
                                    QStringLiteral("Drucke mehrere Seiten"), vorschlag);
        if (antwort.trimmed().isEmpty())
            return;
        const QStringList teile = antwort.split(QLatin1Char('-'));
        // ok2 starts true because a single page has no second part to convert.
        bool ok1 = false, ok2 = true;
        const int von = teile.value(0).trimmed().toInt(&ok1);
        // In a document of 8 pages "3" gives 3 to 3 and "2 - 5" gives 2 to 5; "5-2", "7-9", "-3"
        // and "1-2-3" are refused by the check below.
        const int bis = teile.size() > 1 ? teile.value(1).trimmed().toInt(&ok2) : von;
        if (teile.size() <= 2 && ok1 && ok2 && von >= 1 && bis >= von && bis <= seiten) {
            drucken(von, bis);
            return;
        }
        platform::ui().msgBox(
            QStringLiteral("„%1“ nennt keine Seiten dieses Dokuments.\r\n\r\n"
                           "Bitte geben Sie eine Seite oder einen Bereich von 1 bis %2 ein, "
                           "z. B. 1-%2.")
                .arg(antwort.trimmed())
                .arg(seiten),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitel);
        vorschlag = antwort;
    }
}

void TablePreview::druckDialog() {
    // The dialog works on the preview's own printer, so what the user sets there is still in place
    // for later jobs.
    QPrintDialog dlg(m_printer.get(), this);
    const bool los = g_dialogRunner ? g_dialogRunner(dlg) : dlg.exec() == QDialog::Accepted;
    // QPrinter reports 0 for both pages when no range is set, and drucken then receives 0 and 0.
    if (los)
        drucken(m_printer->fromPage(), m_printer->toPage());
}

// The job counts as done only when the content's drucken returns more than 0.
bool TablePreview::drucken(int von, int bis) {
    // The preview's printer keeps the settings; each job prints on its own
    // printer, so a printer that could not start spoils no later print.
    return druckAuftrag(
        *m_printer,
        [this, von, bis](QPagedPaintDevice &p) { return m_druck.drucken(p, von, bis) > 0; },
        kTitel);
}

// Does nothing without a window or a grid. Incomplete content is refused before any preview opens.
void Grid_Tabellendruck(TableEngine &engine) {
    GridHost *form = engine.form();
    GridView *grid = form ? form->grid() : nullptr;
    if (!grid)
        return;
    TabellenDruck inhalt = TabellenDruck::ausTabelle(*grid, engine.flags().sDruckTitel);
    if (inhalt.unvollstaendig) {
        // A part printed would look like the whole table.
        platform::ui().msgBox(
            QStringLiteral("Die Tabelle kann nicht gedruckt werden: nicht alle ihre Zeilen "
                           "konnten gelesen werden (die Statuszeile sagt, warum).\n\nDrucken "
                           "Sie erneut, sobald das behoben ist."),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitel);
        return;
    }
    // The content moves into the dialog, so `inhalt` must not be used from here on.
    TablePreview dlg(std::move(inhalt), grid->window());
    if (g_runner)
        g_runner(dlg);
    else
        dlg.exec();
}

// An empty function brings back the modal exec().
void setTablePreviewRunner(std::function<void(TablePreview &)> runner) {
    g_runner = std::move(runner);
}

void setTablePrintDialogRunner(std::function<bool(QPrintDialog &)> runner) {
    g_dialogRunner = std::move(runner);
}

}  // namespace views
