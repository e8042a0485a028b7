// The pages "GSM" and "Handy" of the parameter dialog: office numbers with
// their sending release, the SMS service centre, the mobile numbers and who
// may send the sensor commands.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "gsm/ServiceCenter.h"
#include "platform/ui/WidgetUtils.h"
#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/PgmParaBau.h"
#include "servicetool/VLAdr.h"
#include "sitedb/Utils.h"

using namespace param;
using namespace pgmpara;

namespace {

const int kOffice[3] = {VLAdr::Office1, VLAdr::Office2, VLAdr::Office3};
constexpr int kMobile5 = 5;
// Cells reserved for one number, count byte included. It is also the distance from one mobile
// number to the next.
constexpr int kNumberCells = 16;

// Sort key of a service centre entry: the text after its second comma, in lower case.
QString landSortierung(const QString &eintrag) {
    QString land = eintrag.section(QLatin1Char(','), 2).trimmed().toLower();
    // Umlauts have higher code points than "z", so without folding "österreich" would sort behind
    // every plain name. Lower-casing comes first so that capital umlauts are caught as well.
    land.replace(QChar(0xE4), QLatin1Char('a'));
    land.replace(QChar(0xF6), QLatin1Char('o'));
    land.replace(QChar(0xFC), QLatin1Char('u'));
    land.replace(QChar(0xDF), QLatin1String("ss"));
    return land;
}

// A cell that holds 1 for "yes" and anything else for "no": the byte the
// sensor holds while it still says what the box says, else 1 or 0.
quint8 jaNein(const std::optional<quint8> &gehalten, bool ja) {
    // A held 0xFF with the box on "no" stays 0xFF, since both mean "no"; with the box on "yes" it
    // becomes 1. If nothing was read, the box alone decides.
    if (gehalten && (*gehalten == 1) == ja)
        return *gehalten;
    return ja ? 1 : 0;
}

QString nummerVon(const QComboBox *box) {
    return gsm::ServiceCenterNummer(box->currentText()).trimmed();
}

}  // namespace

// Entries of the service centre box, German ones first in their listed order, then the foreign
// ones by country.
QStringList Dlg_PgmPara::serviceCenterAuswahl() {
    QStringList inland, ausland;
    for (const QString &e : gsm::ServiceCenterListe()) {
        // debitel resells the D1 network: the sensor is offered the networks
        // themselves.
        if (e.section(QLatin1Char(','), 1, 1).contains(QLatin1String("debitel")))
            continue;
        (landSortierung(e) == QLatin1String("deutschland") ? inland : ausland) << e;
    }
    // The stable sort keeps entries of the same country in the order of the source list.
    std::stable_sort(ausland.begin(), ausland.end(), [](const QString &a, const QString &b) {
        return landSortierung(a) < landSortierung(b);
    });
    return inland + ausland;
}

// Builds the office page. It also creates chkGSMInformOffice, which bauSeite6 links to its own
// box, so this page has to be built before that one.
void Dlg_PgmPara::bauSeite5(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    chkGSMEnabled = freigabe(QStringLiteral("chkGSMEnabled"), QStringLiteral("Office-Nummern"));
    v->addWidget(chkGSMEnabled);
    fraGSM = named(new QGroupBox(QStringLiteral("Office-Mobilfunknummern")), "fraGSM_0");
    auto *grid = new QGridLayout(fraGSM);
    const char *labels[4] = {"Nr. 1 :", "Nr. 2 :", "Nr. 3 :", "SMSC :"};
    for (int i = 0; i < 4; ++i)
        lblGSM[i] =
            named(new QLabel(QString::fromLatin1(labels[i])), QStringLiteral("lblGSM_%1").arg(i));
    cboGSMCenter = combo("cboGSMCenter", QStringLiteral("Service-Center Nummer"), true);
    cboGSMCenter->setMinimumWidth(300);
    // The service centre has label index 3 but stands in the top row; office number i follows in
    // row i + 1.
    grid->addWidget(lblGSM[3], 0, 0);
    grid->addWidget(cboGSMCenter, 0, 1, 1, 2);
    const QString tips[3] = {QStringLiteral("1. Office-Nummer"), QStringLiteral("2. Office Nummer"),
                             QStringLiteral("3. Office Nummer")};
    for (int i = 0; i < 3; ++i) {
        cboGSMZiel[i] = combo(QStringLiteral("cboGSMZiel_%1").arg(i), tips[i], true);
        grid->addWidget(lblGSM[i], i + 1, 0);
        grid->addWidget(cboGSMZiel[i], i + 1, 1);
        // Two signals lead to the same handler. editTextChanged covers typing and also fires when
        // code changes the text; activated covers a user picking the entry that is already shown.
        connect(cboGSMZiel[i], &QComboBox::editTextChanged, this,
                [this, i] { cboGSMZiel_Click(i); });
        connect(cboGSMZiel[i], &QComboBox::activated, this, [this, i] { cboGSMZiel_Click(i); });
    }
    // The first office number has no release box. chkGSM[0] belongs to number 2 and chkGSM[1] to
    // number 3, hence the i - 1 in Lese_GSMNummern and gsmPlan.
    for (int i = 0; i < 2; ++i) {
        chkGSM[i] = named(new QCheckBox(QStringLiteral("Sendefreigabe")),
                          QStringLiteral("chkGSM_%1").arg(i),
                          QStringLiteral("Wenn markiert sendet Vantrel die Messwerte auch an die "
                                         "%1. Office-Nummer")
                              .arg(i + 2));
        grid->addWidget(chkGSM[i], i + 2, 2);
    }
    chkGSMAll = named(
        new QCheckBox(QStringLiteral("Sensor reagiert nur auf diese Nummern")), "chkGSMAll",
        QStringLiteral("Wenn markiert, werden Befehle nur von den programmierten Office-Nummern "
                       "angenommen"));
    grid->addWidget(chkGSMAll, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    v->addWidget(fraGSM);
    chkGSMInformOffice = informiereOffice(QStringLiteral("chkGSMInformOffice"));
    v->addWidget(chkGSMInformOffice);
    v->addStretch(1);
    // clicked does not fire on setChecked, so code that sets this box has to call
    // chkGSMEnabled_Click itself, as Lese_GSMNummern does.
    connect(chkGSMEnabled, &QCheckBox::clicked, this, [this] { chkGSMEnabled_Click(); });
}

void Dlg_PgmPara::bauSeite6(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    chkMobilEnabled = freigabe(QStringLiteral("chkMobilEnabled"), QStringLiteral("Handy-Nummern"));
    v->addWidget(chkMobilEnabled);
    auto *wer = optionen(
        page, optMobil, "optMobil",
        {{"Beliebige Nummern", "Wenn markiert, werden Befehle von allen Handynummern akzeptiert"},
         {"Spezielle Nummern ",
          "Wenn markiert, werden Befehle nur von den programmierten Handynummern akzeptiert"}});
    v->addWidget(optMobil[0]);
    v->addWidget(optMobil[1]);
    fraMobil = named(new QGroupBox, "fraMobil");
    auto *grid = new QGridLayout(fraMobil);
    for (int i = 0; i < kMobile5; ++i) {
        lblMobil[i] = named(new QLabel(QStringLiteral("Nr. %1 :").arg(i + 1)),
                            QStringLiteral("lblMobil_%1").arg(i));
        cboGSMMobil[i] = combo(QStringLiteral("cboGSMMobil_%1").arg(i),
                               QStringLiteral("%1. Handynummer").arg(i + 1), true);
        cboGSMMobil[i]->setMinimumWidth(200);
        grid->addWidget(lblMobil[i], i, 0);
        grid->addWidget(cboGSMMobil[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    // The fifth number is read and written but not offered.
    lblMobil[4]->hide();
    cboGSMMobil[4]->hide();
    v->addWidget(fraMobil);
    chkMobilInformOffice = informiereOffice(QStringLiteral("chkMobilInformOffice"));
    v->addWidget(chkMobilInformOffice);
    v->addStretch(1);
    // Needs the box from bauSeite5, which must already exist here.
    reiter::spiegeln(chkGSMInformOffice, chkMobilInformOffice);
    connect(chkMobilEnabled, &QCheckBox::clicked, this, [this] { chkMobilEnabled_Click(); });
    connect(wer, &QButtonGroup::idClicked, this, [this](int i) { optMobil_Click(i); });
}

// --- reading ------------------------------------------------------------------

std::optional<Nummer> Dlg_PgmPara::liesNummer(int adresse, NummerArt art) {
    const auto kopf = lies(adresse);
    if (!kopf)
        return std::nullopt;
    // The count byte stays in front because decodeNummer expects it at index 0.
    QByteArray zellen(1, char(*kopf));
    const int anzahl = nummerAnzahl(*kopf, art);
    // Reads only the cells that the count calls for: 11 digits take 6 cells, an empty number (-1)
    // takes none.
    for (int i = 0; i < (anzahl + 1) / 2 && i + 1 < kNumberCells; ++i) {
        const auto b = lies(adresse + 1 + i);
        // A failed read gives up the whole number, so the caller can tell it from a number that is
        // merely empty.
        if (!b)
            return std::nullopt;
        zellen.append(char(*b));
    }
    return decodeNummer(zellen, art);
}

// Resets the page to defaults, then fills it from the sensor. The first failed read returns false
// and leaves whatever has been set up to that point.
bool Dlg_PgmPara::Lese_GSMNummern() {
    // Index 0 is the blank entry; index 1 preselects the first service centre until the stored
    // number is read.
    fill(cboGSMCenter, QStringList{QString()} + serviceCenterAuswahl(), 1);
    for (QComboBox *c : cboGSMZiel)
        fill(c, {QString()}, 0);
    chkGSMEnabled->setChecked(false);
    chkGSMEnabled_Click();
    chkGSMAll->setChecked(true);
    const auto alle = lies(VLAdr::OfficeAny);
    if (!alle)
        return false;
    // Kept so that gsmPlan can write the same byte back while the box still agrees with it.
    m_officeAlle = alle;
    // Only the value 1 admits other numbers. Anything else, such as 0xFF, leaves the restriction
    // ticked.
    if (*alle == 1)
        chkGSMAll->setChecked(false);
    for (int i = 0; i < 4; ++i) {
        const bool office = i < 3;
        const auto n = liesNummer(office ? kOffice[i] : VLAdr::ServiceCentre,
                                  office ? NummerArt::Office : NummerArt::Servicezentrale);
        if (!n)
            return false;
        // The sending release exists only for the second and third office numbers. An erased count
        // byte reads as locked, so its box ends up unticked.
        if (i == 1 || i == 2) {
            chkGSM[i - 1]->setChecked(!n->gesperrt);
            chkGSM[i - 1]->setEnabled(false);
        }
        Util_SelectOrAddItem(office ? cboGSMZiel[i] : cboGSMCenter, n->ziffern);
    }
    return true;
}

// Reads the mobile page in the same manner: defaults first, false at the first cell that cannot be
// read.
bool Dlg_PgmPara::Lese_HandyNummern() {
    for (QComboBox *c : cboGSMMobil)
        fill(c, {QString()}, 0);
    // "Any number" is the state shown while reading. It remains if one of the numbers cannot be
    // read.
    optMobil[0]->setChecked(true);
    optMobil_Click(0);
    for (int i = 0; i < kMobile5; ++i) {
        const auto n = liesNummer(VLAdr::Mobile1 + kNumberCells * i, NummerArt::Mobil);
        if (!n)
            return false;
        Util_SelectOrAddItem(cboGSMMobil[i], n->ziffern);
    }
    // With the numbers read, the choice moves to "specific numbers", and only a stored 1 below
    // moves it back. Each setChecked needs its optMobil_Click, as idClicked answers to the user
    // alone.
    optMobil[1]->setChecked(true);
    optMobil_Click(1);
    const auto alle = lies(VLAdr::MobileAny);
    if (!alle)
        return false;
    m_mobilAlle = alle;
    if (*alle == 1) {
        optMobil[0]->setChecked(true);
        optMobil_Click(0);
    }
    chkMobilEnabled->setChecked(false);
    chkMobilEnabled_Click();
    return true;
}

// --- click handling -----------------------------------------------------------

void Dlg_PgmPara::cboGSMZiel_Click(int index) {
    // The release keeps its tick; the sensor reports its new numbers.
    zielGeaendert(index);
    chkGSMInformOffice->setChecked(true);
}

// --- transfer -----------------------------------------------------------------

bool Dlg_PgmPara::nummerPlan(QList<Schreiben> &plan, int adresse, QComboBox *box, NummerArt art,
                             bool gesperrt) {
    // Reduces the box text to its number and encodes it. An invalid number is reported here, so
    // callers just pass the false on.
    const QString ziffern = nummerVon(box);
    const auto zellen = encodeNummer({ziffern, gesperrt}, art);
    if (!zellen) {
        zeige(QStringLiteral("Die Nummer \"%1\" ist nicht gültig: höchstens 15 Ziffern 0 bis 9.")
                  .arg(ziffern));
        return false;
    }
    // The encoded bytes go to consecutive addresses, the count byte first.
    for (int i = 0; i < zellen->size(); ++i)
        plan.append({false, adresse + i, quint8(zellen->at(i))});
    return true;
}

// Plans the office page: the access cell, three office numbers, then the service centre. On false
// the plan already holds earlier entries, so a caller must not send it.
bool Dlg_PgmPara::gsmPlan(QList<Schreiben> &plan) {
    // The box says "only these numbers" while the cell says "any number", hence the negation.
    plan.append({false, VLAdr::OfficeAny, jaNein(m_officeAlle, !chkGSMAll->isChecked())});
    // The first number is never locked; the other two are locked when their release box is
    // unticked.
    for (int i = 0; i < 3; ++i)
        if (!nummerPlan(plan, kOffice[i], cboGSMZiel[i], NummerArt::Office,
                        i > 0 && !chkGSM[i - 1]->isChecked()))
            return false;
    return nummerPlan(plan, VLAdr::ServiceCentre, cboGSMCenter, NummerArt::Servicezentrale, false);
}

// Plans the mobile page, all five numbers including the hidden one. Here the access cell follows
// the numbers, and as in gsmPlan a false return may leave a partly filled plan.
bool Dlg_PgmPara::handyPlan(QList<Schreiben> &plan) {
    for (int i = 0; i < kMobile5; ++i)
        if (!nummerPlan(plan, VLAdr::Mobile1 + kNumberCells * i, cboGSMMobil[i], NummerArt::Mobil,
                        false))
            return false;
    plan.append({false, VLAdr::MobileAny, jaNein(m_mobilAlle, optMobil[0]->isChecked())});
    return true;
}
