#pragma once
// The receive road's own tables in the site database:
//   - SMS_Empfang: one receipt per stored received message (its message key
//     and when it was stored). A message whose key has a receipt is not
//     decoded again.
//   - SMS_Ausgang: forward SMS written together with their message, waiting to
//     be moved into the send queue, each with the program that claimed it
//     (Programm: its computer and program folder, "<computer>:<folder>") and
//     when it claimed it (Beansprucht, UTC, "yyyy-MM-dd HH:mm:ss"), indexed
//     by the claim time. Several programs may use one site database; a row
//     is moved by the one that claimed it. Both columns and the index came
//     after the table: an outbox of an earlier version gets them at the
//     opening. An earlier version, which knows neither, still writes and
//     moves rows (it leaves them empty).
//   - Datenbankkennung: one row, the database's identity: 16 random hex
//     digits made once, which the file keeps whatever its name or place (a
//     copy keeps it too). The forward's key names the database by it.
// All come with the opening (Empfang_TabellenAnlegen, Empfang_KennungAnlegen);
// receipts older than kEmpfangAufbewahrungMonate months go at each opening
// (Empfang_Aufraeumen).
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// Months a receipt is kept.
inline constexpr int kEmpfangAufbewahrungMonate = 6;

// Creates the two tables on `db` when they are missing and adds the claim
// columns and their index to an outbox made without them, in one transaction that takes the
// write lock first (waiting for it as every write does) and looks at the
// tables and columns under it: programs opening the database at the same
// moment each find it as the one before left it, and what is missing is
// made once. True when they exist afterwards.
bool Empfang_TabellenAnlegen(QSqlDatabase db);
// Called inside that transaction right before the first missing column is
// added: for tests that let another program open the database meanwhile.
// Empty (the default): nothing.
void Empfang_SetVorDemSpaltenAnfuegen(std::function<void()> hook);
// Whether both tables exist on `db`, the outbox with its claim columns and
// their index.
bool Empfang_TabellenVorhanden(QSqlDatabase db);
// Removes the receipts stored before `vor` on `db`; the number removed, -1 on
// failure.
int Empfang_Aufraeumen(QSqlDatabase db, const QDateTime &vor);

// Gives `db` its identity when it has none (the table and its row, in one
// transaction). True when it has one afterwards.
bool Empfang_KennungAnlegen(QSqlDatabase db);
// The identity of the database open as dbMain; empty when it has none or it
// cannot be read.
QString Empfang_Kennung();

// On dbMain: whether the message with `schluessel` has a receipt (false when
// it cannot be read).
bool Empfang_Bekannt(const QString &schluessel);
// Writes the receipt of `schluessel` stored at `zeit` (kept when it exists).
bool Empfang_Eintragen(const QString &schluessel, const QDateTime &zeit);

// A forward SMS waiting in the outbox. IDs are never given twice in one
// database (AUTOINCREMENT).
struct AusgangsSatz {
    qint64 id = 0;
    QString satz;      // the send-queue record
    QString programm;  // the program that claimed it; empty: none
};
// A program's claim of outbox rows: its identity and the moment (any time
// zone; stored as UTC).
struct AusgangsAnspruch {
    QString programm;
    QDateTime zeit;
};
// Puts a send-queue record into the outbox, claimed by `anspruch` (by none
// when it names no program).
bool Ausgang_Eintragen(const QString &satz, const AusgangsAnspruch &anspruch = {});
// The waiting records, oldest first; none when the table cannot be read.
std::optional<QList<AusgangsSatz>> Ausgang_Lesen();

// Which step of Ausgang_Beanspruchen failed.
enum class AusgangsSchritt {
    Lesen,
    Beanspruchen,
};
// What Ausgang_Beanspruchen claims.
enum class AusgangsUmfang {
    Frei,       // every row free to the program
    NurEigene,  // its own rows alone, renewed: a program that cannot send now
};
// The waiting records, oldest first, after `anspruch.programm` has claimed
// for itself at `anspruch.zeit`, in one write transaction that reads them
// again, every row free to it: a row no program claims, one whose claim was
// made before `verfallen` (its program gone for long), and one of its own
// claimed before `erneuern` (renewed, so that it does not fall to another
// while the program runs). With AusgangsUmfang::NurEigene only the last:
// the rows of no program and those of a program gone stay as they are. A
// row another program claimed since `verfallen` stays that program's. When
// no row is free, the rows are only read (no write). None when they cannot
// be read or claimed: then `gescheitert`, where given, says which.
std::optional<QList<AusgangsSatz>>
Ausgang_Beanspruchen(const AusgangsAnspruch &anspruch, const QDateTime &verfallen,
                     const QDateTime &erneuern, AusgangsSchritt *gescheitert = nullptr,
                     AusgangsUmfang umfang = AusgangsUmfang::Frei);
// Whether the outbox holds a row free to every program that can send: one
// no program claims, or one whose claim was made before `verfallen`. Looks
// into the index by claim time only: its cost does not grow with the
// outbox. None when it cannot be read.
std::optional<bool> Ausgang_FreieDa(const QDateTime &verfallen);
// Gives the rows `ids` that `programm` claimed free again (claimed by none,
// as a row of an earlier version), in one write transaction: a program
// that cannot send keeps no claim. A row another program holds now stays
// its. False when they cannot be changed.
bool Ausgang_Freigeben(const QString &programm, const QList<qint64> &ids);
// Removes one record from the outbox.
bool Ausgang_Entfernen(qint64 id);
