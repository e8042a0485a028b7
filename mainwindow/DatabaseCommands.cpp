// The commands of the menus Datenbank, Bearbeiten, Extras and ?.
#include <QDir>
#include <QSqlDatabase>
#include <QTreeWidgetItem>

#include "decoding/LogImport.h"
#include "decoding/Registrierung.h"
#include "dialogs/DlgLKS.h"
#include "dialogs/Loeschen.h"
#include "dialogs/LogDatei.h"
#include "exchange/ExchangeState.h"
#include "exchange/Fremdimport.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Settings.h"
#include "mainwindow/ToolDispatcher.h"
#include "platform/IniFile.h"
#include "platform/Waiter.h"
#include "platform/ui/SettingsMessage.h"
#include "platform/ui/Ui.h"
#include "printing/PrintPreview.h"
#include "printing/PrintState.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "sitedb/Kilometrierung.h"
#include "sitedb/Loeschen.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"

namespace mainwindow {

namespace {

const QString kCompactQuestion =
    QStringLiteral("Die Komprimierung der Datenbank sollte nur durchgeführt werden,\r\n"
                   "wenn keine anderen Netzwerkzugriffe auf die Datenbank erfolgen\r\n"
                   "und eine Datensicherung durchgeführt ist!\r\n"
                   "\r\n"
                   "Komprimierung jetzt durchführen ?");

const QString kAboutNotice = QStringLiteral("Überwachung des kathodischen Korrosionsschutzes.\r\n"
                                            "Alle Rechte vorbehalten.");

QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

void ToolDispatcher::redrawTable() {
    w.Grid1()->viewport()->update();
}

// --- database ------------------------------------------------------------------------

void ToolDispatcher::compactDatabase(const QString &) {
    if (platform::ui().msgBox(kCompactQuestion,
                              platform::MB_YESNO | platform::MB_ICONEXCLAMATION |
                                  platform::MB_DEFBUTTON2,
                              QStringLiteral("Corvane")) != platform::ID_YES)
        return;
    // No tick may take a received message while the database is closed.
    const bool timerOn = w.timer1Enabled();
    w.setTimerEnabled(false);
    w.setBusyCursor(true);
    // Without an open database the one Corvane.ini names is compacted, once
    // it opens (every page read: how it was last closed is not known).
    // Until then the window stays without one; the opening has said why.
    if (w.ohneDatenbank() && !Oeffne_Datenbank(DateiPruefung::Voll)) {
        w.setBusyCursor(false);
        return;
    }

    views::TableEngine &e = w.engine();
    e.data().setSql({QStringLiteral("Select * from Eigentuemer where false"), {}});
    e.refresh();
    platform::pumpEvents();
    e.data().clear();
    {
        QSqlDatabase table = e.data().database();
        table.close();
    }
    DB_Schliessen();

    DB_Komprimieren(Programm.sDBPath);
    const bool reopened = Oeffne_Datenbank();
    w.setBusyCursor(false);
    if (!reopened) {
        // Oeffne_Datenbank has said why; the window goes on without a
        // database until one is opened again.
        qCWarning(lcMainWindow) << "database could not be opened again after compaction";
        w.keineDatenbank();
        w.sageKeineDatenbank();
        return;
    }
    w.datenbankWieder(timerOn);
}

void ToolDispatcher::removeDuplicates(const QString &) {
    Loesche_Duplikate();
    w.refreshData();
    redrawTable();
}

void ToolDispatcher::deleteSensorValues(const QString &) {
    Zeige_DeleteValues(true);
}

void ToolDispatcher::deletePointValues(const QString &) {
    Zeige_DeleteValues(false);
}

void ToolDispatcher::readLog(const QString &) {
    ReadLogFile();
}

void ToolDispatcher::decodeRecording(const QString &) {
    const QString path =
        Util_FileOpenDialog(QStringLiteral("Registrierung dekodieren"),
                            QStringLiteral("Registrierungen (*.txt)|*.txt|Alle Dateien (*.*)|*.*"),
                            Programm.sAppPath + QStringLiteral("Download/*.txt"));
    if (!path.isEmpty())
        Dekodiere_Registrierung(path);
}

void ToolDispatcher::importCustomerDatabase(const QString &) {
    exchange::Import_FremdDatenbank(exchangeState().sImportPath, w.sel.BereichID);
}

// --- edit -------------------------------------------------------------------------------

void ToolDispatcher::deleteRows(const QString &) {
    int key = 46;  // Delete
    w.Grid1_KeyDown(key, 0);
}

void ToolDispatcher::renumberMeter(const QString &) {
    if (!Neu_Kilometrieren(w.sel.SObjektID, w.sel.SortCrit))
        return;
    // The new Meter values are in the database: the rows are read again.
    w.refreshData();
    redrawTable();
}

void ToolDispatcher::editLksWatch(const QString &) {
    Dlg_LKS dlg(&w);
    w.runDialog(dlg);
}

// --- settings -----------------------------------------------------------------------------

void ToolDispatcher::options(const QString &) {
    Dlg_Optionen dlg(&w);
    const IniSettings &s = iniSettings();
    dlg.bTabAlternate = s.bOptZeilenfarbe;
    dlg.bTabOnOffColor = s.bOptWertfarbe;
    dlg.bTabRounded = s.bOptRunden;
    dlg.bGraOptimize = s.bOptAchsenoptimierung;
    dlg.bGraCursor = s.bOptGrafikCursor;
    dlg.bChkStartModemActiv = s.bStartModem;
    dlg.bChkStartClrDup = s.bStartClrDuplicate;
    dlg.sDBDir = Programm.sDBPath;
    dlg.sKonsfakDir = Programm.sKonsfakPfad;
    dlg.Form_Load();
    m_options = &dlg;
    w.runDialog(dlg);
    m_options = nullptr;
    if (dlg.bIsChangedAnyOptions)
        applyOptions(dlg);
}

void ToolDispatcher::applyOptions(const Dlg_Optionen &dlg) {
    IniSettings &s = iniSettings();
    s.bStartModem = dlg.bChkStartModemActiv;
    s.bStartClrDuplicate = dlg.bChkStartClrDup;
    s.bOptRunden = dlg.bTabRounded;
    s.bOptZeilenfarbe = dlg.bTabAlternate;
    s.bOptWertfarbe = dlg.bTabOnOffColor;
    s.bOptAchsenoptimierung = dlg.bGraOptimize;
    s.bOptGrafikCursor = dlg.bGraCursor;

    // With no database open the one named is opened, the same as before
    // or not.
    if (dlg.sDBDir != Programm.sDBPath || w.ohneDatenbank())
        switchDatabase(dlg.sDBDir);
    Programm.sKonsfakPfad = dlg.sKonsfakDir;

    platform::IniFile ini(Programm.sAppPath + QStringLiteral("Corvane.ini"));
    const QString start = QStringLiteral("Startoptionen");
    const QString table = QStringLiteral("Tabellenoptionen");
    const QString chart = QStringLiteral("Grafikoptionen");
    // The seven keys in one write: the file takes all of them or none.
    const bool written =
        ini.write({{start, QStringLiteral("ClrDuplicate"), flagText(s.bStartClrDuplicate)},
                   {start, QStringLiteral("Modem"), flagText(s.bStartModem)},
                   {table, QStringLiteral("Rundung"), flagText(s.bOptRunden)},
                   {table, QStringLiteral("Zeilenfarbe"), flagText(s.bOptZeilenfarbe)},
                   {table, QStringLiteral("Wertfarbe"), flagText(s.bOptWertfarbe)},
                   {chart, QStringLiteral("Achsenoptimierung"), flagText(s.bOptAchsenoptimierung)},
                   {chart, QStringLiteral("Cursor"), flagText(s.bOptGrafikCursor)}});
    if (!written)
        platform::reportSettingsNotSaved(ini.path(), ini.fehler());

    // The table's look follows the new options from the next view on.
    w.engine().optionen() = {s.bOptZeilenfarbe, s.bOptWertfarbe, s.bOptRunden};
    if (!w.ohneDatenbank())
        w.showNodeAgain();
}

bool ToolDispatcher::switchDatabase(const QString &path) {
    // The new file is opened and checked first (it is never created); only
    // then does the settings file name it. On failure the open database
    // stays, and the opening has said why.
    const QString before = Programm.sDBPath;
    const bool ohneDatenbank = w.ohneDatenbank();
    // No tick may use dbMain while it moves: the opening's messages let the
    // timer run.
    const bool timerOn = w.timer1Enabled();
    w.setTimerEnabled(false);
    Programm.sDBPath = path;
    // How the file was last closed is not known here: every page is read.
    if (!Oeffne_Datenbank(DateiPruefung::Voll)) {
        qCInfo(lcMainWindow) << "database" << path << "not taken; staying with" << before;
        Programm.sDBPath = before;
        if (!dbMain().isOpen())
            w.keineDatenbank();
        else
            w.setTimerEnabled(timerOn);
        return false;
    }
    platform::IniFile ini(Programm.sAppPath + QStringLiteral("Corvane.ini"));
    const bool recorded =
        ini.write(QStringLiteral("Verzeichnisse"), QStringLiteral("Datenbank"), Programm.sDBPath);
    if (!recorded) {
        // The next start would open the old file: this run goes back to it
        // as well. Only when it cannot be opened again does the new one
        // serve until the program ends.
        qCWarning(lcMainWindow) << "database" << path << "not recorded; back to" << before;
        Programm.sDBPath = before;
        if (!Oeffne_Datenbank() && dbMain().isOpen())
            Programm.sDBPath = path;
        const QString grund =
            QDir::toNativeSeparators(ini.path()) + QStringLiteral(" lässt sich nicht schreiben.");
        const QString text =
            !dbMain().isOpen()
                ? QStringLiteral("Die Datenbank kann nicht gewechselt werden: ") + grund
            : Programm.sDBPath == before
                ? QStringLiteral("Die Datenbank kann nicht gewechselt werden: ") + grund +
                      QStringLiteral("\r\n\r\nEs bleibt bei ") + QDir::toNativeSeparators(before) +
                      QLatin1Char('.')
                : QStringLiteral("Die Datenbank wird nur bis zum Programmende benutzt: ") + grund +
                      QStringLiteral("\r\n\r\nBeim nächsten Start wird wieder ") +
                      QDir::toNativeSeparators(before) + QStringLiteral(" geöffnet.");
        platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Corvane"));
        if (!dbMain().isOpen()) {
            w.keineDatenbank();
            return false;
        }
    }
    if (ohneDatenbank) {
        // A database again: tree, area list and the ticks.
        w.datenbankWieder(true);
    } else {
        w.refreshData();
        w.TreeView1_Build();
        w.setTimerEnabled(timerOn);
    }
    return recorded;
}

// --- help and exit ------------------------------------------------------------------------

QString ToolDispatcher::aboutText(const QString &version, const QString &build,
                                  const QString &dbVersion) {
    const QString text = QStringLiteral("Corvane ") + version + QStringLiteral("  ") + build;
    return dbVersion.isEmpty() ? text : text + QStringLiteral("  DB ") + dbVersion;
}

void ToolDispatcher::about(const QString &) {
    // Without a database there is no schema version to name.
    const QString dbVersion = w.ohneDatenbank() ? QString() : Get_DBVersion();
    platform::ui().about(QStringLiteral("Info über Corvane"),
                         aboutText(w.version().sVersion, w.version().sBuild, dbVersion),
                         kAboutNotice);
}

void ToolDispatcher::exitProgram(const QString &) {
    w.close();
}

}  // namespace mainwindow
