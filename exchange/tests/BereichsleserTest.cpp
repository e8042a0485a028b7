// The area file split into records: data lines, the QM line of a handheld
// value, and files cut short or with lines missing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QStringList>

#include "exchange/Bereichsleser.h"
#include "exchange/Codepage.h"

using namespace exchange;

namespace {

// Each record as "<art>|<data line or ->|<QM line or ->".
QStringList saetze(const QStringList &zeilen) {
    // The lines are joined without a line break behind the last one, so the last line ends with
    // the bytes and an empty list gives an empty file. The buffer works on this array itself, so
    // the array has to outlive the reader.
    QByteArray bytes = toCp1252(zeilen.join(QStringLiteral("\r\n")));
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::ReadOnly);
    Bereichsleser leser(&puffer);
    QStringList r;
    Bereichssatz s;
    // The same record is filled again on each pass, so a data line left over from the record
    // before would show: after the "p" of [MP], a bare [MPPGM] has to give "-".
    while (leser.naechster(&s))
        r << QStringLiteral("%1|%2|%3")
                 .arg(int(s.art))
                 .arg(s.daten.value_or(QStringLiteral("-")), s.qmInfo.value_or(QStringLiteral("-")));
    // Once no record is left, the count of bytes read has to match the whole input, cut short or
    // not.
    EXPECT_EQ(leser.gelesen(), bytes.size());
    return r;
}

// A dash stands for a line that is missing, an empty text for one that is there but empty: the
// empty QM line ends in "v1|", the cut-off one in "v1|-".
QString satz(Satzart art, const char *daten, const char *qm = "-") {
    return QStringLiteral("%1|%2|%3").arg(int(art)).arg(QString::fromUtf8(daten), QString::fromUtf8(qm));
}

}  // namespace

// Behind [MPPGM] a marker starts the next record, but behind [ValuesMMQM] the next line is text
// whatever it says, so "[MP]" there becomes the QM line. A [ValuesMMQM] that follows a [ValuesMM]
// without data gives a ReihenQm record of its own.
TEST(BereichsleserTest, RecordsAsTheyStand) {
    const struct {
        const char *was;
        QStringList zeilen;
        QStringList saetze;
    } faelle[] = {
        {"whole file",
         {"[Type]", "Corvane Section Export", "[Version]", "V1.2", "[Section]", "Nord",
          "[Object]", "L7;;;850;0", "[MP]", "12;P;;;;;;;;;1234A;", "[ValuesMM]", "v1",
          "[ValuesMMQM]", QString::fromUtf8("QM's \u0081"), "[Values]", "v2"},
         {satz(Satzart::Typ, "Corvane Section Export"), satz(Satzart::Version, "V1.2"),
          satz(Satzart::Bereich, "Nord"), satz(Satzart::Objekt, "L7;;;850;0"),
          satz(Satzart::Punkt, "12;P;;;;;;;;;1234A;"),
          satz(Satzart::Reihenwert, "v1", "QM's \u0081"), satz(Satzart::Fernwert, "v2")}},
        {"marker on the last line", {"[MP]", "p", "[MPPGM]"},
         {satz(Satzart::Punkt, "p"), satz(Satzart::Programm, "-")}},
        {"data line missing before the next marker", {"[MPPGM]", "[MPGRENZ]", "g"},
         {satz(Satzart::Programm, "-"), satz(Satzart::Grenzen, "g")}},
        {"handheld value without its QM marker", {"[ValuesMM]", "v1", "[Values]", "v2"},
         {satz(Satzart::Reihenwert, "v1"), satz(Satzart::Fernwert, "v2")}},
        {"handheld value followed by a stray line", {"[ValuesMM]", "v1", "x", "[Values]", "v2"},
         {satz(Satzart::Reihenwert, "v1"), satz(Satzart::Keine, "x"),
          satz(Satzart::Fernwert, "v2")}},
        {"QM line cut off", {"[ValuesMM]", "v1", "[ValuesMMQM]"},
         {satz(Satzart::Reihenwert, "v1")}},
        {"QM line that reads like a marker", {"[ValuesMM]", "v1", "[ValuesMMQM]", "[MP]", "[Values]", "v2"},
         {satz(Satzart::Reihenwert, "v1", "[MP]"), satz(Satzart::Fernwert, "v2")}},
        {"empty QM line", {"[ValuesMM]", "v1", "[ValuesMMQM]", "", "[Values]", "v2"},
         {satz(Satzart::Reihenwert, "v1", ""), satz(Satzart::Fernwert, "v2")}},
        {"handheld value without data line", {"[ValuesMM]", "[ValuesMMQM]", "q"},
         {satz(Satzart::Reihenwert, "-"), satz(Satzart::ReihenQm, "q")}},
        {"headers not as they stand", {"[mp]", "p", "[MP] ", "p2"},
         {satz(Satzart::Keine, "[mp]"), satz(Satzart::Keine, "p"), satz(Satzart::Keine, "[MP] "),
          satz(Satzart::Keine, "p2")}},
        {"empty file", {}, {}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(saetze(f.zeilen), f.saetze) << f.was;
}
