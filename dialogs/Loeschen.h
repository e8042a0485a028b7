#pragma once
// The commands that delete received data of a range of whole days
// (sitedb/Loeschen.h deletes) and their dialog.
#include <QDate>
#include <QDialog>

#include <functional>

class Datumsfeld;
class QGroupBox;
class QLabel;
class QPushButton;

// What the delete commands and their dialog share.
struct LoeschState {
    // Which values the dialog deletes; the caller sets exactly one. The
    // dialog clears both when it is done (by "Löschen", or "Abbrechen", Esc
    // or the close box); while one is set, the caller shows the dialog again.
    bool bDelSensorwerte = false;
    bool bDelMesswerte = false;
    // The range: from 00:00:00 of dDelVon through 23:59:59 of dDelBis. Kept
    // for the rest of the program run, not saved.
    QDate dDelVon{1900, 1, 1};
    QDate dDelBis;
    // No command running, the range at its start values: 1 January 1900 to
    // 31 December of the year before today.
    void reset();
};
extern LoeschState LoeschDialog;

// Sets the range to its start values (LoeschState::reset). The main window
// calls it at start.
void Init_DelDatum();

// "Lösche alte Sensorwerte" / "Lösche alte Messwerte": asks for the range,
// asks for confirmation and deletes.
class Dlg_DeleteValues : public QDialog {
    Q_OBJECT
public:
    explicit Dlg_DeleteValues(QWidget *parent = nullptr);

    // Shows dDelVon and dDelBis and sets the caption from bDelMesswerte. Runs
    // each time the dialog is shown.
    void Form_Load();

    QGroupBox *frmDateSize() const { return m_frame; }
    QLabel *lblDate(int index) const { return m_lbl[index]; }
    Datumsfeld *dtpStart() const { return m_start; }
    Datumsfeld *dtpEnd() const { return m_end; }
    QPushButton *btnDelete() const { return m_delete; }
    QPushButton *btnCancel() const { return m_cancel; }

    // Esc and the window's close box mean "Abbrechen": the flags are
    // cleared, so the caller does not show the dialog again.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Takes the range from the date fields (earlier date first), closes the
    // dialog, asks, deletes on Yes, advises compaction after a deletion and
    // clears the flags. A field that holds no date is named in a message and
    // the dialog stays open with the text as typed; No ends the command.
    void btnDelete_Click();
    // "Abbrechen": closes the dialog and clears the flags.
    void btnCancel_Click();

    QGroupBox *m_frame = nullptr;
    QLabel *m_lbl[2] = {};
    Datumsfeld *m_start = nullptr;
    Datumsfeld *m_end = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The main window's commands for deleting old values (`sensorwerte` true:
// raw sensor readings, false: remote point values): sets the flag, shows the
// dialog owned by the main window with its top left corner a third of the
// main window's width and height inside the main window's, again as long as
// the flag stays set, and then refreshes the main table.
void Zeige_DeleteValues(bool sensorwerte);

// How Zeige_DeleteValues shows the dialog modally; by default exec(). Tests
// drive the dialog's controls instead. An empty function restores the
// default.
void setDeleteValuesDialogRunner(std::function<void(Dlg_DeleteValues &)> runner);
