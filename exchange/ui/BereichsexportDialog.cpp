/*
 * Runs the area export from the proposed file name to the written file. The command puts a
 * proposed target into the shared ExchangeState, the dialog edits a copy of the settings in its
 * widgets, and the writing step turns the state into export options. Nothing flows back from the
 * widgets until "Exportieren" is pressed. The path in the state doubles as the go-ahead:
 * cancelling empties it, and the writing step stops on an empty path. So the target has to be
 * proposed before the dialog is built, and the file written after it has closed.
 */
#include "exchange/ui/BereichsexportDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "exchange/Bereichsexport.h"
#include "exchange/Dateidialoge.h"
#include "exchange/ExchangeState.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"

namespace exchangeui {

namespace {

// Places `w` at `links`, `oben` with `breite` x `hoehe` (twips; a size of 0
// keeps the widget's own).
template <typename W>
W *setze(W *w, int links, int oben, int breite = 0, int hoehe = 0) {
    using platform::twipsToPixels;
    // One missing size is enough for this branch, so a width given without a height is ignored.
    // The labels use it: they pass a position alone and take the size of their text.
    if (breite <= 0 || hoehe <= 0) {
        w->adjustSize();
        w->move(twipsToPixels(links), twipsToPixels(oben));
    } else {
        w->setGeometry(twipsToPixels(links), twipsToPixels(oben), twipsToPixels(breite),
                       twipsToPixels(hoehe));
    }
    return w;
}

// The format is fixed, so the day comes first whatever the locale of the system.
QDateEdit *datumsfeld(QWidget *eltern, const QDate &datum) {
    auto *d = new QDateEdit(datum, eltern);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

const QString kTitel = QStringLiteral("Bereich/Kunde exportieren");

}  // namespace

// Copies the settings into the widgets once; later changes to `stand` do not show. The dialog
// keeps a reference to `stand`, which must therefore outlive it.
BereichsexportDialog::BereichsexportDialog(QWidget *owner, ExchangeState &stand,
                                           bool nurNeueZeigen)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_stand(stand) {
    setWindowTitle(QStringLiteral("Exportiere Bereich/Kunde"));
    // Lengths are in twips, so the pixel size follows the screen: at 15 twips per pixel, 6675 x
    // 2595 becomes 445 x 173.
    setFixedSize(platform::twipsToPixels(6675), platform::twipsToPixels(2595));

    auto *datum = setze(new QGroupBox(QStringLiteral("Export Datumsgrenzen"), this), 120, 120,
                        2175, 1575);
    // The parent is the group box, so this position and those of the other controls in the box
    // count from the corner of the box, not of the dialog.
    setze(new QLabel(QStringLiteral("Start :"), datum), 180, 540);
    m_start = setze(datumsfeld(datum, stand.dExportStart), 720, 480, 1215, 330);
    setze(new QLabel(QStringLiteral("Ende :"), datum), 180, 1140);
    m_ende = setze(datumsfeld(datum, stand.dExportEnd), 720, 1080, 1215, 330);

    auto *umfang =
        setze(new QGroupBox(QStringLiteral("Export Umfang"), this), 2400, 120, 2775, 1575);
    m_fernwerte =
        setze(new QCheckBox(QStringLiteral("Vantrel-Messwerte"), umfang), 240, 390, 2400, 255);
    m_messreihen =
        setze(new QCheckBox(QStringLiteral("Kartex-Messreihen"), umfang), 240, 600, 2400, 255);
    m_nurNeue = setze(new QCheckBox(QStringLiteral("nur die bisher noch nicht\n"
                                                   "exportierten Messwerte"),
                                    umfang),
                      240, 1080, 2400, 450);
    m_fernwerte->setChecked(stand.bExportVLValues);
    m_messreihen->setChecked(stand.bExportMeasurements);
    m_nurNeue->setChecked(stand.bExportOnlyNewValues);
    // Hiding comes after the check state is set and does not change it, so the stored option
    // survives a dialog that never shows the box.
    m_nurNeue->setVisible(nurNeueZeigen);

    setze(new QLabel(QStringLiteral("Export in Datei :"), this), 120, 1920);
    m_pfad = setze(new QLineEdit(stand.sExportPath, this), 120, 2160, 5055, 285);
    m_ordner = setze(new QPushButton(QStringLiteral("..."), this), 5280, 2160, 255, 285);
    m_exportieren =
        setze(new QPushButton(QStringLiteral("Exportieren"), this), 5400, 240, 1095, 375);
    m_abbrechen = setze(new QPushButton(QStringLiteral("Abbrechen"), this), 5400, 840, 1095, 375);
    m_exportieren->setDefault(true);
    // Push buttons in a QDialog are auto-default, so the one with the focus would take over the
    // Enter key. Without this, Enter on "..." would open the file dialog instead of starting the
    // export.
    m_ordner->setAutoDefault(false);

    connect(m_ordner, &QPushButton::clicked, this, &BereichsexportDialog::waehleDatei);
    connect(m_exportieren, &QPushButton::clicked, this, &BereichsexportDialog::uebernehmen);
    connect(m_abbrechen, &QPushButton::clicked, this, &BereichsexportDialog::reject);
}

// Starts the save dialog from the text in the field, not from the state, so a path typed by hand
// counts. The choice goes into the field alone; sExportPath changes when the dialog is accepted.
void BereichsexportDialog::waehleDatei() {
    const QString text = m_pfad->text();
    QString name = Get_FileNamefromPath(text) + QStringLiteral(".cvd");
    const QString gewaehlt =
        exchange::GetPathSave(kTitel, QStringLiteral("Bereichsdatei (*.cvd)|*.cvd|Alle Dateien (*.*)|*.*"),
                    Get_PathfromFilePath(text), name);
    // An empty answer means the save dialog was cancelled, and the text in the field stays.
    if (!gewaehlt.isEmpty())
        m_pfad->setText(gewaehlt);
}

// Writes all settings to the state before accept() ends the dialog, because the command reads them
// from there. An emptied path field is accepted too, but then has the same effect as cancelling.
void BereichsexportDialog::uebernehmen() {
    m_stand.sExportPath = m_pfad->text();
    m_stand.dExportStart = m_start->date();
    m_stand.dExportEnd = m_ende->date();
    // Keeps start <= end for the writer: 31.05.2024 to 01.05.2024 is stored as 01.05.2024 to
    // 31.05.2024.
    if (m_stand.dExportStart > m_stand.dExportEnd)
        std::swap(m_stand.dExportStart, m_stand.dExportEnd);
    // A hidden box passes its state as well.
    m_stand.bExportVLValues = m_fernwerte->isChecked();
    m_stand.bExportMeasurements = m_messreihen->isChecked();
    m_stand.bExportOnlyNewValues = m_nurNeue->isChecked();
    accept();
}

// QDialog also calls this for Escape and for the close box of a visible dialog, so clearing the
// path here covers every way of cancelling. The dates and options in the state keep their former
// values.
void BereichsexportDialog::reject() {
    m_stand.sExportPath.clear();
    QDialog::reject();
}

// The comparison is case-sensitive: "qaf" does not show the box.
bool Bereichsexport_NurNeueSichtbar() {
    const QString &p = Programm.KundenProfil;
    return DbSpalten.bDBHat_IsExported &&
           (p == QLatin1String("QAF") || p == QLatin1String("QAFGAS") ||
            p == QLatin1String("BRAMMEL"));
}

QString Bereichsexport_Vorschlag(const QString &bereichName, const QString &letzterPfad,
                                 const QString &programmOrdner) {
    QString name = bereichName;
    // Removes the characters without a substitute: "Nord/Süd: A*B?" becomes "NordSüd AB". Dots
    // stay, so "Netz 2.0" gives "Netz 2.0.cvd".
    for (const char c : {'/', '\\', ':', '*', '?'})
        name.remove(QLatin1Char(c));
    // Both branches must end in a separator, since the name is appended directly:
    // "/daten/alt/West.cvd" yields "/daten/alt/".
    const QString ordner = letzterPfad.isEmpty() ? programmOrdner + QStringLiteral("Kartex/")
                                                 : Get_PathfromFilePath(letzterPfad);
    return ordner + name + QStringLiteral(".cvd");
}

void Export_Bereich() {
    ExchangeState &stand = exchangeState();
    // The folder of the last area file written, not of a handheld file.
    stand.sExportPath = Bereichsexport_Vorschlag(
        auswahl().BereichName, stand.letzterExportVon(Austauschdatei::Bereich), Programm.sAppPath);
    QWidget *fenster = mainServices() ? mainServices()->window() : nullptr;
    {
        BereichsexportDialog dlg(fenster, stand, Bereichsexport_NurNeueSichtbar());
        Util_PlatziereDialog(&dlg, fenster, DialogLage::Fuenftel);
        // The result of exec() is not needed; an empty sExportPath tells the writing step about a
        // cancel.
        dlg.exec();
    }
    if (fenster)
        fenster->activateWindow();
    Bereichsexport_Schreiben();
}

bool Bereichsexport_Schreiben() {
    ExchangeState &stand = exchangeState();
    if (stand.sExportPath.isEmpty())
        return false;
    // Remembered before the write and regardless of its outcome, so the next proposal starts in
    // this folder even when writing fails.
    stand.letzterExportVon(Austauschdatei::Bereich) = stand.sExportPath;
    exchange::Bereichsexportoptionen o;
    o.von = stand.dExportStart;
    o.bis = stand.dExportEnd;
    o.fernwerte = stand.bExportVLValues;
    o.messreihen = stand.bExportMeasurements;
    o.nurNeue = stand.bExportOnlyNewValues;
    return exchange::Schreibe_BereichExport(auswahl().BereichID, stand.sExportPath, o);
}

}  // namespace exchangeui
