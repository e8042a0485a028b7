// The loaders of the target-number and mobile-number tabs, their click
// handling, and the records they contribute.
#include <QPushButton>
#include <QSqlRecord>

#include "gsm/ServiceCenter.h"
#include "platform/ui/WidgetUtils.h"
#include "programming/Dlg_Pgmieren.h"
#include "programming/PgmBau.h"
#include "programming/PgmDaten.h"
#include "programming/PgmFelder.h"

using namespace pgmbau;
using namespace pgmfelder;

namespace {

// The service centres in the order the target tab offers them: Telia
// (Schweden) before Swisscom.
QStringList servicePickliste() {
    QStringList l = gsm::ServiceCenterListe();
    // -1 stands for not found; if several entries match, the last one wins.
    qsizetype telia = -1, swisscom = -1;
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (l.at(i).endsWith(QLatin1String(", Telia, Schweden")))
            telia = i;
        else if (l.at(i).contains(QLatin1String(", Swisscom,")))
            swisscom = i;
    }
    // Moves only when Telia stands behind Swisscom: with Swisscom at 3 and Telia at 7, move(7, 3)
    // puts Telia at 3 and Swisscom slides to 4. Without a Swisscom entry its index is -1, which
    // Telia would also exceed, hence the second test before it serves as a target position.
    if (telia > swisscom && swisscom >= 0)
        l.move(telia, swisscom);
    return l;
}

// The empty entry, then one entry per phone-book row (a row whose number is
// already offered adds none); the empty entry is selected.
void fuelleMitTelefonbuch(QComboBox *c, const QStringList &buch) {
    {
        // Filling changes the current index, and that signal is wired to the click handling; the
        // blocker keeps these steps from counting as a choice. It ends with the inner braces, so
        // the return to entry 0 is signalled if the index differs.
        const QSignalBlocker still(c);
        fuelle(c, {QString()});
        for (const QString &eintrag : buch)
            Util_SelectOrAddItem(c, eintrag);
    }
    c->setCurrentIndex(0);
}

// A stored number in its list (the entry with that number, or the bare
// number added); an empty one selects the empty entry.
void zeigeNummer(QComboBox *c, const QString &nummer) {
    // Index 0 is the empty entry only because the lists of targets, mobiles and service centres
    // are filled with the blank first.
    if (nummer.isEmpty())
        c->setCurrentIndex(0);
    else
        Util_SelectOrAddItem(c, nummer);
}

}  // namespace

// Takes the widget pointers as they are now, so the pages must have been built before. The list
// index is captured by value, since the loop variable is gone when the signal arrives.
void Dlg_Pgmieren::verbindeNummern() {
    connect(chkGSMEnabled, &QCheckBox::toggled, this, [this] { chkGSMEnabled_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(cboGSMZiel[i], &QComboBox::currentIndexChanged, this,
                [this, i] { cboGSMZiel_Click(i); });
    connect(cboGSMCenter, &QComboBox::currentIndexChanged, this, &Dlg_Pgmieren::fokusAufSenden);
    // The two "Hole Daten vom Sensor" boxes are one setting shown on both tabs.
    reiter::spiegeln(chkGSMInformOffice, chkMobilInformOffice);
    connect(chkMobilEnabled, &QCheckBox::toggled, this, [this] { chkMobilEnabled_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optMobil[i], &QRadioButton::toggled, this, [this, i](bool an) {
            // toggled fires for the option switched off as well as for the one switched on;
            // without this test one click would run the handler for both.
            if (an)
                optMobil_Click(i);
        });
    for (QComboBox *c : cboGSMMobil)
        connect(c, &QComboBox::currentIndexChanged, this, &Dlg_Pgmieren::fokusAufSenden);
}

void Dlg_Pgmieren::fokusAufSenden() {
    // isHidden() reports an explicit hide only, unlike isVisible(), so the button also qualifies
    // while the dialog itself is not on screen yet.
    if (!btnOK->isHidden() && btnOK->isEnabled())
        btnOK->setFocus();
}

// --- target numbers -------------------------------------------------------------------

void Dlg_Pgmieren::Load_GSM() {
    chkGSMInformOffice->hide();
    fuelle(cboGSMCenter, QStringList{QString()} + servicePickliste());
    cboGSMCenter->setCurrentIndex(0);
    for (QComboBox *c : cboGSMZiel) {
        fuelle(c, {QString()});
        c->setCurrentIndex(0);
    }
    chkGSMEnabled->setChecked(false);
    // Called by hand because setChecked(false) emits nothing when the box was off already.
    chkGSMEnabled_Click();
    for (QCheckBox *f : chkGSM) {
        f->setChecked(false);
        f->setEnabled(false);
    }
    chkGSMAll->setChecked(true);
    const QStringList buch = pgmdaten::telefonbuch();
    for (QComboBox *c : cboGSMZiel)
        fuelleMitTelefonbuch(c, buch);
    // Without a record the defaults above stay: blank numbers and the limit to programmed numbers.
    if (!m_pgm)
        return;
    const QSqlRecord &r = *m_pgm;
    zeigeNummer(cboGSMZiel[0], text(r, "GSM_Ziel1"));
    const char *ziele[2] = {"GSM_Ziel2", "GSM_Ziel3"};
    const char *senden[2] = {"GSM_bSenden2", "GSM_bSenden3"};
    // Target 1 has no release box, so the indices are offset by one: GSM_Ziel2 goes to list 1 and
    // box 0, GSM_Ziel3 to list 2 and box 1.
    for (int i = 0; i < 2; ++i) {
        const QString nummer = text(r, ziele[i]);
        zeigeNummer(cboGSMZiel[i + 1], nummer);
        if (nummer.isEmpty())
            chkGSM[i]->setEnabled(false);
        else if (flag(r, senden[i]).value_or(false))
            chkGSM[i]->setChecked(true);
    }
    zeigeNummer(cboGSMCenter, text(r, "GSM_Service"));
    // The column has the opposite sense of the box: true clears the limit to programmed numbers.
    // Null counts as false and leaves it ticked.
    if (flag(r, "GSM_bAllOffice").value_or(false))
        chkGSMAll->setChecked(false);
}

void Dlg_Pgmieren::cboGSMZiel_Click(int index) {
    // A target number chosen here is released for sending at once.
    if (QCheckBox *freigabe = zielGeaendert(index))
        freigabe->setChecked(true);
}

programmierung::ZielEingabe Dlg_Pgmieren::zielEingabe() const {
    programmierung::ZielEingabe e;
    e.service = cboGSMCenter->currentText();
    for (size_t i = 0; i < 3; ++i)
        e.ziel[i] = cboGSMZiel[i]->currentText();
    e.senden2 = chkGSM[0]->isChecked();
    e.senden3 = chkGSM[1]->isChecked();
    e.nurProgrammierte = chkGSMAll->isChecked();
    return e;
}

// The whole result stays in m_ziele, replaced on each call; the caller gets only the records.
QString Dlg_Pgmieren::Kombiniere_GSMNummern() {
    m_ziele = programmierung::Kombiniere_GSMNummern(programmierung::alsRufnummern(zielEingabe()));
    return m_ziele.saetze;
}

// --- mobile numbers -------------------------------------------------------------------

void Dlg_Pgmieren::Load_Handy() {
    chkMobilInformOffice->hide();
    for (QComboBox *c : cboGSMMobil) {
        fuelle(c, {QString()});
        c->setCurrentIndex(0);
    }
    optMobil[0]->setChecked(true);
    const QStringList buch = pgmdaten::telefonbuch();
    for (QComboBox *c : cboGSMMobil)
        fuelleMitTelefonbuch(c, buch);
    if (m_pgm) {
        const QSqlRecord &r = *m_pgm;
        // Five columns are loaded, although list 4 is hidden on the page and mobilEingabe reads
        // only the first four.
        const char *spalten[5] = {"GSM_Mobil1", "GSM_Mobil2", "GSM_Mobil3", "GSM_Mobil4",
                                  "GSM_Mobil5"};
        for (int i = 0; i < 5; ++i)
            zeigeNummer(cboGSMMobil[i], text(r, spalten[i]));
        // Compares an optional with false, so only a stored false selects the special numbers; an
        // empty optional does not match and option 0 stays.
        if (flag(r, "GSM_bAllMobil") == false)
            optMobil[1]->setChecked(true);
    }
    chkMobilEnabled->setChecked(false);
    chkMobilEnabled_Click();
}

programmierung::MobilEingabe Dlg_Pgmieren::mobilEingabe() const {
    programmierung::MobilEingabe e;
    for (size_t i = 0; i < 4; ++i)
        e.mobil[i] = cboGSMMobil[i]->currentText();
    e.spezielle = optMobil[1]->isChecked();
    return e;
}

QString Dlg_Pgmieren::Kombiniere_MobilNummern() {
    m_mobile = programmierung::Kombiniere_MobilNummern(programmierung::alsRufnummern(mobilEingabe()));
    return m_mobile.saetze;
}
