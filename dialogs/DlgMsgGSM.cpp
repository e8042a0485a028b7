#include "dialogs/DlgMsgGSM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "gsm/Weiterleitung.h"
#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Utils.h"

namespace {

const QString kTitel = QStringLiteral("Handymitteilungen organisieren");

int g_shown = 0;

// All serials of the site database, ascending, as texts of at least four digits.
void fillSerialsFromDatabase(QComboBox *list) {
    list->clear();
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("dbMain"), false);
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    // A failure is logged by the helper; the list then stays empty.
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Serial FROM Sensoren ORDER BY Serial")))
        return;
    while (q.next())
        list->addItem(vb::Format(q.value(0).toDouble(), QStringLiteral("0000")));
}

// The serial a list text stands for, as it is written to the file.
qint64 serialZahl(const QString &text) {
    const double v = vb::Fix(Weiterleitung_SerialWert(text));
    if (!std::isfinite(v) || std::fabs(v) > 9e15)
        return 0;
    return qint64(v);
}

}  // namespace

Dlg_MsgGSM::Dlg_MsgGSM(QWidget *parent, SerialFiller fillSerials)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_fillSerials(fillSerials ? std::move(fillSerials) : SerialFiller(fillSerialsFromDatabase)) {
    setWindowTitle(kTitel);

    auto *frame = new QGroupBox(QStringLiteral("Verteilung"), this);
    auto *grid = new QGridLayout(frame);
    const char *headings[3] = {"Vantrel", "Ziel Handy-Nummer", "Status"};
    for (int c = 0; c < 3; ++c) {
        m_lblMsgGSM[c] = new QLabel(QString::fromUtf8(headings[c]), frame);
        m_lblMsgGSM[c]->setObjectName(QStringLiteral("lblMsgGSM_%1").arg(c));
        grid->addWidget(m_lblMsgGSM[c], 0, c);
    }
    for (int i = 0; i < kRows; ++i) {
        m_cboSensor[i] = new QComboBox(frame);
        m_cboSensor[i]->setObjectName(QStringLiteral("cboSensor_%1").arg(i));
        m_cboSensor[i]->setEditable(false);
        m_cboSensor[i]->setMinimumContentsLength(6);
        m_cboGSM[i] = new QComboBox(frame);
        m_cboGSM[i]->setObjectName(QStringLiteral("cboGSM_%1").arg(i));
        m_cboGSM[i]->setEditable(true);
        m_cboGSM[i]->setInsertPolicy(QComboBox::NoInsert);
        m_cboGSM[i]->setMinimumContentsLength(16);
        m_chkActiv[i] = new QCheckBox(QStringLiteral("Aktiv"), frame);
        m_chkActiv[i]->setObjectName(QStringLiteral("chkActiv_%1").arg(i));
        grid->addWidget(m_cboSensor[i], i + 1, 0);
        grid->addWidget(m_cboGSM[i], i + 1, 1);
        grid->addWidget(m_chkActiv[i], i + 1, 2);
    }

    m_btnOK = Util_Knopf(this, QStringLiteral("OK"), QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = Util_Knopf(this, QStringLiteral("Abbrechen"), QStringLiteral("btnCancel"));
    QHBoxLayout *buttons = Util_Knopfzeile({m_btnOK, m_btnCancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOK, &QPushButton::clicked, this, &Dlg_MsgGSM::btnOK_Click);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

Dlg_MsgGSM::~Dlg_MsgGSM() {
    if (m_counted)
        --g_shown;
}

bool Dlg_MsgGSM::isShown() {
    return g_shown > 0;
}

void Dlg_MsgGSM::Form_Load() {
    for (int i = 0; i < kRows; ++i) {
        m_cboSensor[i]->clear();
        m_cboGSM[i]->clear();
        m_cboSensor[i]->addItem(QString());
        m_cboGSM[i]->addItem(QString());
        m_chkActiv[i]->setChecked(false);
    }

    // Row 0 holds only the serials; rows 1 to 4 keep their empty entry first.
    m_fillSerials(m_cboSensor[0]);
    QStringList serials;
    for (int k = 0; k < m_cboSensor[0]->count(); ++k)
        serials << m_cboSensor[0]->itemText(k);
    for (int i = 1; i < kRows; ++i)
        m_cboSensor[i]->addItems(serials);

    for (int i = 0; i < kRows; ++i) {
        const WeiterleitungZeile z = Weiterleitung_Lesen(i + 1);

        // A stored serial that names no sensor shows as no selection.
        int index = -1;
        if (!z.sSerial.isEmpty()) {
            const QString text =
                vb::Format(Weiterleitung_SerialWert(z.sSerial), QStringLiteral("0000"));
            index = m_cboSensor[i]->findText(text, Qt::MatchExactly);
        }
        m_cboSensor[i]->setCurrentIndex(index);

        if (!z.sNummer.isEmpty()) {
            QString nummer = z.sNummer;
            if (nummer.startsWith(QLatin1Char('#')))
                nummer.remove(0, 1);
            // An inactive row without a number ("#") keeps the empty entry.
            if (!nummer.isEmpty())
                m_cboGSM[i]->addItem(nummer);
            m_cboGSM[i]->setCurrentIndex(m_cboGSM[i]->findText(nummer, Qt::MatchExactly));
        }

        m_chkActiv[i]->setChecked(z.aktiv());
    }
}

void Dlg_MsgGSM::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        Form_Load();
        if (!m_counted) {
            m_counted = true;
            ++g_shown;
        }
    }
    QDialog::showEvent(event);
}

void Dlg_MsgGSM::hideEvent(QHideEvent *event) {
    if (!event->spontaneous() && m_counted) {
        m_counted = false;
        --g_shown;
    }
    QDialog::hideEvent(event);
}

void Dlg_MsgGSM::btnOK_Click() {
    // A number goes into modem commands and SMS headers later: refuse
    // anything but digits (blanks and a leading "+" allowed) before writing.
    for (int i = 0; i < kRows; ++i) {
        const QString nummer = m_cboGSM[i]->currentText();
        if (!Weiterleitung_NummerGueltig(nummer)) {
            platform::ui().msgBox(
                QStringLiteral("Die Handy-Nummer \"%1\" in Zeile %2 ist ungültig.\n"
                               "Eine Handy-Nummer darf nur aus Ziffern bestehen "
                               "(Leerzeichen und ein führendes \"+\" sind erlaubt).")
                    .arg(nummer)
                    .arg(i + 1),
                platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitel);
            m_cboGSM[i]->setFocus();
            return;
        }
    }

    // All rows in one write: the file keeps the old table or takes the new
    // one, never a sensor paired with another row's number.
    std::vector<WeiterleitungEintrag> zeilen;
    for (int i = 0; i < kRows; ++i) {
        QString nummer = m_cboGSM[i]->currentText();
        if (!m_chkActiv[i]->isChecked())
            nummer.prepend(QLatin1Char('#'));
        zeilen.push_back({i + 1, serialZahl(m_cboSensor[i]->currentText()), nummer});
    }
    platform::Schreibfehler fehler;
    if (!Weiterleitung_Schreiben(zeilen, &fehler)) {
        // The table lives in the file alone: the dialog stays with what was
        // typed, so that it can be saved once the file can be written.
        platform::ui().msgBox(
            fehler.vorhanden()
                ? fehler.meldung() +
                      QStringLiteral("\r\n\r\nDie Weiterleitungstabelle ist nicht gespeichert.")
                : QStringLiteral("Die Weiterleitungstabelle konnte nicht in %1 gespeichert werden.")
                      .arg(QDir::toNativeSeparators(Weiterleitung_Datei())),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitel);
        return;
    }
    accept();
}
