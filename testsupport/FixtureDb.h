#pragma once
// A fresh site database for a test: made by the schema code in a temporary
// folder, brought to a chosen schema version and open as dbMain. The
// destructor closes dbMain, puts sDBPath back and removes the folder.
//
//   FixtureDb db;                          // "V1.0", opened with Oeffne_Datenbank
//   FixtureDb db("V1.1b", FixtureDb::AtVersion);   // exactly at "V1.1b"
//   qint32 mp = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "12");
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

class FixtureDb {
public:
    enum Mode {
        // Opened with Oeffne_Datenbank under the current KundenProfil: the
        // schema is brought up to date, the flags and the type table are set.
        Upgraded,
        // Brought to the start version by the upgrade steps alone and left
        // open as dbMain with nothing further changed.
        AtVersion,
        // Only the file, at the start version; dbMain is closed.
        FileOnly,
    };

    explicit FixtureDb(const QString &startVersion = QStringLiteral("V1.0"), Mode mode = Upgraded);
    ~FixtureDb();
    FixtureDb(const FixtureDb &) = delete;
    FixtureDb &operator=(const FixtureDb &) = delete;

    // Whether the database was made (and opened) as asked.
    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QSqlDatabase db() const;

    // Opens the file as dbMain without any upgrade (foreign keys, collation).
    bool connect();
    // Moves the database into `folder` (a small file system, say): dbMain
    // is closed, the file copied there and opened as the program opens it
    // (Oeffne_Datenbank, sDBPath set). path() names the new file.
    bool moveTo(const QString &folder);
    // Puts a copy of the site database `datei` in place of its own and opens
    // it as the program does (Oeffne_Datenbank, sDBPath set).
    bool ersetzeDurch(const QString &datei);
    // As a user renames or moves its database (or, with `kopieren`, copies
    // it) between two runs: dbMain is closed with the log checkpointed into
    // the file, which goes to `datei` (a copy leaves the original where it
    // is). path() names `datei` from then on; dbMain stays closed.
    bool benenneUm(const QString &datei, bool kopieren = false);
    // Takes the closed database file `datei` (the original a copy was made
    // from, say) as its database: path() names it from then on.
    void nimm(const QString &datei) { m_path = datei; }
    // Copies its database, the log checkpointed into the file, to `datei`
    // (through a temporary file beside it, renamed when whole); dbMain
    // stays open.
    bool kopiereNach(const QString &datei) const;

    // Inserts one row into `table` (values bound) and returns its new rowid,
    // 0 on failure.
    qint32 insert(const QString &table, const QVariantMap &values);
    // Rows of `table`; -1 when it cannot be read.
    int count(const QString &table) const;

    qint32 addBereich(const QString &name);
    qint32 addSchutzobjekt(qint32 bereichId, const QString &name, int sortCrit = 0);
    qint32 addMesspunkt(qint32 objektId, const QString &nummer,
                        const QString &typ = QStringLiteral("P"), double meter = 0.0);
    qint32 addSensor(qint32 serial, const QString &telefon = QString());
    // An MP_DFU row linking sensor `sensorId` to point `punktId`.
    bool addZuordnung(qint32 sensorId, qint32 punktId);
    // A point value of kind `messtyp` at `datum` ("yyyy-MM-dd HH:mm:ss").
    qint32 addMesswert(qint32 punktId, const QString &datum, int messtyp = 1, double kan1E = 0.0);
    // A watchdog row (needs "V1.1b" or later).
    qint32 addWatchdog(qint32 stationId, qint32 waechterId);

    // Brings the open dbMain from "V1.0" to `version` with the upgrade steps.
    static bool upgradeTo(const QString &version);

    // Damages the closed database file `path` where only a reader of
    // `table` meets it: the first page of the table's tree gets a page type
    // SQLite does not know. False when the file could not be changed (still
    // open elsewhere, a write-ahead log beside it).
    static bool damageTable(const QString &path, const QString &table);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_altPfad;
    bool m_ok = false;
};
