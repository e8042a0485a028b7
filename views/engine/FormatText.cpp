// Display texts of the columns the engine formats: measured values with
// their unit and the decimals their size calls for, coded settings as words,
// sensor serials as sensor numbers and the point symbol as a symbol code.
#include <QDate>
#include <QLocale>

#include <cmath>

#include "sitedb/Sensoren.h"
#include "sitedb/Typen.h"
#include "views/engine/CellRules.h"
#include "views/engine/CellWerte.h"

namespace views {

using namespace zelle;

namespace {

// Hands a C string pattern to vb::Format. The blanks that end many patterns are meant as part of
// the shown text; strom() trims them off before it reads a text back as a number.
QString fmt(double v, const char *muster) {
    return vb::Format(v, QLatin1String(muster));
}

// Reads a column that the view may lack, which a negative index stands for. In that case false is
// returned and *out stays as it was, so callers that ignore the result go on with the null
// QVariant they declared.
bool wert(const RowRef &row, int col, QVariant *out) {
    if (col < 0)
        return false;
    *out = row.value(col);
    return true;
}

// Clock mode as the measured-value and status views show it: bits 0 to 2,
// each rule replacing the text before.
QString taktText(const QVariant &v) {
    // The higher bits must go first: gpsMarke() reads the same column for values above 127. A
    // value of 130 thus gives 2 here and shows "Dauer".
    const int m = ganz(v) & 7;
    QString t;
    if (m & 1)
        t = QStringLiteral("Mess");
    if (m & 2)
        t = QStringLiteral("Dauer");
    if (m & 4)
        t = QStringLiteral("Offen");
    // Has to come last, since with bits 0 and 1 both set it replaces what the single bits wrote. 3
    // and 7 both end as "Dauer NA", while 6 stays "Offen".
    if ((m & 3) == 3)
        t = QStringLiteral("Dauer NA");
    return t;
}

// The sensor number of a serial with the flags of the row.
QString sensorNr(double serial, const QVariant &dxB, const QVariant &vdX) {
    // A whole number is needed before it becomes text: QString::number of a double keeps six
    // significant digits and would turn 1234567 into "1.23457e+06".
    const qint32 s = vb::CLng(serial);
    return Format_SensorNr(QString::number(s), sensorKanalFlags().bSensorDualix(s), wahr(dxB),
                           sensorKanalFlags().bSensorVD(s), wahr(vdX));
}

// The point type of the row: the Typ column where the view has it, else the
// row's Typ field.
QString typ(const ViewState &st, const RowRef &row) {
    // A negative role means that the view has no such column; the row's field is then read by its
    // name.
    if (st.role(Role::Typ) >= 0)
        return text(row.value(st.role(Role::Typ)));
    return text(row.field(QStringLiteral("Typ")));
}

// The hidden Serial column of the mask data view.
int serialSpalte(const ViewState &st) {
    // Without a role of its own, the serial is expected two columns to the right of the Sensor
    // column. maske() and symbolCode() both depend on that column order.
    return st.role(Role::SerialHidden) >= 0 ? st.role(Role::SerialHidden)
                                            : st.role(Role::Sensor) + 2;
}

// The symbol code "3" to "8" of the row's point.
QString symbolCode(const ViewState &st, const RowRef &row, const QVariant &value) {
    // Two things pick the code: whether IsSchutzanlage() holds for the point type, and the state
    // of the cell and serial. An empty cell gives 3 or 4, a serial below 19999 gives 5 or 6, one
    // from 19999 on gives 8 or 7; the first of each pair is for a Schutzanlage.
    const int t = st.GridTyp;
    const bool la = IsSchutzanlage(t == 9 ? text(value) : typ(st, row));
    // In grid type 9 the cell itself holds the point type, so it is passed on directly, and an
    // empty cell there does not lead to 3 or 4.
    if (t != 9 && leer(value))
        return la ? QStringLiteral("3") : QStringLiteral("4");
    double serial = 0;
    // In these grid types the Sensor column holds the serial itself; type 3 takes it from the
    // hidden column. Elsewhere, or without a Sensor column, serial stays 0 and the result is 5 or
    // 6.
    if ((t == 4 || t == 6 || t == 15 || t == 16) && st.role(Role::Sensor) >= 0)
        serial = zahl(row.value(st.role(Role::Sensor)));
    else if (t == 3 && st.role(Role::Sensor) >= 0)
        serial = zahl(row.value(serialSpalte(st)));
    if (serial < 19999)
        return la ? QStringLiteral("5") : QStringLiteral("6");
    return la ? QStringLiteral("8") : QStringLiteral("7");
}

// Reached for grid types 3 and 9. Type 9 gets a symbol code and otherwise plain text; the sensor
// and pipe formats below are for type 3.
QString maske(const ViewState &st, const RowRef &row, int col, const QVariant &value) {
    if (st.is(col, Role::Sym))
        return symbolCode(st, row, value);
    if (st.GridTyp != 3)
        return text(value);
    if (st.is(col, Role::Sensor)) {
        // The number is built from the hidden serial, not from the cell's own value, and a serial
        // of 0 leaves the cell blank.
        const double serial = zahl(row.value(serialSpalte(st)));
        if (serial == 0)
            return QString();
        // The flag columns have fallbacks: DX_B is taken three columns right of Sensor, VD_X from
        // the VD column. When neither VD_X nor VD exists, vdX stays a null QVariant.
        const int dxCol = st.role(Role::DX_B) >= 0 ? st.role(Role::DX_B) : col + 3;
        const int vdCol = st.role(Role::VD_X) >= 0 ? st.role(Role::VD_X) : st.role(Role::VD);
        QVariant vdX;
        wert(row, vdCol, &vdX);
        return sensorNr(serial, row.value(dxCol), vdX);
    }
    // Text that is not a number is shown as it stands, so a note typed into this column stays
    // readable.
    if (st.is(col, Role::RRohr))
        return leer(value) || !istZahl(value) ? text(value) : fmt(zahl(value), "0.000  ");
    return text(value);
}

// Takes both channel flags from the row's fields by name, so it also works in views that show no
// columns for them. maske() reads them from columns instead.
QString sensorSpalte(const RowRef &row, const QVariant &value) {
    if (leer(value))
        return QString();
    return sensorNr(zahl(value), row.field(QStringLiteral("DX_B")),
                    row.field(QStringLiteral("VD_X")));
}

QString korrektur(const ViewState &st, const RowRef &row, int col, const QVariant &value) {
    // Factors and constants treat odd content differently. A factor that is zero or no number
    // shows blank; a constant that is no number keeps its text and only a zero is blanked. Kan1F
    // and Kan2F get three decimals, MikF five.
    const bool faktor = st.is(col, Role::Kan1F) || st.is(col, Role::Kan2F);
    if (faktor || st.is(col, Role::MikF)) {
        if (leer(value))
            return text(value);
        if (!istZahl(value) || zahl(value) == 0)
            return QString();
        return fmt(zahl(value), faktor ? "0.000  " : "0.00000  ");
    }
    const bool konstante = st.is(col, Role::Kan1K) || st.is(col, Role::Kan2K);
    if (konstante || st.is(col, Role::MikK)) {
        if (leer(value) || !istZahl(value))
            return text(value);
        if (zahl(value) == 0)
            return QString();
        // Kan1K and Kan2K show two decimals, MikK none.
        return fmt(zahl(value), konstante ? "0.00  " : "0");
    }
    if (st.is(col, Role::Sensor))
        return sensorSpalte(row, value);
    if (st.is(col, Role::Sym))
        return symbolCode(st, row, value);
    return text(value);
}

QString grenzwerte(const CellKontext &k, const RowRef &row, int col, const QVariant &value) {
    const ViewState &st = k.st;
    if (st.is(col, Role::Kan1E) || st.is(col, Role::Kan1A) || st.is(col, Role::Kan2E) ||
        st.is(col, Role::Kan2A)) {
        if (leer(value))
            return QString();
        // bOptRunden takes one decimal away, so 1.5 shows as 1.50 instead of 1.500.
        return istZahl(value) ? fmt(zahl(value), k.bOptRunden ? "#0.00" : "#0.000") : text(value);
    }
    const bool stromA = st.is(col, Role::StromA);
    if (st.is(col, Role::StromE) || stromA) {
        if (leer(value) || !istZahl(value))
            return text(value);
        const double v = zahl(value);
        // From 99.99 on the value is divided by 1000 and shown in amperes. StromA also follows the
        // StromE of its row so that the pair shares one unit: with StromE at 250, a StromA of 40
        // shows as 0.04 A. StromE itself is judged by its own size alone.
        bool ampere = std::fabs(v) >= 99.99;
        if (stromA && !ampere && st.role(Role::StromE) >= 0)
            ampere = std::fabs(zahl(row.value(st.role(Role::StromE)))) >= 99.99;
        return ampere ? fmt(v / 1000, "0.00 A") : fmt(v, "0.00 ");
    }
    if (st.is(col, Role::Sym))
        return symbolCode(st, row, value);
    return text(value);
}

QString diagnose(const ViewState &st, const RowRef &row, const QVariant &value) {
    // 0 means nothing to show, 1 to 5 index the table below (2 gives "5/60"), and other numbers
    // appear as they are.
    const int d = ganz(value);
    if (d == 0)
        return QString();
    static const char *const codes[] = {"5", "5/60", "10", "60", "120"};
    QString t = d >= 1 && d <= 5 ? QLatin1String(codes[d - 1]) : text(value);
    // The channel letter is added for dualix sensors, and that takes a Sensor column to look the
    // serial up. A DX_bIsDefB of -1 gives B, another number A.
    if (st.role(Role::Sensor) >= 0 &&
        sensorKanalFlags().bSensorDualix(vb::CLng(zahl(row.value(st.role(Role::Sensor)))))) {
        QVariant defB;
        wert(row, st.role(Role::DX_bIsDefB), &defB);
        t += ganz(defB) == -1 ? QLatin1Char('B') : QLatin1Char('A');
    }
    return t;
}

// Turns one bit of the mode into the texts "-1" and "0". With r = 4, bit 1 gives "0" and bit 4
// gives "-1". The bit is tested before the sign, so a stored -1, which has every bit set, gives
// "-1" for both columns; zero and other values without the bit keep their own text.
QVariant regMode(const QVariant &value, int bit) {
    const int r = ganz(value);
    if (r & bit)
        return QStringLiteral("-1");
    if (r > 0)
        return QStringLiteral("0");
    return text(value);
}

QString programmierung(const ViewState &st, const RowRef &row, int col, const QVariant &value) {
    if (st.is(col, Role::Takt)) {
        QVariant na;
        // An NA of -1 overrides the stored clock mode with "4".
        if (wert(row, st.role(Role::NA), &na) && ganz(na) == -1)
            return QStringLiteral("4");
        return text(value);
    }
    if (st.is(col, Role::TaktEin)) {
        // A sensor never programmed has no clocking to show.
        if (value.isNull() && row.field(QStringLiteral("TaktAus")).isNull())
            return QString();
        // Joins three fields in one cell: on time 5, off time 60 and a difference of 3 read "5/60
        // +3". A difference of zero is left out.
        QString t = text(value) + QLatin1Char('/') + text(row.field(QStringLiteral("TaktAus")));
        const QVariant diff = row.field(QStringLiteral("TaktDiff"));
        if (zahl(diff) != 0)
            t += QStringLiteral(" +") + text(diff);
        return t;
    }
    if (st.is(col, Role::Sensor))
        return sensorSpalte(row, value);
    if (st.is(col, Role::Diagnose))
        return diagnose(st, row, value);
    if (st.is(col, Role::RegAktiv))
        return regMode(value, 1).toString();
    if (st.is(col, Role::RegSend))
        return regMode(value, 4).toString();
    if (st.is(col, Role::Sym))
        return symbolCode(st, row, value);
    return text(value);
}

// A current in mA: amperes from 499.99 (or when the row's StromE is that
// large), else mA with two or three decimals; a value that shows as zero
// shows as "0.00 ".
QString strom(const ViewState &st, const RowRef &row, int col, double v) {
    // The limit is 499.99 here, not the 99.99 of grenzwerte(): 750 shows as 0.75 A, 300 stays in
    // mA. The other current columns follow the StromE of their row, but StromE does not follow
    // them.
    bool ampere = std::fabs(v) >= 499.99;
    if (!ampere && !st.is(col, Role::StromE) && st.role(Role::StromE) >= 0)
        ampere = std::fabs(zahl(row.value(st.role(Role::StromE)))) >= 499.99;
    if (ampere)
        return fmt(v / 1000, "0.00 A");
    QString t = fmt(v, std::fabs(v) >= 1 ? "0.00 " : "0.000 ");
    // Whether a value shows as zero is known only after rounding, so the text is read back in the
    // default locale. 0.0003 becomes "0.000 ", reads as 0 and is replaced by "0.00 "; 0.0006
    // becomes "0.001 " and stays. A text that cannot be read back is kept.
    bool ok = false;
    const double zurueck = QLocale().toDouble(t.trimmed(), &ok);
    if (ok && std::fabs(zurueck * 1000) < 1)
        t = fmt(0, "0.00 ");
    return t;
}

// The limits must stay in falling order because the first one reached wins: 0.5 misses 0.55,
// reaches 0.45 and gives "100 - 200 ". From 0.95 on the cell is blank, and below 0.15 the last
// return applies.
QString korrosionsrate(double v) {
    static const struct {
        double ab;
        const char *text;
    } klassen[] = {
        {0.95, ""},           {0.85, "> 3000 "},    {0.75, "1000 - 3000 "}, {0.65, "500 - 1000 "},
        {0.55, "200 - 500 "}, {0.45, "100 - 200 "}, {0.35, "50 - 100 "},    {0.25, "20 - 50 "},
        {0.15, "10 - 20 "}};
    for (const auto &kl : klassen)
        if (v >= kl.ab)
            return QLatin1String(kl.text);
    return QStringLiteral("< 10 ");
}

QString restdicke(double v) {
    // Written as a negated range so that NaN, for which both comparisons fail, also gives a blank
    // cell.
    if (!(v > 1.49 && v < 2.51))
        return QString();
    // 2.5 stands for 100 percent and each 0.01 below it takes off one: 2.25 gives 75%, 1.5 gives
    // 0%.
    return QString::number(100 - vb::CLng((2.5 - std::fabs(v)) * 100)) + QLatin1Char('%');
}

QString messwerte(const ViewState &st, const RowRef &row, int col, const QVariant &value) {
    const int t = st.GridTyp;
    // Must come before the test for an empty value, because symbolCode() has codes of its own for
    // an empty symbol cell. In types 8 and 17 the column goes on as an ordinary value.
    if (st.is(col, Role::Sym) && t != 8 && t != 17)
        return symbolCode(st, row, value);
    if (leer(value))
        return text(value);
    if (st.is(col, Role::Takt) && (t == 15 || t == 16))
        return taktText(value);
    if (!istZahl(value))
        return text(value);
    const double v = zahl(value);
    // StromD counts as a current in types 7 and 8 alone; in the other types it falls through to
    // plain text.
    if (st.is(col, Role::StromE) || st.is(col, Role::StromA) ||
        (st.is(col, Role::StromD) && (t == 7 || t == 8)))
        return strom(st, row, col, v);
    // From 999.99 on the value is shown in thousands, so 1500 reads "1.50 K".
    if (t == 7 && st.is(col, Role::Res))
        return std::fabs(v) >= 999.99 ? fmt(v / 1000, "0.00 K") : fmt(v, "0.00 ");
    if ((t == 7 || t == 8) && st.is(col, Role::Korrosion))
        return korrosionsrate(v);
    if ((t == 7 || t == 8) && st.is(col, Role::Restdicke))
        return restdicke(v);
    return text(value);
}

// --- sensor views -----------------------------------------------------------

bool imBereich(const ViewState &st, int col, Role von, Role bis) {
    // Tests the position in the grid, both ends included. Columns placed between the two count
    // even when they have no role asked for here, so moving a column can change its format. A
    // missing end makes the result false.
    return col >= 0 && st.role(von) >= 0 && st.role(bis) >= 0 && col >= st.role(von) &&
           col <= st.role(bis);
}

QString sensorMess(const CellKontext &k, const RowRef &row, int col, const QVariant &value) {
    const ViewState &st = k.st;
    if (leer(value))
        return text(value);
    if (st.is(col, Role::DX)) {
        // Readings dated before the day below show no channel letter. A date that is missing or
        // cannot be read does not suppress it.
        if (st.role(Role::Datum) >= 0) {
            const DbZeit d = leseDatumZeit(row.value(st.role(Role::Datum)));
            if (d.isValid() && d.datum < QDate(2001, 5, 31))
                return QString();
        }
        // Bit 64 says that there is a channel to show, bit 32 which one: 64 gives A, 96 gives B,
        // and 32 alone gives a blank.
        const int m = ganz(value);
        if (!(m & 64))
            return QString();
        return (m & 32) ? QStringLiteral("B") : QStringLiteral("A");
    }
    if (imBereich(st, col, Role::Kan1E, Role::Kan2AC))
        return Format_Rohwert(value, k.bOptRunden);
    if (imBereich(st, col, Role::MikE, Role::MikD))
        return Format_Mikrovolt(value);
    return text(value);
}

// Marks rows whose Takt value is above 127. taktText() uses the low three bits of such a value, so
// both can be read from one column.
QString gpsMarke(const ViewState &st, const RowRef &row) {
    QVariant takt;
    if (wert(row, st.role(Role::Takt), &takt) && istZahl(takt) && ganz(takt) > 127)
        return QStringLiteral(" G");
    return QString();
}

// Formats grid type 20 and also takes the columns that sensorStatus() does not handle itself.
QString batterie(const ViewState &st, int col, const QVariant &value) {
    if (leer(value) || !istZahl(value))
        return text(value);
    const double v = zahl(value);
    // Two scales share this column. Above 1000 the value is divided by 1000, so 3600 gives 3.60 V;
    // up to and including 1000 the linear formula applies, so 300 gives 300 / 87 + 0.235, shown as
    // 3.68 V.
    if (st.is(col, Role::Batterie))
        return (v > 1000 ? fmt(v / 1000, "#0.00") : fmt(v / 87 + 0.235, "#0.00")) +
               QStringLiteral(" V ");
    // The value is stored in tenths: 215 shows as 21.5.
    if (st.is(col, Role::Temperatur))
        return fmt(v / 10, "0.0  ");
    return text(value);
}

QString sensorStatus(const ViewState &st, const RowRef &row, int col, const QVariant &value) {
    if (st.is(col, Role::Takt))
        return leer(value) ? text(value) : taktText(value);
    if (st.is(col, Role::DCFDiffMax) || st.is(col, Role::DCFDiffMin)) {
        // A raw 0 means no value and stays blank. Otherwise 56 is the zero point and a step is 10
        // ms: 60 gives "+ 40 ms ", 50 gives "- 60 ms ", and 56 itself "0 ms ".
        const int n = ganz(value);
        if (n == 0)
            return QString();
        const int d = (n - 56) * 10;
        QString t = d > 0   ? QStringLiteral("+ ") + QString::number(d)
                    : d < 0 ? QStringLiteral("- ") + QString::number(-d)
                            : QStringLiteral("0");
        return t + QStringLiteral(" ms ") + gpsMarke(st, row);
    }
    const bool dcf = st.is(col, Role::DCFOK) || st.is(col, Role::DCFKO);
    if (dcf || st.is(col, Role::FunkOK)) {
        if (leer(value) || !istZahl(value))
            return text(value);
        // Counts above 14 are not shown exactly. The mark from gpsMarke() follows the two DCF
        // counts but not FunkOK.
        QString t = zahl(value) > 14 ? QStringLiteral("> 14 ") : text(value) + QLatin1Char(' ');
        return dcf ? t + gpsMarke(st, row) : t;
    }
    return batterie(st, col, value);
}

QString dauertakt(const ViewState &st, int col, const QVariant &value) {
    if (!st.is(col, Role::Takt) || leer(value))
        return text(value);
    // Differs from taktText() on purpose of order: bit 1 is tested after bit 2, so 6 gives "Dauer"
    // here and "Offen" there, and bit 0 alone gives an empty text.
    const int m = ganz(value) & 7;
    QString t;
    if (m & 4)
        t = QStringLiteral("Offen");
    if (m & 2)
        t = QStringLiteral("Dauer");
    if ((m & 3) == 3)
        t = QStringLiteral("Dauer NA");
    return t;
}

}  // namespace

// Serial "12" becomes "0012" behind three blanks, and longer serials are not cut. One letter at
// most follows: dualix is asked first, so kanalX has no effect on a dualix sensor.
QString Format_SensorNr(const QString &serial, bool dualix, bool kanalB, bool verdoppelt,
                        bool kanalX) {
    // At least four digits, the whole serial, right-aligned in 7 characters.
    QString t = serial.rightJustified(4, QLatin1Char('0')).rightJustified(7, QLatin1Char(' '));
    if (dualix)
        t += kanalB ? QLatin1Char('B') : QLatin1Char('A');
    else if (verdoppelt)
        t += kanalX ? QLatin1Char('X') : QLatin1Char('N');
    return t;
}

QString Format_Rohwert(const QVariant &value, bool runden) {
    const double v = zahl(value);
    // Fixed notation without decimals keeps large values out of exponent form, so the last
    // character really is the last digit.
    const QString ganzText = QString::number(std::fabs(std::trunc(v)), 'f', 0);
    // The last decimal digit carries the range code, reduced to its low two bits: 0, 4 and 8 give
    // code 0, while 3 and 7 give code 3. It is taken from the digit and not from the whole number:
    // 10 has code 0, although 10 & 3 is 2.
    const int code = (ganzText.right(1).toInt()) & 3;
    const double betrag = std::fabs(v);
    // Each code has its own scale and limit. 85000 has code 0 and shows 850.0 mV, 250001 has code
    // 1 and shows 2.500 V. Code 2 has no upper limit here, and code 3 is an overrun whatever the
    // size.
    switch (code) {
    case 0:
        if (betrag >= 99999)
            return QStringLiteral("Over ");
        return fmt(v / 100, runden ? "#0" : "#0.0") + QStringLiteral(" mV ");
    case 1:
        if (betrag >= 999999)
            return QStringLiteral("Over ");
        return fmt(v / 100000, runden ? "#0.00" : "#0.000") + QStringLiteral(" V ");
    case 2: return fmt(v / 100000, runden ? "#0.0" : "#0.00") + QStringLiteral(" V ");
    default: return QStringLiteral("Over ");
    }
}

QString Format_Mikrovolt(const QVariant &value) {
    // 99999 itself is still shown as a number; the overrun starts above it.
    return (std::fabs(zahl(value)) > 99999 ? QStringLiteral("Over") : text(value)) +
           QLatin1Char(' ');
}

// Picks the formatter by grid type and, for most types, by mode: 0 is bereich, 5 is analyse. Types
// 10, 11 and 13 are formatted in any mode. The conditions do not overlap, so their order is free,
// and a pair of type and mode not listed shows its plain text.
QString Grid_FormatText(const CellKontext &k, const RowRef &row, int col, const QVariant &value) {
    const ViewState &st = k.st;
    const int t = st.GridTyp;
    const bool bereich = st.GridModus == 0;
    const bool analyse = st.GridModus == 5;
    if (t == 10)
        return sensorMess(k, row, col, value);
    if (t == 11 || (t == 19 && analyse))
        return sensorStatus(st, row, col, value);
    if (t == 13 || (t == 6 && bereich))
        return programmierung(st, row, col, value);
    if ((t == 3 || t == 9) && bereich)
        return maske(st, row, col, value);
    if (t == 4 && bereich)
        return korrektur(st, row, col, value);
    if (t == 5 && bereich)
        return grenzwerte(k, row, col, value);
    if (((t == 7 || t == 8) && bereich) || ((t == 15 || t == 16 || t == 17) && analyse))
        return messwerte(st, row, col, value);
    if (t == 20 && analyse)
        return batterie(st, col, value);
    if (t == 21 && analyse)
        return dauertakt(st, col, value);
    return text(value);
}

}  // namespace views
