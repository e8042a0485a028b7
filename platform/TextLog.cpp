/*
 * Appends log lines and reports a failing file once, using the set of told paths shared with
 * Schreibmeldung: a failure marks the path, a successful append clears it.
 */
#include "platform/TextLog.h"

#include <QLoggingCategory>

#include "platform/Dateischreiber.h"
#include "platform/Schreibmeldung.h"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcLog, "corvane.platform.log")

LogFailureHandler g_handler;

QByteArray latin1(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
    return out;
}

void reportFailure(const QString &path, const QString &reason) {
    if (!ersteMeldung(path))
        return;
    const Dateimeldung meldung;
    if (g_handler)
        g_handler(path, reason);
    else
        qCWarning(lcLog) << "cannot append to" << path << ":" << reason;
}

}  // namespace

bool appendLogLine(const QString &path, const QString &line) {
    Schreibfehler fehler;
    if (!haengeAn(path, latin1(line) + "\r\n", false, &fehler)) {
        reportFailure(path, fehler.grund);
        return false;
    }
    wiederGeschrieben(path);
    return true;
}

void setLogFailureHandler(LogFailureHandler handler) {
    g_handler = std::move(handler);
    // Empties the whole shared set, so files told through meldeHintergrundfehler() can be told
    // again as well.
    vergissGemeldete();
}

}  // namespace platform
