#pragma once
// The measuring-point type table: the 23 built-in type codes with their
// descriptions and the current area's own codes, the translation between the
// two vocabularies and the protection-station test.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

inline constexpr int kTypZeilen = 31;

struct TypenState {
    // Rows 0 to 30, columns 1 to 3 (column 0 is unused):
    // 1 standard code, 2 description, 3 the current area's user code.
    QString TypTabelle[kTypZeilen][4];
    // True while column 3 holds user codes of an area; while false both
    // translations return their input unchanged.
    bool bTypenGeladen = false;

    // Every cell empty, no user codes loaded.
    void reset();
};
extern TypenState Typen;

// Empties every cell of the table and clears bTypenGeladen (Typen.reset()).
void TypTabelle_Leeren();
// Fills rows 1 to 23 with the built-in codes and descriptions.
void TypTabelle_Standard();

// Loads the user codes of area `E_ID` from table Typen into column 3.
// False when the query failed (column 3 is then empty).
bool Lade_Typen(qint32 E_ID);

// Replaces the Typen rows of area `E_ID` by the table, in one transaction:
// one row per filled row from 1 on, with the standard code as user code when
// `bStandardAlsUser` is set, else column 3. False when nothing was written.
bool Schreibe_Typen(qint32 E_ID, bool bStandardAlsUser);
// The same on the connection `db` (inside a transaction open there, which it
// joins); `fehler` receives the database's error of a refused statement.
bool Schreibe_Typen(QSqlDatabase db, qint32 E_ID, bool bStandardAlsUser,
                    QSqlError *fehler = nullptr);

// Translates the standard codes inside `text` into the area's user codes
// (parts that match no code follow at the end), and back (parts that match no
// user code are dropped). The result is exactly 4 characters long while user
// codes are loaded.
QString Typ_StandardZuUser(const QString &text);
QString Typ_UserZuStandard(const QString &text);

// True when the point type `code` (in user codes) denotes a protection
// station: LA, LAF, LAS, LAG, LAD, LAP, but not LAA.
bool IsSchutzanlage(const QString &code);
