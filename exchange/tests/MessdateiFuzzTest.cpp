// Damaged measurement files and type maps: truncated and randomly changed
// bytes never crash the import, and the database holds either nothing of a
// file or all of it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "exchange/Messdatei.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiimport.h"
#include "exchange/Tankaustausch.h"
#include "exchange/Zeilen.h"
#include "MessdateiFixture.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Typen.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace exchange;

namespace {

// Point lines after the header, as the import sees them.
int punktzeilen(const QByteArray &bytes) {
    QBuffer puffer;
    // The data has to be set before the buffer is opened; QBuffer ignores setData on an open
    // device.
    puffer.setData(bytes);
    puffer.open(QIODevice::ReadOnly);
    // The import's own line reader and point test do the counting, so a damaged line break or a
    // destroyed number counts here just as it does there.
    Zeilenleser leser(&puffer);
    QString z;
    int n = 0, punkte = 0;
    // The counter rises for every line, and the first ten are never tested, even if damage makes
    // one of them look like a point line.
    while (leser.naechste(&z))
        if (++n > 10 && Ist_Punktzeile(z))
            ++punkte;
    return punkte;
}

}  // namespace

TEST(MessdateiFuzz, DamagedFilesStoreAllOrNothing) {
    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    const QString quelle = f.pfad(QStringLiteral("OBJA.OVD"));
    ASSERT_TRUE(Export_Messdatei(f.objektA, quelle, QString(), QStringLiteral("T"), f.reihe, 0,
                                 Messdateiinhalt::Messreihe));
    const QByteArray gut = MessdateiFixture::lies(quelle) +
                           MessdateiFixture::lies(quelle).mid(200);  // more point lines
    const QString ziel = f.pfad(QStringLiteral("ZIEL.OVD"));
    auto *zufall = QRandomGenerator::global();
    for (int i = 0; i < 120; ++i) {
        // The upper bound is exclusive, so the + 1 lets the cut fall anywhere from an empty file
        // to the complete one.
        QByteArray bytes = gut.left(int(zufall->bounded(gut.size() + 1)));
        // Even rounds cut the file short; odd rounds keep its length and overwrite eight random
        // positions, some of which may coincide or receive the byte they already had.
        if (i % 2 == 1) {
            bytes = gut;
            for (int k = 0; k < 8; ++k)
                bytes[int(zufall->bounded(bytes.size()))] = char(zufall->bounded(256));
        }
        // The import also reads a type map lying beside the measurement file, so it gets 40
        // damaged bytes as well. If the cut file ends before byte 100, the map is empty.
        MessdateiFixture::schreibe(f.pfad(QStringLiteral("typen.txt")), bytes.mid(100, 40));
        MessdateiFixture::schreibe(ziel, bytes);
        ui.clear();
        // Round 0 answers "1.01.2000" and round 27 "28.01.2000", always a real day. From round 28
        // on the dates repeat, so they may meet a series stored earlier.
        ui.answerText(QStringLiteral("01.01.2000").replace(0, 2, QString::number(i % 28 + 1)))
            .answerText(QStringLiteral("R%1").arg(i));
        // Yes to every other question lets missing points be created, without which point lines
        // would be skipped and the count below would not match.
        ui.setDefaultAnswer(platform::ID_YES);
        // The database is kept across the rounds, so each one is judged by the rows it added.
        const int reihenVorher = f.db.count(QStringLiteral("Messreihen"));
        const int werteVorher = f.db.count(QStringLiteral("MP_MW"));
        mpSuchCache().leeren();
        Import_Messdatei(ziel, f.objektB);
        const int neueReihen = f.db.count(QStringLiteral("Messreihen")) - reihenVorher;
        const int neueWerte = f.db.count(QStringLiteral("MP_MW")) - werteVorher;
        // A refused or abandoned file may leave no values behind, and a stored series must hold
        // one value per point line. Anything between would be a half-stored file.
        ASSERT_LE(neueReihen, 1) << i;
        if (neueReihen == 0)
            EXPECT_EQ(neueWerte, 0) << i;
        else
            EXPECT_EQ(neueWerte, punktzeilen(bytes)) << i;
    }
    // The type table is shared by the whole process and may hold entries from the damaged maps. It
    // is set back to the standard types for the tests that follow.
    TypTabelle_Leeren();
    TypTabelle_Standard();
}

TEST(MessdateiFuzz, DamagedMaskAndTankFilesStoreAllOrNothing) {
    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    const QString maske = f.pfad(QStringLiteral("OBJA.BEZ"));
    const QString tank = f.pfad(QStringLiteral("OBJA.SLD"));
    ASSERT_TRUE(Export_Maske(f.objektA, maske, 0));
    ASSERT_TRUE(Export_Tankdatei(f.objektA, tank, QStringLiteral("05.03.2024"), f.reihe,
                                 Messdateiinhalt::LetzteWerte));
    auto *zufall = QRandomGenerator::global();
    for (const QString &quelle : {maske, tank}) {
        const QByteArray gut = MessdateiFixture::lies(quelle);
        // The copy keeps the suffix of its source, giving ZIEL.BEZ and ZIEL.SLD.
        const QString ziel = f.pfad(QStringLiteral("ZIEL.") + QFileInfo(quelle).suffix());
        for (int i = 0; i < 80; ++i) {
            QByteArray bytes = gut.left(int(zufall->bounded(gut.size() + 1)));
            if (i % 2 == 1) {
                bytes = gut;
                for (int k = 0; k < 8; ++k)
                    bytes[int(zufall->bounded(bytes.size()))] = char(zufall->bounded(256));
            }
            MessdateiFixture::schreibe(ziel, bytes);
            ui.clear();
            // As above, the day runs from 1 to 28. The answers are queued for both kinds of file.
            ui.answerText(QStringLiteral("%1.01.2001").arg(i % 28 + 1)).answerText(QStringLiteral("R"));
            ui.setDefaultAnswer(platform::ID_YES);
            const int punkteVorher = f.db.count(QStringLiteral("Messpunkte"));
            const int werteVorher = f.db.count(QStringLiteral("MP_MW"));
            const int reihenVorher = f.db.count(QStringLiteral("Messreihen"));
            mpSuchCache().leeren();
            if (quelle == maske)
                Import_MaskenDatei(ziel, f.objektB);
            else
                Import_Tankdatei(ziel, f.objektB);
            const int neueReihen = f.db.count(QStringLiteral("Messreihen")) - reihenVorher;
            ASSERT_LE(neueReihen, 1) << i;
            // A tank file that stored no series must not have left values or newly created points
            // either. A mask file is exempt, since it brings points without a series.
            if (quelle == tank && neueReihen == 0) {
                EXPECT_EQ(f.db.count(QStringLiteral("MP_MW")), werteVorher) << i;
                EXPECT_EQ(f.db.count(QStringLiteral("Messpunkte")), punkteVorher) << i;
            }
        }
    }
    TypTabelle_Leeren();
    TypTabelle_Standard();
}
