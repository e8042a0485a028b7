/*
 * Lets the user pick one of four serial ports and a modem type, both held in public fields. The
 * caller sets those fields before showing the dialog, each program-triggered show copies them into
 * the controls, and "OK" copies the controls back before it accepts. Cancelling goes straight to
 * reject, so the fields keep the caller's values and the next show discards the abandoned choice.
 */
#include "dialogs/DlgComPort.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/WidgetUtils.h"
#include "sitedb/Utils.h"

namespace {

// The number travels as item data, so entries are found by typ and not by position; reordering the
// table changes only the display.
struct ModemEintrag {
    const char *name;
    int typ;
};

// The modem types in list order, with the number each entry carries.
const ModemEintrag kModemTypen[] = {
    {"Falcom A1", 1},   {"Falcom A2", 2}, {"Tango", 3}, {"Option Globetrotter GPRS", 4},
    {"Option UMTS", 5},
};

}  // namespace

Dlg_ComPort::Dlg_ComPort(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Modemeinstellungen"));

    auto *frame = new QGroupBox(QStringLiteral("Schnittstelle"), this);
    auto *frameLayout = new QHBoxLayout(frame);
    // Button index i stands for port i + 1; Form_Load and btnOK_Click rely on this offset.
    for (int i = 0; i < 4; ++i) {
        m_option[i] = new QRadioButton(QStringLiteral("Com %1").arg(i + 1), frame);
        m_option[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        frameLayout->addWidget(m_option[i]);
    }

    auto *typLabel = new QLabel(QStringLiteral("Typ :"), this);
    m_cboModemTyp = new QComboBox(this);
    m_cboModemTyp->setObjectName(QStringLiteral("cboModemTyp"));
    m_cboModemTyp->setEditable(false);
    auto *typLayout = new QHBoxLayout;
    typLayout->addWidget(typLabel);
    typLayout->addWidget(m_cboModemTyp, 1);

    m_btnOK = Util_Knopf(this, QStringLiteral("OK"), QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = Util_Knopf(this, QStringLiteral("Abbrechen"), QStringLiteral("btnCancel"));
    QHBoxLayout *buttons = Util_Knopfzeile({m_btnOK, m_btnCancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(typLayout);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOK, &QPushButton::clicked, this, &Dlg_ComPort::btnOK_Click);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Needs the buttons and the list built above. It loads the field defaults; values the caller
    // sets afterwards reach the controls through showEvent.
    Form_Load();
}

void Dlg_ComPort::Form_Load() {
    if (ComPort >= 1 && ComPort <= 4) {
        m_option[ComPort - 1]->setChecked(true);
    } else {
        // No port button matches: none is selected, "OK" then gives port 1.
        for (auto *b : m_option)
            b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
    }

    // Emptied first because this runs at every show; otherwise the five types would pile up.
    m_cboModemTyp->clear();
    for (const auto &e : kModemTypen)
        m_cboModemTyp->addItem(QString::fromUtf8(e.name), e.typ);
    // Type 3 is found at index 2, "Tango". A number missing from the table, such as 9, gives -1
    // and falls back to the first entry, so "OK" would then return 1.
    int index = m_cboModemTyp->findData(int(iModemTypNew));
    m_cboModemTyp->setCurrentIndex(index >= 0 ? index : 0);
}

void Dlg_ComPort::showEvent(QShowEvent *event) {
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Reloading then would throw away what the user has just picked.
    if (!event->spontaneous())
        Form_Load();
    QDialog::showEvent(event);
}

void Dlg_ComPort::btnOK_Click() {
    if (m_option[1]->isChecked())
        ComPort = 2;
    else if (m_option[2]->isChecked())
        ComPort = 3;
    else if (m_option[3]->isChecked())
        ComPort = 4;
    else
        ComPort = 1;
    iModemTypNew = qint16(m_cboModemTyp->currentData().toInt());
    // Comes after both fields are set, so a caller reacting to acceptance reads the new values.
    accept();
}
