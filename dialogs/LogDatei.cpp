/*
 * Lets the user name an SMS receive log and, after a confirmation, has it read in again.
 * ReadLogFile presets the path, shows Dlg_ReadLogFile once and takes the answer from
 * gewaehlterPfad(), where an empty string covers both cancelling and a blank field. The dialog
 * only collects the path; the question, Dekodiere_LogDatei and the refresh of the main window
 * follow after it is destroyed.
 */
#include "dialogs/LogDatei.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "decoding/LogImport.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

namespace {

// Gets the dialog with the path already preset. There is no repeat loop, so a runner that returns
// without pressing OK leaves the path empty and nothing is read.
std::function<void(Dlg_ReadLogFile &)> g_runner;

const QString kTitelVerwaltung = QStringLiteral("Datenbankverwaltung");

}  // namespace

// ---------------------------------------------------------------------------

Dlg_ReadLogFile::Dlg_ReadLogFile(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Dlg_ReadLogFile"));
    setWindowTitle(QStringLiteral("Logdatei einlesen"));

    m_lbl = new QLabel(QStringLiteral("Datei :"), this);
    m_lbl->setObjectName(QStringLiteral("lblPath"));
    m_txt = new QLineEdit(this);
    m_txt->setObjectName(QStringLiteral("txtPath"));
    m_txt->setMinimumWidth(360);
    m_pfad = new QPushButton(QStringLiteral("..."), this);
    m_pfad->setObjectName(QStringLiteral("btnPfad"));
    m_pfad->setMaximumWidth(32);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setDefault(true);

    auto *zeile = new QHBoxLayout;
    zeile->addWidget(m_lbl);
    zeile->addWidget(m_txt, 1);
    zeile->addWidget(m_pfad);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_ok);
    knoepfe->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(zeile);
    layout->addLayout(knoepfe);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pfad, &QPushButton::clicked, this, &Dlg_ReadLogFile::btnPfad_Click);
    connect(m_ok, &QPushButton::clicked, this, &Dlg_ReadLogFile::btnOk_Click);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_ReadLogFile::reject);
}

void Dlg_ReadLogFile::btnPfad_Click() {
    const QString pfad = Get_LogFile();
    if (!pfad.isEmpty())
        m_txt->setText(pfad);
    // Runs even when the file choice gave nothing. With the focus on OK, an auto-default button,
    // Enter confirms instead of pressing the default Abbrechen.
    m_ok->setFocus();
}

void Dlg_ReadLogFile::btnOk_Click() {
    m_pfadGewaehlt = m_txt->text();
    accept();
}

void Dlg_ReadLogFile::reject() {
    // Drops a path stored by an earlier OK on the same dialog object.
    m_pfadGewaehlt.clear();
    QDialog::reject();
}

void setReadLogFileDialogRunner(std::function<void(Dlg_ReadLogFile &)> runner) {
    g_runner = std::move(runner);
}

void ReadLogFile() {
    MainServices *s = mainServices();
    QString sUserPath;
    {
        Dlg_ReadLogFile dlg(s ? s->window() : nullptr);
        // The name is appended directly, so sAppPath has to end with a separator: D:/Station/
        // gives D:/Station/SMS Receive.txt.
        dlg.txtPath()->setText(Programm.sAppPath + QStringLiteral("SMS Receive.txt"));
        if (g_runner)
            g_runner(dlg);
        else
            dlg.exec();
        sUserPath = dlg.gewaehlterPfad();
    }
    if (sUserPath.isEmpty())
        return;
    const int antwort = platform::ui().msgBox(
        QStringLiteral("Soll die Logdatei: ") + sUserPath +
            QStringLiteral("\r\njetzt eingelesen werden ?"),
        platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONQUESTION, kTitelVerwaltung);
    if (antwort != platform::ID_YES)
        return;
    Dekodiere_LogDatei(sUserPath);
    platform::pumpEvents();
    // Asked for afresh, because the import and the pumped events have run since s was fetched;
    // null just skips the refresh.
    if (MainServices *d = mainServices())
        d->refreshData();
}
