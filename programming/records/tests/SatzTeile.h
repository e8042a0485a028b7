#pragma once
// Reading records back in tests: a run of records, each followed by "0D",
// as its address-and-type texts and data.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace satzteile {

// Address and type (six hex digits) and data of each record of `saetze`;
// each record's length byte and checksum are checked on the way.
inline std::vector<std::pair<QString, QString>> zerlege(QString saetze) {
    std::vector<std::pair<QString, QString>> r;
    while (saetze.size() >= 12) {
        const int n = saetze.left(2).toInt(nullptr, 16);
        const QString satz = saetze.left(10 + 2 * n);
        int summe = 0;
        for (int i = 0; i < satz.size(); i += 2)
            summe += satz.mid(i, 2).toInt(nullptr, 16);
        EXPECT_EQ(summe % 256, 0) << satz.toStdString();
        EXPECT_EQ(saetze.mid(satz.size(), 2), QStringLiteral("0D")) << saetze.toStdString();
        r.emplace_back(satz.mid(2, 6), satz.mid(8, 2 * n));
        saetze = saetze.mid(satz.size() + 2);
    }
    EXPECT_TRUE(saetze.isEmpty()) << saetze.toStdString();
    return r;
}

// The data of the records, in order.
inline QStringList daten(const QString &saetze) {
    QStringList l;
    for (const auto &s : zerlege(saetze))
        l << s.second;
    return l;
}

}  // namespace satzteile
