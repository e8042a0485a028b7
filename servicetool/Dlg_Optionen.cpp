/*
 * Shows the serial number, counters, clock correction and battery date of the connected sensor,
 * and writes a new serial, counter resets or the PC time back to it. laden prepares the fields
 * and, in command mode, reads the cells one at a time through lies. The first cell that does not
 * answer ends the whole chain, and one message names it. The reset buttons write at once, whereas
 * the serial number and the directory wait for btnSend_Click.
 */
#include "servicetool/Dlg_Optionen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/Kalibrierung.h"
#include "platform/Clock.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "servicetool/Optionen.h"
#include "servicetool/SensorCells.h"
#include "servicetool/SentuneMain.h"
#include "servicetool/VLAdr.h"
#include "sitedb/Utils.h"

using namespace optionen;

namespace {

const QString kTitel = QStringLiteral("Optionen");
constexpr int kUhrPauseMs = 50;
// Written to the correction cell after the clock has been set. baueQuarz shows the same number as
// its start text, but as a literal of its own.
constexpr int kQuarzKorrektur = 220;

QLabel *wert(const QString &name, const QString &text) {
    // Created without a parent; the label gets its owner when rahmen adds it to the grid of a
    // group box.
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setMinimumWidth(70);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QPushButton *knopf(const QString &text, const char *name, const QString &tip = QString()) {
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // No button in this dialog is default or auto-default, so Enter in a text field neither sends
    // nor closes.
    b->setAutoDefault(false);
    return b;
}

// A frame with its captioned values one under the other and, when given, its
// button below them.
QGroupBox *rahmen(const QString &titel, const char *const *captions, QLabel **werte, int n,
                  QPushButton *reset) {
    auto *g = new QGroupBox(titel);
    auto *grid = new QGridLayout(g);
    for (int i = 0; i < n; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i])), i, 0);
        grid->addWidget(werte[i], i, 1);
    }
    // The button goes into the row after the last value and the stretch into the one after that.
    // With n = 6 these are rows 6 and 7, so spare height collects at the bottom.
    if (reset)
        grid->addWidget(reset, n, 1);
    grid->setRowStretch(n + 1, 1);
    return g;
}

}  // namespace

Dlg_Optionen::Dlg_Optionen(SentuneMain &main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_main(main) {
    setObjectName(QStringLiteral("Dlg_Optionen"));
    setWindowTitle(kTitel);
    txtSerial = new QLineEdit;
    txtSerial->setObjectName(QStringLiteral("txtSerial"));
    txtSerial->setMaxLength(6);
    txtSerial->setMaximumWidth(90);
    // setText and clear emit textChanged as well, not just typing. laden therefore takes the mark
    // off again after filling the field.
    connect(txtSerial, &QLineEdit::textChanged, this, [this] { setSerialRot(true); });
    auto *serial = new QHBoxLayout;
    serial->addWidget(new QLabel(QStringLiteral("Serial :")));
    serial->addWidget(txtSerial);
    serial->addStretch(1);

    auto *grid = new QGridLayout;
    // The two outer frames span both grid rows, with the index and quartz frames stacked between
    // them.
    grid->addWidget(baueZaehler(0), 0, 0, 2, 1);
    grid->addWidget(baueZaehler(1), 0, 1);
    grid->addWidget(baueQuarz(), 1, 1);
    grid->addWidget(baueZaehler(2), 0, 2, 2, 1);

    chkColorExtra = new QCheckBox(QStringLiteral("Sonderfarben"));
    chkColorExtra->setObjectName(QStringLiteral("chkColorExtra"));
    // clicked is emitted for the user only, so the setChecked in laden does not set the monitor
    // colours again. The choice is applied at the click and does not wait for btnSend.
    connect(chkColorExtra, &QCheckBox::clicked, this,
            [this](bool an) { m_main.setMonitorColours(an); });
    btnPCSync = knopf(QStringLiteral("PC-Zeit übertragen"), "btnPCSync",
                      QStringLiteral("Stellt die Vantrel Uhr mit Hilfe der PC-Zeit"));
    connect(btnPCSync, &QPushButton::clicked, this, &Dlg_Optionen::btnPCSync_Click);
    btnSend = knopf(QStringLiteral("OK"), "btnSend");
    btnCancel = knopf(QStringLiteral("Abbrechen"), "btnCancel");
    connect(btnSend, &QPushButton::clicked, this, &Dlg_Optionen::btnSend_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *unten = new QHBoxLayout;
    unten->addWidget(chkColorExtra);
    unten->addWidget(btnPCSync);
    unten->addStretch(1);
    unten->addWidget(btnSend);
    unten->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addLayout(serial);
    v->addLayout(grid);
    v->addWidget(baueVerzeichnis());
    v->addLayout(unten);
    v->setSizeConstraint(QLayout::SetFixedSize);
}

template <int N>
QGroupBox *Dlg_Optionen::zaehler(const QString &titel, const char *const (&captions)[N],
                                 QLabel *(&labels)[N], const char *basis, QPushButton *&reset,
                                 const char *knopfName, void (Dlg_Optionen::*click)()) {
    // N comes from both arrays, so a caption list whose length differs from the label array does
    // not compile. The labels must exist before rahmen places them, and both they and the button
    // are stored in the caller's members.
    for (int i = 0; i < N; ++i)
        labels[i] =
            wert(QStringLiteral("%1_%2").arg(QLatin1String(basis)).arg(i), QStringLiteral("0"));
    reset = knopf(QStringLiteral("Reset"), knopfName);
    connect(reset, &QPushButton::clicked, this, click);
    return rahmen(titel, captions, labels, N, reset);
}

QGroupBox *Dlg_Optionen::baueZaehler(int welche) {
    static const char *const fehler[6] = {
        "Echtzeituhr :", "GSM-Senden :", "RAM-Kopie :", "Watchdog :", "Power :", "Modem :"};
    static const char *const index[3] = {"Messwerte :", "Statistik :", "Registrierung :"};
    static const char *const verbrauch[5] = {
        "Basis :", "Funk :", "Mess / Takt :", "Gesamt :", "Batterie :"};
    // The order of each caption list fixes the meaning of the label index that the Zeige_ methods
    // write to. A line moved here has to move there too.
    if (welche == 0)
        return zaehler(QStringLiteral("Fehler"), fehler, lblErr, "lblErr", btnErrRst, "btnErrRst",
                       &Dlg_Optionen::btnErrRst_Click);
    if (welche == 1)
        return zaehler(QStringLiteral("Index"), index, lblIndex, "lblIndex", btnIdxRst, "btnIdxRst",
                       &Dlg_Optionen::btnIdxRst_Click);
    return zaehler(QStringLiteral("Verbrauch"), verbrauch, lblPwr, "lblPwr", btnPwrRst, "btnPwrRst",
                   &Dlg_Optionen::btnPwrRst_Click);
}

QGroupBox *Dlg_Optionen::baueQuarz() {
    static const char *const captions[2] = {"Standard :", "Korrektur :"};
    // These start texts, like the zeros of the counters, are what remains visible when laden reads
    // nothing.
    lblRTCFix = wert(QStringLiteral("lblRTCFix"), QStringLiteral("220"));
    lblRTCKorr = wert(QStringLiteral("lblRTCKorr"), QStringLiteral("220"));
    QLabel *werte[2] = {lblRTCFix, lblRTCKorr};
    return rahmen(QStringLiteral("Quarzregelung"), captions, werte, 2, nullptr);
}

QGroupBox *Dlg_Optionen::baueVerzeichnis() {
    auto *g = new QGroupBox(QStringLiteral("Verzeichnisse "));
    auto *h = new QHBoxLayout(g);
    txtDir = new QLineEdit;
    txtDir->setObjectName(QStringLiteral("txtDir_0"));
    txtDir->setMinimumWidth(300);
    btnDir = knopf(QStringLiteral("..."), "btnDir_0");
    btnDir->setMaximumWidth(30);
    connect(btnDir, &QPushButton::clicked, this, &Dlg_Optionen::btnDir_Click);
    h->addWidget(new QLabel(QStringLiteral("Konstanten + Faktoren :")));
    h->addWidget(txtDir, 1);
    h->addWidget(btnDir);
    return g;
}

// --- loading ------------------------------------------------------------------

std::optional<quint8> Dlg_Optionen::lies(int adresse) {
    // After one failure no further request goes out and the first missing address is kept for the
    // message. A new series of reads has to set m_fehlendeZelle to -1 beforehand, as laden and
    // btnPwrRst_Click do.
    if (m_fehlendeZelle >= 0)
        return std::nullopt;
    const auto v = m_main.link().EEprom_Read(adresse);
    if (!v)
        m_fehlendeZelle = adresse;
    return v;
}

void Dlg_Optionen::setSerialRot(bool rot) {
    // Red means changed since loading. btnSend_Click writes the serial number only while this flag
    // is set.
    m_serialRot = rot;
    QPalette p = txtSerial->palette();
    p.setColor(QPalette::Text, rot ? QColor(Qt::red) : QColor(Qt::black));
    txtSerial->setPalette(p);
}

void Dlg_Optionen::meldeFehlendeZelle() {
    platform::ui().msgBox(QStringLiteral("Der Vantrel antwortet nicht (Zelle %1).")
                              .arg(cellAddressHex(m_fehlendeZelle)),
                          platform::MB_OK | platform::MB_ICONSTOP, kTitel);
}

bool Dlg_Optionen::laden() {
    m_fehlendeZelle = -1;
    txtDir->setText(m_main.state().sKonsfakPfad);
    m_main.clearMonitor();
    txtSerial->clear();
    setSerialRot(false);
    // Everything that writes to the sensor needs its command mode.
    const bool kommando = m_main.state().bIsCommandMode;
    txtSerial->setReadOnly(!kommando);
    txtSerial->setEnabled(kommando);
    for (QPushButton *b : {btnErrRst, btnIdxRst, btnPwrRst, btnPCSync})
        b->setEnabled(kommando);
    // Outside command mode nothing is read, and loading still counts as successful.
    bool ok = true;
    if (kommando) {
        quint8 s[3] = {};
        // The loop ends at the first missing cell. The zero stored for it never shows, because the
        // text is set only when all three cells answered.
        for (int k = 0; k < 3 && ok; ++k) {
            const auto v = lies(VLAdr::Serial + k);
            ok = v.has_value();
            s[k] = v.value_or(0);
        }
        if (ok)
            txtSerial->setText(serialText(s[0], s[1], s[2]));
        // The chain stops at the first part that fails, so later frames keep their previous texts.
        ok = ok && Zeige_Fehler() && Zeige_Index() && Zeige_Verbrauch();
        // An earlier failure leaves fix empty, and an empty fix leaves korr empty. A filled korr
        // thus proves that fix is filled too, and its presence alone gives the result of the whole
        // load.
        const auto fix = ok ? lies(VLAdr::QuartzStandard) : std::nullopt;
        const auto korr = fix ? lies(VLAdr::QuartzCorrection) : std::nullopt;
        if (korr) {
            lblRTCFix->setText(QString::number(*fix));
            lblRTCKorr->setText(QString::number(*korr));
        }
        ok = korr.has_value();
        // The setText above has marked the field as changed. Without this reset, OK would write
        // the serial number back although nobody touched it.
        setSerialRot(false);
    }
    chkColorExtra->setChecked(m_main.monitorIsBlack());
    if (!ok) {
        txtSerial->setEnabled(false);
        meldeFehlendeZelle();
    }
    return ok;
}

bool Dlg_Optionen::Zeige_Fehler() {
    for (int i = 0; i < 6; ++i) {
        // The cell list has to follow the order of the captions in baueZaehler. Each label is set
        // as soon as its cell has answered.
        const auto v = lies(kFehlerZellen[i]);
        if (!v)
            return false;
        lblErr[i]->setText(QString::number(*v));
    }
    return true;
}

bool Dlg_Optionen::Zeige_Index() {
    // All five cells are read before a label changes, so a failure leaves the frame as it was.
    const int zellen[5] = {VLAdr::MesswertIndex, VLAdr::MesswertIndex + 1, VLAdr::StatistikIndex,
                           VLAdr::RegIndex, VLAdr::RegIndex + 1};
    int b[5];
    for (int i = 0; i < 5; ++i) {
        const auto v = lies(zellen[i]);
        if (!v)
            return false;
        b[i] = *v;
    }
    // The high byte comes first: 2 and 16 give 256 * 2 + 16 = 528. The statistics index has a
    // single cell and ends at 255.
    lblIndex[0]->setText(QString::number(256 * b[0] + b[1]));
    lblIndex[1]->setText(QString::number(b[2]));
    lblIndex[2]->setText(QString::number(256 * b[3] + b[4]));
    return true;
}

bool Dlg_Optionen::Zeige_Verbrauch() {
    const int zaehler[3] = {VLAdr::ConsumptionBase, VLAdr::ConsumptionRadio,
                            VLAdr::ConsumptionMeasure};
    qint32 n[3];
    for (int i = 0; i < 3; ++i) {
        const auto hoch = lies(zaehler[i]);
        // The low byte is requested only after the high byte has arrived, so a filled tief makes
        // both safe to dereference.
        const auto tief = hoch ? lies(zaehler[i] + 1) : std::nullopt;
        if (!tief)
            return false;
        n[i] = 256 * *hoch + *tief;
        // The raw count stands here only for the time being; once all three counters are read, the
        // same labels get their value in mAh.
        lblPwr[i]->setText(QString::number(n[i]));
    }
    // The total from the counts, not from the rounded parts.
    lblPwr[3]->setText(mAhText(Berechne_Verbrauch(n[0], n[1], n[2])));
    // Each share comes from the same formula as the total, with the other two counts set to zero.
    lblPwr[0]->setText(mAhText(Berechne_Verbrauch(n[0], 0, 0)));
    lblPwr[1]->setText(mAhText(Berechne_Verbrauch(0, n[1], 0)));
    lblPwr[2]->setText(mAhText(Berechne_Verbrauch(0, 0, n[2])));
    const auto neu = lies(VLAdr::BatteryMarker);
    if (!neu)
        return false;
    // With the marker at 1 the date cells are not read at all.
    if (*neu == 1) {
        lblPwr[4]->setText(QStringLiteral("Neu"));
        return true;
    }
    return zeigeBatterie();
}

bool Dlg_Optionen::zeigeBatterie() {
    // The cells lie in the order day, month, year but are read from the year down; tag is filled
    // only if all three answered.
    const auto jahr = lies(VLAdr::BatteryDate + 2);
    const auto monat = jahr ? lies(VLAdr::BatteryDate + 1) : std::nullopt;
    const auto tag = monat ? lies(VLAdr::BatteryDate) : std::nullopt;
    if (!tag)
        return false;
    const QString datum = batterieDatum(*jahr, *monat, *tag, platform::today());
    // An empty date leaves the label unchanged and is no failure, since false is reserved for a
    // cell that did not answer.
    if (!datum.isEmpty())
        lblPwr[4]->setText(datum);
    return true;
}

// --- buttons ------------------------------------------------------------------

void Dlg_Optionen::btnSend_Click() {
    std::optional<QByteArray> serial;
    // An empty or untouched field means that no serial number is to be written, and the rest of
    // the dialog is still accepted.
    if (!txtSerial->text().isEmpty() && m_serialRot) {
        serial = serialZellen(txtSerial->text());
        // Returning here keeps the dialog open, with neither the directory stored nor a cell
        // written.
        if (!serial) {
            platform::ui().msgBox(
                QStringLiteral("Die Seriennummer \"%1\" ist nicht gültig: höchstens sechs "
                               "Ziffern 0 bis 9.")
                    .arg(txtSerial->text()),
                platform::MB_OK | platform::MB_ICONSTOP, kTitel);
            return;
        }
    }
    m_main.state().sKonsfakPfad = txtDir->text();
    // The command mode is tested again at the click, because the state that laden saw may have
    // changed since.
    if (serial && m_main.state().bIsCommandMode)
        for (int k = 0; k < 3; ++k)
            m_main.link().EEprom_Write(VLAdr::Serial + k, quint8(serial->at(k)));
    accept();
}

void Dlg_Optionen::btnDir_Click() {
    const QString ordner = Util_BrowseFolder(
        QStringLiteral("Wählen Sie den aktuellen Ordner für die KonsFak-Dateien."));
    // A result that begins with a space is not taken over. The test for empty has to come first,
    // as at(0) needs at least one character.
    if (ordner.isEmpty() || ordner.at(0) != QLatin1Char(' '))
        txtDir->setText(ordner);
}

void Dlg_Optionen::zuruecksetzen(QLabel *const *labels, int n, const QList<param::Zelle> &zellen) {
    // The zeros are set without reading the cells back. n may be smaller than the label array,
    // which spares the labels behind it.
    for (int i = 0; i < n; ++i)
        labels[i]->setText(QStringLiteral("0"));
    for (const param::Zelle &z : zellen)
        m_main.link().EEprom_Write(z.adresse, z.wert);
    // Takes the focus off the reset button, so another press of the space bar does not repeat the
    // reset.
    btnCancel->setFocus();
}

void Dlg_Optionen::btnErrRst_Click() {
    zuruecksetzen(lblErr, 6, fehlerReset());
}

void Dlg_Optionen::btnIdxRst_Click() {
    zuruecksetzen(lblIndex, 3, indexReset());
}

void Dlg_Optionen::btnPwrRst_Click() {
    const QString frage = QStringLiteral(
        "Hinweis:\r\nDer Verbrauchszähler sollte nur\r\nzurückgesetzt werden, wenn eine\r\n"
        "neue Batterie eingesetzt wird.\r\n\nVerbrauchszähler wirklich zurücksetzen ?");
    if (platform::ui().msgBox(frage, platform::MB_YESNO | platform::MB_ICONQUESTION,
                              QStringLiteral("Batteriewechsel")) != platform::ID_YES)
        return;
    // Four of the five labels: the battery line is not a counter and gets its text from
    // zeigeBatterie below.
    zuruecksetzen(lblPwr, 4, verbrauchReset(platform::today()));
    // A cell missed during loading would otherwise make lies refuse every read that follows.
    m_fehlendeZelle = -1;
    if (!zeigeBatterie())
        meldeFehlendeZelle();
}

void Dlg_Optionen::btnPCSync_Click() {
    // The dialog closes first because the loop below pumps events, and its buttons must not be
    // clicked in between. The object itself has to outlive this call, as m_main is used to the
    // end.
    accept();
    // Taken once, so that all commands describe the same moment although each is followed by a
    // pause of 50 ms.
    const QDateTime jetzt = platform::now();
    for (const QString &befehl : uhrBefehle(jetzt)) {
        m_main.link().Sende_Zeile_Slow(befehl);
        platform::sleepMs(kUhrPauseMs);
        platform::pumpEvents();
    }
    m_main.link().EEprom_Write(VLAdr::QuartzRegulation, 0);
    m_main.link().EEprom_Write(VLAdr::QuartzCorrection, kQuarzKorrektur);
    // Set last, after the clock commands and both cell writes have been issued. The flags live in
    // the main window's state and so remain after the dialog is gone.
    m_main.state().bWaitMUS = true;
    m_main.state().bSendMUS = true;
}
