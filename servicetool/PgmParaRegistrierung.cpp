// The page "Registrierung" of the parameter dialog: the data-logger
// registration with its channels, sampling rate, start and length.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "platform/ui/WidgetUtils.h"
#include "programming/records/Ablehnung.h"
#include "programming/records/Registrierung.h"
#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/PgmParaBau.h"
#include "servicetool/PlatzHalten.h"
#include "servicetool/Registrierung.h"
#include "servicetool/SensorCells.h"
#include "servicetool/VLAdr.h"
#include "sitedb/Utils.h"

using namespace param;
using namespace pgmpara;

namespace {

// `gesperrt` makes the field read-only but not disabled, so its text can still be selected and
// copied.
QLineEdit *feld(const QString &name, const QString &tip, bool gesperrt) {
    auto *e = named(new QLineEdit, name, tip);
    e->setReadOnly(gesperrt);
    e->setMaximumWidth(70);
    return e;
}

// Changes only the base colour, on a copy of the palette, so the widget's other colours stay.
void hintergrund(QWidget *w, const QColor &farbe) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, farbe);
    w->setPalette(p);
}

// Used as the base colour of an edit field to make it look inactive.
QColor knopfFarbe(const QWidget *w) {
    return w->palette().color(QPalette::Button);
}

}  // namespace

// Builds the registration page. The rate buttons and txtRegDiff are created before bauRegUmfang
// because the recalculation connected there uses them.
void Dlg_PgmPara::bauSeite4(QWidget *page) {
    auto *grid = new QGridLayout(page);
    chkReg = named(new QCheckBox(QStringLiteral("Registrierung aktivieren")), "chkReg",
                   QStringLiteral("Gibt die Einstellung der Registrierungsparameter frei"));
    chkRegSendAgain = named(
        new QCheckBox(QStringLiteral("Letzte Registrierung erneut senden")), "chkRegSendAgain",
        QStringLiteral("Sensor versucht die letzte Registrierung erneut zu senden"));
    connect(chkReg, &QCheckBox::clicked, this, [this] { chkReg_Click(); });
    grid->addWidget(chkReg, 0, 0);
    servicetool::platzHalten({chkRegSendAgain});
    grid->addWidget(chkRegSendAgain, 0, 1, 1, 2);

    fraReg[2] = named(new QGroupBox(QStringLiteral("Kanäle")), "fraReg_2");
    auto *kl = new QVBoxLayout(fraReg[2]);
    for (int i = 0; i < kRegKanaele; ++i) {
        chkRegK[i] = named(new QCheckBox(QString::fromLatin1(kRegKanal[i].caption)),
                           QStringLiteral("chkRegK_%1").arg(i),
                           i == kRegMikro ? QStringLiteral("Mikrovoltmessung (ohne 0.5s und 1s)")
                                          : QString());
        kl->addWidget(chkRegK[i]);
        connect(chkRegK[i], &QCheckBox::clicked, this, [this] { chkRegK_Click(); });
    }
    grid->addWidget(fraReg[2], 1, 0);

    fraReg[0] = named(new QGroupBox(QStringLiteral("Abtastrate")), "fraReg_0");
    auto *rl = new QGridLayout(fraReg[0]);
    for (int i = 0; i < kRegRates; ++i) {
        optRZ[i] = option(QString::fromLatin1(kRegRate[i].caption),
                          QStringLiteral("optRZ_%1").arg(i), QString());
        // Rates fill the grid column by column, three to a column: index 4 lands in row 1, column
        // 1. Row 3 stays free for the shift field.
        rl->addWidget(optRZ[i], i % 3, i / 3);
    }
    auto *raten = gruppe(fraReg[0], optRZ, kRegRates);
    connect(raten, &QButtonGroup::idClicked, this, [this](int i) { optRZ_Click(i); });
    lblReg[2] = named(new QLabel(QStringLiteral("Diff [s] :")), "lblReg_2");
    txtRegDiff = feld(QStringLiteral("txtRegDiff"), QStringLiteral("Messverschiebung"), false);
    txtRegDiff->setText(QStringLiteral("0"));
    rl->addWidget(lblReg[2], 3, 0);
    rl->addWidget(txtRegDiff, 3, 1);
    grid->addWidget(fraReg[0], 1, 1);
    grid->addWidget(bauRegUmfang(), 1, 2);
}

// Start, length, end, size and consumption.
QGroupBox *Dlg_PgmPara::bauRegUmfang() {
    fraReg[1] = named(new QGroupBox(QStringLiteral("Registrierungsumfang")), "fraReg_1");
    auto *ul = new QGridLayout(fraReg[1]);
    const char *labels[6] = {"Startzeit :",      "Endzeit :",         "Diff [s] :",
                             "Umfang [KByte] :", "Verbrauch [mAh] :", "Länge :"};
    // Index 2, the shift label, is left out because bauSeite4 has already created it beside the
    // rates.
    for (int i : {0, 1, 3, 4, 5})
        lblReg[i] =
            named(new QLabel(QString::fromUtf8(labels[i])), QStringLiteral("lblReg_%1").arg(i));
    txtRegStart[0] = feld(QStringLiteral("txtRegStart_0"), QStringLiteral("Startdatum"), false);
    txtRegStart[1] = feld(QStringLiteral("txtRegStart_1"), QStringLiteral("Startzeit"), false);
    cboRegLength = combo("cboRegLength", QStringLiteral("Zeitumfang der Registrierung"), false);
    // Filled before its signal is connected. Otherwise the index change would run
    // Aktualisiere_Registrierung while the end, size and consumption fields do not exist yet.
    fill(cboRegLength, regLaengen(), 0);
    for (int i = 0; i < 2; ++i) {
        txtRegEnd[i] = feld(QStringLiteral("txtRegEnd_%1").arg(i), QString(), true);
        hintergrund(txtRegEnd[i], palette().color(QPalette::Window));
    }
    txtRegLength = feld(QStringLiteral("txtRegLength"), QString(), true);
    txtRegCurrent = feld(QStringLiteral("txtRegCurrent"), QString(), true);
    hintergrund(txtRegCurrent, palette().color(QPalette::Window));
    umfangAnordnen(ul);
    connect(cboRegLength, &QComboBox::currentIndexChanged, this,
            [this] { Aktualisiere_Registrierung(); });
    // Only the start fields trigger the recalculation. It writes the end fields itself, so
    // connecting those as well would make it call itself.
    for (QLineEdit *e : txtRegStart)
        connect(e, &QLineEdit::textChanged, this, [this] { Aktualisiere_Registrierung(); });
    return fraReg[1];
}

// --- reading ------------------------------------------------------------------

bool Dlg_PgmPara::Lese_Registrierung() {
    // Reads the page in stages and returns false at the first cell that fails, with the controls
    // set so far left as they are. Only the value 1 counts as an active registration.
    const auto aktiv = lies(VLAdr::RegActive);
    if (!aktiv)
        return false;
    chkReg->setChecked(*aktiv == 1);
    chkRegSendAgain->setChecked(false);
    // The resend box matters only without an active registration. It is ticked when a last
    // registration is available, the resend cell is 0 and the send state is at most 10. The 0 and
    // 0xFF that registrierungPlan writes as send state fall on either side of that limit.
    if (*aktiv != 1) {
        const auto letzte = lies(VLAdr::RegLastAvailable);
        if (!letzte)
            return false;
        if (*letzte == 1) {
            const auto erneut = lies(VLAdr::RegResend);
            if (!erneut)
                return false;
            if (*erneut == 0) {
                const auto stand = lies(VLAdr::RegSendState);
                if (!stand)
                    return false;
                chkRegSendAgain->setChecked(*stand <= 10);
            }
        }
    }
    // setChecked does not emit clicked, so the handler is called by hand to enable or lock the
    // controls.
    chkReg_Click();

    const auto kanaele = lies(VLAdr::RegChannels);
    // Each cell is read only if the one before it succeeded, so the single test of `diff` covers
    // all three.
    const auto rate = kanaele ? lies(VLAdr::RegRate) : std::nullopt;
    const auto diff = rate ? lies(VLAdr::RegDifference) : std::nullopt;
    if (!diff)
        return false;
    zeigeKanaele(*kanaele);
    // A rate code that matches no option is shown as option 1.
    const int option = sensorzeit::regRateOption(*rate);
    optRZ[option < 0 ? 1 : option]->setChecked(true);
    // Only 1 to 59 is taken over as a shift; an erased 0xFF, for example, shows as "0".
    txtRegDiff->setText(*diff >= 1 && *diff <= 59 ? QString::number(*diff) : QStringLiteral("0"));
    // Has to follow the shift text, because the handler may reset that text to "0" for the chosen
    // rate.
    optRZ_Click(option < 0 ? 1 : option);

    quint8 b[8];
    // The time is read before the date, but b is indexed by cell offset, so the read order does
    // not affect the decoding. Offsets 4 to 7 are the end, which registrierungPlan writes through
    // RegEnd; the two blocks must stay adjacent.
    const int order[8] = {2, 3, 0, 1, 6, 7, 4, 5};  // hour, minute, day, month
    for (int k : order) {
        const auto v = lies(VLAdr::RegStart + k);
        if (!v)
            return false;
        b[k] = *v;
    }
    const QDate heute = platform::today();
    // Only the start goes through regStartAusZelle: registrierungPlan stores it one minute early,
    // whereas the end is stored unshifted.
    const QDateTime start =
        programmierung::regStartAusZelle(regZeitAusBytes(b[0], b[1], b[2], b[3]), heute);
    const QDateTime ende = regZeitAusBytes(b[4], b[5], b[6], b[7]);
    // Each change to a start field already runs the recalculation through textChanged.
    txtRegStart[0]->setText(regDatumText(start));
    txtRegStart[1]->setText(regZeitText(start));
    // These end texts do not last: Aktualisiere_Registrierung derives the end again from start and
    // length.
    txtRegEnd[0]->setText(regDatumText(ende));
    txtRegEnd[1]->setText(regZeitText(ende));
    Util_SelectOrAddItem(cboRegLength, regLaengeText(start, ende, heute));
    // Called explicitly because the selection above emits no signal when the length is already the
    // current one.
    Aktualisiere_Registrierung();
    return true;
}

// --- click handling -----------------------------------------------------------

void Dlg_PgmPara::chkReg_Click() {
    // Locks or releases the page and then repeats the rate handler, since whether the shift field
    // is enabled depends on both chkReg and the rate.
    const bool an = chkReg->isChecked();
    regFreigeben(an);
    const int gewaehlt = regRateOption();
    if (gewaehlt >= 0)
        optRZ_Click(gewaehlt);
    // Resending is offered only without an active registration. Clearing the tick keeps a hidden
    // box from staying set.
    chkRegSendAgain->setVisible(!an);
    if (an)
        chkRegSendAgain->setChecked(false);
}

void Dlg_PgmPara::chkRegK_Click() {
    bool eins = false;
    for (QCheckBox *k : chkRegK)
        eins |= k->isChecked();
    // At least one channel stays selected: unticking the last one ticks channel 0.
    if (!eins)
        chkRegK[0]->setChecked(true);
    if (chkRegK[kRegMikro]->isChecked()) {
        // "Mikro" does not work with the two fastest rates, so the selection moves to option 2.
        // setChecked does not emit idClicked, hence the direct call.
        if (optRZ[0]->isChecked() || optRZ[1]->isChecked()) {
            optRZ[2]->setChecked(true);
            optRZ_Click(2);
        }
    }
    // The recomputation disables the two fastest rates while "Mikro" is on.
    Aktualisiere_Registrierung();
}

void Dlg_PgmPara::optRZ_Click(int index) {
    // A shift is possible from option 2 upwards. For the two fastest rates the field is disabled
    // but keeps its text, and registrierungPlan then takes 0 as the shift.
    if (index >= 2) {
        hintergrund(txtRegDiff, QColor(Qt::white));
        // While chkReg is off, choosing a rate changes the field's colour but does not enable it.
        if (chkReg->isChecked()) {
            txtRegDiff->setEnabled(true);
            txtRegDiff->setReadOnly(false);
            lblReg[2]->setEnabled(true);
        }
        if (programmierung::regDiffZuruecksetzen(txtRegDiff->text(), index))
            txtRegDiff->setText(QStringLiteral("0"));
    } else {
        hintergrund(txtRegDiff, knopfFarbe(txtRegDiff));
        txtRegDiff->setEnabled(false);
        txtRegDiff->setReadOnly(true);
        lblReg[2]->setEnabled(false);
    }
    Aktualisiere_Registrierung();
}

void Dlg_PgmPara::Aktualisiere_Registrierung() {
    // Recomputes end, size and consumption from the controls. It runs after every relevant change,
    // including half-typed start texts, so it clears the end fields instead of reporting an error.
    const int minuten = regLaengeMinuten(cboRegLength->currentText());
    // No end while the start texts are no start.
    const std::optional<QDateTime> ende = programmierung::regEnde(
        txtRegStart[0]->text(), txtRegStart[1]->text(), minuten, platform::today());
    txtRegEnd[0]->setText(ende ? regDatumText(*ende) : QString());
    txtRegEnd[1]->setText(ende ? regZeitText(*ende) : QString());
    const int rate = regRateOption();
    // Without a selected rate, option 0 is chosen and its handler called. That handler ends by
    // calling this method again, which does the remaining work, so this pass stops here.
    if (rate < 0) {
        optRZ[0]->setChecked(true);
        optRZ_Click(0);
        return;
    }
    const RegUmfang u =
        regUmfang(minuten, kRegRate[rate].code, programmierung::regBytesJeMessung(regKanaele()));
    txtRegLength->setText(u.kbyte);
    // A red background marks a registration that regUmfang reports as too large; registrierungPlan
    // does not test for it.
    hintergrund(txtRegLength, u.zuGross ? QColor(Qt::red) : knopfFarbe(txtRegLength));
    txtRegCurrent->setText(QString::number(u.mAh));
    // "Mikro" blocks the two fastest rates. They are enabled again only while chkReg is ticked, so
    // that a recalculation cannot unlock a locked page.
    if (chkRegK[kRegMikro]->isChecked()) {
        optRZ[0]->setEnabled(false);
        optRZ[1]->setEnabled(false);
    } else if (chkReg->isChecked()) {
        optRZ[0]->setEnabled(true);
        optRZ[1]->setEnabled(true);
    }
}

// --- transfer -----------------------------------------------------------------

bool Dlg_PgmPara::registrierungPlan(QList<Schreiben> &plan) {
    // Appends one EEPROM write, with the value cut to a byte.
    const auto ee = [&plan](int a, int v) { plan.append({false, a, static_cast<quint8>(v)}); };
    // Switching off writes only the active flag and the resend cells; the stored channels, rate
    // and times stay as they are.
    if (!chkReg->isChecked()) {
        ee(VLAdr::RegActive, 0);
        if (chkRegSendAgain->isChecked()) {
            ee(VLAdr::RegResend, 0);
            ee(VLAdr::RegSendState, 0);
        } else {
            // Above the limit of 10 in Lese_Registrierung, so the resend box comes back unticked
            // at the next read.
            ee(VLAdr::RegSendState, 0xFF);
        }
        return true;
    }
    const int rate = regRateOption();
    const int code = rate < 0 ? 2 : kRegRate[rate].code;
    int diff = 0;
    // A disabled field means that the rate allows no shift, so its text is ignored and 0 is
    // written.
    if (txtRegDiff->isEnabled()) {
        // Whole seconds below the sampling interval: the cell holds one byte
        // and the sensor shifts each sample by it.
        static const QRegularExpression ziffern(QStringLiteral("^\\s*([0-9]{1,3})\\s*$"));
        const auto m = ziffern.match(txtRegDiff->text());
        // The code counts half seconds: code 20 is an interval of 10 s and allows shifts from 0 to
        // 9.
        const int max = code / 2 - 1;
        // Text that is no plain number, such as "-3" or an empty field, becomes -1 and is refused
        // by the range test below.
        diff = m.hasMatch() ? m.captured(1).toInt() : -1;
        if (diff < 0 || diff > max) {
            zeige(QStringLiteral("Die Differenz \"%1\" ist nicht gültig: ganze Sekunden von 0 "
                                 "bis %2.")
                      .arg(txtRegDiff->text())
                      .arg(max));
            return false;
        }
    }
    // Start and end as the main program sends them: a day of the year the
    // registration runs in and a time, the end as shown in that year or the
    // next. Any other text is refused with the main program's words rather
    // than carried into another day.
    const auto start = programmierung::regStartGeprueft(txtRegStart[0]->text(),
                                                        txtRegStart[1]->text(), platform::today());
    // The end is checked against the start, so it is tried only once the start is valid. The
    // message therefore names the start field first when both are wrong.
    const auto ende = start ? programmierung::regEndeGeprueft(*start, txtRegEnd[0]->text(),
                                                              txtRegEnd[1]->text())
                            : std::nullopt;
    if (!ende) {
        const char *feld = start ? programmierung::kRegEndFeld : programmierung::kRegStartFeld;
        zeige(programmierung::feldFehler("Registrierung", {QLatin1String(feld)}));
        return false;
    }
    // All checks lie before this first write, so a refused registration adds nothing to the plan.
    ee(VLAdr::RegActive, 1);
    ee(VLAdr::RegSendState, 0);
    ee(VLAdr::RegDifference, diff);
    // One minute early, in the calendar of the year the registration runs
    // in.
    const QByteArray s = regZeitBytes(start->addSecs(-60));
    // For a start on 01.01. at 00:00 the cells hold 31.12. 23:59, while the end goes out exactly
    // as entered.
    const QByteArray e = regZeitBytes(*ende);
    for (int i = 0; i < 4; ++i)
        ee(VLAdr::RegStart + i, quint8(s.at(i)));
    for (int i = 0; i < 4; ++i)
        ee(VLAdr::RegEnd + i, quint8(e.at(i)));
    ee(VLAdr::RegRate, code);
    // The selected channels are packed into a single mask byte.
    ee(VLAdr::RegChannels, programmierung::regKanalMaske(regKanaele()));
    return true;
}
