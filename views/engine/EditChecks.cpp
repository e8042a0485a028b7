// The checks that run while the user edits a cell or begins a row.
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"
#include "views/engine/CellInput.h"
#include "views/engine/EngineLog.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/SensorList.h"
#include "views/engine/TableEngine.h"

namespace views {

namespace {

// The unit pruefeZahl lets an entry carry: the letter A for Ampere, K for Kiloohm, none for
// KeineEinheit.
enum Einheit {
    KeineEinheit,
    Ampere,
    Kiloohm,
};

// Blanks alone count as empty here, unlike in views::zelle::leer, which does not trim.
bool leer(const QVariant &v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// The limit columns of the limits view with their direction columns.
struct GrenzSpalte {
    Role wert;
    Role richtung;
};
// Kan1AC is missing because it has no direction column; pruefeGrenzen therefore lists the limits a
// second time for its number check.
const GrenzSpalte kGrenzen[] = {
    {Role::Kan1E, Role::Kan1E_GUD},   {Role::Kan1A, Role::Kan1A_GUD},
    {Role::Kan2E, Role::Kan2E_GUD},   {Role::Kan2A, Role::Kan2A_GUD},
    {Role::StromE, Role::StromE_GUD}, {Role::StromA, Role::StromA_GUD},
};

// Measured-value columns of the value views and their QM bits (0: none).
struct QMSpalte {
    Role rolle;
    int bit;
};
// Both currents share bit 32, so QM cannot tell which of them was edited. Kan1AC stands here with
// 0 so that pruefeMesswert still checks it as a measured value.
const QMSpalte kQM[] = {
    {Role::Kan1E, 1}, {Role::Kan1A, 2},   {Role::Kan1AC, 0},  {Role::Kan2E, 4},
    {Role::Kan2A, 8}, {Role::StromE, 32}, {Role::StromA, 32}, {Role::Res, 16},
};

}  // namespace

// Uses the connection the grid's rows come from while it is open, and the main one otherwise, so
// the checks also work without a loaded record source.
QSqlDatabase TableEngine::db() const {
    return m_data->isOpen() ? m_data->database() : dbMain();
}

bool TableEngine::beforeColEdit(int col, int keyCode) {
    bool cancel = false;
    Grid_BeforeColEdit(col, keyCode, cancel);
    return !cancel;
}

// Decides whether a cell may go into edit. In the sensor, Skrit and direction columns below, an
// edit begun with a key code is refused and one with keyCode 0 goes ahead.
void TableEngine::Grid_BeforeColEdit(int col, int keyCode, bool &cancel) {
    ViewState &s = m_state;
    // Set before the checks, so it is also true after a refused start; Grid_RowChanged clears it.
    s.GridEditAktiv = true;
    const int typ = s.GridTyp;
    if (s.GridModus == 0) {
        if (typ == 3 && s.is(col, Role::Sensor)) {
            cancel = keyCode != 0;
            // Runs for a refused start too: the row's open changes are submitted before a sensor
            // is picked.
            m_model->submitRow();
        } else if (typ == 1 && s.is(col, Role::Skrit)) {
            cancel = keyCode != 0;
        } else if (typ == 5) {
            for (Role r : {Role::Kan1E_GUD, Role::Kan1A_GUD, Role::Kan2E_GUD, Role::Kan2A_GUD,
                           Role::StromE_GUD, Role::StromA_GUD})
                if (s.is(col, r))
                    cancel = cancel || keyCode != 0;
        }
    }
    if ((s.GridModus == 1 || s.GridModus == 2) && typ == 12 && s.is(col, Role::VD)) {
        GridView *g = m_form ? m_form->grid() : nullptr;
        // Without a grid or a current cell the row is -1; DX then stays null and the edit is
        // allowed.
        const int zeile = g && g->currentIndex().isValid() ? g->currentIndex().row() : -1;
        const QVariant dx =
            zeile >= 0 ? m_model->fieldValue(zeile, QStringLiteral("DX")) : QVariant();
        // Doubling the sensor number and a connected Dualix exclude each other, so VD stays closed
        // while DX is not 0.
        if (!dx.isNull() && dx.toInt() != 0) {
            cancel = true;
            platform::ui().msgBox(QStringLiteral("Eine Verdoppelung der Sensornummer\r"
                                                 "ist nicht möglich, da bereits ein\r"
                                                 "Dualix angeschlossen ist"),
                                  platform::MB_OK, QStringLiteral("Eingabefehler"));
        }
    }
}

// Sets the choices of the sensor column: with `nurFreie` the list made for picking, otherwise the
// one the grid holds between edits. A view without that column, a model with fewer columns or a
// closed database leaves the list as it is.
void TableEngine::Grid_FillSensorList(bool nurFreie) {
    const int col = m_state.role(Role::Sensor);
    if (col < 0 || col >= m_model->columns() || !db().isOpen())
        return;
    m_model->setValueList(col, nurFreie ? sensorListe(db(), true) : sensorListeBeiBedarf(db()));
}

// Opens the pair with Grid_SensorEditEnd: the picking list is in place only while the sensor cell
// of view 3 is edited.
void TableEngine::Grid_SensorEditStart(int col) {
    if (m_state.GridTyp == 3 && m_state.is(col, Role::Sensor))
        Grid_FillSensorList(true);
}

void TableEngine::Grid_SensorEditEnd(int col) {
    if (m_state.GridTyp != 3 || !m_state.is(col, Role::Sensor))
        return;
    // The list from Grid_SensorEditStart is replaced first, so that the submit and the repaint
    // already work with the usual one.
    Grid_FillSensorList(false);
    m_model->submitRow();
    if (m_form && m_form->grid())
        m_form->grid()->viewport()->update();
}

// Leaving the row ends the edit state. View 3 gets its usual sensor list back here as well, in
// case the edit ended without Grid_SensorEditEnd.
void TableEngine::Grid_RowChanged() {
    m_state.GridEditAktiv = false;
    if (m_state.GridTyp == 3 && m_state.GridModus == 0)
        Grid_FillSensorList(false);
}

void TableEngine::selChange() {
    if (m_form)
        m_form->Grid1_SelChange();
}

// A non-empty entry that is no number (after the unit rule) is refused; an
// empty one stays empty for the caller's rule. The number replaces `value`.
bool TableEngine::pruefeZahl(int col, QVariant &value, bool &cancel, int einheit) {
    // False has two meanings: with `cancel` unchanged the entry was empty, with `cancel` set it
    // was refused and the user told. Callers must look at `cancel` before they put in their own
    // value for an empty entry.
    if (leer(value))
        return false;
    const QString text = value.toString();
    const std::optional<double> d = einheit == Ampere ? zellZahlMitEinheit(text, QLatin1Char('A'))
                                    : einheit == Kiloohm
                                        ? zellZahlMitEinheit(text, QLatin1Char('K'))
                                        : zellZahl(text);
    if (!d) {
        cancel = true;
        platform::ui().msgBox(
            QStringLiteral("Die Eingabe '%1' in der Spalte '%2' ist keine gültige Zahl.")
                .arg(text.trimmed(), m_model->columnName(col)),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("Eingabefehler"));
        return false;
    }
    // From here on the value is a double and no longer text, so pruefeZielspalte lets it pass
    // without a second check.
    value = *d;
    return true;
}

// Fills `typen` with column name (lower case) to declared type (upper case); spaltenTyp and the
// type tests rely on this spelling. On false the map may hold part of the columns, so callers read
// into a map of their own and drop it.
bool TableEngine::liesSpaltenTypen(const QString &table, QHash<QString, QString> &typen,
                                   DbFehler *fehler) {
    QSqlDatabase verbindung = db();
    const DbOhneWarten sofort(verbindung);
    const DbFehlerWache wache;
    QSqlQuery q(verbindung);
    if (SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
        while (q.next())
            typen.insert(q.value(1).toString().toLower(), q.value(2).toString().toUpper());
        // next() returns false at the end and on an error alike, so the end is checked separately;
        // a list cut short must not pass as complete.
        if (SqlZuEnde(q))
            return true;
    }
    // The first error the guard noted comes before the query's own, which may be a later one or
    // none.
    if (fehler)
        *fehler = wache.erster().vorhanden() ? wache.erster() : DB_Fehler(q);
    return false;
}

// Reads the types of the tables this view writes to, with one query per table however many columns
// share it.
QHash<QString, QHash<QString, QString>> TableEngine::liesSpaltenTypen(const ViewDef &def) {
    QHash<QString, QHash<QString, QString>> typen;
    QSet<QString> gefragt;
    for (const ColumnDef &c : def.columns) {
        const QString t = c.write.table.toLower();
        if (!c.write.isSet() || gefragt.contains(t))
            continue;
        // Noted before the read, so a table that fails is not asked again for its next column.
        gefragt.insert(t);
        QHash<QString, QString> gelesen;
        // A failed table is left out instead of entered empty: spaltenTyp takes a missing table as
        // not yet read, but an empty entry as read.
        if (liesSpaltenTypen(c.write.table, gelesen))
            typen.insert(t, gelesen);
    }
    return typen;
}

// Gives the declared type from the cache and reads the table on first use. No value means the
// table could not be read; an empty text means the column is unknown or has no declared type.
std::optional<QString> TableEngine::spaltenTyp(const QString &table, const QString &column,
                                               DbFehler *fehler) {
    const QString t = table.toLower();
    auto typen = m_spaltenTypen.constFind(t);
    if (typen == m_spaltenTypen.cend()) {
        QHash<QString, QString> gelesen;
        // A failure is not cached, so the next entry tries the database again.
        if (!liesSpaltenTypen(table, gelesen, fehler))
            return std::nullopt;
        typen = m_spaltenTypen.insert(t, gelesen);
    }
    return typen->value(column.toLower());
}

namespace {

// Text fields of the site database hold at most this many characters where
// the database declares no length of its own.
constexpr int kTextLaenge = 255;

// Matches parts of the upper-case type name: BIGINT counts through INT and DOUBLE through DOUB,
// while NUMERIC or DECIMAL does not count as a number.
bool istZahlTyp(const QString &typ) {
    for (const char *s : {"INT", "REAL", "FLOA", "DOUB"})
        if (typ.contains(QLatin1String(s)))
            return true;
    return false;
}

// Longest text of a column declared `typ` (TEXT(15): 15); 0 for no text.
int textLaenge(const QString &typ) {
    // VARCHAR(40) gives 40 and plain TEXT gives kTextLaenge, while DATE gives 0, which
    // pruefeZielspalte takes as no limit from the type.
    if (!typ.contains(QLatin1String("TEXT")) && !typ.contains(QLatin1String("CHAR")))
        return 0;
    static const QRegularExpression laenge(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch m = laenge.match(typ);
    return m.hasMatch() ? m.captured(1).toInt() : kTextLaenge;
}

}  // namespace

// What the column is written into holds only numbers (either decimal sign)
// or texts up to its length; an empty entry is left to the Null rule.
bool TableEngine::pruefeZielspalte(int col, QVariant &value, bool &cancel) {
    const ColumnDef &c = m_model->column(col);
    // Values that are no longer text, such as the numbers from pruefeZahl or the 0 from
    // pruefeKalibrierung, are already settled and pass.
    if (!c.write.isSet() || leer(value) || value.userType() != QMetaType::QString)
        return true;
    DbFehler fehler;
    const std::optional<QString> gelesen = spaltenTyp(c.write.table, c.write.column, &fehler);
    if (!gelesen) {
        // Unchecked, the value is not taken: it stays in the cell to be
        // confirmed again.
        cancel = true;
        platform::ui().msgBox(
            QStringLiteral("Die Eingabe in der Spalte '%1' kann jetzt nicht geprüft werden und "
                           "wurde nicht übernommen; sie bleibt in der Zelle.\r\n\r\nGrund: ")
                    .arg(m_model->columnName(col)) +
                fehler.meldung() +
                QStringLiteral("\r\n\r\nBestätigen Sie sie erneut, sobald die Datenbank frei "
                               "ist."),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("Eingabefehler"));
        return false;
    }
    const QString &typ = *gelesen;
    // Empty entries have left above, so a false from pruefeZahl can only mean a refusal here.
    if (istZahlTyp(typ))
        return pruefeZahl(col, value, cancel, KeineEinheit);
    int laenge = textLaenge(typ);
    // The tighter limit wins: TEXT(15) with a dataWidth of 10 allows 10. Where the type sets no
    // limit, dataWidth alone counts; with neither, the length stays 0 and any text passes.
    if (c.dataWidth > 0)
        laenge = laenge > 0 ? std::min(laenge, c.dataWidth) : c.dataWidth;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    const int n = static_cast<int>(value.toString().size());
    if (laenge <= 0 || n <= laenge)
        return true;
    cancel = true;
    platform::ui().msgBox(QStringLiteral("Die Eingabe in der Spalte '%1' ist zu lang: erlaubt "
                                         "sind höchstens %2 Zeichen, eingegeben wurden %3.")
                              .arg(m_model->columnName(col))
                              .arg(laenge)
                              .arg(n),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Eingabefehler"));
    return false;
}

// Sets the quality bit of an edited measured value in the row's QM field. It needs the entry as it
// was typed and the value before it.
void TableEngine::markiereQM(RowBuffer &row, int col, const QVariant &value, const QVariant &old) {
    // -1 stands for a column that is no measured value, apart from the 0 of one without a bit.
    int bit = -1;
    for (const QMSpalte &q : kQM)
        if (m_state.is(col, q.rolle))
            bit = q.bit;
    if (bit < 0)
        return;
    const std::optional<double> neu = zellZahl(value.toString());
    const std::optional<double> alt = old.isNull() ? std::nullopt : zellZahl(old.toString());
    // Only the amount counts: changing 0,85 to -0,85 leaves QM alone. An empty or unreadable side
    // counts as a change, so clearing a value marks it too.
    if (neu && alt && std::fabs(*neu) == std::fabs(*alt))
        return;
    if (bit == 0)
        return;
    // Bits add up and are not cleared here: QM 1 with an edit of Kan1A (2) becomes 3, and a second
    // edit keeps 3. An empty QM starts at 0.
    const int qm = zellZahl(row.field(QStringLiteral("QM")).toString()).value_or(0);
    row.setField(QStringLiteral("QM"), QString::number(qm | bit));
}

// Calibration factors and constants (view 4): numbers only; an empty or
// unreadable one becomes 0 unless the user was told and the edit cancelled.
bool TableEngine::pruefeKalibrierung(int col, QVariant &value, bool &cancel) {
    // pruefeZahl runs only for the role that `col` holds; any other column passes through
    // unchanged.
    for (Role r : {Role::Kan1F, Role::Kan2F, Role::MikF, Role::Kan1K, Role::Kan2K, Role::MikK})
        if (m_state.is(col, r) && !pruefeZahl(col, value, cancel, KeineEinheit)) {
            // With `cancel` set the typed text must stay for the user to correct; the 0 is for the
            // empty entry.
            if (cancel)
                return false;
            value = 0;
        }
    return true;
}

// Limits (view 5): an emptied limit clears its direction; the limits are
// numbers (currents in mA).
bool TableEngine::pruefeGrenzen(RowBuffer &row, int col, QVariant &value, bool &cancel) {
    // Works in two passes: the direction first, while `value` is still the raw entry, then the
    // number.
    const ViewState &s = m_state;
    // The direction is cleared only where the view has a column for it; role() is negative
    // otherwise.
    for (const GrenzSpalte &g : kGrenzen)
        if (s.is(col, g.wert) && leer(value) && s.role(g.richtung) >= 0)
            row.setValue(s.role(g.richtung), 0);
    for (Role r : {Role::Kan1E, Role::Kan1A, Role::Kan1AC, Role::Kan2E, Role::Kan2A, Role::StromE,
                   Role::StromA}) {
        if (!s.is(col, r))
            continue;
        const bool strom = r == Role::StromE || r == Role::StromA;
        if (!pruefeZahl(col, value, cancel, strom ? Ampere : KeineEinheit)) {
            if (cancel)
                return false;
            // An emptied limit goes on as an empty text, not as 0, which would be a limit of its
            // own.
            value = QString();
        }
    }
    return true;
}

// The handheld file name of an object (view 1): upper case and unique among
// the other objects (message 13).
bool TableEngine::pruefeKartexName(const QVariant &id, QVariant &value, bool &cancel) {
    // The upper-case name goes back into the cell even when it is then refused; an empty name is
    // allowed for any number of objects.
    const QString name = value.toString().trimmed();
    value = name.toUpper();
    if (name.isEmpty())
        return true;
    // Compares through the FOLD collation, with the name as typed. `id` is bound twice: a row that
    // has an ID is kept from matching itself, and a new row without one is compared with all
    // objects.
    QSqlQuery q(db());
    const bool gefunden = SqlAusfuehren(q,
                                        QStringLiteral("SELECT ID FROM Schutzobjekte WHERE "
                                                       "KartexFile = ? COLLATE FOLD AND "
                                                       "(? IS NULL OR ID <> ?)"),
                                        {name, id, id}) &&
                          q.next();
    if (!gefunden)
        return true;
    cancel = true;
    Zeige_Meldung(meldung::KartexNameDoppelt, name);
    return false;
}

// Points (view 3): pipe diameter and resistance are numbers; a chosen sensor
// sets the link's channel flags from its A/B and N/X suffix.
bool TableEngine::pruefeMesspunkt(RowBuffer &row, int col, QVariant &value, bool &cancel) {
    // The two halves do not touch each other: DN and RRohr are checked as numbers, while the
    // sensor column only writes to other columns of the row and leaves `value` as it is.
    const ViewState &s = m_state;
    if ((s.is(col, Role::DN) || s.is(col, Role::RRohr)) &&
        !pruefeZahl(col, value, cancel, KeineEinheit)) {
        if (cancel)
            return false;
        // An emptied diameter or resistance becomes null, whereas an emptied factor in view 4
        // becomes 0.
        value = QVariant();
    }
    if (s.is(col, Role::Sensor)) {
        // `value` may be just the sensor's ID, as the query below uses it; the suffix stands in
        // the text the user picked, so that comes first. A text ending in B sets DX_B to -1 and
        // VD_X to 0; one ending in A or N sets both to 0.
        const QString text = m_model->pendingText().value_or(value.toString());
        if (s.role(Role::DX_B) >= 0)
            row.setValue(s.role(Role::DX_B), text.endsWith(QLatin1Char('B')) ? -1 : 0);
        if (s.role(Role::VD_X) >= 0)
            row.setValue(s.role(Role::VD_X), text.endsWith(QLatin1Char('X')) ? -1 : 0);
        // The hidden serial follows the chosen sensor, so that the cell and
        // its symbol show it before the rows are read again.
        if (s.role(Role::SerialHidden) >= 0) {
            // Stays null when the sensor was cleared or not found, so the cell does not keep the
            // serial of the one before.
            QVariant serial;
            QSqlQuery q(db());
            if (!leer(value) &&
                SqlAusfuehren(q, QStringLiteral("SELECT Serial FROM Sensoren WHERE ID = ?"),
                              {value}) &&
                q.next())
                serial = q.value(0);
            row.setValue(s.role(Role::SerialHidden), serial);
        }
    }
    return true;
}

// Measured values (views 7 and 8): numbers with their unit rule; an edited
// value marks its quality bit.
bool TableEngine::pruefeMesswert(RowBuffer &row, int col, QVariant &value, const QVariant &old,
                                 bool &cancel) {
    // Takes the measured values of kQM and also MikE and MikA, which are checked as numbers but
    // mark no quality bit. Other columns pass untouched.
    const ViewState &s = m_state;
    bool wertSpalte = false;
    for (const QMSpalte &q : kQM)
        wertSpalte = wertSpalte || s.is(col, q.rolle);
    const bool mik = s.is(col, Role::MikE) || s.is(col, Role::MikA);
    if (!wertSpalte && !mik)
        return true;
    const bool strom = s.is(col, Role::StromE) || s.is(col, Role::StromA);
    const int einheit = strom ? Ampere : s.is(col, Role::Res) ? Kiloohm : KeineEinheit;
    // The number goes into a copy, because markiereQM and the empty test below still need the
    // entry as typed.
    QVariant zahl = value;
    if (!pruefeZahl(col, zahl, cancel, einheit) && cancel)
        return false;
    // Comes after the number check, so a refused entry leaves QM as it was.
    if (wertSpalte)
        markiereQM(row, col, value, old);
    value = leer(value) ? QVariant() : zahl;
    return true;
}

// A new point row gets its object and the next sort index of that object.
void TableEngine::neuerMesspunkt(RowBuffer &row) {
    // An object already in the row is kept; only a missing one is filled from the selection.
    if (row.field(QStringLiteral("SO_ID")).isNull())
        row.setField(QStringLiteral("SO_ID"), auswahl().SObjektID);
    // The flag comes from Grid_NeueZeile and falls after the first accepted entry, so later edits
    // of the row do not give it a new index.
    if (!m_state.bGridNeueZeile)
        return;
    QSqlQuery q(db());
    // MAX is null for an object without points; COALESCE makes it -1, so the first point gets 0.
    // With a highest index of 7 the next is 8.
    if (SqlAusfuehren(q,
                      QStringLiteral("SELECT COALESCE(MAX(SortIndex), -1) + 1 FROM "
                                     "Messpunkte WHERE SO_ID = ?"),
                      {auswahl().SObjektID}) &&
        q.next()) {
        const qint32 n = q.value(0).toInt();
        row.setField(QStringLiteral("SortIndex"), n);
        m_model->setInsertValue(QStringLiteral("SortIndex"), n);
    }
}

// Takes an entry through the view's own check, then the target column's, and then updates the
// selection and a new point's fields. A refusal returns at once, so the new-row flag survives and
// the corrected entry still gets its sort index.
void TableEngine::Grid_BeforeColUpdate(RowBuffer &row, int col, QVariant &value,
                                       const QVariant &old, bool &cancel) {
    ViewState &s = m_state;
    const int typ = s.GridTyp;
    const QVariant id = row.field(QStringLiteral("ID"));
    // The row being edited becomes the current area, point or sensor.
    Selection gewaehlt = auswahl();
    if (s.GridModus == 0) {
        if (typ == 0 && !id.isNull()) {
            gewaehlt.BereichID = id.toInt();
            auswahlMelden(gewaehlt);
        }
        bool weiter = true;
        switch (typ) {
        case 1:
            if (s.is(col, Role::Kartexfile))
                weiter = pruefeKartexName(id, value, cancel);
            break;
        case 3: weiter = pruefeMesspunkt(row, col, value, cancel); break;
        case 4: weiter = pruefeKalibrierung(col, value, cancel); break;
        case 5: weiter = pruefeGrenzen(row, col, value, cancel); break;
        case 7:
        case 8: weiter = pruefeMesswert(row, col, value, old, cancel); break;
        default: break;
        }
        // Comes after the view's check, because that one accepts units and may already have turned
        // the text into a number.
        if (!weiter || !pruefeZielspalte(col, value, cancel))
            return;
        // View 8 is left out because its rows belong to a point through MP_ID; their own ID is not
        // the point's.
        if (typ != 8 && !id.isNull()) {
            gewaehlt.MPID = id.toInt();
            auswahlMelden(gewaehlt);
        }
    } else if (!pruefeZielspalte(col, value, cancel)) {
        return;
    }
    if (s.GridModus == 2 && !id.isNull()) {
        gewaehlt.SensorID = id.toInt();
        auswahlMelden(gewaehlt);
    }
    if (s.GridModus == 0 && typ == 3)
        neuerMesspunkt(row);
    s.bGridNeueZeile = false;
}

// Links the row to the selected parent: E_ID in view 1, SO_ID in view 3, MP_ID in view 8. View 4
// has no parent to set; there an empty sensor becomes 0.
void TableEngine::Grid_SetParentID(RowBuffer &row) {
    if (m_state.GridModus != 0)
        return;
    const int typ = m_state.GridTyp;
    auto eltern = [&](const QString &feld, qint32 wert) {
        row.setField(feld, wert);
        // A new row has its parent noted with the model's insert values as well, as neuerMesspunkt
        // does for SortIndex.
        if (row.isNewRow())
            m_model->setInsertValue(feld, wert);
    };
    if (typ == 1)
        eltern(QStringLiteral("E_ID"), auswahl().BereichID);
    else if (typ == 3)
        eltern(QStringLiteral("SO_ID"), auswahl().SObjektID);
    else if (typ == 8)
        eltern(QStringLiteral("MP_ID"), auswahl().MPID);
    else if (typ == 4 && m_state.role(Role::Sensor) >= 0 &&
             leer(row.value(m_state.role(Role::Sensor))))
        row.setValue(m_state.role(Role::Sensor), 0);
}

// Arms neuerMesspunkt, which runs with the first accepted entry of the row.
void TableEngine::Grid_NeueZeile() {
    m_state.bGridNeueZeile = true;
}

void TableEngine::Grid_NeuerBereich(const RowRef &row) {
    if (m_state.GridModus != 0 || m_state.GridTyp != 0)
        return;
    // Its type list was written with the row (writeDependents).
    const QVariant id = row.field(QStringLiteral("ID"));
    // The new area becomes the selected one, so objects entered next get its ID through
    // Grid_SetParentID. Without an ID the selection stays.
    if (!id.isNull()) {
        Selection s = auswahl();
        s.BereichID = id.toInt();
        auswahlMelden(s);
    }
}

// Three stores: Ort of view 3 has slot 0, Ort2 of views 5 and 7 shares slot 1, so a drag in one
// also counts for the other, and the rest are keyed by view, field and caption.
void TableEngine::Grid_ColResize(int col, int width) {
    const int typ = m_state.GridTyp;
    if (m_state.GridModus == 0 && typ == 3 && m_state.is(col, Role::Ort)) {
        m_state.GridBreite_Ort[0] = width;
    } else if (m_state.GridModus == 0 && (typ == 5 || typ == 7) && m_state.is(col, Role::Ort2)) {
        // Narrower than 300 twips (20 px) is stored as no width.
        m_state.GridBreite_Ort[1] = width < 20 ? 0 : width;
    } else if (col >= 0 && col < m_model->columns()) {
        // Any other column keeps the dragged width when its view comes again.
        const ColumnDef &c = m_model->column(col);
        m_state.GridBreite_Spalte.insert(ViewState::spaltenSchluessel(typ, c.dataField, c.caption),
                                         width);
    }
}

}  // namespace views
