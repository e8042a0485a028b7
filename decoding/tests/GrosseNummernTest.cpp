// Serials and sensor IDs beyond 16 bits decode, store and forward like any
// other.
#include "SduTestUtil.h"

using namespace sdutest;

namespace {

// One message per boundary serial passes through Dekodiere_SDU, and the sensor ID it yields then
// keys the checks of the reading, statistics and office tables, while the send queue grows across
// the passes.
class GrosseNummernTest : public SduTest {};

TEST_F(GrosseNummernTest, SerialsAndSensorIdsAbove32767) {
    // Sensor IDs continue above 32767.
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("ID"), 40000}, {QStringLiteral("Serial"), 1}});

    int reihe = 0;
    // 32767 is the largest signed 16-bit value and 32768 the first beyond it; 999999 fills all six
    // digits of the field.
    for (const char *serialText : {"032767", "032768", "040000", "999999"}) {
        SCOPED_TRACE(serialText);
        // toInt reads base 10 by default, so the leading zero does not mean octal: "032768" gives
        // 32768.
        const qint32 serial = QString::fromLatin1(serialText).toInt();
        ASSERT_TRUE(schreibeKonsFak(serial));
        ASSERT_TRUE(Weiterleitung_Schreiben(++reihe, serial, QStringLiteral("01711234567")));

        Messblock m;
        m.serial = QLatin1String(serialText);
        Statistikblock s;
        s.serial = m.serial;
        OfficeInfoblock o;
        o.serial = m.serial;
        Dekodiere_SDU(sensorNachricht(sender(), {m.text(), s.mitAnhang(), o.text()}));

        const QVariantMap sensor =
            zeile(QStringLiteral("SELECT ID FROM Sensoren WHERE Serial = ?"), {serial});
        EXPECT_FALSE(sensor.isEmpty());
        // Skips only this serial, where an ASSERT would end the whole test before the remaining
        // ones ran.
        if (sensor.isEmpty())
            continue;
        // The row inserted with ID 40000 pushes new sensors above it.
        EXPECT_GT(sensor.value("ID").toInt(), 40000);
        const QVariantList id{sensor.value("ID")};
        EXPECT_EQ(spalte(QStringLiteral("SELECT count(*) FROM SensorMW WHERE Sensor_ID = ?"), id),
                  QVariantList{1});
        EXPECT_EQ(spalte(QStringLiteral("SELECT count(*) FROM SensorStat WHERE Sensor_ID = ?"), id),
                  QVariantList{1});
        EXPECT_EQ(spalte(QStringLiteral("SELECT PgmDatum FROM VL_PGM WHERE VL_ID = ?"), id),
                  QVariantList{QStringLiteral("2024-03-20 02:01:01")});
        // Slots count from 1, so the count addresses the newest entry; the newline stops a longer
        // number from matching.
        EXPECT_TRUE(GSM_SendSlot(GSM_SendQueueCount())
                        .startsWith(QStringLiteral("01711234567,Nr=") + QString::number(serial) +
                                    QLatin1Char('\n')));
    }
    // One forward per serial, from its reading block alone.
    EXPECT_EQ(GSM_SendQueueCount(), 4);
    EXPECT_TRUE(meldungen().isEmpty()) << meldungen().join(QLatin1Char('|')).toStdString();
}

}  // namespace
