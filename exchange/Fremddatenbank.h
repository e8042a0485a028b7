#pragma once
// A customer's own measurement database: its tables MESS (the measuring
// points) and POTMESS (the measured potentials) read as rows of texts, and
// what the import makes of them. Fremdimport.h stores the result.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QByteArray;

namespace exchange {

// The columns the import reads, in the order the rows deliver them.
inline const QString kMessTabelle = QStringLiteral("MESS");
inline const QString kPotmessTabelle = QStringLiteral("POTMESS");
inline const QStringList kMessSpalten = {QStringLiteral("INV_OBJ"), QStringLiteral("MSNUMM"),
                                         QStringLiteral("BEZEICH"), QStringLiteral("ORT")};
inline const QStringList kPotmessSpalten = {QStringLiteral("INV_OBJ"), QStringLiteral("MSNUMM"),
                                            QStringLiteral("DAT"), QStringLiteral("K1B"),
                                            QStringLiteral("K1F")};

using Fremdzeilen = std::vector<QStringList>;

// Reads tables of a foreign database.
class FremdLeser {
public:
    virtual ~FremdLeser() = default;
    // The rows of `tabelle`, each holding the fields of `spalten` in that
    // order as texts (Null as an empty text). False with `fehler` (a German
    // sentence for the user) when the database, the table or one of the
    // columns cannot be read; `zeilen` is then empty.
    virtual bool lesen(const QString &tabelle, const QStringList &spalten, Fremdzeilen *zeilen,
                       QString *fehler) = 0;
};

// Tables held in memory. Tables and columns are found by name, case not
// significant, as in a database file.
class SpeicherLeser : public FremdLeser {
public:
    void tabelle(const QString &name, const QStringList &spalten, Fremdzeilen zeilen);
    bool lesen(const QString &tabelle, const QStringList &spalten, Fremdzeilen *zeilen,
               QString *fehler) override;
    // How often `tabelle` has been read.
    int lesungen(const QString &tabelle) const;

private:
    struct Tabelle {
        QStringList spalten;
        Fremdzeilen zeilen;
        int lesungen = 0;
    };
    std::map<QString, Tabelle> m_tabellen;  // by upper-case name
};

// The output of the table reader program: one line per row, ended by "\n",
// fields separated by "\t"; inside a field "\t", "\n", "\r" and "\\" stand
// for tab, line feed, carriage return and backslash, and a field that is
// exactly "\N" is Null. Text is UTF-8. False with `fehler` when a line has
// not `spalten` fields, holds an unknown escape or invalid UTF-8, or the
// last line is not ended.
bool Lies_Mdbausgabe(const QByteArray &ausgabe, int spalten, Fremdzeilen *zeilen,
                     QString *fehler);

// A potential as the foreign database holds it: a number with "." or "," as
// the decimal point, blanks around it allowed; nothing for any other text.
std::optional<double> Fremdzahl(const QString &text);
// The date of a measurement: "yyyy-MM-dd" or "dd.MM.yyyy", each with an
// optional time of day ("HH:mm" or "HH:mm:ss"), as written (UTC, so that no
// time of day is missing); nothing for any other text.
std::optional<QDateTime> Fremddatum(const QString &text);

// One MESS row the import uses.
struct FremdPunkt {
    QString objekt;  // INV_OBJ
    QString nummer;  // MSNUMM
    QString typ;     // BEZEICH
    QString ort;     // ORT
};

// One usable POTMESS row, in the units of the site database.
struct FremdWert {
    QDate tag;                   // the day of DAT
    double kan1E = 0.0;          // -K1B / 1000
    std::optional<double> kan1A;  // -K1F / 1000; nothing when K1F is no number
};

// What the import stores, worked out from the two tables.
struct FremdPlan {
    // The MESS rows ordered by object name, then point number (case not
    // significant; rows of equal keys keep their order), without the rows
    // whose INV_OBJ or MSNUMM is empty.
    std::vector<FremdPunkt> punkte;
    // MESS rows left out for an empty INV_OBJ or MSNUMM.
    int ohneSchluessel = 0;
    // The usable values of a point, ordered by DAT. A point listed twice in
    // MESS gets its values twice.
    const std::vector<FremdWert> &werte(const FremdPunkt &p) const;

    QHash<QString, std::vector<FremdWert>> werteNachPunkt;
};

// The plan for rows `mess` (fields as kMessSpalten) and `potmess` (fields as
// kPotmessSpalten). A POTMESS row is usable when K1B is a number and DAT a
// date; it belongs to the MESS rows of the same object name and point number
// (case not significant).
FremdPlan Plane_Fremdimport(const Fremdzeilen &mess, const Fremdzeilen &potmess);

}  // namespace exchange
