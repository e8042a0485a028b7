#pragma once
// The options of the area export: the target file, the days of the values
// and which values go into the file. The dialog shows a proposal and returns
// what the user chose on "Exportieren"; "Abbrechen", the close box and Escape
// return nothing.
#include <QDialog>
#include <QString>

#include <optional>

#include "exchange/Bereichsexport.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace exchangeui {

// The target file and the options of one area export.
struct BereichsexportWahl {
    QString pfad;
    exchange::Bereichsexportoptionen optionen;
};

class BereichsexportDialog : public QDialog {
    Q_OBJECT
public:
    // Shows `vorschlag`; `nurNeueZeigen`: whether the box of the only-new
    // option is shown.
    BereichsexportDialog(QWidget *owner, const BereichsexportWahl &vorschlag, bool nurNeueZeigen);

    // The choice taken over by "Exportieren" (the days in order, a hidden
    // box with its state); nothing while open and after cancel.
    const std::optional<BereichsexportWahl> &wahl() const { return m_wahl; }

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

    std::optional<BereichsexportWahl> m_wahl;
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

// The export command for area `bereichId` named `bereichName`: proposes the
// target and the settings of the last export in this run, shows the dialog
// over `fenster` and, unless it was cancelled, remembers the choice and
// writes the file. True when a file was written.
bool Export_Bereich(QWidget *fenster, qint32 bereichId, const QString &bereichName);

}  // namespace exchangeui
