/*
 * Merges two measurement series from the main window and runs the dialog that picks the second
 * one. Kombiniere_Messreihen puts the first series into KombinierDialog before it builds
 * Dlg_Combine, since the constructor and Fill_Liste read it from there. The dialog answers through
 * the same global: bCombineAktiv keeps the display loop going, and an empty sMessreihe2 means
 * cancelled. Once a second series is chosen, Schreibe_Kombination writes the merge and the grid
 * combo is refilled.
 */
#include "dialogs/Kombinieren.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include "dialogs/Listen.h"
#include "platform/Waiter.h"
#include "platform/ui/WidgetUtils.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Selection.h"
#include "sitedb/Kombinieren.h"
#include "sitedb/MainServices.h"

KombinierState KombinierDialog;

void KombinierState::reset() {
    *this = KombinierState();
}

namespace {

std::function<void(Dlg_Combine &)> g_runner;

void busy(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

}  // namespace

// ---------------------------------------------------------------------------

Dlg_Combine::Dlg_Combine(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Dlg_Combine"));
    setWindowTitle(QStringLiteral("Messreihen zusammenführen"));

    m_lbl[0] = new QLabel(QStringLiteral("Aktuelle Messreihe :"), this);
    m_lbl[0]->setObjectName(QStringLiteral("lblCombine_0"));
    m_txt = new QLineEdit(this);
    m_txt->setObjectName(QStringLiteral("txtMessreihe1"));
    m_txt->setReadOnly(true);
    m_lbl[1] = new QLabel(QStringLiteral("Zusammenführen mit Messreihe :"), this);
    m_lbl[1]->setObjectName(QStringLiteral("lblCombine_1"));
    m_cbo = new QComboBox(this);
    m_cbo->setObjectName(QStringLiteral("cboMessreihe2"));
    m_cbo->setEditable(false);
    m_cbo->setMinimumContentsLength(30);

    m_ok = Util_Knopf(this, QStringLiteral("OK"), QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = Util_Knopf(this, QStringLiteral("Abbrechen"), QStringLiteral("btnCancel"));
    QHBoxLayout *knoepfe = Util_Knopfzeile({m_ok, m_cancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lbl[0]);
    layout->addWidget(m_txt);
    layout->addWidget(m_lbl[1]);
    layout->addWidget(m_cbo);
    layout->addLayout(knoepfe);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &Dlg_Combine::accept);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_Combine::reject);

    m_txt->setText(KombinierDialog.sMessreihe1);
    // Starts out as cancelled: unless accept() stores a text, the caller finds sMessreihe2 empty
    // and merges nothing.
    KombinierDialog.sMessreihe2.clear();
    KombinierDialog.bCombineAktiv = true;
}

Dlg_Combine::~Dlg_Combine() {
    KombinierDialog.bCombineAktiv = false;
}

int Dlg_Combine::Fill_Liste(qint32 soId) {
    QComboBox alle;
    // Fill_Messreihen also refills cboGrid, so this scratch combo gets its texts and IDs in the
    // same way, ready to be filtered.
    Fill_Messreihen(soId, &alle);
    m_cbo->clear();
    // Entry 0 is skipped, just as the command accepts only index 1 and up. The match is by text:
    // with A as the first series, entry 0 followed by A, B and C leaves B and C, so the result is
    // 2.
    for (int i = 1; i < alle.count(); ++i)
        if (alle.itemText(i) != KombinierDialog.sMessreihe1)
            m_cbo->addItem(alle.itemText(i), alle.itemData(i));
    if (m_cbo->count() > 0)
        m_cbo->setCurrentIndex(0);
    return m_cbo->count();
}

void Dlg_Combine::accept() {
    KombinierDialog.bCombineAktiv = false;
    KombinierDialog.sMessreihe2 = m_cbo->currentText();
    KombinierDialog.lMessreihe2ID = m_cbo->currentData().toInt();
    QDialog::accept();
}

void Dlg_Combine::reject() {
    // lMessreihe2ID keeps its old value here, so a cancel shows in the text, not in the ID.
    KombinierDialog.sMessreihe2.clear();
    QDialog::reject();
}

// QDialog's accept() and reject() both end here, so closing the dialog through either one stops
// the loop in Kombiniere_Messreihen.
void Dlg_Combine::done(int r) {
    QDialog::done(r);
    KombinierDialog.bCombineAktiv = false;
}

void setCombineDialogRunner(std::function<void(Dlg_Combine &)> runner) {
    g_runner = std::move(runner);
}

// ---------------------------------------------------------------------------

bool Kombiniere_Messreihen() {
    MainServices *s = mainServices();
    QComboBox *cboGrid = s ? s->cboGrid() : nullptr;
    if (!cboGrid || cboGrid->currentIndex() < 1)
        return true;
    KombinierDialog.sMessreihe1 = cboGrid->currentText();
    KombinierDialog.lMessreihe1ID = cboGrid->currentData().toInt();
    QWidget *haupt = s->window();

    {
        Dlg_Combine dlg(haupt);
        Util_PlatziereDialog(&dlg, haupt, DialogLage::Fuenftel);
        // Returning here destroys dlg, and its destructor clears the flag that the constructor
        // set.
        if (dlg.Fill_Liste(auswahl().SObjektID) == 0)
            return true;
        // The constructor has set the flag, so the dialog is shown at least once; if a runner
        // returns without closing it, it is shown again.
        while (KombinierDialog.bCombineAktiv) {
            if (g_runner)
                g_runner(dlg);
            else
                dlg.exec();
        }
        dlg.hide();
    }
    if (haupt)
        haupt->activateWindow();
    if (KombinierDialog.sMessreihe2.isEmpty())
        return true;

    busy(true);
    if (haupt)
        haupt->repaint();
    platform::pumpEvents();
    qint32 neu = 0;
    const bool ok = Schreibe_Kombination(KombinierDialog.lMessreihe1ID,
                                         KombinierDialog.lMessreihe2ID, auswahl().SObjektID, &neu);
    busy(false);
    if (!ok)
        return false;

    // Reached only after a successful write; a failure leaves the combo's entries and selection
    // alone. The refill drops the old selection, so the new series is looked up by its ID.
    Fill_Messreihen(auswahl().SObjektID, cboGrid);
    const int index = cboGrid->findData(neu);
    if (index >= 0)
        cboGrid->setCurrentIndex(index);
    return true;
}
