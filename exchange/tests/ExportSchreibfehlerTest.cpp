// Every export onto a disk that refuses a write (area, measurement, tank and
// mask files): the file before stays byte for byte, no partial file stands
// beside it, the export answers false, the user gets one message naming the
// file, and no value is marked exported.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include <functional>
#include <vector>

#include "BereichsexportFixture.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Tankaustausch.h"
#include "sitedb/Datenbank.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Schreibprobe.h"

using namespace exchange;

namespace {

struct Export {
    const char *titel;  // of the message box
    const char *name;   // of the file
    std::function<bool(const BereichsexportFixture &f, const QString &pfad)> schreibe;
};

std::vector<Export> exporte() {
    return {
        {"Bereich/Kunde exportieren", "Nordnetz.cvd",
         [](const BereichsexportFixture &f, const QString &p) {
             return Schreibe_BereichExport(f.bereich, p, BereichsexportFixture::maerz());
         }},
        {"Messdatei-Export", "LTG7.OVD",
         [](const BereichsexportFixture &f, const QString &p) {
             return Export_Messdatei(f.objekt, p, QStringLiteral("06.03.2024"),
                                     QStringLiteral("Frühjahr"), 0, 0,
                                     Messdateiinhalt::LetzteWerte);
         }},
        {"Tankdatei-Export", "LTG7.SLD",
         [](const BereichsexportFixture &f, const QString &p) {
             return Export_Tankdatei(f.objekt, p, QStringLiteral("06.03.2024"), 0,
                                     Messdateiinhalt::LetzteWerte);
         }},
        {"Masken-Export", "LTG7.MSK",
         [](const BereichsexportFixture &f, const QString &p) {
             return Export_Maske(f.objekt, p, 0);
         }},
    };
}

class ExportSchreibfehler : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DBAdd_IsExported()); }

    // What a failed export must leave: the old file alone in its folder, one
    // message naming it, nothing marked.
    void pruefeUnveraendert(const Export &e, const QString &pfad, const QByteArray &alt,
                            const QStringList &dateien) {
        EXPECT_EQ(BereichsexportFixture::lies(pfad), alt);
        EXPECT_EQ(testsupport::dateienIn(QFileInfo(pfad).absolutePath()), dateien);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, QString::fromUtf8(e.titel));
        EXPECT_TRUE(ui.messages()[0].text.contains(QDir::toNativeSeparators(pfad)))
            << ui.messages()[0].text.toStdString();
        EXPECT_EQ(BereichsexportFixture::markiert(), 0);
    }

    BereichsexportFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    const QByteArray alt = "V1.2\r\nalte Datei\r\n";
};

}  // namespace

// Fault: the one writer's seam, at every system call of each export.
TEST_F(ExportSchreibfehler, AFailureAtAnyCallLeavesTheFileBefore) {
    for (const Export &e : exporte()) {
        SCOPED_TRACE(e.titel);
        QTemporaryDir ziel;
        const QString pfad = ziel.filePath(QString::fromLatin1(e.name));
        testsupport::jedenAufrufStoeren({
            [&] {
                testsupport::legeDatei(pfad, alt);
                QSqlQuery(dbMain()).exec(QStringLiteral("UPDATE MP_MW SET IsExported = 0"));
                ui.clear();
            },
            [&] { return e.schreibe(f, pfad); },
            [&](bool ok, int, int) {
                EXPECT_FALSE(ok);
                pruefeUnveraendert(e, pfad, alt, {QString::fromLatin1(e.name)});
            },
        });
    }
}

// Fault: a real tmpfs with 0, 4 and 8 KiB free under the target's folder.
TEST_F(ExportSchreibfehler, OnAFullFileSystemTheFileBeforeStaysAndTheUserIsTold) {
    // A value for every day of March: more than a few pages of area file.
    for (int tag = 1; tag <= 31; ++tag)
        for (int stunde = 0; stunde < 24; stunde += 2)
            f.messwert(f.punkt, QStringLiteral("2024-03-%1 %2:00:00")
                                    .arg(tag, 2, 10, QLatin1Char('0'))
                                    .arg(stunde, 2, 10, QLatin1Char('0')),
                       2);
    for (const Export &e : exporte()) {
        for (const qint64 freiKiB : {0, 4, 8}) {
            testsupport::KleinesDateisystem fs(64);
            if (!fs.bereit())
                GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the exports";
            SCOPED_TRACE(testing::Message() << e.titel << " on " << fs.art() << ", " << freiKiB
                                            << " KiB free");
            const QString pfad = fs.pfad() + QLatin1Char('/') + QString::fromLatin1(e.name);
            testsupport::legeDatei(pfad, alt);
            // The mask and the tank file of one point fit into a page: only
            // a disk without one refuses them.
            const bool klein = QByteArray(e.name).endsWith(".MSK") ||
                               QByteArray(e.name).endsWith(".SLD") ||
                               QByteArray(e.name).endsWith(".OVD");
            if (klein && freiKiB > 0)
                continue;
            ASSERT_TRUE(fs.fuelle(freiKiB * 1024));
            ui.clear();
            EXPECT_FALSE(e.schreibe(f, pfad));
            pruefeUnveraendert(e, pfad, alt, {".fueller", QString::fromLatin1(e.name)});
            EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("Der Datenträger ist voll")))
                << ui.messages()[0].text.toStdString();

            fs.leere();
            ui.clear();
            EXPECT_TRUE(e.schreibe(f, pfad));
            EXPECT_NE(BereichsexportFixture::lies(pfad), alt);
            QSqlQuery(dbMain()).exec(QStringLiteral("UPDATE MP_MW SET IsExported = 0"));
        }
    }
}
