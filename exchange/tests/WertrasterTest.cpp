// Values at each field's resolution through the handheld measurement and
// tank files: every value of a grid comes back as the very double it was
// stored as, through the text forms and through real files written and read
// under the C, US and German locales.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <string>

#include "MessdateiFixture.h"
#include "exchange/Messdatei.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "exchange/Tankaustausch.h"
#include "exchange/Tankdatei.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedZeitzone.h"

using namespace exchange;

namespace {

// Grid index i from 0 to kRaster - 1 stands for k = i - kRaster / 2, the
// value k x 10^-stellen: potentials with 4 decimals run from -10 V to 10 V,
// currents with 3 from -100 to 100, and so on.
constexpr int kRaster = 200001;

// The double of the decimal k x 10^-stellen as the C library reads it (in
// exponent form, which no locale changes): what the database holds for a
// value typed with these decimals.
double rasterwert(long long k, int stellen) {
    const std::string s = std::to_string(k) + "e-" + std::to_string(stellen);
    return std::strtod(s.c_str(), nullptr);
}

// A second index of the grid that runs through it in another order, so
// that on- and off-values differ in every digit.
int anderer(int i) {
    return int((long long)(i) * 7919 % kRaster);
}

long long k(int i) {
    return i - kRaster / 2;
}

// Counts values that did not come back bit for bit and names the first.
struct Vergleich {
    int fehler = 0;
    std::string erster;

    void pruefe(const char *feld, double soll, const std::optional<double> &ist) {
        if (ist && std::memcmp(&soll, &*ist, sizeof soll) == 0)
            return;
        if (fehler++ == 0) {
            char text[160];
            std::snprintf(text, sizeof text, "%s: stored %.17g, read %.17g", feld, soll,
                          ist ? *ist : -0.0);
            erster = ist ? text : std::string(feld) + ": missing";
        }
    }
};

}  // namespace

// Potentials (4 decimals), currents (3), micro-volts (1), resistances (2)
// and pipe resistances (3), each with and without an off-value.
TEST(Wertraster, MeasurementPointLineGivesBackEveryGridValue) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Vergleich v;
    for (int i = 0; i < kRaster; ++i) {
        const long long a = k(i), b = k(anderer(i));
        const bool mitAus = i % 2 == 0;
        Messdateiwerte w;
        w.kan1E = rasterwert(a, 4);
        w.kan1A = rasterwert(b, 4);
        w.kan2E = rasterwert(b, 4);
        w.kan2A = rasterwert(a, 4);
        w.kan1AC = rasterwert(a, 4);
        w.stromE = rasterwert(a, 3);
        w.mikE = rasterwert(a, 1);
        if (mitAus) {
            w.stromA = rasterwert(b, 3);
            w.mikA = rasterwert(b, 1);
        }
        w.res = rasterwert(a, 2);
        w.rrohr = rasterwert(b, 3);
        const Messdateipunkt p = Lies_Punktzeile(Schreibe_Punktzeile(w), Messdateiversion::V34);
        v.pruefe("Kan1E", *w.kan1E, p.kan1E);
        v.pruefe("Kan1A", *w.kan1A, p.kan1A);
        v.pruefe("Kan2E", *w.kan2E, p.kan2E);
        v.pruefe("Kan2A", *w.kan2A, p.kan2A);
        v.pruefe("Kan1AC", *w.kan1AC, p.kan1AC);
        v.pruefe("StromE", *w.stromE, p.stromE);
        v.pruefe("MikE", *w.mikE, p.mikE);
        if (mitAus) {
            v.pruefe("StromA", *w.stromA, p.stromA);
            v.pruefe("MikA", *w.mikA, p.mikA);
        } else if (p.stromA || p.mikA) {
            v.pruefe("no StromA/MikA", 0.0, std::nullopt);
        }
        v.pruefe("Res", *w.res, p.res);
        v.pruefe("RRohr", *w.rrohr, p.rrohr);
    }
    EXPECT_EQ(v.fehler, 0) << v.erster;
}

// Potentials and currents with 4 decimals; the tank file carries on minus
// off as the current, which comes back as the exact difference.
TEST(Wertraster, TankDataLineGivesBackEveryGridValue) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Vergleich v;
    for (int i = 0; i < kRaster; ++i) {
        const long long a = k(i), b = k(anderer(i));
        const bool mitAus = i % 2 == 0;
        Tankpunkt t;
        t.nummer = QStringLiteral("1");
        t.kan1E = rasterwert(a, 4);
        t.kan1A = rasterwert(b, 4);
        t.kan2E = rasterwert(b, 4);
        t.kan2A = rasterwert(a, 4);
        t.stromE = rasterwert(a, 4);
        if (mitAus)
            t.stromA = rasterwert(b, 4);
        const Tankpunkt p = Lies_Tankzeile(Schreibe_Tankzeile(t));
        v.pruefe("Kan1E", *t.kan1E, p.kan1E);
        v.pruefe("Kan1A", *t.kan1A, p.kan1A);
        v.pruefe("Kan2E", *t.kan2E, p.kan2E);
        v.pruefe("Kan2A", *t.kan2A, p.kan2A);
        v.pruefe("StromE", rasterwert(mitAus ? a - b : a, 4), p.stromE);
    }
    EXPECT_EQ(v.fehler, 0) << v.erster;
}

namespace {

// Object A of the fixture gets `kPunkte` points, each with a value row of
// grid values in series `reihe`; the files go out and into a fresh object.
class WertrasterDateiTest : public ::testing::Test {
protected:
    static constexpr int kPunkte = 2001;
    static constexpr int kSchritt = (kRaster - 1) / (kPunkte - 1);

    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        ui.takesProposals = true;
        quelle = f.db.addSchutzobjekt(f.bereich, QStringLiteral("Raster"));
        reihe = f.db.insert(QStringLiteral("Messreihen"),
                            {{"Titel", "Raster"}, {"Datum", "2024-03-05 10:00:00"}});
        QSqlQuery punkt(f.db.db()), wert(f.db.db());
        f.db.db().transaction();
        punkt.prepare(QStringLiteral(
            "INSERT INTO Messpunkte (SO_ID, Nummer, Typ, SortIndex) VALUES (?, ?, 'P', ?)"));
        wert.prepare(QStringLiteral(
            "INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, "
            "Kan1AC, StromE, StromA, MikE, MikA, Res, RRohr) "
            "VALUES (?, ?, '2024-03-05 10:00:00', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int j = 0; j < kPunkte; ++j) {
            const int i = j * kSchritt;
            const long long a = k(i), b = k(anderer(i));
            punkt.addBindValue(quelle);
            // A number the tank file splits and joins unchanged.
            punkt.addBindValue(QStringLiteral("RAST %1").arg(j + 1, 7, 10, QLatin1Char('0')));
            punkt.addBindValue(j);
            ASSERT_TRUE(punkt.exec());
            // The tank file carries no off-current: every other point has
            // none, and only those are compared there.
            const QVariant stromA = j % 2 ? QVariant() : QVariant(rasterwert(b, 3));
            const QVariant mikA = j % 2 ? QVariant() : QVariant(rasterwert(b, 1));
            for (const QVariant &x :
                 {QVariant(punkt.lastInsertId()), QVariant(reihe), QVariant(rasterwert(a, 4)),
                  QVariant(rasterwert(b, 4)), QVariant(rasterwert(b, 4)), QVariant(rasterwert(a, 4)),
                  QVariant(rasterwert(a, 4)), QVariant(rasterwert(a, 3)), stromA,
                  QVariant(rasterwert(a, 1)), mikA, QVariant(rasterwert(a, 2)),
                  QVariant(rasterwert(b, 3))})
                wert.addBindValue(x);
            ASSERT_TRUE(wert.exec());
        }
        ASSERT_TRUE(f.db.db().commit());
    }
    void TearDown() override { mpSuchCache().leeren(); }

    // Column `spalte` of every value row of `ziel`, compared with the source
    // row of the point with the same number; only rows where `bedingung`
    // holds in the source.
    void vergleiche(qint32 ziel, const QStringList &spalten, const QString &bedingung) {
        QSqlQuery q(f.db.db());
        QString auswahl;
        for (const QString &s : spalten)
            auswahl += QStringLiteral(", a.%1, b.%1").arg(s);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*)") + auswahl +
                           QStringLiteral(" FROM MP_MW a JOIN Messpunkte pa ON pa.ID = a.MP_ID "
                                          "JOIN Messpunkte pb ON pb.Nummer = pa.Nummer "
                                          "AND pb.SO_ID = %1 JOIN MP_MW b ON b.MP_ID = pb.ID "
                                          "WHERE a.MessreiheID = %2 AND (%3) GROUP BY a.ID")
                               .arg(ziel)
                               .arg(reihe)
                               .arg(bedingung)));
        Vergleich v;
        int zeilen = 0;
        while (q.next()) {
            ++zeilen;
            EXPECT_EQ(q.value(0).toInt(), 1);
            for (int s = 0; s < spalten.size(); ++s) {
                const QVariant ist = q.value(2 + 2 * s);
                v.pruefe(spalten.at(s).toLatin1().constData(), q.value(1 + 2 * s).toDouble(),
                         ist.isNull() ? std::nullopt : std::optional<double>(ist.toDouble()));
            }
        }
        EXPECT_GT(zeilen, kPunkte / 3);
        EXPECT_EQ(v.fehler, 0) << v.erster;
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    qint32 quelle = 0, reihe = 0;
};

const char *const kGebiete[] = {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"};

}  // namespace

TEST_F(WertrasterDateiTest, MeasurementFileBringsEveryValueBackUnderEachLocale) {
    for (const char *gebiet : kGebiete) {
        SCOPED_TRACE(gebiet);
        const testsupport::ScopedGebietsschema gs(gebiet);
        const QString datei = f.pfad(QStringLiteral("RASTER.OVD"));
        ASSERT_TRUE(Export_Messdatei(quelle, datei, QStringLiteral("05.03.2024"),
                                     QStringLiteral("Raster"), reihe, 0,
                                     Messdateiinhalt::Messreihe));
        const qint32 ziel = f.db.addSchutzobjekt(f.bereich, QStringLiteral("Ziel"));
        mpSuchCache().leeren();
        ui.clear();
        ui.answer(platform::ID_YES);  // create the points
        Import_Messdatei(datei, ziel);
        vergleiche(ziel,
                   {"Kan1E", "Kan1A", "Kan2E", "Kan2A", "Kan1AC", "StromE", "MikE", "Res", "RRohr"},
                   QStringLiteral("1"));
        vergleiche(ziel, {"StromA", "MikA"}, QStringLiteral("a.StromA IS NOT NULL"));
    }
}

TEST_F(WertrasterDateiTest, TankFileBringsEveryValueBackUnderEachLocale) {
    for (const char *gebiet : kGebiete) {
        SCOPED_TRACE(gebiet);
        const testsupport::ScopedGebietsschema gs(gebiet);
        const QString datei = f.pfad(QStringLiteral("RASTER.SLD"));
        ASSERT_TRUE(Export_Tankdatei(quelle, datei, QStringLiteral("05.03.2024"), reihe,
                                     Messdateiinhalt::Messreihe));
        const qint32 ziel = f.db.addSchutzobjekt(f.bereich, QStringLiteral("Ziel"));
        mpSuchCache().leeren();
        ui.clear();
        ui.answer(platform::ID_YES);
        Import_Tankdatei(datei, ziel);
        vergleiche(ziel, {"Kan1E", "Kan1A", "Kan2E", "Kan2A", "StromE"},
                   QStringLiteral("a.StromA IS NULL"));
    }
}
