#pragma once
// "Modemeinstellungen": choice of the modem's serial port (COM 1 to 4) and of
// the modem type. The dialog only offers and returns the choice; the caller
// stores and applies it.
#include <QDialog>
#include <QtGlobal>

class QComboBox;
class QPushButton;
class QRadioButton;

class Dlg_ComPort : public QDialog {
    Q_OBJECT
public:
    explicit Dlg_ComPort(QWidget *parent = nullptr);

    // Set by the caller before showing; set by "OK", untouched by "Abbrechen".
    qint16 ComPort = 1;       // 1 to 4
    qint16 iModemTypNew = 1;  // 1 to 5

    // Brings the controls in line with ComPort and iModemTypNew. Runs each
    // time the dialog is shown.
    void Form_Load();

    // Controls, named as on the form.
    QRadioButton *Option1(int index) const { return m_option[index]; }
    QComboBox *cboModemTyp() const { return m_cboModemTyp; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnCancel() const { return m_btnCancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOK_Click();

    QRadioButton *m_option[4] = {};
    QComboBox *m_cboModemTyp = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
