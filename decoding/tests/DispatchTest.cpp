// The message envelope: which blocks of a received message reach which
// decoder, in which order, and what ends a message.
#include "SduTestUtil.h"

using namespace sdutest;

namespace {

// Hands complete messages, made of a sender, a comma and user data, to Dekodiere_SDU and checks
// what they leave behind. The blocks are worked through from front to back, and their effects are
// read from the database tables, the message boxes recorded by the fake user interface and the GSM
// send queue. The first test covers the envelope case by case; the later ones follow two sensors
// in one message, a sender that is no phone number, and one sensor's readings and statistics
// through to the forwarded SMS. The fixture supplies the database, the user interface and the
// sender's number.
QString messblock(int index) {
    Messblock m;
    m.mwIndex = index;
    return m.text();
}

struct Fall {
    const char *name;
    QString nachricht;
    QVariantList mwIndexe;  // SensorMW rows in the order stored
    int statistiken;
    // A statistics block and an office-info block each leave one row here, a measurement none.
    // This is how the table tells an accepted office-info block from one that was dropped.
    int programmierungen;  // VL_PGM rows
    QStringList boxen;     // message boxes shown
};

class DispatchTest : public SduTest {};

TEST_F(DispatchTest, BlocksReachTheirDecodersInMessageOrder) {
    const QString s = sender();
    const QString stat = Statistikblock().mitAnhang();
    const QString office = OfficeInfoblock().text();
    // Boxes are compared as whole texts, so the sender's number has to appear here exactly as the
    // decoder adds it, after a plus sign.
    const QString kurz = QStringLiteral("Unvollständige Messwertübertragung.\r\nTelefon: +") + s;

    // The limits lie between neighbouring cases. After 02, 10 characters are ignored silently,
    // while 11 count as a measurement cut short and show the box. Statistics need 54 characters,
    // and the four after them may be absent. Office-info is taken with 274 or 276 characters left,
    // not with 275, and must come last: with a measurement behind it, neither is stored. The type
    // stands in characters 7 and 8, after the serial; an unknown one such as 05 also discards the
    // valid block behind it.
    const std::vector<Fall> faelle = {
        {"two measurement blocks",
         sensorNachricht(s, {messblock(1), messblock(2)}),
         {1, 2},
         0,
         0,
         {}},
        {"statistics then measurement", sensorNachricht(s, {stat, messblock(7)}), {7}, 1, 1, {}},
        {"measurement then statistics", sensorNachricht(s, {messblock(7), stat}), {7}, 1, 1, {}},
        {"measurement cut to 40", sensorNachricht(s, {messblock(3).left(40)}), {}, 0, 0, {kurz}},
        {"second measurement cut short",
         sensorNachricht(s, {messblock(1), messblock(2).left(63)}),
         {1},
         0,
         0,
         {kurz}},
        {"statistics cut short", sensorNachricht(s, {stat.left(40)}), {}, 0, 0, {}},
        {"statistics without the four after it", sensorNachricht(s, {stat.left(54)}), {}, 1, 1, {}},
        {"office-info alone (274)", sensorNachricht(s, {office}), {}, 0, 1, {}},
        {"office-info and 2 more (276)",
         sensorNachricht(s, {office + QStringLiteral("00")}),
         {},
         0,
         1,
         {}},
        {"office-info and 1 more (275)",
         sensorNachricht(s, {office + QStringLiteral("0")}),
         {},
         0,
         0,
         {}},
        {"office-info cut (273)", sensorNachricht(s, {office.left(273)}), {}, 0, 0, {}},
        {"office-info after a measurement",
         sensorNachricht(s, {messblock(4), office}),
         {4},
         0,
         1,
         {}},
        {"office-info not last", sensorNachricht(s, {office, messblock(5)}), {}, 0, 0, {}},
        {"type 05 ends the message",
         sensorNachricht(s, {QStringLiteral("00123405") + messblock(9).mid(8), messblock(1)}),
         {},
         0,
         0,
         {}},
        {"measurement then type 00",
         sensorNachricht(s, {messblock(1), QStringLiteral("0012340000000000")}),
         {1},
         0,
         0,
         {}},
        {"user data beginning with 01", s + QStringLiteral(",01") + messblock(1), {}, 0, 0, {}},
        {"empty user data", s + QStringLiteral(","), {}, 0, 0, {}},
        {"10 characters after 02", sensorNachricht(s, {messblock(1).left(10)}), {}, 0, 0, {}},
        {"11 characters after 02", sensorNachricht(s, {messblock(1).left(11)}), {}, 0, 0, {kurz}},
        {"no comma", s + QStringLiteral("02") + messblock(1), {}, 0, 0, {}},
        {"an alphanumeric sender",
         sensorNachricht(QStringLiteral("Vodafone"), {messblock(1), stat}),
         {},
         0,
         0,
         {}},
        {"a sender with hex digits",
         sensorNachricht(QStringLiteral("4917F2"), {messblock(1)}),
         {},
         0,
         0,
         {}},
    };

    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // All cases share one database, so the rows counted below are removed before each run.
        // Sensoren is not emptied: a sensor created by an earlier case is still there for the next
        // one.
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorMW")));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorStat")));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM VL_PGM")));
        ui.clear();
        // Cleared so that the check after the call proves that this call set it. The flag is
        // expected for every case, even for messages from which nothing is stored.
        MainFlags.bNeueDaten = false;

        Dekodiere_SDU(f.nachricht);

        EXPECT_TRUE(MainFlags.bNeueDaten);
        // Ordering by ID gives the order of storing, so the comparison also fails if the blocks
        // were taken in the wrong order.
        EXPECT_EQ(spalte(QStringLiteral("SELECT MWIndex FROM SensorMW ORDER BY ID")), f.mwIndexe);
        EXPECT_EQ(anzahl("SensorStat"), f.statistiken);
        EXPECT_EQ(anzahl("VL_PGM"), f.programmierungen);
        EXPECT_EQ(meldungen(), f.boxen);
    }
}

TEST_F(DispatchTest, EachDecoderSeesTheSenderAndOnlyItsBlock) {
    // Two sensors in one message (as a relay would send them): each block
    // creates its own sensor with the sender's number.
    ASSERT_TRUE(schreibeKonsFak(4321));
    // The first block keeps the builder's serial 1234; the second gets 4321, whose calibration
    // constants were written above.
    Messblock a;
    Messblock b;
    b.serial = QStringLiteral("004321");
    Dekodiere_SDU(sensorNachricht(sender(), {a.text(), b.text()}));

    EXPECT_EQ(spalte(QStringLiteral("SELECT Serial FROM Sensoren ORDER BY ID")),
              (QVariantList{1234, 4321}));
    // DISTINCT folds equal numbers into one row, so a single result means both sensors carry the
    // sender's number.
    EXPECT_EQ(spalte(QStringLiteral("SELECT DISTINCT Telefon FROM Sensoren")),
              QVariantList{sender()});
    // The join goes from each reading to its sensor and would show a second reading booked on the
    // first block's sensor.
    EXPECT_EQ(spalte(QStringLiteral(
                  "SELECT s.Serial FROM SensorMW m JOIN Sensoren s ON s.ID = m.Sensor_ID "
                  "ORDER BY m.ID")),
              (QVariantList{1234, 4321}));
}

// A message from a sender with a name (a network's own SMS) is no sensor's,
// even when its data looks like one: no sensor is added, none changes its
// phone, nothing is forwarded.
TEST_F(DispatchTest, ANamedSenderIsNoSensor) {
    // The forwarding rule and the existing sensor row are there to make a mistake visible: if the
    // message were accepted, an SMS would be queued and the sensor's phone number replaced. The
    // digits 1234 in the sender's name must not help it through either.
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("Serial"), 1234}, {QStringLiteral("Telefon"), sender()}});
    Dekodiere_SDU(sensorNachricht(QStringLiteral("Info 1234"), {Messblock().text()}));
    // One row compared as a whole proves two things: no sensor was added, and the phone number is
    // still the old one.
    EXPECT_EQ(spalte(QStringLiteral("SELECT Serial || '|' || Telefon FROM Sensoren")),
              QVariantList{QStringLiteral("1234|") + sender()});
    EXPECT_EQ(anzahl("SensorMW"), 0);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_TRUE(meldungen().isEmpty());
}

TEST_F(DispatchTest, TwoReadingsAndStatisticsOfOneSensor) {
    // Sensor 1234 on mains, one point, forwarded to a mobile; the message
    // carries two readings of the same day and the day's statistics.
    const qint32 sensor =
        db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), 1234},
                                               {QStringLiteral("Telefon"), sender()},
                                               {QStringLiteral("Netz"), 0},
                                               {QStringLiteral("Modus"), 0}});
    // The readings are copied to a measuring point only through an assignment, so the sensor is
    // tied to one before the message arrives.
    const qint32 mp = db.addMesspunkt(
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1")),
        QStringLiteral("12"));
    ASSERT_TRUE(db.addZuordnung(sensor, mp));
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));

    Messblock m1;
    m1.mwIndex = 41;
    // Year code 34 stands for 2024, as the stored dates below show.
    m1.tag = 19, m1.monat = 3, m1.jahrCode = 34, m1.stunde = 6, m1.minute = 0;
    m1.flags = 0x84;  // mains, channel 2 range 1
    m1.dc1E = 0x0FA0, m1.dc1A = 0x0F00, m1.dc2E = 0x0100, m1.dc2A = 0x00F0;
    m1.ac1 = 0x0010, m1.ac2 = 0x0008;
    // The stored E and A values have the zero value taken off: 0x1200 - 0x1000 is 512 and 0x1100 -
    // 0x1000 is 256, while the zero value itself is stored as 4096.
    m1.mikE = 0x01200, m1.mikZ = 0x01000, m1.mikA = 0x01100;
    // A copy, so the two readings differ only in index, hour and the first DC value; any other
    // difference in the stored rows would be an error.
    Messblock m2 = m1;
    m2.mwIndex = 42;
    m2.stunde = 18;
    m2.dc1E = 0xF060;  // negative
    Statistikblock st;
    st.index = 3;
    st.datum = QStringLiteral("190324");
    st.batterie = 0x1000;
    st.temperatur = 0x40;
    // 0x09 is 1001 binary: bit 3 is the mains flag, and the registration bits 4 to 6 are clear.
    // That is why TaktModus becomes 9 while RegMode stays 0.
    st.modus = 0x09;

    Dekodiere_SDU(sensorNachricht(sender(), {m1.text(), m2.text(), st.mitAnhang()}));
    EXPECT_TRUE(meldungen().isEmpty());

    // 0FA0 hex: 4000 x 16 counts, times 10; F060 hex: F0600 - FFFFF = -63999 counts.
    const QVariantList erwartet = {
        QStringLiteral(
            "2024-03-19 06:00:00|640000|40961|614400|38401|2890|1441|512|256|4096|132|-1|41"),
        QStringLiteral(
            "2024-03-19 18:00:00|-639990|40961|614400|38401|2890|1441|512|256|4096|132|-1|42"),
    };
    // The columns are joined into one text so that a row compares in one go. In SQLite a NULL in
    // any column makes the whole text NULL, so a value that was not stored fails the comparison
    // too. The casts drop the decimals of floating-point columns.
    EXPECT_EQ(
        spalte(QStringLiteral(
                   "SELECT Datum || '|' || CAST(DC1E AS INTEGER) || '|' || CAST(DC2E AS INTEGER) "
                   "|| '|' || CAST(DC1A AS INTEGER) || '|' || CAST(DC2A AS INTEGER) || '|' || "
                   "CAST(AC1 AS INTEGER) || '|' || CAST(AC2 AS INTEGER) || '|' || "
                   "CAST(MikE AS INTEGER) || '|' || CAST(MikA AS INTEGER) || '|' || "
                   "CAST(MikZ AS INTEGER) || '|' || Modus || '|' || Netz || '|' || MWIndex "
                   "FROM SensorMW WHERE Sensor_ID = ? ORDER BY ID"),
               {sensor}),
        erwartet);
    // The point receives both readings with the same converted values as SensorMW: Kan1E matches
    // DC1E and Kan2A matches DC2A.
    EXPECT_EQ(
        spalte(QStringLiteral(
                   "SELECT Datum || '|' || CAST(Kan1E AS INTEGER) || '|' || CAST(Kan2A AS INTEGER) "
                   "FROM MP_MW WHERE MP_ID = ? AND Messtyp = 2 ORDER BY ID"),
               {mp}),
        (QVariantList{QStringLiteral("2024-03-19 06:00:00|640000|38401"),
                      QStringLiteral("2024-03-19 18:00:00|-639990|38401")}));
    EXPECT_EQ(
        spalte(QStringLiteral(
                   "SELECT Datum || '|' || Batterie || '|' || Temperatur || '|' || TaktModus || "
                   "'|' || Netz || '|' || STIndex FROM SensorStat WHERE Sensor_ID = ?"),
               {sensor}),
        QVariantList{QStringLiteral("2024-03-19 00:00:00|2990|-50|9|-1|3")});
    // Both columns started at 0, so -1 and 9 can only come from this message.
    EXPECT_EQ(zeile(QStringLiteral("SELECT Netz, Modus FROM Sensoren WHERE ID = ?"), {sensor}),
              (QVariantMap{{QStringLiteral("Netz"), -1}, {QStringLiteral("Modus"), 9}}));
    EXPECT_EQ(spalte(QStringLiteral("SELECT RegMode FROM VL_PGM WHERE VL_ID = ?"), {sensor}),
              QVariantList{0});

    // The SMS gives DC and AC values divided by 100000 with two decimals: 640000 becomes 6.40,
    // 40961 becomes 0.41 and 2890 becomes 0.03. The micro-volt values go out undivided.
    const QString text1 = QStringLiteral("Nr=1234\n19.03.24\n06:00\nDC1=6.40/6.14\nDC2=0.41/"
                                         "0.38\nAC1=0.03\nAC2=0.01\nMik=512/256\nNetz\r");
    const QString text2 = QStringLiteral("Nr=1234\n19.03.24\n18:00\nDC1=-6.40/6.14\nDC2=0.41/"
                                         "0.38\nAC1=0.03\nAC2=0.01\nMik=512/256\nNetz\r");
    // Three blocks give two messages, as statistics are not forwarded. This has to be an ASSERT
    // because the slots, counted from 1, are read next.
    ASSERT_EQ(GSM_SendQueueCount(), 2);
    EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("01711234567,") + text1);
    EXPECT_EQ(GSM_SendSlot(2), QStringLiteral("01711234567,") + text2);
    // The log holds the queued records in the same order, each with a line end added, so the
    // closing \r of a text is followed by another \r\n.
    EXPECT_EQ(app.readFile(QStringLiteral("GSM_Msg.Log")),
              (QStringLiteral("01711234567,") + text1 + QStringLiteral("\r\n01711234567,") + text2 +
               QStringLiteral("\r\n"))
                  .toLatin1());
}

}  // namespace
