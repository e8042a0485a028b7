#pragma once
// "Handymitteilungen organisieren": edits the SMS forwarding table, five rows
// of sensor serial, mobile number and "Aktiv". "OK" writes all five rows,
// "Abbrechen" writes nothing.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class Dlg_MsgGSM : public QDialog {
    Q_OBJECT
public:
    // Fills a list with the serials of the site database, ascending, each with
    // at least four digits, after emptying it.
    using SerialFiller = std::function<void(QComboBox *)>;

    // Without a filler the serials are read from the site database.
    explicit Dlg_MsgGSM(QWidget *parent = nullptr, SerialFiller fillSerials = {});
    ~Dlg_MsgGSM() override;

    // Fills the rows from the settings file. Runs each time the dialog is shown.
    void Form_Load();

    // True while the dialog is on the screen (the main window is then not the
    // window in use).
    static bool isShown();

    // Controls, named as on the form; rows 0 to 4.
    QComboBox *cboSensor(int i) const { return m_cboSensor[i]; }
    QComboBox *cboGSM(int i) const { return m_cboGSM[i]; }
    QCheckBox *chkActiv(int i) const { return m_chkActiv[i]; }
    QLabel *lblMsgGSM(int i) const { return m_lblMsgGSM[i]; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnCancel() const { return m_btnCancel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void btnOK_Click();

    static constexpr int kRows = 5;
    SerialFiller m_fillSerials;
    QComboBox *m_cboSensor[kRows] = {};
    QComboBox *m_cboGSM[kRows] = {};
    QCheckBox *m_chkActiv[kRows] = {};
    QLabel *m_lblMsgGSM[3] = {};
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    bool m_counted = false;
};
