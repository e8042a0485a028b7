// The database commands with the site database on a disk that is full (a
// real small tmpfs): the duplicate removal (menu command and start option),
// the compaction and the switch to another database in the options each
// tell it once, naming the file and what was being done, with SQLite's
// text; the database open before stays open. The start and the switch
// with a call of open() the system refuses, at each call, with each cause:
// the database opened writes, or the cause is named. The messages as the
// program shows them over the window are kept as pictures (de_DE,
// 1024×768).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iostream>

#include "TickWindow.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Settings.h"
#include "mainwindow/ToolDispatcher.h"
#include "platform/IniFile.h"
#include "platform/ui/QtUi.h"
#include "sitedb/Datenbank.h"
#include "testsupport/Artifacts.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/ModalBox.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"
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
        }
        std::cout << "[ fault    ] open() refused with " << u.name
                  << " at each call of the start: " << k - 1 << " starts" << std::endl;
    }
}

// The same in a switch to another database in the options: refused with
// one message naming the file and the cause, the database open before
// stays the one dbMain and the table write and the one Corvane.ini names
// (the file unchanged); or taken, and both write on the new one. The
// first refusal of each cause is kept as a picture over the window.
TEST(DatabaseOpening, SwitchAtEachOpenWithEachCauseKeepsTheOpenDatabaseAndTheIni) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.w.Timer1_Timer();
    const QString vorher = Programm.sDBPath;
    const QString ini = Programm.sAppPath + QStringLiteral("Corvane.ini");
    QTemporaryDir ordner;
    const QString andere = ordner.filePath(QStringLiteral("andere.mdb"));
    ASSERT_TRUE(schema::createStartDatabase(andere));
    QString wohin;
    t.w.setDialogRunner([&](QDialog &dlg) {
        auto &o = dynamic_cast<Dlg_Optionen &>(dlg);
        o.txtDir(0)->setText(wohin);
        o.btnOK()->click();
    });
    const auto wechsle = [&](const QString &pfad) {
        wohin = pfad;
        t.w.dispatcher().barMain_ToolClick(QStringLiteral("miOptions"));
    };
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
