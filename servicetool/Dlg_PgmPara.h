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
#include <QStringList>

#include <optional>

#include "programming/tabs/Reiter.h"
#include "servicetool/ParamZellen.h"

class ISensorCells;
class QPushButton;
class QTabWidget;

class Dlg_PgmPara : public QDialog, public reiter::Seiten {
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
    // Page 0: MessbereichSeite and the note of the channel preset.
    QLabel *lblDX;
    // Page 1: MesszeitSeite and the picture beside the diagnosis note.
    QLabel *imgMesszeit;
    // Page 2: FunkzeitSeite.
    // Page 3.
    QLabel *lblTakt;
    QComboBox *cboTakt;
    // The shift of every switching instant, as the main program's "+ 7s";
    // a sensor holding another shift shows that one.
    QCheckBox *chkTakt7s;
    QRadioButton *optTakt[4];
    QCheckBox *chkNachtabschaltung;
    // Page 4: the data-logger registration (RegistrierSeite). Page 5: office
    // numbers and the SMS service centre (ZielnummerSeite). Page 6: mobile
    // numbers (HandySeite).

    // The service-centre pick list: "number, network, country".
    static QStringList serviceCenterAuswahl();

    void done(int r) override;

private:
    void bauSeite0(QWidget *page);
    void bauSeite1(QWidget *page);
    void bauSeite2(QWidget *page);
    void bauSeite3(QWidget *page);
    void bauSeite4(QWidget *page);
    QGroupBox *bauRegUmfang();
    void bauSeite5(QWidget *page);
    void bauSeite6(QWidget *page);
    std::optional<quint8> lies(int adresse);
    bool Lese_Messbereiche();
    bool Lese_Takt();
    bool Lese_Messzeiten();
    bool Lese_Funkzeiten();
    bool Lese_Registrierung();
    bool Lese_GSMNummern();
    bool Lese_HandyNummern();
    // The number cell from `adresse` on: the count byte and its digit bytes.
    std::optional<param::Nummer> liesNummer(int adresse, param::NummerArt art);
    // The times of a list from `adresse` on, up to `max` entries.
    std::optional<QList<int>> liesZeiten(int adresse, int max);
    // The cells of a list of seconds from `adresse` on, up to its end mark
    // FF (included) or `max` cells.
    std::optional<QByteArray> liesSekunden(int adresse, int max);
    void chkDX_Click();
    void optFunk_Click(int index);
    void optTakt_Click(int index);
    // The shift box for a shift read from the lists: ticked unless it is 0,
    // and standing for that shift (7 s when there is none).
    void zeigeVerschiebung(int sekunden);
    // The shift box goes with a cycle that can be chosen, not with the lists
    // the sensor holds as they are nor with "Schutzanlage abschalten".
    void taktFreigeben();
    // Whether the cycle box shows the sensor's lists as they are.
    bool listenGewaehlt() const;
    // The cycle and shift to write; false (after a message) when the text
    // is no cycle or the shift pushes the first switch-on out of the minute.
    bool taktGewaehlt(param::TaktLage *lage);
    // The averaging count to write with the cycle `takt`; nothing (after the
    // refusal) when the entry chosen cannot go with it. The sensor's count
    // goes back as it was while its entry and its cycle are kept.
    std::optional<quint8> mittelwertGewaehlt(const param::Takt &takt);
    void chkReg_Click();
    void chkRegK_Click();
    void optRZ_Click(int index);
    void Aktualisiere_Registrierung();
    void cboGSMZiel_Click(int index);
    bool nachtMoeglich() const;
    void btnOK_Click();
    bool zeitenPlan(QList<Schreiben> &plan);
    bool registrierungPlan(QList<Schreiben> &plan);
    // The cells of the number in `box`; false (after a message) when it
    // cannot be stored.
    bool nummerPlan(QList<Schreiben> &plan, int adresse, QComboBox *box, param::NummerArt art,
                    bool gesperrt);
    bool gsmPlan(QList<Schreiben> &plan);
    bool handyPlan(QList<Schreiben> &plan);

    ISensorCells &m_cells;
    QDate m_datum;
    int m_fehlendeZelle = -1;
    param::Takt m_takt;      // the cycle as the sensor holds it
    int m_verschiebung = 7;  // the shift the ticked box stands for
    // Lists no settable cycle stands for: their entry in the cycle box (empty
    // when the lists read as a cycle) and their cells, written back as they
    // are while that entry is chosen.
    QString m_listenEintrag;
    QByteArray m_abschalten;
    QByteArray m_einschalten;
    // The averaging count the sensor holds and its entry in the averaging
    // box.
    quint8 m_mittelZahl = 0;
    QString m_mittelEintrag;
    // Whether commands come from any office or mobile number, as the sensor
    // holds it (1 for any): a byte that says what the box says goes back as
    // it was.
    std::optional<quint8> m_officeAlle;
    std::optional<quint8> m_mobilAlle;
};
