/*
 * Runs the measurement cycle between the operator, the sensor and the calibration file. Form_Load
 * presets the ranges from the sensor and calls StartMess, which writes the chosen ranges and sends
 * the start command. The reply comes back later through zeigeAntwort, which stores the raw values,
 * converts them and fills the fields. m_gueltig links the two halves: while it is false, a reply
 * is dropped. Converted values pass through the global KonsFakDaten and are kept in the main
 * window's state for the calibration dialog. done() leads to entlade, which ends the sensor's test
 * and schedules the deletion.
 */
#include "servicetool/MessDisplay.h"
#include "servicetool/PlatzHalten.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "calibration/Kalibrierung.h"
#include "calibration/KonsFak.h"
#include "platform/ScreenMetrics.h"
#include "servicetool/Dlg_Kalibrierung.h"
#include "servicetool/Fehlermeldung.h"
#include "servicetool/SentuneMain.h"

namespace {

constexpr int kZelleBereiche = 0x121;
constexpr int kZelleDualix = 0x126;
constexpr int kZelleDualixGruppe = 0x12A;
// StartMess writes the group to this RAM cell as well as to EEPROM cell 0x12A, with the same value
// 0 or 1.
constexpr int kRamDualixGruppe = 0x180;
// Sensor programs from this date on know the add-on.
const QDate kDualixAb(2001, 6, 8);
const QString kPlatzhalter = QStringLiteral("........");

const char *const kBlau = "color: #0000FF;";
const char *const kRot = "color: #FF0000;";
const char *const kGruen = "color: #008000;";

}  // namespace

MessDisplay::MessDisplay(SentuneMain *parentForm)
    : QDialog(parentForm, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_main(parentForm) {
    setObjectName(QStringLiteral("MessDisplay"));
    setWindowTitle(QStringLiteral("Messwert-Kontrolle"));
    buildUi();
}

void MessDisplay::buildUi() {
    auto *top = new QVBoxLayout(this);
    top->addWidget(baueMesswerte());
    // Must follow baueMesswerte: the field is null until that call has made it.
    top->addWidget(txtMess[8]);
    auto *unten = new QHBoxLayout;
    baueBereiche(unten);
    baueKnoepfe(unten);
    top->addLayout(unten);
    // Only the height is fixed; platziere sets the width to that of the main window.
    setFixedHeight(sizeHint().height());
}

// The frame of the values: "Ein" and "Aus" columns, one row per channel and
// kind; the status line txtMess[8] is made here too and placed below it.
QGroupBox *MessDisplay::baueMesswerte() {
    Frame2 = new QGroupBox(QStringLiteral("Messdisplay "), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *grid = new QGridLayout(Frame2);
    const QString zeilen[5] = {QStringLiteral("Kanal 1 DC :"), QStringLiteral("Kanal 1 AC :"),
                               QStringLiteral("Kanal 2 DC :"), QStringLiteral("Kanal 2 AC :"),
                               QStringLiteral("Mikro :")};
    Label2[0] = new QLabel(QStringLiteral("Ein"), Frame2);
    Label2[1] = new QLabel(QStringLiteral("Aus"), Frame2);
    Label2[0]->setStyleSheet(QLatin1String(kBlau));
    Label2[1]->setStyleSheet(QLatin1String(kRot));
    for (int i = 0; i < 2; ++i) {
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        Label2[i]->setAlignment(Qt::AlignCenter);
        grid->addWidget(Label2[i], 0, i + 1);
    }
    // Fields 0 to 7 belong to the frame. Field 8 is a child of the dialog because buildUi places
    // it outside the frame.
    for (int i = 0; i < 9; ++i) {
        txtMess[i] = new QLineEdit(QStringLiteral("999,9 mV"),
                                   i < 8 ? static_cast<QWidget *>(Frame2) : this);
        txtMess[i]->setObjectName(QStringLiteral("txtMess_%1").arg(i));
        txtMess[i]->setReadOnly(true);
        txtMess[i]->setFocusPolicy(Qt::NoFocus);
        txtMess[i]->setAlignment(i < 8 ? Qt::AlignRight : Qt::AlignLeft);
    }
    // On values blue, AC green, off values red.
    for (int i : {0, 2, 4})
        txtMess[i]->setStyleSheet(QLatin1String(kBlau));
    for (int i : {1, 3})
        txtMess[i]->setStyleSheet(QLatin1String(kGruen));
    for (int i : {5, 6, 7})
        txtMess[i]->setStyleSheet(QLatin1String(kRot));
    // Rows: channel 1 DC, channel 1 AC, channel 2 DC, channel 2 AC, micro-volt;
    // the "Aus" column holds the DC and micro-volt off values.
    const int ein[5] = {0, 1, 2, 3, 4};
    // -1 marks a row without an off value: the AC rows get no second field.
    const int aus[5] = {5, -1, 6, -1, 7};
    for (int row = 0; row < 5; ++row) {
        Label1[row] = new QLabel(zeilen[row], Frame2);
        Label1[row]->setObjectName(QStringLiteral("Label1_%1").arg(row));
        grid->addWidget(Label1[row], row + 1, 0);
        grid->addWidget(txtMess[ein[row]], row + 1, 1);
        if (aus[row] >= 0)
            grid->addWidget(txtMess[aus[row]], row + 1, 2);
    }
    servicetool::platzHalten({txtMess[5], txtMess[6], txtMess[7]});
    return Frame2;
}

// The range choice of both channels and the Dualix preset (hidden until a
// sensor with the add-on is read).
void MessDisplay::baueBereiche(QHBoxLayout *unten) {
    const QString bereiche[3] = {QStringLiteral("1000 mV"), QStringLiteral("10 V"),
                                 QStringLiteral("200 V")};
    for (int k = 0; k < 2; ++k) {
        Frame1[k] =
            new QGroupBox(k == 0 ? QStringLiteral("Kanal 1") : QStringLiteral("Kanal 2"), this);
        Frame1[k]->setObjectName(QStringLiteral("Frame1_%1").arg(k));
        auto *box = new QVBoxLayout(Frame1[k]);
        QRadioButton **opt = k == 0 ? optKanA : optKanB;
        for (int i = 0; i < 3; ++i) {
            // The buttons are children of their own channel's box, so Qt keeps the choices of the
            // two channels independent of each other.
            opt[i] = new QRadioButton(bereiche[i], Frame1[k]);
            opt[i]->setObjectName(
                QStringLiteral("%1_%2").arg(k == 0 ? "optKanA" : "optKanB").arg(i));
            box->addWidget(opt[i]);
        }
        unten->addWidget(Frame1[k]);
    }
    auto *dx = new QVBoxLayout;
    lblDX = new QLabel(QStringLiteral("Dualix Vorwahl"), this);
    lblDX->setObjectName(QStringLiteral("lblDX"));
    dx->addWidget(lblDX);
    // The explicit group makes the two preset buttons exclude each other, whatever else shares
    // their parent.
    auto *dxGruppe = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optDX[i] = new QRadioButton(
            i == 0 ? QStringLiteral("Kanäle A") : QStringLiteral("Kanäle B"), this);
        optDX[i]->setObjectName(QStringLiteral("optDX_%1").arg(i));
        dxGruppe->addButton(optDX[i]);
        dx->addWidget(optDX[i]);
    }
    dx->addStretch(1);
    servicetool::platzHalten({lblDX, optDX[0], optDX[1]});
    for (QWidget *w : std::initializer_list<QWidget *>{lblDX, optDX[0], optDX[1]})
        w->hide();
    unten->addLayout(dx);
    unten->addStretch(1);
}

// "Messung" (shown while calibrating) and "Abbrechen".
void MessDisplay::baueKnoepfe(QHBoxLayout *unten) {
    auto *knoepfe = new QVBoxLayout;
    btnNewMess = new QPushButton(QStringLiteral("Messung"), this);
    btnNewMess->setObjectName(QStringLiteral("btnNewMess"));
    // Qt makes push buttons in a QDialog auto-default; without this, Enter in the dialog could
    // trigger the measurement.
    btnNewMess->setAutoDefault(false);
    servicetool::platzHalten({btnNewMess});
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    knoepfe->addWidget(btnNewMess);
    knoepfe->addWidget(btnCancel);
    knoepfe->addStretch(1);
    unten->addLayout(knoepfe);

    connect(btnNewMess, &QPushButton::clicked, this, &MessDisplay::btnNewMess_Click);
    // For the visible dialog, close() reaches done() through QDialog's reject handling, so entlade
    // runs on this path too.
    connect(btnCancel, &QPushButton::clicked, this, [this]() {
        btnNewMess->hide();
        m_main->state().bIsMessDlg = false;
        close();
    });
}

void MessDisplay::Form_Load(int dateiStatus) {
    btnNewMess->hide();
    optKanA[1]->setChecked(true);
    optKanB[1]->setChecked(true);
    Modus = 0;

    SensorLink &link = m_main->link();
    // A cell that gave no answer leaves the 10 V defaults.
    if (const std::optional<quint8> b = link.EEprom_Read(kZelleBereiche)) {
        // A cell value of 9 gives k1 = 1 and k2 = 2, that is 10 V and 200 V. Index 3 has no button
        // and leaves the default.
        const int k1 = *b & 3;
        if (k1 < 3)
            optKanA[k1]->setChecked(true);
        const int k2 = (*b & 12) / 4;
        if (k2 < 3)
            optKanB[k2]->setChecked(true);
    }

    const SentuneState &st = m_main->state();
    bool angeboten = false;
    if (st.dProgrammDatum.isValid() && st.dProgrammDatum >= kDualixAb) {
        // The cell is read only for programs new enough to know the add-on; no answer counts as
        // not fitted.
        const std::optional<quint8> fitted = link.EEprom_Read(kZelleDualix);
        angeboten = fitted && *fitted != 0;
    }
    if (angeboten) {
        // No answer, or a value other than 1, leaves the first group chosen.
        const std::optional<quint8> c = link.EEprom_Read(kZelleDualixGruppe);
        optDX[0]->setChecked(true);
        if (c && *c == 1)
            optDX[1]->setChecked(true);
    }
    // Must be set before StartMess below: it decides whether the group is written there and
    // whether the micro-volt values of the reply are compensated.
    m_dualix = angeboten;
    for (QWidget *w : std::initializer_list<QWidget *>{lblDX, optDX[0], optDX[1]})
        w->setVisible(angeboten);

    // The opening has just read the file: this measurement takes its result.
    m_gueltig = dateiStatus == 0;
    StartMess();
}

void MessDisplay::setzeAusSpalte(bool sichtbar) {
    for (int i = 5; i < 8; ++i)
        txtMess[i]->setVisible(sichtbar);
    Label2[1]->setVisible(sichtbar);
}

// The order of sending matters: add-on group, range byte, then the start command, so that the
// sensor has its settings before it measures. Both callers here set m_gueltig first, since the
// reply is judged by it.
void MessDisplay::StartMess() {
    SentuneMain &main = *m_main;
    SentuneState &st = main.state();
    main.input().clearMonitor();

    // The display is ready for the reply before the first byte goes out: a
    // sensor that answers at once is not missed.
    btnNewMess->hide();
    for (int i = 0; i < 8; ++i)
        txtMess[i]->setText(kPlatzhalter);
    txtMess[8]->clear();
    const bool kalibrierung = st.bIsKalibDlg;
    setzeAusSpalte(!kalibrierung);

    SensorLink &link = main.link();
    if (m_dualix) {
        const int s = optDX[1]->isChecked() ? 1 : 0;
        link.EEprom_Write(kZelleDualixGruppe, s);
        link.RAM_Write(kRamDualixGruppe, s);
    }
    // Channel 1 at 200 V and channel 2 at 10 V give 2 | 4 = 6, sent as "EW0121:06". The largest
    // value is 2 | 8 = 10, the single digit "A", so the literal 0 in front always makes two
    // digits. Dekodiere_SDUMesswert takes the ranges from Modus and not from the buttons, which
    // may have been changed by the time the reply comes.
    Modus = optKanA[0]->isChecked() ? 0 : optKanA[1]->isChecked() ? 1 : 2;
    if (optKanB[1]->isChecked())
        Modus |= 4;
    else if (optKanB[2]->isChecked())
        Modus |= 8;
    link.Sende_Zeile_Slow(QStringLiteral("EW0121:0") + QString::number(Modus, 16).toUpper());
    if (kalibrierung) {
        if (Dlg_Kalibrierung *k = main.kalibDialog())
            k->zeigeMessung();
        link.Sende_Zeile_Slow(QStringLiteral("DJD9"));
    } else {
        link.Sende_Zeile_Slow(QStringLiteral("DJD3"));
    }
}

// The measurement starts even when the file check fails, but then m_gueltig is false and
// zeigeAntwort drops the reply. A status other than 0 or 1 has this effect without a message.
void MessDisplay::btnNewMess_Click() {
    // Every new measurement checks the calibration file once.
    Lese_KonsFak(iSerial, m_main->state().sKonsfakPfad, false);
    m_gueltig = KonsFakDaten.KonsFak_Status == 0;
    if (KonsFakDaten.KonsFak_Status == 1)
        Fehlermeldung(1, m_main->state().sSerial);
    StartMess();
}

// Clearing m_gueltig keeps further replies of this measurement from raising the message again. The
// timer is bound to the main window and holds its own copy of the text, so the message still
// appears if this dialog is deleted meanwhile.
void MessDisplay::dateiFehlt(const QString &insert) {
    m_gueltig = false;
    // Shown once the receive handling is over, not inside it.
    QTimer::singleShot(0, m_main, [insert]() { Fehlermeldung(1, insert); });
}

// Works through the global KonsFakDaten: the file is read again, Kalibriere_SDU converts the line,
// and the results are taken from KonsFak_Werte. The status test after both calls covers a failed
// read as well as a status set during the conversion.
bool MessDisplay::Dekodiere_SDUMesswert(const QString &testStr) {
    if (!m_gueltig)
        return false;
    SentuneState &st = m_main->state();
    Lese_KonsFak(iSerial, st.sKonsfakPfad, false);
    if (KonsFakDaten.KonsFak_Status == 0)
        Kalibriere_SDU(testStr, st.sKonsfakPfad);
    if (KonsFakDaten.KonsFak_Status != 0) {
        if (KonsFakDaten.KonsFak_Status == 1)
            dateiFehlt(st.sSerial);
        else
            m_gueltig = false;
        return false;
    }

    auto &w = KonsFakDaten.KonsFak_Werte;
    if (m_dualix) {
        // Turns the range bits into 1, 2 or 3 for 1000 mV, 10 V or 200 V: Modus 6 gives r1 = 3 and
        // r2 = 2.
        const int r1 = (Modus & 1) ? 2 : (Modus & 2) ? 3 : 1;
        const int r2 = (Modus & 4) ? 2 : (Modus & 8) ? 3 : 1;
        // The micro-volt on value is compensated with the on values of both channels, the off
        // value with their off values. This is done in place before w[7] is stored, so Faktor
        // later works with the compensated reading.
        w[7] = Kompensiere_Mikro(w[1], r1, w[2], r2, w[7]);
        w[8] = Kompensiere_Mikro(w[3], r1, w[4], r2, w[8]);
    }
    txtMess[0]->setText(Format_Messwert(3, w[1]));
    st.messung.dMessDC1E = w[1];
    txtMess[1]->setText(Format_Messwert(7, w[5]));
    txtMess[2]->setText(Format_Messwert(5, w[2]));
    st.messung.dMessDC2E = w[2];
    txtMess[3]->setText(Format_Messwert(8, w[6]));
    txtMess[4]->setText(Format_Messwert(9, w[7]));
    st.messung.dMessMikE = w[7];
    txtMess[5]->setText(Format_Messwert(4, w[3]));
    txtMess[6]->setText(Format_Messwert(6, w[4]));
    txtMess[7]->setText(Format_Messwert(10, w[8]));
    // Sensors from serial 20000 on have no AC and micro-volt inputs.
    if (iSerial >= 20000) {
        // Blanks the display only; st.messung keeps the micro-volt value stored above.
        for (int i : {1, 3, 4, 7})
            txtMess[i]->clear();
    }
    btnNewMess->show();
    return true;
}

void MessDisplay::zeigeAntwort(const MessAntwort &a) {
    if (!m_gueltig)
        return;
    SentuneState &st = m_main->state();
    KalibMessung &m = st.messung;
    // The cast copies just the raw base part. The dMess values still belong to an earlier
    // measurement until Dekodiere_SDUMesswert succeeds, so the calibration dialog is told only
    // after that.
    static_cast<MessRohwerte &>(m) = a.roh;
    if (!Dekodiere_SDUMesswert(a.sMessString))
        return;
    // The table still holds this sensor's constants: the reply was just
    // converted with them.
    if (a.zeile4Komplett())
        txtMess[8]->setText(Messstatus_Zeile(a.sZeile4, KonsFakDaten.KonsFak_Tab));
    if (st.bIsMessDlg && st.bIsKalibDlg) {
        if (Dlg_Kalibrierung *k = m_main->kalibDialog())
            k->nachMessung(m);
    }
}

void MessDisplay::platziere() {
    const QWidget *main = m_main;
    // Keeps the window from going above the screen origin: at 15 twips per pixel, 900 twips are 60
    // pixels, so a main window at y = 40 gives 0 instead of -20.
    const int oben = std::max(0, main->y() - platform::twipsToPixels(900));
    resize(main->width(), height());
    move(main->x(), oben);
}

// Accepting, rejecting and closing the visible dialog all pass through here in Qt, which makes it
// the one place to hook the closing steps.
void MessDisplay::done(int r) {
    QDialog::done(r);
    entlade();
}

void MessDisplay::entlade() {
    if (m_entladen)
        return;
    // Set before the steps below, so that a second done() sends no second "Z" and leaves the
    // shared state alone.
    m_entladen = true;
    SentuneState &st = m_main->state();
    // Ends the running test on the sensor.
    m_main->link().sendSingle(QByteArrayLiteral("Z"));
    st.bIsMessDlg = false;
    st.bWaitMUS = true;
    st.bSendMUS = true;
    if (m_haeltSperre)
        st.bIsButtonActiv = false;
    // Deferred because the call can come from the click handler of this dialog's own button, which
    // still has to return.
    deleteLater();
}
