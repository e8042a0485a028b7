#pragma once
// "Vantrel programmieren": the sensor's programmable parameters on seven
// tabs. Loading reads every cell through ISensorCells; "Übertragen" checks
// the typed texts, then writes every parameter back in a fixed order;
// "Abbrechen" and closing write nothing. Closing in any way makes the main
// window ask the sensor for its clock again.
//
// A read without answer stops the loading: the dialog names the cell, shows
// none of the values that were still to come and cannot transfer.
#include <QDate>
#include <QDialog>
#include <QList>

#include <optional>

#include "servicetool/ParamZellen.h"

class ISensorCells;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

class Dlg_PgmPara : public QDialog {
    Q_OBJECT
public:
    Dlg_PgmPara(ISensorCells &cells, const QDate &programmDatum, QWidget *parent = nullptr);

    // Reads every parameter (Form_Load). False when a cell gave no answer.
    bool laden();
    // The cell whose read got no answer, or -1.
    int fehlendeZelle() const { return m_fehlendeZelle; }

    // One write of a transfer, in order.
    struct Schreiben {
        bool ram = false;
        int adresse = 0;
        quint8 wert = 0;
        bool operator==(const Schreiben &o) const {
            return ram == o.ram && adresse == o.adresse && wert == o.wert;
        }
    };
    // The writes "Übertragen" would send, or nothing (after a message) when a
    // typed text cannot be stored.
    std::optional<QList<Schreiben>> transferPlan();

    QTabWidget *TabStrip1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    // Page 0.
    QRadioButton *optBereich1[3];
    QRadioButton *optBereich2[3];
    QCheckBox *chkDX;
    QGroupBox *fraDX;
    QRadioButton *optDX[2];
    QLabel *lblDX;
    // Page 1.
    QComboBox *cboMessMW;
    QComboBox *cboMessMode;
    QComboBox *cboMesszeit[4];
    QLabel *lblMesszeit[4];
    QLabel *imgMesszeit;
    // Page 2.
    QRadioButton *optFunk[2];
    QGroupBox *fraFunk[2];
    QCheckBox *chkFunk;
    QLabel *lblFunk[3];
    QComboBox *cboFunk[4];
    QComboBox *cboFunkMode;
    QLabel *lblGSMFixTimes;
    QRadioButton *optDiag[5];
    // Page 3.
    QLabel *lblTakt;
    QComboBox *cboTakt;
    QRadioButton *optTakt[4];
    QCheckBox *chkNachtabschaltung;
    // Pages 5 and 6.
    QCheckBox *chkGSMInformOffice;
    QCheckBox *chkMobilInformOffice;

    void done(int r) override;

private:
    void bauSeite0(QWidget *page);
    void bauSeite1(QWidget *page);
    void bauSeite2(QWidget *page);
    void bauSeite3(QWidget *page);
    std::optional<quint8> lies(int adresse);
    bool Lese_Messbereiche();
    bool Lese_Takt();
    bool Lese_Messzeiten();
    bool Lese_Funkzeiten();
    // The times of a list from `adresse` on, up to `max` entries.
    std::optional<QList<int>> liesZeiten(int adresse, int max);
    void chkDX_Click();
    void cboMessMode_Click();
    void cboFunkMode_Click();
    void optFunk_Click(int index);
    void optTakt_Click(int index);
    bool nachtMoeglich() const;
    void btnOK_Click();
    bool zeitenPlan(QList<Schreiben> &plan);

    ISensorCells &m_cells;
    QDate m_datum;
    int m_fehlendeZelle = -1;
    param::Takt m_takt;
};
