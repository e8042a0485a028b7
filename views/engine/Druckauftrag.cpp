/*
 * Runs one print job on a freshly made QPrinter or into a PDF file and tells the user why when it
 * fails. The new printer first takes over the settings; its output format and file name then
 * choose the path: a named PDF is painted on a QPdfWriter over a Dateischreiber, anything else on
 * the new printer itself. Both paths hand their device to the caller's paint function. The reason
 * is worked out after the failure, from the writer's error or by checking the printer's settings
 * in turn.
 */
#include "views/engine/Druckauftrag.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ui/Ui.h"

namespace views {

// The resolution is not among the copied settings: `nach` keeps the one it was made with, which is
// HighResolution for druckAuftrag.
void druckerEinstellungen(const QPrinter &von, QPrinter &nach) {
    if (von.outputFormat() == QPrinter::PdfFormat) {
        // The format is set explicitly because QPrinter derives PDF output from a file name only
        // when that name ends in .pdf.
        nach.setOutputFormat(QPrinter::PdfFormat);
        nach.setOutputFileName(von.outputFileName());
    } else {
        nach.setOutputFormat(QPrinter::NativeFormat);
        nach.setPrinterName(von.printerName());
    }
    nach.setPageLayout(von.pageLayout());
    nach.setFullPage(von.fullPage());
    nach.setCopyCount(von.copyCount());
    nach.setCollateCopies(von.collateCopies());
    nach.setDuplex(von.duplex());
    nach.setColorMode(von.colorMode());
    nach.setPageOrder(von.pageOrder());
    nach.setDocName(von.docName());
    nach.setCreator(von.creator());
    nach.setPrintRange(von.printRange());
    nach.setFromTo(von.fromPage(), von.toPage());
}

// Finds the reason by elimination and presumes that a failure has happened: it tries no write and
// no print itself, so the last sentence of each branch is what remains when the checks before it
// find nothing.
QString druckFehlerGrund(const QPrinter &printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString datei = printer.outputFileName();
        if (datei.isEmpty())
            return QStringLiteral("Es ist keine PDF-Datei angegeben.");
        const QFileInfo info(datei);
        if (!info.absoluteDir().exists())
            return QStringLiteral("Den Ordner „%1“ gibt es nicht.")
                .arg(QDir::toNativeSeparators(info.absolutePath()));
        return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
            .arg(QDir::toNativeSeparators(datei));
    }
    const QStringList drucker = QPrinterInfo::availablePrinterNames();
    if (drucker.isEmpty())
        return QStringLiteral("Auf diesem Rechner ist kein Drucker eingerichtet.");
    if (printer.printerName().isEmpty() || !drucker.contains(printer.printerName()))
        return QStringLiteral("Der Drucker „%1“ ist nicht eingerichtet.").arg(printer.printerName());
    return QStringLiteral("Der Drucker „%1“ hat den Auftrag nicht angenommen.")
        .arg(printer.printerName());
}

bool schreibePdf(const QString &pfad, const QPageLayout &layout, int dpi,
                 const std::function<bool(QPagedPaintDevice &)> &malen,
                 platform::Schreibfehler *fehler) {
    platform::Dateischreiber datei(pfad);
    bool gemalt = false;
    if (datei.oeffnen()) {
        QPdfWriter pdf(&datei);
        pdf.setPageLayout(layout);
        pdf.setResolution(dpi);
        pdf.setCreator(QStringLiteral("Corvane"));
        gemalt = malen(pdf);
    }
    // The PDF's last bytes are in the file once the device is gone.
    if (gemalt && datei.abschliessen())
        return true;
    // Opening, painting or finishing may have failed here; druckAuftrag tells a failed painting
    // from a failed write by fehlernummer.
    datei.verwerfen();
    if (fehler)
        *fehler = datei.fehler();
    return false;
}

bool druckAuftrag(const QPrinter &vorlage, const std::function<bool(QPagedPaintDevice &)> &malen,
                  const QString &titel) {
    QPrinter auftrag(QPrinter::HighResolution);
    druckerEinstellungen(vorlage, auftrag);
    QString grund;
    // A PDF printer without a file name takes the other branch, where a failure is explained by
    // the missing file.
    if (auftrag.outputFormat() == QPrinter::PdfFormat && !auftrag.outputFileName().isEmpty()) {
        QPageLayout layout = auftrag.pageLayout();
        // QPdfWriter has no full-page switch of its own, so the flag travels in the layout's mode.
        if (auftrag.fullPage())
            layout.setMode(QPageLayout::FullPageMode);
        platform::Schreibfehler fehler;
        if (schreibePdf(auftrag.outputFileName(), layout, auftrag.resolution(), malen, &fehler))
            return true;
        // A write that failed says which file and why; a painting that
        // failed, the printer's reason.
        grund = fehler.fehlernummer != 0 ? fehler.meldung() : druckFehlerGrund(vorlage);
    } else {
        if (malen(auftrag))
            return true;
        // Asked of `vorlage`, because QPrinter does not take over an unknown printer name and
        // `auftrag` could then name another printer than the chosen one.
        grund = druckFehlerGrund(vorlage);
    }
    platform::ui().msgBox(QStringLiteral("Der Druck konnte nicht ausgeführt werden.\n\n") + grund +
                              QStringLiteral("\n\nWählen Sie unter „Drucken“ einen anderen "
                                             "Drucker oder die Ausgabe in eine PDF-Datei."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION, titel);
    return false;
}

}  // namespace views
