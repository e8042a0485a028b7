#pragma once
// The options of the area export: the target file, the days of the values
// and which values go into the file. The dialog shows the export settings
// (ExchangeState) and writes them back: "Exportieren" takes them over,
// "Abbrechen" and the close box leave sExportPath empty, which the command
// reads as "write nothing".
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
struct ExchangeState;

namespace exchangeui {

class BereichsexportDialog : public QDialog {
    Q_OBJECT
public:
    // `nurNeueZeigen`: whether the box of the only-new option is shown.
    BereichsexportDialog(QWidget *owner, ExchangeState &stand, bool nurNeueZeigen);

    QDateEdit *start() const { return m_start; }
    QDateEdit *ende() const { return m_ende; }
    QCheckBox *fernwerte() const { return m_fernwerte; }
    QCheckBox *messreihen() const { return m_messreihen; }
    QCheckBox *nurNeue() const { return m_nurNeue; }
    QLineEdit *pfad() const { return m_pfad; }
    QPushButton *ordner() const { return m_ordner; }
    QPushButton *exportieren() const { return m_exportieren; }
    QPushButton *abbrechen() const { return m_abbrechen; }

    // Cancel: by the button, the close box or Escape.
    void reject() override;

private:
    void waehleDatei();
    void uebernehmen();

    ExchangeState &m_stand;
    QDateEdit *m_start;
    QDateEdit *m_ende;
    QCheckBox *m_fernwerte;
    QCheckBox *m_messreihen;
    QCheckBox *m_nurNeue;
    QLineEdit *m_pfad;
    QPushButton *m_ordner;
    QPushButton *m_exportieren;
    QPushButton *m_abbrechen;
};

// Whether the dialog shows the only-new box: for the customer profiles QAF,
// QAFGAS and BRAMMEL in a database with the export mark.
bool Bereichsexport_NurNeueSichtbar();

// The proposed target of an area export: the area's name without "/", "\",
// ":", "*" and "?" with ".cvd", in the folder of the last export target
// `letzterPfad`, or in "Kartex/" of the program folder `programmOrdner`
// (with its trailing separator) when there was none.
QString Bereichsexport_Vorschlag(const QString &bereichName, const QString &letzterPfad,
                                 const QString &programmOrdner);

// The export command for the selected area `bereichId` named `bereichName`:
// proposes the target, shows the dialog over the main window and writes the
// file unless it was cancelled.
void Export_Bereich(qint32 bereichId, const QString &bereichName);
// The command after its dialog: writes area `bereichId` with the settings
// of ExchangeState, unless sExportPath is empty (cancelled). True when a
// file was written.
bool Bereichsexport_Schreiben(qint32 bereichId);

}  // namespace exchangeui
