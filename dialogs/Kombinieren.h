#pragma once
// The command that merges two measurement series of a protected object
// (sitedb/Kombinieren.h writes the merge) and its dialog.
#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Shared by the merge command and its dialog while it runs.
struct KombinierState {
    QString sMessreihe1;         // shown text of the first series (from cboGrid)
    qint32 lMessreihe1ID = 0;    // its ID
    QString sMessreihe2;         // text of the series chosen in the dialog; empty = cancelled
    qint32 lMessreihe2ID = 0;    // its ID
    bool bCombineAktiv = false;  // the dialog is to be shown (again)
    void reset();
};
extern KombinierState KombinierDialog;

// "Messreihen zusammenführen": shows the first series and lets the user
// choose the second.
class Dlg_Combine : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog: shows sMessreihe1, empties sMessreihe2 and sets
    // bCombineAktiv.
    explicit Dlg_Combine(QWidget *parent = nullptr);
    // Unloading clears bCombineAktiv.
    ~Dlg_Combine() override;

    // Lists the series of object `soId` as the series combo does, newest
    // first, without those whose text equals sMessreihe1, and selects the
    // first. Returns the number of entries.
    int Fill_Liste(qint32 soId);

    QLabel *lblCombine(int index) const { return m_lbl[index]; }
    QLineEdit *txtMessreihe1() const { return m_txt; }
    QComboBox *cboMessreihe2() const { return m_cbo; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    // "OK": takes the chosen entry into sMessreihe2 / lMessreihe2ID.
    void accept() override;
    // "Abbrechen", Esc and the close box: sMessreihe2 becomes empty.
    void reject() override;
    void done(int r) override;

private:
    QLabel *m_lbl[2] = {};
    QLineEdit *m_txt = nullptr;
    QComboBox *m_cbo = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Merges the series chosen in the main window's cboGrid with one the user
// picks in Dlg_Combine (placed a fifth of the main window's size inside its
// top left corner), for the current object auswahl().SObjektID, with
// Schreibe_Kombination. Afterwards cboGrid is filled again and the new
// series chosen in it. Returns false when the database
// refused a step (nothing is then written); true otherwise, also when there
// was nothing to merge or the user cancelled.
bool Kombiniere_Messreihen();

// How Kombiniere_Messreihen shows its dialog modally; by default exec().
// Tests drive the dialog's controls instead. An empty function restores
// the default.
void setCombineDialogRunner(std::function<void(Dlg_Combine &)> runner);
