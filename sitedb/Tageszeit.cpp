/*
 * Turns times of day into the text form the database stores, counted in seconds from midnight of
 * day zero, and reads stored values of several forms back as QTime.
 */
#include "sitedb/Tageszeit.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QDateTime &tagNull() {
    // UTC has no clock changes, so adding seconds moves the date-time by exactly that much.
    static const QDateTime t(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return t;
}

}  // namespace

QString Tageszeit_Speicherform(const QTime &zeit) {
    return Tageszeit_Speicherform(qint64(zeit.hour()) * 3600 + qint64(zeit.minute()) * 60);
}

QString Tageszeit_Speicherform(qint64 sekunden) {
    return tagNull().addSecs(sekunden).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QTime> Tageszeit_Lesen(const QVariant &gespeichert) {
    if (gespeichert.isNull())
        return std::nullopt;
    if (gespeichert.metaType().id() == QMetaType::QDateTime)
        return gespeichert.toDateTime().time();
    if (gespeichert.metaType().id() == QMetaType::QTime)
        return gespeichert.toTime();
    static const QRegularExpression re(QStringLiteral(
        "^(?:(\\d{4}-\\d{2}-\\d{2})[ T])?(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?$"));
    const auto m = re.match(gespeichert.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digit counts: "1899-02-30 08:15" matches it and is refused here
    // for its date.
    if (!m.captured(1).isEmpty() &&
        !QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")).isValid())
        return std::nullopt;
    const QTime t(m.captured(2).toInt(), m.captured(3).toInt(),
                  m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
    // Likewise "25:00" matches the pattern but is no time of day.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString Tageszeit_Text(const QVariant &gespeichert) {
    const auto t = Tageszeit_Lesen(gespeichert);
    return t ? t->toString(QStringLiteral("HH:mm")) : QString();
}
