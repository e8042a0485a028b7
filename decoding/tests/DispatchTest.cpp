// The message envelope: which blocks of a received message reach which
// decoder, in which order, and what ends a message.
#include "SduTestUtil.h"

using namespace sdutest;
using testsupport::Messblock;
using testsupport::OfficeInfoblock;
using testsupport::Statistikblock;
using testsupport::sensorNachricht;

namespace {

QString messblock(int index)
{
    Messblock m;
    m.mwIndex = index;
    return m.text();
}

struct Fall {
    const char *name;
    QString nachricht;
    QVariantList mwIndexe; // SensorMW rows in the order stored
    int statistiken;
    int programmierungen;  // VL_PGM rows
    QStringList boxen;     // message boxes shown
};

class DispatchTest : public SduTest {};

TEST_F(DispatchTest, BlocksReachTheirDecodersInMessageOrder)
{
    const QString s = sender();
    const QString stat = Statistikblock().mitAnhang();
    const QString office = OfficeInfoblock().text();
    const QString kurz =
        QStringLiteral("Unvollständige Messwertübertragung.\r\nTelefon: +") + s;

    const std::vector<Fall> faelle = {
        {"two measurement blocks", sensorNachricht(s, {messblock(1), messblock(2)}), {1, 2}, 0, 0, {}},
        {"statistics then measurement", sensorNachricht(s, {stat, messblock(7)}), {7}, 1, 1, {}},
        {"measurement then statistics", sensorNachricht(s, {messblock(7), stat}), {7}, 1, 1, {}},
        {"measurement cut to 40", sensorNachricht(s, {messblock(3).left(40)}), {}, 0, 0, {kurz}},
        {"second measurement cut short", sensorNachricht(s, {messblock(1), messblock(2).left(63)}), {1}, 0, 0,
         {kurz}},
        {"statistics cut short", sensorNachricht(s, {stat.left(40)}), {}, 0, 0, {}},
        {"statistics without the four after it", sensorNachricht(s, {stat.left(54)}), {}, 1, 1, {}},
        {"office-info alone (274)", sensorNachricht(s, {office}), {}, 0, 1, {}},
        {"office-info and 2 more (276)", sensorNachricht(s, {office + QStringLiteral("00")}), {}, 0, 1, {}},
        {"office-info and 1 more (275)", sensorNachricht(s, {office + QStringLiteral("0")}), {}, 0, 0, {}},
        {"office-info cut (273)", sensorNachricht(s, {office.left(273)}), {}, 0, 0, {}},
        {"office-info after a measurement", sensorNachricht(s, {messblock(4), office}), {4}, 0, 1, {}},
        {"office-info not last", sensorNachricht(s, {office, messblock(5)}), {}, 0, 0, {}},
        {"type 05 ends the message", sensorNachricht(s, {QStringLiteral("00123405") + messblock(9).mid(8),
                                                         messblock(1)}),
         {}, 0, 0, {}},
        {"measurement then type 00", sensorNachricht(s, {messblock(1), QStringLiteral("0012340000000000")}), {1},
         0, 0, {}},
        {"user data beginning with 01", s + QStringLiteral(",01") + messblock(1), {}, 0, 0, {}},
        {"empty user data", s + QStringLiteral(","), {}, 0, 0, {}},
        {"10 characters after 02", sensorNachricht(s, {messblock(1).left(10)}), {}, 0, 0, {}},
        {"11 characters after 02", sensorNachricht(s, {messblock(1).left(11)}), {}, 0, 0, {kurz}},
        {"no comma", s + QStringLiteral("02") + messblock(1), {}, 0, 0, {}},
    };

    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorMW")));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorStat")));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM VL_PGM")));
        ui.clear();
        bNeueDaten = false;

        Dekodiere_SDU(f.nachricht);

        EXPECT_TRUE(bNeueDaten);
        EXPECT_EQ(spalte(QStringLiteral("SELECT MWIndex FROM SensorMW ORDER BY ID")), f.mwIndexe);
        EXPECT_EQ(anzahl("SensorStat"), f.statistiken);
        EXPECT_EQ(anzahl("VL_PGM"), f.programmierungen);
        EXPECT_EQ(meldungen(), f.boxen);
    }
}

TEST_F(DispatchTest, EachDecoderSeesTheSenderAndOnlyItsBlock)
{
    // Two sensors in one message (as a relay would send them): each block
    // creates its own sensor with the sender's number.
    ASSERT_TRUE(schreibeKonsFak(4321));
    Messblock a;
    Messblock b;
    b.serial = QStringLiteral("004321");
    Dekodiere_SDU(sensorNachricht(sender(), {a.text(), b.text()}));

    EXPECT_EQ(spalte(QStringLiteral("SELECT Serial FROM Sensoren ORDER BY ID")), (QVariantList{1234, 4321}));
    EXPECT_EQ(spalte(QStringLiteral("SELECT DISTINCT Telefon FROM Sensoren")), QVariantList{sender()});
    EXPECT_EQ(spalte(QStringLiteral("SELECT s.Serial FROM SensorMW m JOIN Sensoren s ON s.ID = m.Sensor_ID "
                                    "ORDER BY m.ID")),
              (QVariantList{1234, 4321}));
}

} // namespace
