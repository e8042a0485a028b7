/*
 * Checks how typed phone numbers become records, for Kombiniere_GSMNummern and
 * Kombiniere_MobilNummern. Each test fills an input struct, has the records built, and takes them
 * apart with satzteile to compare addresses and data bytes. A refused number must name its field
 * and leave the record text empty.
 */
#include <gtest/gtest.h>

#include "programming/records/Nummern.h"
#include "programming/records/tests/SatzTeile.h"
#include "testsupport/QtPrinters.h"

using namespace programmierung;

namespace {

// Data of the records with the bytes spaced for reading.
QStringList lesbar(const QString &saetze) {
    QStringList l;
    for (const QString &d : satzteile::daten(saetze)) {
        QStringList bytes;
        // Two hex characters make one byte: "0512345FFF" becomes "05 12 34 5F FF".
        for (int i = 0; i < d.size(); i += 2)
            bytes << d.mid(i, 2);
        l << bytes.join(' ');
    }
    return l;
}

}  // namespace

TEST(Nummern, TargetCellsAndTheirRelease) {
    ZielEingabe e;
    e.ziel = {"12345", "12345", "12345"};
    e.senden2 = false;
    e.senden3 = true;
    ZielNummern z = Kombiniere_GSMNummern(e);
    ASSERT_TRUE(z.fehler.isEmpty());
    const auto saetze = satzteile::zerlege(z.saetze);
    // Stops the test here on a wrong count, since the loop below indexes five records.
    ASSERT_EQ(saetze.size(), 5u);
    const char *adressen[5] = {"031000", "032000", "033000", "034000", "011A00"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(saetze[i].first, adressen[i]);
    // The first byte counts the digits, an odd last digit is filled up with F, and FF ends the
    // number. The second target carries 0x10 on top of its count because senden2 is false: 5
    // digits give 15. The empty service centre is FF FF.
    EXPECT_EQ(lesbar(z.saetze), (QStringList{"05 12 34 5F FF", "15 12 34 5F FF", "05 12 34 5F FF",
                                             "FF FF", "00"}));
    EXPECT_FALSE(z.bSenden2);
    EXPECT_TRUE(z.bSenden3);
    EXPECT_FALSE(z.bAllOffice);

    // Entries of the phone book and the pick list give their number alone;
    // blanks are no part of a number.
    e.ziel = {"1234", "0171 555 66, Büro, Nord", ""};
    e.service = "491710760000, D1-Telekom, Deutschland";
    // Turns the last record from 00 to 01 and sets bAllOffice.
    e.nurProgrammierte = false;
    z = Kombiniere_GSMNummern(e);
    EXPECT_EQ(lesbar(z.saetze), (QStringList{"04 12 34 FF", "19 01 71 55 56 6F FF", "FF FF",
                                             "0C 49 17 10 76 00 00 FF", "01"}));
    EXPECT_EQ(z.ziel[1], "017155566");
    EXPECT_EQ(z.ziel[2], "");
    EXPECT_EQ(z.service, "491710760000");
    EXPECT_TRUE(z.bAllOffice);
}

TEST(Nummern, ANumberThatIsNoneIsReportedByItsField) {
    // One case each for a plus sign, a letter, sixteen digits and a hyphen; the other targets stay
    // valid, so exactly one field may be reported.
    const struct {
        int feld;  // 0-2 target, 3 service centre
        const char *nummer;
    } faelle[] = {{0, "+49171"}, {1, "0171a"}, {2, "1234567890123456"}, {3, "49-171"}};
    for (const auto &f : faelle) {
        ZielEingabe e;
        e.ziel = {"1234", "1234", "1234"};
        if (f.feld < 3)
            e.ziel[size_t(f.feld)] = QLatin1String(f.nummer);
        else
            e.service = QLatin1String(f.nummer);
        const ZielNummern z = Kombiniere_GSMNummern(e);
        EXPECT_EQ(z.fehler, QStringList{f.feld < 3 ? nummerFeld(f.feld) : QString("SMSC :")})
            << f.nummer;
        EXPECT_TRUE(z.saetze.isEmpty()) << f.nummer;
    }
    // Fifteen digits still fit.
    ZielEingabe e;
    // 15 is 0x0F, the largest count that leaves the upper half of the first byte free.
    e.ziel[0] = "123456789012345";
    EXPECT_EQ(lesbar(Kombiniere_GSMNummern(e).saetze).value(0),
              "0F 12 34 56 78 90 12 34 5F FF");

    MobilEingabe m;
    // Index 2 is reported as "Nr. 3 :", and the valid first number is not sent either.
    m.mobil = {"1234", "", "+4917", ""};
    const MobilNummern r = Kombiniere_MobilNummern(m);
    EXPECT_EQ(r.fehler, QStringList{"Nr. 3 :"});
    EXPECT_TRUE(r.saetze.isEmpty());
}

TEST(Nummern, MobileCellsAndAcceptance) {
    // Acceptance is 00 only when spezielle is set and the first number is not blank. A number in
    // second place alone still gives 01, as does spezielle switched off. Mobile cells end in two
    // FF bytes, and an empty one is four.
    const struct {
        std::array<QString, 4> mobil;
        bool spezielle;
        const char *erster, *annahme;
        bool alle;
    } faelle[] = {
        {{"1234", "", "", ""}, true, "04 12 34 FF FF", "00", false},
        {{"12345", "", "", ""}, true, "05 12 34 5F FF FF", "00", false},
        {{"", "1234", "", ""}, true, "FF FF FF FF", "01", true},
        {{" ", "1234", "", ""}, true, "FF FF FF FF", "01", true},
        {{"1234", "5678", "", ""}, false, "04 12 34 FF FF", "01", true},
    };
    for (const auto &f : faelle) {
        MobilEingabe e;
        e.mobil = f.mobil;
        e.spezielle = f.spezielle;
        const MobilNummern m = Kombiniere_MobilNummern(e);
        ASSERT_TRUE(m.fehler.isEmpty());
        const auto saetze = satzteile::zerlege(m.saetze);
        ASSERT_EQ(saetze.size(), 5u);
        EXPECT_EQ(saetze[0].first, "036000");
        EXPECT_EQ(saetze[3].first, "039000");
        EXPECT_EQ(saetze[4].first, "011901");
        const QStringList d = lesbar(m.saetze);
        EXPECT_EQ(d.at(0), QLatin1String(f.erster)) << f.mobil[0].toStdString();
        // No case fills the third number, so its cell must be the empty form throughout.
        EXPECT_EQ(d.at(2), "FF FF FF FF");
        EXPECT_EQ(d.at(4), QLatin1String(f.annahme)) << f.mobil[0].toStdString();
        EXPECT_EQ(m.bAllMobil, f.alle) << f.mobil[0].toStdString();
        // The result has a fifth place that the four inputs never fill.
        EXPECT_TRUE(m.mobil[4].isEmpty());
    }
    MobilEingabe e;
    e.mobil[0] = "01761234, Meier";
    EXPECT_EQ(Kombiniere_MobilNummern(e).mobil[0], "01761234");
}
