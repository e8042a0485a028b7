#pragma once
// What the handheld file exports (measurement, mask and tank files) share:
// the object's header, the priority filter, the rows of an export, the run
// that reads and writes them off the window thread, and what an export
// tells.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

#include "exchange/Codepage.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Zeilen.h"
#include "platform/Dateischreiber.h"
#include "sitedb/Datenbank.h"

namespace exchange {

// A number column's value; missing for Null.
std::optional<double> Zahlwert(const QVariant &v);

// The header fields of the exported object.
struct Objektkopf {
    bool gefunden = false;
    QString kommentar;
    std::optional<double> skrit;
    int sortCrit = 0;
};
// The header of object `objektId` read on `db`; an object that is not there
// is not `gefunden`. Nothing when the read failed (noted as a statement's
// failure is: DB_LetzterFehler, the watches): a failed read is never taken
// for a missing object.
std::optional<Objektkopf> Lies_Objektkopf(QSqlDatabase db, qint32 objektId);

// The condition of priority filter `prioritaet` on the column "Priority" of
// `tabelle` (" AND ..."), its value appended to `werte`: 1, 2 or 3 keeps
// points of at least that priority, 4 points whose priority is not 3 or
// missing, any other value all.
QString Prioritaetsfilter(int prioritaet, const QString &tabelle, QVariantList *werte);

// The source of the rows of an export of object `objektId`: " FROM ...
// WHERE ... ORDER BY ..." with the points as P (the latest-values view for
// LetzteWerte) and their value rows as W; the Leerformular has no W. Ordered
// by the object's own `sortCrit`; the values to bind are appended to `werte`.
QString Exportquelle(Messdateiinhalt inhalt, qint32 objektId, qint32 messreiheId, int sortCrit,
                     QVariantList *werte);

// The points whose nominal diameter did not fit the file's field of
// `breite` characters and was left empty, each named once.
class Durchmesserverluste {
public:
    explicit Durchmesserverluste(int breite) : m_breite(breite) {}
    void punkt(const QString &nummer, double dn);
    bool leer() const { return m_punkte.isEmpty(); }
    // "N Messpunkte haben einen Nenndurchmesser, ..." with the first points
    // and their diameters named; empty when every diameter fitted.
    QString meldung() const;

private:
    int m_breite;
    QStringList m_punkte;  // number and diameter as named
};

// What an export has to tell about a file it wrote whole: the texts the
// file could not carry (Zeichenverluste) and the diameters it left empty,
// and for a mask whose priority filter left no point, message 30. Told
// once the file is where the user looks for it: at once for a file the
// user chose, after the transfer for a file that goes to a handheld.
// Or, for a file it did not write, why.
struct Exporthinweise {
    QString titel;           // of the box
    QString verluste;        // the losses, one paragraph each; empty when none
    bool ohnePunkt = false;  // message 30
    // Why the file was not written (the file before stays as it was); empty
    // when it was. A write that failed names the file; a read that failed
    // does not, for a caller that names the file the user knows.
    QString grund;
    // The database could not be read (a lock, a read the disk refused):
    // another export meets the same while it lasts.
    bool datenbank = false;
};

// Shows the busy cursor over the main window while it lives.
class Sanduhr {
public:
    Sanduhr();
    ~Sanduhr();
    Sanduhr(const Sanduhr &) = delete;
    Sanduhr &operator=(const Sanduhr &) = delete;
};

// Why an export could not read the database, for the user: that it could
// not, the cause (DbFehler::meldung; none known: that alone) and the
// database's file `datenbank`.
QString Datenbank_Lesefehler(const DbFehler &fehler, const QString &datenbank);
// The message for file `pfad` that was not written for `grund`
// (Datenbank_Lesefehler): the file, the cause and that a file of that name
// stays as it was.
QString Exportlesefehler(const QString &pfad, const QString &grund);

// What the lines of a handheld file export found besides themselves: the
// diameters left empty and, for a mask, that no point passed the filter.
struct Exportbefund {
    Durchmesserverluste durchmesser{0};
    bool ohnePunkt = false;
};

// The content of a handheld file export: writes its lines to `s` from what
// it reads on `db`; false when a read failed.
using Exportinhalt = std::function<bool(QSqlDatabase db, Zeilenschreiber &s, Exportbefund &befund)>;

// Writes one handheld file (`art` names it in the log, `titel` in the
// boxes) to `pfad`: `inhalt` reads and writes on a thread of its own with a
// connection of its own, everything in one read transaction, while the
// window stays alive (its timers run, it paints) with the busy cursor; a
// lock another program holds is waited for there as long as a connection
// waits, never on the window thread. The file takes the place of `pfad`
// only when it was written whole and no statement of the run failed,
// whether `inhalt` looked at its result or not: a read that failed is never
// written out as an empty value, the file before stays, and the user is
// told the file, that the database could not be read and why (a write that
// failed: the file and why). What the written file could not carry (and
// message 30) is told at once, or, like a failure, handed to `hinweise` for
// a caller that tells it once the file is where the user looks for it.
// True when the file was written.
bool Schreibe_Exportdatei(const QString &pfad, const QString &titel, const char *art,
                          Exporthinweise *hinweise, const Exportinhalt &inhalt);

// The notes on file `pfad` (logged) for the losses of its texts and
// diameters.
Exporthinweise Zeichenverlusthinweise(const Zeichenverluste &verluste, const QString &pfad,
                                      const QString &titel, const Durchmesserverluste &durchmesser);

// Tells `hinweise` for the file the user finds at `pfad` (a file on a
// device: its path there): "Die Datei … wurde geschrieben." with the
// losses, in a box titled as they say, then message 30. Nothing when they
// are empty.
void Melde_Exporthinweise(const Exporthinweise &hinweise, const QString &pfad);

// An export's end: its notes told now for `pfad`, or, when the caller takes
// them (`aufgeschoben` not null), handed to it to tell once the file is
// where the user looks for it.
void Melde_Exporthinweise(const Exporthinweise &hinweise, const QString &pfad,
                          Exporthinweise *aufgeschoben);

// Names the texts that file `pfad` could not carry whole (Zeichenverluste)
// and the diameters it left empty, once, in a box titled `titel`; nothing
// when everything went in whole.
void Melde_Zeichenverluste(const Zeichenverluste &verluste, const QString &pfad,
                           const QString &titel,
                           const Durchmesserverluste &durchmesser = Durchmesserverluste(0));

}  // namespace exchange
