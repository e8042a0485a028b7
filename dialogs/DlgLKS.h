#pragma once
// "Neuen Watchdog einfügen": adds one watched point to the LKS station whose
// watchdog list is shown (the current point auswahl().MPID). The user picks the
// watched point by area, protected object and point; "Einfügen" stores the
// pair in MP_Watchdog, refreshes the main table and runs the LKS analysis
// again. A pair that is already stored, or the station as its own watched
// point, is not stored (a message says why and the dialog stays open).
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class Dlg_LKS : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog: fills the area list and, from its first entry, the
    // object and point lists (Form_Load).
    explicit Dlg_LKS(QWidget *parent = nullptr);

    // The area list (Eigentuemer by Name, item data the ID); selects the
    // first entry, which fills the object list.
    void Fill_Eigentuemer();
    // The objects of the chosen area (by Name, item data the ID); without any
    // the object and point lists are disabled. Selects the first entry, which
    // fills the point list. "Einfügen" is disabled until points are listed.
    void Fill_Schutzobjekt();
    // The points of the chosen object in the order of the main window's
    // current sort criterion (item data the ID); without any the point list
    // and "Einfügen" are disabled.
    void Fill_Messpunkte();

    // The text of a point entry: Nummer, a blank, Typ padded with blanks and
    // cut to four characters, a blank, Ort (Null fields empty).
    static QString Eintragstext(const QVariant &nummer, const QVariant &typ, const QVariant &ort);

    QLabel *lblLKS(int index) const { return m_lbl[index - 1]; }
    QComboBox *cbEigentuemer() const { return m_eigentuemer; }
    QComboBox *cboSchutzobjekt() const { return m_schutzobjekt; }
    QComboBox *cboMesspunkte() const { return m_messpunkte; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    void cbEigentuemer_Click();
    void cboSchutzobjekt_Click();
    // "Einfügen": stores the pair (the station point, chosen point),
    // refreshes the main table, closes the dialog, clears
    // lksZustand().LKS_AnalyseAktuell and runs the analysis. When the point text has been edited so that it names no
    // entry, nothing is stored and the dialog stays open. An insert that the
    // database refuses (no such station) is reported and the dialog closes
    // without an analysis.
    void btnOK_Click();
    void btnCancel_Click();

    QLabel *m_lbl[3] = {};
    QComboBox *m_eigentuemer = nullptr;
    QComboBox *m_schutzobjekt = nullptr;
    QComboBox *m_messpunkte = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
