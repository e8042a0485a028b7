/*
 * Checks the list of service centres, whose entries read "number, operator, country", and the
 * function that takes the number out of an entry; the list test runs each entry through that
 * function, so it depends on both.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "gsm/ServiceCenter.h"

TEST(ServiceCenter, ListHoldsTheThirtyEightCentresInOrderWithDistinctNumbers) {
    const QStringList liste = gsm::ServiceCenterListe();
    ASSERT_EQ(liste.size(), 38);
    EXPECT_EQ(liste.first(), QStringLiteral("491710760000, D1-Telekom, Deutschland"));
    EXPECT_TRUE(liste.at(10).endsWith(QStringLiteral(", Cosmote, Griechenland")));
    EXPECT_TRUE(liste.at(11).endsWith(QStringLiteral(", Cosmote, Griechenland")));
    EXPECT_TRUE(liste.last().endsWith(QStringLiteral(", Velcom, Weissrussland")));
    // The set drops repeats, so 38 numbers at the end mean that no two entries share one.
    QSet<QString> nummern;
    for (const QString &e : liste) {
        const QString n = gsm::ServiceCenterNummer(e);
        EXPECT_FALSE(n.isEmpty());
        for (QChar c : n)
            EXPECT_TRUE(c.isDigit()) << e.toStdString();
        nummern.insert(n);
    }
    EXPECT_EQ(nummern.size(), 38);
}

TEST(ServiceCenter, NumberIsTheTextBeforeTheFirstComma) {
    EXPECT_EQ(gsm::ServiceCenterNummer(QStringLiteral("4917, O2, Deutschland")),
              QStringLiteral("4917"));
    // Without a comma the whole text is the number.
    EXPECT_EQ(gsm::ServiceCenterNummer(QStringLiteral("4917")), QStringLiteral("4917"));
    EXPECT_EQ(gsm::ServiceCenterNummer(QString()), QString());
}
