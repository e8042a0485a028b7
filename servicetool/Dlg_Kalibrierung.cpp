/*
 * Shows the 30 calibration rows in edit boxes, lets the last measurement fill some of them in, and
 * sends all of them to the table and its file in one go. The boxes are the working copy: stepping,
 * typing and the two computing buttons change text only, and btnOK_Click alone copies that text
 * into KonsFakDaten. Form_Load has to run first, because it fills the boxes and stores the status
 * without which a transfer is refused. nachMessung decides which computing button is offered, and
 * btnMess_Click transfers before it asks the display for a new measurement.
 */
#include "servicetool/Dlg_Kalibrierung.h"
#include "servicetool/PlatzHalten.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "calibration/KonsFak.h"
#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "servicetool/MessDisplay.h"
#include "servicetool/SentuneMain.h"

namespace {

// Background of a box whose number was computed by the dialog. Nothing in this code takes it off
// again, so it stays after the number is stepped or typed over.
const char *const kGruen = "QLineEdit { background-color: #00FF00; }";

// Box array number (Text1 ... Text11) and index of a table row.
struct BoxName {
    int nummer;
    int index;
};

// Rows 1 to 24 form eight groups of three, rows 25 to 30 three groups of two. Row 5 gives 4 / 3 +
// 1 = 2 and 4 % 3 = 1, so Text2_1; row 28 gives 9 + 3 / 2 = 10 and 3 % 2 = 1, so Text10_1.
BoxName boxName(int row) {
    if (row <= 24)
        return {(row - 1) / 3 + 1, (row - 1) % 3};
    return {9 + (row - 25) / 2, (row - 25) % 2};
}

struct Bereich {
    int step;
    int lowest;
    int highest;
};

// The stepping of the up/down buttons of a row.
Bereich bereich(int row) {
    const BoxName n = boxName(row);
    // Up to 8, odd numbers are the "Kons." column and even ones the factor column, matching the
    // row arithmetic in buildUi. Row 7 is Text3_0 and steps by 5 within -2000 to 2000; row 10 is
    // Text4_0 and steps by 1 within 0 to 9999.
    if (n.nummer <= 8)
        return n.nummer % 2 == 1 ? Bereich{5, -2000, 2000} : Bereich{1, 0, 9999};
    // In the groups of two, index 0 takes the signed range and index 1 the unsigned one. Rows 25
    // and 26 have limits of their own, rows 27 to 30 share the pair below.
    if (n.nummer == 9)
        return n.index == 0 ? Bereich{1, -999, 999} : Bereich{1, 0, 99999};
    return n.index == 0 ? Bereich{1, -2000, 2000} : Bereich{1, 0, 9999};
}

void meldeFehler(const QString &text, const QString &titel) {
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, titel);
}

}  // namespace

KalibBox::KalibBox(const QString &name, const QString &upDownName, int step, int lowest,
                   int highest, QWidget *parent)
    : QWidget(parent), m_step(step), m_lowest(lowest), m_highest(highest) {
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->setFixedWidth(72);
    auto *knoepfe = new QWidget(this);
    knoepfe->setObjectName(upDownName);
    auto *v = new QVBoxLayout(knoepfe);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_up = new QToolButton(knoepfe);
    m_down = new QToolButton(knoepfe);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    // Auto-repeat makes a held button keep emitting clicked, so the number runs on. Without a
    // focus policy the buttons leave the keyboard focus in the edit box.
    for (QToolButton *b : {m_up, m_down}) {
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        v->addWidget(b);
    }
    h->addWidget(m_edit);
    h->addWidget(knoepfe);
    connect(m_up, &QToolButton::clicked, this, [this]() { schritt(1); });
    connect(m_down, &QToolButton::clicked, this, [this]() { schritt(-1); });
}

// With a step of 1 and a range of 0 to 9999, up from 9999 stays at 9999. From 999999 up does
// nothing, while down gives 999998.
void KalibBox::schritt(int richtung) {
    const double v = vb::Val(m_edit->text());
    double neu = v + richtung * m_step;
    // The old number decides the case, not the new one. A number outside the range therefore moves
    // by a single step towards it instead of jumping to the limit.
    if (v >= m_lowest && v <= m_highest)
        neu = qBound<double>(m_lowest, neu, m_highest);
    else if ((v > m_highest && richtung > 0) || (v < m_lowest && richtung < 0))
        return;  // a step away from the range
    m_edit->setText(vb::FormatGeneral(neu));
}

Dlg_Kalibrierung::Dlg_Kalibrierung(SentuneMain *parentForm)
    : QDialog(parentForm, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_main(parentForm) {
    setObjectName(QStringLiteral("Dlg_Kalibrierung"));
    setWindowTitle(QStringLiteral("Kalibrierungs-Kontrolle"));
    buildUi();
}

void Dlg_Kalibrierung::buildUi() {
    // Slot 0 of m_boxen stays null so that the index equals the table row. The boxes start as
    // children of the dialog and pass to a group box when they are added to its grid below.
    for (int row = 1; row <= Zeilen; ++row) {
        const BoxName n = boxName(row);
        const Bereich b = bereich(row);
        m_boxen[row] = new KalibBox(QStringLiteral("Text%1_%2").arg(n.nummer).arg(n.index),
                                    QStringLiteral("UpDown%1_%2").arg(n.nummer).arg(n.index),
                                    b.step, b.lowest, b.highest, this);
    }
    auto *grid = new QGridLayout;
    const QString bereiche[3] = {QStringLiteral("1000 mV"), QStringLiteral("10 Volt"),
                                 QStringLiteral("200 Volt")};
    const QString kanaele[4] = {QStringLiteral(" Kanal 1  DC"), QStringLiteral(" Kanal 2  DC"),
                                QStringLiteral(" Kanal 1  AC"), QStringLiteral(" Kanal 2  AC")};
    // Grid row 0 holds the column headings, so callers start their own lines at row 1. The grid
    // belongs to the group box; the caller only borrows the pointer.
    auto rahmen = [this](const QString &titel, const QString &faktor, QGridLayout **g) {
        auto *f = new QGroupBox(titel, this);
        *g = new QGridLayout(f);
        (*g)->addWidget(new QLabel(QStringLiteral("Kons."), f), 0, 1);
        (*g)->addWidget(new QLabel(faktor, f), 0, 2);
        return f;
    };
    for (int k = 0; k < 4; ++k) {
        QGridLayout *g = nullptr;
        QGroupBox *f = rahmen(kanaele[k], QStringLiteral("Faktoren"), &g);
        for (int i = 0; i < 3; ++i) {
            g->addWidget(new QLabel(bereiche[i], f), i + 1, 0);
            // Each channel takes six consecutive rows, three constants and then three factors. For
            // k = 2 and i = 1 (channel 1 AC, 10 Volt) these are rows 14 and 17, the boxes Text5_1
            // and Text6_1.
            g->addWidget(m_boxen[6 * k + 1 + i], i + 1, 1);
            g->addWidget(m_boxen[6 * k + 4 + i], i + 1, 2);
        }
        grid->addWidget(f, k / 2, k % 2);
    }
    QGridLayout *g = nullptr;
    QGroupBox *mikro = rahmen(QStringLiteral(" Mikrovolt "), QStringLiteral("Faktor"), &g);
    g->addWidget(m_boxen[KF_Mikro_Offset], 1, 1);
    g->addWidget(m_boxen[KF_Mikro_Faktor], 1, 2);
    g->setRowStretch(2, 1);
    grid->addWidget(mikro, 2, 0);
    QGroupBox *sonst = rahmen(QStringLiteral(" Sonstiges  "), QStringLiteral("Faktor"), &g);
    g->addWidget(new QLabel(QStringLiteral("Batterie :"), sonst), 1, 0);
    g->addWidget(m_boxen[KF_Batterie_Offset], 1, 1);
    g->addWidget(m_boxen[KF_Batterie_Faktor], 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Temp. :"), sonst), 2, 0);
    g->addWidget(m_boxen[KF_Temperatur_Offset], 2, 1);
    g->addWidget(m_boxen[KF_Temperatur_Faktor], 2, 2);
    grid->addWidget(sonst, 2, 1);

    auto *knoepfe = new QVBoxLayout;
    auto knopf = [this, knoepfe](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise. With that off and
        // btnCancel as the default below, Enter in a box closes the dialog and does not transfer.
        b->setAutoDefault(false);
        servicetool::platzHalten({b});
        knoepfe->addWidget(b);
        return b;
    };
    btnKons = knopf("btnKons", QStringLiteral("Nullpunkt"));
    btnFak = knopf("btnFak", QStringLiteral("Faktor (6.5)"));
    btnMess = knopf("btnMess", QStringLiteral("Messung"));
    knoepfe->addStretch(1);
    btnOK = knopf("btnOK", QStringLiteral("Übertragen"));
    btnCancel = knopf("btnCancel", QStringLiteral("Abbrechen"));
    btnCancel->setDefault(true);

    auto *top = new QHBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addLayout(grid);
    top->addLayout(knoepfe);

    connect(btnKons, &QPushButton::clicked, this, &Dlg_Kalibrierung::btnKons_Click);
    connect(btnFak, &QPushButton::clicked, this, &Dlg_Kalibrierung::btnFak_Click);
    connect(btnOK, &QPushButton::clicked, this, &Dlg_Kalibrierung::btnOK_Click);
    connect(btnMess, &QPushButton::clicked, this, &Dlg_Kalibrierung::btnMess_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

// Null outside rows 1 to 30. The callers in this dialog use the result unchecked, so they must
// pass a valid row.
QLineEdit *Dlg_Kalibrierung::box(int row) const {
    return row >= 1 && row <= Zeilen ? m_boxen[row]->edit() : nullptr;
}

KalibBox *Dlg_Kalibrierung::kalibBox(int row) const {
    return row >= 1 && row <= Zeilen ? m_boxen[row] : nullptr;
}

bool Dlg_Kalibrierung::berechnet(int row) const {
    return row >= 1 && row <= Zeilen && m_berechnet[row];
}

void Dlg_Kalibrierung::Form_Load(int dateiStatus) {
    // Kept for btnOK_Click. The member starts at 1, so a dialog that was never loaded refuses to
    // transfer.
    m_dateiStatus = dateiStatus;
    for (int row = 1; row <= Zeilen; ++row)
        box(row)->setText(QString::number(KonsFakDaten.KonsFak_Tab(row)));
    SentuneState &st = m_main->state();
    setWindowTitle(QStringLiteral("Konsfak ") + st.sSerial);
    // Cleared again in done, so the flag covers the time from loading to closing.
    st.bIsKalibDlg = true;
    // Without a measurement display there is nothing to compute from, which leaves only the
    // transfer and cancel buttons.
    if (!st.bIsMessDlg) {
        btnKons->hide();
        btnFak->hide();
        btnMess->hide();
    } else {
        btnMess->show();
    }
}

void Dlg_Kalibrierung::platziere() {
    const QWidget *main = m_main;
    // The frame width includes the window borders, and x() also counts from the frame, so the
    // dialog starts where the main window ends.
    move(main->x() + main->frameGeometry().width(), main->y());
}

void Dlg_Kalibrierung::zeigeMessung() {
    btnMess->show();
}

void Dlg_Kalibrierung::nachMessung(const KalibMessung &m) {
    // Both raw values have to be below 600 for the zero step; 599 and 600 already lead to the
    // factor branch.
    if (m.lRohDC1E < 600 && m.lRohDC2E < 600) {
        btnKons->show();
        btnFak->hide();
        return;
    }
    btnKons->hide();
    // The factor step is offered when the microvolt value or the first DC value lies in one of its
    // windows. One hit is enough, and the remaining windows are then not evaluated.
    bool fenster = imMikroFenster(m.dMessMikE);
    for (int r = 0; r < 3; ++r)
        fenster = fenster || imReferenzfenster(r, m.dMessDC1E);
    if (fenster)
        btnFak->show();
}

void Dlg_Kalibrierung::setzeBerechnet(const KalibAenderungen &a) {
    // The keys are table rows and must lie in 1 to 30, since box returns null for others. Boxes
    // without an entry keep their text and colour.
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        box(it.key())->setText(QString::number(it.value()));
        box(it.key())->setStyleSheet(QLatin1String(kGruen));
        m_berechnet[it.key()] = true;
    }
}

void Dlg_Kalibrierung::btnKons_Click() {
    setzeBerechnet(Nullpunkt(m_main->state().messung));
    // The focus moves before the button is hidden; otherwise Qt would pass it on to the next
    // widget in the tab order.
    btnMess->setFocus();
    btnKons->hide();
}

void Dlg_Kalibrierung::btnFak_Click() {
    // The factors are computed against the numbers in the boxes, not those in the table. A zero
    // point just computed or typed therefore counts before it has been transferred.
    setzeBerechnet(
        Faktor(m_main->state().messung, [this](int row) { return vb::Val(box(row)->text()); }));
    btnMess->setFocus();
    btnFak->hide();
}

bool Dlg_Kalibrierung::btnOK_Click() {
    const SentuneState &st = m_main->state();
    if (!geladenFuerSensor()) {
        meldeFehler(QStringLiteral("Die Kalibrierungsdatei des Funksensors ") + st.sSerial +
                        QStringLiteral("\r\nwurde nicht gelesen.\r\n\r\n"
                                       "Die Werte werden nicht übertragen."),
                    QStringLiteral("Fehlermeldung"));
        return false;
    }
    // All rows are converted into this buffer before the first one is stored. If row 30 fails, the
    // table still holds its old values throughout.
    qint32 werte[Zeilen + 1] = {};
    for (int row = 1; row <= Zeilen; ++row) {
        if (!vb::toCLng(vb::Val(box(row)->text()), &werte[row])) {
            box(row)->setFocus();
            meldeFehler(QStringLiteral("Der Wert '") + box(row)->text() +
                            QStringLiteral("' ist zu groß für die Kalibrierungstabelle.\r\n\r\n"
                                           "Die Werte werden nicht übertragen."),
                        QStringLiteral("Fehlermeldung"));
            return false;
        }
    }
    // From here on the table holds the new numbers, even if writing the file then fails. The
    // dialog stays open in either case, so the transfer can be repeated.
    for (int row = 1; row <= Zeilen; ++row)
        KonsFakDaten.KonsFak_Tab.setze(row, werte[row]);
    const qint32 serial = st.serialNumber();
    platform::Schreibfehler fehler;
    if (!Schreibe_KonsFak(serial, st.sKonsfakPfad, false, &fehler)) {
        meldeFehler(fehler.meldung(), QStringLiteral("Dateifehler"));
        return false;
    }
    return true;
}

void Dlg_Kalibrierung::btnMess_Click() {
    // The constants have to be stored before the next measurement is started; a refused or failed
    // transfer stops here with its message already shown.
    if (!btnOK_Click())
        return;
    // Both offers belong to the previous measurement. nachMessung brings back the fitting one when
    // the new result arrives.
    btnFak->hide();
    btnKons->hide();
    // After the display was closed the file is written and nothing more.
    if (MessDisplay *d = m_main->messDisplay())
        d->btnNewMess_Click();
}

void Dlg_Kalibrierung::done(int r) {
    QDialog::done(r);
    // The closing steps run once even if done is called again. deleteLater waits for the event
    // loop, so a handler still running on this dialog can finish; it also means the dialog must be
    // created with new.
    if (m_entladen)
        return;
    m_entladen = true;
    m_main->state().bIsKalibDlg = false;
    deleteLater();
}
