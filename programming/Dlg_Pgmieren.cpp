/*
 * Builds and runs the dialog for programming a sensor: a header of combos, a tab bar over stacked
 * pages, and the send and cancel buttons. The constructor creates the widgets, connects them and
 * then fills the sensor list, whose selection signal triggers all loading. cboSensor_Click is the
 * hub: it rebuilds m_wahl, passes it to pgmdaten, reads the sensor's data, loads the pages and
 * refills area, object and measuring point from the main form's tree. Choosing a measuring point
 * leads back to the same hub through the sensor combo. Signal blockers and the comparison with
 * m_wahl.mpId keep the two combos from triggering each other endlessly.
 */
#include "programming/Dlg_Pgmieren.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "gsm/GsmDriver.h"
#include "platform/ui/Ui.h"
#include "programming/PgmBau.h"
#include "programming/PgmDaten.h"
#include "programming/records/UpLoad.h"
#include "sitedb/MainServices.h"

using namespace pgmbau;

namespace {

struct Reiter {
    const char *text;
    const char *tip;
};
// The order is binding: a tab's index is used directly as the page index, so entry i here belongs
// to Picture1[i] in bauRahmen.
const Reiter kReiter[8] = {
    {"Messbereich", "Messbereiche einstellen"},
    {"Messzeiten", "Überwachungsmodus einstellen"},
    {"Funkzeiten", "Funkzeiten für das Senden- und Empfangen einstellen"},
    {"Takt", "Schutzanlagentakt einstellen"},
    {"Registrierung", "Datenlogger-Betrieb einstellen"},
    {"GSM", "Zielnummern für Sensordaten einstellen"},
    {"Handy", "Freigabe für Befehle vom Handy einstellen"},
    {"Service", "Batteriewechsel und Updates organisieren"},
};

// The wait cursor for the lifetime of the object.
class Sanduhr {
public:
    Sanduhr() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sanduhr() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copied object
    // would restore twice and take away the cursor of an outer Sanduhr.
    Sanduhr(const Sanduhr &) = delete;
    Sanduhr &operator=(const Sanduhr &) = delete;
};

}  // namespace

// The order of the calls matters. verbinde needs the widgets made by bauRahmen, and Fill_Sensoren
// needs the connections, because its final selection reaches cboSensor_Click only through the
// signal.
Dlg_Pgmieren::Dlg_Pgmieren(MainServices *mainform, QWidget *parent)
    : QDialog(parent), m_mainform(mainform) {
    MainFlags.bIsPgmDlg = true;
    setObjectName(QStringLiteral("Dlg_Pgmieren"));
    setWindowTitle(QStringLiteral("Sensor programmieren"));
    bauRahmen();
    verbinde();
    Seiten->setCurrentIndex(0);
    Fill_Sensoren();
    const GsmRegState reg = GSM_GetRegStatus();
    // Tested after Fill_Sensoren, which is what puts a sensor into m_wahl. Sending needs both a
    // chosen sensor and a modem registered at home or roaming.
    btnOK->setEnabled((reg == GSM_REG_HOME || reg == GSM_REG_ROAMING) && m_wahl.sensorId != 0);
}

// Covers a dialog that is destroyed without having gone through done().
Dlg_Pgmieren::~Dlg_Pgmieren() {
    MainFlags.bIsPgmDlg = false;
}

// Accepting, rejecting and closing the window all end here, so the flag drops as soon as the
// dialog closes, even if the object lives on.
void Dlg_Pgmieren::done(int r) {
    MainFlags.bIsPgmDlg = false;
    QDialog::done(r);
}

QString Dlg_Pgmieren::KombiniereUpLoad(const QString &sAdr, const QString &sInhalt) {
    return programmierung::KombiniereUpLoad(sAdr, sInhalt);
}

// --- building ------------------------------------------------------------------

QWidget *Dlg_Pgmieren::bauKopf() {
    auto *kopf = new QWidget;
    auto *g = new QGridLayout(kopf);
    g->setContentsMargins(0, 0, 0, 0);
    const char *texte[5] = {"Bereich/Kunde:", "Objekt:", "Messpunkt :", "Sensor :",
                            "Telefon :"};
    for (int i = 0; i < 5; ++i)
        lblDlgPgm[i] = label(texte[i], QStringLiteral("lblDlgPgm_%1").arg(i));
    cboEigentuemer = combo(QStringLiteral("cboEigentuemer"), "Bereich / Kunde des Sensors", false);
    cboObjekt = combo(QStringLiteral("cboObjekt"), "Schutzobjekt des Sensors", false);
    // Area and object are display only; they follow from the chosen sensor. The user selects
    // through the measuring point or the sensor.
    cboEigentuemer->setEnabled(false);
    cboObjekt->setEnabled(false);
    cboMesspunkt = combo(QStringLiteral("cboMesspunkt"), "Messpunkt des Sensors", false);
    cboSensor = combo(QStringLiteral("cboSensor"), "Nummer des zu programmierenden Sensors", false);
    txtTelefon = named(new QLineEdit, QStringLiteral("txtTelefon"),
                       u("GSM-Nummer des zu programmierenden Sensors"));
    QWidget *felder[5] = {cboEigentuemer, cboObjekt, cboMesspunkt, cboSensor, txtTelefon};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(lblDlgPgm[i], i, 0);
        g->addWidget(felder[i], i, 1);
    }
    // The last two fields start again at row 0 in columns 3 and 4: i = 4, the telephone, lands in
    // row 1. That leaves row 2 on the right for chkOfficeInfo.
    for (int i = 3; i < 5; ++i) {
        g->addWidget(lblDlgPgm[i], i - 3, 3);
        g->addWidget(felder[i], i - 3, 4);
    }
    g->setColumnStretch(1, 3);
    g->setColumnMinimumWidth(2, 16);
    g->setColumnStretch(4, 2);
    chkOfficeInfo = check("Vantrel soll ein \"Office-Info\" senden", QStringLiteral("chkOfficeInfo"),
                          "Fordert alle Einstellungen direkt vom Vantrel an, um die Datenbank mit "
                          "den tatsächlichen Einstellungen des Vantrel abzugleichen");
    g->addWidget(chkOfficeInfo, 2, 3, 1, 2);
    return kopf;
}

void Dlg_Pgmieren::bauRahmen() {
    auto *v = new QVBoxLayout(this);
    v->addWidget(bauKopf());
    TabStrip1 = named(new QTabBar, QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    for (const Reiter &r : kReiter)
        TabStrip1->setTabToolTip(TabStrip1->addTab(u(r.text)), u(r.tip));
    v->addWidget(TabStrip1);
    Seiten = named(new QStackedWidget, QStringLiteral("Picture1"));
    Seiten->setFrameShape(QFrame::StyledPanel);
    // One page more than there are tabs. Page 8 has no tab and is reached only through
    // chkOfficeInfo.
    for (int i = 0; i < 9; ++i) {
        Picture1[i] = named(new QWidget, QStringLiteral("Picture1_%1").arg(i));
        Seiten->addWidget(Picture1[i]);
    }
    bauSeiteMessbereich(Picture1[0]);
    bauSeiteMesszeiten(Picture1[1]);
    bauSeiteFunkzeiten(Picture1[2]);
    bauSeiteTakt(Picture1[3]);
    bauSeiteRegistrierung(Picture1[4]);
    bauSeiteGSM(Picture1[5]);
    bauSeiteHandy(Picture1[6]);
    bauSeiteService(Picture1[7]);
    lblOfficeInfo = label("Alle Einstellungen werden beim nächsten Sendevorgang direkt vom Sensor "
                          "geholt",
                          QStringLiteral("lblOfficeInfo"));
    lblOfficeInfo->setAlignment(Qt::AlignCenter);
    lblOfficeInfo->setWordWrap(true);
    (new QVBoxLayout(Picture1[8]))->addWidget(lblOfficeInfo);
    v->addWidget(Seiten, 1);

    auto *knoepfe = new QHBoxLayout;
    btnOK = named(new QPushButton(QStringLiteral("Senden")), QStringLiteral("btnOK"),
                  QStringLiteral("Sendet die Einstellungen zum Sensor"));
    btnCancel = named(new QPushButton(QStringLiteral("Abbrechen")), QStringLiteral("btnCancel"));
    // With auto-default left on, Enter in a field such as txtTelefon could press one of these
    // buttons.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnCancel);
    v->addLayout(knoepfe);
}

void Dlg_Pgmieren::verbinde() {
    connect(cboSensor, &QComboBox::currentIndexChanged, this, &Dlg_Pgmieren::cboSensor_Click);
    connect(cboMesspunkt, &QComboBox::currentIndexChanged, this,
            &Dlg_Pgmieren::cboMesspunkt_Click);
    connect(chkOfficeInfo, &QCheckBox::toggled, this, &Dlg_Pgmieren::chkOfficeInfo_Click);
    connect(TabStrip1, &QTabBar::currentChanged, this, &Dlg_Pgmieren::TabStrip1_Click);
    connect(btnOK, &QPushButton::clicked, this, &Dlg_Pgmieren::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &Dlg_Pgmieren::btnCancel_Click);
    connect(chkDX, &QCheckBox::toggled, this, &Dlg_Pgmieren::chkDX_Click);
    connect(cboMessMode, &QComboBox::currentIndexChanged, this, [this] { cboMessMode_Click(); });
    connect(cboFunkMode, &QComboBox::currentIndexChanged, this, [this] { cboFunkMode_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optFunk[i], &QRadioButton::toggled, this, [this, i](bool an) {
            // toggled also fires for the button being switched off. Only the one switched on
            // counts, so a change of choice calls optFunk_Click once.
            if (an)
                optFunk_Click(i);
        });
    verbindeTaktReg();
    verbindeNummern();
}

// --- the sensor ------------------------------------------------------------------

void Dlg_Pgmieren::Fill_Sensoren() {
    // m_sensoren and the entries of cboSensor run in parallel: entry i of the combo is row i here.
    // cboSensor_Click relies on this, so neither may be sorted or filtered alone.
    m_sensoren.clear();
    for (const pgmdaten::SensorZeile &z : pgmdaten::alleSensoren())
        m_sensoren.push_back({z.id, z.serial, z.telefon});
    if (m_sensoren.empty())
        return;
    // The sensor current in pgmdaten is preselected. With ids 11, 12 and 15 and 12 current, wahl
    // becomes 1; if the id is not in the list, it stays 0 and the first sensor is taken.
    const qint32 aktuell = pgmdaten::aktuellerSensor();
    int wahl = 0;
    {
        // Adding the first item to an empty combo already selects it and would start a full load
        // for a sensor nobody chose.
        const QSignalBlocker still(cboSensor);
        cboSensor->clear();
        for (size_t i = 0; i < m_sensoren.size(); ++i) {
            cboSensor->addItem(pgmdaten::serialText(m_sensoren[i].serial), m_sensoren[i].id);
            if (m_sensoren[i].id == aktuell)
                wahl = int(i);
        }
        // Deselecting first guarantees that the selection below is a change. Without it, wahl = 0
        // would already be current, no signal would come and the pages would stay unloaded.
        cboSensor->setCurrentIndex(-1);
    }
    cboSensor->setCurrentIndex(wahl);
}

void Dlg_Pgmieren::cboSensor_Click(int index) {
    if (index < 0 || index >= int(m_sensoren.size()))
        return;
    const Sanduhr sanduhr;
    // The entry's own row: no lookup by the shown text, so no serial is cut
    // and no sensor row is made.
    const Sensorzeile &z = m_sensoren[size_t(index)];
    // Start from an empty choice so that no value of the previous sensor survives.
    m_wahl = Sensorwahl{};
    m_wahl.sensorId = z.id;
    m_wahl.serial = z.serial;
    m_wahl.telefon = z.telefon;
    const pgmdaten::Einbauort ort = pgmdaten::einbauort(z.id, z.serial);
    m_wahl.mpId = ort.mpId;
    m_wahl.objektId = ort.objektId;
    m_wahl.bereichId = ort.bereichId;
    m_wahl.bereichName = ort.bereichName;
    txtTelefon->setText(m_wahl.telefon);
    auswahlMelden();
    m_pgm = pgmdaten::programmierung(m_wahl.sensorId);
    m_sensor = pgmdaten::sensorDaten(m_wahl.sensorId);
    Load_Messbereich();
    Load_Messzeiten();
    Load_Funkzeiten();
    Load_Takt();
    Load_Registrierung();
    Load_GSM();
    Load_Handy();
    Load_Service();
    // Without an area name there is no place in the tree to show, so the three combos are emptied
    // instead of keeping the previous sensor's place.
    if (!m_wahl.bereichName.isEmpty()) {
        Fill_Kontext();
    } else {
        for (QComboBox *c : {cboEigentuemer, cboObjekt, cboMesspunkt}) {
            const QSignalBlocker still(c);
            c->clear();
        }
    }
}

// Hands over the whole of m_wahl at once, so call it only after all its fields have been set.
void Dlg_Pgmieren::auswahlMelden() {
    pgmdaten::setzeAuswahl(m_wahl.sensorId, m_wahl.serial, m_wahl.telefon, m_wahl.mpId,
                           m_wahl.objektId, m_wahl.bereichId, m_wahl.bereichName);
}

// --- the context combos ---------------------------------------------------------

void Dlg_Pgmieren::Fill_Kontext() {
    // Each level is looked up beneath the one before, so the chain stops at the first empty level
    // and the combos below it are cleared.
    if (Fill_Bereiche() && Fill_Objekte())
        Fill_Messpunkte();
    else
        for (QComboBox *c : {cboObjekt, cboMesspunkt}) {
            const QSignalBlocker still(c);
            c->clear();
        }
}

bool Dlg_Pgmieren::Fill_Bereiche() {
    int wahl = 0;
    {
        const QSignalBlocker still(cboEigentuemer);
        cboEigentuemer->clear();
        if (m_mainform)
            for (const TreeNodeInfo &n : m_mainform->treeChildren(QStringLiteral("D"))) {
                // Drops the one-letter prefix of the key: "E7" gives 7. Fill_Objekte puts the key
                // together again from this number.
                const int id = n.key.mid(1).toInt();
                // The count is taken before the entry is added, so it is the index the entry will
                // get: the third area matches while the count is 2.
                if (id == m_wahl.bereichId)
                    wahl = cboEigentuemer->count();
                cboEigentuemer->addItem(n.text, id);
            }
        cboEigentuemer->setCurrentIndex(cboEigentuemer->count() ? wahl : -1);
    }
    // A null m_mainform also ends here, since the combo then stays empty. The calls below and in
    // Fill_Objekte depend on that.
    if (!cboEigentuemer->count())
        return false;
    // Filling the area's objects may move the tree's current object; the
    // sensor's object stays the one shown.
    const qint32 objekt = m_wahl.objektId;
    m_mainform->fillObjects(m_wahl.bereichId, true);
    m_wahl.objektId = objekt;
    pgmdaten::setzeObjekt(objekt);
    return true;
}

bool Dlg_Pgmieren::Fill_Objekte() {
    const QString bereich = QStringLiteral("E%1").arg(cboEigentuemer->currentData().toInt());
    int wahl = 0;
    bool offen = true;
    {
        const QSignalBlocker still(cboObjekt);
        cboObjekt->clear();
        for (const TreeNodeInfo &n : m_mainform->treeChildren(bereich)) {
            if (!n.key.startsWith(QLatin1String("SO")))
                continue;  // the type list before the objects
            const int id = n.key.mid(2).toInt();
            if (id == m_wahl.objektId) {
                wahl = cboObjekt->count();
                offen = n.expanded;
            }
            cboObjekt->addItem(n.text, id);
        }
        cboObjekt->setCurrentIndex(cboObjekt->count() ? wahl : -1);
    }
    if (!cboObjekt->count())
        return false;
    // Fill_Messpunkte reads the children of this object's node next, so a node that is not
    // expanded has its points filled first.
    if (!offen)
        m_mainform->fillPoints(m_wahl.objektId, true);
    return true;
}

void Dlg_Pgmieren::Fill_Messpunkte() {
    const QString objekt = QStringLiteral("SO%1").arg(cboObjekt->currentData().toInt());
    int wahl = 0;
    {
        const QSignalBlocker still(cboMesspunkt);
        cboMesspunkt->clear();
        for (const TreeNodeInfo &n : m_mainform->treeChildren(objekt)) {
            if (!n.image.contains(QLatin1Char('_')))
                continue;  // a point without a sensor
            const int id = n.key.mid(2).toInt();
            if (id == m_wahl.mpId)
                wahl = cboMesspunkt->count();
            cboMesspunkt->addItem(n.text, id);
        }
        // As with the sensors, this makes the later selection a real change. If it is the sensor's
        // own point, cboMesspunkt_Click finds it equal to m_wahl.mpId and returns, which ends the
        // round trip.
        cboMesspunkt->setCurrentIndex(-1);
    }
    // The sensor stays the one chosen in the list: a second sensor of the
    // same point (a doubled sensor) is not swapped for the first.
    if (cboMesspunkt->count())
        cboMesspunkt->setCurrentIndex(wahl);
}

void Dlg_Pgmieren::cboMesspunkt_Click(int index) {
    if (index < 0)
        return;
    const qint32 mp = cboMesspunkt->itemData(index).toInt();
    if (mp == m_wahl.mpId)
        return;
    const pgmdaten::SensorAmPunkt s = pgmdaten::sensorAmPunkt(mp);
    // Sensor id 0 stands for no sensor and is not looked up; findData gives -1 for an id missing
    // from the list. Both cases take the branch below.
    const int eintrag = s.sensorId != 0 ? cboSensor->findData(s.sensorId) : -1;
    if (eintrag < 0) {
        // The point names no sensor of the list: the sensor shown stays, and
        // with it its point.
        const QString punkt = cboMesspunkt->itemText(index);
        {
            // Blocked so that going back does not call this method again. If the sensor's own
            // point is not in the list either, findData gives -1 and the combo shows nothing.
            const QSignalBlocker still(cboMesspunkt);
            cboMesspunkt->setCurrentIndex(cboMesspunkt->findData(m_wahl.mpId));
        }
        platform::ui().msgBox(
            QStringLiteral("Der Sensor des Messpunkts \"%1\" ist nicht in der Datenbank.\n"
                           "Es bleibt der Sensor %2 gewählt.")
                .arg(punkt, pgmdaten::serialText(m_wahl.serial).trimmed()),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, windowTitle());
        return;
    }
    m_wahl.mpId = mp;
    m_wahl.sensorId = s.sensorId;
    m_wahl.serial = s.serial;
    m_wahl.telefon = s.telefon;
    auswahlMelden();
    // Normally this runs cboSensor_Click, which builds m_wahl anew from the list row and loads the
    // pages. If the entry is already current, no signal comes and the values set above stand.
    cboSensor->setCurrentIndex(eintrag);
}

// --- tabs, report page, closing ---------------------------------------------------

void Dlg_Pgmieren::chkOfficeInfo_Click() {
    // Page 8 covers the settings while the box is checked. TabStrip1_Click leaves it in place, but
    // the tab bar still moves: click tab 5 meanwhile, and unchecking shows page 5.
    Seiten->setCurrentIndex(chkOfficeInfo->isChecked() ? 8 : TabStrip1->currentIndex());
}

void Dlg_Pgmieren::TabStrip1_Click() {
    if (!chkOfficeInfo->isChecked())
        Seiten->setCurrentIndex(TabStrip1->currentIndex());
}

void Dlg_Pgmieren::btnCancel_Click() {
    QCoreApplication::processEvents();
    // Ends in done(), which clears bIsPgmDlg.
    reject();
}
