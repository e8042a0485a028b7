/*
 * Builds a tabbed dialog that reads a sensor's programming cell by cell, shows it for editing and
 * turns the result back into cell writes. Loading runs through a chain of readers that stops at
 * the first unanswered cell; its address stays in m_fehlendeZelle and blocks the transfer. The
 * switching cycle has to be loaded before the measuring times, because the mean value is shown in
 * terms of that cycle. On OK the whole input is first checked and collected as a plan, and writing
 * starts only when the plan is complete, so a refused entry leaves the sensor as it was.
 */
#include "servicetool/Dlg_PgmPara.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/WidgetUtils.h"
#include "programming/records/Ablehnung.h"
#include "programming/records/Zeiten.h"
#include "servicetool/PgmParaBau.h"
#include "servicetool/SensorCells.h"
#include "servicetool/SentuneState.h"
#include "servicetool/VLAdr.h"
#include "sitedb/Utils.h"

using namespace param;
using namespace pgmpara;

namespace {

// These dates are compared with the sensor's program date, the day itself included. An invalid
// program date counts as older than all three, so the newer cells are then not read.
const QDate kDualixAb(2001, 6, 8);
const QDate kFixZeitenAb(2005, 1, 1);
const QDate kNeueFirmwareAb(2007, 11, 1);
// Tool tips for the "Dauertakt" option: optTakt_Click shows the short one when the program date
// allows the night switch-off, otherwise the long one that explains why the box is grey.
const QString kDauerKurz = QStringLiteral("Relais taktet ständig");
const QString kDauerLang = QStringLiteral(
    "Relais taktet ständig, Nachtabschaltung nur bei Vantrel Sensoren mit neuer Firmware möglich");

// Gives the index of the checked button, or -1 when none is checked. Callers must catch the -1
// before they use the result as an array index.
int gewaehlt(QRadioButton *const *opts, int n) {
    for (int i = 0; i < n; ++i)
        if (opts[i]->isChecked())
            return i;
    return -1;
}

}  // namespace

// The pages are created and added first, then filled, so the position in tabs, in pages and in the
// tab widget is the same number.
Dlg_PgmPara::Dlg_PgmPara(ISensorCells &cells, const QDate &programmDatum, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_cells(cells), m_datum(programmDatum) {
    setObjectName(QStringLiteral("Dlg_PgmPara"));
    setWindowTitle(pgmpara::titel());
    TabStrip1 = named(new QTabWidget, "TabStrip1");
    const struct {
        const char *caption;
        const char *tip;
    } tabs[] = {{"Messbereiche", "Messbereiche programmieren"},
                {"Messzeiten", "Überwachungsmodus programmieren"},
                {"Funkzeiten", "Empfangs- und Sendezeiten programmieren"},
                {"Taktmodus", "Schutzanlagentaktung programmieren"},
                {"Registrierung", "Datalogger Betrieb programmieren"},
                {"GSM", ""},
                {"Handy", ""}};
    QWidget *pages[7];
    for (int i = 0; i < 7; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        TabStrip1->addTab(pages[i], QString::fromUtf8(tabs[i].caption));
        TabStrip1->setTabToolTip(i, QString::fromUtf8(tabs[i].tip));
    }
    bauSeite0(pages[0]);
    bauSeite1(pages[1]);
    bauSeite2(pages[2]);
    bauSeite3(pages[3]);
    bauSeite4(pages[4]);
    bauSeite5(pages[5]);
    bauSeite6(pages[6]);

    btnOK = named(new QPushButton(QStringLiteral("Übertragen")), "btnOK",
                  QStringLiteral("Alle Einstellungen zum Vantrel übertragen"));
    btnCancel =
        named(new QPushButton(QStringLiteral("Abbrechen")), "btnCancel",
              QStringLiteral("Programmierung abbrechen ohne die Einstellungen zu übertragen"));
    connect(btnOK, &QPushButton::clicked, this, &Dlg_PgmPara::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(TabStrip1);
    v->addLayout(buttons);
    // Ties the dialog to its size hint: the user cannot resize it, and it adapts by itself when
    // labels are shown or hidden during loading.
    v->setSizeConstraint(QLayout::SetFixedSize);
}

// Each channel gets a button group of its own, so a choice for channel 1 does not clear the one
// for channel 2. The button index is also the range number that decodeBereiche and encodeBereiche
// work with.
void Dlg_PgmPara::bauSeite0(QWidget *page) {
    const QString tips[3] = {QStringLiteral("Messbereich 1000 Millivolt mit 0,1mV Auflösung "),
                             QString(), QStringLiteral("Messbereich 200 Volt mit 20 mV Auflösung")};
    const QString caps[3] = {QStringLiteral("1000 mV"), QStringLiteral("10 V"),
                             QStringLiteral("200 V")};
    auto *grid = new QGridLayout(page);
    for (int k = 0; k < 2; ++k) {
        auto *fra = new QGroupBox(QStringLiteral("Kanal %1   DC + AC").arg(k + 1));
        auto *fl = new QVBoxLayout(fra);
        auto *group = new QButtonGroup(fra);
        QRadioButton **opts = k == 0 ? optBereich1 : optBereich2;
        for (int i = 0; i < 3; ++i) {
            opts[i] = option(caps[i], QStringLiteral("optBereich%1_%2").arg(k + 1).arg(i), tips[i]);
            group->addButton(opts[i]);
            fl->addWidget(opts[i]);
        }
        // One button is checked from the start; an exclusive group cannot be emptied by clicking
        // afterwards.
        opts[0]->setChecked(true);
        grid->addWidget(fra, 0, k);
    }
    chkDX = named(new QCheckBox(QStringLiteral("Dualix installiert")), "chkDX",
                  QStringLiteral("Markieren, wenn Dualix zur Kanalverdoppelung eingebaut ist"));
    fraDX = named(new QGroupBox(QStringLiteral("Kanalvorwahl")), "fraDX");
    auto *dl = new QVBoxLayout(fraDX);
    for (int i = 0; i < 2; ++i) {
        optDX[i] = option(
            i == 0 ? QStringLiteral("Kanäle A") : QStringLiteral("Kanäle B"),
            QStringLiteral("optDX_%1").arg(i),
            QStringLiteral("Stellt bei Diagnose und Registrierung den Dualix fest auf Kanal ") +
                (i == 0 ? QLatin1Char('A') : QLatin1Char('B')));
        dl->addWidget(optDX[i]);
    }
    lblDX = named(new QLabel(QStringLiteral("Nur gültig für Diagnose und Registrierung")), "lblDX");
    dl->addWidget(lblDX);
    grid->addWidget(chkDX, 1, 0);
    grid->addWidget(fraDX, 1, 1);
    // clicked comes only from the user, not from setChecked, so Lese_Messbereiche has to call
    // chkDX_Click itself.
    connect(chkDX, &QCheckBox::clicked, this, [this] { chkDX_Click(); });
}

void Dlg_PgmPara::bauSeite1(QWidget *page) {
    auto *fra = new QGroupBox(QStringLiteral("Überwachungsmodus"));
    auto *grid = new QGridLayout(fra);
    cboMessMW = combo("cboMessMW", QStringLiteral("Länge der Mittelwertbildung"), false);
    cboMessMode = combo("cboMessMode", QStringLiteral("Anzahl der Messzeiten pro Tag"), false);
    lblMesszeit[0] = named(new QLabel(QStringLiteral("Messmodus :")), "lblMesszeit_0");
    lblMesszeit[1] = named(new QLabel(QStringLiteral("Mittelwert :")), "lblMesszeit_1");
    lblMesszeit[2] = named(new QLabel(QStringLiteral("Messzeiten:")), "lblMesszeit_2");
    lblMesszeit[3] =
        named(new QLabel(QStringLiteral("Diagnosebetrieb ist aktiv !")), "lblMesszeit_3");
    imgMesszeit = named(new QLabel, "imgMesszeit_1");
    imgMesszeit->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    grid->addWidget(lblMesszeit[1], 0, 0);
    grid->addWidget(cboMessMW, 0, 1);
    grid->addWidget(lblMesszeit[0], 1, 0);
    grid->addWidget(cboMessMode, 1, 1);
    grid->addWidget(lblMesszeit[2], 2, 0);
    auto *times = new QHBoxLayout;
    for (int k = 0; k < 4; ++k) {
        // The temporary Latin-1 array lives until the end of this statement, so the name pointer
        // is valid during the call but must not be kept.
        cboMesszeit[k] = combo(QStringLiteral("cboMesszeit_%1").arg(k).toLatin1().constData(),
                               QStringLiteral("%1. Messzeit").arg(k + 1), true);
        times->addWidget(cboMesszeit[k]);
    }
    grid->addLayout(times, 2, 1);
    grid->addWidget(imgMesszeit, 3, 0);
    grid->addWidget(lblMesszeit[3], 3, 1);
    // The warning about diagnostic operation starts hidden; optFunk_Click passes the current mode
    // on to this page.
    lblMesszeit[3]->hide();
    imgMesszeit->hide();
    (new QVBoxLayout(page))->addWidget(fra);
    // activated reports choices by the user only; setting the index from code does not run the
    // handler.
    connect(cboMessMode, &QComboBox::activated, this, [this] { cboMessMode_Click(); });
}

void Dlg_PgmPara::bauSeite2(QWidget *page) {
    auto *grid = new QGridLayout(page);
    auto *group = optionen(
        page, optFunk, "optFunk",
        {{"Normalbetrieb", "Fernüberwachung im Standardmodus mit festen Mess- und Funkzeiten"},
         {"Diagnosebetrieb",
          "Vantrel misst und sendet häufig, erlaubt die Mess- und Sendefunktion zu testen"}});
    for (int i = 0; i < 2; ++i)
        grid->addWidget(optFunk[i], 0, i);
    connect(group, &QButtonGroup::idClicked, this, [this](int i) { optFunk_Click(i); });

    fraFunk[0] = named(new QGroupBox(QStringLiteral("Funkzeiten")), "fraFunk_0");
    auto *fg = new QGridLayout(fraFunk[0]);
    chkFunk =
        named(new QCheckBox(QStringLiteral("Funkbetrieb nur Montags - Freitags")), "chkFunk",
              QStringLiteral("Kein Funkbetrieb am Samstag und Sonntag, Messwerte vom Wochenende "
                             "werden erst am Montag gesendet"));
    chkFunk->setChecked(true);
    lblFunk[0] = named(new QLabel(QStringLiteral("Zusätzlicher Empfang :")), "lblFunk_0");
    lblFunk[1] = named(new QLabel(QStringLiteral("Sende- und Empfangszeit :")), "lblFunk_1");
    lblFunk[2] = named(new QLabel(QStringLiteral("Zusätzliche Empfangszeiten :")), "lblFunk_2");
    // Index 0 is the time for sending and receiving, 1 to 3 are the additional receive times. The
    // transfer relies on this split, since the two kinds go to different cells.
    cboFunk[0] = combo("cboFunk_0", QStringLiteral("Funkzeit für Senden und(!) Empfang"), true);
    for (int k = 1; k < 4; ++k)
        cboFunk[k] = combo(QStringLiteral("cboFunk_%1").arg(k).toLatin1().constData(),
                           QStringLiteral("%1. Empfangszeit").arg(k), true);
    cboFunkMode = combo("cboFunkMode", QStringLiteral("Zahl der Empfangsversuche / Tag"), false);
    lblGSMFixTimes =
        named(new QLabel(QStringLiteral("Bei Netzbetrieb automatischer Empfang um:  "
                                        "5:55, 7:55, 9:55, 11:55, 13:55, 15:55, 17:55")),
              "lblGSMFixTimes");
    QFont small = lblGSMFixTimes->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lblGSMFixTimes->setFont(small);
    // Stays hidden until Lese_Funkzeiten has compared the program date with kFixZeitenAb.
    lblGSMFixTimes->hide();
    fg->addWidget(chkFunk, 0, 0, 1, 4);
    funkzeitenAnordnen(fg, 1);
    fg->addWidget(lblGSMFixTimes, 4, 0, 1, 4);
    grid->addWidget(fraFunk[0], 1, 0, 1, 2);
    connect(cboFunkMode, &QComboBox::activated, this, [this] { cboFunkMode_Click(); });

    fraFunk[1] = named(new QGroupBox(QStringLiteral("Diagnosemodus")), "fraFunk_1");
    auto *dg = new QGridLayout(fraFunk[1]);
    const struct {
        const char *caption;
        const char *tip;
    } diag[] = {{"alle     5 Min messen/senden", "Vantrel misst und sendet alle 5 Minuten"},
                {"alle 5/60 Min messen/senden",
                 "Vantrel misst alle 5 Minuten und sendet die Messwerte gesammelt alle 60 Minuten"},
                {"alle   10 Min messen/senden", "Vantrel misst und sendet alle 10 Minuten"},
                {"alle   60 Min messen/senden", "Vantrel misst und sendet alle 60 Minuten"},
                {"alle 120 Min messen/senden", ""}};
    // Fills the grid column by column with three rows each: option 2 lands in row 2, column 0,
    // option 4 in row 1, column 1. The option index also selects the code in kDiagCodes, so the
    // order of diag must match that table.
    for (int i = 0; i < 5; ++i) {
        optDiag[i] = option(QString::fromUtf8(diag[i].caption), QStringLiteral("optDiag_%1").arg(i),
                            QString::fromUtf8(diag[i].tip));
        dg->addWidget(optDiag[i], i % 3, i / 3);
    }
    grid->addWidget(fraFunk[1], 2, 0, 1, 2);
}

void Dlg_PgmPara::bauSeite3(QWidget *page) {
    auto *fra = new QGroupBox(QStringLiteral("Schutzanlage takten"));
    auto *grid = new QGridLayout(fra);
    lblTakt = named(new QLabel(QStringLiteral("Takt :")), "lblTakt");
    cboTakt = combo("cboTakt", QStringLiteral("Takt für Ein- und Ausschaltmessung"), true);
    chkTakt7s = named(new QCheckBox, "chkTakt7s");
    // The box is created without a caption; this call sets it up for no shift and gives
    // m_verschiebung its first value.
    zeigeVerschiebung(0);
    grid->addWidget(lblTakt, 0, 0);
    grid->addWidget(cboTakt, 0, 1);
    grid->addWidget(chkTakt7s, 0, 2);
    const struct {
        const char *caption;
        const char *tip;
    } opts[] = {{"Kein Takt", "Relais ist immer geschlossen"},
                {"Messtakt", "Relais taktet nur für die Messung, sonst immer geschlossen"},
                {"Dauertakt", "Relais taktet ständig"},
                {"Schutzanlage abschalten", "Relais ist immer offen"}};
    auto *group = new QButtonGroup(fra);
    // The index serves as button id, as argument of optTakt_Click and as index into kTaktCodes, so
    // options cannot be reordered here alone.
    for (int i = 0; i < 4; ++i) {
        optTakt[i] = option(QString::fromUtf8(opts[i].caption), QStringLiteral("optTakt_%1").arg(i),
                            QString::fromUtf8(opts[i].tip));
        group->addButton(optTakt[i], i);
        grid->addWidget(optTakt[i], i + 1, 0, 1, 2);
    }
    chkNachtabschaltung = named(
        new QCheckBox(QStringLiteral("nur Mo. bis Fr. von 07 - 19 Uhr")), "chkNachtabschaltung",
        QStringLiteral("Nachtabschaltung während der Nacht und am Wochenende"));
    chkNachtabschaltung->setEnabled(false);
    // Row 3 puts the box beside "Dauertakt" (option 2, placed in row 2 + 1), the only option that
    // can enable it.
    grid->addWidget(chkNachtabschaltung, 3, 2);
    (new QVBoxLayout(page))->addWidget(fra);
    connect(group, &QButtonGroup::idClicked, this, [this](int i) { optTakt_Click(i); });
    // Unlike activated, this signal also follows typed text and changes made by code, so the shift
    // box keeps up with every entry shown.
    connect(cboTakt, &QComboBox::currentTextChanged, this, [this] { taktFreigeben(); });
}

// --- loading ------------------------------------------------------------------

std::optional<quint8> Dlg_PgmPara::lies(int adresse) {
    // After one failed read the sensor is not asked again until laden() resets the address. Later
    // readers thus fail at once, and the message names the first cell that gave no answer.
    if (m_fehlendeZelle >= 0)
        return std::nullopt;
    const auto v = m_cells.read(adresse);
    if (!v)
        m_fehlendeZelle = adresse;
    return v;
}

// Reads up to max pairs of hour and minute from consecutive cells. With max 4 and the cells h1 m1
// h2 m2 FF FF it makes six reads and passes four bytes to decodeTimeList. Nothing is returned when
// any read fails, while a list that ends at once is a valid, empty result.
std::optional<QList<int>> Dlg_PgmPara::liesZeiten(int adresse, int max) {
    QByteArray cells;
    for (int i = 0; i < max; ++i) {
        const auto h = lies(adresse + 2 * i);
        const auto m = h ? lies(adresse + 2 * i + 1) : std::nullopt;
        if (!m)
            return std::nullopt;
        // Both cells must be FF to end the list; a single FF is passed on to the decoder. The end
        // mark itself is not collected.
        if (*h == 0xFF && *m == 0xFF)
            break;
        cells.append(static_cast<char>(*h));
        cells.append(static_cast<char>(*m));
    }
    return decodeTimeList(cells, max);
}

// In contrast to liesZeiten the closing FF is kept as the last byte, so that a list taken over
// unchanged is written back with its end mark. A list that fills all max cells comes back without
// one.
std::optional<QByteArray> Dlg_PgmPara::liesSekunden(int adresse, int max) {
    QByteArray cells;
    for (int i = 0; i < max; ++i) {
        const auto v = lies(adresse + i);
        if (!v)
            return std::nullopt;
        cells.append(static_cast<char>(*v));
        if (*v == 0xFF)
            break;
    }
    return cells;
}

bool Dlg_PgmPara::laden() {
    TabStrip1->setCurrentIndex(0);
    m_fehlendeZelle = -1;
    // The order matters: Lese_Messzeiten uses m_takt and m_listenEintrag, which Lese_Takt sets.
    // The chain stops at the first reader that fails.
    const bool ok = Lese_Messbereiche() && Lese_Takt() && Lese_GSMNummern() && Lese_Messzeiten() &&
                    Lese_Funkzeiten() && Lese_Registrierung() && Lese_HandyNummern();
    const auto inform = ok ? lies(VLAdr::InformOffice) : std::nullopt;
    // An empty value here stands for a failure anywhere in the loading, not just of this last
    // cell.
    if (!inform) {
        for (int i = 0; i < TabStrip1->count(); ++i)
            TabStrip1->widget(i)->setEnabled(false);
        btnOK->setEnabled(false);
        zeige(QStringLiteral("Der Vantrel antwortet nicht (Zelle %1).\r\nDie Einstellungen können "
                             "nicht übertragen werden.")
                  .arg(cellAddressHex(m_fehlendeZelle)));
        return false;
    }
    // Whatever the cell holds, the sensor is told to inform the office.
    chkGSMInformOffice->setChecked(true);
    // The two pages show the same setting; the InformOffice cell is later written from the box on
    // the GSM page.
    chkMobilInformOffice->setChecked(chkGSMInformOffice->isChecked());
    return true;
}

// The decoded ranges are used directly as button indexes, so decodeBereiche must deliver 0 to 2
// for any cell value.
bool Dlg_PgmPara::Lese_Messbereiche() {
    const auto r = lies(VLAdr::Messbereiche);
    if (!r)
        return false;
    int k1 = 0, k2 = 0;
    decodeBereiche(*r, &k1, &k2);
    optBereich1[k1]->setChecked(true);
    optBereich2[k2]->setChecked(true);
    chkDX->setEnabled(true);
    // For older program dates the two Dualix cells are not read at all and the box is shown
    // unchecked.
    const bool dualix = m_datum.isValid() && m_datum >= kDualixAb;
    zeigeDualixWahl(dualix, lblDX);
    if (!dualix) {
        chkDX->setChecked(false);
        chkDX_Click();
        return true;
    }
    const auto fitted = lies(VLAdr::DualixFitted);
    const auto preset = fitted ? lies(VLAdr::DualixPreset) : std::nullopt;
    if (!preset)
        return false;
    // Only the value 1 counts as fitted, so an erased cell with FF shows as not fitted. The preset
    // below works alike: 1 is channels B, anything else channels A.
    chkDX->setChecked(*fitted == 1);
    chkDX_Click();
    optDX[*preset == 1 ? 1 : 0]->setChecked(true);
    return true;
}

// Decides which of the two mode cells is read and whether the night switch-off can be chosen. The
// transfer does not ask it and writes both mode cells.
bool Dlg_PgmPara::nachtMoeglich() const {
    return m_datum.isValid() && m_datum >= kNeueFirmwareAb;
}

// Reads the relay mode and the two lists of switching seconds, then tries to express the lists as
// a cycle with a shift. Lists that fit no such cycle are offered as an entry of their own and kept
// byte for byte in m_abschalten and m_einschalten.
bool Dlg_PgmPara::Lese_Takt() {
    const bool neu = nachtMoeglich();
    const auto mode = lies(neu ? VLAdr::TaktModusNeu : VLAdr::TaktModusAlt);
    if (!mode)
        return false;
    // Starts as 0 so that the checks below pass when bit 0x02 is clear and the night cell is not
    // read. If the bit is set and the read fails, the value becomes empty and the method ends.
    std::optional<quint8> nacht = quint8(0);
    if (*mode & 0x02)
        nacht = lies(VLAdr::Nachtabschaltung);
    const auto aus0 = nacht ? lies(VLAdr::TaktAus) : std::nullopt;
    if (!aus0)
        return false;
    // An erased list, or cells that are no list of seconds ended by FF,
    // show the cycle the list starts with; lists are read whole, so that
    // what the user leaves goes back as the sensor holds it.
    TaktLage lage;
    m_listenEintrag.clear();
    m_abschalten.clear();
    m_einschalten.clear();
    if (*aus0 != 0xFF) {
        const auto ab = liesSekunden(VLAdr::TaktAus, 32);
        const auto ein = ab ? liesSekunden(VLAdr::TaktEin, 32) : std::nullopt;
        if (!ein)
            return false;
        m_abschalten = *ab;
        m_einschalten = *ein;
        // Positions behind the end of a list count as FF, just like an erased cell, so a short
        // list can be decoded without reading past it.
        const auto zelle = [](const QByteArray &l, int i) {
            return i < l.size() ? quint8(l.at(i)) : quint8(0xFF);
        };
        if (istSekundenliste(*ab) && istSekundenliste(*ein)) {
            lage = decodeTakt(zelle(*ab, 0), zelle(*ab, 1), zelle(*ein, 0));
            const sensorzeit::TaktListen listen = taktListen(lage);
            // Only the first cells went into decodeTakt, so the result is checked by building the
            // full lists from it again. One differing byte means the cycle would not reproduce the
            // sensor's lists; they are then kept as read, and the cycle falls back to the default.
            if (!taktSetzbar(lage) || listen.abschalten != *ab || listen.einschalten != *ein) {
                m_listenEintrag = listenText(*ab, *ein);
                lage = TaktLage{};
            }
        }
    }
    const int index = taktOption(*mode);
    optTakt[index]->setChecked(true);
    optTakt_Click(index);
    // Must come after optTakt_Click, which clears the box for every option but "Dauertakt". The
    // box needs both bit 0x02 in the mode and 0x11 in the night cell.
    chkNachtabschaltung->setChecked((*mode & 0x02) && *nacht == 0x11);
    // Remembered so that mittelwertGewaehlt can tell whether the user changed the cycle.
    m_takt = lage.takt;
    fill(cboTakt, taktEintraege(), 1);
    Util_SelectOrAddItem(cboTakt,
                         m_listenEintrag.isEmpty() ? taktText(lage.takt) : m_listenEintrag);
    zeigeVerschiebung(lage.verschiebung);
    // An unchanged text emits no signal, and the shift box was set up after the last text change,
    // so its state is brought up to date explicitly.
    taktFreigeben();
    return true;
}

// The lists count as chosen only while the text is exactly their entry; editing it turns it into
// an ordinary cycle that must pass parseTakt. Without kept lists the entry is empty and the answer
// is no.
bool Dlg_PgmPara::listenGewaehlt() const {
    return !m_listenEintrag.isEmpty() && cboTakt->currentText() == m_listenEintrag;
}

// A shift makes sense only for a cycle. With the relay always open the box is just greyed and
// keeps its mark; with the sensor's own lists it is cleared too, since those already hold their
// exact seconds.
void Dlg_PgmPara::taktFreigeben() {
    const bool frei = !optTakt[3]->isChecked() && !listenGewaehlt();
    chkTakt7s->setEnabled(frei);
    if (listenGewaehlt())
        chkTakt7s->setChecked(false);
}

// m_verschiebung holds the seconds a checked box stands for; taktGewaehlt takes them over when the
// box is checked.
void Dlg_PgmPara::zeigeVerschiebung(int sekunden) {
    m_verschiebung = reiter::zeigeVerschiebung(chkTakt7s, sekunden);
}

// The mean value is stored as a count of cycle periods, so its length in time can be shown only
// with the cycle from Lese_Takt.
bool Dlg_PgmPara::Lese_Messzeiten() {
    const auto zeiten = liesZeiten(VLAdr::Messzeiten, 4);
    const auto count = zeiten ? lies(VLAdr::Mittelwert) : std::nullopt;
    if (!count)
        return false;
    messzeitenVorgaben(imgMesszeit);
    QStringList texte;
    for (int t : *zeiten)
        texte << timeText(t);
    zeigeMesszeiten(texte, int(zeiten->size()), mittelwertMinutes(*count, m_takt));
    // A count no list row stands for with the sensor's cycle shows as an
    // entry of its own: its length in seconds, or in periods with lists no
    // cycle stands for.
    m_mittelZahl = *count;
    m_mittelEintrag = *count == 0 || m_listenEintrag.isEmpty()
                          ? programmierung::mittelwertEintrag(*count, m_takt)
                          : QStringLiteral("%1 Perioden").arg(*count);
    Util_SelectOrAddItem(cboMessMW, m_mittelEintrag);
    return true;
}

// All cells are read before any of the radio time controls is filled, so a failed read does not
// leave a mixture of old and new times.
bool Dlg_PgmPara::Lese_Funkzeiten() {
    lblGSMFixTimes->setVisible(m_datum.isValid() && m_datum >= kFixZeitenAb);
    const auto h = lies(VLAdr::Funkzeit);
    const auto m = h ? lies(VLAdr::Funkzeit + 1) : std::nullopt;
    const auto extra = m ? liesZeiten(VLAdr::Empfangszeiten, 3) : std::nullopt;
    const auto mode = extra ? lies(VLAdr::Betriebsart) : std::nullopt;
    const auto moFr = mode ? lies(VLAdr::FunkMoFr) : std::nullopt;
    if (!moFr)
        return false;
    funkzeitenVorgaben(0);
    // The main time comes first and the additional ones follow, matching the indexes of cboFunk.
    QStringList texte{timeText(decodeTime(*h, *m))};
    for (int t : *extra)
        texte << timeText(t);
    reiter::zeigeZeiten(cboFunk, 4, texte);
    // A negative result means normal operation. The 60 minute option is then marked in the
    // disabled frame, as the starting choice should the user switch to diagnosis.
    const int diag = diagOption(*mode);
    optFunk[diag < 0 ? 0 : 1]->setChecked(true);
    optDiag[diag < 0 ? 3 : diag]->setChecked(true);
    optFunk_Click(diag < 0 ? 0 : 1);
    chkFunk->setChecked(*moFr == 1);
    // The row number equals the number of additional receive times, so two times read select row
    // 2. The rows must therefore start with none and rise by one.
    cboFunkMode->setCurrentIndex(extra->size());
    cboFunkMode_Click();
    return true;
}

// --- click handling -----------------------------------------------------------

void Dlg_PgmPara::chkDX_Click() {
    dualixFreigeben(lblDX);
}

// Only the frame of the chosen mode can be edited, and the measuring times page is told as well.
// The loader calls this by hand because setChecked does not emit idClicked.
void Dlg_PgmPara::optFunk_Click(int index) {
    const bool diag = index == 1;
    fraFunk[0]->setEnabled(!diag);
    fraFunk[1]->setEnabled(diag);
    for (QRadioButton *o : optDiag)
        o->setEnabled(diag);
    zeigeDiagnoseAufMesszeiten(diag, imgMesszeit);
}

// Precondition: the button for index is already checked, because taktFreigeben looks at the
// buttons and not at this argument.
void Dlg_PgmPara::optTakt_Click(int index) {
    cboTakt->setEnabled(index != 3);
    lblTakt->setEnabled(index != 3);
    taktFreigeben();
    if (index == 2) {
        chkNachtabschaltung->setEnabled(nachtMoeglich());
        optTakt[2]->setToolTip(nachtMoeglich() ? kDauerKurz : kDauerLang);
    } else {
        chkNachtabschaltung->setEnabled(false);
        // The transfer looks at the mark and not at whether the box is enabled, so it has to be
        // cleared here for the night cell to be written as 0.
        chkNachtabschaltung->setChecked(false);
    }
}

// --- transfer -----------------------------------------------------------------

bool Dlg_PgmPara::zeitenPlan(QList<Schreiben> &plan) {
    // Checks the first n boxes and adds their encoded cells to the plan. At the first text that is
    // no time it shows a message and returns before anything of this list is added.
    const auto liste = [&](int adresse, QComboBox *const *combos, int n) {
        QList<int> times;
        for (int i = 0; i < n; ++i) {
            const auto t = parseTime(combos[i]->currentText());
            if (!t) {
                zeige(QStringLiteral("Die Zeit \"%1\" ist keine Uhrzeit (SS:MM).")
                          .arg(combos[i]->currentText()));
                return false;
            }
            times.append(*t);
        }
        const QByteArray cells = encodeTimeList(times);
        for (int i = 0; i < cells.size(); ++i)
            plan.append({false, adresse + i, static_cast<quint8>(cells.at(i))});
        return true;
    };
    // A mode entry that yields no number from 1 to 4 counts as four, so all four boxes must then
    // hold a valid time.
    int n = programmierung::eintragsZahl(cboMessMode->currentText());
    if (n < 1 || n > 4)
        n = 4;
    // Capped at 3 because only three boxes follow cboFunk[0]. With 0 no receive box is checked,
    // and the encoding of an empty list is planned.
    int funk = programmierung::eintragsZahl(cboFunkMode->currentText());
    if (funk > 3)
        funk = 3;
    return liste(VLAdr::Messzeiten, cboMesszeit, n) &&
           liste(VLAdr::Empfangszeiten, cboFunk + 1, funk) && liste(VLAdr::Funkzeit, cboFunk, 1);
}

// Fills lage from the cycle text and the shift box. On false a message has been shown, and lage
// may already be partly filled and must not be used.
bool Dlg_PgmPara::taktGewaehlt(TaktLage *lage) {
    const auto takt = parseTakt(cboTakt->currentText());
    if (!takt) {
        zeige(QStringLiteral("Der Takt \"%1\" ist nicht gültig: Ein- und Ausschaltzeit in Sekunden "
                             "(\"12 / 3\"), jede mindestens 1, zusammen höchstens 60.")
                  .arg(cboTakt->currentText()));
        return false;
    }
    lage->takt = *takt;
    lage->verschiebung = chkTakt7s->isChecked() ? m_verschiebung : 0;
    // The sensor reads the off time from the first switch-on of the minute.
    if (lage->verschiebung + takt->aus >= 60) {
        zeige(QStringLiteral("Der Takt \"%1\" lässt sich nicht um %2 s verschieben: das Ende der "
                             "Ausschaltzeit fiele hinter das Ende der Minute.")
                  .arg(cboTakt->currentText().trimmed())
                  .arg(lage->verschiebung));
        return false;
    }
    return true;
}

// Returns the count as it was read when neither entry nor cycle changed, which also preserves
// counts that no list row stands for. With another cycle the same length needs another number of
// periods, so the entry is converted anew.
std::optional<quint8> Dlg_PgmPara::mittelwertGewaehlt(const Takt &takt) {
    const QString eintrag = cboMessMW->currentText();
    if (eintrag == m_mittelEintrag && (listenGewaehlt() || takt == m_takt))
        return m_mittelZahl;
    const auto zahl = programmierung::mittelwertZahl(eintrag, takt);
    if (!zahl)
        zeige(programmierung::mittelwertFehler(eintrag, takt));
    return zahl;
}

// Collects all writes in the order they will be sent, without touching the sensor. An empty result
// means an input was refused and the dialog stays open.
std::optional<QList<Dlg_PgmPara::Schreiben>> Dlg_PgmPara::transferPlan() {
    TaktLage lage;
    // Starts with the lists as read, which apply if their entry is still selected; a chosen cycle
    // replaces them.
    sensorzeit::TaktListen listen{m_abschalten, m_einschalten};
    if (listenGewaehlt())
        lage.takt = m_takt;
    else if (taktGewaehlt(&lage))
        listen = taktListen(lage);
    else
        return std::nullopt;
    const auto mittelZahl = mittelwertGewaehlt(lage.takt);
    if (!mittelZahl)
        return std::nullopt;
    QList<Schreiben> plan;
    const auto ee = [&plan](int a, int v) { plan.append({false, a, static_cast<quint8>(v)}); };
    // If no button is checked, the -1 from gewaehlt becomes 0 and thus the first range.
    ee(VLAdr::Messbereiche,
       encodeBereiche(qMax(0, gewaehlt(optBereich1, 3)), qMax(0, gewaehlt(optBereich2, 3))));
    if (optFunk[1]->isChecked()) {
        ee(VLAdr::DiagClear, 0);
        ee(VLAdr::Betriebsart, kDiagCodes[qMax(0, gewaehlt(optDiag, 5))]);
    } else {
        ee(VLAdr::Betriebsart, kNormalbetrieb);
    }
    const int taktIndex = gewaehlt(optTakt, 4);
    const int mode = taktIndex < 0 ? 0 : kTaktCodes[taktIndex];
    // Both mode cells get the same value regardless of the program date, although loading reads
    // just one of them.
    ee(VLAdr::TaktModusAlt, mode);
    ee(VLAdr::TaktModusNeu, mode);
    ee(VLAdr::Nachtabschaltung, chkNachtabschaltung->isChecked() ? 0x11 : 0);
    ee(VLAdr::Mittelwert, *mittelZahl);
    ee(VLAdr::FunkMoFr, chkFunk->isChecked() ? 1 : 0);
    for (const Zelle &z : encodeDualix(chkDX->isChecked(), optDX[1]->isChecked()))
        plan.append({z.ram, z.adresse, z.wert});
    // Only as many cells are written as the list has bytes; cells behind its end keep their
    // content.
    for (int i = 0; i < listen.abschalten.size(); ++i)
        ee(VLAdr::TaktAus + i, static_cast<quint8>(listen.abschalten.at(i)));
    for (int i = 0; i < listen.einschalten.size(); ++i)
        ee(VLAdr::TaktEin + i, static_cast<quint8>(listen.einschalten.at(i)));
    if (!zeitenPlan(plan))
        return std::nullopt;
    // With GSM switched off, gsmPlan is not run, so its boxes are not checked and its cells are
    // not planned.
    if (chkGSMEnabled->isChecked() && !gsmPlan(plan))
        return std::nullopt;
    if (!registrierungPlan(plan))
        return std::nullopt;
    ee(VLAdr::InformOffice, chkGSMInformOffice->isChecked() ? 1 : 0);
    if (!handyPlan(plan))
        return std::nullopt;
    return plan;
}

void Dlg_PgmPara::btnOK_Click() {
    // After a failed load the controls do not show the sensor's state, so nothing may be
    // transferred from them.
    if (m_fehlendeZelle >= 0)
        return;
    const auto plan = transferPlan();
    if (!plan)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    // Sends the plan strictly in order; the ram flag chooses between the two kinds of write.
    for (const Schreiben &s : *plan) {
        if (s.ram)
            m_cells.ramWrite(s.adresse, s.wert);
        else
            m_cells.write(s.adresse, s.wert);
    }
    QApplication::restoreOverrideCursor();
    accept();
}

// accept and reject, and with them the close button, all end here, so both flags are set however
// the dialog is left.
void Dlg_PgmPara::done(int r) {
    Sentune.bWaitMUS = true;
    Sentune.bSendMUS = true;
    QDialog::done(r);
}
