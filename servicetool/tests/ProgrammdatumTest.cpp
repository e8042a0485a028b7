// A sensor program dated from 2030 on, read from the "MV" reply with the
// program's today: the parameter dialog shows what that program has (the
// Dualix among it) and "Übertragen" with nothing changed writes back the
// cells as they were, the Dualix still on and on its channels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/tests/PgmParaFixture.h"
#include "servicetool/tests/SentuneFixture.h"
#include "testsupport/ScopedNow.h"

namespace {

using namespace pgmparatest;
using namespace sentunetest;

class ProgrammdatumTest : public SentuneMainTest {};

TEST_F(ProgrammdatumTest, ProgramFrom2030KeepsItsDualixWhenTransferredUnchanged) {
    const struct {
        QDate heute;
        const char *version;
        QDate datum;
    } faelle[] = {
        {{2026, 6, 1}, "15.03.30", {2030, 3, 15}}, {{2030, 6, 1}, "15.03.30", {2030, 3, 15}},
        {{2030, 6, 1}, "01.06.30", {2030, 6, 1}},  {{2026, 6, 1}, "31.12.69", {2069, 12, 31}},
        {{2030, 6, 1}, "01.01.75", {2075, 1, 1}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(std::to_string(f.heute.year()) + " " + f.version);
        const testsupport::ScopedNow jetzt(QDateTime(f.heute, QTime(12, 0)));
        SimCableSensor sim;
        sim.setRamVersion(f.version);
        // Dualix fitted, on channels B (0x126, 0x12A and RAM 0x180 at 1,
        // 0x182 at 0).
        image2008(sim);
        const QByteArray vorher = sim.eepromImage();
        identify(sim);
        EXPECT_EQ(win->state().dProgrammDatum, f.datum);

        sim.clearLog();
        bool dualixGezeigt = false, kanaeleB = false;
        ASSERT_TRUE(modalBedienen<Dlg_PgmPara>("btnModus", [&](Dlg_PgmPara *d) {
            dualixGezeigt = !d->chkDX->isHidden() && d->chkDX->isChecked();
            kanaeleB = d->optDX[1]->isChecked();
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        EXPECT_TRUE(dualixGezeigt);
        EXPECT_TRUE(kanaeleB);
        ASSERT_TRUE(sim.waitForCommand("EW0119:00", kWaitMs));
        QStringList w;
        for (const QByteArray &c : sim.commands())
            if (!c.startsWith("ER"))
                w << QString::fromLatin1(c);
        // The writes of the 2008 program unchanged: 0x126 and 0x12A at 01,
        // RAM 0x180 at 01 and 0x182 at 00.
        EXPECT_EQ(w.join(QLatin1Char(' ')).toStdString(),
                  golden2008().join(QLatin1Char(' ')).toStdString());
        const QByteArray nachher = sim.eepromImage();
        for (int a = 0; a < nachher.size(); ++a)
            EXPECT_EQ(quint8(nachher.at(a)), a == 0x118 ? 1 : quint8(vorher.at(a)))
                << std::hex << a;
    }
}

}  // namespace
