#include "platform/TextLog.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSet>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcLog, "corvane.platform.log")

LogFailureHandler g_handler;
QSet<QString> g_reported;

QByteArray latin1(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
    return out;
}

void reportFailure(const QString &path, const QString &reason) {
    if (g_reported.contains(path))
        return;
    g_reported.insert(path);
    if (g_handler)
        g_handler(path, reason);
    else
        qCWarning(lcLog) << "cannot append to" << path << ":" << reason;
}

}  // namespace

bool appendLogLine(const QString &path, const QString &line) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportFailure(path, file.errorString());
        return false;
    }
    const QByteArray bytes = latin1(line) + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reportFailure(path, file.errorString());
        return false;
    }
    g_reported.remove(path);
    return true;
}

void setLogFailureHandler(LogFailureHandler handler) {
    g_handler = std::move(handler);
    g_reported.clear();
}

}  // namespace platform
