/*
 * Streams Qt strings, lists, bytes and dates as text; the overloads stand in the global namespace
 * because GoogleTest finds PrintTo through the namespace of the argument's type.
 */
#pragma once
// Lets GoogleTest print Qt values readably in failure messages.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '{';
    for (int i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}
inline void PrintTo(const QByteArray &b, std::ostream *os) {
    *os << '"';
    for (char c : b) {
        // A plain char may be signed: without the cast, byte 0xE4 would give a negative index into
        // hex; with it, it prints as \xE4.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\' && c != '"') {
            *os << c;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            *os << "\\x" << hex[u >> 4] << hex[u & 15];
        }
    }
    *os << '"';
}
inline void PrintTo(const QDate &d, std::ostream *os) {
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QDateTime &t, std::ostream *os) {
    *os << t.toString(Qt::ISODate).toStdString();
}
