#pragma once
// The zones and moments the tests of the outbox's claims run at. The claims
// are kept in UTC: one written or compared in local time is an hour or two
// off outside UTC, and across a clock change an hour of local time is none
// or two. Each moment is given in UTC, with its text as the outbox keeps it
// worked out by hand.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <string>

#include "testsupport/ScopedZeitzone.h"

namespace testsupport {

struct Zeitfall {
    const char *zone;
    QDate tag;
    QTime zeit;  // UTC
    const char *utc;
};

inline const Zeitfall kZeitfaelle[] = {
    {"UTC", QDate(2024, 3, 31), QTime(0, 30), "2024-03-31 00:30:00"},
    // 01:30 winter time; an hour later it is 03:30 summer time.
    {"Europe/Berlin", QDate(2024, 3, 31), QTime(0, 30), "2024-03-31 00:30:00"},
    // 10:00 summer time; 14 days before it was winter time.
    {"Europe/Berlin", QDate(2024, 4, 5), QTime(8, 0), "2024-04-05 08:00:00"},
    // 02:30 summer time; an hour later it is 02:30 winter time.
    {"Europe/Berlin", QDate(2024, 10, 27), QTime(0, 30), "2024-10-27 00:30:00"},
};

// While it lives, the process runs in the zone of its case (TZ set for
// real); jetzt() is its moment in local time, as the program's clock gives
// it.
class ImZeitfall {
public:
    explicit ImZeitfall(const Zeitfall &f) : m_fall(f), m_zone(f.zone) {}
    ImZeitfall(const ImZeitfall &) = delete;
    ImZeitfall &operator=(const ImZeitfall &) = delete;

    QDateTime jetzt() const { return QDateTime(m_fall.tag, m_fall.zeit, Qt::UTC).toLocalTime(); }
    // The moment `sekunden` after it, as the outbox keeps it.
    QString utcNach(qint64 sekunden) const {
        return QDateTime(m_fall.tag, m_fall.zeit, Qt::UTC)
            .addSecs(sekunden)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    QString utc() const { return QLatin1String(m_fall.utc); }
    std::string name() const { return std::string(m_fall.zone) + " " + m_fall.utc + " UTC"; }

private:
    const Zeitfall &m_fall;
    ScopedZeitzone m_zone;
};

}  // namespace testsupport
