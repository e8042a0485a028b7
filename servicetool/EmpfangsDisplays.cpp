/*
 * Shows a running DCF77 or GSM reception test in a small fixed-size window and tidies up the main
 * window's state when that window closes. Decoded results arrive through zeige(), which only
 * displays them. The buttons, Escape and the cross in the title bar all lead to done(), which runs
 * Form_Unload() before QDialog::done(). A flag lets done() take effect only once, so a display
 * object serves a single test. Both classes write straight into the main window's state, so that
 * window has to outlive them.
 */
#include "servicetool/EmpfangsDisplays.h"
#include "servicetool/PlatzHalten.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "servicetool/SentuneMain.h"

namespace {

// The cross in the title bar is a regular way out: QDialog turns it into reject() and so into
// done(), which ends the test.
const Qt::WindowFlags kWerkzeug =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
const QColor kSchwarz(0, 0, 0);
const QColor kRot(255, 0, 0);
const QColor kGruen(0, 128, 0);

void fett(QWidget *w) {
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// The size has to be final before the move, because the centre is taken from it. With an owner
// centred on (500, 400) and a dialog of 260 x 160, rect().center() is (129, 79) and the dialog
// goes to (371, 321). Without an owner the position is left alone.
void mitte(QDialog *d, QWidget *owner) {
    d->adjustSize();
    if (owner)
        d->move(owner->geometry().center() - d->rect().center());
}

}  // namespace

DCFDisplay::DCFDisplay(SentuneMain *parentForm)
    : QDialog(parentForm, kWerkzeug), m_main(parentForm) {
    setObjectName(QStringLiteral("DCFDisplay"));
    setWindowTitle(QStringLiteral("DCF-Kontrolle"));
    buildUi();
    mitte(this, parentForm);
}

void DCFDisplay::buildUi() {
    auto *top = new QVBoxLayout(this);
    txtStatus = new QLabel(QStringLiteral("Empfangsversuch"), this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setAlignment(Qt::AlignCenter);
    fett(txtStatus);
    top->addWidget(txtStatus);

    auto *grid = new QGridLayout;
    // Builds one caption and value row. The caption's object name is counted from the row, so rows
    // 0 and 1 give Label1 and Label2; the signal row below continues by hand with Label3.
    auto feld = [this, grid](int row, const QString &caption, const char *name,
                             const QString &tip) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setToolTip(tip);
        t->setAlignment(Qt::AlignCenter);
        fett(t);
        grid->addWidget(l, row, 0);
        grid->addWidget(t, row, 1);
        return t;
    };
    txtDate = feld(0, QStringLiteral("Datum :"), "txtDate", QStringLiteral("DCF-Datum"));
    txtTime = feld(1, QStringLiteral("Uhrzeit :"), "txtTime", QStringLiteral("DCF-Uhrzeit"));
    auto *signal = new QLabel(QStringLiteral("Signal :"), this);
    signal->setObjectName(QStringLiteral("Label3"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setToolTip(QStringLiteral("Empfangsqualität"));
    ProgressBar1->setRange(0, 4);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    grid->addWidget(signal, 2, 0);
    grid->addWidget(ProgressBar1, 2, 1);
    top->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    btnSync = new QPushButton(QStringLiteral("Synchronisieren"), this);
    btnSync->setObjectName(QStringLiteral("btnSync"));
    btnSync->setToolTip(QStringLiteral("Vantrel synchronisieren"));
    btnSync->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Empfangsversuch abbrechen"));
    for (QPushButton *b : {btnSync, btnCancel}) {
        // QDialog would otherwise make one of the two the default button, and a stray Enter could
        // set the sensor clock or end the test.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(btnSync, &QPushButton::clicked, this, &DCFDisplay::btnSync_Click);
    connect(btnCancel, &QPushButton::clicked, this, &DCFDisplay::btnCancel_Click);
    top->addLayout(buttons);
    setzeFarbe(kRot);
    txtDate->setText(QStringLiteral("00.00.00"));
    txtTime->setText(QStringLiteral("00:00:00"));
    txtStatus->setText(QStringLiteral("Status: Empfangen"));
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

// A QLabel paints its text with WindowText, a QLineEdit with Text. Setting both roles lets one
// loop serve the two kinds of widget.
void DCFDisplay::setzeFarbe(const QColor &farbe) {
    for (QWidget *w : std::initializer_list<QWidget *>{txtStatus, txtDate, txtTime}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, farbe);
        p.setColor(QPalette::Text, farbe);
        w->setPalette(p);
    }
}

// Synchronising is possible only after a line with status "3"; a later "0" or "4" locks the button
// again. Another status clears the text but leaves colour and button as the previous line set
// them.
void DCFDisplay::zeige(const DcfZeile &zeile) {
    txtTime->setText(zeile.zeit);
    txtDate->setText(zeile.datum);
    switch (zeile.status.unicode()) {
    case u'0':
        setzeFarbe(kSchwarz);
        btnSync->setEnabled(false);
        txtStatus->setText(QStringLiteral("Empfangsversuch ..."));
        break;
    case u'4':
        btnSync->setEnabled(false);
        setzeFarbe(kRot);
        txtStatus->setText(QStringLiteral("Empfang abgebrochen !"));
        break;
    case u'3':
        setzeFarbe(kGruen);
        btnSync->setEnabled(true);
        txtStatus->setText(QStringLiteral("Empfang erfolgreich !"));
        break;
    default: txtStatus->clear(); break;
    }
    ProgressBar1->setValue(zeile.qualitaet);
}

// The flags get fixed values, so a second run leaves the state as it is and only sends "Z" again.
void DCFDisplay::Form_Unload() {
    SentuneState &st = m_main->state();
    m_main->link().sendSingle(QByteArrayLiteral("Z"));
    st.bIsDCFDlg = false;
    st.bWaitMUS = true;
    st.bSendMUS = true;
}

void DCFDisplay::done(int r) {
    if (m_entladen)
        return;
    // Set before the closing routine runs, so that a nested call of done() returns at once instead
    // of ending the test twice.
    m_entladen = true;
    Form_Unload();
    QDialog::done(r);
}

void DCFDisplay::btnSync_Click() {
    // The sync command has to go out first, since done() sends the "Z" that ends the test.
    m_main->link().sendSingle(QByteArrayLiteral("DJDS"));
    done(QDialog::Accepted);
}

void DCFDisplay::btnCancel_Click() {
    // The closing routine runs here and once more as the window goes.
    Form_Unload();
    done(QDialog::Rejected);
}

FunkDisplay::FunkDisplay(SentuneMain *parentForm)
    : QDialog(parentForm, kWerkzeug), m_main(parentForm) {
    setObjectName(QStringLiteral("FunkDisplay"));
    setWindowTitle(QStringLiteral("Funk-Kontrolle"));
    auto *top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Initialisiere Modem ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(240);
    top->addWidget(Label1);
    auto *row = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Signal :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, kFunkSignalMax);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    // A layout leaves hidden widgets out of its size hint unless their size policy keeps the
    // space. The window is fixed to that hint while both are hidden, yet zeige() shows them later,
    // so this call comes before hide() and setFixedSize().
    servicetool::platzHalten({Label2, ProgressBar1});
    Label2->hide();
    ProgressBar1->hide();
    row->addWidget(Label2);
    row->addWidget(ProgressBar1, 1);
    top->addLayout(row);
    setFixedSize(sizeHint());
    mitte(this, parentForm);
}

// The label is the only place where the state text is kept; Dekodiere_Funk() needs the text shown
// now to append the network name.
QString FunkDisplay::zustandText() const {
    return Label1->text();
}

// An empty optional means "unchanged", so the old text or bar value stays. The bar appears with
// the first signal value and is not hidden again.
void FunkDisplay::zeige(const FunkErgebnis &e) {
    if (e.label1)
        Label1->setText(*e.label1);
    if (e.signal) {
        ProgressBar1->show();
        Label2->show();
        ProgressBar1->setValue(*e.signal);
    }
}

// Unlike the DCF display, this one sends nothing itself; it clears its flag first and then hands
// the ending over to the main window.
void FunkDisplay::Form_Unload() {
    m_main->state().bIsFunkDlg = false;
    m_main->startZFolge();
}

void FunkDisplay::done(int r) {
    if (m_entladen)
        return;
    m_entladen = true;
    Form_Unload();
    QDialog::done(r);
}
