/*
 * Turns the texts of the time tabs into records, and averaging entries into counts and back.
 * Kombiniere_Zeiten passes each box within the counts through kodiert, which yields the hex
 * digits, the recorded text or a refused field's name. mittelwertEintrag and mittelwertZahl are
 * counterparts that must agree on the entry texts, and both rely on the period arithmetic of
 * sensorzeit.
 */
#include "programming/records/Zeiten.h"

#include <QRegularExpression>

#include <limits>

#include "programming/records/UpLoad.h"
#include "programming/records/Zeitkodierung.h"

namespace programmierung {

namespace {

QString box(const QStringList &boxen, int i) {
    // A list shorter than the count gives an empty text instead of an access out of range.
    return i < boxen.size() ? boxen.at(i) : QString();
}

// The time of a box: its recorded text and its four sent digits; the field
// goes to `fehler` when the text is no time.
QString kodiert(const QString &text, QString *erfasst, QStringList *fehler, const QString &feld) {
    const std::optional<int> minuten = sensorzeit::parseTime(text);
    if (!minuten) {
        // A refused box adds no digits and leaves `erfasst` alone; the caller goes on, so one run
        // names all refused fields.
        fehler->append(feld);
        return {};
    }
    *erfasst = sensorzeit::timeText(*minuten);
    return QString::fromLatin1(sensorzeit::encodeTime(*minuten).toHex().toUpper());
}

}  // namespace

int eintragsZahl(const QString &text) {
    if (text.isEmpty() || !text.at(0).isDigit())
        return 0;
    // Only the first character counts, so "120 s" reads as 1.
    return text.at(0).digitValue();
}

QStringList tageszahlZeilen(int von) {
    QStringList l;
    for (int n = von; n <= von + 3; ++n)
        l << QStringLiteral("%1x pro Tag").arg(n);
    return l;
}

QStringList stundenZeilen(int minute) {
    QStringList l;
    for (int h = 0; h < 24; ++h)
        l << QStringLiteral("%1:%2")
                 .arg(h, 2, 10, QLatin1Char('0'))
                 .arg(minute, 2, 10, QLatin1Char('0'));
    return l;
}

QStringList mittelwertZeilen() {
    return {QStringLiteral("( ohne )"), QStringLiteral("1 Minute"), QStringLiteral("2 Minuten"),
            QStringLiteral("4 Minuten"), QStringLiteral("8 Minuten")};
}

int mittelwertZeile(int minuten) {
    // The results are positions in mittelwertZeilen, so the two must change together. 0 stands
    // both for no averaging and for a length without a row.
    switch (minuten) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
    }
}

namespace {

// "<n> <einheit>" with n a whole number; one beyond the range of int reads
// as its largest value, more than any count of periods stands for.
std::optional<int> eigenerEintrag(const QString &eintrag, const QString &einheit) {
    static const QRegularExpression re(QStringLiteral("^([0-9]+) (\\S+)$"));
    const auto m = re.match(eintrag);
    // A list row such as "2 Minuten" fits the pattern too; the comparison of the unit is what
    // turns it away.
    if (!m.hasMatch() || m.captured(2) != einheit)
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok && n <= std::numeric_limits<int>::max() ? int(n) : std::numeric_limits<int>::max();
}

}  // namespace

QString mittelwertEintrag(quint8 zahl, const sensorzeit::Takt &takt) {
    // Count 0 always ends at the first row, as 0 minutes can be sent with any cycle. At 12 / 3
    // count 4 finds "1 Minute", while count 6 matches no row and becomes "90 s".
    for (const QString &zeile : mittelwertZeilen()) {
        const int minuten = eintragsZahl(zeile);
        if (sensorzeit::mittelwertSendbar(minuten, takt) &&
            sensorzeit::mittelwertCount(minuten, takt) == zahl)
            return zeile;
    }
    const int periode = sensorzeit::mittelPeriode(takt);
    if (periode <= 0)
        return QStringLiteral("%1 Perioden").arg(zahl);
    return QStringLiteral("%1 s").arg(int(zahl) * periode);
}

QString mittelwertEintragMinuten(int minuten) {
    const int zeile = mittelwertZeile(minuten);
    // The test on `minuten` separates the two meanings of row 0: 0 minutes shows the first row, 3
    // minutes falls through to "180 s".
    if (zeile > 0 || minuten <= 0)
        return mittelwertZeilen().at(zeile);
    return QStringLiteral("%1 s").arg(qint64(minuten) * 60);
}

std::optional<int> mittelwertSekunden(const QString &eintrag) {
    return eigenerEintrag(eintrag, QStringLiteral("s"));
}

std::optional<quint8> mittelwertZahl(const QString &eintrag, const sensorzeit::Takt &takt) {
    // Entries with their own unit must be tried before the list rows, since eintragsZahl would
    // take "120 s" for 1 minute.
    if (const auto perioden = eigenerEintrag(eintrag, QStringLiteral("Perioden")))
        return *perioden <= 255 ? std::optional<quint8>(quint8(*perioden)) : std::nullopt;
    if (const auto sekunden = mittelwertSekunden(eintrag)) {
        const int periode = sensorzeit::mittelPeriode(takt);
        // The seconds must be whole periods that fit a byte. At 12 / 3 "180 s" sends 12, while
        // "200 s" leaves a remainder of 5 and is refused. Testing the period first avoids dividing
        // by zero.
        if (periode <= 0 || *sekunden % periode != 0 || *sekunden / periode > 255)
            return std::nullopt;
        return quint8(*sekunden / periode);
    }
    const int minuten = eintragsZahl(eintrag);
    if (!sensorzeit::mittelwertSendbar(minuten, takt))
        return std::nullopt;
    return sensorzeit::mittelwertCount(minuten, takt);
}

Zeiten Kombiniere_Zeiten(const ZeitenEingabe &e) {
    Zeiten z;
    const int n = eintragsZahl(e.messMode);
    // A text without a leading digit reads as 0 and so falls to 4 as well.
    z.mZeiten = n < 1 || n > 4 ? 4 : n;
    QString daten;
    for (int i = 0; i < z.mZeiten; ++i)
        daten += kodiert(box(e.messzeiten, i), &z.mZeit[size_t(i)], &z.fehlerMesszeiten,
                         QStringLiteral("%1. Messzeit").arg(i + 1));
    z.saetze = mitTrenner(KombiniereUpLoad(QLatin1String(adr::Messzeiten), daten + "FFFF"));

    const int m = eintragsZahl(e.funkMode);
    z.fZeiten = m < 0 || m > 3 ? 3 : m;
    daten.clear();
    // Counting starts at 1 because box 0 holds the send-and-receive time, handled below; fZeit
    // uses the same index. With a count of 0 the record still goes out, holding FFFF alone.
    for (int i = 1; i <= z.fZeiten; ++i)
        daten += kodiert(box(e.funkzeiten, i), &z.fZeit[size_t(i)], &z.fehlerFunkzeiten,
                         QStringLiteral("%1. Empfangszeit").arg(i));
    z.saetze += mitTrenner(KombiniereUpLoad(QLatin1String(adr::Empfangszeiten), daten + "FFFF"));

    daten = kodiert(box(e.funkzeiten, 0), &z.fZeit[0], &z.fehlerFunkzeiten,
                    QStringLiteral("Sende- und Empfangszeit"));
    z.saetze += mitTrenner(KombiniereUpLoad(QLatin1String(adr::Funkzeit), daten + "FFFF"));
    // One refused box on either tab drops all three records, so no partial set is sent; the times
    // already recorded stay in `z`.
    if (!z.fehlerMesszeiten.isEmpty() || !z.fehlerFunkzeiten.isEmpty())
        z.saetze.clear();
    return z;
}

}  // namespace programmierung
