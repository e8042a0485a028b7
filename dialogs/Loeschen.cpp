/*
 * Deletes received values within a range of days, after asking for the range and a confirmation.
 * Zeige_DeleteValues sets one of two flags in LoeschDialog and shows Dlg_DeleteValues until both
 * are clear; the dialog takes its caption, its question and the choice of database from them and
 * clears them when it is done. The range lives in the same global, so the next dialog starts with
 * the dates last taken by the delete button. Init_DelDatum has to run first, as dDelBis is a null
 * date until then.
 */
#include "dialogs/Loeschen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialogs/Datumsfeld.h"
#include "platform/Clock.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Loeschen.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"

LoeschState LoeschDialog;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTitel = QStringLiteral("Corvane");

std::function<void(Dlg_DeleteValues &)> g_runner;

void busy(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

}  // namespace

void LoeschState::reset() {
    *this = LoeschState();
    // The assignment has already put dDelVon back to its fixed start; only the end depends on the
    // clock. Any day in 2025 gives 31 December 2024.
    dDelBis = QDate(platform::today().year() - 1, 12, 31);
}

void Init_DelDatum() {
    LoeschDialog.reset();
}

// ---------------------------------------------------------------------------

Dlg_DeleteValues::Dlg_DeleteValues(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Dlg_DeleteValues"));

    m_frame = new QGroupBox(QStringLiteral("Datumsgrenzen"), this);
    m_frame->setObjectName(QStringLiteral("frmDateSize"));
    auto *raster = new QGridLayout(m_frame);
    const char *felder[] = {"Von", "Bis"};
    // Addresses of the members, so that the loop can create both fields and still store them in
    // m_start and m_end.
    Datumsfeld **picker[] = {&m_start, &m_end};
    const char *namen[] = {"dtpStart", "dtpEnd"};
    for (int i = 0; i < 2; ++i) {
        const QString feld = QString::fromUtf8(felder[i]);
        m_lbl[i] = new QLabel(feld + QStringLiteral(" :"), m_frame);
        m_lbl[i]->setObjectName(QStringLiteral("lblDate_%1").arg(i));
        *picker[i] = new Datumsfeld(feld, Datumsfeld::Uebernahme::BeimLesen, m_frame);
        (*picker[i])->setObjectName(QLatin1String(namen[i]));
        raster->addWidget(m_lbl[i], i, 0);
        raster->addWidget(*picker[i], i, 1);
    }

    m_delete = Util_Knopf(this, QStringLiteral("Löschen"), QStringLiteral("btnDelete"));
    m_cancel = Util_Knopf(this, QStringLiteral("Abbrechen"), QStringLiteral("btnCancel"));
    QHBoxLayout *knoepfe = Util_Knopfzeile({m_delete, m_cancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(knoepfe);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_delete, &QPushButton::clicked, this, &Dlg_DeleteValues::btnDelete_Click);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_DeleteValues::btnCancel_Click);

    Form_Load();
}

void Dlg_DeleteValues::Form_Load() {
    setWindowTitle(LoeschDialog.bDelMesswerte ? QStringLiteral("Lösche alte Messwerte")
                                              : QStringLiteral("Lösche alte Sensorwerte"));
    m_start->setDate(LoeschDialog.dDelVon);
    m_end->setDate(LoeschDialog.dDelBis);
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored; reloading then would overwrite dates the user has typed.
void Dlg_DeleteValues::showEvent(QShowEvent *event) {
    if (!event->spontaneous())
        Form_Load();
    QDialog::showEvent(event);
}

void Dlg_DeleteValues::btnCancel_Click() {
    reject();
}

// The flags have to be clear by the time the dialog returns: Zeige_DeleteValues tests them next
// and would otherwise open a new dialog.
void Dlg_DeleteValues::reject() {
    LoeschDialog.bDelSensorwerte = false;
    LoeschDialog.bDelMesswerte = false;
    QDialog::reject();
}

void Dlg_DeleteValues::btnDelete_Click() {
    // A field without a date keeps the dialog open; nothing is stored.
    const auto lies = [](Datumsfeld *feld, QDate *datum) {
        if (feld->lies(datum))
            return true;
        feld->eingabe()->setFocus();
        feld->eingabe()->selectAll();
        return false;
    };
    // Read into locals first: when the end field fails, the start already read has not reached
    // LoeschDialog. The test stops at the first failing field, so the focus goes to that one.
    QDate von;
    QDate bis;
    if (!lies(m_start, &von) || !lies(m_end, &bis))
        return;
    LoeschDialog.dDelVon = von;
    LoeschDialog.dDelBis = bis;
    // A reversed entry is accepted: 31 December to 1 January of the same year becomes 1 January to
    // 31 December, so the question and Loesche_Werte get an ordered range.
    if (LoeschDialog.dDelVon > LoeschDialog.dDelBis)
        std::swap(LoeschDialog.dDelVon, LoeschDialog.dDelBis);
    // Takes the dialog off the screen before the question appears. Hiding ends the event loop of
    // exec(), but exec() returns only after this method has, so the caller sees the flags as they
    // are left below.
    hide();

    // The short date with its four-digit year: a start of 1900 must not read as 2000.
    const auto datum = [](const QDate &d) { return Datum_Allgemein(Wandzeit(d, QTime(0, 0))); };
    // The question names the database and the range after any swap. Its second button, No, is the
    // default, so pressing Enter alone deletes nothing.
    const QString frage = QStringLiteral("Sind Sie sicher, daß Sie die Messwerte") + kCrLf +
                          (LoeschDialog.bDelSensorwerte ? QStringLiteral("aus der Sensor-Datenbank")
                                                        : QStringLiteral("aus der KKS-Datenbank")) +
                          kCrLf + QStringLiteral("vom ") + datum(LoeschDialog.dDelVon) +
                          QStringLiteral(" bis zum ") + datum(LoeschDialog.dDelBis) + kCrLf +
                          QStringLiteral("endgültig löschen wollen ?");
    using namespace platform;
    // No ends the command: nothing deleted, nothing more said.
    if (ui().msgBox(frage, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, kTitel) == ID_YES) {
        busy(true);
        QString fehler;
        const bool ok = Loesche_Werte(LoeschDialog.bDelSensorwerte, LoeschDialog.dDelVon,
                                      LoeschDialog.dDelBis, &fehler);
        busy(false);
        if (ok)
            ui().msgBox(QStringLiteral("Nach dem Löschen der Messwerte") + kCrLf +
                            QStringLiteral("sollten Sie die Datenbank komprimieren!"),
                        MB_OK | MB_ICONINFORMATION, kTitel);
        else
            ui().msgBox(QStringLiteral("Die Messwerte konnten nicht gelöscht werden:") + kCrLf +
                            fehler,
                        MB_OK | MB_ICONEXCLAMATION, kTitel);
    }

    // Reached after Yes, No and a failed deletion alike, so each of them ends the command instead
    // of bringing the dialog back.
    LoeschDialog.bDelSensorwerte = false;
    LoeschDialog.bDelMesswerte = false;
    accept();
}

void setDeleteValuesDialogRunner(std::function<void(Dlg_DeleteValues &)> runner) {
    g_runner = std::move(runner);
}

void Zeige_DeleteValues(bool sensorwerte) {
    LoeschDialog.bDelSensorwerte = sensorwerte;
    LoeschDialog.bDelMesswerte = !sensorwerte;
    MainServices *s = mainServices();
    QWidget *haupt = s ? s->window() : nullptr;
    while (LoeschDialog.bDelSensorwerte || LoeschDialog.bDelMesswerte) {
        Dlg_DeleteValues dlg(haupt);
        if (haupt) {
            const QRect g = haupt->geometry();
            // A main window at (100, 50) with a size of 1200 x 900 puts the dialog at (500, 350).
            dlg.move(g.left() + g.width() / 3, g.top() + g.height() / 3);
        }
        if (g_runner)
            g_runner(dlg);
        else
            dlg.exec();
    }
    // Runs after a cancel too, since the loop does not report whether values were deleted.
    if (s)
        s->refreshData();
}
