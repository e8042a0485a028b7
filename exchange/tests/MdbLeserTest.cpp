// Reading a customer's database through the reader program: files that are
// no Access database, a program that crashes, refuses or writes nonsense,
// and a real customer file when one is placed in tests/data/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "exchange/Fremdimport.h"
#include "exchange/MdbLeser.h"
#include "FremdimportFixture.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

using namespace exchange;

namespace {

const QString kMdbread = QStringLiteral(CORVANE_MDBREAD);

class MdbLeserTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString datei(const QString &name, const QByteArray &inhalt) const {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return p;
    }
    // A stand-in reader program: a shell script.
    // Each stand-in program gets a file of its own: a file that was just
    // executed is never rewritten (exec of a file still open for writing
    // elsewhere fails with "text file busy").
    QString programm(const QByteArray &skript) const {
        static int nummer = 0;
        const QString p = datei(QStringLiteral("leser%1.sh").arg(++nummer),
                                "#!/bin/sh\n" + skript + "\n");
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return p;
    }
    QString fehlerVon(const QString &pfad, const QString &prog = kMdbread) const {
        MdbLeser l(pfad, prog);
        Fremdzeilen z;
        QString fehler;
        EXPECT_FALSE(l.lesen(kMessTabelle, kMessSpalten, &z, &fehler)) << pfad.toStdString();
        EXPECT_TRUE(z.empty());
        return fehler;
    }

    QTemporaryDir dir;
};

TEST_F(MdbLeserTest, FilesThatAreNoAccessDatabaseAreRefused) {
    fremdfixture::SiteDb site;  // an SQLite file
    QByteArray jetKopf(4096, '\0');
    jetKopf[1] = 1;
    jetKopf.replace(4, 15, "Standard Jet DB");
    const QString faelle[] = {
        datei("text.mdb", "INV_OBJ;MSNUMM\r\nA;1\r\n"),
        site.db.path(),
        datei("leer.mdb", QByteArray()),
        datei("kopf.mdb", jetKopf.left(100)),  // a Jet header, cut off
        dir.filePath("fehlt.mdb"),
    };
    for (const QString &f : faelle)
        EXPECT_EQ(fehlerVon(f), QStringLiteral("Die Datei ist keine lesbare Access-Datenbank."))
            << f.toStdString();
}

// Random pages behind a Jet 4 header: the reader program may refuse or
// crash; Corvane gets a refusal or rows of the asked width.
TEST_F(MdbLeserTest, RandomPagesBehindAJetHeader) {
    QRandomGenerator zufall(66);
    for (int lauf = 0; lauf < 25; ++lauf) {
        QByteArray b(4096 * int(1 + zufall.bounded(4)), '\0');
        for (char &c : b)
            c = char(zufall.bounded(256));
        b.replace(0, 20, QByteArray("\0\1\0\0Standard Jet DB\0", 20));
        b[0x14] = 1;
        MdbLeser l(datei(QStringLiteral("zufall.mdb"), b), kMdbread);
        Fremdzeilen z;
        QString fehler;
        if (l.lesen(kMessTabelle, kMessSpalten, &z, &fehler)) {
            for (const QStringList &r : z)
                ASSERT_EQ(r.size(), 4);
        } else {
            EXPECT_FALSE(fehler.isEmpty());
        }
    }
}

TEST_F(MdbLeserTest, TheProgramsFailuresBecomeTheFilesFault) {
    const QString f = datei("kunde.mdb", "x");
    struct Fall {
        QByteArray skript;
        const char *fehler;
    } faelle[] = {
        {"kill -SEGV $$", "abgestürzt"},
        {"echo DAT >&2; exit 4", "Der Tabelle MESS fehlt die Spalte DAT."},
        {"exit 3", "Die Tabelle MESS fehlt."},
        {"exit 6", "Die Tabelle MESS ist unvollständig"},
        {"exit 9", "mit dem Fehler 9"},
        {"printf 'A\\t1\\n'", "hat 2 statt 4 Felder"},
        {"printf 'A\\t1\\tP\\tWeg'", "unvollständig"},
    };
    for (const Fall &c : faelle)
        EXPECT_TRUE(fehlerVon(f, programm(c.skript)).contains(QString::fromUtf8(c.fehler)))
            << c.skript.constData() << ": " << fehlerVon(f, programm(c.skript)).toStdString();
    EXPECT_TRUE(fehlerVon(f, dir.filePath("kein-programm")).contains("nicht gestartet"));
}

// A program that hangs, floods its warnings without a row, writes more rows
// than the file can hold, or delivers rows too slowly to end is stopped; its
// last warning is named, and what Corvane keeps of its warnings stays
// bounded whatever it writes.
TEST_F(MdbLeserTest, AProgramThatHangsOrLoopsIsStopped) {
    const QString kunde = datei("kunde.mdb", QByteArray(4096, 'x'));
    const struct {
        const char *was;
        QByteArray skript;
        const char *fehler;
        const char *zuletzt;
    } faelle[] = {
        {"hangs", "exec sleep 30", "antwortet nicht mehr", ""},
        {"warnings without a row",
         "yes 'Warning: mdb_col_to_string called on unsupported data type 0.' >&2",
         "keine Zeile der Tabelle MESS",
         "Letzte Meldung des Leseprogramms: Warning: mdb_col_to_string called on unsupported "
         "data type 0."},
        {"rows without end", "yes 'A\t1\tP\tWeg'", "mehr Zeilen der Tabelle MESS", ""},
        {"a row now and then, never done",
         "while true; do printf 'A\t1\tP\tWeg\n'; echo weiter >&2; sleep 0.1; done",
         "nicht fertig", "Letzte Meldung des Leseprogramms: weiter"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.was);
        MdbLeser l(kunde, programm(f.skript));
        l.setWartezeit(1000);
        l.setGesamtzeit(3000);
        Fremdzeilen z;
        QString fehler;
        EXPECT_FALSE(l.lesen(kMessTabelle, kMessSpalten, &z, &fehler));
        EXPECT_TRUE(z.empty());
        EXPECT_TRUE(fehler.contains(QLatin1String(f.fehler))) << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(QLatin1String(f.zuletzt))) << fehler.toStdString();
    }
}

// The missing column's name comes from the end of the warnings, however
// many came before it.
TEST_F(MdbLeserTest, TheLastWarningsAreKept) {
    MdbLeser l(datei("kunde.mdb", "x"),
               programm("yes 'Warning: page 7' | head -c 300000 >&2; echo BEZEICH >&2; exit 4"));
    Fremdzeilen z;
    QString fehler;
    EXPECT_FALSE(l.lesen(kMessTabelle, kMessSpalten, &z, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Der Tabelle MESS fehlt die Spalte BEZEICH."));
}

TEST_F(MdbLeserTest, ArgumentsReachTheProgramUnchanged) {
    // Blanks, quotes and shell characters in the path stay one argument.
    const QString f = datei("a b'; rm -rf x $(id).mdb", "x");
    MdbLeser l(f, programm("d=$(dirname \"$0\"); for a in \"$@\"; do printf '%s|' \"$a\"; "
                           "done > \"$d/argumente\"; exit 3"));
    Fremdzeilen z;
    QString fehler;
    EXPECT_FALSE(l.lesen(kPotmessTabelle, kPotmessSpalten, &z, &fehler));
    QFile argumente(dir.filePath("argumente"));
    ASSERT_TRUE(argumente.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argumente.readAll()),
              f + "|POTMESS|INV_OBJ|MSNUMM|DAT|K1B|K1F|");
}

// A refused file through the whole import: the file is named, nothing is
// written.
TEST_F(MdbLeserTest, ImportOfARefusedFileWritesNothing) {
    fremdfixture::SiteDb site;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::FakeProgress fortschritt;
    fenster.sel.BereichID = site.nord;
    const QString vorher = site.stand();
    const QString f = datei("text.mdb", "kein Access");
    MdbLeser l(f, kMdbread);
    Import_FremdDatenbank(f, l);
    EXPECT_EQ(site.stand(), vorher);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QDir::toNativeSeparators(f)));
    EXPECT_FALSE(fortschritt.isVisible());
    mpSuchCache().leeren();
}

// A customer's database placed in tests/data/ (not in the repository) is
// read completely.
TEST_F(MdbLeserTest, CustomerFileInTestData) {
    const QStringList dateien =
        QDir(QStringLiteral(CORVANE_TEST_DATA)).entryList({"*.mdb", "*.MDB"}, QDir::Files);
    if (dateien.isEmpty())
        GTEST_SKIP() << "no customer database in tests/data/";
    for (const QString &name : dateien) {
        MdbLeser l(QDir(QStringLiteral(CORVANE_TEST_DATA)).filePath(name), kMdbread);
        Fremdzeilen mess, potmess;
        QString fehler;
        EXPECT_TRUE(l.lesen(kMessTabelle, kMessSpalten, &mess, &fehler)) << fehler.toStdString();
        EXPECT_TRUE(l.lesen(kPotmessTabelle, kPotmessSpalten, &potmess, &fehler))
            << fehler.toStdString();
    }
}

}  // namespace
