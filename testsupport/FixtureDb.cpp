/*
 * Builds a throwaway SQLite site database for a test and lets the test move, rename, replace,
 * copy, fill or damage it. The constructor creates the file, opens it as dbMain through connect
 * and climbs to the start version with upgradeTo; insert and count then work on that same
 * connection. m_path names the current file, and members that reopen it with Oeffne_Datenbank
 * point Programm.sDBPath at it first. Commits may still sit in the -wal file beside the database,
 * so the members that carry the file elsewhere checkpoint the log before they copy or rename.
 */
#include "testsupport/FixtureDb.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/Schema.h"

FixtureDb::FixtureDb(const QString &startVersion, Mode mode) {
    // Saved before the first early return, because the destructor puts it back even when
    // construction stops halfway.
    m_altPfad = Programm.sDBPath;
    if (!m_dir.isValid())
        return;
    m_path = m_dir.filePath(QStringLiteral("corvane.mdb"));
    if (!schema::createStartDatabase(m_path))
        return;
    // upgradeTo takes no connection and works on the open dbMain, so connect has to come first.
    // m_ok stays false on each early return.
    if (!connect() || !upgradeTo(startVersion))
        return;
    if (mode == FileOnly) {
        DB_Schliessen();
        m_ok = true;
        return;
    }
    if (mode == Upgraded) {
        Programm.sDBPath = m_path;
        m_ok = Oeffne_Datenbank();
        return;
    }
    // Only AtVersion gets here: dbMain is still open from connect, and sDBPath keeps the earlier
    // path.
    m_ok = true;
}

FixtureDb::~FixtureDb() {
    // Members are destroyed after this body, so the file is closed before m_dir removes its
    // folder.
    DB_Schliessen();
    Programm.sDBPath = m_altPfad;
}

QSqlDatabase FixtureDb::db() const {
    return dbMain();
}

bool FixtureDb::connect() {
    DB_Schliessen();
    // A connection already registered under this name is reused; the false keeps database() from
    // opening it with its old file name.
    QSqlDatabase db = QSqlDatabase::contains(kDbMainName)
                          ? QSqlDatabase::database(kDbMainName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDbMainName);
    // Options stay with a reused connection, for example the busy timeout set by
    // imRollbackJournal. They and the file name take effect only at the next open.
    db.setConnectOptions(QString());
    db.setDatabaseName(m_path);
    // In WAL mode as the program keeps a database on a local disk, unless
    // the program takes every database as shared over the network.
    return db.open() && schema::configureConnection(db, !netzlaufwerk::imNetzLautIni());
}

bool FixtureDb::moveTo(const QString &folder) {
    // Everything into the file itself: another connection (the table's)
    // may keep the log from going with the closing.
    if (dbMain().isOpen())
        QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    DB_Schliessen();
    const QString ziel = folder + QStringLiteral("/corvane.mdb");
    if (!QFile::copy(m_path, ziel))
        return false;
    const QString log = m_path + QStringLiteral("-wal");
    // A missing log has size 0 and is skipped. One with content holds commits the checkpoint did
    // not clear away, and the copy would lack them without it.
    if (QFileInfo(log).size() > 0 && !QFile::copy(log, ziel + QStringLiteral("-wal")))
        return false;
    m_path = ziel;
    Programm.sDBPath = m_path;
    return Oeffne_Datenbank();
}

bool FixtureDb::benenneUm(const QString &datei, bool kopieren) {
    // After FileOnly or an earlier rename dbMain is closed; it is opened here just so that the
    // checkpoint can run.
    if (!dbMain().isOpen() && !connect())
        return false;
    QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    DB_Schliessen();
    for (const char *rest : {"-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(rest));
    // Neither QFile::copy nor QFile::rename replaces an existing file, so a taken target gives
    // false, with dbMain closed and m_path unchanged.
    if (!(kopieren ? QFile::copy(m_path, datei) : QFile::rename(m_path, datei)))
        return false;
    m_path = datei;
    return true;
}

bool FixtureDb::ersetzeDurch(const QString &datei) {
    DB_Schliessen();
    // QFile::copy needs the target name free, and an old log left here could be taken for the new
    // database's own.
    for (const char *rest : {"", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(rest));
    if (!QFile::copy(datei, m_path))
        return false;
    // QFile::copy carries the source's permissions over, so a copy of a read-only template could
    // not be written without this.
    QFile(m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Programm.sDBPath = m_path;
    return Oeffne_Datenbank();
}

bool FixtureDb::kopiereNach(const QString &datei) const {
    // QFile::copy reads the file past SQLite, so commits still in the log would be missing from
    // the copy.
    if (!dbMain().isOpen() ||
        !QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
        return false;
    // The partial copy lies in the target's folder, so the final rename stays within one file
    // system and `datei` never shows a half-written database.
    const QString teil = datei + QStringLiteral(".teil");
    QFile::remove(teil);
    if (!QFile::copy(m_path, teil))
        return false;
    QFile::remove(datei);
    return QFile::rename(teil, datei);
}

bool FixtureDb::upgradeTo(const QString &version) {
    // The steps that lead from "V1.0" to each version.
    const QStringList v11 = {QStringLiteral("V1.1"), QStringLiteral("V1.1a"),
                             QStringLiteral("V1.1b")};
    const QStringList v12 = {QStringLiteral("V1.2"), QStringLiteral("V1.2a"),
                             QStringLiteral("V1.2b")};
    if (version == QLatin1String("V1.0"))
        return true;
    // An unknown version is turned away before any step has changed the schema.
    if (!v11.contains(version) && !v12.contains(version))
        return false;
    if (!DBUpdate_V11())
        return false;
    // Both lines share DBUpdate_V11 and part here. "V1.2b" runs V11, NummerText15, V12a and V12b,
    // while "V1.1b" runs V11, V11a and V11b.
    if (v12.contains(version)) {
        if (!DBUpdate_NummerText15())
            return false;
        if (version != QLatin1String("V1.2") && !DBUpdate_V12a())
            return false;
        if (version == QLatin1String("V1.2b") && !DBUpdate_V12b())
            return false;
    } else {
        if (version != QLatin1String("V1.1") && !DBUpdate_V11a())
            return false;
        if (version == QLatin1String("V1.1b") && !DBUpdate_V11b())
            return false;
    }
    // Steps that report success but leave another version recorded still count as a failure.
    return Get_DBVersion() == version;
}

qint32 FixtureDb::insert(const QString &table, const QVariantMap &values) {
    QStringList cols, marks;
    // QVariantMap iterates in key order, so this loop and the binding loop below agree: SO_ID and
    // Nummer become the columns Nummer, SO_ID, with their values bound in that order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << schema::quoted(it.key());
        marks << QStringLiteral("?");
    }
    QSqlQuery q(dbMain());
    // Names cannot be bound as values, so they are quoted into the text. The arg() call with
    // several strings fills all places in one pass, so a percent sign in a name is not replaced
    // again.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(schema::quoted(table), cols.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", "))));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.addBindValue(it.value());
    if (!q.exec())
        return 0;
    return q.lastInsertId().toInt();
}

int FixtureDb::count(const QString &table) const {
    QSqlQuery q(dbMain());
    // -1 keeps an unreadable table apart from an empty one, which gives 0.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(schema::quoted(table))) || !q.next())
        return -1;
    return q.value(0).toInt();
}

qint32 FixtureDb::addBereich(const QString &name) {
    return insert(QStringLiteral("Eigentuemer"), {{QStringLiteral("Name"), name}});
}

qint32 FixtureDb::addSchutzobjekt(qint32 bereichId, const QString &name, int sortCrit) {
    return insert(QStringLiteral("Schutzobjekte"), {{QStringLiteral("E_ID"), bereichId},
                                                    {QStringLiteral("Name"), name},
                                                    {QStringLiteral("Skrit"), 850.0},
                                                    {QStringLiteral("SortCrit"), sortCrit}});
}

qint32 FixtureDb::addMesspunkt(qint32 objektId, const QString &nummer, const QString &typ,
                               double meter) {
    return insert(QStringLiteral("Messpunkte"), {{QStringLiteral("SO_ID"), objektId},
                                                 {QStringLiteral("Nummer"), nummer},
                                                 {QStringLiteral("Typ"), typ},
                                                 {QStringLiteral("Meter"), meter}});
}

qint32 FixtureDb::addSensor(qint32 serial, const QString &telefon) {
    return insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), serial},
                                               {QStringLiteral("Telefon"), telefon},
                                               {QStringLiteral("NetzSoll"), 0},
                                               {QStringLiteral("Netz"), 0}});
}

// insert gives 0 on failure, so any other rowid means the link row was written.
bool FixtureDb::addZuordnung(qint32 sensorId, qint32 punktId) {
    return insert(QStringLiteral("MP_DFU"), {{QStringLiteral("VL_ID"), sensorId},
                                             {QStringLiteral("MP_ID"), punktId},
                                             {QStringLiteral("Kan1F"), 100000.0},
                                             {QStringLiteral("Kan1K"), 0.0},
                                             {QStringLiteral("Kan2F"), 100000.0},
                                             {QStringLiteral("Kan2K"), 0.0}}) != 0;
}

qint32 FixtureDb::addMesswert(qint32 punktId, const QString &datum, int messtyp, double kan1E) {
    return insert(QStringLiteral("MP_MW"), {{QStringLiteral("MP_ID"), punktId},
                                            {QStringLiteral("Datum"), datum},
                                            {QStringLiteral("Messtyp"), messtyp},
                                            {QStringLiteral("Kan1E"), kan1E}});
}

qint32 FixtureDb::addWatchdog(qint32 stationId, qint32 waechterId) {
    return insert(QStringLiteral("MP_Watchdog"), {{QStringLiteral("MP_ID"), stationId},
                                                  {QStringLiteral("MPWATCH_ID"), waechterId}});
}

bool FixtureDb::damageTable(const QString &path, const QString &table) {
    const QString conn = QStringLiteral("fixture_damage");
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase, which must not find the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
                pageSize = q.value(0).toLongLong();
            // rootpage is the number of the page at which the table's tree starts; root stays 0
            // when there is no such table.
            q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' "
                                     "AND name = ?"));
            q.addBindValue(table);
            if (q.exec() && q.next())
                root = q.value(0).toLongLong();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // Page 1 carries the file header and sqlite_master, so damage there would hit every reader.
    // With content in the log, SQLite could read the page from there and never see the changed
    // byte.
    if (root < 2 || pageSize <= 0 || QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return false;
    QFile f(path);
    // Pages count from 1: root 5 with 4096-byte pages starts at offset 16384. The first byte of a
    // tree page is its type, and 0xff is none of SQLite's.
    return f.open(QIODevice::ReadWrite) && f.seek((root - 1) * pageSize) && f.write("\xff", 1) == 1;
}
