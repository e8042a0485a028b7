#include "sitedb/Sortierung.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>


namespace {

bool ziffer(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int vorzeichen(int r) {
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// One piece of a point number: a number (its digits before and after a
// decimal comma) or the text up to the next digit.
struct Stueck {
    bool zahl = false;
    QStringView text;
    QStringView ganz;
    QStringView bruch;
};

// The piece that begins at `i`; `i` moves past it.
Stueck naechstesStueck(QStringView s, qsizetype &i) {
    const qsizetype anfang = i;
    Stueck p;
    if (!ziffer(s[i])) {
        while (i < s.size() && !ziffer(s[i]))
            ++i;
        p.text = s.mid(anfang, i - anfang);
        return p;
    }
    p.zahl = true;
    while (i < s.size() && ziffer(s[i]))
        ++i;
    p.ganz = s.mid(anfang, i - anfang);
    if (i + 1 < s.size() && s[i] == QLatin1Char(',') && ziffer(s[i + 1])) {
        const qsizetype komma = ++i;
        while (i < s.size() && ziffer(s[i]))
            ++i;
        p.bruch = s.mid(komma, i - komma);
    }
    return p;
}

// Two numbers by value, of any length.
int zahlVergleich(const Stueck &a, const Stueck &b) {
    QStringView x = a.ganz;
    QStringView y = b.ganz;
    while (x.size() > 1 && x.front() == QLatin1Char('0'))
        x = x.mid(1);
    while (y.size() > 1 && y.front() == QLatin1Char('0'))
        y = y.mid(1);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    if (const int r = x.compare(y))
        return vorzeichen(r);
    // The fractions digit by digit, a missing digit read as 0.
    const qsizetype n = std::max(a.bruch.size(), b.bruch.size());
    for (qsizetype k = 0; k < n; ++k) {
        const QChar p = k < a.bruch.size() ? a.bruch[k] : QLatin1Char('0');
        const QChar q = k < b.bruch.size() ? b.bruch[k] : QLatin1Char('0');
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

// A text as the first pass compares it: without accents, case and blanks
// ("Ä" is "a", "ß" is "ss").
QString grundform(QStringView s) {
    const QString zerlegt = s.toString().normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(zerlegt.size());
    for (QChar c : zerlegt)
        if (c.category() != QChar::Mark_NonSpacing && !c.isSpace())
            r += c;
    return r.toCaseFolded();
}

// `i` moved past blanks.
void ueberspringeLeer(QStringView s, qsizetype &i) {
    while (i < s.size() && s[i].isSpace())
        ++i;
}

const QCollator &deutsch() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::German, QLocale::Germany));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

}  // namespace

int Nummernvergleich(QStringView a, QStringView b) {
    // First the pieces, letters without their accents and case: "Ä1"
    // before "A2" as in the German collation.
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        ueberspringeLeer(a, i);
        ueberspringeLeer(b, j);
        if (i >= a.size() || j >= b.size())
            break;
        const Stueck x = naechstesStueck(a, i);
        const Stueck y = naechstesStueck(b, j);
        if (x.zahl != y.zahl)
            return x.zahl ? -1 : 1;
        const int r =
            x.zahl ? zahlVergleich(x, y) : deutsch().compare(grundform(x.text), grundform(y.text));
        if (r != 0)
            return vorzeichen(r);
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal so far: the German collation of the whole texts ("A" before
    // "Ä"), then their characters.
    if (const int r = deutsch().compare(a, b))
        return vorzeichen(r);
    return vorzeichen(a.compare(b));
}

QString Sortierklausel(int sortCrit, const QString &tableOrView) {
    const QString &t = tableOrView;
    switch (sortCrit) {
    case 0: return QStringLiteral("ORDER BY %1.Sortindex, %1.Meter, %1.Nummer COLLATE NR").arg(t);
    case 2: return QStringLiteral("ORDER BY %1.Nummer COLLATE NR ASC, %1.Meter").arg(t);
    case 3: return QStringLiteral("ORDER BY %1.Nummer COLLATE NR DESC, %1.Meter").arg(t);
    case 4: return QStringLiteral("ORDER BY %1.Meter ASC, %1.Nummer COLLATE NR").arg(t);
    case 5: return QStringLiteral("ORDER BY %1.Meter DESC, %1.Nummer COLLATE NR").arg(t);
    default:
        // "ORDER BY" without fields would make the query fail.
        return QString();
    }
}

QString Sortierklausel(const QString &sql, int sortCrit) {
    const QString t = sql.contains(kAbMpMwLast) ? kAbMpMwLast : QStringLiteral("Messpunkte");
    return Sortierklausel(sortCrit, t);
}

QString Grid_SetSortOrder(QString &sql, int sortCrit) {
    const QString klausel = Sortierklausel(sql, sortCrit);
    // The old clause is found in any letter case; a clause left standing
    // would give the query two.
    const int pos = sql.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    if (pos >= 0)
        sql.truncate(pos);
    if (!klausel.isEmpty()) {
        if (!sql.isEmpty() && !sql.back().isSpace())
            sql += QLatin1Char(' ');
        sql += klausel;
    }
    return sql;
}
