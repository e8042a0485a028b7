/*
 * Remembers by path which failures were told, and counts the living Dateimeldung objects so that
 * the code showing a message can ask what kind it is.
 */
#include "platform/Schreibmeldung.h"

#include <QCoreApplication>
#include <QSet>

#include "platform/ui/Ui.h"

namespace platform {

namespace {

QSet<QString> g_gemeldet;
// A count, not a flag: when an inner Dateimeldung ends, an outer one still holds.
int g_dateimeldungen = 0;

}  // namespace

bool ersteMeldung(const QString &pfad) {
    if (g_gemeldet.contains(pfad))
        return false;
    // Marked before the message is shown, so a failure of the same file meanwhile stays silent.
    g_gemeldet.insert(pfad);
    return true;
}

void wiederGeschrieben(const QString &pfad) {
    g_gemeldet.remove(pfad);
}

void meldeHintergrundfehler(const Schreibfehler &fehler, const QString &folge) {
    if (!ersteMeldung(fehler.pfad))
        return;
    QString text = fehler.meldung();
    if (!folge.isEmpty())
        text += QStringLiteral("\r\n\r\n") + folge;
    // Must live until notice() has returned.
    const Dateimeldung meldung;
    ui().notice(text, MB_OK | MB_ICONEXCLAMATION, QCoreApplication::applicationName());
}

void vergissGemeldete() {
    g_gemeldet.clear();
}

Dateimeldung::Dateimeldung() {
    ++g_dateimeldungen;
}

Dateimeldung::~Dateimeldung() {
    --g_dateimeldungen;
}

bool dateimeldungLaeuft() {
    return g_dateimeldungen > 0;
}

}  // namespace platform
