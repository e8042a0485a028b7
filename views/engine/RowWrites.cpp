// What follows a cell or row write and a row deletion: emptied cells stored
// as Null, sensor links without a sensor removed, the doubled-sensor cache,
// the rows hanging on a deleted row, and the tree kept in step.
#include <QSqlError>
#include <QSqlQuery>

#include "decoding/LKS.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Typen.h"
#include "views/engine/DependentRows.h"
#include "views/engine/EngineLog.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

namespace views {

namespace {

// Binds the same `id` to each "?" of `sql`, counted in the text, so a caller may splice a
// sub-select in more than once: the MP_Watchdog statement below holds it twice and gets the id
// twice. A "?" inside a quoted literal would be counted too. `fehler` may be null; it is written
// only on failure.
bool ausfuehren(QSqlDatabase db, const QString &sql, const QVariant &id, QString *fehler) {
    QSqlQuery q(db);
    const int n = static_cast<int>(sql.count(QLatin1Char('?')));
    QVariantList werte;
    for (int i = 0; i < n; ++i)
        werte << id;
    if (SqlAusfuehren(q, sql, werte))
        return true;
    if (fehler)
        *fehler = datenbankGrund(q.lastError(), db);
    return false;
}

// Everything of the points in `punkte` (a sub-select with one "?").
bool loeschePunktDaten(QSqlDatabase db, const QString &punkte, const QVariant &id,
                       QString *fehler) {
    // Stops at the first statement that fails and leaves what was deleted before it deleted;
    // nothing is rolled back here.
    for (const char *t : {"MP_MW", "MP_DFU", "MP_GRENZ", "MP_GRENZ_TEMP"})
        if (!ausfuehren(
                db,
                QStringLiteral("DELETE FROM %1 WHERE MP_ID IN (%2)").arg(QLatin1String(t), punkte),
                id, fehler))
            return false;
    // This table need not exist in a database, and a delete on a missing table would fail the
    // whole deletion. A row goes when either of its two columns names one of the points.
    if (DB_TabelleVorhanden(db, QStringLiteral("MP_Watchdog")))
        return ausfuehren(db,
                          QStringLiteral("DELETE FROM MP_Watchdog WHERE MP_ID IN (%1) OR "
                                         "MPWATCH_ID IN (%1)")
                              .arg(punkte),
                          id, fehler);
    return true;
}

// The series whose values all lie at the points in `punkte` (a sub-select
// with one "?"): once those values go they would be listed nowhere.
bool loescheEigeneMessreihen(QSqlDatabase db, const QString &punkte, const QVariant &id,
                             QString *fehler) {
    // A series goes only if it has a value at these points and none elsewhere. With values at
    // points 1 and 2, deleting point 1 alone keeps it, as the value at 2 satisfies the inner
    // select; deleting both removes it.
    return ausfuehren(db,
                      QStringLiteral("DELETE FROM Messreihen WHERE ID IN (SELECT MessreiheID FROM "
                                     "MP_MW WHERE MP_ID IN (%1)) AND NOT EXISTS (SELECT 1 FROM "
                                     "MP_MW AS w WHERE w.MessreiheID = Messreihen.ID AND "
                                     "w.MP_ID NOT IN (%1))")
                          .arg(punkte),
                      id, fehler);
}

}  // namespace

// Removes what hangs on the row, not the row itself, from the bottom up: the sub-selects find
// points and objects through their parents, so a parent row deleted early would leave its children
// unreachable. The first failure ends the chain and returns false.
bool loescheAbhaengige(QSqlDatabase db, Abhaengig art, const QVariant &id, QString *fehler) {
    switch (art) {
    // The bare "?" stands in for the sub-select, so the lists become IN (?) with this one point.
    case Abhaengig::Messpunkt: return loeschePunktDaten(db, QStringLiteral("?"), id, fehler);
    case Abhaengig::Schutzobjekt: {
        const QString punkte = QStringLiteral("SELECT ID FROM Messpunkte WHERE SO_ID = ?");
        // The series must come first: they are found through MP_MW, which the next call empties.
        return loescheEigeneMessreihen(db, punkte, id, fehler) &&
               loeschePunktDaten(db, punkte, id, fehler) &&
               ausfuehren(db, QStringLiteral("DELETE FROM Messpunkte WHERE SO_ID = ?"), id, fehler);
    }
    case Abhaengig::Bereich: {
        const QString punkte = QStringLiteral("SELECT ID FROM Messpunkte WHERE SO_ID IN "
                                              "(SELECT ID FROM Schutzobjekte WHERE E_ID = ?)");
        // Points go before the objects, because the area's points are found only through
        // Schutzobjekte.E_ID.
        return loescheEigeneMessreihen(db, punkte, id, fehler) &&
               loeschePunktDaten(db, punkte, id, fehler) &&
               ausfuehren(db,
                          QStringLiteral("DELETE FROM Messpunkte WHERE SO_ID IN (SELECT ID FROM "
                                         "Schutzobjekte WHERE E_ID = ?)"),
                          id, fehler) &&
               ausfuehren(db, QStringLiteral("DELETE FROM Schutzobjekte WHERE E_ID = ?"), id,
                          fehler) &&
               ausfuehren(db, QStringLiteral("DELETE FROM Typen WHERE E_ID = ?"), id, fehler);
    }
    case Abhaengig::Sensor:
        return ausfuehren(db, QStringLiteral("DELETE FROM SensorMW WHERE Sensor_ID = ?"), id,
                          fehler) &&
               ausfuehren(db, QStringLiteral("DELETE FROM SensorStat WHERE Sensor_ID = ?"), id,
                          fehler) &&
               ausfuehren(db, QStringLiteral("DELETE FROM VL_PGM WHERE VL_ID = ?"), id, fehler) &&
               ausfuehren(db, QStringLiteral("DELETE FROM MP_DFU WHERE VL_ID = ?"), id, fehler);
    }
    return true;
}

// Picks the kind of dependents from the view shown. Types 0, 1 and 3 count only in mode 0, type 12
// in every mode; a row of another view has nothing removed and reports success.
bool TableEngine::deleteDependents(QSqlDatabase db, const RowRef &row, QString *fehler) {
    const QVariant id = row.field(QStringLiteral("ID"));
    // Without an ID nothing can refer to the row, so there is nothing to delete.
    if (id.isNull())
        return true;
    const int typ = m_state.GridTyp;
    const bool baum = m_state.GridModus == 0;
    if (baum && typ == 0)
        return loescheAbhaengige(db, Abhaengig::Bereich, id, fehler);
    if (baum && typ == 1)
        return loescheAbhaengige(db, Abhaengig::Schutzobjekt, id, fehler);
    if (baum && typ == 3)
        return loescheAbhaengige(db, Abhaengig::Messpunkt, id, fehler);
    if (typ == 12)
        return loescheAbhaengige(db, Abhaengig::Sensor, id, fehler);
    return true;
}

// Changes only the row buffer and marks what is to follow; the statements themselves wait for
// writeDependents, so a cell edit alone touches no other table.
void TableEngine::Grid_AfterColUpdate(RowBuffer &row, int col) {
    ViewState &s = m_state;
    s.GridEditAktiv = false;
    const QVariant v = row.value(col);
    // Only an empty string becomes Null. A number 0 or a text of blanks stays as entered.
    if (!v.isNull() && v.userType() == QMetaType::QString && v.toString().isEmpty()) {
        row.setValue(col, QVariant());
        // The link rows that lost their sensor go with the row's write.
        if (s.GridModus == 0 && s.GridTyp == 3 && s.is(col, Role::Sensor))
            m_sensorGeleert = true;
    }
    // The doubled flag of a sensor: its links follow with the row's write.
    if ((s.GridModus == 1 || s.GridModus == 2) && s.GridTyp == 12 && s.is(col, Role::VD))
        m_vdGeaendert = true;
}

namespace {

// Null counts as off and every nonzero number as on, so 1 and -1 mean the same.
bool istAn(const QVariant &v) {
    return !v.isNull() && v.toInt() != 0;
}

}  // namespace

// Runs the statements marked by Grid_AfterColUpdate, and the type list of a new area. `fehler`
// must not be null, since a failure writes to it unasked. The marks stay set here because
// afterUpdate still needs them.
bool TableEngine::writeDependents(QSqlDatabase db, const RowRef &row, bool neu,
                                  QString *fehler) {
    const ViewState &s = m_state;
    QSqlQuery q(db);
    QSqlError dbFehler;
    auto scheitert = [&](const QString &was, const QSqlError &e) {
        *fehler = was + QLatin1Char(' ') + datenbankGrund(e, db);
        return false;
    };
    // Needs the new area's ID in `row` already, as the types are created under it.
    if (s.GridModus == 0 && s.GridTyp == 0 && neu &&
        !Schreibe_Typen(db, row.field(QStringLiteral("ID")).toInt(), true, &dbFehler))
        return scheitert(
            QStringLiteral("Die Typenliste des neuen Bereichs konnte nicht angelegt werden."),
            dbFehler);
    // Not limited to this row: every link whose VL_ID is Null goes.
    if (m_sensorGeleert && s.GridModus == 0 && s.GridTyp == 3 &&
        !SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_DFU WHERE VL_ID IS NULL")))
        return scheitert(QStringLiteral("Die Zuordnung ohne Sensor konnte nicht gelöscht werden."),
                         q.lastError());
    // Switching the flag on deletes nothing; only a value now off or Null leads here.
    if (m_vdGeaendert && s.GridTyp == 12 && !istAn(row.value(s.role(Role::VD)))) {
        QVariant id = row.field(QStringLiteral("ID"));
        // A row that carries no ID is looked up by its serial.
        if (id.isNull())
            id = Get_SensorID(row.field(QStringLiteral("Serial")).toInt(), QString());
        // Switched off: the points on the sensor's second entry lose it.
        if (!SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_DFU WHERE VL_ID = ? AND VD_X = -1"),
                           {id}))
            return scheitert(QStringLiteral("Die Zuordnungen des zweiten Eintrags konnten nicht "
                                            "gelöscht werden."),
                             q.lastError());
    }
    return true;
}

// Clears both marks, so that they cannot act on the next row's write.
void TableEngine::afterUpdate(const RowRef &row) {
    if (m_vdGeaendert && m_state.GridTyp == 12)
        sensorKanalFlags().bSensorVD.set(row.field(QStringLiteral("Serial")).toInt(),
                                         istAn(row.value(m_state.role(Role::VD))));
    m_vdGeaendert = false;
    // The removed links may have been among the rows shown, so the list is read again. ladeNeu
    // scrolls to the first row, hence the position is saved before and restored after.
    if (m_sensorGeleert) {
        m_sensorGeleert = false;
        Grid_SavePosition();
        ladeNeu();
        Grid_RestorePosition();
    }
    Grid_RefreshTree();
}

// Drops the marks without a reload or a cache update. The tree is refilled before
// Grid_NeuerBereich runs.
void TableEngine::afterInsert(const RowRef &row) {
    m_sensorGeleert = false;
    m_vdGeaendert = false;
    Grid_RefreshTree();
    Grid_NeuerBereich(row);
}

void TableEngine::Grid_RefreshTree() {
    const ViewState &s = m_state;
    // Done before the check for the tree, so it also takes effect when there is none.
    if (Programm.KundenProfil == QLatin1String("ZEB") && s.GridTyp == 5)
        lksZustand().LKS_AnalyseAktuell = 0;
    MainServices *baum = mainServices();
    if (!baum)
        return;
    // Refills only the branch the view edits; other modes and types leave the tree as it is.
    switch (s.GridModus) {
    case 0:
        if (s.GridTyp == 0) {
            baum->fillAreas();
        } else if (s.GridTyp == 1) {
            baum->fillObjects(auswahl().BereichID, true);
        } else if (s.GridTyp == 3 || s.GridTyp == 4) {
            // The key comes from the selected point, not from a row: MPID 12 gives "MP12".
            baum->removeTreeNode(QStringLiteral("MP%1").arg(auswahl().MPID));
            baum->fillPoints(auswahl().SObjektID, true);
        }
        break;
    case 4: baum->fillPhoneBook(); break;
    case 1:
    case 2: baum->fillSensorTree(); break;
    default: break;
    }
}

// Takes the row's node out of the tree by a key made of prefix and ID, so an object with ID 17 is
// "SO17". The row must still be able to give its ID when this is called.
void TableEngine::Grid_BeforeDelete(const RowRef &row) {
    MainServices *baum = mainServices();
    const QVariant id = row.field(QStringLiteral("ID"));
    if (!baum || id.isNull())
        return;
    const QString n = QString::number(id.toLongLong());
    const int typ = m_state.GridTyp;
    if (m_state.GridModus == 0 && typ == 0)
        baum->removeTreeNode(QStringLiteral("E") + n);
    else if (m_state.GridModus == 0 && typ == 1)
        baum->removeTreeNode(QStringLiteral("SO") + n);
    else if (m_state.GridModus == 0 && typ == 3)
        baum->removeTreeNode(QStringLiteral("MP") + n);
    else if (typ == 12)
        baum->removeTreeNode(QStringLiteral("VL") + n);
}

}  // namespace views
