#pragma once
// The command that reads an SMS receive log in again (decoding/LogImport.h
// reads it) and its dialog.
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

    // "...": the file choice; a chosen file replaces the path, then the
    // focus moves to "OK".
    void btnPfad_Click();
    // "OK": the chosen path becomes the path as it stands (it may have been
    // typed); closes.
    void btnOk_Click();
    // "Abbrechen", Esc, Enter and the close box: the chosen path becomes
    // empty; closes.
    void reject() override;

    // The path taken by "OK"; empty before and after "Abbrechen".
    QString gewaehlterPfad() const { return m_pfadGewaehlt; }

private:
    QLabel *m_lbl = nullptr;
    QLineEdit *m_txt = nullptr;
    QPushButton *m_pfad = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_pfadGewaehlt;
};

// The main window's command: shows Dlg_ReadLogFile (owned by the main window)
// with "<program folder>SMS Receive.txt", asks whether the chosen log is to be
// read now, reads it (Dekodiere_LogDatei), lets pending events run and
// refreshes the main table. "Abbrechen", an empty path or "Nein" read nothing.
void ReadLogFile();

// How ReadLogFile shows its dialog modally; by default exec(). Tests drive
// the dialog's controls instead. An empty function restores the default.
void setReadLogFileDialogRunner(std::function<void(Dlg_ReadLogFile &)> runner);
