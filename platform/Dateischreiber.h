#pragma once
// The one way the programs write a file.
//
// A file is written into a temporary file beside it; every write, the flush
// to the disk and the close are checked, the size on the disk is compared
// with what was written (and with the source, for a copy), and only then does
// the temporary file take the place of the old one; the folder is synced
// after that, so that the new name is on the disk too when the call returns.
// Any failure before the rename removes the temporary file and leaves the
// old file byte for byte as it was; the caller gets false and the reason:
// the path and the system's cause in German.
//
// The temporary file is the target's name, a dot and six lower-case
// hexadecimal digits ("Corvane.ini.07b3e1"), carries the writer's mark (the
// extended attribute "user.corvane.temp") and is locked while it is written.
// A writer that is killed leaves it behind: the first write into a folder in
// a run lists the names of that form there, and each write of a target
// removes those of its own name that are plain files with the mark, that no
// running writer holds and that have not changed for a minute. Nothing else
// in the folder is touched; on a file system without extended attributes
// such files stay.
//
// Appending (the logs) writes the whole record in one go and, when that
// fails, cuts the file back to its size before: no half record stays. When
// the file cannot be cut back either, what the failed write left stays, and
// the failure says so (Schreibfehler::altDa is false).
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace platform {

// The system's refusal `fehlernummer` (errno) in German, as a file's failure
// names its cause ("Ein-/Ausgabefehler"), whatever language the system's
// own texts are in; a refusal a file rarely meets in the system's words.
QString systemGrund(int fehlernummer);

// Why a file could not be written.
struct Schreibfehler {
    QString pfad;
    QString grund;         // the cause in German (systemGrund: "Ein-/Ausgabefehler")
    int fehlernummer = 0;  // errno of the failed call, 0 when not a system call
    // A file stood under the name before and still does, as it was (an
    // append that failed and could not be cut back leaves it changed).
    bool altDa = true;

    bool vorhanden() const { return !pfad.isEmpty() || !grund.isEmpty(); }
    bool datentraegerVoll() const;
    // One German sentence for the user, naming the file and the reason.
    QString meldung() const;
};

// A file being written. Use it as any QIODevice (QTextStream, QPdfWriter,
// …): open(WriteOnly) creates the temporary file, abschliessen() puts it in
// place. Destroyed or closed without abschliessen(), the temporary file is
// removed and the old file stays.
class Dateischreiber : public QIODevice {
public:
    explicit Dateischreiber(const QString &pfad);
    ~Dateischreiber() override;

    QString pfad() const { return m_pfad; }

    // The permission bits (e.g. 0600) the written file gets whatever the old
    // one had; by default a replaced file keeps its own and a new one gets
    // the process's default. Set before oeffnen().
    void setzeModus(int modus) { m_modus = modus; }

    // Creates the temporary file; false with fehler() set.
    bool oeffnen();
    bool open(OpenMode mode) override;

    // Flush, sync, close, compare the size on the disk with the bytes
    // written (and with `erwarteteGroesse` when it is not -1), then rename
    // into place and sync the folder. False with fehler() set when anything
    // failed on the way, a write before included; the old file is then
    // unchanged, unless only the folder's sync failed: then the new file
    // stands under the name (fehler().altDa is false) but may not survive a
    // power loss.
    bool abschliessen(qint64 erwarteteGroesse = -1);
    // Drops what was written; the old file stays.
    void verwerfen();
    void close() override { verwerfen(); }

    bool fehlgeschlagen() const { return m_fehler.vorhanden(); }
    const Schreibfehler &fehler() const { return m_fehler; }
    qint64 geschrieben() const { return m_geschrieben; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool leereAus();
    void scheitere(const QString &grund, int fehlernummer);
    void raeumeAuf();

    QString m_pfad;
    QString m_temp;
    bool m_altDa = false;
    int m_modus = -1;
    int m_fd = -1;
    QByteArray m_puffer;
    qint64 m_geschrieben = 0;
    Schreibfehler m_fehler;
};

// Writes `inhalt` as the whole file `pfad`.
bool schreibeDatei(const QString &pfad, const QByteArray &inhalt, Schreibfehler *fehler = nullptr);

// Which permission bits a copy gets.
enum class KopieRechte {
    WieZiel,    // those of the file it replaces (a new one: the process's default)
    WieQuelle,  // those of the source
};

// Copies `quelle` to `ziel` (replacing it only when the copy is whole: the
// same size as the source).
bool kopiereDatei(const QString &quelle, const QString &ziel, Schreibfehler *fehler = nullptr,
                  KopieRechte rechte = KopieRechte::WieZiel);

// Appends `bytes` to `pfad` (created when missing) in one go; on failure the
// file is cut back to its size before (when that fails too, fehler->altDa is
// false). `synchron` waits until the bytes are on the disk.
bool haengeAn(const QString &pfad, const QByteArray &bytes, bool synchron = false,
              Schreibfehler *fehler = nullptr);

// For tests: the writer's system calls (open, write, sync, close, stat,
// rename, truncate) are counted; with a fault set, the k-th call from now on
// fails with `fehlernummer` (ENOSPC, EIO, …) as if the system had refused it.
// k = 0 clears the fault.
namespace schreibpruefung {
void stoere(int k, int fehlernummer);
int aufrufe();  // calls since the last stoere()
}  // namespace schreibpruefung

}  // namespace platform
