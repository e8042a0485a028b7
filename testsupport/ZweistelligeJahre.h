#pragma once
// Years that a sensor, a device or a file gives with two digits, and the
// year a reader must make of them: with today in 2026 and in 2030, every
// year from 1999 to 2075, and the edges of the hundred years around today
// (50 before it to 49 after it) with the year beyond each edge. The year
// expected is found by walking those hundred years for the one that ends in
// the digits, not by the arithmetic the readers use.
#include <QDate>
#include <QString>

#include <string>
#include <vector>

namespace testsupport {

struct ZweistelligesJahr {
    QDate heute;   // the program's today
    int jahr;      // the year as it was; its last two digits are written
    int erwartet;  // the year a reader gives back
    // The two digits as written.
    QString ziffern() const {
        return QStringLiteral("%1").arg(jahr % 100, 2, 10, QLatin1Char('0'));
    }
    std::string name() const { return std::to_string(heute.year()) + ": " + std::to_string(jahr); }
};

inline int jahrUmHeute(int ziffern, int heute) {
    for (int j = heute - 50; j <= heute + 49; ++j)
        if (j % 100 == ziffern)
            return j;
    return 0;
}

inline std::vector<ZweistelligesJahr> zweistelligeJahre() {
    std::vector<ZweistelligesJahr> out;
    for (const QDate &heute : {QDate(2026, 6, 1), QDate(2030, 6, 1)}) {
        const int h = heute.year();
        std::vector<int> jahre;
        for (int j = 1999; j <= 2075; ++j)
            jahre.push_back(j);
        for (int j : {h - 51, h - 50, h + 49, h + 50})
            jahre.push_back(j);
        for (int j : jahre)
            out.push_back({heute, j, jahrUmHeute(j % 100, h)});
    }
    return out;
}

}  // namespace testsupport
