#pragma once
// Stands for the window thread's timers while long work runs on a thread of
// its own: every few milliseconds a statement on a connection, on the thread
// that made the object, as the main tick reads dbMain while the work runs
// on its own connection. The window thread runs it while it lets its events
// run (platform::imHintergrund).
//
//   testsupport::Fenstertakt takt(dbMain());
//   Loesche_DoppelteSensorwerte(...);
//   EXPECT_GT(takt.laeufe(), 0);
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "sitedb/Datenbank.h"

namespace testsupport {

class Fenstertakt {
public:
    explicit Fenstertakt(QSqlDatabase db, int ms = 2) {
        m_takt.setInterval(ms);
        QObject::connect(&m_takt, &QTimer::timeout, [this, db] {
            QSqlQuery q(db);
            if (SqlAusfuehren(q, QStringLiteral("SELECT COUNT(*) FROM Eigentuemer")) && q.next())
                ++m_laeufe;
        });
        m_takt.start();
    }
    Fenstertakt(const Fenstertakt &) = delete;
    Fenstertakt &operator=(const Fenstertakt &) = delete;

    // Statements that ran so far.
    int laeufe() const { return m_laeufe; }

private:
    QTimer m_takt;
    int m_laeufe = 0;
};

}  // namespace testsupport
