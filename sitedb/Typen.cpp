/*
 * Holds a table of type codes in the global Typen and translates codes between the standard set
 * (column 1) and an area's own set (column 3). TypTabelle_Standard fills columns 1 and 2;
 * Lade_Typen then matches an area's rows against column 1, so the standard codes must be in place
 * first. Schreibe_Typen stores the table for an area. Both translations depend on bTypenGeladen
 * and return their text unchanged until a load has matched a row.
 */
#include "sitedb/Typen.h"

#include <QSqlQuery>
#include <QVariant>

#include "sitedb/Datenbank.h"

TypenState Typen;

void TypenState::reset() {
    *this = TypenState();
}

namespace {

struct Standardtyp {
    const char *code;
    const char *beschreibung;
};

// Rows 1 to 23 of the table.
const Standardtyp kStandardtypen[] = {
    {"P", "Potential"},
    {"S", "Mantelrohr"},
    {"K", "Fremdleitung"},
    {"I", "Isolierverbindung"},
    {"IA", "Isolierverbindung am Abzweig"},
    {"IB", "Isolierverbindung gebrückt"},
    {"IG", "Isolierverbindung Gebäude"},
    {"IU", "Isolierverbindung Umgehung"},
    {"R", "Rohrstrom"},
    {"RA", "Rohrstrom am Abzweig"},
    {"LA", "Schutzanlage"},
    {"LAF", "Fremdstromschutzanlage"},
    {"LAS", "Soutirage"},
    {"LAG", "Galvanische Anoden"},
    {"LAD", "Drainage"},
    {"LAP", "Potentialverbindung"},
    {"LAA", "Abzweig"},
    {"E", "Erder"},
    {"EK", "Erder mit Thyristorabgrenzeinheit Kurzzeitbeeinflussung"},
    {"EL", "Erder mit Thyristorabgrenzeinheit Langzeitbeeinflussung"},
    {"M", "Messprobe"},
    {"B", "Probeblech"},
    {"CuD", "Düker"},
};

void leereUserCodes() {
    for (int i = 0; i < kTypZeilen; ++i)
        Typen.TypTabelle[i][3].clear();
}

// Greedy translation, longest pieces first: codes of column `von` found in
// `text` are replaced by the code of column `nach` of the same row. Rows 1
// to 29 take part; after a match the scan starts again at the first position.
QString uebersetze(QString text, int von, int nach, bool restAnhaengen) {
    if (!Typen.bTypenGeladen)
        return text;
    if (text.isEmpty())
        return QStringLiteral("    ");

    QString out;
    int L = text.length();
    do {
        int start = 1;
        do {
            int k = 1;
            do {
                const QString &quelle = Typen.TypTabelle[k][von];
                // L is at least 1 here, so a row with an empty source code is never found. From
                // the standard codes, "LAF " matches nothing at L = 4; at L = 3 it matches row 12,
                // before "LA" (row 11) could take part of it.
                if (quelle.length() == L && text.mid(start - 1, L) == quelle) {
                    text.remove(start - 1, L);
                    out += Typen.TypTabelle[k][nach];
                    start = 1;
                }
                ++k;
            } while (!(L + start - 1 > text.length() || k == 30));
            ++start;
        } while (!(L + start - 1 > text.length()));
        --L;
    } while (!(text.isEmpty() || L == 0));

    if (restAnhaengen)
        out += text;
    if (out.length() > 4)
        out.truncate(4);
    return out.leftJustified(4, QLatin1Char(' '));
}

}  // namespace

void TypTabelle_Leeren() {
    Typen.reset();
}

void TypTabelle_Standard() {
    int zeile = 1;
    for (const Standardtyp &t : kStandardtypen) {
        Typen.TypTabelle[zeile][1] = QString::fromUtf8(t.code);
        Typen.TypTabelle[zeile][2] = QString::fromUtf8(t.beschreibung);
        ++zeile;
    }
}

bool Lade_Typen(qint32 E_ID) {
    // Dropped before the query, so that a failed query leaves no codes of the previously loaded
    // area in use.
    Typen.bTypenGeladen = false;
    leereUserCodes();

    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT E_ID, Standard, \"User\", SortIndex FROM Typen "
                                      "WHERE E_ID = ? ORDER BY SortIndex"),
                       {E_ID}))
        return false;
    while (q.next()) {
        // Null reads as an empty text; an empty standard code matches the
        // first row without a code.
        const QString standard = q.value(1).toString();
        const QString user = q.value(2).toString();
        // The user code goes to the first row with this standard code. If an area lists a standard
        // code twice, the entry with the higher SortIndex is read later and wins.
        for (int k = 1; k < kTypZeilen; ++k) {
            if (Typen.TypTabelle[k][1] == standard) {
                Typen.TypTabelle[k][3] = user;
                Typen.bTypenGeladen = true;
                break;
            }
        }
    }
    return SqlZuEnde(q);
}

bool Schreibe_Typen(qint32 E_ID, bool bStandardAlsUser) {
    return Schreibe_Typen(dbMain(), E_ID, bStandardAlsUser);
}

bool Schreibe_Typen(QSqlDatabase db, qint32 E_ID, bool bStandardAlsUser, QSqlError *fehler) {
    DbTransaktion t(db);
    QSqlQuery q(db);
    // The statement's own error comes first; when the transaction could not start, q has run
    // nothing and the connection's error is reported. The false it returns is also the result when
    // the commit fails.
    auto fehlschlag = [&] {
        if (fehler)
            *fehler = q.lastError().isValid() ? q.lastError() : db.lastError();
        return false;
    };
    if (!t.ok())
        return fehlschlag();
    if (!SqlAusfuehren(q, QStringLiteral("DELETE FROM Typen WHERE E_ID = ?"), {E_ID}))
        return fehlschlag();

    if (!SqlVorbereiten(q, QStringLiteral("INSERT INTO Typen (E_ID, Standard, \"User\", SortIndex) "
                                          "VALUES (?, ?, ?, ?)")))
        return fehlschlag();
    // Stops at the first row without a standard code, so the codes must stand without gaps from
    // row 1. The row number is stored as SortIndex.
    for (int i = 1; i < kTypZeilen && !Typen.TypTabelle[i][1].isEmpty(); ++i) {
        if (!SqlAusfuehren(
                q, QVariantList{E_ID, Typen.TypTabelle[i][1],
                                bStandardAlsUser ? Typen.TypTabelle[i][1] : Typen.TypTabelle[i][3],
                                i}))
            return fehlschlag();
    }
    return t.commit() || fehlschlag();
}

QString Typ_StandardZuUser(const QString &text) {
    return uebersetze(text, 1, 3, true);
}

QString Typ_UserZuStandard(const QString &text) {
    return uebersetze(text, 3, 1, false);
}

bool IsSchutzanlage(const QString &code) {
    // Tested on the standard code, so an area's own codes count too. "LAF " gives true; "LAA "
    // also contains "LA" but is a branch and gives false.
    const QString standard = Typ_UserZuStandard(code);
    return standard.contains(QStringLiteral("LA")) && !standard.contains(QStringLiteral("LAA"));
}
