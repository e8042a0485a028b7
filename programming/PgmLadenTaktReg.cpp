// The loaders of the relay-cycling and registration tabs, their click
// handling, and the records they contribute.
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QSqlRecord>

#include "platform/Clock.h"
#include "platform/ui/WidgetUtils.h"
#include "programming/Dlg_Pgmieren.h"
#include "programming/Log.h"
#include "programming/PgmBau.h"
#include "programming/PgmFelder.h"
#include "programming/records/Sensorzellen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"

using namespace pgmbau;
using namespace pgmfelder;
using sensorzeit::regZeit;

namespace {

// Tooltip of option 2 as long as the software is too old for the night switch-off; optTakt_Click
// replaces it by the short text otherwise.
const char kDauertaktLang[] = "Relais taktet ständig, Nachtabschaltung nur bei Vantrel Geräten "
                              "mit aktueller Firmware möglich";

bool profil(const char *name) {
    return Programm.KundenProfil == QLatin1String(name);
}

// A stored registration time: day, month, hour and minute in the year 2000;
// nothing for Null or a text that is no date. Date and time are read apart,
// by their digits: a registration in the hour the local clock skips (26.03
// 02:30 in the year 2000) is a time all the same.
std::optional<QDateTime> regZeitGelesen(const QSqlRecord &r, const char *spalte) {
    // A column the record does not have yields an invalid QVariant, which counts as Null too.
    const QVariant v = r.value(QLatin1String(spalte));
    if (v.isNull())
        return std::nullopt;
    QDate datum;
    QTime zeit;
    if (v.typeId() == QMetaType::QDateTime) {
        datum = v.toDateTime().date();
        zeit = v.toDateTime().time();
    } else {
        // The text is cut by position: in "2000-03-26 02:30:00" characters 0 to 9 are the date,
        // character 10 is the separator, and the time starts at 11. Ten characters alone mean
        // midnight; other shapes leave zeit invalid and end in the warning below.
        const QString s = v.toString().trimmed();
        datum = QDate::fromString(s.left(10), Qt::ISODate);
        if (s.size() == 10)
            zeit = QTime(0, 0);
        else if (s.size() > 11 && (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')))
            zeit = QTime::fromString(s.mid(11), Qt::ISODate);
    }
    if (!datum.isValid() || !zeit.isValid()) {
        qCWarning(lcProgramming) << spalte << "is no date:" << v.toString();
        return std::nullopt;
    }
    return regZeit(datum.day(), datum.month(), zeit.hour(), zeit.minute());
}

// Rounds down to a multiple of five minutes: at 12:47 the remainder is 2, so 120 seconds come off
// and 12:45 is left.
QDateTime aufFuenfMinuten(const QDateTime &t) {
    return t.addSecs(-60 * (t.time().minute() % 5));
}

}  // namespace

void Dlg_Pgmieren::verbindeTaktReg() {
    for (int i = 0; i < 4; ++i)
        connect(optTakt[i], &QRadioButton::toggled, this, [this, i](bool an) {
            if (an)
                optTakt_Click(i);
        });
    connect(chkReg, &QCheckBox::toggled, this, &Dlg_Pgmieren::chkReg_Click);
    connect(chkRegSendAgain, &QCheckBox::toggled, this, &Dlg_Pgmieren::chkRegSendAgain_Click);
    for (QCheckBox *k : chkRegK)
        connect(k, &QCheckBox::toggled, this, &Dlg_Pgmieren::chkRegK_Click);
    for (int i = 0; i < sensorzeit::kRegRates; ++i)
        connect(optRZ[i], &QRadioButton::toggled, this, [this, i](bool an) {
            if (an)
                optRZ_Click(i);
        });
    // textChanged also fires for texts set by code, so loading a start time recalculates just as
    // typing does.
    for (QLineEdit *e : txtRegStart)
        connect(e, &QLineEdit::textChanged, this, &Dlg_Pgmieren::Berechne_Registrierung);
    connect(cboRegLength, &QComboBox::currentIndexChanged, this,
            &Dlg_Pgmieren::Berechne_Registrierung);
}

// --- relay cycling -------------------------------------------------------------------

void Dlg_Pgmieren::Load_Takt() {
    fuelle(cboTakt, programmierung::taktZeilen());
    cboTakt->setCurrentIndex(1);
    zeigeVerschiebung(0);
    chkTakt7s->show();
    optTakt[1]->setChecked(true);
    chkNachtabschaltung->setChecked(false);
    m_takt.diff = 0;
    if (m_pgm) {
        const QSqlRecord &r = *m_pgm;
        Util_SelectOrAddItem(cboTakt, programmierung::gespeicherteTaktZeile(text(r, "TaktEin"),
                                                                            text(r, "TaktAus")));
        int modus = zahl(r, "TaktMode");
        // The mode indexes the four options, so a value outside 0 to 3 must be replaced before it
        // is used.
        if (modus < 0 || modus > 3) {
            qCWarning(lcProgramming) << "sensor" << m_wahl.serial << "has the unknown cycle mode"
                                     << modus << "- shown as Messtakt";
            modus = 1;
        }
        // Checking the option can run optTakt_Click, which clears the night box for modes other
        // than 2; the stored night setting is therefore applied after it.
        optTakt[modus]->setChecked(true);
        m_takt.diff = zahl(r, "TaktDiff");
        // A shift set on the bench (Sentune) shows as itself and is sent
        // again as it is.
        if (m_takt.diff >= 0 && m_takt.diff < 60)
            zeigeVerschiebung(m_takt.diff);
        else
            qCWarning(lcProgramming) << "sensor" << m_wahl.serial << "has the shift" << m_takt.diff
                                     << "s - shown as none";
        chkNachtabschaltung->setChecked(false);
        if (DbSpalten.bDBHat_bIsNA && flag(r, "bIsNA").value_or(false))
            chkNachtabschaltung->setChecked(true);
        optTakt[2]->setToolTip(u(kDauertaktLang));
    }
    zeigeDualix();
}

// m_verschiebung holds the seconds the box stands for; Kombiniere_Takt passes them on only while
// the box is ticked, otherwise 0.
void Dlg_Pgmieren::zeigeVerschiebung(int sekunden) {
    m_verschiebung = reiter::zeigeVerschiebung(chkTakt7s, sekunden);
}

void Dlg_Pgmieren::zeigeDualix() {
    // Reset before the early return, so that a hidden frame does not keep the previous sensor's
    // steps or letter.
    lblDX[4]->hide();
    cboDX->hide();
    cboDX->setCurrentIndex(0);
    for (QSpinBox *s : udLA)
        s->setValue(0);
    // The add-on as the sensor's own row has it.
    if (!profil("PIR") && !(m_sensor && m_sensor->dualix)) {
        fraLADX->hide();
        return;
    }
    fraLADX->show();
    if (profil("BRAMMEL") || profil("HUV")) {
        lblDX[4]->show();
        cboDX->show();
    }
}

void Dlg_Pgmieren::optTakt_Click(int index) {
    // Modes 1 and 2 are the ones that cycle, so only they open the cycle list and the shift; in
    // mode 0 the contact stays closed, in mode 3 open.
    const bool taktet = index == 1 || index == 2;
    for (QWidget *w : {static_cast<QWidget *>(cboTakt), static_cast<QWidget *>(lblTakt),
                       static_cast<QWidget *>(chkTakt7s)})
        w->setEnabled(taktet);
    if (index != 2) {
        chkNachtabschaltung->setEnabled(false);
        chkNachtabschaltung->setChecked(false);
        return;
    }
    optTakt[2]->setToolTip(u(kDauertaktLang));
    // With older software the box is disabled but its tick is left as it is, unlike the branch
    // above, which clears it.
    if (m_software < kAbNachtabschaltung) {
        chkNachtabschaltung->setEnabled(false);
        return;
    }
    chkNachtabschaltung->setEnabled(true);
    optTakt[2]->setToolTip(u("Relais taktet ständig"));
}

QString Dlg_Pgmieren::Kombiniere_Takt() {
    m_takt = programmierung::Kombiniere_Takt(cboTakt->currentText(),
                                             chkTakt7s->isChecked() ? m_verschiebung : 0);
    return m_takt.saetze;
}

// --- registration --------------------------------------------------------------------

void Dlg_Pgmieren::Load_Registrierung() {
    // The defaults below hold without a record, for a mode without registration and for Null
    // columns: channel 1, rate 2, no difference, from now (rounded down) for five minutes.
    m_regMode = 0;
    int kanal = 1;
    int rate = 2;
    int diff = 0;
    const QDateTime jetzt = platform::now();
    QDateTime start = aufFuenfMinuten(regZeit(jetzt.date().day(), jetzt.date().month(),
                                              jetzt.time().hour(), jetzt.time().minute()));
    QDateTime ende = start.addSecs(5 * 60);
    if (m_pgm) {
        const QSqlRecord &r = *m_pgm;
        // Keeps the raw column values, Null included, before a default can replace them.
        m_geladeneReg = {r.value(QStringLiteral("RegKanal")), r.value(QStringLiteral("RegRate")),
                         r.value(QStringLiteral("RegDiff")), r.value(QStringLiteral("RegStart")),
                         r.value(QStringLiteral("RegEnd"))};
        m_regMode = zahl(r, "RegMode");
        // Only bits 0 and 1 make the registration columns count: modes 1, 2 and 3 read them, mode
        // 0 or 4 keeps the defaults.
        if (m_regMode & 3) {
            // Tells Null from a stored 0: Null gives the default, 0 stays 0.
            const auto zahlOder = [&r](const char *spalte, int vorgabe) {
                return r.value(QLatin1String(spalte)).isNull() ? vorgabe : zahl(r, spalte);
            };
            kanal = zahlOder("RegKanal", kanal);
            rate = zahlOder("RegRate", rate);
            diff = zahlOder("RegDiff", diff);
            start = regZeitGelesen(r, "RegStart").value_or(start);
            ende = regZeitGelesen(r, "RegEnd").value_or(ende);
        }
    } else {
        const auto zeitpunkt = [](const QDateTime &t) {
            return QVariant(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        };
        m_geladeneReg = {kanal, rate, diff, zeitpunkt(start), zeitpunkt(ende)};
    }
    fuelle(cboRegLength, programmierung::regLaengen());
    cboRegLength->setCurrentIndex(0);
    zeigeRegZeiten(start, ende, kanal, rate, diff);
}

// The order matters, because several of these setters recalculate through their signals and
// overwrite the end boxes. The stored end is therefore written after rate, channels and start.
void Dlg_Pgmieren::zeigeRegZeiten(const QDateTime &start, const QDateTime &ende, int kanal,
                                  int rate, int diff) {
    const int option = sensorzeit::regRateOption(rate);
    // A negative option means the rate has no button; the selection then stays as it was.
    if (option >= 0)
        optRZ[option]->setChecked(true);
    zeigeKanaele(kanal);
    txtRegDiff->setText(QString::number(diff));
    txtRegStart[0]->setText(sensorzeit::regDatumText(start));
    txtRegStart[1]->setText(sensorzeit::regZeitText(aufFuenfMinuten(start)));
    chkReg->setChecked(m_regMode & 1);
    // Called by hand, since an unchanged tick sends no signal although m_regMode may have changed.
    chkReg_Click();
    optRZ_Click(1);
    txtRegEnd[0]->setText(sensorzeit::regDatumText(ende));
    txtRegEnd[1]->setText(sensorzeit::regZeitText(aufFuenfMinuten(ende)));
    // A microphone registration at 0.5 s keeps the length chosen before.
    if ((kanal & 0x10) && rate == 1)
        return;
    // If this changes the index, the end is calculated once more from start and length.
    Util_SelectOrAddItem(cboRegLength,
                         programmierung::regLaengeText(start, ende, platform::now().date()));
}

void Dlg_Pgmieren::chkReg_Click() {
    const bool an = chkReg->isChecked();
    // Sending again needs a mode other than 0 and 1 and no new registration ticked;
    // chkRegSendAgain_Click locks chkReg in turn, so the two boxes exclude each other.
    chkRegSendAgain->setEnabled(m_regMode != 0 && m_regMode != 1 && !an);
    regFreigeben(an);
    const bool diff = an && regRateOption() >= 2;
    txtRegDiff->setEnabled(diff);
    lblReg[2]->setEnabled(diff);
}

void Dlg_Pgmieren::chkRegSendAgain_Click() {
    chkReg->setEnabled(!chkRegSendAgain->isChecked());
}

void Dlg_Pgmieren::chkRegK_Click() {
    // The microphone rules out the first two rates. Outside the BRAMMEL profile a selected one
    // moves to option 2 before the buttons are disabled; with BRAMMEL the selection stays.
    if (chkRegK[sensorzeit::kRegMikro]->isChecked()) {
        if (!profil("BRAMMEL") && (optRZ[0]->isChecked() || optRZ[1]->isChecked()))
            optRZ[2]->setChecked(true);
        optRZ[0]->setEnabled(false);
        optRZ[1]->setEnabled(false);
    } else {
        optRZ[0]->setEnabled(true);
        optRZ[1]->setEnabled(true);
    }
    Berechne_Registrierung();
}

void Dlg_Pgmieren::optRZ_Click(int index) {
    // From option 2 on a difference can be entered; below that the field is locked.
    // regDiffZuruecksetzen decides from text and option whether it goes back to 0.
    const bool diff = index >= 2;
    txtRegDiff->setEnabled(diff);
    lblReg[2]->setEnabled(diff);
    if (programmierung::regDiffZuruecksetzen(txtRegDiff->text(), index))
        txtRegDiff->setText(QStringLiteral("0"));
    Berechne_Registrierung();
}

void Dlg_Pgmieren::Berechne_Registrierung() {
    const int option = regRateOption();
    // No rate is selected: checking option 0 comes back here through optRZ_Click, so going on
    // would calculate twice.
    if (option < 0) {
        optRZ[0]->setChecked(true);  // its rule calculates
        return;
    }
    const programmierung::RegAnzeige a = programmierung::Berechne_Registrierung(
        txtRegStart[0]->text(), txtRegStart[1]->text(), cboRegLength->currentText(), option,
        regKanaele(), platform::now().date());
    // Writing the end boxes starts no further round, as the signals of the start boxes, the length
    // list, the channels and the rates lead here, but not theirs.
    txtRegEnd[0]->setText(a.endDatum);
    txtRegEnd[1]->setText(a.endZeit);
    txtRegLength->setText(a.kbyte);
    QPalette p = txtRegLength->palette();
    // Set in both cases, so that a red field returns to the button colour once the size fits
    // again.
    p.setColor(QPalette::Base, a.zuGross ? QColor(Qt::red) : palette().color(QPalette::Button));
    txtRegLength->setPalette(p);
    txtRegCurrent->setText(QString::number(a.mAh));
}

// The end is taken from the boxes as they stand, not from a fresh calculation.
programmierung::RegEingabe Dlg_Pgmieren::regEingabe() const {
    programmierung::RegEingabe e;
    e.diff = txtRegDiff->text();
    e.startDatum = txtRegStart[0]->text();
    e.startZeit = txtRegStart[1]->text();
    e.endDatum = txtRegEnd[0]->text();
    e.endZeit = txtRegEnd[1]->text();
    e.rateOption = regRateOption();
    e.kanaele = regKanaele();
    return e;
}

QString Dlg_Pgmieren::Kombiniere_Registrierung() {
    m_reg = programmierung::Kombiniere_Registrierung(regEingabe(), platform::now().date());
    return m_reg.satz;
}
