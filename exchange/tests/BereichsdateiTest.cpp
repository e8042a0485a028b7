// The text forms of the area exchange file's fields and its sensor link.
#include <gtest/gtest.h>

#include <QLocale>
#include <QtNumeric>

#include "exchange/Bereichsdatei.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// Swiss German writes a decimal point where de_DE writes a comma, so the expected texts hold
// unchanged under it.
QLocale schweiz() {
    return QLocale(QLocale::German, QLocale::Switzerland);
}

// An invalid QVariant, standing for a database Null.
const QVariant kNull;

}  // namespace

// Runs each value through Feldtext under both separators against one expected text, from which the
// comma form is derived. The decimal forms set a minimum of places and never cut: 1.5 with
// Dezimal3 is "1.500", 1.23456 stays whole. 0.1 + 0.2 keeps 17 significant digits, more than the
// 15 of Zahltext.
TEST(BereichsdateiTest, FieldFormsUnderPointAndCommaSeparators) {
    const struct {
        // Numbers, texts and Null; dates come as text in the form "yyyy-MM-dd HH:mm:ss", with the
        // time optional.
        QVariant wert;
        // Ganz rounds halves away from zero (2.5 to "3", -2.5 to "-3") and leaves a result of 0
        // empty, whereas Zahl writes "0". The two flag forms differ only for Null. Text drops ";"
        // and CR, and LF only after a CR. DatumZeit writes midnight out, DatumAllgemein leaves it
        // off, and an unreadable date becomes an empty field.
        Feldform form;
        const char *text;  // with a decimal point; a comma under de_DE
    } faelle[] = {
        // As many decimals as the value has, at least the form's; earlier
        // versions wrote "-0.85" and "0.01235".
        {-0.853, Feldform::Dezimal1, "-0.853"},
        {-0.847, Feldform::Dezimal1, "-0.847"},
        {-1.256, Feldform::Dezimal1, "-1.256"},
        {-0.8, Feldform::Dezimal1, "-0.8"},
        {-1.0, Feldform::Dezimal1, "-1.0"},
        {0.0, Feldform::Dezimal1, "0.0"},
        {-0.0, Feldform::Dezimal1, "0.0"},
        {0.125, Feldform::Dezimal1, "0.125"},
        {0.0123456, Feldform::Dezimal1, "0.0123456"},
        {1e-7, Feldform::Dezimal1, "0.0000001"},
        {0.1 + 0.2, Feldform::Dezimal1, "0.30000000000000004"},
        {100000.0, Feldform::Dezimal3, "100000.000"},
        {1.23456, Feldform::Dezimal3, "1.23456"},
        {1.5, Feldform::Dezimal3, "1.500"},
        {0.0, Feldform::Dezimal2, "0.00"},
        {-12.3456, Feldform::Dezimal2, "-12.3456"},
        {100000.0, Feldform::Dezimal5, "100000.00000"},
        {0.00125, Feldform::Dezimal5, "0.00125"},
        {qQNaN(), Feldform::Dezimal1, ""},
        {kNull, Feldform::Dezimal1, ""},
        {12.6, Feldform::Ganz, "13"},
        {2.5, Feldform::Ganz, "3"},
        {-2.5, Feldform::Ganz, "-3"},
        {0.0, Feldform::Ganz, ""},
        {0.4, Feldform::Ganz, ""},
        {kNull, Feldform::Ganz, ""},
        {1250.5, Feldform::Zahl, "1250.5"},
        {1234567.25, Feldform::Zahl, "1234567.25"},
        {-0.85, Feldform::Zahl, "-0.85"},
        {0.1 + 0.2, Feldform::Zahl, "0.30000000000000004"},
        {850, Feldform::Zahl, "850"},
        {0, Feldform::Zahl, "0"},
        {kNull, Feldform::Zahl, ""},
        {-1, Feldform::Flag, "1"},
        {1, Feldform::Flag, "1"},
        {0, Feldform::Flag, "0"},
        {kNull, Feldform::Flag, "0"},
        {-1, Feldform::FlagSonstEins, "1"},
        {0, Feldform::FlagSonstEins, "0"},
        {kNull, Feldform::FlagSonstEins, "1"},
        {QString::fromUtf8("Weg; links\r\nRand"), Feldform::Text, "Weg linksRand"},
        {QStringLiteral("a\rb\nc;"), Feldform::Text, "ab\nc"},
        {QString::fromUtf8("Grün 1.5"), Feldform::Text, "Grün 1.5"},
        {kNull, Feldform::Text, ""},
        {QStringLiteral("2024-03-05 00:00:00"), Feldform::DatumZeit, "05.03.2024 00:00:00"},
        {QStringLiteral("2024-03-06 06:00:09"), Feldform::DatumZeit, "06.03.2024 06:00:09"},
        {QStringLiteral("2024-03-05"), Feldform::DatumZeit, "05.03.2024 00:00:00"},
        {QStringLiteral("gestern"), Feldform::DatumZeit, ""},
        {QStringLiteral("0987-12-31 23:59:59"), Feldform::DatumZeit, "31.12.0987 23:59:59"},
        {QStringLiteral("-024-03-05 10:00:00"), Feldform::DatumZeit, ""},
        {QStringLiteral("2024-03-05 1O:00:00"), Feldform::DatumZeit, ""},
        {kNull, Feldform::DatumZeit, ""},
        {QStringLiteral("1899-12-30 06:00:00"), Feldform::Uhrzeit, "06:00"},
        {QStringLiteral("1899-12-31 00:00:00"), Feldform::Uhrzeit, "00:00"},
        {kNull, Feldform::Uhrzeit, ""},
        {QStringLiteral("2024-03-05 00:00:00"), Feldform::DatumAllgemein, "05.03.2024"},
        {QStringLiteral("2024-03-05 10:15:00"), Feldform::DatumAllgemein, "05.03.2024 10:15:00"},
        {kNull, Feldform::DatumAllgemein, ""},
    };
    for (const auto &f : faelle) {
        const QString punkt = QString::fromUtf8(f.text);
        {
            // The inner block ends the life of the Swiss locale before the German one is set.
            ScopedLocale ch(schweiz());
            EXPECT_EQ(Feldtext(f.wert, f.form), punkt) << f.wert.toString().toStdString();
        }
        // Only numbers change their separator; texts and dates stay.
        QString komma = punkt;
        // The points in "05.03.2024" are no decimal separators, and neither is the one in a free
        // text such as "Grün 1.5". Flags and times pass through the replacement too, but contain
        // no point.
        if (f.form != Feldform::Text && f.form != Feldform::DatumZeit &&
            f.form != Feldform::DatumAllgemein)
            komma.replace(QLatin1Char('.'), QLatin1Char(','));
        ScopedLocale de(ScopedLocale::deutsch());
        EXPECT_EQ(Feldtext(f.wert, f.form), komma) << f.wert.toString().toStdString();
    }
}

// Pins down which letter follows the serial number for each combination of the four flags, and
// that a missing serial number gives an empty text whatever the flags say.
TEST(BereichsdateiTest, SensorLinkLetter) {
    const struct {
        // As the rows show, `dx` gives A, or B with `dxB`; `vd` gives N, or X with `vdX`. `dx`
        // wins when both are set. `dxB` and `vdX` alone add no letter, and Null counts as 0.
        QVariant serial, dx, vd, dxB, vdX;
        const char *text;
    } faelle[] = {
        {1234, -1, 0, 0, 0, "1234A"},
        {1234, -1, 0, -1, 0, "1234B"},
        {1234, -1, kNull, kNull, kNull, "1234A"},
        {1234, 0, -1, 0, 0, "1234N"},
        {1234, 0, -1, 0, -1, "1234X"},
        {1234, -1, -1, -1, -1, "1234B"},  // the add-on goes first
        {1234, 0, 0, -1, -1, "1234"},
        {123456, kNull, kNull, kNull, kNull, "123456"},
        {kNull, -1, 0, -1, 0, ""},
    };
    // The expected text doubles as the failure message, since it tells the rows apart best.
    for (const auto &f : faelle)
        EXPECT_EQ(Sensorverweis(f.serial, f.dx, f.vd, f.dxB, f.vdX), QString::fromUtf8(f.text))
            << f.text;
}

TEST(BereichsdateiTest, LinesJoinFieldsWithoutTrailingSeparator) {
    ScopedLocale ch(schweiz());
    // The second value carries a separator and a line break, which would split the line into extra
    // fields if they were not removed.
    const QVariant objekt[] = {QStringLiteral("Leitung 7"), QStringLiteral("Haupt;leitung\r\n"),
                               QStringLiteral("LTG7"), 850, 0};
    EXPECT_EQ(Datenzeile(Objektfelder(), objekt), QStringLiteral("Leitung 7;Hauptleitung;LTG7;850;0"));

    // The elements not set below stay invalid and so count as Null; each must still keep its empty
    // place in the line.
    QVariant punkt[10];
    punkt[0] = QStringLiteral("12");
    punkt[9] = 2;
    // Ten point fields, the sensor link and the last argument make 12 fields and thus 11
    // separators. The two ";" at the end stand before empty fields and do not close the line.
    EXPECT_EQ(Punktzeile(punkt, QString(), kNull), QStringLiteral("12;;;;;;;;;2;;"));
    // The last argument is cleaned like a text field: its ";" vanishes and "170;1" becomes "1701".
    EXPECT_EQ(Punktzeile(punkt, QStringLiteral("1234B"), QStringLiteral("+49 170;1")),
              QStringLiteral("12;;;;;;;;;2;1234B;+49 1701"));

    // A line of its own keeps its ";" but loses its line breaks.
    EXPECT_EQ(Einzelzeile(QStringLiteral("Nord;Süd\r\nA\rB\nC")), QStringLiteral("Nord;SüdAB\nC"));
    // Null gives an empty line text, not a placeholder.
    EXPECT_EQ(Einzelzeile(kNull), QString());
}
