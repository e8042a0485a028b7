#include "decoding/LogImport.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

namespace {

std::function<void(Dlg_ReadLogFile &)> g_runner;

const QString kTitelVerwaltung = QStringLiteral("Datenbankverwaltung");

// One line of the log without its line end.
QString liesZeile(QFile &f) {
    QByteArray b = f.readLine();
    while (b.endsWith('\n') || b.endsWith('\r'))
        b.chop(1);
    return QString::fromLatin1(b);
}

// The header fields and the PDU of a log line: the PDU is the text after the
// last comma; without a comma it is the whole line.
void teileZeile(const QString &zeile, QString *kopf, QString *pdu) {
    // The PDU is the last field (hex holds no comma), whatever number of
    // fields the modem's header had.
    const int letztes = zeile.lastIndexOf(QLatin1Char(','));
    if (letztes < 0) {
        kopf->clear();
        *pdu = zeile;
        return;
    }
    *pdu = zeile.mid(letztes + 1);
    // Date and time stand before the fields, separated by blanks.
    const QString vorn = zeile.left(letztes);
    *kopf = vorn.mid(vorn.lastIndexOf(QLatin1Char(' ')) + 1);
}

void sanduhr(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

void zeitgeberAn() {
    if (MainServices *s = mainServices())
        s->setTimerEnabled(true);
}

enum class Platz {
    Da,
    Voll,
    Schreibfehler
};

// Waits until the receive queue has room: the main loop takes one record per
// tick while pending events run.
Platz warteAufPlatz() {
    if (GSM_RcvQueueCount() < SMS_QUEUE_CAPACITY)
        return Platz::Schreibfehler;
    zeitgeberAn();
    for (int runde = 0; runde < kLogImportWarteRunden; ++runde) {
        platform::pumpEvents();
        if (GSM_RcvQueueCount() < SMS_QUEUE_CAPACITY)
            return Platz::Da;
        platform::sleepMs(kLogImportWartePauseMs);
    }
    return GSM_RcvQueueCount() < SMS_QUEUE_CAPACITY ? Platz::Da : Platz::Voll;
}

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
    m_ok->setFocus();
}

void Dlg_ReadLogFile::btnOk_Click() {
    m_userPath = m_txt->text();
    accept();
}

void Dlg_ReadLogFile::reject() {
    m_userPath.clear();
    QDialog::reject();
}

void setReadLogFileDialogRunner(std::function<void(Dlg_ReadLogFile &)> runner) {
    g_runner = std::move(runner);
}

QString Get_LogFile() {
    const QString filter = QStringLiteral("Text-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
    for (;;) {
        const QString name =
            platform::ui().openFile(QStringLiteral("Logdatei lesen"), filter, sAppPath);
        if (name.isEmpty())
            return QString();
        if (QFileInfo(name).isFile())
            return name;
        platform::ui().msgBox(name + QStringLiteral(" nicht gefunden!"),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Corvane"));
    }
}

void ReadLogFile() {
    MainServices *s = mainServices();
    QString sUserPath;
    {
        Dlg_ReadLogFile dlg(s ? s->window() : nullptr);
        dlg.txtPath()->setText(sAppPath + QStringLiteral("SMS Receive.txt"));
        if (g_runner)
            g_runner(dlg);
        else
            dlg.exec();
        sUserPath = dlg.sUserPath();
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
    if (MainServices *d = mainServices())
        d->refreshData();
}

void Dekodiere_LogDatei(const QString &sLogDatei) {
    QFile f(sLogDatei);
    if (!f.open(QIODevice::ReadOnly))
        return;

    platform::Progress &w = platform::progress();
    w.setText(QStringLiteral("Messwerte in Datenbank einordnen ..."));
    sanduhr(true);
    w.setRange(0, int(f.size() / 10));
    w.setValue(0);
    w.show();
    platform::pumpEvents();

    qint64 zeilen = 0;
    qint64 zeichen = 0;
    qint64 nichtGelesen = 0;
    Platz grund = Platz::Da;
    while (!f.atEnd()) {
        const QString zeile = liesZeile(f);
        zeichen += zeile.size();
        ++zeilen;

        QString kopf, pdu;
        teileZeile(zeile, &kopf, &pdu);
        PduDecodeResult r = GSM_DecodePdu(kopf, pdu, true);
        while (r == PduDecodeResult::NotQueued) {
            grund = warteAufPlatz();
            if (grund != Platz::Da)
                break;
            r = GSM_DecodePdu(kopf, pdu, true);
        }
        if (grund != Platz::Da) {
            // This line and every line after it.
            nichtGelesen = 1;
            while (!f.atEnd()) {
                f.readLine();
                ++nichtGelesen;
            }
            break;
        }

        if (zeilen % 9 == 0) {
            w.setValue(int(zeichen / 10));
            platform::pumpEvents();
        }
    }

    zeitgeberAn();
    w.hide();
    sanduhr(false);
    f.close();

    if (nichtGelesen > 0) {
        const QString warum =
            grund == Platz::Voll
                ? QStringLiteral("Die Empfangswarteschlange ist voll")
                : QStringLiteral("Die Empfangswarteschlange konnte nicht gespeichert werden");
        platform::ui().msgBox(
            warum + QStringLiteral(
                        ": ab Zeile %1 wurden %2 Zeilen der Logdatei\r\n%3\r\nnicht eingelesen.")
                        .arg(zeilen)
                        .arg(nichtGelesen)
                        .arg(sLogDatei),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelVerwaltung);
    }
}
