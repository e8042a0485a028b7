#include "views/engine/Druckauftrag.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ui/Ui.h"

namespace views {

void druckerEinstellungen(const QPrinter &von, QPrinter &nach) {
    if (von.outputFormat() == QPrinter::PdfFormat) {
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

bool druckAuftrag(const QPrinter &vorlage, const std::function<bool(QPrinter &)> &malen,
                  const QString &titel) {
    QPrinter auftrag(QPrinter::HighResolution);
    druckerEinstellungen(vorlage, auftrag);
    if (malen(auftrag))
        return true;
    platform::ui().msgBox(QStringLiteral("Der Druck konnte nicht ausgeführt werden.\n\n") +
                              druckFehlerGrund(vorlage) +
                              QStringLiteral("\n\nWählen Sie unter „Drucken“ einen anderen "
                                             "Drucker oder die Ausgabe in eine PDF-Datei."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION, titel);
    return false;
}

}  // namespace views
