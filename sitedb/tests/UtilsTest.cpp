/*
 * Pins the results of small helpers for Null values, decimal signs, paths, separated fields,
 * blanks, file dialogs and folders. Most cases are tables of input and expected text, run in a
 * loop that names the failing input. The decimal tests change the default locale of the process
 * and have to restore it. The dialog tests queue answers in a fake user interface first, call the
 * helper, and then read the recorded calls to see how often and with which texts the user was
 * asked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "sitedb/Utils.h"
#include "testsupport/FakeUi.h"

namespace {

// --- NullToStr ------------------------------------------------------------

TEST(NullToStr, NullWirdLeererTextAlleAnderenWerteBleiben) {
    EXPECT_EQ(NullToStr(QVariant()), QVariant(QString()));
    EXPECT_EQ(NullToStr(QVariant(QMetaType::fromType<int>())).toString(), QString());
    // A Null of a number type must come back as text; a value that is not Null keeps its own type,
    // even a 0.
    EXPECT_EQ(NullToStr(QVariant(QMetaType::fromType<int>())).typeId(), QMetaType::QString);

    const QVariant zahl(12.5);
    EXPECT_EQ(NullToStr(zahl).typeId(), QMetaType::Double);
    EXPECT_EQ(NullToStr(zahl).toDouble(), 12.5);
    EXPECT_EQ(NullToStr(QVariant(0)).typeId(), QMetaType::Int);
    EXPECT_EQ(NullToStr(QVariant(QStringLiteral(" a "))).toString(), QStringLiteral(" a "));
}

TEST(NullToStr, NullFeldEinerAbfrage) {
    // A connection name of its own keeps this in-memory database apart from the default
    // connection.
    const QString name = QStringLiteral("utilsNullToStr");
    {
        // The connection and the query live in an inner block because Qt wants both gone before
        // removeDatabase is called; otherwise it warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT, c REAL)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES (NULL, NULL, 2.5)")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT a, b, c FROM t")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(NullToStr(q.value(0)).typeId(), QMetaType::QString);
        EXPECT_EQ(NullToStr(q.value(0)).toString(), QString());
        EXPECT_EQ(NullToStr(q.value(1)).toString(), QString());
        EXPECT_EQ(NullToStr(q.value(2)).toDouble(), 2.5);
    }
    QSqlDatabase::removeDatabase(name);
}

// --- Korrigiere_Dezimalzeichen --------------------------------------------

class DezimalTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so it is set back even after a failed
    // check; later tests would otherwise format numbers with a comma.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(DezimalTest, DeutschesSystemMitDezimalkomma) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Only the first point is exchanged: "1.000.5" becomes "1,000.5", and a comma already present
    // stays, so "1,5.5" becomes "1,5,5". Empty text turns into "0".
    const std::vector<std::pair<const char *, const char *>> faelle = {
        {"12.5", "12,5"}, {"12,5", "12,5"}, {"1.000.5", "1,000.5"}, {"", "0"},
        {"17", "17"},     {".5", ",5"},     {"-0.25", "-0,25"},     {"1,5.5", "1,5,5"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Korrigiere_Dezimalzeichen(QString::fromUtf8(f.first)),
                  QString::fromUtf8(f.second))
            << f.first;
}

TEST_F(DezimalTest, SystemMitDezimalpunkt) {
    QLocale::setDefault(QLocale::c());
    // The mirror image: the first comma becomes a point, so "1,000,5" gives "1.000,5".
    const std::vector<std::pair<const char *, const char *>> faelle = {
        {"12,5", "12.5"}, {"12.5", "12.5"}, {"1,000,5", "1.000,5"},
        {"", "0"},        {"17", "17"},     {",5", ".5"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Korrigiere_Dezimalzeichen(QString::fromUtf8(f.first)),
                  QString::fromUtf8(f.second))
            << f.first;
}

// --- paths ----------------------------------------------------------------

TEST(Pfade, OrdnerUndDateinameMitBeidenTrennern) {
    struct Fall {
        const char *pfad;
        const char *ordner;
        const char *name;
    };
    // The folder reaches up to and including the last separator of either kind. The name runs from
    // there to its first point, so "reg.1.txt" gives "reg" and ".profile" gives nothing, while the
    // point in the folder "x.y" does not count.
    const std::vector<Fall> faelle = {
        {"C:\\Corvane\\Download\\reg.1.txt", "C:\\Corvane\\Download\\", "reg"},
        {"/opt/corvane/Download/reg.1.txt", "/opt/corvane/Download/", "reg"},
        {"/opt/corvane\\Konsfak\\VLKF0012.txt", "/opt/corvane\\Konsfak\\", "VLKF0012"},
        {"C:\\x.y/z.txt", "C:\\x.y/", "z"},
        {"datei.a.b", "", "datei"},
        {"datei", "", "datei"},
        {"C:\\Corvane\\", "C:\\Corvane\\", ""},
        {"/opt/corvane/", "/opt/corvane/", ""},
        {"", "", ""},
        {".profile", "", ""},
    };
    for (const Fall &f : faelle) {
        EXPECT_EQ(Get_PathfromFilePath(QString::fromUtf8(f.pfad)), QString::fromUtf8(f.ordner))
            << f.pfad;
        EXPECT_EQ(Get_FileNamefromPath(QString::fromUtf8(f.pfad)), QString::fromUtf8(f.name))
            << f.pfad;
    }
}

// --- fields and spaces ------------------------------------------------------

TEST(Texte, GetFeld) {
    struct Fall {
        const char *zeile;
        int n;
        const char *feld;
    };
    // Fields count from 1. A number below 1 or past the end gives the same empty text as an empty
    // field, and blanks within a field are kept.
    const std::vector<Fall> faelle = {
        {"a;b;c", 1, "a"}, {"a;b;c", 2, "b"},   {"a;b;c", 3, "c"}, {"a;b;c", 4, ""},
        {"a;b;c", 0, ""},  {"a;b;c", -1, ""},   {"a;;c", 2, ""},   {"a;;c", 3, "c"},
        {"", 1, ""},       {"", 2, ""},         {"a;b;", 2, "b"},  {"a;b;", 3, ""},
        {"a;b;", 4, ""},   {" x ; y", 2, " y"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(Get_Feld(QString::fromUtf8(f.zeile), f.n), QString::fromUtf8(f.feld))
            << f.zeile << " " << f.n;
}

TEST(Texte, LeerzeichenEntfernenUndAbschneiden) {
    struct Fall {
        const char *text;
        const char *ohne;
        const char *rechts;
        const char *links;
    };
    // Only the blank itself is removed. A tab or line feed stays and also stops the trimming: "
    // x\n " loses one blank on the right and keeps the line feed.
    const std::vector<Fall> faelle = {
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"  a b  c ", "abc", "  a b  c", "a b  c "},
        {"\ta b\t", "\tab\t", "\ta b\t", "\ta b\t"},
        {" x\n ", "x\n", " x\n", "x\n "},
    };
    for (const Fall &f : faelle) {
        const QString s = QString::fromUtf8(f.text);
        EXPECT_EQ(Entferne_Leerzeichen(s), QString::fromUtf8(f.ohne)) << f.text;
        EXPECT_EQ(Trim_Rechts(s), QString::fromUtf8(f.rechts)) << f.text;
        EXPECT_EQ(Trim_Links(s), QString::fromUtf8(f.links)) << f.text;
    }
}

// --- dialogs ----------------------------------------------------------------

TEST(FileOpenDialog, FragtBisEineVorhandeneDateiGewaehltIst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString da = dir.filePath(QStringLiteral("reg.txt"));
    {
        // The inner block closes the file before the dialog helper looks for it; an empty file is
        // enough, since it only has to exist.
        QFile f(da);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString fehlt = dir.filePath(QStringLiteral("fehlt.txt"));
    const QString start = dir.path() + QStringLiteral("/*.txt");
    const QString filter = QStringLiteral("Registrierungen (*.txt)|*.txt|Alle Dateien (*.*)|*.*");

    testsupport::ScopedFakeUi fake;
    // The answers are handed out in this order: a missing file, a folder, and finally the real
    // file that ends the loop.
    fake.answerText(fehlt).answerText(dir.path()).answerText(da);
    EXPECT_EQ(Util_FileOpenDialog(QStringLiteral("Registrierung dekodieren"), filter, start), da);

    // A missing file and a folder are both reported, then the dialog comes again.
    using testsupport::UiCall;
    const std::vector<UiCall::Kind> folge = {UiCall::OpenFile, UiCall::MsgBox, UiCall::OpenFile,
                                             UiCall::MsgBox, UiCall::OpenFile};
    // Stops the test if the number differs, because the loop indexes both lists together.
    ASSERT_EQ(fake.calls.size(), folge.size());
    for (size_t i = 0; i < folge.size(); ++i) {
        const UiCall &c = fake.calls[i];
        EXPECT_EQ(c.kind, folge[i]) << i;
        // The repeated dialogs must open with the same title, filter and start as the first, not
        // with the rejected answer.
        if (c.kind == UiCall::OpenFile) {
            EXPECT_EQ(c.title, QStringLiteral("Registrierung dekodieren"));
            EXPECT_EQ(c.arg, filter);
            EXPECT_EQ(c.start, start);
        } else {
            EXPECT_EQ(c.style, 48);
            EXPECT_EQ(c.title, QStringLiteral("Corvane"));
        }
    }
    EXPECT_EQ(fake.messageTexts(), (QStringList{fehlt + QStringLiteral(" nicht gefunden!"),
                                                dir.path() + QStringLiteral(" nicht gefunden!")}));
}

TEST(FileOpenDialog, AbbruchOderUnveraenderterStartGibtLeerenText) {
    const QString start = QStringLiteral("/tmp/*.txt");
    // The empty answer stands for a cancelled dialog; the other is the start pattern handed back
    // unchanged.
    for (const QString &antwort : {QString(), start}) {
        testsupport::ScopedFakeUi fake;
        // The second answer would be fetched only if the dialog came again; the single recorded
        // call shows that it does not.
        fake.answerText(antwort).answerText(QStringLiteral("/etc/hostname"));
        EXPECT_EQ(Util_FileOpenDialog(QStringLiteral("T"), QStringLiteral("*.*|*.*"), start),
                  QString());
        ASSERT_EQ(fake.calls.size(), 1u);
        EXPECT_EQ(fake.calls[0].kind, testsupport::UiCall::OpenFile);
    }
}

TEST(BrowseFolder, AbbruchGibt512Leerzeichen) {
    testsupport::ScopedFakeUi fake;
    fake.answerText(QString()).answerText(QStringLiteral("/home/user/Konsfak"));
    const QString abbruch = Util_BrowseFolder(QStringLiteral("Konsfak-Ordner wählen"));
    // A cancelled choice is not an empty text but 512 blanks, so a caller that tests for an empty
    // text would miss it.
    EXPECT_EQ(abbruch, QString(512, QLatin1Char(' ')));
    EXPECT_EQ(Util_BrowseFolder(QStringLiteral("Konsfak-Ordner wählen")),
              QStringLiteral("/home/user/Konsfak"));
    // Stops here if the number of calls is wrong, because the next line reads the first entry.
    ASSERT_EQ(fake.count(testsupport::UiCall::BrowseFolder), 2);
    EXPECT_EQ(fake.calls[0].title, QStringLiteral("Konsfak-Ordner wählen"));
}

TEST(MakeDir, LegtAnUndUebergehtJedenFehler) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString neu = dir.filePath(QStringLiteral("Logging"));
    Util_MakeDir(neu);
    EXPECT_TRUE(QFileInfo(neu).isDir());
    // A second call on an existing folder must leave it in place.
    Util_MakeDir(neu);  // exists already
    EXPECT_TRUE(QFileInfo(neu).isDir());
    // Just one level is created: without the parent nothing appears, not even the parent itself.
    Util_MakeDir(dir.filePath(QStringLiteral("fehlt/unter")));  // parent missing
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fehlt"))));
    Util_MakeDir(QString());
}

}  // namespace
