// Handheld files written from an object and read back into that same
// object, as after a round in the field: every point is found again (also
// numbers the file cannot carry whole, numbers padded with blanks and
// positions with a fraction), none is created, and the values come back as
// the file carries them.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <QVariant>

#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "exchange/Tankaustausch.h"
#include "MessdateiFixture.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// A point of the object: its number, type, position and series value.
struct Punkt {
    const char *nummer;
    const char *typ;
    double meter;
    double kan1E, kan1A, stromE, stromA;
};

// Numbers a tank file or a mask cannot carry as they stand: shorter than the
// tank layout, with no blank at its fifth place, longer than fourteen or
// fifteen characters, with blanks around them; positions with fractions and
// steps of more than 10 m, so that the position takes part in the search.
const Punkt kPunkte[] = {
    {"12", "P", 0, -0.852, -0.801, 0.0125, 0.0025},
    {"100001", "LA", 12.5, -0.9, -0.85, 0.002, 0},
    {"MP 7", "\xc3\x9c", 1251.5, -1.1, -1.05, 0, 0},
    {"1234 567890123", "P", 2500.25, -0.95, -0.9, 0.01, 0.004},
    {" 7 ", "S", 3000, -0.8, -0.75, 0.001, 0},
    {"ABCD-EFGHIJKLMNOP", "P", 3100.5, -1.2, -1.0, 0.02, 0.01},
};

class EigenesObjektTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        mpSuchCache().leeren();
        objekt = f.db.insert(QStringLiteral("Schutzobjekte"),
                             {{"E_ID", f.bereich},
                              {"Name", "Tank 3"},
                              {"Kommentar", QString::fromUtf8("Tank 3, Halle Süd")},
                              {"Skrit", 850},
                              {"SortCrit", 0}});
        int index = 0;
        for (const Punkt &p : kPunkte) {
            const qint32 id = f.db.insert(QStringLiteral("Messpunkte"),
                                          {{"SO_ID", objekt},
                                           {"Nummer", p.nummer},
                                           {"Typ", QString::fromUtf8(p.typ)},
                                           {"Meter", p.meter},
                                           {"Ort", QString::fromUtf8("Brücke Süd")},
                                           {"DN", 100},
                                           {"SortIndex", index++}});
            f.db.insert(QStringLiteral("MP_MW"), {{"MP_ID", id},
                                                  {"MessreiheID", f.reihe},
                                                  {"Datum", "2024-03-05 10:00:00"},
                                                  {"Messtyp", 1},
                                                  {"Kan1E", p.kan1E},
                                                  {"Kan1A", p.kan1A},
                                                  {"StromE", p.stromE},
                                                  {"StromA", p.stromA}});
        }
        punkte = anzahlPunkte();
    }
    void TearDown() override { mpSuchCache().leeren(); }

    int anzahlPunkte() const {
        QSqlQuery q(f.db.db());
        return q.exec(QStringLiteral("SELECT count(*) FROM Messpunkte WHERE SO_ID = %1").arg(objekt)) &&
                       q.next()
                   ? q.value(0).toInt()
                   : -1;
    }
    // The values of the series the import made, by stored point number:
    // "Nummer|Kan1E|Kan1A|StromE|StromA".
    QStringList neueWerte() const {
        QSqlQuery q(f.db.db());
        q.exec(QStringLiteral("SELECT P.Nummer, W.Kan1E, W.Kan1A, W.StromE, W.StromA "
                              "FROM MP_MW W JOIN Messpunkte P ON P.ID = W.MP_ID "
                              "WHERE P.SO_ID = %1 AND W.MessreiheID <> %2 ORDER BY P.SortIndex")
                   .arg(objekt)
                   .arg(f.reihe));
        QStringList out;
        while (q.next()) {
            QStringList z{q.value(0).toString()};
            for (int i = 1; i < 5; ++i)
                z << (q.value(i).isNull() ? QStringLiteral("-")
                                          : QString::number(q.value(i).toDouble(), 'g', 12));
            out << z.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every box shown, with its title: a point asked for or a point's data
    // taken as changed shows up here.
    QStringList boxen() const {
        QStringList out;
        for (const auto &c : ui.messages())
            out << c.title + QStringLiteral(": ") + c.text;
        return out;
    }

    // Writes the file `name` with `aus` and reads it back into the object
    // with `ein` under the German locale and the C locale, answering the
    // date and title of the new series; no box may come up and no point be
    // made. Each time the values of the new series are to be `erwartet`.
    void rundlauf(const QString &name, const std::function<bool(const QString &)> &aus,
                  const std::function<void(const QString &)> &ein, const QStringList &erwartet) {
        for (const QLocale &l : {ScopedLocale::deutsch(), QLocale::c()}) {
            SCOPED_TRACE(l.name().toStdString());
            const ScopedLocale ort(l);
            const QString p = f.pfad(name);
            ASSERT_TRUE(aus(p));
            QSqlQuery(f.db.db())
                .exec(QStringLiteral("DELETE FROM MP_MW WHERE MessreiheID <> %1").arg(f.reihe));
            mpSuchCache().leeren();
            ui.clear();
            ui.setDefaultAnswer(platform::ID_NO);
            ui.answerText(QStringLiteral("07.03.2024")).answerText(QStringLiteral("Rund"));
            ein(p);
            EXPECT_TRUE(boxen().isEmpty()) << boxen().join('\n').toStdString();
            EXPECT_EQ(anzahlPunkte(), punkte);
            EXPECT_EQ(neueWerte(), erwartet);
        }
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    qint32 objekt = 0;
    int punkte = 0;
};

}  // namespace

// The tank file carries the potentials in mV and the current difference:
// each point's value comes back with on minus off as the on current and 0
// as the off current.
TEST_F(EigenesObjektTest, TankFile) {
    QStringList erwartet;
    for (const Punkt &p : kPunkte)
        erwartet << QStringLiteral("%1|%2|%3|%4|0")
                        .arg(QString::fromLatin1(p.nummer))
                        .arg(p.kan1E, 0, 'g', 12)
                        .arg(p.kan1A, 0, 'g', 12)
                        .arg((p.stromE * 1000 - p.stromA * 1000) / 1000, 0, 'g', 12);
    rundlauf(
        QStringLiteral("TANK.SLD"),
        [&](const QString &p) {
            return Export_Tankdatei(objekt, p, QStringLiteral("05.03.2024"), f.reihe,
                                    Messdateiinhalt::Messreihe);
        },
        [&](const QString &p) { Import_Tankdatei(p, objekt); }, erwartet);
}

TEST_F(EigenesObjektTest, MaskFile) {
    for (const QLocale &l : {ScopedLocale::deutsch(), QLocale::c()}) {
        SCOPED_TRACE(l.name().toStdString());
        const ScopedLocale ort(l);
        const QString p = f.pfad(QStringLiteral("TANK.BEZ"));
        ASSERT_TRUE(Export_Maske(objekt, p, 0));
        ASSERT_EQ(Pruefe_MaskenDatei(p), 3) << "the positions take part in the search";
        mpSuchCache().leeren();
        ui.clear();
        ui.setDefaultAnswer(platform::ID_YES);  // message 18 would make a new point
        Import_MaskenDatei(p, objekt);
        EXPECT_TRUE(boxen().isEmpty()) << boxen().join('\n').toStdString();
        EXPECT_EQ(anzahlPunkte(), punkte);
    }
}

TEST_F(EigenesObjektTest, MeasurementFile) {
    QStringList erwartet;
    for (const Punkt &p : kPunkte)
        erwartet << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(QString::fromLatin1(p.nummer))
                        .arg(p.kan1E, 0, 'g', 12)
                        .arg(p.kan1A, 0, 'g', 12)
                        .arg(p.stromE, 0, 'g', 12)
                        .arg(p.stromA, 0, 'g', 12);
    rundlauf(
        QStringLiteral("TANK.OVD"),
        [&](const QString &p) {
            return Export_Messdatei(objekt, p, QStringLiteral("05.03.2024"),
                                    QStringLiteral("Rund"), f.reihe, 0,
                                    Messdateiinhalt::Messreihe);
        },
        [&](const QString &p) { Import_Messdatei(p, objekt); }, erwartet);
}

// Texts with characters the file's code page has not (they go in as "?")
// are named once after each export; the file is written all the same.
TEST_F(EigenesObjektTest, TextsTheFileCannotCarryAreNamedOnce) {
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Messpunkte SET Ort = 'Łódź Ost' WHERE SO_ID = %1")
                           .arg(objekt)));
    const struct {
        const char *datei;
        std::function<bool(const QString &)> export_;
    } faelle[] = {
        {"T.SLD",
         [&](const QString &p) {
             return Export_Tankdatei(objekt, p, QString(), f.reihe, Messdateiinhalt::Messreihe);
         }},
        {"T.BEZ", [&](const QString &p) { return Export_Maske(objekt, p, 0); }},
        {"T.OVD",
         [&](const QString &p) {
             return Export_Messdatei(objekt, p, QString(), QString(), f.reihe, 0,
                                     Messdateiinhalt::Messreihe);
         }},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.datei);
        ui.clear();
        const QString p = f.pfad(QLatin1String(fall.datei));
        ASSERT_TRUE(fall.export_(p));
        ASSERT_EQ(ui.messages().size(), 1u) << boxen().join('\n').toStdString();
        EXPECT_TRUE(ui.messages()[0].text.contains(
            QString::fromUtf8("1 Text enthält Zeichen, die die Datei nicht darstellen kann: "
                              "„Łódź Ost“")))
            << ui.messages()[0].text.toStdString();
        EXPECT_TRUE(MessdateiFixture::lies(p).contains("?\xf3" "d? Ost"));
    }
}
