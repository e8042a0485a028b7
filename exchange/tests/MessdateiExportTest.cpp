// Measurement files written from a site database, compared with the bytes a
// handheld expects.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include <algorithm>

#include "exchange/Codepage.h"
#include "exchange/Messdateiexport.h"
#include "MessdateiFixture.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// A test calls export_, which writes a real file into the fixture's temporary folder and returns
// its decoded lines, and compares them with kopf() followed by lines built with felder(). The
// German locale is held for the whole test because values such as 12,5 are expected with a comma.
class MessdateiExportTest : public ::testing::Test {
protected:
    // The file's lines (it must end with CR LF).
    QStringList export_(Messdateiinhalt inhalt, int prioritaet = 0, qint32 reihe = 0) {
        // The name is the same in each call, so a second export within a test replaces the first
        // file. Tests that compare two exports keep the returned lines.
        const QString p = f.pfad(QStringLiteral("OBJA.OVD"));
        EXPECT_TRUE(Export_Messdatei(f.objektA, p, QStringLiteral("05.03.2024"),
                                     QString::fromUtf8("Frühjahr"), reihe, prioritaet, inhalt));
        const QByteArray bytes = MessdateiFixture::lies(p);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // The closing CR LF leaves an empty last piece: "a CR LF b CR LF" splits into "a", "b" and
        // "". Dropping it makes the list length equal the number of lines.
        QStringList zeilen = fromCp1252(bytes).split(QStringLiteral("\r\n"));
        zeilen.removeLast();
        return zeilen;
    }
    QStringList kopf(const QString &qm = QString()) const {
        return {QStringLiteral("V3.4"),
                QStringLiteral("Hauptstr. 5"),
                QStringLiteral("Nordstadt"),
                QStringLiteral("05.03.2024"),
                QStringLiteral("Fr") + QChar(0x81) + QStringLiteral("hjahr"),
                QStringLiteral("-850 mV"),
                QString(),
                qm,
                QString(),
                QStringLiteral("V3.4"),
                QString()};
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    ScopedLocale de{ScopedLocale::deutsch()};
};

const QString kEnde = QStringLiteral("ENDE;;;;;;;;;;;;;;;;");

}  // namespace

TEST_F(MessdateiExportTest, EmptyFormWithPriorityFilters) {
    // In an empty form fields 5 to 11 stay blank although point 1 has measured values. Fields 12
    // and 17 then come from the point itself (RRohr 5 as "5,0", comment "k1"), and field 22 is its
    // priority.
    const QString z1 = felder({"1", "P", "0", "Weg", "", "", "", "", "", "", "", "5,0", "100", "",
                               "U", "", "k1", "", "", "", "", "1"});
    const QString z2 = felder({"2", "S", "12,5", "", "", "", "", "", "", "", "", "", "", "", "",
                               "", "", "", "", "", "", "2"});
    const QString z3 = felder({"3", "LA", "20", "", "", "", "", "", "", "", "", "", "", "", "",
                               "", "", "", "", "", "", "3"});
    const QString z4 = felder({"4", "P", "30"});
    // 2 keeps priorities 2 and 3, and 3 keeps priority 3 alone. 4 works the other way round: it
    // drops priority 3 and keeps point 4, which has no priority. The values 0, 5 and -1 filter
    // nothing.
    const struct {
        int prioritaet;
        QStringList punkte;
    } cases[] = {
        {0, {z1, z2, z3, z4}}, {5, {z1, z2, z3, z4}}, {-1, {z1, z2, z3, z4}},
        {2, {z2, z3}},         {3, {z3}},             {4, {z1, z2, z4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(export_(Messdateiinhalt::Leerformular, c.prioritaet),
                  kopf() + c.punkte + QStringList{kEnde})
            << c.prioritaet;
}

TEST_F(MessdateiExportTest, SeriesOfTheObjectOnly) {
    // Unlike the title, this text keeps its ü in Windows-1252. U+009D has no character there and
    // must still come through as the same byte.
    const QString qm = QStringLiteral("Q'") + QString::fromUtf8("ü") + QChar(0x9D);
    // Volts become millivolts (-0.85 gives -850). Field 10 is the difference of StromE and StromA
    // times 100, (1.25 - 0.5) * 100 = 75, and field 20 is StromA as 50. Field 11 is MikE - MikA =
    // 2, with MikA in field 21. Points 3 and 4 have no value in the series and get no line;
    // neither does B's point, which shares the series.
    const QStringList punkte{felder({"1", "P", "0", "Weg", "-850", "-800", "", "", "150",
                                             "75", "2", "5,0", "100", "12", "U", "", "gemessen",
                                             "", "2", "50", "1", "1"}),
                                     felder({"2", "S", "12,5", "", "-900", "", "-1100", "-1050",
                                             "", "", "", "", "", "", "", "", "", "", "", "", "",
                                             "2"}),
                                     kEnde};
    EXPECT_EQ(export_(Messdateiinhalt::Messreihe, 0, f.reihe), kopf(qm) + punkte);
}

TEST_F(MessdateiExportTest, LatestValuesOfEveryPoint) {
    QStringList z = export_(Messdateiinhalt::LetzteWerte);
    // Five point lines for four points: point 1 gives two, and points 3 and 4 appear without
    // values. The assertion also keeps the sort below inside the list.
    ASSERT_EQ(z.size(), 11 + 5 + 1);
    // Point 1 has two rows at its latest moment, in no set order.
    std::sort(z.begin() + 11, z.begin() + 13);
    // Sorted as text, "-700" comes before "-850". The remote row leaves field 12 empty although
    // the point has RRohr 5, so here that field comes from the value row, while DN 100 still comes
    // from the point. Priorities are not written in this mode.
    EXPECT_EQ(z.mid(11),
              (QStringList{felder({"1", "P", "0", "Weg", "-700", "", "", "", "", "", "", "", "100",
                                   "", "U"}),
                           felder({"1", "P", "0", "Weg", "-850", "-800", "", "", "150", "75", "2",
                                   "5,0", "100", "12", "U", "", "gemessen", "", "2", "50", "1"}),
                           felder({"2", "S", "12,5", "", "-900", "", "-1100", "-1050"}),
                           felder({"3", "LA", "20"}), felder({"4", "P", "30"}), kEnde}));
}

TEST_F(MessdateiExportTest, LocalesDifferOnlyInTheSeparator) {
    const QStringList deutsch = export_(Messdateiinhalt::Messreihe, 0, f.reihe);
    QStringList c;
    {
        const ScopedLocale en(ScopedLocale::englisch());
        c = export_(Messdateiinhalt::Messreihe, 0, f.reihe);
    }
    // Without a difference the second export would not have run under another separator. The one
    // replacement needed is point 2's metre; point 1's "5,0" has its comma under both locales.
    EXPECT_NE(c, deutsch);
    EXPECT_EQ(c.join('\n').replace(QStringLiteral("12.5"), QStringLiteral("12,5")),
              deutsch.join('\n'));
}

TEST_F(MessdateiExportTest, ObjectWithoutPointsOrCriterionAndUnwritableTarget) {
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Schutzobjekte SET Skrit = NULL, Kommentar = 'x'")));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM Messpunkte")));
    QStringList erwartet = kopf();
    erwartet[1] = QStringLiteral("x");
    erwartet[2] = QString();
    erwartet[5] = QStringLiteral("- mV");
    EXPECT_EQ(export_(Messdateiinhalt::Leerformular), erwartet);

    // A folder as target: nothing written, the path and the reason said once.
    EXPECT_FALSE(Export_Messdatei(f.objektA, f.dir.path(), QString(), QString(), 0, 0,
                                  Messdateiinhalt::Leerformular));
    // The count also covers the export before: an object without points raises no message.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QDir::toNativeSeparators(f.dir.path())));
}
