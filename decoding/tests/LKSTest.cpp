// The LKS analysis: result tables, counts, log lines and the saved query;
// the reaction: switching SMS, recorded states, the current selection.
#include "LKSTestUtil.h"

#include <QSqlRecord>

using namespace lkstest;

namespace {

using Zeilen = std::vector<std::pair<qint32, qint32>>;

}  // namespace

TEST_F(LKSTest, WithoutWatchdogsOnlyTheStartAndTheNoStationLineAreLogged) {
    // Leftovers of an earlier analysis are cleared.
    lksZustand().LKS_Stationen[0][0] = 77;
    lksZustand().LKS_Stationen[0][1] = 1;
    // The id column of this row stays 0 and just the error column is set, so the check further
    // down also catches a clear that skips rows without an id.
    lksZustand().LKS_Watchpunkte[3][1] = 1;
    // Any value other than -1 does here; it lets the later check prove that the analysis itself
    // resets the field to -1.
    lksZustand().LKS_AnalyseAktuell = 0;

    LKS_Analyse();

    // With no station the log ends after the second line. The count lines and the closing line
    // with empty text, which other runs write, do not appear.
    EXPECT_EQ(logbuch(),
              (QStringList{QStringLiteral("07.05.2013 14:24:05 :  LKS-Analyse"),
                           QStringLiteral("07.05.2013 14:24:05 :  Keine LKS-Stationen gefunden")}));
    EXPECT_TRUE(ganzLeer(lksZustand().LKS_Stationen));
    EXPECT_TRUE(ganzLeer(lksZustand().LKS_Watchpunkte));
    EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, -1);
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(fortschritt.caption(), QStringLiteral("Corvane"));

    leereLogbuch();
    LKS_Reaktion();
    // Even with nothing to react to, the reaction writes one closing line: time stamp, separator
    // and empty text.
    EXPECT_EQ(logbuch(), QStringList{QStringLiteral("07.05.2013 14:24:05 :  ")});
    EXPECT_TRUE(sendequeue().isEmpty());
}

TEST_F(LKSTest, LogLinesAreWrittenByteForByte) {
    LKS_Logbuch(QStringLiteral("LKS-Analyse"));
    LKS_Logbuch(QString());
    LKS_Logbuch(QStringLiteral("LKS Süd, 12 : Watchdog Fehler"));
    QFile f(LKS_LogbuchDatei());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The umlaut is one byte, FC, not a UTF-8 pair, and lines end in CR LF. The literal is split
    // after \xFC because a hex escape takes in all hex digits that follow, and the next letter, d,
    // is one. The empty text still yields the full prefix with both blanks.
    EXPECT_EQ(f.readAll(), QByteArray("07.05.2013 14:24:05 :  LKS-Analyse\r\n"
                                      "07.05.2013 14:24:05 :  \r\n"
                                      "07.05.2013 14:24:05 :  LKS S\xFC"
                                      "d, 12 : Watchdog Fehler\r\n"));
}

// Each case sets up one station watching one point, so the error flag of the station and that of
// the point must agree.
TEST_F(LKSTest, LatestValuesAgainstTheLimitsDecideTheError) {
    struct Fall {
        const char *name;
        // Limit of the watched point (no limit when `groesse` is empty).
        QString grenzGroesse;
        double grenzWert;
        // 1 makes grenzWert a lower bound, 2 an upper bound and 0 no bound. A value equal to the
        // lower bound is still in order.
        int richtung;
        // Values: (date, quantity, value).
        std::vector<std::tuple<QString, QString, double>> werte;
        bool fehler;
    };
    const QString t1 = QStringLiteral("2013-05-06 10:00:00");
    const QString t2 = QStringLiteral("2013-05-07 10:00:00");
    const QString kan1E = QStringLiteral("Kan1E");
    // The rows at the latest date decide. With a lower bound of -0.85, -0.90 at t1 followed by
    // -0.75 at t2 is no error, while -0.80 followed by -0.95 is one. If two rows share the latest
    // date, one bad row is enough. That case lists t2 before t1, so insertion order cannot stand
    // in for the date. Kan2AC is left out of the check: 50.0 against an upper bound of 1.0 gives
    // no error.
    const std::vector<Fall> faelle = {
        {"below the lower bound", kan1E, -0.85, 1, {{t1, kan1E, -0.90}}, true},
        {"exactly the lower bound", kan1E, -0.85, 1, {{t1, kan1E, -0.85}}, false},
        {"above the lower bound", kan1E, -0.85, 1, {{t1, kan1E, -0.80}}, false},
        {"above the upper bound", kan1E, -1.2, 2, {{t1, kan1E, -1.1}}, true},
        {"no limit record", QString(), 0, 0, {{t1, kan1E, -9.0}}, false},
        {"only Kan2AC out of its limit",
         QStringLiteral("Kan2AC"),
         1.0,
         2,
         {{t1, QStringLiteral("Kan2AC"), 50.0}},
         false},
        {"limit direction 0 sets no bound", kan1E, -0.85, 0, {{t1, kan1E, -0.90}}, false},
        {"an older value out of limits",
         kan1E,
         -0.85,
         1,
         {{t1, kan1E, -0.90}, {t2, kan1E, -0.75}},
         false},
        {"the latest value out of limits",
         kan1E,
         -0.85,
         1,
         {{t1, kan1E, -0.80}, {t2, kan1E, -0.95}},
         true},
        {"one of two values at the latest time",
         kan1E,
         -0.85,
         1,
         {{t2, kan1E, -0.80}, {t2, kan1E, -0.95}, {t1, kan1E, -0.80}},
         true},
        {"current off (StromA) above its bound",
         QStringLiteral("StromA"),
         0.5,
         2,
         {{t1, QStringLiteral("StromA"), 0.7}},
         true},
        {"AC of channel 1 above its bound",
         QStringLiteral("Kan1AC"),
         10.0,
         2,
         {{t1, QStringLiteral("Kan1AC"), 12.0}},
         true},
        {"a Null value of the limited quantity",
         QStringLiteral("Kan2E"),
         -0.85,
         1,
         {{t1, kan1E, -5.0}},
         false},
        {"no value at all", kan1E, -0.85, 1, {}, false},
    };

    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // All cases share one database. Without these deletes the stations of earlier cases would
        // still be watched and would add rows to the tables and to the counts. The points
        // themselves stay, so each case works with new ids.
        ausfuehren(QStringLiteral("DELETE FROM MP_Watchdog"));
        ausfuehren(QStringLiteral("DELETE FROM MP_GRENZ"));
        ausfuehren(QStringLiteral("DELETE FROM MP_MW"));
        leereLogbuch();
        const qint32 s = punkt(QStringLiteral("S"));
        const qint32 p = punkt(QStringLiteral("P"));
        db.addWatchdog(s, p);
        // An empty quantity means that the point gets no limit record at all, which differs from a
        // record with direction 0.
        if (!f.grenzGroesse.isEmpty())
            grenze(p, f.grenzGroesse, f.grenzWert, f.richtung);
        for (const auto &[datum, groesse, v] : f.werte)
            messwert(p, datum, groesse, v);

        LKS_Analyse();

        const int e = f.fehler ? 1 : 0;
        EXPECT_EQ(gefuellt(lksZustand().LKS_Stationen), (Zeilen{{s, e}}));
        EXPECT_EQ(gefuellt(lksZustand().LKS_Watchpunkte), (Zeilen{{p, e}}));
        // With errors there are two count lines, one for stations and one for watched points;
        // without errors a single line with 0 replaces both. The empty text closes either form.
        const QStringList erwartet =
            f.fehler
                ? QStringList{QStringLiteral("LKS-Analyse"), QStringLiteral("LKS-Fehlerzahl: 1"),
                              QStringLiteral("WD-Fehlerzahl : 1"), QString()}
                : QStringList{QStringLiteral("LKS-Analyse"), QStringLiteral("LKS-Fehler: 0"),
                              QString()};
        EXPECT_EQ(logtexte(), erwartet);
    }
}

// A point watched by two stations fills one row of the point table, yet it can count more than
// once in the logged number of point errors.
TEST_F(LKSTest, StationsAndWatchedPointsAreCountedRowByRow) {
    const qint32 s1 = punkt(QStringLiteral("S1"));
    const qint32 s2 = punkt(QStringLiteral("S2"));
    const qint32 p = punkt(QStringLiteral("P"));
    const qint32 ok = punkt(QStringLiteral("OK"));
    const qint32 q = punkt(QStringLiteral("Q"));
    // The expected rows are listed by ascending id, so the test relies on ids growing in the order
    // of creation.
    ASSERT_LT(s1, s2);
    ASSERT_LT(p, q);
    for (qint32 mp : {p, q, ok}) {
        grenze(mp, QStringLiteral("Kan1E"), -0.85, 1);
        // Against the lower bound of -0.85, P and Q at -0.9 are in error and OK at -0.5 is not.
        messwert(mp, QStringLiteral("2013-05-07 08:00:00"), QStringLiteral("Kan1E"),
                 mp == ok ? -0.5 : -0.9);
    }
    // The higher station is entered first, so the station order expected below cannot come from
    // the order of insertion.
    db.addWatchdog(s2, p);
    db.addWatchdog(s1, p);
    db.addWatchdog(s1, ok);

    LKS_Analyse();
    EXPECT_EQ(gefuellt(lksZustand().LKS_Stationen), (Zeilen{{s1, 1}, {s2, 1}}));
    EXPECT_EQ(gefuellt(lksZustand().LKS_Watchpunkte), (Zeilen{{p, 1}, {ok, 0}}));
    // mid(1, 2) skips the heading and the closing empty line. Both stations are in error through
    // P, whose two error rows (s1,P) and (s2,P) follow each other and count once.
    EXPECT_EQ(logtexte().mid(1, 2), (QStringList{QStringLiteral("LKS-Fehlerzahl: 2"),
                                                 QStringLiteral("WD-Fehlerzahl : 1")}));

    // The lower station also watches Q: rows (s1,P), (s1,Q), (s2,P).
    db.addWatchdog(s1, q);
    leereLogbuch();
    LKS_Analyse();
    // The table still holds each point once, with P and Q in error, but the log says 3. The error
    // rows now run P, Q, P, which fits a count that goes up whenever the point differs from that
    // of the error row before.
    EXPECT_EQ(gefuellt(lksZustand().LKS_Watchpunkte), (Zeilen{{p, 1}, {ok, 0}, {q, 1}}));
    EXPECT_EQ(logtexte().mid(1, 2), (QStringList{QStringLiteral("LKS-Fehlerzahl: 2"),
                                                 QStringLiteral("WD-Fehlerzahl : 3")}));
}

TEST_F(LKSTest, TheSavedQueryIsRecreatedWithOneRowPerStationAndWatchedPoint) {
    const qint32 s1 = punkt(QStringLiteral("S1"));
    const qint32 s2 = punkt(QStringLiteral("S2"));
    const qint32 p = punkt(QStringLiteral("P"));
    const qint32 q = punkt(QStringLiteral("Q"));
    // P has two dates, and the query must show the later one, 3 May. Q gets no value, to check
    // that its row is kept with a Null date.
    messwert(p, QStringLiteral("2013-05-01 08:00:00"), QStringLiteral("Kan1E"), -1.0);
    messwert(p, QStringLiteral("2013-05-03 08:00:00"), QStringLiteral("Kan1E"), -1.0);
    db.addWatchdog(s1, p);
    db.addWatchdog(s1, q);
    db.addWatchdog(s2, p);
    // A stale definition of the query is replaced.
    ausfuehren(QStringLiteral("CREATE VIEW \"AB MP_MW Last_Watch\" AS SELECT 1 AS X"));

    LKS_Analyse();

    QSqlQuery r(dbMain());
    // The name contains blanks and therefore has to be quoted. The sort order is given here, so
    // the comparison does not depend on the order in which the view yields its rows.
    ASSERT_TRUE(r.exec(QStringLiteral("SELECT * FROM \"AB MP_MW Last_Watch\" ORDER BY MP_ID, ID")));
    QStringList spalten;
    for (int i = 0; i < r.record().count(); ++i)
        spalten << r.record().fieldName(i);
    // Names and order of the columns are both fixed. MP_ID is the station, ID the watched point.
    EXPECT_EQ(spalten, (QStringList{"SO_ID", "MP_ID", "ID", "Nummer", "Typ", "Meter", "Ort",
                                    "RRohr", "DN", "Section", "SortIndex", "Datum"}));
    QStringList zeilen;
    // The last figure of each text is a comparison turned into a number: 1 means that the row
    // carries the object id of the fixture.
    while (r.next())
        zeilen << QStringLiteral("%1>%2 %3 %4 %5")
                      .arg(r.value("MP_ID").toInt())
                      .arg(r.value("ID").toInt())
                      .arg(r.value("Nummer").toString(),
                           r.value("Datum").isNull() ? "Null" : r.value("Datum").toString())
                      .arg(r.value("SO_ID").toInt() == objekt);
    EXPECT_EQ(zeilen,
              (QStringList{QStringLiteral("%1>%2 P 2013-05-03 08:00:00 1").arg(s1).arg(p),
                           QStringLiteral("%1>%2 Q Null 1").arg(s1).arg(q),
                           QStringLiteral("%1>%2 P 2013-05-03 08:00:00 1").arg(s2).arg(p)}));
}

TEST_F(LKSTest, StationsBeyondTheTablesAreLeftOutAndReported) {
    const qint32 p = punkt(QStringLiteral("P"));
    grenze(p, QStringLiteral("Kan1E"), -0.85, 1);
    messwert(p, QStringLiteral("2013-05-07 08:00:00"), QStringLiteral("Kan1E"), -0.9);
    std::vector<qint32> stationen;
    {
        DbTransaktion t(dbMain());
        // Two stations more than the table has rows: with 101 rows that makes 103, the figures
        // expected in the log.
        for (int i = 0; i < kLKSStationenZeilen + 2; ++i) {
            stationen.push_back(punkt(QStringLiteral("S%1").arg(i)));
            db.addWatchdog(stationen.back(), p);
        }
        ASSERT_TRUE(t.commit());
    }

    LKS_Analyse();

    const auto s = gefuellt(lksZustand().LKS_Stationen);
    ASSERT_EQ(s.size(), size_t(kLKSStationenZeilen));
    EXPECT_EQ(s.front(), std::make_pair(stationen.front(), 1));
    // The last row kept is index 100, the 101st station, so the two stations with the highest ids
    // are dropped.
    EXPECT_EQ(s.back(), std::make_pair(stationen[kLKSStationenZeilen - 1], 1));
    // The station errors count all 103 stations, including the two without a table row. The point
    // errors stay at 1 because all of them watch the same point P.
    EXPECT_EQ(
        logtexte(),
        (QStringList{QStringLiteral("LKS-Analyse"),
                     QStringLiteral("LKS-Stationen: 103, überwacht werden nur die ersten 101"),
                     QStringLiteral("LKS-Fehlerzahl: 103"), QStringLiteral("WD-Fehlerzahl : 1"),
                     QString()}));
}

TEST_F(LKSTest, TaktModeOfTheStationsSensor) {
    const Station offen = station(QStringLiteral("1"), 11, QStringLiteral("4911"), 3);
    const Station ohneDatensatz = station(QStringLiteral("2"), 12, QStringLiteral("4912"), -1);
    const Station nullFeld = station(QStringLiteral("3"), 13, QStringLiteral("4913"), 1);
    ausfuehren(QStringLiteral("UPDATE VL_PGM SET TaktMode = NULL WHERE VL_ID = ?"),
               {nullFeld.sensor});
    const qint32 ohneSensor = punkt(QStringLiteral("4"));

    // A sensor without a record and a point without a sensor both give -1, as does id 0, whereas a
    // record with a Null field gives 0. Callers can thus tell "no record" from "no mode set".
    EXPECT_EQ(Get_TaktMode(offen.mp), 3);
    EXPECT_EQ(Get_TaktMode(ohneDatensatz.mp), -1);
    EXPECT_EQ(Get_TaktMode(nullFeld.mp), 0);
    EXPECT_EQ(Get_TaktMode(ohneSensor), -1);
    EXPECT_EQ(Get_TaktMode(0), -1);

    Set_TaktMode(offen.mp, false);
    // false writes mode 1; the time part of the stored date is 01:01:01, not the clock time seen
    // in the log.
    EXPECT_EQ(taktMode(offen.sensor), 1);
    EXPECT_EQ(pgmDatum(offen.sensor), QStringLiteral("2013-05-07 01:01:01"));
    Set_TaktMode(ohneSensor, true);  // changes nothing
    // The two records are those of stations 1 and 3; the call for the point without a sensor has
    // not added one.
    EXPECT_EQ(db.count(QStringLiteral("VL_PGM")), 2);
}

// Station 12 with sensor 4711 and phone, watching point P that goes out of
// its limits and back.
class LKSReaktion : public LKSTest {
protected:
    // taktStart is read here, so a derived fixture must set it before calling this method; -1
    // creates the sensor without a programming record.
    void SetUp() override {
        LKSTest::SetUp();
        s = station(QStringLiteral("12"), 4711, QStringLiteral("+49 171 1234567"), taktStart);
        p = punkt(QStringLiteral("P"));
        grenze(p, QStringLiteral("Kan1E"), -0.85, 1);
        db.addWatchdog(s.mp, p);
    }
    // The value of P at hour `stunde` today.
    void wertP(int stunde, double v) {
        // The hour is padded to two digits, 8 becoming 08, so that the text stays a regular date
        // and later hours also sort later as text.
        messwert(p, QStringLiteral("2013-05-07 %1:00:00").arg(stunde, 2, 10, QLatin1Char('0')),
                 QStringLiteral("Kan1E"), v);
    }
    // One supervision cycle. The analysis comes first because it renews the error states for the
    // reaction, and its log lines are then dropped, so tests see just what the reaction wrote.
    void lauf() {
        leereLogbuch();
        LKS_Analyse();
        leereLogbuch();
        LKS_Reaktion();
    }

    // 1 is the mode recorded after the SMS "B" (Messtakt), 3 the one recorded after "D" (Offen).
    int taktStart = 1;
    Station s;
    qint32 p = 0;
};

TEST_F(LKSReaktion, StationIsOpenedOnceAndSwitchedBackOnce) {
    // The user's selection, which the supervision must leave alone.
    auswahl().leeren();
    auswahl().MPID = 999;
    auswahl().SensorID = 998;
    auswahl().Serial = 997;
    auswahl().Telefon = QStringLiteral("0815");
    auswahl().SObjektName = QStringLiteral("Gewählt");
    auswahl().MPNummer = QStringLiteral("77");
    // A copy, not a reference; otherwise the comparison would check the selection against itself.
    const Selection vorher = auswahl();
    auto auswahlUnveraendert = [&] {
        EXPECT_EQ(auswahl().MPID, vorher.MPID);
        EXPECT_EQ(auswahl().SensorID, vorher.SensorID);
        EXPECT_EQ(auswahl().Serial, vorher.Serial);
        EXPECT_EQ(auswahl().Telefon, vorher.Telefon);
        EXPECT_EQ(auswahl().SObjektName, vorher.SObjektName);
        EXPECT_EQ(auswahl().MPNummer, vorher.MPNummer);
        EXPECT_EQ(auswahl().SObjektID, vorher.SObjektID);
        EXPECT_EQ(auswahl().BereichName, vorher.BereichName);
    };

    wertP(8, -0.90);
    lauf();
    // The phone number is reduced to its digits, so "+49 171 1234567" becomes 491711234567,
    // followed by a comma and the command.
    EXPECT_EQ(sendequeue(), QStringList{QStringLiteral("491711234567,D")});
    EXPECT_EQ(taktMode(s.sensor), 3);
    EXPECT_EQ(pgmDatum(s.sensor), QStringLiteral("2013-05-07 01:01:01"));
    EXPECT_EQ(logbuch(),
              (QStringList{
                  QStringLiteral("07.05.2013 14:24:05 :  LKS Leitung Nord, 12 : Watchdog Fehler"),
                  QStringLiteral("07.05.2013 14:24:05 :  VL4711: SMS Offen"),
                  QStringLiteral("07.05.2013 14:24:05 :  ")}));
    auswahlUnveraendert();

    // Unchanged data: nothing new.
    lauf();
    // The first run recorded mode 3, which already matches a station in error, so no second SMS is
    // due.
    EXPECT_EQ(sendequeue().size(), 1);
    EXPECT_EQ(logtexte(), QStringList{QString()});

    // Back within the limits.
    wertP(9, -0.80);
    // The value of 9 o'clock is later than that of 8 o'clock and decides alone: -0.80 lies above
    // -0.85, while the mode is still 3, so "B" is sent.
    lauf();
    EXPECT_EQ(sendequeue(),
              (QStringList{QStringLiteral("491711234567,D"), QStringLiteral("491711234567,B")}));
    EXPECT_EQ(taktMode(s.sensor), 1);
    EXPECT_EQ(logtexte(), (QStringList{QStringLiteral("LKS Leitung Nord, 12 : Watchdog wieder OK"),
                                       QStringLiteral("VL4711: SMS Messtakt"), QString()}));
    auswahlUnveraendert();

    lauf();
    EXPECT_EQ(sendequeue().size(), 2);
}

TEST_F(LKSReaktion, AStationThatIsOpenAndInErrorGetsNothing) {
    // No WHERE is needed, as the fixture has created a single programming record.
    ausfuehren(QStringLiteral("UPDATE VL_PGM SET TaktMode = 3"));
    wertP(8, -0.90);
    lauf();
    EXPECT_TRUE(sendequeue().isEmpty());
    EXPECT_EQ(logtexte(), QStringList{QString()});
}

TEST_F(LKSReaktion, WithoutAPhoneTheSwitchIsLoggedAtEveryRunButNotSent) {
    ausfuehren(QStringLiteral("UPDATE Sensoren SET Telefon = NULL"));
    wertP(8, -0.90);
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        // The loop variable hides the method of the same name, hence this->.
        this->lauf();
        EXPECT_TRUE(sendequeue().isEmpty());
        // The mode stays at 1 because nothing was sent. Error and mode therefore still disagree at
        // the next run, which repeats both log lines.
        EXPECT_EQ(taktMode(s.sensor), 1);
        EXPECT_EQ(logtexte(), (QStringList{QStringLiteral("LKS Leitung Nord, 12 : Watchdog Fehler"),
                                           QStringLiteral("VL4711: SMS Offen"), QString()}));
    }
}

// A full send queue: the state is not recorded, so the next run tries again.
TEST_F(LKSReaktion, TheStateIsRecordedOnlyWhenTheSmsWasQueued) {
    // Every slot must really be taken, so each call is asserted; one free slot would let the SMS
    // of the station through.
    for (int i = 0; i < SMS_QUEUE_CAPACITY; ++i)
        ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4917000,x%1").arg(i)));
    wertP(8, -0.90);
    lauf();
    EXPECT_EQ(taktMode(s.sensor), 1);
    // This is still the date the record had from the start: a refused SMS changes neither mode nor
    // date.
    EXPECT_EQ(pgmDatum(s.sensor), QStringLiteral("2013-01-02 02:01:01"));
    EXPECT_EQ(
        logtexte(),
        (QStringList{QStringLiteral("LKS Leitung Nord, 12 : Watchdog Fehler"),
                     QStringLiteral("VL4711: SMS Offen"),
                     QStringLiteral("VL4711: SMS nicht in die Sendewarteschlange aufgenommen"),
                     QString()}));

    // Removing slot 1 moves the others up. Slots count from 1, so the retried SMS lands in the
    // last one, number SMS_QUEUE_CAPACITY.
    ASSERT_TRUE(GSM_RemoveSendSlot(1));
    lauf();
    EXPECT_EQ(GSM_SendSlot(SMS_QUEUE_CAPACITY), QStringLiteral("491711234567,D"));
    EXPECT_EQ(taktMode(s.sensor), 3);
}

class LKSOhneProgrammierung : public LKSReaktion {
protected:
    void SetUp() override {
        // This has to come before the base SetUp, which passes the value on when it creates the
        // station.
        taktStart = -1;
        LKSReaktion::SetUp();
    }
};

// A sensor without a programming record gets "D" once, not at every run, and
// is switched back.
TEST_F(LKSOhneProgrammierung, TheStateSentIsRememberedAndNoRecordIsMade) {
    wertP(8, -0.90);
    lauf();
    lauf();
    lauf();
    // Three runs, one SMS. As the table stays empty and Get_TaktMode still returns -1, the state
    // sent must be held outside VL_PGM.
    EXPECT_EQ(sendequeue(), QStringList{QStringLiteral("491711234567,D")});
    EXPECT_EQ(db.count(QStringLiteral("VL_PGM")), 0);
    EXPECT_EQ(Get_TaktMode(s.mp), -1);

    wertP(9, -0.80);
    lauf();
    lauf();
    EXPECT_EQ(sendequeue(),
              (QStringList{QStringLiteral("491711234567,D"), QStringLiteral("491711234567,B")}));

    // Once the sensor has a record (its settings report), the record counts.
    EXPECT_NE(db.insert(QStringLiteral("VL_PGM"),
                        {{QStringLiteral("VL_ID"), s.sensor}, {QStringLiteral("TaktMode"), 3}}),
              0);
    // P is within its limits and "B" has already gone out, but the new record says 3. The record
    // outweighs the remembered state, so "B" is sent again and mode 1 is now stored in the record.
    lauf();
    EXPECT_EQ(sendequeue().size(), 3);
    EXPECT_EQ(sendequeue().last(), QStringLiteral("491711234567,B"));
    EXPECT_EQ(taktMode(s.sensor), 1);
}
