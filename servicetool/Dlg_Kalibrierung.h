#pragma once
// The calibration dialog: the 30 calibration constants of the connected
// sensor (rows 1 to 30 of its calibration file) in boxes with small up/down
// buttons, the zero and factor steps computed from the last measurement of
// the measurement display, and "Übertragen", which writes the calibration
// file. Modeless, beside the main window.
//
// The boxes are plain line edits: a loaded constant may lie far outside the
// range the up/down buttons step in (999999 marks an empty cell, factors are
// scaled by 100000), and it must reach the file again unchanged.
#include <QDialog>
#include <QString>

#include "servicetool/Kalibrierschritt.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class SentuneMain;

// A box with its up/down buttons. A step moves the number in the box by
// `step` and never beyond [lowest, highest]; a number outside that range is
// left alone unless the step moves it towards the range.
class KalibBox : public QWidget {
    Q_OBJECT
public:
    KalibBox(const QString &name, const QString &upDownName, int step, int lowest, int highest,
             QWidget *parent);
    QLineEdit *edit() const { return m_edit; }
    QToolButton *up() const { return m_up; }
    QToolButton *down() const { return m_down; }
    void schritt(int richtung);

private:
    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_step;
    int m_lowest;
    int m_highest;
};

class Dlg_Kalibrierung : public QDialog {
    Q_OBJECT
public:
    static constexpr int Zeilen = 30;

    explicit Dlg_Kalibrierung(SentuneMain *parentForm);

    // Fills the boxes from KonsFak_Tab as the opening has just read it;
    // `dateiStatus` is that read's KonsFak_Status (0: the table is this
    // sensor's, and only then may it be written back).
    void Form_Load(int dateiStatus);
    // Right beside the main window, level with its top.
    void platziere();

    // The box of table row 1 to 30.
    QLineEdit *box(int row) const;
    KalibBox *kalibBox(int row) const;
    // The box was computed by the dialog (green background).
    bool berechnet(int row) const;

    // The display started a measurement: "Messung" is offered.
    void zeigeMessung();
    // A measurement was decoded: offers "Nullpunkt" or "Faktor (6.5)".
    void nachMessung(const KalibMessung &m);

    void btnKons_Click();
    void btnFak_Click();
    // "Übertragen": the boxes into rows 1 to 30 of KonsFak_Tab and the
    // calibration file written (with its check value). False when refused or
    // not written (a message was shown).
    bool btnOK_Click();
    void btnMess_Click();

    void done(int r) override;
    // The dialog ran its closing steps (it is about to be deleted).
    bool entladen() const { return m_entladen; }

private:
    void buildUi();
    void setzeBerechnet(const KalibAenderungen &a);
    bool geladenFuerSensor() const { return m_dateiStatus == 0; }

    SentuneMain *m_main;
    int m_dateiStatus = 1;
    bool m_entladen = false;
    KalibBox *m_boxen[Zeilen + 1] = {};
    bool m_berechnet[Zeilen + 1] = {};

    QPushButton *btnKons = nullptr;
    QPushButton *btnFak = nullptr;
    QPushButton *btnMess = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
