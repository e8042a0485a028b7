// What a cell shows, through the table's model on a shown table: a limit
// analysis view over fixture rows with its clock-mode column worked out from
// the sensor statistics, its colours, tips and symbol pictures.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSqlQuery>
#include <QTest>

#include "platform/Clock.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "testsupport/Artifacts.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"

using namespace views;

namespace {

// Indices into the columns in the order grenzanalyse() adds them; inserting or moving a column
// there means changing this list too. The sensor status view has its own columns, so its test uses
// plain numbers instead.
enum Spalte {
    cDatum,
    cSym,
    cNummer,
    cTakt,
    cKan1A,
    cStromE,
    cAnzahl
};

ColumnDef spalte(const QString &field, const QString &caption, int width,
                 const QString &format = kFormatTextEvent, bool style = true) {
    // An empty field name makes the column unbound: no query field feeds it, and the engine has to
    // work out its text, as for the clock mode here and the consumption in view 11.
    ColumnDef c;
    c.dataField = field;
    c.caption = caption;
    c.width = width;
    c.numberFormat = format;
    c.fetchStyle = style;
    return c;
}

// View 16 over the rows of table Liste: date, symbol, point, clock mode
// (unbound), off potential and on current with their bands.
ViewDef grenzanalyse() {
    ViewDef v = viewFrame(16);
    v.gridModus = 5;
    v.addColumn(spalte("Datum", "Datum", 80, QStringLiteral("dd.MM.yy"), false), Role::Datum);
    ColumnDef sym = spalte("VL_ID", "Sym", 40);
    sym.fetchStyle = false;
    SetValueItems_TypSymbol(sym);
    v.addColumn(sym, Role::Sym);
    v.addColumn(spalte("Nummer", "Nr.", 50, QString(), false), Role::Nummer);
    v.addColumn(spalte(QString(), "Takt", 70), Role::Takt);
    v.addColumn(spalte("Kan1A", "Aus", 70, QStringLiteral("0.000")), Role::Kan1A);
    v.addColumn(spalte("StromE", "I ein", 80), Role::StromE);
    // The query fetches more than is displayed. The _Up and _Dn fields carry the bands against
    // which a reading is coloured. Ordering by ID makes model row n the fixture row with ID n + 1,
    // which the expectations rely on.
    v.sql.text = QStringLiteral(
        "SELECT ID, Datum, VL_ID, Typ, Nummer, Kan1A, Kan1A_Up, Kan1A_Dn, StromE, StromE_Up, "
        "StromE_Dn FROM Liste ORDER BY ID");
    return v;
}

// Each test starts from a new database with the limit analysis already loaded and the window
// exposed. Members are destroyed in reverse order of declaration, so the engine goes before the
// host widget and the database it was connected to; keep it last.
class CellViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // The locale, this date format and the fixed clock are process-wide. The old format is
        // kept here so that TearDown can put it back and later tests are not affected.
        altesFormat = Programm.sDateFormat;
        Programm.sDateFormat = QStringLiteral("dd/MM/yy");
        platform::setFixedNow(QDateTime(QDate(2006, 12, 14), QTime(10, 0)));
        ASSERT_TRUE(db.ok());
        exec("CREATE TABLE Liste (ID INTEGER PRIMARY KEY, Datum TEXT, VL_ID INTEGER, Typ TEXT, "
             "Nummer TEXT, Kan1A REAL, Kan1A_Up REAL, Kan1A_Dn REAL, StromE REAL, "
             "StromE_Up REAL, StromE_Dn REAL)");
        const qint32 s = db.addSensor(4711);
        sensor = s;
        // Mode 2 is expected as "Dauer" and mode 4 as "Offen". The extra 13:00 entry has mode 1,
        // which would read "Mess", so a lookup that ignored the time would show up in row 1.
        statistik(s, "2006-03-12 00:00:00", 2);
        statistik(s, "2006-12-03 00:00:00", 4);
        statistik(s, "2006-12-03 13:00:00", 1);  // not at midnight: not that day's row
        // Against the bands set in zeile(), -0.95 lies within -1.2 to -0.85, -0.70 lies above and
        // -1.50 below. For the current, 10 lies within 1 to 500, 600 above, and 0.0016 and 0.0004
        // below.
        zeile(1, "2006-03-12 00:00:00", s, "LA", "1", -0.95, 10);
        zeile(2, "2006-12-03 00:00:00", s, "P", "2", -0.70, 600);
        zeile(3, "2006-12-03 00:00:00", QVariant(), "P", "3", -1.50, 0.0016);
        zeile(4, "2006-12-04 00:00:00", s, "LA", "4", -1.00, 0.0004);
        // The connection and the grid must both be in place before apply(), which loads the rows
        // through the one and shows them in the other.
        engine.data().setConnection(db.db());
        host.resize(560, 220);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        engine.Grid_Init(&host);
        engine.apply(grenzanalyse());
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        Programm.sDateFormat = altesFormat;
        platform::setFixedNow(QDateTime());
    }
    void exec(const QString &sql, const QVariantList &binds = {}) {
        QSqlQuery q(db.db());
        // A fatal assertion leaves only the function it stands in, so after a failed statement the
        // test is marked as failed but the caller carries on.
        ASSERT_TRUE(SqlAusfuehren(q, sql, binds)) << sql.toStdString();
    }
    void statistik(qint32 s, const char *datum, int modus) {
        exec("INSERT INTO SensorStat (Sensor_ID, Datum, TaktModus) VALUES (?, ?, ?)",
             {s, QString::fromLatin1(datum), modus});
    }
    // The sensor id is a QVariant so that a row can be stored with NULL, that is, without a
    // sensor.
    void zeile(int id, const char *datum, const QVariant &vl, const char *typ, const char *nr,
               double kan1a, double strom) {
        // The bands are the same for every row. Each _Up field takes the numerically smaller limit
        // (-1.2 and 1), each _Dn field the larger (-0.85 and 500).
        exec("INSERT INTO Liste VALUES (?, ?, ?, ?, ?, ?, -1.2, -0.85, ?, 1, 500)",
             {id, QString::fromLatin1(datum), vl, QString::fromLatin1(typ), QString::fromLatin1(nr),
              kan1a, strom});
    }
    QVariant data(int row, int col, int role) {
        return engine.model().data(engine.model().index(row, col), role);
    }

    QString altesFormat;
    qint32 sensor = 0;
    testsupport::ScopedSelection akt;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    FixtureDb db;
    testsupport::BareGridHost host;
    TableEngine engine;
};

TEST_F(CellViewTest, TextsColoursPicturesAndTipsOfTheShownTable) {
    ASSERT_EQ(engine.model().dataRows(), 4);
    const QColor orange(255, 192, 0), rot(255, 128, 128), gelb(255, 255, 96);
    struct Fall {
        int row, col;
        // Compared exactly, trailing blanks included. The current changes unit and precision with
        // its size: 600 reads "0.60 A", 10 reads "10.00 ", 0.0016 reads "0.002 " and 0.0004 reads
        // "0.00 ".
        QString text;
        // An invalid variant stands for "no colour of its own": the cell must then have the
        // background of its row. Above the band is red, below it orange.
        QVariant bg;
        QString tip;
    } faelle[] = {
        // the row of 12 March shows that day's clock mode, not December's
        {0, cTakt, "Dauer", gelb, ""},
        {1, cTakt, "Offen", rot, ""},
        {2, cTakt, "", engine.model().rowColour(2), ""},
        {3, cTakt, "", engine.model().rowColour(3), ""},
        {0, cKan1A, "-0.950", QVariant(), "Potential in Volt"},
        {1, cKan1A, "-0.700", rot, "Potential in Volt"},
        {2, cKan1A, "-1.500", orange, "Potential in Volt"},
        {0, cStromE, "10.00 ", QVariant(), "Strom in mA"},
        {1, cStromE, "0.60 A", rot, "Strom in Ampere"},
        {2, cStromE, "0.002 ", orange, "Strom in mA"},
        {3, cStromE, "0.00 ", orange, "Strom in mA"},
    };
    for (const Fall &f : faelle) {
        const QString wo = QStringLiteral("row %1 col %2").arg(f.row).arg(f.col);
        EXPECT_EQ(data(f.row, f.col, Qt::DisplayRole).toString(), f.text) << wo.toStdString();
        if (f.bg.isValid())
            EXPECT_EQ(data(f.row, f.col, Qt::BackgroundRole).value<QColor>(), f.bg.value<QColor>())
                << wo.toStdString();
        else
            EXPECT_EQ(data(f.row, f.col, Qt::BackgroundRole).value<QColor>(),
                      engine.model().rowColour(f.row))
                << wo.toStdString();
        EXPECT_EQ(data(f.row, f.col, Qt::ToolTipRole).toString(), f.tip) << wo.toStdString();
    }
    // two days of one sensor: two statistics queries however often painted
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 4; ++r)
            data(r, cTakt, Qt::DisplayRole);
    // Three rows name a sensor, each with a different day: 12 March, 3 December and 4 December.
    // The last has no statistics, yet reading it repeatedly adds no query, so an empty result is
    // remembered as well.
    EXPECT_EQ(engine.taktAbfragen(), 3);
    // the symbol code drawn by the column's value list
    EXPECT_EQ(engine.model().displayText(0, cSym), QString());
    EXPECT_TRUE(data(0, cSym, Qt::DecorationRole).isValid());
    // A row without a sensor yields the number 0 as its raw clock mode, not a null value, while
    // its text stays empty.
    EXPECT_EQ(engine.model().rawValue(2, cTakt), QVariant(0));

    testsupport::FakeProgress progress;
    platform::setProgress(&progress);
    progress.show();
    // Tips are withheld while the progress display is showing and return once it is hidden.
    EXPECT_FALSE(data(1, cStromE, Qt::ToolTipRole).isValid());
    progress.hide();
    EXPECT_EQ(data(1, cStromE, Qt::ToolTipRole).toString(), QStringLiteral("Strom in Ampere"));
    // The progress object is local to this test, so the global pointer must be cleared before it
    // goes out of scope.
    platform::setProgress(nullptr);

    engine.form()->grid()->resizeColumnsToContents();
    EXPECT_FALSE(
        testsupport::saveWidgetPng(&host, QStringLiteral("views-engine-grenzanalyse")).isEmpty());
}

TEST_F(CellViewTest, NewRowsAskAgainForTheClockMode) {
    for (int r = 0; r < 4; ++r)
        data(r, cTakt, Qt::DisplayRole);
    EXPECT_EQ(engine.taktAbfragen(), 3);
    // Changes the table behind the model's back. The cell keeps "Dauer" from the remembered result
    // until refresh() discards it; only then does mode 3 appear as "Dauer NA".
    exec("UPDATE SensorStat SET TaktModus = 3 WHERE Datum = '2006-03-12 00:00:00'");
    EXPECT_EQ(data(0, cTakt, Qt::DisplayRole).toString(), QStringLiteral("Dauer"));
    ASSERT_TRUE(engine.refresh());
    EXPECT_EQ(data(0, cTakt, Qt::DisplayRole).toString(), QStringLiteral("Dauer NA"));
}

// View 11 over the statistics of one sensor: DCF counters and deviations,
// battery, consumption and clock mode with their colours and tips.
TEST_F(CellViewTest, SensorStatusShowsItsColours) {
    // Removes the entries made by SetUp, so that the view holds exactly the four rows below.
    exec("DELETE FROM SensorStat");
    struct {
        const char *datum;
        // The expected deviations fit (diffMax - 56) * 10 ms: 68 gives 120, 60 gives 40 and 97
        // gives 410, while 0 gives an empty cell. A dcfOk of 15 is shown as "> 14". In the row
        // with takt 130 the same two columns are labelled GPS.
        int dcfOk, diffMax, batterie, base, takt;
    } zeilen[] = {
        {"2006-12-01 00:00:00", 12, 68, 3600, 1000, 1},
        {"2006-12-02 00:00:00", 0, 60, 6000, 40000, 2},
        {"2006-12-03 00:00:00", 15, 97, 1000, 1000, 130},
        {"2006-12-04 00:00:00", 9, 0, 7000, 1000, 4},
    };
    for (const auto &z : zeilen)
        exec(
            "INSERT INTO SensorStat (Sensor_ID, Datum, DCF_OK, DCF_DiffMax, Batterie, "
            "PWR_Base, PWR_Funk, PWR_Mess, TaktModus) VALUES (?, ?, ?, ?, ?, ?, 100, 10, ?)",
            {sensor, QString::fromLatin1(z.datum), z.dcfOk, z.diffMax, z.batterie, z.base, z.takt});
    ViewDef v = viewFrame(11);
    v.gridModus = 3;
    v.addColumn(spalte("Datum", "Datum", 80, QStringLiteral("dd.MM.yy"), false), Role::Datum);
    v.addColumn(spalte("DCF_OK", "DCF\rOK", 60), Role::DCFOK);
    v.addColumn(spalte("DCF_DiffMax", "DCF\rmax", 90), Role::DCFDiffMax);
    v.addColumn(spalte("Batterie", "Batt.", 70), Role::Batterie);
    // Unbound, but calculated from the PWR fields, so the query has to select them although no
    // column shows them. With the other two fixed at 100 and 10, raising PWR_Base from 1000 to
    // 40000 takes the result from 465 to 13140.
    v.addColumn(spalte(QString(), "Verbr.\rmAh", 70, QString()), Role::Verbrauch);
    v.addColumn(spalte("TaktModus", "Takt", 80), Role::Takt);
    v.sql.text = QStringLiteral(
        "SELECT Datum, DCF_OK, DCF_DiffMax, Batterie, PWR_Base, PWR_Funk, PWR_Mess, TaktModus "
        "FROM SensorStat ORDER BY Datum");
    // Replaces the limit analysis that SetUp applied, on the same grid. Here the clock mode comes
    // straight from the query.
    engine.apply(v);
    ASSERT_EQ(engine.model().dataRows(), 4);
    const QColor rot(255, 128, 128), gelb(255, 255, 96);
    struct Fall {
        int row, col;
        QString text;
        // An invalid colour again means the background of the row. The deviation of 40 ms is red
        // because dcfOk is 0, whereas 120 ms with 12 successes stays plain.
        QColor bg;
        QString tip;
    } faelle[] = {
        {0, 1, "12 ", QColor(), "DCF-Wert"},
        {0, 2, "+ 120 ms ", QColor(), "DCF-Wert"},
        {0, 3, "3.60 V ", gelb, ""},
        {0, 4, "465 ", QColor(), ""},
        {0, 5, "Mess", QColor(), ""},
        {1, 1, "0 ", rot, "DCF-Wert"},
        {1, 2, "+ 40 ms ", rot, "DCF-Wert"},
        {1, 4, "13140 ", gelb, ""},
        {1, 5, "Dauer", gelb, ""},
        {2, 1, "> 14  G", QColor(), "GPS-Wert"},
        {2, 2, "+ 410 ms  G", rot, "GPS-Wert"},
        {2, 3, "11.73 V ", gelb, ""},
        {3, 2, "", rot, "DCF-Wert"},
        {3, 3, "7.00 V ", QColor(), ""},
        {3, 5, "Offen", rot, ""},
    };
    for (const Fall &f : faelle) {
        const std::string wo = QStringLiteral("row %1 col %2").arg(f.row).arg(f.col).toStdString();
        EXPECT_EQ(data(f.row, f.col, Qt::DisplayRole).toString(), f.text) << wo;
        const QColor bg = f.bg.isValid() ? f.bg : engine.model().rowColour(f.row);
        EXPECT_EQ(data(f.row, f.col, Qt::BackgroundRole).value<QColor>(), bg) << wo;
        EXPECT_EQ(data(f.row, f.col, Qt::ToolTipRole).toString(), f.tip) << wo;
    }
    // a deviation without DCF successes is hidden in its cell's colour
    EXPECT_EQ(data(1, 2, Qt::ForegroundRole).value<QColor>(), rot);
    engine.form()->grid()->resizeColumnsToContents();
    EXPECT_FALSE(
        testsupport::saveWidgetPng(&host, QStringLiteral("views-engine-sensorstatus")).isEmpty());
}

}  // namespace
