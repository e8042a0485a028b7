// A send to a handheld of either generation whose reads of the database
// fail: while another program holds the file (a real second connection,
// BEGIN EXCLUSIVE in the rollback journal) or the disk refuses a read, the
// file is not written and nothing goes to the device (its file of the name
// stays byte for byte), the run's one report names the file with the cause
// and the files after it as not sent, and the window's timers run while the
// send waits. A lock given back during the wait sends the whole file: the
// object's comment with its umlauts and its criterion "-850 mV".
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include <vector>

#include "handheld/Kartex2Files.h"
#include "handheld/KartexFiles.h"
#include "handheld/ModRapi.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FremdeSperre.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/SqliteStoerung.h"

using namespace kartex;
using namespace handheld_test;

namespace {

const QString kKommentar = QStringLiteral("Baujahr 2007, PP-Umhüllung, Kreuzung DB-Strecke");

struct Fall {
    const char *name;
    bool second;
    SendTab tab;
    const char *ordner;  // the device's folder of the sent files
    const char *endung;  // of the sent files' names
    // The header lines the whole file carries (from 1), in code page 437.
    std::vector<std::pair<int, QByteArray>> kopf;
};

const std::vector<std::pair<int, QByteArray>> kMesskopf{
    {2, "Baujahr 2007"}, {3, "PP-Umh\x81llung"}, {6, "-850 mV"}};

const Fall kFaelle[] = {
    {"mask",
     false,
     SendTab::Masken,
     "OVIN/NEU",
     ".BEZ",
     {{2, "Baujahr 2007"}, {3, "PP-Umh\x81llung"}, {5, "-850 mV"}}},
    {"series", false, SendTab::Messreihen, "OVIN/NEU", ".OVD", kMesskopf},
    {"second generation, mask", true, SendTab::Masken, "Program Files/Wegmate/Neu", ".ovd",
     kMesskopf},
    {"second generation, series", true, SendTab::Messreihen, "Program Files/Wegmate/Neu", ".ovd",
     kMesskopf},
};

// Both handhelds over area "Nord" with objects "Nordleitung" (NORD) and
// "Südleitung" (SUED), each with a point and a value of series "Herbst".
struct Senden {
    const testsupport::Schlafzaehler schlaf;  // before any connection of a send opens
    Folders f;
    Site site;
    FolderHcom hcom;
    KartexLink link{hcom};
    FolderCeRemote ce{f.kartex2(QString())};
    ModRapi rapi{ce};
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    std::vector<SendEntry> entries;

    Senden() {
        hcom.setPortFolder(1, f.kartex(QString()));
        EXPECT_TRUE(link.Connect_Kartex());
        const qint32 bereich = site.area("Nord");
        const qint32 reihe = site.series("Herbst", "2025-10-01 00:00:00");
        for (const auto &[name, file] :
             {std::pair{"Nordleitung", "NORD"}, {"Südleitung", "SUED"}}) {
            SendEntry e;
            e.objectName = QString::fromUtf8(name);
            e.file = QString::fromLatin1(file);
            e.objectId = site.object(bereich, e.objectName, e.file);
            e.seriesId = reihe;
            e.title = QStringLiteral("Herbst");
            e.date = QStringLiteral("01.10.25");
            e.day = QDate(2025, 10, 1);
            site.value(reihe, site.point(e.objectId, QStringLiteral("1")), 1.25,
                       "2025-10-01 00:00:00");
            QSqlQuery q(dbMain());
            EXPECT_TRUE(SqlAusfuehren(
                q, QStringLiteral("UPDATE Schutzobjekte SET Kommentar = ? WHERE ID = ?"),
                {kKommentar, e.objectId}));
            entries.push_back(e);
        }
        ui.clear();
    }

    void send(const Fall &c, const std::vector<SendEntry> &welche) {
        if (c.second)
            Kartex2Files(rapi, QStringLiteral("Program Files\\Wegmate"))
                .sendFiles(welche, c.tab, 0);
        else
            KartexFiles(link).sendFiles(welche, c.tab, 0);
    }
    QString root(const Fall &c) const {
        return c.second ? f.kartex2(QString()) : f.kartex(QString());
    }
    // The device's file of entry `e` (local path).
    QString geraetedatei(const Fall &c, const SendEntry &e) const {
        return root(c) + QString::fromLatin1(c.ordner) + QLatin1Char('/') + e.file +
               QString::fromLatin1(c.endung);
    }
    // The run's report of the files that did not go.
    QStringList berichte() const {
        QStringList b;
        for (const QString &t : ui.messageTexts())
            if (t.startsWith(QStringLiteral("Folgende Dateien konnten nicht")))
                b << t;
        return b;
    }
};

// The lines of `bytes` without their CR LF.
QList<QByteArray> zeilenVon(const QByteArray &bytes) {
    QList<QByteArray> z = bytes.split('\n');
    for (QByteArray &l : z)
        if (l.endsWith('\r'))
            l.chop(1);
    return z;
}

}  // namespace

TEST(SendenLesefehler, ALockThatLastsSendsNothingAndSaysWhyOnce) {
    for (const Fall &c : kFaelle) {
        SCOPED_TRACE(c.name);
        Senden s;
        testsupport::imRollbackJournal(s.site.db.path(), 300);
        for (const SendEntry &e : s.entries)
            ASSERT_TRUE(writeFile(s.geraetedatei(c, e), "bisherige Datei\r\n"));
        const Snapshot vorher = snapshot(s.root(c));
        testsupport::FremdeSperre fremd(s.site.db.path());
        fremd.sperre();
        const testsupport::Fenstertimer timer(s.schlaf);
        s.send(c, s.entries);
        fremd.gibFrei();

        EXPECT_GT(timer.waehrendWarten, 0)
            << "the window's timer did not run while the send waited";
        EXPECT_EQ(snapshot(s.root(c)), vorher) << show(snapshot(s.root(c)));
        ASSERT_EQ(s.ui.messages().size(), 1u) << s.ui.messageTexts().join('|').toStdString();
        const QString geraet = c.second ? QStringLiteral("Kartex2") : QStringLiteral("Kartex");
        const QString nord = s.entries[0].file + QString::fromLatin1(c.endung);
        const QString sued = s.entries[1].file + QString::fromLatin1(c.endung);
        EXPECT_EQ(s.ui.messages()[0].text,
                  QStringLiteral("Folgende Dateien konnten nicht zur %1 übertragen werden:\r\n\r\n")
                          .arg(geraet) +
                      nord +
                      QStringLiteral(": Die Datenbank kann nicht gelesen werden. Die Datenbank ist "
                                     "gesperrt: ein anderes Programm schreibt gerade in sie oder "
                                     "hält sie für sich allein. (Datenbank: %1) Die Datei wurde "
                                     "nicht gesendet; eine Datei dieses Namens auf der %2 bleibt "
                                     "unverändert.\r\n")
                          .arg(QDir::toNativeSeparators(s.site.db.path()), geraet) +
                      sued +
                      QStringLiteral(": Nicht gesendet: Die Datenbank kann nicht gelesen "
                                     "werden."));
    }
}

TEST(SendenLesefehler, ALockGivenBackDuringTheWaitSendsTheWholeFile) {
    for (const Fall &c : kFaelle) {
        SCOPED_TRACE(c.name);
        Senden s;
        testsupport::imRollbackJournal(s.site.db.path(), 5000);
        testsupport::FremdeSperre fremd(s.site.db.path());
        fremd.sperre();
        const testsupport::Fenstertimer timer(s.schlaf, 3, [&fremd] { fremd.gibFrei(); });
        s.send(c, {s.entries[0]});

        EXPECT_GE(timer.waehrendWarten, 3) << "the send did not wait for the lock";
        EXPECT_TRUE(s.berichte().isEmpty()) << s.berichte().join('|').toStdString();
        const QList<QByteArray> zeilen = zeilenVon(readFile(s.geraetedatei(c, s.entries[0])));
        for (const auto &[nummer, text] : c.kopf) {
            ASSERT_GE(zeilen.size(), nummer);
            EXPECT_EQ(zeilen[nummer - 1], text) << "line " << nummer;
        }
    }
}

TEST(SendenLesefehler, AReadTheDiskRefusesAtAnyPointSendsNothingOrTheWholeFile) {
    for (const Fall &c : kFaelle) {
        SCOPED_TRACE(c.name);
        Senden s;
        testsupport::SqliteStoerung schicht(s.site.db.path());
        ASSERT_TRUE(schicht.bereit());
        const QString datei = s.geraetedatei(c, s.entries[0]);
        schicht.stoereLesenAb(1000000);
        s.send(c, {s.entries[0]});
        const int lesevorgaenge = schicht.lesevorgaenge();
        ASSERT_GT(lesevorgaenge, 0);
        const QByteArray ganz = readFile(datei);
        ASSERT_TRUE(ganz.contains("-850 mV")) << ganz.toStdString();
        int verweigert = 0;
        for (int k = 1; k <= lesevorgaenge; ++k) {
            SCOPED_TRACE(testing::Message()
                         << "read " << k << " of " << lesevorgaenge << " refused");
            QFile::remove(datei);
            s.ui.clear();
            schicht.stoereLesenAb(k, true);
            s.send(c, {s.entries[0]});
            schicht.aufheben();
            if (readFile(datei) == ganz) {
                EXPECT_TRUE(s.berichte().isEmpty()) << s.berichte().join('|').toStdString();
                continue;
            }
            ++verweigert;
            EXPECT_FALSE(QFile::exists(datei))
                << "a file from a read that failed went to the device";
            ASSERT_EQ(s.berichte().size(), 1);
            EXPECT_TRUE(s.berichte()[0].contains(QStringLiteral(
                "Die Datenbank kann nicht gelesen werden. Die Datenbankdatei konnte nicht gelesen "
                "oder geschrieben werden (Ein-/Ausgabefehler).")))
                << s.berichte()[0].toStdString();
        }
        EXPECT_GT(verweigert, 0);
    }
}
