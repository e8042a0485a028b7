// Every export that reads the database (the measurement file in its three
// contents, the tank file, the mask, the area file and the window's object
// export) while another program holds the file (a real second connection,
// BEGIN EXCLUSIVE in the rollback journal) and while the disk refuses a
// read: no file is written, the file before stays byte for byte, the user
// is told once, naming the file, the operation and the cause, and the
// window's timers run while the export waits. Once the lock is given back
// during the wait, the file is written whole: the object's comment with its
// umlauts and its criterion in the header.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "MessdateiFixture.h"
#include "exchange/Bereichsexport.h"
#include "exchange/ExchangeState.h"
#include "exchange/Kartexbefehle.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Tankaustausch.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FremdeSperre.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/SqliteStoerung.h"

using namespace exchange;

namespace {

const QString kKommentar = QStringLiteral("Baujahr 2007, PP-Umhüllung, Kreuzung DB-Strecke");
// Header lines 2 and 3 in the handheld's code page 437 (ü is 0x81), the
// criterion of 850 mV as the measurement file and the mask carry it.
const QByteArray kZeile2 = "Baujahr 2007";
const QByteArray kZeile3 = "PP-Umh\x81llung";
const QByteArray kKriterium = "-850 mV";

struct Kopfzeile {
    int nummer;  // from 1
    QByteArray text;
};

struct Export {
    const char *titel;  // of the message box: the operation
    const char *name;   // of the file
    std::function<void(MessdateiFixture &f, const QString &pfad)> schreibe;
    // What the whole file holds: header lines, or for the area file the
    // object's line.
    std::vector<Kopfzeile> kopf;
    QByteArray enthaelt;
};

std::vector<Export> exporte(testsupport::FakeUi &ui, Selection &auswahl) {
    const std::vector<Kopfzeile> messkopf{{1, "V3.4"}, {2, kZeile2}, {3, kZeile3}, {6, kKriterium}};
    return {
        {"Messdatei-Export", "A.OVD",
         [](MessdateiFixture &f, const QString &p) {
             Export_Messdatei(f.objektA, p, QStringLiteral("05.03.2024"),
                              QStringLiteral("Frühjahr"), f.reihe, 0, Messdateiinhalt::Messreihe);
         },
         messkopf, "ENDE;"},
        {"Messdatei-Export", "LETZTE.OVD",
         [](MessdateiFixture &f, const QString &p) {
             Export_Messdatei(f.objektA, p, QString(), QString(), 0, 0,
                              Messdateiinhalt::LetzteWerte);
         },
         messkopf, "ENDE;"},
        {"Messdatei-Export", "LEER.OVD",
         [](MessdateiFixture &f, const QString &p) {
             Export_Messdatei(f.objektA, p, QString(), QString(), 0, 0,
                              Messdateiinhalt::Leerformular);
         },
         messkopf, "ENDE;"},
        {"Tankdatei-Export",
         "A.SLD",
         [](MessdateiFixture &f, const QString &p) {
             Export_Tankdatei(f.objektA, p, QStringLiteral("05.03.2024"), f.reihe,
                              Messdateiinhalt::Messreihe);
         },
         {{3, kZeile2}, {4, kZeile3}, {6, "850"}},
         "ENDE;"},
        {"Masken-Export",
         "A.BEZ",
         [](MessdateiFixture &f, const QString &p) { Export_Maske(f.objektA, p, 0); },
         {{2, kZeile2}, {3, kZeile3}, {5, kKriterium}},
         "\r\n4;"},
        {"Bereich/Kunde exportieren",
         "Nord.cvd",
         [](MessdateiFixture &f, const QString &p) {
             Bereichsexportoptionen o;
             o.von = QDate(2024, 3, 1);
             o.bis = QDate(2024, 3, 31);
             o.messreihen = true;
             Schreibe_BereichExport(f.bereich, p, o);
         },
         {},
         "Baujahr 2007, PP-Umh\xfcllung, Kreuzung DB-Strecke"},
        // The window's command "Datei exportieren" with the object chosen.
        {"Messdatei-Export", "BEFEHL.OVD",
         [&ui, &auswahl](MessdateiFixture &, const QString &p) {
             ui.answerText(p);
             Export_KartexDatei(auswahl);
         },
         messkopf, "ENDE;"},
    };
}

// The lines of `bytes`, each without its CR LF.
QList<QByteArray> zeilenVon(const QByteArray &bytes) {
    return bytes.split('\n');
}

class ExportLesefehler : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(
            SqlAusfuehren(q, QStringLiteral("UPDATE Schutzobjekte SET Kommentar = ? WHERE ID = ?"),
                          {kKommentar, f.objektA}));
        exchangeState().reset(QDate(2024, 6, 1));
        appPfad = Programm.sAppPath;
        Programm.sAppPath = f.pfad(QString()) + QLatin1Char('/');
        fenster.sel.SObjektID = f.objektA;
        fenster.sel.SObjektName = QStringLiteral("A");
        fenster.sel.KartexFile = QStringLiteral("OBJA");
        fenster.sel.MessreiheID = f.reihe;
        fenster.seriesViewShown = true;
    }
    void TearDown() override {
        Programm.sAppPath = appPfad;
        exchangeState().reset(QDate::currentDate());
    }

    void sperre() {
        if (!fremd)
            fremd = std::make_unique<testsupport::FremdeSperre>(f.db.path());
        fremd->sperre();
    }
    void gibFrei() { fremd->gibFrei(); }

    // What a refused export must leave: the file before, alone in its
    // folder, and one message naming it, the operation and `ursache`.
    void pruefeVerweigert(const Export &e, const QString &pfad, const QString &ursache) {
        EXPECT_EQ(MessdateiFixture::lies(pfad), alt);
        EXPECT_EQ(QDir(QFileInfo(pfad).absolutePath())
                      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(pfad).fileName()});
        const auto boxen = meldungen();
        ASSERT_EQ(boxen.size(), 1u);
        EXPECT_EQ(boxen[0].title, QString::fromUtf8(e.titel));
        const QString &text = boxen[0].text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pfad))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Die Datenbank kann nicht gelesen werden.")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(ursache)) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f.db.path()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("bleibt unverändert"))) << text.toStdString();
    }
    // What a whole file holds.
    void pruefeGanz(const Export &e, const QString &pfad) {
        const QByteArray bytes = MessdateiFixture::lies(pfad);
        const QList<QByteArray> zeilen = zeilenVon(bytes);
        for (const Kopfzeile &k : e.kopf) {
            ASSERT_GT(zeilen.size(), k.nummer);
            EXPECT_EQ(zeilen[k.nummer - 1], k.text + '\r') << "line " << k.nummer;
        }
        EXPECT_TRUE(bytes.contains(e.enthaelt)) << bytes.toStdString();
        EXPECT_TRUE(meldungen().empty());
    }
    std::vector<testsupport::UiCall> meldungen() const {
        std::vector<testsupport::UiCall> m;
        for (const testsupport::UiCall &c : ui.calls)
            if (c.kind == testsupport::UiCall::MsgBox)
                m.push_back(c);
        return m;
    }
    // A fresh folder with a file of the export's name from before.
    QString ziel(const Export &e, int n) {
        const QString ordner = f.pfad(QStringLiteral("ziel%1").arg(n));
        QDir().mkpath(ordner);
        const QString pfad = ordner + QLatin1Char('/') + QString::fromLatin1(e.name);
        MessdateiFixture::schreibe(pfad, alt);
        return pfad;
    }

    const testsupport::Schlafzaehler schlaf;
    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    testsupport::ScopedFakeMainServices fenster;
    std::unique_ptr<testsupport::FremdeSperre> fremd;
    QString appPfad;
    const QByteArray alt = "V3.4\r\nbisherige Datei\r\n";
};

}  // namespace

TEST_F(ExportLesefehler, ALockThatLastsWritesNoFileAndSaysSoWhileTheWindowRuns) {
    testsupport::imRollbackJournal(f.db.path(), 300);
    int n = 0;
    for (const Export &e : exporte(ui, fenster.sel)) {
        SCOPED_TRACE(e.name);
        const QString pfad = ziel(e, ++n);
        sperre();
        ui.clear();
        fenster.calls.clear();
        const testsupport::Fenstertimer timer(schlaf);
        e.schreibe(f, pfad);
        gibFrei();
        EXPECT_GT(timer.waehrendWarten, 0)
            << "the window's timer did not run while the export waited";
        pruefeVerweigert(
            e, pfad, QStringLiteral("Die Datenbank ist gesperrt: ein anderes Programm schreibt"));
        // The sign: the busy cursor while it waited, gone afterwards.
        EXPECT_EQ(std::count(fenster.calls.begin(), fenster.calls.end(),
                             QStringLiteral("setBusyCursor(1)")),
                  std::count(fenster.calls.begin(), fenster.calls.end(),
                             QStringLiteral("setBusyCursor(0)")));
        EXPECT_NE(std::find(fenster.calls.begin(), fenster.calls.end(),
                            QStringLiteral("setBusyCursor(1)")),
                  fenster.calls.end());
    }
}

TEST_F(ExportLesefehler, ALockGivenBackDuringTheWaitWritesTheWholeFile) {
    testsupport::imRollbackJournal(f.db.path(), 5000);
    int n = 0;
    for (const Export &e : exporte(ui, fenster.sel)) {
        SCOPED_TRACE(e.name);
        const QString pfad = ziel(e, ++n);
        sperre();
        ui.clear();
        const testsupport::Fenstertimer timer(schlaf, 3, [this] { gibFrei(); });
        e.schreibe(f, pfad);
        EXPECT_GE(timer.waehrendWarten, 3) << "the export did not wait for the lock";
        pruefeGanz(e, pfad);
    }
}

TEST_F(ExportLesefehler, AReadTheDiskRefusesAtAnyPointWritesNoFileAndSaysSo) {
    testsupport::SqliteStoerung schicht(f.db.path());
    ASSERT_TRUE(schicht.bereit());
    int n = 0;
    for (const Export &e : exporte(ui, fenster.sel)) {
        SCOPED_TRACE(e.name);
        // The reads of the whole export.
        const QString ganz = ziel(e, ++n);
        ui.clear();
        schicht.stoereLesenAb(1000000);
        e.schreibe(f, ganz);
        const int lesevorgaenge = schicht.lesevorgaenge();
        ASSERT_GT(lesevorgaenge, 0);
        pruefeGanz(e, ganz);
        const QByteArray richtig = MessdateiFixture::lies(ganz);
        int verweigert = 0;
        for (int k = 1; k <= lesevorgaenge; ++k) {
            SCOPED_TRACE(testing::Message()
                         << "read " << k << " of " << lesevorgaenge << " refused");
            const QString pfad = ziel(e, ++n);
            ui.clear();
            schicht.stoereLesenAb(k, true);
            e.schreibe(f, pfad);
            schicht.aufheben();
            // A read SQLite gets over leaves the file whole; one it does
            // not leaves no file.
            if (MessdateiFixture::lies(pfad) == richtig) {
                EXPECT_TRUE(meldungen().empty());
                continue;
            }
            ++verweigert;
            pruefeVerweigert(e, pfad, QStringLiteral("Ein-/Ausgabefehler"));
        }
        EXPECT_GT(verweigert, 0);
    }
}
