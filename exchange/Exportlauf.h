#pragma once
// What the handheld file exports (measurement, mask and tank files) share:
// the object's header, the priority filter, the rows of an export and the
// message for a file that cannot be written.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

#include "exchange/Codepage.h"
#include "exchange/Messdateiexport.h"
#include "platform/Dateischreiber.h"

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
Objektkopf Lies_Objektkopf(qint32 objektId);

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

// Tells the user that `pfad` cannot be written and why, in a box titled
// `titel`; false.
bool Melde_Schreibfehler(const QString &pfad, const QString &grund, const QString &titel);
// The same for a failure of the writer: its message (the file and the
// reason).
bool Melde_Schreibfehler(const platform::Schreibfehler &fehler, const QString &titel);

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
struct Exporthinweise {
    QString titel;           // of the box
    QString verluste;        // the losses, one paragraph each; empty when none
    bool ohnePunkt = false;  // message 30
};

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
