#include <gtest/gtest.h>

#include <QLocale>

#include "programming/records/Registrierung.h"
#include "programming/records/Sensorzellen.h"
#include "programming/records/tests/RegistrierungsFaelle.h"
#include "programming/records/tests/SatzTeile.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedZeitzone.h"

using namespace programmierung;

namespace {

// A day before every start of these tests but the one of New Year: the
// registrations run in 2026.
const QDate kHeute(2026, 1, 10);

RegEingabe eingabe(const char *start, const char *zeit, const char *ende, const char *endZeit) {
    RegEingabe e;
    e.diff = QStringLiteral("0");
    e.startDatum = QLatin1String(start);
    e.startZeit = QLatin1String(zeit);
    e.endDatum = QLatin1String(ende);
    e.endZeit = QLatin1String(endZeit);
    e.rateOption = 2;
    e.kanaele = {true, false, false, false, false};
    return e;
}

}  // namespace

TEST(Registrierung, RecordSendsTheStartOneMinuteEarly) {
    const Registrierung r = Kombiniere_Registrierung(eingabe("20.02", "20:00", "20.02", "20:05"), kHeute);
    EXPECT_TRUE(r.fehler.isEmpty());
    EXPECT_EQ(r.satz, "0D02C201010000200219592002200504014D0D");
    EXPECT_EQ(r.diff, 0);
    EXPECT_EQ(r.rate, 4);
    EXPECT_EQ(r.kanal, 1);
    EXPECT_EQ(r.start, sensorzeit::regZeit(20, 2, 20, 0));
    EXPECT_EQ(r.ende, sensorzeit::regZeit(20, 2, 20, 5));

    // Midnight of New Year goes out as the last minute of the year before.
    const Registrierung n = Kombiniere_Registrierung(eingabe("01.01", "00:00", "01.01", "00:05"), kHeute);
    EXPECT_EQ(satzteile::daten(n.satz).value(0).mid(6, 8), "31122359");
}

TEST(Registrierung, DiffMustFitTheRecordAndTheRate) {
    const struct {
        const char *diff;
        int option;
        bool gut;
    } faelle[] = {{"0", 2, true},   {"1", 2, true},    {"2", 2, false}, {"4", 3, true},
                  {"5", 3, false},  {"9", 4, true},    {"29", 5, true}, {"30", 5, false},
                  {" 7 ", 5, true}, {"99", 0, true},   {"100", 1, false}, {"-1", 3, false},
                  {"1,5", 3, false}, {"abc", 1, false}, {"", 2, false}};
    for (const auto &f : faelle) {
        RegEingabe e = eingabe("20.02", "20:00", "20.02", "20:05");
        e.diff = QLatin1String(f.diff);
        e.rateOption = f.option;
        const Registrierung r = Kombiniere_Registrierung(e, kHeute);
        EXPECT_EQ(r.fehler.isEmpty(), f.gut) << f.diff << " @" << f.option;
        EXPECT_EQ(r.satz.isEmpty(), !f.gut) << f.diff;
        if (!f.gut) {
            EXPECT_EQ(r.fehler, "Diff [s] :");
        }
    }
    // Choosing a rate resets a Diff above its limit; 0.5 s and 1 s keep it.
    EXPECT_TRUE(regDiffZuruecksetzen("7", 3));
    EXPECT_FALSE(regDiffZuruecksetzen("4", 3));
    EXPECT_FALSE(regDiffZuruecksetzen("7", 1));
    EXPECT_TRUE(regDiffZuruecksetzen("2", 2));
}

TEST(Registrierung, ChannelBoxesAreNotInBitOrder) {
    EXPECT_EQ(regKanalMaske({true, true, false, false, false}), 0x05);
    EXPECT_EQ(regKanalMaske({false, false, true, false, false}), 0x02);
    EXPECT_EQ(regKanalMaske({false, false, false, false, true}), 0x10);
    EXPECT_EQ(regKanaeleAusMaske(0x06), (RegKanaele{false, true, true, false, false}));
    EXPECT_EQ(regKanalMaske(regKanaeleAusMaske(0x1F)), 0x1F);
}

TEST(Registrierung, FiguresUnderEitherDecimalSign) {
    const struct {
        const char *laenge;
        int option;
        RegKanaele k;
        const char *kbDe, *kbC;
        bool rot;
        qint64 mAh;
    } faelle[] = {
        {"  5 min", 0, {true, false, false, false, false}, "1,2", "1.2", false, 14},
        {"1 h", 1, {true, true, false, false, false}, "14,1", "14.1", false, 38},
        {"24 h", 4, {true, true, true, true, true}, "95", "95", true, 585},
        {"30 min ", 5, {true, false, false, false, false}, "0,1", "0.1", false, 24},
        {"6 h", 1, {true, true, false, false, false}, "84", "84", false, 168},
    };
    for (const QLocale &l : {QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        const testsupport::ScopedLocale locale(l);
        const bool de = l.language() == QLocale::German;
        for (const auto &f : faelle) {
            const RegAnzeige a = Berechne_Registrierung("20.02", "20:00", QLatin1String(f.laenge),
                                                        f.option, f.k, kHeute);
            EXPECT_EQ(a.kbyte, QLatin1String(de ? f.kbDe : f.kbC)) << f.laenge;
            EXPECT_EQ(a.zuGross, f.rot) << f.laenge;
            EXPECT_EQ(a.mAh, f.mAh) << f.laenge;
        }
    }
    const RegAnzeige a = Berechne_Registrierung("20.02", "20:00", "  5 min", 2,
                                                {true, false, false, false, false}, kHeute);
    EXPECT_EQ(a.endDatum, "20.02");
    EXPECT_EQ(a.endZeit, "20:05");
}

// The minute before the start and the end after the length are those of the
// calendar the registration runs in: the start's next occurrence from today.
// The recorded start and end keep their year-2000 form. Sentune's tab runs
// the same cases (servicetool/tests).
TEST(Registrierung, ComputedInTheCalendarOfItsYear) {
    const RegKanaele dc1{true, false, false, false, false};
    for (const regfaelle::Fall &f : regfaelle::kFaelle) {
        SCOPED_TRACE(regfaelle::name(f));
        const QString laenge =
            regfaelle::laengeAus(regLaengen(), f.minuten, sensorzeit::regLaengeMinuten);
        ASSERT_FALSE(laenge.isEmpty());
        const RegAnzeige a = Berechne_Registrierung(
            QLatin1String(f.startDatum), QLatin1String(f.startZeit), laenge, 2, dc1, f.heute);
        EXPECT_EQ(a.endDatum, QLatin1String(f.endDatum));
        EXPECT_EQ(a.endZeit, QLatin1String(f.endZeit));
        const Registrierung r = Kombiniere_Registrierung(
            eingabe(f.startDatum, f.startZeit, f.endDatum, f.endZeit), f.heute);
        ASSERT_TRUE(r.fehler.isEmpty()) << r.fehler.toStdString();
        // Sent: the start a minute early, then the end, ddMMhhmm each.
        EXPECT_EQ(satzteile::daten(r.satz).value(0).mid(6, 16), regfaelle::gesendet(f));
        const QString start = QLatin1String(f.startDatum);
        EXPECT_EQ(r.start.toString("yyyy-MM-dd HH:mm"),
                  QStringLiteral("2000-%1-%2 %3")
                      .arg(start.mid(3, 2), start.left(2), QLatin1String(f.startZeit)));
        EXPECT_EQ(r.ende.date().year(), 2000);
        // Read back from the stored form, the length is the one sent.
        EXPECT_EQ(sensorzeit::regLaengeMinuten(regLaengeText(r.start, r.ende, f.heute)), f.minuten);
        // The start cell read back is the start typed.
        const QString z = QLatin1String(f.startZelle);
        const QDateTime zelle = sensorzeit::regZeit(z.left(2).toInt(), z.mid(2, 2).toInt(),
                                                    z.mid(4, 2).toInt(), z.mid(6, 2).toInt());
        const QDateTime gelesen = regStartAusZelle(zelle, f.heute);
        EXPECT_EQ(sensorzeit::regDatumText(gelesen), start);
        EXPECT_EQ(sensorzeit::regZeitText(gelesen), QLatin1String(f.startZeit));
    }
    // An end the calendar has in neither year is refused by its field: one
    // that is no day, and 29.02 shown for a start on 28.02 of a leap year,
    // sent once that start runs in the common year after.
    EXPECT_EQ(Kombiniere_Registrierung(eingabe("20.02", "10:00", "30.02", "10:05"), kHeute).fehler,
              "Endzeit :");
    EXPECT_EQ(Kombiniere_Registrierung(eingabe("28.02", "23:00", "29.02", "01:00"),
                                       QDate(2028, 3, 1))
                  .fehler,
              "Endzeit :");
}

// Blanks around the start texts do not count, for the start as for the end
// shown and sent; with blanks inside there is no start, and no end shown.
// The same in every zone: the calendar is the sensor's. Sentune's tab runs
// the same cases (servicetool/tests).
TEST(Registrierung, BlanksAroundTheStartTextsDoNotCount) {
    const RegKanaele dc1{true, false, false, false, false};
    for (const char *zone : regfaelle::kZonen) {
        const testsupport::ScopedZeitzone tz(zone);
        for (const regfaelle::Getippt &g : regfaelle::kGetippt) {
            SCOPED_TRACE(std::string(zone) + " " + regfaelle::name(g));
            const QString datum = QLatin1String(g.startDatum), zeit = QLatin1String(g.startZeit);
            const QString laenge =
                regfaelle::laengeAus(regLaengen(), g.minuten, sensorzeit::regLaengeMinuten);
            ASSERT_FALSE(laenge.isEmpty());
            const std::optional<QDateTime> start = regStartGeprueft(datum, zeit, g.heute);
            const RegAnzeige a = Berechne_Registrierung(datum, zeit, laenge, 2, dc1, g.heute);
            RegEingabe e = eingabe(g.startDatum, g.startZeit, "", "");
            e.endDatum = a.endDatum;
            e.endZeit = a.endZeit;
            const Registrierung r = Kombiniere_Registrierung(e, g.heute);
            if (!g.gesendet) {
                EXPECT_FALSE(start);
                EXPECT_EQ(a.endDatum, "");
                EXPECT_EQ(a.endZeit, "");
                EXPECT_EQ(r.fehler, "Startzeit :");
                EXPECT_TRUE(r.satz.isEmpty());
                continue;
            }
            ASSERT_TRUE(start);
            EXPECT_EQ(sensorzeit::regDatumText(*start), QLatin1String(g.datum));
            EXPECT_EQ(sensorzeit::regZeitText(*start), QLatin1String(g.zeit));
            EXPECT_EQ(a.endDatum, QLatin1String(g.endDatum));
            EXPECT_EQ(a.endZeit, QLatin1String(g.endZeit));
            ASSERT_TRUE(r.fehler.isEmpty()) << r.fehler.toStdString();
            EXPECT_EQ(satzteile::daten(r.satz).value(0).mid(6, 16), QLatin1String(g.gesendet));
            const QString d = QLatin1String(g.datum);
            EXPECT_EQ(r.start.toString("yyyy-MM-dd HH:mm"),
                      QStringLiteral("2000-%1-%2 %3").arg(d.mid(3, 2), d.left(2), QLatin1String(g.zeit)));
        }
    }
}

// A start the calendar of its year does not have, or a text that is no day
// and time, is not carried into another day: the start's field is named and
// no record made. Sentune's transfer asks the same function (shared cases).
TEST(Registrierung, StartTextsThatAreNoDayOfTheYearAreRefused) {
    for (const regfaelle::Abgelehnt &a : regfaelle::kAbgelehnt) {
        SCOPED_TRACE(regfaelle::name(a));
        EXPECT_FALSE(
            regStartGeprueft(QLatin1String(a.startDatum), QLatin1String(a.startZeit), a.heute));
        const Registrierung r =
            Kombiniere_Registrierung(eingabe(a.startDatum, a.startZeit, "20.02", "20:05"), a.heute);
        EXPECT_EQ(r.fehler, "Startzeit :");
        EXPECT_TRUE(r.satz.isEmpty());
    }
}

TEST(Registrierung, LengthOfAStoredRegistration) {
    using sensorzeit::regZeit;
    const struct {
        QDateTime start, ende;
        const char *text;
    } faelle[] = {
        {regZeit(20, 2, 20, 0), regZeit(20, 2, 22, 0), "2 h"},
        {regZeit(20, 2, 20, 0), regZeit(21, 2, 20, 0), "24 h"},
        {regZeit(20, 2, 20, 0), regZeit(20, 2, 20, 30), "30 min"},
        {regZeit(20, 2, 20, 0), regZeit(20, 2, 21, 0), "60 min"},
        {regZeit(20, 2, 10, 45), regZeit(20, 2, 12, 15), "90 min"},
        {regZeit(20, 2, 20, 0), regZeit(20, 2, 20, 5), "  5 min"},
        {regZeit(31, 12, 23, 55), regZeit(1, 1, 0, 5), "10 min"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(regLaengeText(f.start, f.ende, kHeute), QLatin1String(f.text)) << f.text;
    // Over the end of February: in the calendar of the year it runs in,
    // 2026 or 2028; one sent in a leap year keeps its length in a common
    // year (a start on 29 February counts in the stored calendar).
    EXPECT_EQ(regLaengeText(regZeit(28, 2, 23, 0), regZeit(1, 3, 1, 0), kHeute), "2 h");
    EXPECT_EQ(regLaengeText(regZeit(28, 2, 23, 0), regZeit(29, 2, 1, 0), kHeute), "2 h");
    EXPECT_EQ(regLaengeText(regZeit(29, 2, 23, 0), regZeit(1, 3, 1, 0), kHeute), "2 h");
    EXPECT_EQ(regLaengeText(regZeit(29, 2, 10, 0), regZeit(29, 2, 10, 5), kHeute), "  5 min");
    EXPECT_EQ(regLaengeText(regZeit(28, 2, 23, 0), regZeit(1, 3, 1, 0), QDate(2028, 1, 10)),
              "26 h");
    const QStringList l = regLaengen();
    ASSERT_EQ(l.size(), 18);
    EXPECT_EQ(l.first(), "  5 min");
    EXPECT_EQ(l.at(3), "30 min ");
    EXPECT_EQ(l.last(), "96 h");
}
