// The database commands with the site database on a disk that is full (a
// real small tmpfs): the duplicate removal (menu command and start option),
// the compaction and the switch to another database in the options each
// tell it once, naming the file and what was being done, with SQLite's
// text; the database open before stays open. The start and the switch
// with a call of open() the system refuses, at each call, with each cause:
// the database opened writes, or the cause is named. The messages as the
// program shows them over the window are kept as pictures (de_DE,
// 1024×768). A switch whose cause lasts, so that the way back fails too,
// leaves no connection on either file and says that no database is open.
// Besides, the compaction of a shared database that another office reads
// meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <iostream>

#include "TickWindow.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/Settings.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolDispatcher.h"
#include "platform/IniFile.h"
#include "platform/ui/QtUi.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/Sensoren.h"
#include "testsupport/AnderesProgramm.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/ModalBox.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

using namespace mainwindow;

namespace {

const QSize kSchirm(1024, 768);

// A loaded window whose site database lies on a small tmpfs of its own,
// opened there as the program opens a database; the first tick is the
// test's.
struct Fenster : TickWindow {
    testsupport::KleinesDateisystem fs{2048};
    std::function<void(QDialog &)> onDialog = [](QDialog &d) { d.reject(); };
    bool bereit = false;

    Fenster() {
        if (!loaded || !fs.bereit())
            return;
        w.setDialogRunner([this](QDialog &d) { onDialog(d); });
        bereit = zieheUm();
        f.ui.clear();
    }
    ~Fenster() {
        iniSettings().bStartClrDuplicate = false;
        DB_Schliessen();
    }

    // The database into the small file system, everything of its log in the
    // file itself first.
    bool zieheUm() {
        QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString ziel = fs.pfad() + QStringLiteral("/corvane.mdb");
        DB_Schliessen();
        if (!QFile::copy(Programm.sDBPath, ziel))
            return false;
        Programm.sDBPath = ziel;
        return Oeffne_Datenbank();
    }
    // One area in the database, then the first tick.
    void gestartetMit(const char *bereich) {
        ASSERT_TRUE(ausfuehren(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('%1')")
                                   .arg(QLatin1String(bereich))));
        w.Timer1_Timer();
    }
    void send(const char *key) { w.dispatcher().barMain_ToolClick(QString::fromLatin1(key)); }
    bool ausfuehren(const QString &sql) { return QSqlQuery(dbMain()).exec(sql); }
    int zeilen(const char *tabelle) {
        QSqlQuery q(dbMain());
        return q.exec(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(tabelle)) && q.next()
                   ? q.value(0).toInt()
                   : -1;
    }
};

// Shows `m` as the program shows it over the window of 1024×768 and keeps
// the picture of both; returns its path.
QString bildDerMeldung(const testsupport::UiCall &m, MainWindow &w, const QString &name) {
    w.resize(kSchirm);
    w.show();
    QApplication::processEvents();
    QString pfad;
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        QApplication::processEvents();
        QImage schirm = w.grab().toImage();
        EXPECT_EQ(schirm.size(), kSchirm);
        const QPoint bei = box->mapToGlobal(QPoint()) - w.mapToGlobal(QPoint());
        QPainter p(&schirm);
        p.fillRect(QRect(bei - QPoint(1, 1), box->size() + QSize(2, 2)), Qt::black);
        p.drawPixmap(bei, box->grab());
        p.end();
        EXPECT_TRUE(QRect(QPoint(), kSchirm).contains(QRect(bei, box->size())))
            << "the message leaves the screen";
        pfad = testsupport::saveImagePng(schirm, name);
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtUi(&w).msgBox(m.text, m.style, m.title);
    return pfad;
}

const QString kVoll = QStringLiteral("Der Datenträger der Datenbank ist voll.");

}  // namespace

// Repeats in the raw readings and the statistics, the disk full: the menu
// command and the start option at the first tick each tell once which
// removals failed, in which file and why (the one without repeats as well:
// what it has checked cannot be written); the rows stay.
TEST(DatabaseFullDisk, DuplicateRemovalIsToldOnceWithFileAndOperation) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    for (const bool menue : {true, false}) {
        SCOPED_TRACE(menue ? "menu command" : "start option at the first tick");
        Fenster t;
        if (!t.fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
        ASSERT_TRUE(t.bereit);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(t.ausfuehren("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E) VALUES "
                                     "(4, '2024-03-01 06:15:00', 812.5)"));
            ASSERT_TRUE(t.ausfuehren("INSERT INTO SensorStat (Sensor_ID, Datum, Batterie) VALUES "
                                     "(4, '2024-03-01 00:00:00', 7)"));
        }
        iniSettings().bStartClrDuplicate = !menue;
        if (menue)
            t.w.Timer1_Timer();
        ASSERT_TRUE(t.fs.fuelle(0));
        if (menue)
            t.send("miDBdup");
        else
            t.w.Timer1_Timer();
        ASSERT_EQ(t.f.ui.messages().size(), 1u) << t.f.ui.messageTexts().join('|').toStdString();
        const testsupport::UiCall m = t.f.ui.messages()[0];
        EXPECT_EQ(m.text, QStringLiteral("In der Datenbank\r\n") + Programm.sDBPath +
                              QStringLiteral("\r\nkonnten doppelte Werte nicht gelöscht werden."
                                             "\r\n\r\nLöschen doppelter Sensorwerte (Tabelle "
                                             "SensorMW):\r\n") +
                              kVoll +
                              QStringLiteral("\r\n\r\nLöschen doppelter Messwerte (Tabelle "
                                             "MP_MW):\r\n") +
                              kVoll +
                              QStringLiteral("\r\n\r\nLöschen doppelter Statistiken (Tabelle "
                                             "SensorStat):\r\n") +
                              kVoll +
                              QStringLiteral("\r\n\r\nAus diesen Tabellen wurde nichts gelöscht."))
            << m.text.toStdString();
        EXPECT_EQ(t.zeilen("SensorMW"), 2);
        EXPECT_EQ(t.zeilen("SensorStat"), 2);
        if (menue)
            EXPECT_FALSE(
                bildDerMeldung(m, t.w, QStringLiteral("full-disk-duplicate-removal")).isEmpty());
        t.fs.leere();
    }
}

// Too little room for the compacted copy: told once, naming the database,
// the step and the copy; the database is opened again as it was and the
// program goes on.
TEST(DatabaseFullDisk, CompactionIsToldOnceWithFileAndStep) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Fenster t;
    if (!t.fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
    ASSERT_TRUE(t.bereit);
    t.gestartetMit("Nord");
    t.w.show();
    t.f.ui.answer(platform::ID_YES);
    // Room for the log's index of the opening after it, not for the copy.
    ASSERT_TRUE(t.fs.fuelle(64 * 1024));
    t.send("miDBcomp");
    const QStringList texte = t.f.ui.messageTexts();
    ASSERT_EQ(texte.size(), 2) << texte.join('|').toStdString();  // the question, the failure
    const QString kopie = DB_Sicherungsname(Programm.sDBPath);
    EXPECT_EQ(texte[1], QStringLiteral("Die Datenbank\r\n") + Programm.sDBPath +
                            QStringLiteral("\r\nwurde nicht komprimiert.\r\n\r\nSchritt: "
                                           "Schreiben der komprimierten Kopie\r\nDatei: ") +
                            kopie + QStringLiteral("\r\nGrund: ") + kVoll +
                            QStringLiteral("\r\n\r\nDie Datenbank ist unverändert."));
    EXPECT_FALSE(QFile::exists(kopie));
    EXPECT_TRUE(dbMain().isOpen());
    EXPECT_EQ(t.zeilen("Eigentuemer"), 1);
    EXPECT_TRUE(t.w.isVisible());
    t.fs.leere();
    EXPECT_FALSE(bildDerMeldung(t.f.ui.messages()[1], t.w, QStringLiteral("full-disk-compaction"))
                     .isEmpty());
}

// Another database chosen in the options whose disk is full: its opening
// says so once, naming the file (not "Keine Datenbank", which would send
// the user to correct the path); the database open before stays open and
// stays the one the settings name.
TEST(DatabaseFullDisk, SwitchToADatabaseOnAFullDiskKeepsTheOpenOne) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Fenster t;
    if (!t.fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
    ASSERT_TRUE(t.bereit);
    t.gestartetMit("Bleibt");
    // The other database lies on a disk of its own, which is full.
    testsupport::KleinesDateisystem andererDatentraeger(1024);
    ASSERT_TRUE(andererDatentraeger.bereit());
    const QString vorher = Programm.sDBPath;
    const QString andere = andererDatentraeger.pfad() + QStringLiteral("/andere.mdb");
    ASSERT_TRUE(QFile::copy(t.f.app.filePath("Datenbank/corvane.mdb"), andere));
    ASSERT_TRUE(andererDatentraeger.fuelle(0));
    t.onDialog = [&](QDialog &dlg) {
        auto &o = dynamic_cast<Dlg_Optionen &>(dlg);
        o.txtDir(0)->setText(andere);
        o.btnOK()->click();
    };
    t.send("miOptions");
    EXPECT_EQ(Programm.sDBPath, vorher);
    EXPECT_NE(
        platform::IniFile(Programm.sAppPath + "Corvane.ini").read("Verzeichnisse", "Datenbank"),
        andere);
    EXPECT_TRUE(dbMain().isOpen());
    EXPECT_EQ(t.zeilen("Eigentuemer"), 1);
    ASSERT_EQ(t.f.ui.messages().size(), 1u) << t.f.ui.messageTexts().join('|').toStdString();
    const testsupport::UiCall m = t.f.ui.messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("Die Datenbank\r\n") + andere +
                          QStringLiteral("\r\nkann nicht geöffnet werden.\r\n\r\nDer "
                                         "Datenträger der Datenbank ist voll."
                                         "\r\n\r\nSchaffen Sie Platz auf dem Datenträger der "
                                         "Datenbank und versuchen Sie es dann erneut."));
    EXPECT_EQ(m.title, QStringLiteral("Datenbank Zugriffsproblem"));
    andererDatentraeger.leere();
    EXPECT_FALSE(bildDerMeldung(m, t.w, QStringLiteral("full-disk-database-switch")).isEmpty());
}

namespace {

// The descriptors of the process open on the database `pfad` or its
// journal files (a connection of the program's on it).
QStringList offeneDateien(const QString &pfad) {
    QStringList offen;
    const QString ziel = QFileInfo(pfad).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString datei = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (!ziel.isEmpty() && datei.startsWith(ziel))
            offen << datei;
    }
    return offen;
}

// Whether `db` writes: a row written and taken away again.
bool schreibt(QSqlDatabase db) {
    QSqlQuery q(db);
    return db.isOpen() &&
           q.exec(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Schreibprobe')")) &&
           q.exec(QStringLiteral("DELETE FROM Eigentuemer WHERE Name = 'Schreibprobe'"));
}

// dbMain and the table's own connection are open on `pfad` and write.
void beideSchreibenAuf(MainWindow &w, const QString &pfad) {
    const QSqlDatabase tabelle = w.engine().data().database();
    EXPECT_TRUE(dbMain().databaseName().contains(pfad)) << dbMain().databaseName().toStdString();
    EXPECT_TRUE(tabelle.databaseName().contains(pfad)) << tabelle.databaseName().toStdString();
    EXPECT_TRUE(schreibt(dbMain()));
    EXPECT_TRUE(schreibt(tabelle));
}

// The one message of a refused opening of `pfad`, checked; message 37
// names the file whose opening `schicht` refused.
testsupport::UiCall refusal(const testsupport::ScopedFakeUi &ui, const QString &pfad,
                            const testsupport::Systemursache &u,
                            const testsupport::SqliteStoerung &schicht) {
    EXPECT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
    if (ui.messages().empty())
        return {};
    EXPECT_TRUE(testsupport::istOeffnungsmeldung(
        ui.messages()[0].text, pfad, u, testsupport::alsBenannt(pfad, schicht.verweigert())));
    return ui.messages()[0];
}

}  // namespace

// One call of open() for a file of the site database refused by the
// system at the start, at each call in turn (the check's, the upgrades',
// the table's connection's, dbMain's; SQLite opens a file it may not open
// for writing read-only), with each cause: the program starts on a
// database dbMain and the table's connection write, or it ends on the
// no-database path after one message naming the file and the cause.
TEST(DatabaseOpening, StartAtEachOpenWithEachCauseWritesOrEndsWithTheCause) {
    for (const int nummer : testsupport::kOpenVerweigerungen) {
        const testsupport::Systemursache &u = testsupport::systemursache(nummer);
        WindowFixture f;
        const QString pfad = f.app.filePath("Datenbank/corvane.mdb");
        testsupport::SqliteStoerung schicht(pfad);
        ASSERT_TRUE(schicht.bereit());
        StartOptions o;
        o.programFolder = f.folder();
        o.exeName = QStringLiteral("corvane");
        int k = 1;
        for (bool verweigert = true; verweigert; ++k) {
            SCOPED_TRACE(testing::Message() << u.name << ", call " << k);
            ASSERT_LT(k, 80) << "the start never passes";
            f.ui.clear();
            MainWindow w;
            w.setPrintPreview(&f.print);
            w.setScreenInfo({kSchirm, 24});
            schicht.verweigereOpenAb(k, nummer);
            const bool gestartet = w.Form_Load(o);
            verweigert = schicht.gescheitert() > 0;
            schicht.aufheben();
            if (gestartet) {
                w.Timer1().stop();
                EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
                beideSchreibenAuf(w, pfad);
                w.Form_Unload();
                // As when the program has ended.
                DB_Schliessen();
                continue;
            }
            EXPECT_TRUE(verweigert);
            refusal(f.ui, pfad, u, schicht);
            EXPECT_FALSE(w.Timer1().isActive());
            EXPECT_FALSE(dbMain().isOpen());
            EXPECT_TRUE(offeneDateien(pfad).isEmpty())
                << offeneDateien(pfad).join(' ').toStdString();
        }
        std::cout << "[ fault    ] open() refused with " << u.name
                  << " at each call of the start: " << k - 1 << " starts" << std::endl;
    }
}

namespace {

// What a started program shows and holds of its database: the tree's nodes
// (key and text, in their order), the version of its schema, and which of
// `serials` the sensor caches flag as Dualix and as doubled.
QStringList startbild(MainWindow &w, const QList<qint32> &serials) {
    QStringList bild;
    for (QTreeWidgetItemIterator it(w.TreeView1()); *it; ++it)
        bild << NavTree::key(*it) + QLatin1Char('=') + (*it)->text(0);
    QSqlQuery q(dbMain());
    bild << QStringLiteral("Version ") +
                (q.exec(QStringLiteral("SELECT Version FROM Version")) && q.next()
                     ? q.value(0).toString()
                     : QStringLiteral("?"));
    for (const qint32 s : serials)
        bild << QStringLiteral("%1 DX %2 VD %3")
                    .arg(s)
                    .arg(sensorKanalFlags().bSensorDualix(s))
                    .arg(sensorKanalFlags().bSensorVD(s));
    return bild;
}

// Sensors beyond the first three of the site: six-digit serials from
// kWeitere, every 50th with the Dualix add-on, every 50th after the 25th
// doubled, so that the sensors fill pages of their own.
constexpr qint32 kWeitere = 200000;
constexpr int kAnzahlWeitere = 600;

// A site database with three areas, each with an object and a point, the
// first three of `serials` linked to them (the first with the Dualix
// add-on, the second doubled), the sensors beyond, and two phone numbers,
// brought up to date and written back whole: its bytes.
QByteArray siteMitDreiBereichen(const QList<qint32> &serials) {
    FixtureDb site;
    if (!site.ok() || serials.size() < 3)
        return {};
    const char *bereiche[] = {"Nord", "Süd", "Weißenfels"};
    for (int i = 0; i < 3; ++i) {
        const qint32 punkt =
            site.addMesspunkt(site.addSchutzobjekt(site.addBereich(QString::fromUtf8(bereiche[i])),
                                                   QStringLiteral("Leitung %1").arg(i + 1)),
                              QStringLiteral("KP %1").arg(i + 1));
        if (punkt == 0 || !site.addZuordnung(site.addSensor(serials[i]), punkt))
            return {};
    }
    QSqlQuery q(dbMain());
    if (!q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) INSERT INTO Sensoren (Serial, Telefon, NetzSoll, "
                               "Netz, DX, VD) SELECT %2 + i, '+49171' || (1000000 + i), 0, 0, "
                               "CASE WHEN i % 50 = 0 THEN -1 ELSE 0 END, "
                               "CASE WHEN i % 50 = 25 THEN -1 ELSE 0 END FROM n")
                    .arg(kAnzahlWeitere - 1)
                    .arg(kWeitere)) ||
        !q.exec(QStringLiteral("UPDATE Sensoren SET DX = -1 WHERE Serial = %1").arg(serials[0])) ||
        !q.exec(QStringLiteral("UPDATE Sensoren SET VD = -1 WHERE Serial = %1").arg(serials[1])) ||
        site.insert(QStringLiteral("GSM"),
                    {{QStringLiteral("Nummer"), QStringLiteral("+4917012345")},
                     {QStringLiteral("Kommentar"), QStringLiteral("Büro")}}) == 0 ||
        site.insert(QStringLiteral("GSM"),
                    {{QStringLiteral("Nummer"), QStringLiteral("+4915198765")},
                     {QStringLiteral("Kommentar"), QStringLiteral("Störungsdienst")}}) == 0)
        return {};
    QTemporaryDir ordner;
    const QString kopie = ordner.filePath(QStringLiteral("site.mdb"));
    if (!site.kopiereNach(kopie))
        return {};
    QFile f(kopie);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the table of the started window `w` has read what it reads
// (waited for, never for a time).
bool tabelleGelesen(MainWindow &w) {
    const views::RecordSource &d = w.engine().data();
    return testsupport::waitUntil([&d] { return !d.isReading() && !d.zaehlt(); }, 20000);
}

// `pfad` as `inhalt` alone, without the journal files of a run before.
void legeNeuAn(const QString &pfad, const QByteArray &inhalt) {
    for (const char *endung : {"-wal", "-shm", "-journal"})
        QFile::remove(pfad + QLatin1String(endung));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(inhalt), inhalt.size());
}

}  // namespace

// One read of the site database the system refuses at the start (EIO below
// SQLite's file layer, which reports a page it cannot read as a damaged
// database), at each read in turn of a whole start up to the tree filled
// and the table shown, each from the same file: the database as shipped
// after a clean and after an unclean end (its upgrade runs at the start),
// and a site with three areas, 603 sensors over several pages of their own
// (Dualix and doubled ones among them) and phone numbers. The program
// starts with everything a start without the failure shows and holds (the
// tree's every node, the schema brought up to date, the sensor caches) and
// without a word; or it ends after one message naming the file and the
// input/output error, with no connection left on the file. Never message 9
// (no database here) nor a damaged file, whatever step of the start met it;
// never a start that goes on with a part left out.
TEST(DatabaseOpening, StartWithAReadFailingAtEachReadNamesTheReadError) {
    const testsupport::Systemursache &eio = testsupport::systemursache(EIO);
    // The site's first three sensors and some of those beyond, the last
    // ones of their pages: which of them the caches flag.
    const QList<qint32> serials = {4711,
                                   100001,
                                   250,
                                   kWeitere + kAnzahlWeitere - 50,
                                   kWeitere + kAnzahlWeitere - 25,
                                   kWeitere + kAnzahlWeitere - 1};
    const struct {
        const char *name;
        bool site;
        bool unsauber;
    } lagen[] = {
        {"the shipped database after a clean end", false, false},
        {"the shipped database after an unclean end", false, true},
        {"a site with three areas", true, false},
    };
    for (const auto &lage : lagen) {
        SCOPED_TRACE(lage.name);
        WindowFixture f;
        const QString pfad = f.app.filePath("Datenbank/corvane.mdb");
        const QByteArray vorlage =
            lage.site ? siteMitDreiBereichen(serials) : f.app.readFile("Datenbank/corvane.mdb");
        ASSERT_FALSE(vorlage.isEmpty());
        testsupport::SqliteStoerung schicht(pfad);
        ASSERT_TRUE(schicht.bereit());
        StartOptions o;
        o.programFolder = f.folder();
        o.exeName = QStringLiteral("corvane");
        o.unsauberBeendet = lage.unsauber;
        // What the same start shows without a failure.
        QStringList erwartet;
        QString tabelle;
        {
            legeNeuAn(pfad, vorlage);
            MainWindow w;
            w.setPrintPreview(&f.print);
            w.setScreenInfo({kSchirm, 24});
            ASSERT_TRUE(w.Form_Load(o)) << f.ui.messageTexts().join('|').toStdString();
            w.Timer1().stop();
            ASSERT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
            erwartet = startbild(w, serials);
            ASSERT_TRUE(tabelleGelesen(w));
            tabelle = w.statusPanels().text("Tabelle");
            w.Form_Unload();
            DB_Schliessen();
        }
        if (lage.site) {
            for (const char *bereich : {"Nord", "Süd", "Weißenfels"})
                EXPECT_TRUE(erwartet.join('|').contains(QString::fromUtf8(bereich)));
            for (const char *flags : {"4711 DX 1 VD 0", "100001 DX 0 VD 1", "200550 DX 1 VD 0",
                                      "200575 DX 0 VD 1", "200599 DX 0 VD 0"})
                EXPECT_TRUE(erwartet.contains(QString::fromLatin1(flags))) << flags;
        }
        // Where the read fails: in the system's read below SQLite's file
        // layer, and in that layer itself (a file layer that reports the
        // read it could not make, which no watch of the system sees).
        // The system's refusals the program sees whatever SQLite makes of
        // them: each is told. A read the file layer reports and SQLite gets
        // over is no read missing.
        const struct {
            const char *name;
            testsupport::SqliteStoerung::Ebene ebene;
            bool jedeGesagt;
        } ebenen[] = {
            {"in the system's read", testsupport::SqliteStoerung::Ebene::System, true},
            {"in SQLite's file layer", testsupport::SqliteStoerung::Ebene::Schicht, false},
        };
        for (const auto &ebene : ebenen) {
            int k = 1;
            int beendet = 0;
            int nichtGelesen = 0;
            int ueberstanden = 0;
            for (bool gestoert = true; gestoert; ++k) {
                SCOPED_TRACE(testing::Message() << ebene.name << ", read " << k);
                ASSERT_LT(k, 2000) << "the start never passes";
                legeNeuAn(pfad, vorlage);
                f.ui.clear();
                MainWindow w;
                w.setPrintPreview(&f.print);
                w.setScreenInfo({kSchirm, 24});
                schicht.stoereLesenAb(k, true, ebene.ebene);
                const bool gestartet = w.Form_Load(o);
                gestoert = schicht.gescheitert() > 0;
                schicht.aufheben();
                const QStringList texte = f.ui.messageTexts();
                for (const QString &text : texte) {
                    EXPECT_NE(text, Meldung_Bauen(meldung::KeineDatenbank, pfad).text);
                    EXPECT_TRUE(text.contains(QString::fromUtf8(eio.satz))) << text.toStdString();
                    for (const char *falsch : {"beschädigt", "disk I/O error", "malformed"})
                        EXPECT_FALSE(text.contains(QString::fromUtf8(falsch)))
                            << text.toStdString();
                }
                if (gestartet) {
                    w.Timer1().stop();
                    EXPECT_TRUE(texte.isEmpty()) << texte.join('|').toStdString();
                    EXPECT_EQ(startbild(w, serials).join('\n').toStdString(),
                              erwartet.join('\n').toStdString());
                    ASSERT_TRUE(tabelleGelesen(w));
                    // The table's rows, shown as not read (in red, with the
                    // cause), are read again when asked; else the start got
                    // over the failed read with nothing left out.
                    if (gestoert &&
                        w.statusPanels().text("Tabelle").contains(QString::fromUtf8(eio.satz))) {
                        ++nichtGelesen;
                        w.engine().aktualisiere();
                        ASSERT_TRUE(tabelleGelesen(w));
                    } else if (gestoert) {
                        ++ueberstanden;
                        EXPECT_FALSE(ebene.jedeGesagt) << "a refused read not told";
                    }
                    EXPECT_EQ(w.statusPanels().text("Tabelle"), tabelle);
                    w.Form_Unload();
                    DB_Schliessen();
                    continue;
                }
                ++beendet;
                EXPECT_EQ(texte.size(), 1) << texte.join('|').toStdString();
                EXPECT_TRUE(texte.isEmpty() || texte[0].contains(QDir::toNativeSeparators(pfad)));
                EXPECT_FALSE(dbMain().isOpen());
                EXPECT_TRUE(offeneDateien(pfad).isEmpty())
                    << offeneDateien(pfad).join(' ').toStdString();
            }
            EXPECT_GT(beendet, 0);
            std::cout << "[ fault    ] EIO on one read " << ebene.name
                      << " at each read of the start of " << lage.name << ": " << k - 1
                      << " starts, " << beendet << " ended with the read error, " << nichtGelesen
                      << " with the table's rows shown as not read, " << ueberstanden
                      << " whole without a word" << std::endl;
        }
    }
}

namespace {

// A loaded window after its first tick; the options, when asked for, are
// confirmed with the database path `wohin` typed in.
struct Wechselfenster : TickWindow {
    QString wohin;
    Wechselfenster() {
        w.setDialogRunner([this](QDialog &dlg) {
            auto &o = dynamic_cast<Dlg_Optionen &>(dlg);
            o.txtDir(0)->setText(wohin);
            o.btnOK()->click();
        });
        if (loaded)
            w.Timer1_Timer();
    }
    // The options confirmed with the database `pfad`.
    void wechsle(const QString &pfad) {
        wohin = pfad;
        w.dispatcher().barMain_ToolClick(QStringLiteral("miOptions"));
    }
};

}  // namespace

// The same in a switch to another database in the options: refused with
// one message naming the file and the cause, the database open before
// stays the one dbMain and the table write and the one Corvane.ini names
// (the file unchanged); or taken, and both write on the new one. The
// first refusal of each cause is kept as a picture over the window.
TEST(DatabaseOpening, SwitchAtEachOpenWithEachCauseKeepsTheOpenDatabaseAndTheIni) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Wechselfenster t;
    ASSERT_TRUE(t.loaded);
    const QString vorher = Programm.sDBPath;
    const QString ini = Programm.sAppPath + QStringLiteral("Corvane.ini");
    QTemporaryDir ordner;
    const QString andere = ordner.filePath(QStringLiteral("andere.mdb"));
    ASSERT_TRUE(schema::createStartDatabase(andere));
    const auto wechsle = [&t](const QString &pfad) { t.wechsle(pfad); };
    // The options written once: a switch writes them again as they are.
    wechsle(vorher);
    testsupport::SqliteStoerung schicht(andere);
    ASSERT_TRUE(schicht.bereit());
    for (const int nummer : testsupport::kOpenVerweigerungen) {
        const testsupport::Systemursache &u = testsupport::systemursache(nummer);
        bool gezeigt = false;
        int k = 1;
        for (bool verweigert = true; verweigert; ++k) {
            SCOPED_TRACE(testing::Message() << u.name << ", call " << k);
            ASSERT_LT(k, 80) << "the switch never passes";
            const QByteArray iniVorher = t.f.app.readFile("Corvane.ini");
            t.f.ui.clear();
            schicht.verweigereOpenAb(k, nummer);
            wechsle(andere);
            verweigert = schicht.gescheitert() > 0;
            schicht.aufheben();
            if (Programm.sDBPath == andere) {
                EXPECT_TRUE(t.f.ui.messages().empty())
                    << t.f.ui.messageTexts().join('|').toStdString();
                EXPECT_EQ(platform::IniFile(ini).read("Verzeichnisse", "Datenbank"), andere);
                beideSchreibenAuf(t.w, andere);
                t.f.ui.clear();
                wechsle(vorher);
                ASSERT_EQ(Programm.sDBPath, vorher) << t.f.ui.messageTexts().join('|').toStdString();
                continue;
            }
            EXPECT_TRUE(verweigert);
            const testsupport::UiCall m = refusal(t.f.ui, andere, u, schicht);
            EXPECT_EQ(Programm.sDBPath, vorher);
            EXPECT_EQ(t.f.app.readFile("Corvane.ini"), iniVorher);
            beideSchreibenAuf(t.w, vorher);
            if (!gezeigt && !m.text.isEmpty()) {
                gezeigt = true;
                EXPECT_FALSE(bildDerMeldung(m, t.w,
                                            QStringLiteral("database-switch-refused-%1")
                                                .arg(QString::fromLatin1(u.name).toLower()))
                                 .isEmpty());
            }
        }
        std::cout << "[ fault    ] open() refused with " << u.name
                  << " at each call of the switch: " << k - 1 << " switches" << std::endl;
    }
}

// A switch to another database of the same folder while every opening of
// a file there for writing fails from the k-th of the switch's openings on
// (a lasting cause: a failing disk, a full one, no descriptors left), at
// each k: the switch is refused, and afterwards no connection of the
// program is open on the refused file. Where the database before cannot be
// opened again either, every connection is closed (nothing open on it
// either), the program says in German that no database is open, takes no
// received message, and its table shows nothing without a word; Corvane.ini
// still names the database before, and once the cause is gone, the options
// confirmed as they stand open it again, dbMain and the table writing, as
// does the next start of the program.
TEST(DatabaseOpening, ASwitchWithALastingCauseLeavesNoConnectionOnTheRefusedFile) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Wechselfenster t;
    ASSERT_TRUE(t.loaded);
    const QString vorher = Programm.sDBPath;
    const QString ini = Programm.sAppPath + QStringLiteral("Corvane.ini");
    const QString andere = QFileInfo(vorher).absolutePath() + QStringLiteral("/andere.mdb");
    ASSERT_TRUE(schema::createStartDatabase(andere));
    const auto wechsle = [&t](const QString &pfad) { t.wechsle(pfad); };
    // Corvane.ini names the database before: there and back again.
    wechsle(andere);
    wechsle(vorher);
    const QByteArray iniVorher = t.f.app.readFile("Corvane.ini");
    ASSERT_EQ(platform::IniFile(ini).read("Verzeichnisse", "Datenbank"), vorher);
    ASSERT_TRUE(QSqlQuery(dbMain()).exec(
        QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Bleibt')")));
    // Every file of the database's folder.
    testsupport::SqliteStoerung schicht(QFileInfo(vorher).absolutePath());
    ASSERT_TRUE(schicht.bereit());
    const QStringList englisch = {"no database",  "unable to open",    "disk I/O error",
                                  "disk is full", "readonly database", "malformed"};
    int letzteOhne = 0;
    for (const int nummer : {EIO, ENOSPC, EMFILE}) {
        const testsupport::Systemursache &u = testsupport::systemursache(nummer);
        const QString satz = QString::fromUtf8(u.satz);
        int ohneDatenbank = 0;
        bool gezeigt = false;
        int k = 1;
        for (bool verweigert = true; verweigert; ++k) {
            SCOPED_TRACE(testing::Message() << u.name << ", opening " << k);
            ASSERT_LT(k, 80) << "the switch never passes";
            t.f.ui.clear();
            schicht.verweigereOpenAb(k, nummer, testsupport::SqliteStoerung::Aufrufe::ZumSchreiben,
                                     true);
            wechsle(andere);
            verweigert = schicht.gescheitert() > 0;
            EXPECT_TRUE(offeneDateien(andere).isEmpty() || Programm.sDBPath == andere)
                << offeneDateien(andere).join(' ').toStdString();
            // The cause lasts while the program goes on.
            t.w.Timer1_Timer();
            t.w.refreshData();
            EXPECT_TRUE(offeneDateien(andere).isEmpty() || Programm.sDBPath == andere)
                << offeneDateien(andere).join(' ').toStdString();
            schicht.aufheben();
            const QStringList texte = t.f.ui.messageTexts();
            for (const QString &text : texte)
                for (const QString &wort : englisch)
                    EXPECT_FALSE(text.contains(wort)) << text.toStdString();
            if (Programm.sDBPath == andere) {
                EXPECT_TRUE(texte.isEmpty()) << texte.join('|').toStdString();
                beideSchreibenAuf(t.w, andere);
                t.f.ui.clear();
                wechsle(vorher);
                ASSERT_EQ(Programm.sDBPath, vorher)
                    << t.f.ui.messageTexts().join('|').toStdString();
                continue;
            }
            EXPECT_TRUE(verweigert);
            EXPECT_EQ(Programm.sDBPath, vorher);
            EXPECT_EQ(t.f.app.readFile("Corvane.ini"), iniVorher);
            EXPECT_TRUE(offeneDateien(andere).isEmpty())
                << offeneDateien(andere).join(' ').toStdString();
            ASSERT_FALSE(texte.isEmpty());
            EXPECT_TRUE(texte[0].contains(QDir::toNativeSeparators(andere)) &&
                        texte[0].contains(satz))
                << texte[0].toStdString();
            if (dbMain().isOpen()) {
                // Back on the database before.
                EXPECT_EQ(texte.size(), 1) << texte.join('|').toStdString();
                beideSchreibenAuf(t.w, vorher);
                EXPECT_TRUE(t.w.timer1Enabled());
                continue;
            }
            ++ohneDatenbank;
            letzteOhne = k;
            const QString keine =
                QStringLiteral("Die Datenbank\r\n") + QDir::toNativeSeparators(vorher) +
                QStringLiteral("\r\nkann nicht wieder geöffnet werden.\r\n\r\n") + satz;
            ASSERT_EQ(texte.size(), 2) << texte.join('|').toStdString();
            EXPECT_TRUE(texte[1].startsWith(keine)) << texte[1].toStdString();
            EXPECT_TRUE(texte[1].endsWith(
                QStringLiteral("Es ist keine Datenbank geöffnet. Ist die Ursache behoben, öffnen "
                               "Sie die Datenbank in den Optionen oder mit einem Neustart von "
                               "Corvane wieder.")))
                << texte[1].toStdString();
            EXPECT_FALSE(t.w.engine().data().isOpen());
            EXPECT_TRUE(offeneDateien(vorher).isEmpty())
                << offeneDateien(vorher).join(' ').toStdString();
            EXPECT_FALSE(t.w.timer1Enabled());
            EXPECT_EQ(t.w.engine().data().rowCount(), 0);
            if (!gezeigt) {
                gezeigt = true;
                const testsupport::UiCall m = t.f.ui.messages()[1];
                EXPECT_FALSE(bildDerMeldung(m, t.w,
                                            QStringLiteral("database-switch-no-way-back-%1")
                                                .arg(QString::fromLatin1(u.name).toLower()))
                                 .isEmpty());
            }
            // The cause gone, the options confirmed as they stand open the
            // database before again.
            t.f.ui.clear();
            wechsle(vorher);
            EXPECT_TRUE(t.f.ui.messages().empty()) << t.f.ui.messageTexts().join('|').toStdString();
            ASSERT_TRUE(dbMain().isOpen());
            beideSchreibenAuf(t.w, vorher);
            EXPECT_TRUE(t.w.timer1Enabled());
            EXPECT_GT(t.w.engine().data().rowCount(), 0);
            EXPECT_EQ(t.f.app.readFile("Corvane.ini"), iniVorher);
        }
        EXPECT_GT(ohneDatenbank, 0);
        std::cout << "[ fault    ] every open() for writing in the folder refused with " << u.name
                  << " from the k-th of the switch: " << k - 1 << " switches, " << ohneDatenbank
                  << " without a database after" << std::endl;
    }

    // Left without a database, the program ends; the next start opens the
    // database before again.
    ASSERT_GT(letzteOhne, 0);
    t.f.ui.clear();
    schicht.verweigereOpenAb(letzteOhne, EMFILE, testsupport::SqliteStoerung::Aufrufe::ZumSchreiben,
                             true);
    wechsle(andere);
    schicht.aufheben();
    ASSERT_FALSE(dbMain().isOpen());
    t.w.Form_Unload();
    t.f.ui.clear();
    MainWindow neu;
    ASSERT_TRUE(startIn(neu, t.f)) << t.f.ui.messageTexts().join('|').toStdString();
    neu.Timer1().stop();
    EXPECT_TRUE(t.f.ui.messages().empty()) << t.f.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(Programm.sDBPath, vorher);
    beideSchreibenAuf(neu, vorher);
    neu.Form_Unload();
}

// One read of the other database the system refuses (EIO below SQLite's
// file layer) in a switch in the options, at each read in turn: the switch
// is taken and dbMain and the table write on the other database (a read of
// the table's first rows that failed told by the table), or it is refused
// with one message naming that file; each message names the input/output
// error (never message 9 nor a damaged file). The database before stays
// the one dbMain and the table write and Corvane.ini names.
TEST(DatabaseOpening, SwitchWithAReadFailingAtEachReadNamesTheReadError) {
    Wechselfenster t;
    ASSERT_TRUE(t.loaded);
    const QString vorher = Programm.sDBPath;
    QTemporaryDir ordner;
    const QString andere = ordner.filePath(QStringLiteral("andere.mdb"));
    ASSERT_TRUE(schema::createStartDatabase(andere));
    t.wechsle(andere);
    t.wechsle(vorher);
    ASSERT_EQ(Programm.sDBPath, vorher);
    const QByteArray iniVorher = t.f.app.readFile("Corvane.ini");
    const QString satz = QString::fromUtf8(testsupport::systemursache(EIO).satz);
    testsupport::SqliteStoerung schicht(andere);
    ASSERT_TRUE(schicht.bereit());
    int k = 1;
    int verweigert = 0;
    for (bool gestoert = true; gestoert; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        ASSERT_LT(k, 2000) << "the switch never passes";
        t.f.ui.clear();
        schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
        t.wechsle(andere);
        gestoert = schicht.gescheitert() > 0;
        schicht.aufheben();
        // A read after the switch (the table's first rows) is told by the
        // table as it is.
        const QStringList texte = t.f.ui.messageTexts();
        for (const QString &text : texte) {
            EXPECT_TRUE(text.contains(satz)) << text.toStdString();
            for (const char *falsch :
                 {"beschädigt", "Keine Datenbank", "disk I/O error", "malformed"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(falsch))) << text.toStdString();
        }
        if (Programm.sDBPath == andere) {
            EXPECT_LE(texte.size(), 1) << texte.join('|').toStdString();
            beideSchreibenAuf(t.w, andere);
            t.f.ui.clear();
            t.wechsle(vorher);
            ASSERT_EQ(Programm.sDBPath, vorher) << t.f.ui.messageTexts().join('|').toStdString();
            continue;
        }
        ++verweigert;
        ASSERT_EQ(texte.size(), 1) << texte.join('|').toStdString();
        EXPECT_TRUE(texte[0].contains(QDir::toNativeSeparators(andere))) << texte[0].toStdString();
        EXPECT_EQ(t.f.app.readFile("Corvane.ini"), iniVorher);
        beideSchreibenAuf(t.w, vorher);
        EXPECT_TRUE(offeneDateien(andere).isEmpty())
            << offeneDateien(andere).join(' ').toStdString();
    }
    EXPECT_GT(verweigert, 0);
    std::cout << "[ fault    ] EIO on one read below SQLite at each read of the switch: " << k - 1
              << " reads, " << verweigert << " refused" << std::endl;
}

// Another office reads the shared database (kept in the rollback journal)
// longer than the wait while the user compacts it: told once, by its cause
// and the step, with the database left byte for byte; the database is
// opened again and the program goes on, and the other office writes on
// once its read is done.
TEST(DatabaseCompaction, AnotherOfficesReadIsToldByItsCauseAndTheProgramGoesOn) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    DB_Wartezeit(300);
    struct Ende {
        ~Ende() {
            DB_Wartezeit(5000);
            netzlaufwerk::setzeImNetzLautIni(false);
        }
    } ende;
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    // Kept as a shared database (DatenbankImNetz=1): opened again in the
    // rollback journal, and marked.
    netzlaufwerk::setzeImNetzLautIni(true);
    mainServices()->closeDataSource();
    DB_Schliessen();
    ASSERT_TRUE(Oeffne_Datenbank());
    {
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        ASSERT_EQ(q.value(0).toString(), QStringLiteral("delete"));
    }
    ASSERT_TRUE(
        QSqlQuery(dbMain()).exec(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Nord')")));
    t.w.Timer1_Timer();
    const QString pfad = Programm.sDBPath;
    const QByteArray vorher = [&] {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    testsupport::AnderesProgramm anderes(pfad);
    ASSERT_TRUE(anderes.bereit()) << anderes.letzterFehler().toStdString();
    ASSERT_TRUE(anderes.fuehreAus(QStringLiteral("BEGIN")));
    ASSERT_EQ(anderes.wert(QStringLiteral("SELECT count(*) FROM Eigentuemer")),
              QStringLiteral("1"));
    t.f.ui.answer(platform::ID_YES);
    t.w.dispatcher().barMain_ToolClick(QStringLiteral("miDBcomp"));

    const QStringList texte = t.f.ui.messageTexts();
    ASSERT_EQ(texte.size(), 2) << texte.join('|').toStdString();  // the question, the refusal
    EXPECT_EQ(texte[1], QStringLiteral("Die Datenbank\r\n") + pfad +
                            QStringLiteral("\r\nwurde nicht komprimiert.\r\n\r\nSchritt: "
                                           "Komprimieren der Datenbank\r\nGrund: Die Datenbank "
                                           "ist gesperrt: ein anderes Programm schreibt gerade "
                                           "in sie oder hält sie für sich allein.\r\n\r\nDie "
                                           "Datenbank ist unverändert."));
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_EQ(datei.readAll(), vorher);
    datei.close();
    EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(pfad)));
    EXPECT_TRUE(dbMain().isOpen());

    EXPECT_TRUE(anderes.fuehreAus(QStringLiteral("COMMIT")));
    EXPECT_TRUE(anderes.fuehreAus(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Ost')")))
        << anderes.letzterFehler().toStdString();
    EXPECT_TRUE(anderes.ende());
    t.w.Timer1_Timer();
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM Eigentuemer")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q.finish();
    EXPECT_FALSE(
        bildDerMeldung(t.f.ui.messages()[1], t.w, QStringLiteral("compaction-locked")).isEmpty());
}
