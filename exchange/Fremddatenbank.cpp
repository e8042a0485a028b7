/*
 * Turns the tables of a foreign measurement database into a plan for the import. Lies_Mdbausgabe()
 * splits the reader program's output into rows of text, while SpeicherLeser serves rows held in
 * memory. Plane_Fremdimport() takes the rows of points and of values, reads numbers and dates with
 * Fremdzahl() and Fremddatum(), and sorts both. Points and values are joined only through the key
 * that schluessel() builds, which FremdPlan::werte() uses again for the lookup.
 */
#include "exchange/Fremddatenbank.h"

#include <QByteArray>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "exchange/Zeilen.h"

namespace exchange {

namespace {

QString schluessel(const QString &objekt, const QString &nummer) {
    // Case folding lets "Nord" and "NORD" meet. The separator keeps the pairs "A1", "2" and "A",
    // "12" apart, which would otherwise both give "a12". Blanks are not trimmed, so they count as
    // part of the key.
    return objekt.toCaseFolded() + QChar(0x1F) + nummer.toCaseFolded();
}

bool leer(const QString &s) {
    return s.trimmed().isEmpty();
}

// One field of the reader program's output, unescaped into `out`.
bool feld(QByteArrayView roh, QByteArray *out) {
    out->clear();
    for (qsizetype i = 0; i < roh.size(); ++i) {
        const char c = roh[i];
        if (c != '\\') {
            out->append(c);
            continue;
        }
        // A backslash as the last character has nothing to escape, which makes the field invalid.
        // `out` may then hold part of the text and must not be used.
        if (++i == roh.size())
            return false;
        switch (roh[i]) {
        case 't': out->append('\t'); break;
        case 'n': out->append('\n'); break;
        case 'r': out->append('\r'); break;
        case '\\': out->append('\\'); break;
        default: return false;
        }
    }
    return true;
}

// The most common form of a number, digits with an optional leading "-"
// and decimals after "." or ",", read without the pattern Fremdzahl() holds
// other texts to; nothing for any other text.
std::optional<double> einfacheZahl(const QString &text) {
    char puffer[32];
    // A longer text is not an error; Fremdzahl() then tries its general way.
    const qsizetype n = text.size();
    if (n == 0 || n >= qsizetype(sizeof puffer))
        return std::nullopt;
    bool trenner = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            puffer[i] = char(c);
        } else if (c == u'-' && i == 0 && n > 1) {
            // Accepted only in front and with something after it, so a lone "-" is no number.
            puffer[i] = '-';
        } else if ((c == u'.' || c == u',') && !trenner && i > 0 && puffer[i - 1] != '-' &&
                   i + 1 < n) {
            // The separator needs a digit on both sides: "-3,25" becomes "-3.25", while "5." and
            // ",5" are left to the pattern in Fremdzahl().
            puffer[i] = '.';
            trenner = true;
        } else {
            return std::nullopt;
        }
    }
    double v = 0.0;
    // from_chars() ignores the locale and needs no terminating zero, which the buffer does not
    // have.
    const auto [ende, fehler] = std::from_chars(puffer, puffer + n, v);
    if (fehler != std::errc() || ende != puffer + n || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

void SpeicherLeser::tabelle(const QString &name, const QStringList &spalten, Fremdzeilen zeilen) {
    // A table given again under the same name, in whatever case, replaces the old one and starts
    // its read count at 0.
    m_tabellen[name.toUpper()] = Tabelle{spalten, std::move(zeilen), 0};
}

bool SpeicherLeser::lesen(const QString &tabelle, const QStringList &spalten,
                          Fremdzeilen *zeilen, QString *fehler) {
    zeilen->clear();
    const auto it = m_tabellen.find(tabelle.toUpper());
    if (it == m_tabellen.end()) {
        *fehler = QStringLiteral("Die Tabelle %1 fehlt.").arg(tabelle);
        return false;
    }
    Tabelle &t = it->second;
    // Counts a read that then fails for a missing column too, but not one of a missing table.
    ++t.lesungen;
    std::vector<int> index;
    for (const QString &s : spalten) {
        // Searches from the back, so of two columns whose names differ only in case the last one
        // is taken.
        int i = int(t.spalten.size()) - 1;
        while (i >= 0 && t.spalten[i].compare(s, Qt::CaseInsensitive) != 0)
            --i;
        if (i < 0) {
            *fehler = QStringLiteral("Der Tabelle %1 fehlt die Spalte %2.").arg(tabelle, s);
            return false;
        }
        index.push_back(i);
    }
    zeilen->reserve(t.zeilen.size());
    for (const QStringList &z : t.zeilen) {
        QStringList r;
        r.reserve(int(index.size()));
        // value() gives an empty text where a row is shorter than the column list, so short rows
        // are filled up instead of failing.
        for (int i : index)
            r << z.value(i);
        zeilen->push_back(std::move(r));
    }
    return true;
}

int SpeicherLeser::lesungen(const QString &tabelle) const {
    const auto it = m_tabellen.find(tabelle.toUpper());
    return it == m_tabellen.end() ? 0 : it->second.lesungen;
}

bool Lies_Mdbausgabe(const QByteArray &ausgabe, int spalten, Fremdzeilen *zeilen,
                     QString *fehler) {
    zeilen->clear();
    // Every row ends in a line feed, so a missing one at the end shows output that was cut off.
    // The loop relies on this: its search for the line feed cannot fail. Empty output is valid and
    // means no rows.
    if (!ausgabe.isEmpty() && !ausgabe.endsWith('\n')) {
        *fehler = QStringLiteral("Die Ausgabe des Leseprogramms ist unvollständig.");
        return false;
    }
    const QByteArrayView alles(ausgabe);
    qsizetype anfang = 0;
    QByteArray wert;
    while (anfang < alles.size()) {
        const qsizetype ende = alles.indexOf('\n', anfang);
        const QByteArrayView zeile = alles.sliced(anfang, ende - anfang);
        anfang = ende + 1;
        QStringList r;
        r.reserve(spalten);
        qsizetype f = 0;
        for (;;) {
            // Splitting at raw tabs comes before unescaping, because a tab inside a value arrives
            // as a backslash and "t".
            qsizetype tab = zeile.indexOf('\t', f);
            const QByteArrayView roh = zeile.sliced(f, (tab < 0 ? zeile.size() : tab) - f);
            // The mark for a missing value is compared before unescaping, as feld() rejects this
            // escape. A value that really reads \N arrives with its backslash doubled and does not
            // match.
            if (roh == QByteArrayView("\\N")) {
                r << QString();
            } else {
                // Stateless makes a character cut off at the end of the field an error instead of
                // keeping it for a next call.
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                if (!feld(roh, &wert)) {
                    *fehler = QStringLiteral("Zeile %1 der Ausgabe des Leseprogramms ist ungültig.")
                                  .arg(zeilen->size() + 1);
                    zeilen->clear();
                    return false;
                }
                // decode() converts only when its result is turned into a QString, so the type
                // must be written out here; with auto, hasError() would be asked before the
                // decoding.
                QString text = utf8.decode(wert);
                if (utf8.hasError()) {
                    *fehler = QStringLiteral("Zeile %1 der Ausgabe des Leseprogramms ist kein "
                                             "gültiger Text.")
                                  .arg(zeilen->size() + 1);
                    // Cleared after the message is built, since the line number comes from the
                    // rows read so far; the caller never gets part of a table.
                    zeilen->clear();
                    return false;
                }
                r << text;
            }
            if (tab < 0)
                break;
            f = tab + 1;
        }
        // An empty line counts as one empty field, so it is a valid row only when one column is
        // expected.
        if (r.size() != spalten) {
            *fehler = QStringLiteral("Zeile %1 der Ausgabe des Leseprogramms hat %2 statt %3 "
                                     "Felder.")
                          .arg(zeilen->size() + 1)
                          .arg(r.size())
                          .arg(spalten);
            zeilen->clear();
            return false;
        }
        zeilen->push_back(std::move(r));
    }
    return true;
}

std::optional<double> Fremdzahl(const QString &text) {
    if (const std::optional<double> v = einfacheZahl(text))
        return v;
    // Also lets through forms the quick way refuses, such as "+5", "5.", ",5" and "1e3". With two
    // separators, as in "1.234,5", the text is no number.
    static const QRegularExpression muster(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!muster.match(t).hasMatch())
        return std::nullopt;
    QString punkt = t;
    // The pattern allows one separator at most, so a comma here is the decimal sign, which the C
    // locale expects as a point.
    punkt.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(punkt, &ok);
    // "1e999" fits the pattern but has no finite double and gives nothing.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDateTime> Fremddatum(const QString &text) {
    // The form the reader program writes, without the general parser.
    QDate datum;
    QTime uhrzeit;
    if (Lies_Zeitstempel(text, &datum, &uhrzeit))
        return QDateTime(datum, uhrzeit, Qt::UTC);
    // Runs of blanks become one, so date and time are the only two parts. An empty text still
    // gives one empty part, which keeps teile[0] valid and fails as a date.
    const QStringList teile = text.simplified().split(QLatin1Char(' '));
    if (teile.size() > 2)
        return std::nullopt;
    QDate tag = QDate::fromString(teile[0], QStringLiteral("yyyy-MM-dd"));
    if (!tag.isValid())
        tag = QDate::fromString(teile[0], QStringLiteral("d.M.yyyy"));
    // A date alone means midnight, but a time that is there and cannot be read rejects the whole
    // text. "3.4.2021 8:15" gives 3 April 2021, 08:15.
    QTime zeit(0, 0);
    if (teile.size() == 2) {
        zeit = QTime::fromString(teile[1], QStringLiteral("H:mm:ss"));
        if (!zeit.isValid())
            zeit = QTime::fromString(teile[1], QStringLiteral("H:mm"));
    }
    if (!tag.isValid() || !zeit.isValid())
        return std::nullopt;
    // As written, without a time zone: a day on which the clocks change
    // keeps every time of day.
    return QDateTime(tag, zeit, Qt::UTC);
}

const std::vector<FremdWert> &FremdPlan::werte(const FremdPunkt &p) const {
    // Returned by reference for points without values, so it has to outlive the call. A reference
    // to a found entry holds only while the plan is unchanged.
    static const std::vector<FremdWert> keine;
    const auto it = werteNachPunkt.constFind(schluessel(p.objekt, p.nummer));
    return it == werteNachPunkt.constEnd() ? keine : *it;
}

FremdPlan Plane_Fremdimport(const Fremdzeilen &mess, const Fremdzeilen &potmess) {
    FremdPlan plan;
    plan.punkte.reserve(mess.size());
    for (const QStringList &z : mess) {
        FremdPunkt p{z.value(0), z.value(1), z.value(2), z.value(3)};
        // Without object or number a point cannot be matched to its values; it is counted and left
        // out.
        if (leer(p.objekt) || leer(p.nummer)) {
            ++plan.ohneSchluessel;
            continue;
        }
        plan.punkte.push_back(std::move(p));
    }
    // Groups the points by object, then by number compared as text, so "10" comes before "2".
    // Points with equal keys are all kept, in the order read, and find the same values.
    std::stable_sort(plan.punkte.begin(), plan.punkte.end(),
                     [](const FremdPunkt &a, const FremdPunkt &b) {
                         const int o = a.objekt.compare(b.objekt, Qt::CaseInsensitive);
                         return o != 0 ? o < 0
                                       : a.nummer.compare(b.nummer, Qt::CaseInsensitive) < 0;
                     });

    // Keeps the full time for sorting, because FremdWert takes only the date.
    struct Roh {
        QString schluessel;
        QDateTime dat;
        FremdWert wert;
    };
    std::vector<Roh> roh;
    roh.reserve(potmess.size());
    for (const QStringList &z : potmess) {
        const std::optional<double> k1b = Fremdzahl(z.value(3));
        const std::optional<QDateTime> dat = Fremddatum(z.value(2));
        // A row needs a readable date and first value; otherwise it is dropped without being
        // counted. The second value may be missing and then stays missing rather than becoming 0.
        if (!k1b || !dat)
            continue;
        const std::optional<double> k1f = Fremdzahl(z.value(4));
        // The sign is turned and the value divided by 1000: "850" becomes -0.85.
        FremdWert w{dat->date(), -*k1b / 1000.0,
                    k1f ? std::optional<double>(-*k1f / 1000.0) : std::nullopt};
        roh.push_back(Roh{schluessel(z.value(0), z.value(1)), *dat, w});
    }
    // Sorting all rows before they are shared out leaves each point's values in order of time;
    // rows with the same time keep the order read.
    std::stable_sort(roh.begin(), roh.end(),
                     [](const Roh &a, const Roh &b) { return a.dat < b.dat; });
    for (Roh &r : roh)
        plan.werteNachPunkt[r.schluessel].push_back(r.wert);
    return plan;
}

}  // namespace exchange
