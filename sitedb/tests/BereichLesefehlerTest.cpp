// An area whose row cannot be read (a read of the disk refused while the
// row is stepped to) is no missing area: the lookup says that it failed.
#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/Schema.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/SqliteStoerung.h"

TEST(BereichLesefehler, AnAreaWhoseRowCannotBeReadIsNoMissingArea) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    // Enough areas before it that its row lies on a page of its own.
    qint32 e = 0;
    for (int i = 0; i < 300; ++i)
        e = db.addBereich(QStringLiteral("Bereich %1 ").arg(i) + QString(100, QLatin1Char('x')));
    testsupport::SqliteStoerung schicht(db.path());
    ASSERT_TRUE(schicht.bereit());
    ASSERT_TRUE(db.connect());
    int gescheitert = 0;
    int k = 1;
    for (bool gestoert = true; gestoert; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        ASSERT_LT(k, 100);
        QSqlDatabase h = dbMain();
        sqlite3_db_release_memory(schema::nativeHandle(h));
        schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
        bool ok = true;
        const std::optional<EigentuemerDaten> r = Get_Eigentuemer(e, &ok);
        gestoert = schicht.gescheitert() > 0;
        schicht.aufheben();
        if (r) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(r->name.startsWith(QStringLiteral("Bereich 299 ")));
            continue;
        }
        ++gescheitert;
        EXPECT_FALSE(ok) << "a row that could not be read taken for a missing area";
    }
    EXPECT_GT(gescheitert, 0);
    bool ok = false;
    EXPECT_FALSE(Get_Eigentuemer(e + 1, &ok));
    EXPECT_TRUE(ok) << "a missing area";
}
