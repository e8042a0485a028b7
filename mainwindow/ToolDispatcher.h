#pragma once
// The one handler of the main window's tools (barMain_ToolClick): the key
// of the clicked tool is compared exactly with the keys of the commands;
// an unknown key does nothing. The commands of the toolbar and of the menus
// Datei, Ansicht, Kartex and GSM (print, printer set-up, import and export,
// handheld transfer, forwarding table, sensor programming, table and chart,
// modem) are in ToolDispatcher.cpp; those of Datenbank, Bearbeiten, Extras
// and ? (compaction, old values, log re-import, decoding, row deletion,
// renumbering, watchdog, options, About, exit) in DatabaseCommands.cpp.
// Modal dialogs go through the window's dialog runner.
#include <QObject>
#include <QPointer>
#include <QString>

#include "dialogs/Watch.h"
#include "mainwindow/DlgOptionen.h"

class HandheldWindow;

namespace mainwindow {

class MainWindow;

class ToolDispatcher : public QObject {
    Q_OBJECT
public:
    // Handles every click the window's tools report.
    explicit ToolDispatcher(MainWindow &w);
    ~ToolDispatcher() override;

    void barMain_ToolClick(const QString &key);
    // While no database is open, the command of `key` is refused (true), or
    // it does its work without one: the printer set-up, the modem switched
    // off, its settings and its monitor, the handheld install, the
    // compaction and the options (each opens the database Corvane.ini or
    // the dialog names), the About box and the program's end.
    static bool brauchtDatenbank(const QString &key);

    // The print routing: true when the view (GridModus, GridTyp) prints
    // through the table's own preview, false when through the report window.
    static bool printsThroughTablePreview(int gridModus, int gridTyp);
    // The About box's application text (without the schema version when
    // none is given: no database is open).
    static QString aboutText(const QString &version, const QString &build,
                             const QString &dbVersion);

    // The options dialog while it is shown (null otherwise).
    Dlg_Optionen *optionsDialog() const { return m_options; }
    // The modem traffic monitor (null until miWatch first showed it).
    Watch *watch() const { return m_watch; }
    // Sets the modem tools for the modem on or off: tlModem and miModem
    // checked, the tooltip of tlModem, miCom usable only while it is off.
    void showModemTools(bool on);

private:
    using Command = void (ToolDispatcher::*)(const QString &key);
    static Command commandOf(const QString &key);

    // --- view, print, transfer and modem commands ------------------------
    void printTable(const QString &key);
    void printGraphic(const QString &key);
    void openPrintWindow();
    void printerSetup(const QString &key);
    void importSelection(const QString &key);
    void exportSelection(const QString &key);
    void kartexTransfer(const QString &key);
    void folgeHandheldBereich(HandheldWindow *h);
    void kartexSend(const QString &key);
    void kartexInstall(const QString &key);
    void forwardingTable(const QString &key);
    void sensorProgramming(const QString &key);
    void viewGraphic(const QString &key);
    void viewTable(const QString &key);
    void switchViewPair(const QString &named, const QString &other, bool fromMenu);
    void applyViewPair();
    void modemOnOff(const QString &key);
    void modemOff();
    void modemSettings(const QString &key);
    void watchToggle(const QString &key);
    void getNewSms(const QString &key);

    // --- database, edit, settings and help commands ----------------------
    void compactDatabase(const QString &key);
    void removeDuplicates(const QString &key);
    void deleteSensorValues(const QString &key);
    void deletePointValues(const QString &key);
    void readLog(const QString &key);
    void decodeRecording(const QString &key);
    void importCustomerDatabase(const QString &key);
    void deleteRows(const QString &key);
    void renumberMeter(const QString &key);
    void editLksWatch(const QString &key);
    void options(const QString &key);
    void applyOptions(const Dlg_Optionen &dlg);
    bool switchDatabase(const QString &path);
    void about(const QString &key);
    void exitProgram(const QString &key);
    void redrawTable();

    MainWindow &w;
    QPointer<Dlg_Optionen> m_options;
    QPointer<Watch> m_watch;
};

}  // namespace mainwindow
