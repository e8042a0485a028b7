#include "exchange/MdbLeser.h"

#include <QElapsedTimer>
#include <QProcess>

#include "exchange/ExchangeLog.h"
#include "platform/Waiter.h"

namespace exchange {

namespace {

// What the program's exit status says (see mdbread/main.cpp).
QString grund(int status, const QString &tabelle, const QString &stderrText) {
    switch (status) {
    case 2:
        return QStringLiteral("Die Datei ist keine lesbare Access-Datenbank.");
    case 3:
        return QStringLiteral("Die Tabelle %1 fehlt.").arg(tabelle);
    case 4:
        return QStringLiteral("Der Tabelle %1 fehlt die Spalte %2.")
            .arg(tabelle, stderrText.trimmed().left(64));
    case 6:
        return QStringLiteral("Die Tabelle %1 ist unvollständig; die Datei ist vermutlich "
                              "beschädigt.")
            .arg(tabelle);
    default:
        return QStringLiteral("Das Leseprogramm hat mit dem Fehler %1 geendet.").arg(status);
    }
}

}  // namespace

MdbLeser::MdbLeser(const QString &datei, const QString &programm)
    : m_datei(datei), m_programm(programm) {}

bool MdbLeser::lesen(const QString &tabelle, const QStringList &spalten, Fremdzeilen *zeilen,
                     QString *fehler) {
    zeilen->clear();
    QProcess p;
    p.setProgram(m_programm);
    p.setArguments(QStringList{m_datei, tabelle} + spalten);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted()) {
        *fehler = QStringLiteral("Das Leseprogramm %1 kann nicht gestartet werden: %2")
                      .arg(m_programm, p.errorString());
        return false;
    }
    QByteArray ausgabe;
    QElapsedTimer still;
    still.start();
    // The events run below may take the program's end in already; from then
    // on waitForFinished() returns false at once, so the state is asked too.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        const QByteArray neu = p.readAllStandardOutput();
        if (!neu.isEmpty()) {
            ausgabe += neu;
            still.restart();
        } else if (still.elapsed() > m_wartezeit) {
            p.kill();
            p.waitForFinished();
            *fehler = QStringLiteral("Das Leseprogramm antwortet nicht mehr.");
            return false;
        }
        platform::pumpEvents();
    }
    ausgabe += p.readAllStandardOutput();
    if (p.exitStatus() == QProcess::CrashExit) {
        qCWarning(lcExchange) << "mdbread crashed on" << m_datei << tabelle;
        *fehler = QStringLiteral("Das Leseprogramm ist beim Lesen der Tabelle %1 abgestürzt; "
                                 "die Datei ist vermutlich beschädigt.")
                      .arg(tabelle);
        return false;
    }
    if (p.exitCode() != 0) {
        qCWarning(lcExchange) << "mdbread refused" << m_datei << tabelle << p.exitCode();
        *fehler = grund(p.exitCode(), tabelle, QString::fromUtf8(p.readAllStandardError()));
        return false;
    }
    return Lies_Mdbausgabe(ausgabe, int(spalten.size()), zeilen, fehler);
}

}  // namespace exchange
