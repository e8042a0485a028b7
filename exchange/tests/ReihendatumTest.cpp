// A series' date on its way out through a measurement or a tank file and back
// in, as offices with another short date form or time zone run the program:
// the file carries it in its own form, and the re-import proposes its day.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "MessdateiFixture.h"
#include "exchange/Kartexbefehle.h"
#include "exchange/Messdateiimport.h"
#include "exchange/Tankaustausch.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedZeitzone.h"

using namespace exchange;
using testsupport::UiCall;

namespace {

// The program's date format as the main window takes it from the short date.
class ProgrammDatumsformat {
public:
    ProgrammDatumsformat() : m_alt(Programm.sDateFormat) {
        const bool schraeg =
            QLocale().toString(QDate(2024, 3, 31), QLocale::ShortFormat).contains(u'/');
        Programm.sDateFormat = schraeg ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd.MM.yy");
    }
    ~ProgrammDatumsformat() { Programm.sDateFormat = m_alt; }

private:
    QString m_alt;
};

class ReihendatumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        ui.takesProposals = true;
        mpSuchCache().leeren();
        profil = Programm.KundenProfil;
    }
    void TearDown() override {
        Programm.KundenProfil = profil;
        MainFlags.bLetzteMesswerte = false;
        mpSuchCache().leeren();
    }

    // A series of object A stored at `datum`, with one value.
    qint32 reihe(const QString &datum) {
        const qint32 r =
            f.db.insert(QStringLiteral("Messreihen"), {{"Titel", "Runde"}, {"Datum", datum}});
        f.db.insert(QStringLiteral("MP_MW"), {{"MP_ID", f.p1},
                                              {"MessreiheID", r},
                                              {"Datum", datum},
                                              {"Messtyp", 1},
                                              {"Kan1E", -0.85}});
        return r;
    }
    qint32 frischesObjekt() {
        return f.db.insert(QStringLiteral("Schutzobjekte"),
                           {{"E_ID", f.bereich}, {"Name", "Neu"}, {"SortCrit", 0}});
    }
    // The stored date of the newest series.
    QString neuesteReihe() const {
        QSqlQuery q(f.db.db());
        q.exec(QStringLiteral("SELECT Datum FROM Messreihen ORDER BY ID DESC LIMIT 1"));
        return q.next() ? q.value(0).toString() : QString();
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    testsupport::ScopedFakeMainServices fenster;
    QString profil;
};

// "yyyy-MM-dd HH:mm:ss" as the files carry it, taken apart by hand.
QString dateiform(const QString &gespeichert) {
    const QString tag =
        gespeichert.mid(8, 2) + u'.' + gespeichert.mid(5, 2) + u'.' + gespeichert.left(4);
    const QString zeit = gespeichert.mid(11);
    return zeit == QLatin1String("00:00:00") ? tag : tag + u' ' + zeit;
}

}  // namespace

// Eight series dates (a day and month both below 13, the hour the Berlin
// clock skips and the one it runs twice, midnight, a leap day's last second,
// the two-digit year's border) exported as the window exports the series it
// shows, under German, US, C and Italian ("dd/MM/yy") short dates, in Berlin
// and in coordinated time, then read into another object by a user who
// takes the proposed date: each comes back on its own day.
TEST_F(ReihendatumTest, EveryStoredDateComesBackOnItsDay) {
    const QStringList daten = {"2024-03-05 10:00:00", "2024-03-31 02:30:00", "2024-10-27 02:30:00",
                               "2024-12-31 00:00:00", "2024-02-29 23:59:59", "2029-11-10 07:05:00",
                               "2030-01-02 00:00:00", "1999-07-04 12:00:00"};
    std::vector<std::pair<QString, qint32>> reihen;
    for (const QString &d : daten)
        reihen.emplace_back(d, reihe(d));
    const QString messdatei = f.pfad(QStringLiteral("A.OVD"));
    const QString tankdatei = f.pfad(QStringLiteral("A.SLD"));
    for (const char *zone : {"Europe/Berlin", "UTC"}) {
        const testsupport::ScopedZeitzone tz(zone);
        for (const char *sprache : {"de_DE.UTF-8", "en_US.UTF-8", "C.UTF-8", "it_IT.UTF-8"}) {
            const testsupport::ScopedGebietsschema gs(sprache);
            const ProgrammDatumsformat format;
            if (QLatin1String(sprache).startsWith(QLatin1String("it")))
                ASSERT_EQ(QLocale().dateFormat(QLocale::ShortFormat), "dd/MM/yy");
            for (const bool tank : {false, true}) {
                Programm.KundenProfil = tank ? QStringLiteral("DRM") : QString();
                for (const auto &[gespeichert, id] : reihen) {
                    SCOPED_TRACE(std::string(zone) + " " + sprache + (tank ? " tank " : " ") +
                                 gespeichert.toStdString());
                    // The selection as the measured-values view leaves it.
                    Selection &s = fenster.sel;
                    s.SObjektID = f.objektA;
                    s.MessreiheID = id;
                    s.setzeSchutzobjekt(Get_Schutzobjekt(f.objektA, id));
                    s.BereichName = tank ? QStringLiteral("Tanklager") : QStringLiteral("Nord");
                    fenster.seriesViewShown = true;
                    const QString datei = tank ? tankdatei : messdatei;
                    ui.clear();
                    ui.answerText(datei);
                    Export_KartexDatei(s);
                    const QStringList z =
                        QString::fromLatin1(MessdateiFixture::lies(datei)).split("\r\n");
                    ASSERT_GT(z.size(), 5);
                    EXPECT_EQ(z.at(tank ? 4 : 3), dateiform(gespeichert));

                    ui.clear();
                    const int reihenVorher = f.db.count(QStringLiteral("Messreihen"));
                    const qint32 neu = frischesObjekt();
                    mpSuchCache().leeren();
                    if (tank)
                        Import_Tankdatei(datei, neu);
                    else
                        Import_Messdatei(datei, neu);
                    ASSERT_EQ(f.db.count(QStringLiteral("Messreihen")), reihenVorher + 1);
                    EXPECT_EQ(neuesteReihe(), gespeichert.left(10) + QStringLiteral(" 00:00:00"));
                }
            }
        }
    }
}
