#pragma once
// Reading an SMS receive log ("SMS Receive.txt", or an older copy of it) in
// again: every line goes back through the PDU decoder into the receive queue,
// and the main loop decodes the records as if they had just arrived
// ("Messwerte in Datenbank einordnen ...").
//
// A log line is "dd.MM.yyyy HH:mm:ss slot,status,length,PDU", or with the two
// header fields of a single read ("status,length"): the text after its last
// comma is the PDU (the whole line when it has none).
// The SIM slots named in a log say nothing about what the SIM holds now, so
// a re-import marks no SIM slot for deletion and asks for no waiting SMS.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Logdatei einlesen": the path of the log to read, with a file choice.
// Enter cancels ("Abbrechen" is the default button).
class Dlg_ReadLogFile : public QDialog {
    Q_OBJECT
public:
    explicit Dlg_ReadLogFile(QWidget *parent = nullptr);

    QLabel *lblPath() const { return m_lbl; }
    QLineEdit *txtPath() const { return m_txt; }
    QPushButton *btnPfad() const { return m_pfad; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    // The file chosen: its path after "OK", an empty text after "Abbrechen"
    // (and before either). Kept after the dialog has closed.
    const QString &sUserPath() const { return m_userPath; }

    // "...": the file choice; a chosen file replaces the path, then the
    // focus moves to "OK".
    void btnPfad_Click();
    // "OK": sUserPath() = the path as it stands (it may have been typed); closes.
    void btnOk_Click();
    // "Abbrechen", Esc, Enter and the close box: sUserPath() = ""; closes.
    void reject() override;

private:
    QLabel *m_lbl = nullptr;
    QLineEdit *m_txt = nullptr;
    QPushButton *m_pfad = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_userPath;
};

// The file-open box "Logdatei lesen" in the program folder. Returns the path
// of an existing file, or an empty text when the user cancels or chooses no
// name. A name that is no file is reported (" nicht gefunden!") and the box
// shown again.
QString Get_LogFile();

// The main window's command: shows Dlg_ReadLogFile (owned by the main window)
// with "<program folder>SMS Receive.txt", asks whether the chosen log is to be
// read now, reads it (Dekodiere_LogDatei), lets pending events run and
// refreshes the main table. "Abbrechen", an empty path or "Nein" read nothing.
void ReadLogFile();

// How ReadLogFile shows its dialog modally; by default exec(). Tests drive
// the dialog's controls instead. An empty function restores the default.
void setReadLogFileDialogRunner(std::function<void(Dlg_ReadLogFile &)> runner);

// Reads the log `sLogDatei` line by line into the receive queue, with the
// progress window (bar maximum: the file's length in bytes / 10) and the
// hourglass; pending events run after the opening and after every ninth line,
// so the main loop decodes while the file is read. At the end the main timer
// is switched on (MainServices::setTimerEnabled). A file that cannot be
// opened: nothing happens. Lines that are no readable SMS are passed over.
//
// A full receive queue is waited for: the main timer is switched on and
// pending events run (the main loop takes one record per tick) until there
// is room again. When no room comes within kLogImportWarteRunden rounds of
// kLogImportWartePauseMs, or the queue's file cannot be written, the import
// stops and a message box tells from which line on and how many lines were
// not read in.
void Dekodiere_LogDatei(const QString &sLogDatei);

inline constexpr int kLogImportWarteRunden = 600;
inline constexpr int kLogImportWartePauseMs = 100;
