/*
 * Commits one transaction after another on a thread and SQLite connection of its own, so a test
 * can work on the same file meanwhile. The constructor starts the thread, the loop publishes its
 * counts through atomics, and the destructor sets the stop flag and joins.
 */
#include "testsupport/TaktSchreiber.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

#include <algorithm>

#include "sitedb/Schema.h"

namespace testsupport {

TaktSchreiber::TaktSchreiber(const QString &path, int taktMs, Schritt schritt)
    : m_path(path), m_taktMs(taktMs), m_schritt(std::move(schritt)) {
    m_faden = std::thread([this] { laufe(); });
}

// The flag is looked at only between rounds, so this waits for a running transaction and the pause
// after it.
TaktSchreiber::~TaktSchreiber() {
    m_stop = true;
    m_faden.join();
}

void TaktSchreiber::laufe() {
    const QString name = QStringLiteral("TaktSchreiber%1").arg(reinterpret_cast<quintptr>(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(m_path);
        if (db.open() && schema::configureConnection(db, false)) {
            QSqlQuery q(db);
            for (int n = 0; !m_stop; ++n) {
                QElapsedTimer uhr;
                uhr.start();
                const bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE")) && m_schritt(q, n) &&
                                q.exec(QStringLiteral("COMMIT"));
                if (ok) {
                    ++m_commits;
                } else {
                    ++m_fehler;
                    q.exec(QStringLiteral("ROLLBACK"));
                }
                // Failed rounds count too, with their wait for the lock and the rollback.
                m_laengste = std::max(m_laengste.load(), static_cast<int>(uhr.elapsed()));
                QThread::msleep(static_cast<unsigned long>(m_taktMs));
            }
            q.finish();
        } else {
            // The thread ends after this: fehler() stays 1 and commits() 0.
            ++m_fehler;
        }
        db.close();
    }
    // Qt wants no connection object or query left when the name is removed, hence the block above.
    QSqlDatabase::removeDatabase(name);
}

}  // namespace testsupport
