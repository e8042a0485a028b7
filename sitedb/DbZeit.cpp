/*
 * Turns database values into a date and a time and back into text, working on the digits directly.
 * leseDbZeit hands a text to Lies_Zeitstempel, which checks length and separators before
 * Ziffernwert reads each number at its fixed place. An unreadable value ends as a default DbZeit.
 */
#include "sitedb/DbZeit.h"

#include <QDateTime>

// The caller must make sure that pos + n lies within the text. Only ASCII digits count, so a sign
// or blank gives -1; "07" gives 0, then 7.
int Ziffernwert(QStringView s, int pos, int n) {
    int r = 0;
    for (int i = pos; i < pos + n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        r = r * 10 + (c - u'0');
    }
    return r;
}

// The targets may already be written when this returns false, so use them only after true.
bool Lies_Zeitstempel(QStringView s, QDate *datum, QTime *zeit) {
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    const int jahr = Ziffernwert(s, 0, 4), monat = Ziffernwert(s, 5, 2), tag = Ziffernwert(s, 8, 2);
    if (jahr < 0 || monat < 0 || tag < 0)
        return false;
    *datum = QDate(jahr, monat, tag);
    *zeit = QTime(0, 0);
    if (s.size() == 19) {
        if (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':')
            return false;
        const int h = Ziffernwert(s, 11, 2), m = Ziffernwert(s, 14, 2), sek = Ziffernwert(s, 17, 2);
        if (h < 0 || m < 0 || sek < 0)
            return false;
        *zeit = QTime(h, m, sek);
    }
    return datum->isValid() && zeit->isValid();
}

QString Zeitstempeltext(const QDate &datum, const QTime &zeit) {
    // An invalid date has year 0 and goes this way too, giving an empty text.
    if (datum.year() < 1 || datum.year() > 9999)
        return QDateTime(datum, zeit).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The calls below must fill all 19 places: 14 digits and 5 separators.
    QString s(19, Qt::Uninitialized);
    QChar *c = s.data();
    const auto zwei = [&c](int n, char16_t danach) {
        *c++ = QChar(u'0' + n / 10);
        *c++ = QChar(u'0' + n % 10);
        if (danach)
            *c++ = QChar(danach);
    };
    // 2024 is written as 20, then 24.
    zwei(datum.year() / 100, 0);
    zwei(datum.year() % 100, u'-');
    zwei(datum.month(), u'-');
    zwei(datum.day(), u' ');
    zwei(zeit.hour(), u':');
    zwei(zeit.minute(), u':');
    zwei(zeit.second(), 0);
    return s;
}

DbZeit leseDbZeit(const QVariant &wert) {
    DbZeit z;
    switch (wert.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime t = wert.toDateTime();
        return {t.date(), t.time()};
    }
    case QMetaType::QDate: return {wert.toDate(), QTime(0, 0)};
    case QMetaType::QString:
        // The cast relies on the type checked by the case.
        if (!Lies_Zeitstempel(*static_cast<const QString *>(wert.constData()), &z.datum, &z.zeit))
            return DbZeit();
        return z;
    default: return z;
    }
}

QString formatiereDbZeit(const DbZeit &z, const QString &muster) {
    if (!z.isValid())
        return QString();
    // Coordinated time has no clock change: the digits stay as they are.
    return QDateTime(z.datum, z.zeit, Qt::UTC).toString(muster);
}
