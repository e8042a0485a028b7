/*
 * Builds a modal dialog of fixed size from four group boxes and a button row, and moves the option
 * values between the public variables and the controls. Form_Load copies the variables into the
 * controls and has to run before the dialog is shown, since OK reads each control back, filled or
 * not. Until OK the edits live in the controls alone, so Cancel has nothing to undo. OK copies
 * them to the variables, stores the folder and the service centre, passes the centre to the driver
 * and closes.
 */
#include "mainwindow/DlgOptionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gsm/GsmDriver.h"
#include "gsm/ServiceCenter.h"
#include "mainwindow/Settings.h"
#include "platform/ScreenMetrics.h"
#include "platform/UserSettings.h"
#include "platform/ui/SettingsMessage.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Utils.h"

namespace mainwindow {

namespace {

// Twips are 1/1440 inch, so at 96 dpi (15 twips to a pixel) the dialog measures 364 x 343 pixels.
constexpr int kWidthTwips = 5460;
constexpr int kHeightTwips = 5145;

// The text is decoded as UTF-8 because captions such as "Duplikate löschen" hold umlauts in a
// plain char string. The parent owns the box.
QCheckBox *checkBox(QWidget *parent, const char *text, const QString &name) {
    auto *c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

Dlg_Optionen::Dlg_Optionen(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Dlg_Optionen"));
    setWindowTitle(QStringLiteral("Optionen"));
    setModal(true);

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    // Stretch 1 against 0 gives the spare width to the table frame; the start frame keeps the
    // width its captions need.
    top->addWidget(buildTableFrame(), 1);
    top->addWidget(buildStartFrame(), 0);
    rows->addLayout(top);
    rows->addWidget(buildFolderFrame());
    rows->addWidget(buildGsmFrame());
    // Takes up the spare height, so the frames stay together at the top and the buttons sit at the
    // bottom edge.
    rows->addStretch(1);

    m_ok = Util_Knopf(this, QStringLiteral("OK"), QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = Util_Knopf(this, QStringLiteral("Abbrechen"), QStringLiteral("btnCancel"));
    rows->addLayout(Util_Knopfzeile({m_ok, m_cancel}));
    connect(m_ok, &QPushButton::clicked, this, &Dlg_Optionen::btnOk_Click);
    // Cancel and the close box: nothing is written, bIsChangedAnyOptions stays off.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(platform::twipsToPixels(kWidthTwips), platform::twipsToPixels(kHeightTwips));
}

QGroupBox *Dlg_Optionen::buildTableFrame() {
    auto *f = new QGroupBox(QStringLiteral("Tabelle"), this);
    f->setObjectName(QStringLiteral("frmOpt_0"));
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(4, 2, 2, 4);
    // The order fixes the meaning of each index: Form_Load and btnOk_Click use 0 for rounding, 1
    // for the on/off colours and 2 for alternating rows. Reordering the captions means changing
    // both.
    const char *texts[3] = {"Messwerte runden", "Ein/Aus farbig kennzeichnen",
                            "Zeilen abwechselnd farbig"};
    for (int i = 0; i < 3; ++i) {
        m_chkTable[i] = checkBox(f, texts[i], QStringLiteral("chkTable_%1").arg(i));
        l->addWidget(m_chkTable[i]);
    }
    m_frame[0] = f;
    return f;
}

QGroupBox *Dlg_Optionen::buildStartFrame() {
    auto *f = new QGroupBox(QStringLiteral("Programmstart"), this);
    f->setObjectName(QStringLiteral("frmOpt_1"));
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(4, 2, 4, 4);
    m_clrDup = checkBox(f, "Duplikate löschen", QStringLiteral("chkStartClrDup"));
    m_modem = checkBox(f, "Modem aktivieren", QStringLiteral("chkStartModemActiv"));
    l->addWidget(m_clrDup);
    l->addWidget(m_modem);
    l->addStretch(1);
    m_frame[1] = f;
    return f;
}

QGroupBox *Dlg_Optionen::buildFolderFrame() {
    auto *f = new QGroupBox(QStringLiteral("Verzeichnisse "), this);
    f->setObjectName(QStringLiteral("frmOpt_2"));
    auto *l = new QGridLayout(f);
    l->setContentsMargins(6, 2, 6, 4);
    l->setVerticalSpacing(2);
    const char *labels[2] = {"Datenbank:", "Konstanten + Faktoren:"};
    // Each folder takes two grid rows: the label in row 2i across both columns, the field and its
    // button in row 2i + 1. For i = 1 these are rows 2 and 3.
    for (int i = 0; i < 2; ++i) {
        l->addWidget(new QLabel(QString::fromUtf8(labels[i]), f), 2 * i, 0, 1, 2);
        m_txtDir[i] = new QLineEdit(f);
        m_txtDir[i]->setObjectName(QStringLiteral("txtDir_%1").arg(i));
        m_btnDir[i] = new QToolButton(f);
        m_btnDir[i]->setObjectName(QStringLiteral("btnDir_%1").arg(i));
        m_btnDir[i]->setText(QStringLiteral("..."));
        l->addWidget(m_txtDir[i], 2 * i + 1, 0);
        l->addWidget(m_btnDir[i], 2 * i + 1, 1);
        // The index is captured by value, as the loop variable is gone by the time a button is
        // clicked.
        connect(m_btnDir[i], &QToolButton::clicked, this, [this, i] { btnDir_Click(i); });
    }
    m_frame[2] = f;
    return f;
}

QGroupBox *Dlg_Optionen::buildGsmFrame() {
    auto *f = new QGroupBox(QStringLiteral("GSM"), this);
    f->setObjectName(QStringLiteral("frmOpt_3"));
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(6, 2, 6, 4);
    l->setSpacing(2);
    l->addWidget(new QLabel(QStringLiteral("Service-Center:"), f));
    m_cboSMSC = new QComboBox(f);
    m_cboSMSC->setObjectName(QStringLiteral("cboSMSC"));
    m_cboSMSC->setEditable(true);
    // A typed text is taken as it stands; it never becomes an entry.
    m_cboSMSC->setInsertPolicy(QComboBox::NoInsert);
    l->addWidget(m_cboSMSC);
    m_frame[3] = f;
    return f;
}

void Dlg_Optionen::Form_Load() {
    m_chkTable[0]->setChecked(bTabRounded);
    m_chkTable[1]->setChecked(bTabOnOffColor);
    m_chkTable[2]->setChecked(bTabAlternate);
    m_modem->setChecked(bChkStartModemActiv);
    m_clrDup->setChecked(bChkStartClrDup);
    m_txtDir[0]->setText(sDBDir);
    m_txtDir[1]->setText(sKonsfakDir);
    // Cleared on each load, so that a dialog used again and then cancelled does not still report
    // the earlier OK.
    bIsChangedAnyOptions = false;
    fillServiceCenters();
}

void Dlg_Optionen::fillServiceCenters() {
    // Emptied first, or a second Form_Load would start from the previous list and its added entry.
    m_cboSMSC->clear();
    for (const QString &entry : gsm::ServiceCenterListe())
        Util_SelectOrAddItem(m_cboSMSC, entry);
    Util_SelectOrAddItem(m_cboSMSC, GSM_ReadSMSCSetting());
    // The fallback when no entry matches below; it also overrides whatever selection the filling
    // left behind.
    m_cboSMSC->setCurrentIndex(0);
    const QString current = GSM_GetSMSC();
    // Numbers are compared, not entry texts. The loop has no break, so the last match wins: with
    // the same number at 3 and 7, entry 7 ends up selected.
    for (int i = 0; i < m_cboSMSC->count(); ++i) {
        if (gsm::ServiceCenterNummer(m_cboSMSC->itemText(i)) == current)
            m_cboSMSC->setCurrentIndex(i);
    }
}

// Changes just the text field; sDBDir and sKonsfakDir follow in btnOk_Click. An index other than 0
// or 1 opens nothing and merely moves the focus.
void Dlg_Optionen::btnDir_Click(int index) {
    if (index == 0) {
        const QString file = Util_FileOpenDialog(
            QStringLiteral("Corvane Datenbank suchen"),
            QStringLiteral("Corvane Datenbanken (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*"),
            m_txtDir[0]->text());
        if (!file.isEmpty())
            m_txtDir[0]->setText(file);
    } else if (index == 1) {
        const QString folder = Util_BrowseFolder(
            QStringLiteral("Wählen Sie den aktuellen Ordner für die KonsFak-Dateien."));
        // Cancel comes back as blanks; an empty result keeps the text as well.
        if (!folder.isEmpty() && !folder.startsWith(QLatin1Char(' ')))
            m_txtDir[1]->setText(folder);
    }
    // Also after a cancelled selection, so that Enter then confirms the dialog.
    m_ok->setFocus();
}

// Copies all controls back before anything is stored. The database path is not among the stored
// values; the caller gets it through sDBDir alone.
void Dlg_Optionen::btnOk_Click() {
    bTabRounded = m_chkTable[0]->isChecked();
    bTabOnOffColor = m_chkTable[1]->isChecked();
    bTabAlternate = m_chkTable[2]->isChecked();
    bGraOptimize = false;
    bGraCursor = false;
    bChkStartModemActiv = m_modem->isChecked();
    bChkStartClrDup = m_clrDup->isChecked();
    sDBDir = m_txtDir[0]->text();
    sKonsfakDir = m_txtDir[1]->text();
    // currentText covers a chosen entry and a typed text alike; both are reduced to the number in
    // the same way as in fillServiceCenters.
    const QString number = gsm::ServiceCenterNummer(m_cboSMSC->currentText());
    // Both in one write of the store (the modem driver reads the centre
    // from the running program's, which is Corvane's own).
    platform::Schreibfehler fehler;
    const bool saved = platform::SaveSettings(
        {{kStoreApp, QStringLiteral("Folders"), QStringLiteral("Konsfak"), sKonsfakDir},
         {QCoreApplication::applicationName(), QString::fromLatin1(GSM_SETTINGS_SECTION),
          QString::fromLatin1(GSM_KEY_SMSC), number}},
        &fehler);
    // A failed write is reported but does not stop the OK: the driver still gets the number and
    // the caller still sees the new values, so they hold for the running program.
    if (!saved)
        platform::reportSettingsNotSaved(platform::userSettingsFile(kStoreApp), fehler);
    GSM_SetSMSC(number);
    // Set before accept, because the caller evaluates it once the dialog has closed. It means
    // "closed with OK", even if no value differs.
    bIsChangedAnyOptions = true;
    accept();
}

}  // namespace mainwindow
