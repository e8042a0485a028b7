#pragma once
// Sensor images and the fixture of the parameter dialog's tests: the dialog
// over cells in memory, loaded and transferred without a cable.
#include <gtest/gtest.h>

#include <QDate>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <initializer_list>
#include <memory>

#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/SensorCells.h"
#include "servicetool/SentuneState.h"
#include "testsupport/FakeUi.h"

namespace pgmparatest {

template <typename Cells>
void put(Cells &c, int address, std::initializer_list<int> bytes) {
    for (int b : bytes)
        c.setEeprom(address++, static_cast<quint8>(b));
}

// A consistent image of a program from 2008: ranges 10 V / 200 V, Dualix on
// channels B, continuous clocking "12 / 3" with night switch-off, averaging
// 4 minutes, measuring at 08:00 and 12:00, normal mode, radio Monday to
// Friday at 08:15 with extra receive times 10:15 and 12:15; registration off
// with nothing to send again, commands only from the programmed mobile
// numbers (all empty), office numbers and service centre erased.
template <typename Cells>
void image2008(Cells &c) {
    put(c, 0x118, {0, 0});
    put(c, 0x120, {0x08, 0x09, 0x02, 0x10});
    put(c, 0x125, {1, 1});
    put(c, 0x12A, {1, 0x11, 0x02});
    put(c, 0x200, {0x00, 0x15, 0x30, 0x45, 0xFF});
    put(c, 0x220, {0x03, 0x18, 0x33, 0x48, 0xFF});
    put(c, 0x240, {0x07, 0x59, 0x11, 0x59, 0xFF, 0xFF});
    put(c, 0x250, {0x10, 0x14, 0x12, 0x14, 0xFF, 0xFF});
    put(c, 0x260, {0x08, 0x14, 0xFF, 0xFF});
    put(c, 0x2C2, {0});
}

// Office 2 released, office 3 not, the same number as mobile 1, a one-digit
// service centre, mobile 2 erased in another way.
template <typename Cells>
void nummern(Cells &c) {
    put(c, 0x11A, {1});
    put(c, 0x310, {0xFF, 0xFF, 0xFF});
    put(c, 0x320, {0x0A, 0x01, 0x71, 0x23, 0x45, 0x67, 0xFF});
    put(c, 0x330, {0x1B, 0x01, 0x71, 0x23, 0x45, 0x67, 0x8F, 0xFF});
    put(c, 0x340, {0x01, 0x5F, 0xFF});
    put(c, 0x360, {0x0B, 0x01, 0x71, 0x23, 0x45, 0x67, 0x8F, 0xFF, 0xFF});
    put(c, 0x370, {0x15, 0x01, 0x71});
    put(c, 0x3A0, {0x02, 0x12, 0xFF, 0xFF});
    put(c, 0x119, {1});
}

// The writes of a transfer of image2008 up to the send and receive time.
inline QStringList golden2008Zeiten() {
    return {"EW0121:09", "EW0120:08", "EW0122:02", "EW012C:02", "EW012B:11", "EW0123:10",
            "EW0125:01", "EW0126:01", "EW012A:01", "MW0180:01", "MW0182:00", "EW0200:00",
            "EW0201:15", "EW0202:30", "EW0203:45", "EW0204:FF", "EW0220:03", "EW0221:18",
            "EW0222:33", "EW0223:48", "EW0224:FF", "EW0240:07", "EW0241:59", "EW0242:11",
            "EW0243:59", "EW0244:FF", "EW0245:FF", "EW0250:10", "EW0251:14", "EW0252:12",
            "EW0253:14", "EW0254:FF", "EW0255:FF", "EW0260:08", "EW0261:14", "EW0262:FF",
            "EW0263:FF"};
}

// Five empty mobile numbers, then 0x119.
inline QStringList leereHandys(const char *cell119) {
    QStringList out;
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 4; ++k)
            out << QStringLiteral("EW%1:FF")
                       .arg(0x360 + 16 * m + k, 4, 16, QLatin1Char('0'))
                       .toUpper();
    out << QString::fromLatin1(cell119);
    return out;
}

// Every write of a transfer of image2008, in order.
inline QStringList golden2008() {
    return golden2008Zeiten() + QStringList{"EW02C2:00", "EW0117:FF", "EW0118:01"} +
           leereHandys("EW0119:00");
}

// The registration's start and end cells 0x2C5 to 0x2CC as "ddMMhhmm" twice.
template <typename Cells>
QString regZellen(const Cells &c) {
    QString out;
    for (int a = 0x2C5; a <= 0x2CC; ++a)
        out += QStringLiteral("%1").arg(c.eeprom(a), 2, 16, QLatin1Char('0'));
    return out;
}

inline QStringList writes(const MemorySensorCells &c) {
    QStringList out;
    for (const QString &e : c.log)
        if (!e.startsWith(QLatin1String("ER")))
            out << e;
    return out;
}

class PgmParaTest : public ::testing::Test {
protected:
    void SetUp() override { Sentune.reset(); }
    void TearDown() override { Sentune.reset(); }

    std::unique_ptr<Dlg_PgmPara> open(const QDate &datum) {
        auto d = std::make_unique<Dlg_PgmPara>(cells, datum);
        loaded = d->laden();
        return d;
    }
    void transfer(Dlg_PgmPara &d) {
        cells.log.clear();
        d.show();
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    }

    testsupport::ScopedFakeUi ui;
    MemorySensorCells cells;
    bool loaded = false;
};

}  // namespace pgmparatest
