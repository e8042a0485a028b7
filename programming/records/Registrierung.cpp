/*
 * Reads the registration tab's texts, works out the figures it shows and builds the record to
 * send. The box texts carry no year, so regJahr picks one from today's date and regPunkt checks
 * the day against that year's calendar. The end is then read relative to the accepted start, which
 * is why the start has to be checked first. Two forms of each point result: the one with the real
 * year goes into the record, the one in the year 2000 is kept for storing. The reverse functions
 * take stored or sensor values back to a start, a length text or channel boxes.
 */
#include "programming/records/Registrierung.h"

#include <QRegularExpression>

#include "platform/Vb.h"
#include "programming/records/Sensorzellen.h"
#include "programming/records/UpLoad.h"

namespace programmierung {

using namespace sensorzeit;

namespace {

QString hex2(int v) {
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// An option outside the table falls back to the first entry's code instead of reading past the
// array.
int rateCode(int option) {
    return kRegRate[option >= 0 && option < kRegRates ? option : 0].code;
}

// A point of a registration as its two boxes must hold it: a day "dd.MM" of
// the calendar of `jahr` and a time "HH:mm"; nothing otherwise.
std::optional<QDateTime> regPunkt(const QString &datum, const QString &zeit, int jahr) {
    static const QRegularExpression tag(QStringLiteral("^([0-9]{2})\\.([0-9]{2})$"));
    static const QRegularExpression uhr(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const auto d = tag.match(datum.trimmed());
    const auto z = uhr.match(zeit.trimmed());
    if (!d.hasMatch() || !z.hasMatch())
        return std::nullopt;
    const QDate q(jahr, d.captured(2).toInt(), d.captured(1).toInt());
    const int h = z.captured(1).toInt(), m = z.captured(2).toInt();
    if (!q.isValid() || h > 23 || m > 59)
        return std::nullopt;
    // UTC has no clock change, so adding minutes or taking one off later moves the displayed time
    // by exactly that much.
    return QDateTime(q, QTime(h, m), Qt::UTC);
}

// The same point in its stored form, the year 2000.
QDateTime gespeichert(const QDateTime &t) {
    return regZeit(t.date().day(), t.date().month(), t.time().hour(), t.time().minute());
}

}  // namespace

// Today counts as this year: on 15.06.2026 the day 15.06 gives 2026, while 14.06 gives 2027.
int regJahr(int tag, int monat, const QDate &heute) {
    const bool diesesJahr =
        monat > heute.month() || (monat == heute.month() && tag >= heute.day());
    return heute.year() + (diesesJahr ? 0 : 1);
}

QStringList regLaengen() {
    return {QStringLiteral("  5 min"), QStringLiteral("10 min"), QStringLiteral("15 min"),
            QStringLiteral("30 min "), QStringLiteral("1 h"),    QStringLiteral("2 h"),
            QStringLiteral("3 h"),     QStringLiteral("4 h"),    QStringLiteral("5 h"),
            QStringLiteral("6 h"),     QStringLiteral("12 h"),   QStringLiteral("24 h"),
            QStringLiteral("36 h"),    QStringLiteral("48 h"),   QStringLiteral("60 h"),
            QStringLiteral("72 h"),    QStringLiteral("84 h"),   QStringLiteral("96 h")};
}

std::optional<QDateTime> regStartGeprueft(const QString &startDatum, const QString &startZeit,
                                          const QDate &heute) {
    // The year comes from the day and month as typed; whether that day
    // exists is asked of that year.
    const QStringList tagMonat = startDatum.trimmed().split(QLatin1Char('.'));
    // A text without a point yields month 0 here and so some year, but regPunkt then refuses the
    // text itself.
    const int jahr = regJahr(tagMonat.value(0).toInt(), tagMonat.value(1).toInt(), heute);
    return regPunkt(startDatum, startZeit, jahr);
}

std::optional<QDateTime> regEnde(const QString &startDatum, const QString &startZeit,
                                 int minuten, const QDate &heute) {
    const std::optional<QDateTime> start = regStartGeprueft(startDatum, startZeit, heute);
    if (!start)
        return std::nullopt;
    return start->addSecs(qint64(minuten) * 60);
}

// The second try serves two cases: an end before the start (30.12 to 02.01 crosses the new year)
// and a 29.02 that only the following year has. An end equal to the start is accepted.
std::optional<QDateTime> regEndeGeprueft(const QDateTime &start, const QString &endDatum,
                                         const QString &endZeit) {
    const int jahr = start.date().year();
    std::optional<QDateTime> ende = regPunkt(endDatum, endZeit, jahr);
    if (!ende || *ende < start)
        ende = regPunkt(endDatum, endZeit, jahr + 1);
    return ende;
}

QDateTime regStartAusZelle(const QDateTime &zelle, const QDate &heute) {
    const QDate tag = zelle.date();
    // Counting from yesterday keeps a start at midnight today in the right year: on 01.03.2026 the
    // cell 28.02 23:59 gets 2026 and becomes 01.03 00:00. Counted from today it would land in
    // 2027.
    int jahr = regJahr(tag.day(), tag.month(), heute.addDays(-1));
    if (!QDate::isValid(jahr, tag.month(), tag.day()))
        jahr = tag.year();
    return regZeit(tag.day(), tag.month(), zelle.time().hour(), zelle.time().minute(), jahr)
        .addSecs(60);
}

qint64 regMinutenImJahr(const QDateTime &start, const QDateTime &ende, const QDate &heute) {
    const QDate tag = start.date();
    int jahr = regJahr(tag.day(), tag.month(), heute);
    if (!QDate::isValid(jahr, tag.month(), tag.day()))
        jahr = tag.year();
    // Both points are moved into the same year before the minutes are taken, because the stored
    // year 2000 is a leap year. From 28.02 23:00 to 01.03 01:00 is 120 minutes in 2026 but would
    // be 1560 in 2000.
    const auto imJahr = [jahr](const QDateTime &t) {
        return regZeit(t.date().day(), t.date().month(), t.time().hour(), t.time().minute(), jahr);
    };
    return regMinuten(imJahr(start), imJahr(ende));
}

QString regLaengeText(const QDateTime &start, const QDateTime &ende, const QDate &heute) {
    const qint64 minuten = regMinutenImJahr(start, ende, heute);
    // 120 minutes give "2 h", 90 give "90 min"; "5 min" has only five characters and therefore
    // gets the two blanks.
    if (minuten >= 120 && minuten % 60 == 0)
        return QString::number(minuten / 60) + QStringLiteral(" h");
    const QString t = QString::number(minuten) + QStringLiteral(" min");
    return t.size() < 6 ? QStringLiteral("  ") + t : t;
}

int regKanalMaske(const RegKanaele &k) {
    int m = 0;
    for (int i = 0; i < kRegKanaele; ++i)
        if (k[size_t(i)])
            m |= kRegKanal[i].bit;
    return m;
}

// Bits of the mask that belong to no channel in the table are dropped, so a round trip through
// regKanalMaske does not bring them back.
RegKanaele regKanaeleAusMaske(int maske) {
    RegKanaele k{};
    for (int i = 0; i < kRegKanaele; ++i)
        k[size_t(i)] = (maske & kRegKanal[i].bit) != 0;
    return k;
}

float regBytesJeMessung(const RegKanaele &k) {
    float b = 0;
    for (int i = 0; i < kRegKanaele; ++i)
        if (k[size_t(i)])
            b += kRegKanal[i].bytes;
    return b;
}

int regDiffGrenze(int rateOption) {
    static const int kGrenze[kRegRates] = {-1, -1, 1, 4, 9, 29};
    return rateOption >= 0 && rateOption < kRegRates ? kGrenze[rateOption] : -1;
}

bool regDiffZuruecksetzen(const QString &diff, int rateOption) {
    const int grenze = regDiffGrenze(rateOption);
    // The test for a limit has to come first: compared with -1, even a Diff of 0 would count as
    // too large.
    return grenze >= 0 && vb::Val(diff) > grenze;
}

RegAnzeige Berechne_Registrierung(const QString &startDatum, const QString &startZeit,
                                  const QString &laenge, int rateOption, const RegKanaele &k,
                                  const QDate &heute) {
    RegAnzeige a;
    const int minuten = regLaengeMinuten(laenge);
    // A refused start leaves only the end texts empty; size and consumption depend on length, rate
    // and channels and are still worked out.
    if (const std::optional<QDateTime> ende = regEnde(startDatum, startZeit, minuten, heute)) {
        a.endDatum = regDatumText(*ende);
        a.endZeit = regZeitText(*ende);
    }
    const RegUmfang u = regUmfang(minuten, rateCode(rateOption), regBytesJeMessung(k));
    a.kbyte = u.kb >= 80 ? vb::Format(u.kb, QStringLiteral("0")) : u.kbyte;
    a.zuGross = u.zuGross;
    a.mAh = u.mAh;
    return a;
}

// Checks Diff, start and end in that order and stops at the first bad one, so fehler carries a
// single label and the record stays empty.
Registrierung Kombiniere_Registrierung(const RegEingabe &e, const QDate &heute) {
    Registrierung r;
    static const QRegularExpression zweiZiffern(QStringLiteral("^[0-9]{1,2}$"));
    const QString diff = e.diff.trimmed();
    const int grenze = regDiffGrenze(e.rateOption);
    // The pattern lets through one or two digits only, so an empty text, a sign or a decimal point
    // is refused and toInt below cannot fail. At rate option 3 the limit is 4: "4" and "04" pass,
    // "5" does not.
    if (!zweiZiffern.match(diff).hasMatch() || (grenze >= 0 && diff.toInt() > grenze)) {
        r.fehler = QLatin1String(kRegDiffFeld);
        return r;
    }
    const std::optional<QDateTime> start = regStartGeprueft(e.startDatum, e.startZeit, heute);
    if (!start) {
        r.fehler = QLatin1String(kRegStartFeld);
        return r;
    }
    const std::optional<QDateTime> ende = regEndeGeprueft(*start, e.endDatum, e.endZeit);
    if (!ende) {
        r.fehler = QLatin1String(kRegEndFeld);
        return r;
    }
    r.diff = diff.toInt();
    // The year 2000 has a 29 February, so a leap day survives the change to the stored form.
    r.start = gespeichert(*start);
    r.ende = gespeichert(*ende);
    r.rate = rateCode(e.rateOption);
    r.kanal = regKanalMaske(e.kanaele);
    // The Diff goes in as two decimal digits, not as hex: 15 becomes "15", not "0F". The times are
    // taken from the checked points with their real year, not from r.start and r.ende, since the
    // minute taken off the start may step back over the end of February.
    const QString daten = QStringLiteral("01") + QStringLiteral("%1").arg(r.diff, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("00") +
                          QString::fromLatin1(regZeitBytes(start->addSecs(-60)).toHex().toUpper()) +
                          QString::fromLatin1(regZeitBytes(*ende).toHex().toUpper()) +
                          hex2(r.rate) + hex2(r.kanal);
    r.satz = mitTrenner(KombiniereUpLoad(QLatin1String(adr::Registrierung), daten));
    return r;
}

}  // namespace programmierung
