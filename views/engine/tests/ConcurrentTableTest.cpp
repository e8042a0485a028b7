// The table beside other writers: its reads hold no statement open between
// two fetches, rows that others insert or delete meanwhile are neither shown
// twice nor left out, and saves and deletions in a view succeed while
// another connection commits between any two of them, in either journal
// mode.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlQuery>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/TaktSchreiber.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"

using namespace views;

namespace {

// Statements of the connection that are in the middle of a read.
int offeneLesungen(QSqlDatabase db) {
    sqlite3 *h = schema::nativeHandle(db);
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s))
            ++n;
    return n;
}

bool fuehreAus(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    return SqlAusfuehren(q, sql, werte);
}

// `n` phone-book rows with Nummer 1..n (IDs 1..n).
void telefonbuch(int n) {
    DbTransaktion t(dbMain());
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlVorbereiten(q, "INSERT INTO GSM (ID, Nummer) VALUES (?, ?)"));
    for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(SqlAusfuehren(q, {i, QString::number(i)}));
    ASSERT_TRUE(t.commit());
}

TEST(RecordSource, ReadsHoldNoStatementAndRowsOthersChangeAreNeitherDoubledNorLost) {
    const struct {
        const char *fall;
        int neuOben;      // rows inserted before the rows read so far
        int wegGelesen;   // rows already read deleted by another connection
        int wegUngelesen; // rows not read yet deleted
    } faelle[] = {
        {"nothing changed", 0, 0, 0},
        {"a few new rows on top", 40, 0, 0},
        {"more new rows than a block", 300, 0, 0},
        {"read rows gone", 0, 20, 0},
        {"all at once", 60, 10, 5},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        FixtureDb db;
        ASSERT_TRUE(db.ok());
        telefonbuch(1000);
        RecordSource s;
        ASSERT_TRUE(s.setDatabase(db.path()));
        s.setSql({"SELECT ID, Nummer FROM GSM ORDER BY ID DESC", {}});
        ASSERT_TRUE(s.refresh());
        ASSERT_EQ(s.rowCount(), RecordSource::kBlockSize);
        EXPECT_EQ(offeneLesungen(s.database()), 0);

        // Newest first: new rows come on top, IDs 1001...
        for (int i = 0; i < c.neuOben; ++i)
            ASSERT_TRUE(fuehreAus("INSERT INTO GSM (Nummer) VALUES ('neu')"));
        ASSERT_TRUE(fuehreAus("DELETE FROM GSM WHERE ID > ? AND ID <= 1000", {1000 - c.wegGelesen}));
        ASSERT_TRUE(fuehreAus("DELETE FROM GSM WHERE ID > 500 AND ID <= ?", {500 + c.wegUngelesen}));
        EXPECT_TRUE(s.fetchUpTo(600)) << "the rows asked for, whatever came above them";
        EXPECT_GT(s.rowCount(), 600);
        for (int i = 0; i < 100 && !s.atEnd(); ++i) {
            s.fetchMore();
            EXPECT_EQ(offeneLesungen(s.database()), 0);
        }
        ASSERT_TRUE(s.atEnd());

        std::vector<int> ids;
        for (int r = 0; r < s.rowCount(); ++r)
            ids.push_back(s.value(r, 0).toInt());
        std::vector<int> erwartet;
        for (int id = 1000; id >= 1; --id)
            if (id <= 500 || id > 500 + c.wegUngelesen)
                erwartet.push_back(id);
        EXPECT_EQ(ids, erwartet) << "the rows read first stay; new ones wait for the refresh";
    }
}

// A point's history of 1000 values, newest first, its comment written by
// the value's key and rows deleted by it.
struct Historie {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    qint32 mp = 0;
    RecordSource quelle;
    GridModel modell{&quelle};

    // `vorDemOeffnen` runs with the file's path before the table opens it.
    explicit Historie(bool wal, const std::function<void(const QString &)> &vorDemOeffnen = {}) {
        EXPECT_TRUE(db.ok());
        mp = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
        {
            DbTransaktion t(dbMain());
            QSqlQuery q(dbMain());
            EXPECT_TRUE(SqlVorbereiten(q, "INSERT INTO MP_MW (MP_ID, Datum) VALUES (?, ?)"));
            for (int i = 0; i < 1000; ++i)
                EXPECT_TRUE(SqlAusfuehren(
                    q, {mp, QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                                .addSecs(3600LL * i)
                                .toString("yyyy-MM-dd HH:mm:ss")}));
            EXPECT_TRUE(t.commit());
        }
        if (!wal)
            EXPECT_TRUE(fuehreAus("PRAGMA journal_mode=DELETE"));
        if (vorDemOeffnen)
            vorDemOeffnen(db.path());
        EXPECT_TRUE(quelle.setDatabase(db.path()));
        quelle.setSql({"SELECT ID, Datum, Kommentar FROM MP_MW WHERE MP_ID = :mp "
                       "ORDER BY Datum DESC",
                       {BoundValue::fixed("mp", mp)}});
        modell.resetColumns(3, Links);
        ColumnDef id;
        id.dataField = "ID";
        id.visible = false;
        modell.setColumn(0, id);
        ColumnDef datum;
        datum.dataField = "Datum";
        datum.locked = true;
        modell.setColumn(1, datum);
        ColumnDef komm;
        komm.dataField = "Kommentar";
        komm.caption = "Kommentar";
        komm.write = WriteTarget::to("MP_MW", "Kommentar", "ID");
        modell.setColumn(2, komm);
        modell.setAllowUpdate(true);
        modell.setAllowDelete(true);
        modell.setDeleteTarget({"MP_MW", "ID"});
        EXPECT_TRUE(quelle.refresh());
        modell.reload();
    }
    void bisZeile(int row) {
        quelle.fetchUpTo(row);
        modell.syncRows();
    }
};

// What the other connection commits: a reading of the same point, newest.
bool neueMessung(qint32 mp, QSqlQuery &q, int n) {
    q.prepare("INSERT INTO MP_MW (MP_ID, Datum) VALUES (?, ?)");
    q.addBindValue(mp);
    q.addBindValue(QDateTime(QDate(2030, 1, 1), QTime(0, 0))
                       .addSecs(60LL * n)
                       .toString("yyyy-MM-dd HH:mm:ss"));
    return q.exec();
}

TEST(TableWrites, SavesAndDeletesSucceedWhileAnotherConnectionCommits) {
    for (const bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "WAL journal" : "rollback journal");
        Historie h(wal);
        // The table's reads hold nothing, so the first commit of the other
        // connection gets through before anything is saved.
        std::map<qint32, QString> gespeichert;
        std::set<qint32> geloescht;
        {
            testsupport::TaktSchreiber empfang(
                h.db.path(), 25, [&h](QSqlQuery &q, int n) { return neueMessung(h.mp, q, n); });
            // The other connection commits no more (or never began): the
            // bound only ends a test that would hang.
            const auto naechsterCommit = [&empfang](int nach) {
                return testsupport::waitUntil([&] { return empfang.commits() > nach; }, 60000);
            };
            ASSERT_TRUE(naechsterCommit(0));
            for (int i = 0; i < 60; ++i) {
                const int commitsVorher = empfang.commits();
                // Rows of the first block and far below it, as a user scrolls.
                const int zeile = (i * 97) % 900;
                h.bisZeile(zeile);
                const qint32 id = h.modell.fieldValue(zeile, "ID").toInt();
                QElapsedTimer uhr;
                uhr.start();
                if (i % 6 == 5) {
                    EXPECT_TRUE(h.modell.deleteRows({zeile})) << i;
                    geloescht.insert(id);
                    gespeichert.erase(id);
                } else {
                    const QString text = QStringLiteral("geprüft %1").arg(i);
                    EXPECT_TRUE(h.modell.setData(h.modell.index(zeile, 2), text) &&
                                h.modell.submitRow())
                        << i;
                    gespeichert[id] = text;
                }
                EXPECT_LT(uhr.elapsed(), 5000) << "waited longer than the busy timeout: " << i;
                EXPECT_EQ(offeneLesungen(h.quelle.database()), 0);
                // Between two saves the other connection commits.
                ASSERT_TRUE(naechsterCommit(commitsVorher)) << i;
            }
            EXPECT_EQ(empfang.fehler(), 0);
            EXPECT_LT(empfang.laengsteMs(), 5000);
        }
        EXPECT_TRUE(h.ui.messages().empty()) << h.ui.messageTexts().join(" | ").toStdString();
        for (const auto &[id, text] : gespeichert) {
            QSqlQuery q(dbMain());
            ASSERT_TRUE(SqlAusfuehren(q, "SELECT Kommentar FROM MP_MW WHERE ID = ?", {id}));
            ASSERT_TRUE(q.next()) << id;
            EXPECT_EQ(q.value(0).toString(), text) << id;
        }
        for (qint32 id : geloescht) {
            QSqlQuery q(dbMain());
            ASSERT_TRUE(SqlAusfuehren(q, "SELECT COUNT(*) FROM MP_MW WHERE ID = ?", {id}));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 0) << id;
        }
    }
}

// A save or a delete whose reads the disk refuses (EIO in the system's read,
// below SQLite's own file layer, which SQLite may report as a damaged file)
// is told as a read error of the disk, never as a damaged database; the
// rows stay as they were.
TEST(TableWrites, ASaveOrDeleteTheDiskCannotReadIsToldAsAReadError) {
    for (const bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "WAL journal" : "rollback journal");
        std::optional<testsupport::SqliteStoerung> stoerung;
        Historie h(wal, [&](const QString &pfad) { stoerung.emplace(pfad); });
        ASSERT_TRUE(stoerung->bereit());
        h.bisZeile(600);
        const qint32 id = h.modell.fieldValue(600, "ID").toInt();
        stoerung->stoereLesenAb(1, false, testsupport::SqliteStoerung::Ebene::System);
        EXPECT_FALSE(h.modell.setData(h.modell.index(600, 2), QStringLiteral("geprüft")) &&
                     h.modell.submitRow());
        h.modell.revertRow();
        EXPECT_FALSE(h.modell.deleteRows({600}));
        stoerung->aufheben();
        const QStringList gesagt = h.ui.messageTexts();
        ASSERT_EQ(gesagt.size(), 2) << gesagt.join(" | ").toStdString();
        for (const QString &m : gesagt) {
            EXPECT_TRUE(m.contains(QStringLiteral("Ein-/Ausgabefehler"))) << m.toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("beschädigt"))) << m.toStdString();
        }
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlAusfuehren(q, "SELECT COUNT(*), MAX(Kommentar IS NOT NULL) FROM MP_MW "
                                     "WHERE ID = ?", {id}));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toInt(), 0);
    }
}

}  // namespace
