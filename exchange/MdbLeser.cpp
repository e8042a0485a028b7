#include "exchange/MdbLeser.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include "exchange/ExchangeLog.h"
#include "platform/Waiter.h"

namespace exchange {

namespace {

// The last line of the program's warnings, for the message (the file's
// fault is named anyway; this tells where the library stumbled).
QString letzteZeile(const QByteArray &fehlerausgabe) {
    const QList<QByteArray> zeilen = fehlerausgabe.trimmed().split('\n');
    return QString::fromUtf8(zeilen.isEmpty() ? QByteArray() : zeilen.last().trimmed()).left(200);
}

// What the program's exit status says (see mdbread/main.cpp).
QString grund(int status, const QString &tabelle, const QByteArray &fehlerausgabe) {
    switch (status) {
    case 2:
        return QStringLiteral("Die Datei ist keine lesbare Access-Datenbank.");
    case 3:
        return QStringLiteral("Die Tabelle %1 fehlt.").arg(tabelle);
    case 4:
        return QStringLiteral("Der Tabelle %1 fehlt die Spalte %2.")
            .arg(tabelle, letzteZeile(fehlerausgabe).left(64));
    case 6:
        return QStringLiteral("Die Tabelle %1 ist unvollständig; die Datei ist vermutlich "
                              "beschädigt.")
            .arg(tabelle);
    default:
        return QStringLiteral("Das Leseprogramm hat mit dem Fehler %1 geendet.").arg(status);
    }
}

// The rows of one table of a file of `groesse` bytes take at most this much
// output: a row takes a few bytes in the file at least, and its text on
// standard output at most some times that (a Null field, which takes no
// byte, is written as "\N").
qint64 hoechsteAusgabe(qint64 groesse) {
    return 16 * std::max<qint64>(groesse, 0) + 1024 * 1024;
}

// Keeps the last kFehlerausgabe bytes of what is appended.
class Ende {
public:
    void anhaengen(const QByteArray &neu) {
        m_text += neu;
        if (m_text.size() > 2 * MdbLeser::kFehlerausgabe)
            m_text.remove(0, m_text.size() - MdbLeser::kFehlerausgabe);
    }
    QByteArray text() const { return m_text.right(MdbLeser::kFehlerausgabe); }

private:
    QByteArray m_text;
};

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
    const qint64 grenze = hoechsteAusgabe(QFileInfo(m_datei).size());
    QByteArray ausgabe;
    Ende warnungen;
    QElapsedTimer still, gesamt;
    still.start();
    gesamt.start();
    // Stops the program and says why; the warnings go to the log.
    const auto abbrechen = [&](const QString &warum) {
        p.kill();
        p.waitForFinished();
        warnungen.anhaengen(p.readAllStandardError());
        qCWarning(lcExchange) << "mdbread stopped on" << m_datei << tabelle << warum
                              << "last warning:" << letzteZeile(warnungen.text());
        *fehler = warum;
        const QString zuletzt = letzteZeile(warnungen.text());
        if (!zuletzt.isEmpty())
            *fehler += QStringLiteral("\r\nLetzte Meldung des Leseprogramms: %1").arg(zuletzt);
        return false;
    };
    // Both streams are read as they come: a program whose warnings filled
    // their pipe would stop writing rows, and neither grows without bound.
    // The events run below may take the program's end in already; from then
    // on waitForFinished() returns false at once, so the state is asked too.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        warnungen.anhaengen(p.readAllStandardError());
        const QByteArray neu = p.readAllStandardOutput();
        if (!neu.isEmpty()) {
            ausgabe += neu;
            still.restart();
        }
        if (ausgabe.size() > grenze)
            return abbrechen(QStringLiteral("Das Leseprogramm liefert mehr Zeilen der Tabelle %1, "
                                            "als die Datei fassen kann; die Datei ist vermutlich "
                                            "beschädigt.")
                                 .arg(tabelle));
        if (still.elapsed() > m_wartezeit)
            return abbrechen(QStringLiteral("Das Leseprogramm antwortet nicht mehr: es hat %1 s "
                                            "lang keine Zeile der Tabelle %2 geliefert; die Datei "
                                            "ist vermutlich beschädigt.")
                                 .arg(m_wartezeit / 1000.0, 0, 'g', 3)
                                 .arg(tabelle));
        if (gesamt.elapsed() > m_gesamtzeit)
            return abbrechen(QStringLiteral("Das Leseprogramm ist mit der Tabelle %1 nach %2 s "
                                            "nicht fertig und wurde beendet; die Datei ist "
                                            "vermutlich beschädigt.")
                                 .arg(tabelle)
                                 .arg(m_gesamtzeit / 1000));
        platform::pumpEvents();
    }
    ausgabe += p.readAllStandardOutput();
    warnungen.anhaengen(p.readAllStandardError());
    if (p.exitStatus() == QProcess::CrashExit) {
        qCWarning(lcExchange) << "mdbread crashed on" << m_datei << tabelle
                              << "last warning:" << letzteZeile(warnungen.text());
        *fehler = QStringLiteral("Das Leseprogramm ist beim Lesen der Tabelle %1 abgestürzt; "
                                 "die Datei ist vermutlich beschädigt.")
                      .arg(tabelle);
        return false;
    }
    if (p.exitCode() != 0) {
        qCWarning(lcExchange) << "mdbread refused" << m_datei << tabelle << p.exitCode();
        *fehler = grund(p.exitCode(), tabelle, warnungen.text());
        return false;
    }
    if (ausgabe.size() > grenze) {
        *fehler = QStringLiteral("Das Leseprogramm liefert mehr Zeilen der Tabelle %1, als die "
                                 "Datei fassen kann; die Datei ist vermutlich beschädigt.")
                      .arg(tabelle);
        return false;
    }
    return Lies_Mdbausgabe(ausgabe, int(spalten.size()), zeilen, fehler);
}

}  // namespace exchange
