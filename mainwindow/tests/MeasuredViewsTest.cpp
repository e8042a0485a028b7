// The series view (7) with its loader, the point history (8) and the
// watchdog list (9) in the main window over a fixture site.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "AreaFixture.h"
#include "decoding/LKS.h"
#include "exchange/Bereichsexport.h"
#include "exchange/Bereichsimport.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ViewFlags.h"
#include "dialogs/Datumsfeld.h"
#include "sitedb/MainServices.h"
#include "testsupport/Artifacts.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/QueryPlan.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedZeitzone.h"
#include "testsupport/SqlEquivalence.h"
#include "views/engine/ViewTabs.h"

using views::GridControl;
using views::Role;

namespace {

// Two objects: A with points 1 and 2 in two series (point 1's values of
// both at the same time), remote values at 00:00:01 and 07:00 and point 3
// without values; B with one series.
struct SerienFixture : AreaFixture {
    // Keys of the inserted rows as the database gives them out, 0 until the constructor body has
    // run. Tests address points, objects and series through these keys, not through row numbers,
    // which change with each view.
    qint32 a = 0, b = 0, p1 = 0, p2 = 0, p3 = 0, s1 = 0, s2 = 0, sb = 0;
    // The keys in MP_MW of point 1's value in s1 and in s2. Both rows have the same point and the
    // same time, so a test can edit one and see by the other whether a write reached too far.
    qint32 wertS1 = 0, wertS2 = 0;

    // Inserts the whole site and calls start() last, once the rows are there. weiterePunkte adds
    // that many points to object A, each with a value in both series; 60 of them make the table
    // long enough to scroll.
    explicit SerienFixture(int weiterePunkte = 0) {
        const qint32 e = db.addBereich("Nord");
        a = db.addSchutzobjekt(e, "Leitung A");
        b = db.addSchutzobjekt(e, "Leitung B");
        p1 = db.addMesspunkt(a, "1", "P", 10);
        p2 = db.addMesspunkt(a, "2", "P", 20);
        p3 = db.addMesspunkt(a, "3", "P", 30);
        // With 60 further points the numbers run from "10" to "69" and the last argument from 100
        // to 159, above the 10, 20 and 30 of the three fixed points.
        for (int i = 0; i < weiterePunkte; ++i)
            db.addMesspunkt(a, QString::number(10 + i), "P", 100 + i);
        // January comes before March, so s2 is the newest series of object A and the one the view
        // opens with.
        s1 = reihe("2026-01-10 00:00:00", "Frühjahr");
        s2 = reihe("2026-03-10 00:00:00", "Herbst");
        // The value in s1 is dated in March like the one in s2, though its series is of January.
        // Point and time therefore do not tell the two rows apart, only the key or the series
        // does.
        wertS1 = messwert(p1, "2026-03-10 09:00:00", s1, -1.1);
        wertS2 = messwert(p1, "2026-03-10 09:00:00", s2, -1.2);
        messwert(p2, "2026-01-10 09:00:00", s1, -2.1);
        messwert(p2, "2026-03-10 09:00:00", s2, -2.2);
        qint32 n = 0;
        // The keys of the further points are worked out, not kept: p3 + 1 + i holds because they
        // were inserted straight after point 3 and as long as keys count up by one. Inserting
        // another point in between would attach the values to the wrong points.
        for (int i = 0; i < weiterePunkte; ++i, ++n)
            for (qint32 s : {s1, s2})
                messwert(p3 + 1 + i, "2026-03-10 09:00:00", s, -3.0 - i);
        // Both remote times are later than all series values above, so the 07:00 values, -0.81 and
        // -0.82, are the latest of their points. Point 3 is left out and stays without a value.
        for (qint32 p : {p1, p2}) {
            fern(p, "2026-06-29 00:00:01", p == p1 ? -0.91 : -0.92);
            fern(p, "2026-06-29 07:00:00", p == p1 ? -0.81 : -0.82);
        }
        // Inserted after the loops, so that object B's point does not disturb the consecutive keys
        // they count on.
        const qint32 pb = db.addMesspunkt(b, "B1");
        sb = reihe("2026-02-01 00:00:00", "Einzig");
        messwert(pb, "2026-02-01 09:00:00", sb, -4.0);
        start();
    }
    qint32 reihe(const QString &datum, const QString &titel) {
        return db.insert("Messreihen", {{"Datum", datum}, {"Titel", titel}});
    }
    // A value of type 1 that belongs to a series. Returns its key in MP_MW; only Kan1E is filled,
    // the other measured columns are left out of the insert.
    qint32 messwert(qint32 p, const QString &datum, qint32 reihe, double kan1E) {
        return db.insert("MP_MW", {{"MP_ID", p},
                                   {"Datum", datum},
                                   {"Messtyp", 1},
                                   {"MessreiheID", reihe},
                                   {"Kan1E", kan1E}});
    }
    // A value of type 2 without a MessreiheID: it belongs to no series and is found by its date
    // and time alone.
    qint32 fern(qint32 p, const QString &datum, double kan1E) {
        return db.insert("MP_MW",
                         {{"MP_ID", p}, {"Datum", datum}, {"Messtyp", 2}, {"Kan1E", kan1E}});
    }
    // Object A's newest series, or its latest values, in the table.
    void zeigeSerie() {
        // Both flags are set here and in zeigeLetzte(), since they are global and outlast a view:
        // one left over from an earlier step would choose another source for the table.
        viewFlags().bNurFernwerte = false;
        MainFlags.bLetzteMesswerte = false;
        zeigeMesswerte(a);
    }
    void zeigeLetzte() {
        viewFlags().bNurFernwerte = false;
        MainFlags.bLetzteMesswerte = true;
        zeigeMesswerte(a);
    }
    // The key of point `p`'s remote value at 07:00.
    QVariant fernUmSieben(qint32 p) {
        // Counts on one value of the point at this second, as the constructor leaves it. With a
        // second one at 07:00 the key returned would be a matter of chance.
        return wert("SELECT ID FROM MP_MW WHERE MP_ID = ? AND Datum = '2026-06-29 07:00:00'", {p});
    }
    // The row that shows the value `id`, -1 for none.
    int zeileVon(const QVariant &id) {
        // Searches the rows by the value's key. Call it again after each rebuild of the view,
        // because a row number found before need not hold afterwards.
        for (int r = 0; r < model().dataRows(); ++r)
            if (model().fieldValue(r, "MW_ID") == id)
                return r;
        return -1;
    }
    QComboBox *cbo() { return w.cboGrid(); }
    QComboBox *zeiten() { return w.findChild<QComboBox *>("cboGridTime"); }
    QCheckBox *fernBox() { return w.findChild<QCheckBox *>("chkGrid2"); }
    QWidget *control(const char *name) { return w.findChild<QWidget *>(name); }
    void zeigeMesswerte(qint32 objekt) { zeige(area.Grid_ShowMesswerte(objekt)); }
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user.
    // The signal is therefore sent by hand, after the index is set, so that a slot reading the box
    // finds the new entry.
    void waehle(QComboBox *box, int i) {
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The column is looked up by its role at each call, as the views of these tests differ in
    // their columns.
    int kan1E() { return state().role(Role::Kan1E); }
    QStringList werte() { return spalte(kan1E()); }
};

// Keeps the two global flags as they were and puts them back in the destructor, which also runs
// when an ASSERT leaves the test early. Declared before the fixture, it restores them only after
// the fixture is gone.
struct ScopedFlags {
    bool fern = viewFlags().bNurFernwerte;
    bool letzte = MainFlags.bLetzteMesswerte;
    ~ScopedFlags() {
        viewFlags().bNurFernwerte = fern;
        MainFlags.bLetzteMesswerte = letzte;
    }
};

// Walks one window through the sources of the series box: newest series, latest values, another
// object and back. The steps build on each other, because the choice of the latest values is held
// in a global flag and not with the object.
TEST(MeasuredValues, SeriesLatestValuesAndTheButtons) {
    ScopedFlags flags;
    SerienFixture f;
    viewFlags().bNurFernwerte = false;
    MainFlags.bLetzteMesswerte = false;
    f.zeigeMesswerte(f.a);
    EXPECT_EQ(f.state().GridTyp, 7);
    // The entry for the latest values plus one for each of the two series, the newest first: index
    // 1 is s2 and index 2 is s1.
    ASSERT_EQ(f.cbo()->count(), 3);
    EXPECT_EQ(f.cbo()->itemText(0), "(letzte Messwerte)");
    EXPECT_EQ(f.cbo()->currentIndex(), 1) << "the newest series";
    EXPECT_EQ(auswahl().MessreiheID, f.s2);
    EXPECT_TRUE(f.control("btnDelete")->isEnabled());
    EXPECT_TRUE(f.control("btnCombine")->isEnabled());
    EXPECT_EQ(f.model().columns(), 22);
    // Point 3 has no value in the series and so no row here, while the latest values below list it
    // with an empty one.
    EXPECT_EQ(f.werte(), (QStringList{"-1.20 ", "-2.20 "}));
    EXPECT_EQ(f.fernBox()->text(), "nur Vantrel");
    EXPECT_EQ(f.fernBox()->width(), 110);
    EXPECT_TRUE(f.w.findChild<QWidget *>("TabStrip1")->isEnabled());
    testsupport::saveWidgetPng(&f.w, "view7_series");

    // The latest values: the newest row of each point, an empty row for
    // point 3; chosen last, they come back when the object is shown again.
    f.waehle(f.cbo(), 0);
    EXPECT_TRUE(MainFlags.bLetzteMesswerte);
    // Point 1 has values of 10 March and two of 29 June; the one of 07:00 is the newest, hence
    // -0.81 and not -0.91 or -1.20.
    EXPECT_EQ(f.werte(), (QStringList{"-0.81 ", "-0.82 ", ""}));
    // The latest values are gathered from several sources and are no series, so there is none to
    // delete.
    EXPECT_FALSE(f.control("btnDelete")->isEnabled());
    f.zeigeMesswerte(f.b);
    // The latest values and object B's single series. The box lists the series of the object
    // shown, not those of the whole site.
    EXPECT_EQ(f.cbo()->count(), 2);
    EXPECT_EQ(f.cbo()->currentIndex(), 0);
    f.zeigeMesswerte(f.a);
    EXPECT_EQ(f.cbo()->currentIndex(), 0);
    EXPECT_EQ(f.werte().size(), 3);

    // Object B's one series: delete on, combine off.
    MainFlags.bLetzteMesswerte = false;
    f.zeigeMesswerte(f.b);
    // Back on a series, because the flag was cleared before the object was shown; with it still
    // set the box would stand on entry 0 as above.
    EXPECT_EQ(f.cbo()->currentIndex(), 1);
    EXPECT_TRUE(f.control("btnDelete")->isEnabled());
    EXPECT_FALSE(f.control("btnCombine")->isEnabled());
}

// With bNurFernwerte set, the table shows the values of one day and one time: the day comes from
// the date field, the time from the second box, which takes the place of the series box.
TEST(MeasuredValues, RemoteValuesOfADateAndTime) {
    ScopedFlags flags;
    SerienFixture f;
    viewFlags().bNurFernwerte = true;
    {
        auto *d = f.w.findChild<Datumsfeld *>("DTPicker");
        // The date goes in without a signal, so that setting it starts no load of its own. The
        // view is then built once, by zeigeMesswerte().
        const QSignalBlocker quiet(d);
        d->setDate(QDate(2026, 6, 29));
    }
    f.zeigeMesswerte(f.a);
    EXPECT_TRUE(f.fernBox()->isChecked());
    // One entry for each of the two times, not for each value: both points were read at the same
    // two times.
    ASSERT_EQ(f.zeiten()->count(), 2);
    EXPECT_EQ(f.zeiten()->itemText(0), "07:00");
    EXPECT_EQ(f.zeiten()->itemText(1), "00:00");
    EXPECT_EQ(f.werte(), (QStringList{"-0.81 ", "-0.82 "}));
    EXPECT_FALSE(f.cbo()->isVisibleTo(&f.w));
    testsupport::saveWidgetPng(&f.w, "view7_remote");
    // The entry reads 00:00 although the values are stored at 00:00:01. The query must ask for the
    // stored second, or the table would be empty.
    f.waehle(f.zeiten(), 1);
    EXPECT_EQ(f.werte(), (QStringList{"-0.91 ", "-0.92 "})) << "00:00 asks for 00:00:01";
    EXPECT_FALSE(MainFlags.bLetzteMesswerte);

    // A day picked in the calendar.
    emit f.w.findChild<Datumsfeld *>("DTPicker")->kalender()->clicked(QDate(2026, 6, 28));
    // No value is stored on 28 June, so the time list and the table must both become empty and not
    // keep what they held for the 29th.
    EXPECT_EQ(f.zeiten()->count(), 0);
    EXPECT_TRUE(f.werte().isEmpty());
}

// The times of the remote values of a day whose midnight the clock skips
// (Santiago on 08.09.2024), and of the day before it: each day's own.
TEST(MeasuredValues, RemoteValueTimesOfADayWhoseMidnightTheClockSkips) {
    // On that day the clock in Santiago goes from 00:00 straight to 01:00. Bounds of a day worked
    // out as local points in time would have no midnight to start from and could shift into a
    // neighbouring day.
    const testsupport::ScopedZeitzone tz("America/Santiago");
    ScopedFlags flags;
    SerienFixture f;
    f.fern(f.p1, "2024-09-07 09:00:00", -0.5);
    f.fern(f.p1, "2024-09-08 07:00:00", -0.6);
    // Not expected in either list: it would turn up in that of 8 September if the end of the
    // skipped day reached too far.
    f.fern(f.p1, "2024-09-09 08:00:00", -0.7);
    EXPECT_EQ(f.area.Messzeiten(f.a, QDate(2024, 9, 7)), QList<QTime>{QTime(9, 0)});
    EXPECT_EQ(f.area.Messzeiten(f.a, QDate(2024, 9, 8)), QList<QTime>{QTime(7, 0)});
}

// A measurement file exported from the remote values of a date and time
// carries that date and time in line 4 as the values are stored, century and
// seconds whole, in the file's own form whatever the short date and the time
// zone; read back, it proposes that date, under either short date form.
// Remote values of 1999, 2026, 2030 and 2100; a time with seconds is listed
// with them.
TEST(MeasuredValues, AFileOfRemoteValuesReadBackProposesTheirDate) {
    // Both short dates have a two-digit year, yet the proposal is expected with four, so 1999 and
    // 2100 cannot be taken for years of this century. One zone lies east and one west of UTC: a
    // detour over UTC would move midnight in Berlin to the day before and 23:59:59 in New York to
    // the day after.
    const struct {
        QLocale locale;
        const char *datumsformat;
        const char *zone;
        const char *vorschlag;  // the proposal's day, month and year as %1, %2, %3
    } formen[] = {
        {testsupport::ScopedLocale::deutsch(), "dd.MM.yy", "Europe/Berlin", "%1.%2.%3"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yy", "America/New_York",
         "%1/%2/%3"},
    };
    // The cases cover the edges of a day and of a century. The time is given by its place in the
    // list because the text in the list does not always tell the stored second.
    const struct {
        QDate tag;
        int zeit;  // in the day's time list, latest first
        // The text in the time box and the file's fourth line without its line end. They differ in
        // detail: 00:00:01 is listed as 00:00 but written with its second, and an exact midnight
        // is written as the bare date.
        const char *liste, *zeile4;
    } faelle[] = {
        {{2026, 6, 29}, 0, "07:00", "29.06.2026 07:00:00"},
        {{2026, 6, 29}, 1, "00:00", "29.06.2026 00:00:01"},
        {{1999, 12, 31}, 0, "23:59:59", "31.12.1999 23:59:59"},
        {{2030, 1, 2}, 0, "07:00", "02.01.2030 07:00:00"},
        {{2100, 2, 28}, 0, "00:00", "28.02.2100"},
    };
    // Takes the global short date on construction and puts it back at the end of the test, also
    // after a failed ASSERT inside the loops.
    struct ScopedDatumsformat {
        QString alt = Programm.sDateFormat;
        ~ScopedDatumsformat() { Programm.sDateFormat = alt; }
    } datumsformat;
    for (const auto &form : formen) {
        SCOPED_TRACE(form.datumsformat);
        // Locale, zone and short date are in place before the fixture builds its window. As the
        // later declared objects are destroyed first, the window is also gone before the locale
        // and the zone are put back.
        const testsupport::ScopedLocale sprache(form.locale);
        const testsupport::ScopedZeitzone zone(form.zone);
        Programm.sDateFormat = QLatin1String(form.datumsformat);
        ScopedFlags flags;
        SerienFixture f;
        f.w.resize(1024, 768);
        // The last second of a century's year, an ordinary morning and an exact midnight, each on
        // a day of its own, so each of these days has a single entry in its time list.
        f.fern(f.p1, "1999-12-31 23:59:59", -0.71);
        f.fern(f.p1, "2030-01-02 07:00:00", -0.72);
        f.fern(f.p1, "2100-02-28 00:00:00", -0.73);
        QTemporaryDir ordner;
        const QString datei = ordner.filePath("A.OVD");
        viewFlags().bNurFernwerte = true;
        // The object is chosen through its tree node, as export and import are started from the
        // menu and work on what is selected. The node's key is "SO" followed by the object's key.
        QTreeWidgetItem *objekt = f.node(QString("SO%1").arg(f.a));
        ASSERT_TRUE(objekt);
        // No mouse event is sent, so the node is made current and the window's click handler is
        // called directly.
        f.tree().setCurrentItem(objekt);
        f.w.TreeView1_NodeClick(objekt);
        for (const auto &fall : faelle) {
            SCOPED_TRACE(fall.zeile4);
            // The measured values' tab (the import goes back to the object's
            // first one), then the day and the time.
            views::ViewTabs *t = f.w.tabs();
            // Tabs are counted from 1. The tab is found by its caption, so its place among the
            // others does not matter.
            for (int i = 1; i <= t->tabCount(); ++i)
                if (t->caption(i) == "MESS")
                    t->select(i);
            ASSERT_EQ(f.state().GridTyp, 7);
            emit f.w.findChild<Datumsfeld *>("DTPicker")->kalender()->clicked(fall.tag);
            // Guards the index used next: a day with too few times stops the test here and not
            // with a wrong entry further down.
            ASSERT_GT(f.zeiten()->count(), fall.zeit);
            EXPECT_EQ(f.zeiten()->itemText(fall.zeit), fall.liste);
            f.waehle(f.zeiten(), fall.zeit);
            ASSERT_TRUE(f.fernBox()->isChecked());
            EXPECT_FALSE(f.werte().isEmpty()) << "the values of that second are shown";
            if (fall.tag.year() == 1999 && form.locale == testsupport::ScopedLocale::deutsch())
                testsupport::saveWidgetPng(&f.w, "view7_remote_seconds");
            // The answer has to be in place before the menu item is called, because the export
            // asks for the file name while the call runs. The same file is written anew in each
            // case.
            f.ui.clear();
            f.ui.answerText(datei);
            f.w.dispatcher().barMain_ToolClick("tlExport");
            QFile geschrieben(datei);
            ASSERT_TRUE(geschrieben.open(QIODevice::ReadOnly));
            // Lines in the file end in CR LF. Splitting at the line feed leaves the carriage
            // return on each piece, which is why the expected fourth line, at index 3, has one
            // appended.
            const QList<QByteArray> zeilen = geschrieben.readAll().split('\n');
            ASSERT_GT(zeilen.size(), 4);
            EXPECT_EQ(zeilen.at(3), QByteArray(fall.zeile4) + '\r');

            // Cleared between export and import, so that the search below meets a question of the
            // import and not one recorded earlier.
            f.ui.clear();
            f.ui.answerText(datei);  // the file; the date question is cancelled
            f.w.dispatcher().barMain_ToolClick("tlImport");
            const auto frage = std::find_if(f.ui.calls.begin(), f.ui.calls.end(), [](const auto &c) {
                return c.kind == testsupport::UiCall::InputBox;
            });
            // Without this check a missing date question would dereference the end of the list.
            ASSERT_NE(frage, f.ui.calls.end());
            // Day and month are padded to two digits, the year is taken whole: 2 January 2030
            // gives 02.01.2030 in the first form and 02/01/2030 in the second.
            EXPECT_EQ(frage->arg, QString::fromLatin1(form.vorschlag)
                                      .arg(fall.tag.day(), 2, 10, QLatin1Char('0'))
                                      .arg(fall.tag.month(), 2, 10, QLatin1Char('0'))
                                      .arg(fall.tag.year()));
        }
    }
}

// A point whose off potential of -0.847 V misses the object's criterion of
// -850 mV is marked in the series table of the office that has it, and,
// after the area went out in an area file written under German settings
// and came into another area under US ones, in that area's table too.
TEST(MeasuredValues, AnAreaFileKeepsACriterionViolationMarked) {
    // Shows the same table in the sending and in the receiving area and compares the colour of the
    // one cell. In between, the criterion and the value both have to survive the way through the
    // file.
    ScopedFlags flags;
    SerienFixture f;
    f.w.resize(1024, 768);
    QSqlQuery q(f.db.db());
    // The criterion is stored in millivolts without a sign, the potential in volts with one:
    // -0.847 V is -847 mV, 3 mV short of -850 mV.
    ASSERT_TRUE(q.exec(QString("UPDATE Schutzobjekte SET Skrit = 850 WHERE ID = %1").arg(f.a)));
    ASSERT_TRUE(q.exec(QString("UPDATE MP_MW SET Kan1A = -0.847 WHERE ID = %1").arg(f.wertS2)));
    // Shows the object's newest series and tells whether the cell holding -0.847 has the alarm
    // colour. The row is found by its value, since the imported copy has a key of its own; no
    // other value of the fixture has a Kan1A. A row that is not found is reported as a failure of
    // its own, apart from a cell without the mark.
    const auto markiert = [&f](qint32 objekt) {
        viewFlags().bNurFernwerte = false;
        MainFlags.bLetzteMesswerte = false;
        f.zeigeMesswerte(objekt);  // its newest series
        const int kan1A = f.state().role(Role::Kan1A);
        for (int r = 0; r < f.model().dataRows(); ++r)
            if (f.model().fieldValue(r, "Kan1A").toDouble() == -0.847) {
                const QVariant farbe = f.model().data(f.model().index(r, kan1A), Qt::BackgroundRole);
                return farbe.value<QColor>() == f.state().Farbe_Alarm;
            }
        ADD_FAILURE() << "no row of -0.847 V";
        return false;
    };
    EXPECT_TRUE(markiert(f.a)) << "in the sending office";

    QTemporaryDir ordner;
    const QString datei = ordner.filePath("Nord.cvd");
    exchange::Bereichsexportoptionen alles;
    // The period takes in both series and the remote values of June; the violating value is of 10
    // March 2026.
    alles.von = QDate(2026, 1, 1);
    alles.bis = QDate(2026, 12, 31);
    alles.messreihen = true;
    {
        // Writing and reading run under opposite settings, each in a block of its own so that the
        // first ends before the second begins. A number written as -0,847 would not be read as the
        // same value where the comma separates thousands.
        const testsupport::ScopedGebietsschema de("de_DE.UTF-8");
        ASSERT_TRUE(exchange::Schreibe_BereichExport(
            f.wert("SELECT E_ID FROM Schutzobjekte WHERE ID = ?", {f.a}).toInt(), datei, alles));
    }
    const qint32 sued = f.db.addBereich("Süd");
    {
        const testsupport::ScopedGebietsschema us("en_US.UTF-8");
        exchange::Import_Bereichsdatei(sued, datei);
    }
    // The import gives the object a new key, so it is looked up by the receiving area and its
    // name; the name alone would also match the original in the other area.
    const QVariant neu =
        f.wert("SELECT ID FROM Schutzobjekte WHERE E_ID = ? AND Name = 'Leitung A'", {sued});
    ASSERT_TRUE(neu.isValid());
    // The criterion arrives in the unit it was stored in. Scaled by a thousand on the way, it
    // would turn the marking on or off for the wrong values.
    EXPECT_EQ(f.wert("SELECT Skrit FROM Schutzobjekte WHERE ID = ?", {neu}).toDouble(), 850.0);
    const testsupport::ScopedGebietsschema de("de_DE.UTF-8");
    EXPECT_TRUE(markiert(neu.toInt())) << "in the receiving office";
    testsupport::saveWidgetPng(&f.w, "view7_criterion_after_area_file");
}

// Two promises in one window: changing the series leaves the table where the user was, and an edit
// reaches the one record shown, not its twin of the same point and time.
TEST(MeasuredValues, SwitchingSeriesKeepsThePositionAndEditsWriteOneRow) {
    ScopedFlags flags;
    SerienFixture f(60);
    viewFlags().bNurFernwerte = false;
    MainFlags.bLetzteMesswerte = false;
    f.zeigeMesswerte(f.a);
    // Points 1 and 2 and the 60 further ones have values in the series, which makes 62 rows,
    // enough for first visible row 20 and current row 25.
    ASSERT_GT(f.model().dataRows(), 40);
    f.grid()->setFirstVisibleRow(20);
    f.grid()->setCurrentIndex(f.model().index(25, f.kan1E()));
    // Both series hold values of the same points, so row 25 means the same point before and after
    // the switch and the position can be kept.
    f.waehle(f.cbo(), 2);
    EXPECT_EQ(auswahl().MessreiheID, f.s1);
    EXPECT_EQ(f.grid()->firstVisibleRow(), 20);
    EXPECT_EQ(f.grid()->currentIndex().row(), 25);

    f.waehle(f.cbo(), 1);
    int zeile = 0;
    // Looks for the row by the value's key. If the loop runs off the end, the check below stops
    // the test before anything is typed.
    while (zeile < f.model().dataRows() && f.model().fieldValue(zeile, "MW_ID") != f.wertS2)
        ++zeile;
    ASSERT_LT(zeile, f.model().dataRows());
    f.tippe(zeile, f.kan1E(), "-0.5");
    EXPECT_DOUBLE_EQ(f.wert("SELECT Kan1E FROM MP_MW WHERE ID = ?", {f.wertS2}).toDouble(), -0.5);
    // The twin in the January series keeps -1.1. An update that found its record by point and time
    // would have changed this one as well.
    EXPECT_DOUBLE_EQ(f.wert("SELECT Kan1E FROM MP_MW WHERE ID = ?", {f.wertS1}).toDouble(), -1.1);
}

// Runs the views' queries against their plain forms and compares the rows. The builders' own
// column lists are replaced by a common one, so the comparison rests on joins and conditions
// alone.
TEST(MeasuredValues, RewrittenJoinsGiveTheSameRows) {
    SerienFixture f;
    // Two values of point 2 at its latest time.
    f.fern(f.p2, "2026-06-29 07:00:00", -0.7);
    const QString felder = QStringLiteral(
        "SELECT [AB MP_MW Last].Nummer, MP_DFU.VL_ID, [AB MP_MW Last].ID, MP_MW.Datum, "
        "MP_MW.Kan1E, MP_MW.ID ");
    const QString literal =
        felder + "FROM (MP_MW RIGHT JOIN [AB MP_MW Last] ON (MP_MW.Datum = [AB MP_MW Last].Datum) "
                 "AND (MP_MW.MP_ID = [AB MP_MW Last].ID)) LEFT JOIN MP_DFU ON "
                 "[AB MP_MW Last].ID = MP_DFU.MP_ID WHERE ((([AB MP_MW Last].SO_ID) = :SO_ID)) "
                 "ORDER BY [AB MP_MW Last].ID, MP_MW.ID";
    // Keeps the builder's text from its first "FROM " on and puts the common columns before it and
    // an order behind it. This works as long as the text brings no ORDER BY of its own and ends so
    // that the clause can follow directly.
    const QString text = views::AreaBuilders::letzteMesswerte(f.a).text;
    const QString neu =
        felder + text.mid(text.indexOf("FROM ")) + "ORDER BY [AB MP_MW Last].ID, MP_MW.ID";
    EXPECT_TRUE(
        testsupport::sameRows(f.db.db(), literal, neu, {views::BoundValue::fixed("SO_ID", f.a)}));
    // A series: the values of the series first, as the point join with the
    // condition on the series makes it.
    const QString reihe = QStringLiteral(
        "SELECT Messpunkte.Nummer, MP_MW.Datum, MP_MW.Kan1E, MP_MW.ID FROM Messpunkte "
        "LEFT JOIN MP_MW ON Messpunkte.ID = MP_MW.MP_ID WHERE (((Messpunkte.SO_ID)= :SO_ID) "
        "AND ((MP_MW.MessreiheID) = :MessreiheID)) ORDER BY MP_MW.ID");
    // The builder takes the object from the selection and the series as an argument; both must
    // match the values bound below, or the two queries would be compared over different data.
    Selection sel;
    sel.SObjektID = f.a;
    const QString serie = f.area.Grid_LoadMessreihe(f.s1, sel).text;
    const QString serieNeu =
        QStringLiteral("SELECT Messpunkte.Nummer, MP_MW.Datum, MP_MW.Kan1E, MP_MW.ID ") +
        serie.mid(serie.indexOf("FROM ")) + "ORDER BY MP_MW.ID";
    // In the plain form the LEFT JOIN first gives point 3 an empty row, but its MessreiheID is
    // null and fails the condition. Starting from the values of the series therefore gives the
    // same rows.
    EXPECT_TRUE(testsupport::sameRows(
        f.db.db(), reihe, serieNeu,
        {views::BoundValue::fixed("SO_ID", f.a), views::BoundValue::fixed("MessreiheID", f.s1)}));
    std::vector<QString> zeilen;
    ASSERT_TRUE(
        testsupport::readRows(f.db.db(), views::AreaBuilders::letzteMesswerte(f.a), zeilen));
    // One row for point 1, two for point 2, whose latest time now has two values, and an empty one
    // for point 3: 1 + 2 + 1 = 4.
    EXPECT_EQ(zeilen.size(), 4u);
}

// A timer of 0 ms fires at the next pass of the event loop. If building the view or loading a
// series let events run, it would fire in the middle, with the view half done.
TEST(MeasuredValues, NoWindowEventRunsInsideABuildOrLoad) {
    ScopedFlags flags;
    SerienFixture f;
    viewFlags().bNurFernwerte = false;
    bool gefeuert = false;
    int typBeimFeuern = -1;
    QTimer::singleShot(0, [&] {
        gefeuert = true;
        typBeimFeuern = f.state().GridTyp;
    });
    f.zeigeMesswerte(f.a);
    f.waehle(f.cbo(), 2);
    // Checked before events are let through: up to here no pass of the event loop may have taken
    // place.
    EXPECT_FALSE(gefeuert);
    // Lets the timer fire now. That must happen inside the test, because its function refers to
    // local variables.
    QCoreApplication::processEvents();
    EXPECT_TRUE(gefeuert);
    EXPECT_EQ(typBeimFeuern, 7);
}

// The view is painted once its values are there: never the point list it
// starts from, whichever entry the series box chooses for it.
TEST(MeasuredValues, TheFirstScreenPaintedHoldsTheValues) {
    for (const bool letzte : {true, false}) {
        SCOPED_TRACE(letzte ? "latest values" : "the newest series");
        ScopedFlags flags;
        SerienFixture f;
        // Starts from a different view and lets its paints finish first, so that the list below
        // records only paints from the switch on.
        f.zeige(f.area.Grid_ShowMaskendaten(f.a));
        QApplication::processEvents();
        viewFlags().bNurFernwerte = false;
        MainFlags.bLetzteMesswerte = letzte;
        // What each paint of the table showed: its rows' fields.
        QList<QStringList> gemalt;
        // Watches the events of the table and notes each paint. Returning false passes the event
        // on, so the table still paints itself.
        struct Maler : QObject {
            std::function<void()> f;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Paint)
                    f();
                return false;
            }
        } maler;
        // Records the field names of the data at the moment of the paint. MW_ID belongs to the
        // values, so a paint without it was made from the point list.
        maler.f = [&] { gemalt << f.w.engine().data().fieldNames(); };
        // The filter sits on the viewport, as a scroll area's contents are painted there and not
        // on the widget itself.
        f.grid()->viewport()->installEventFilter(&maler);
        f.zeigeMesswerte(f.a);
        QApplication::processEvents();
        f.grid()->viewport()->removeEventFilter(&maler);
        // Without a single recorded paint the loop below would pass without having checked
        // anything.
        ASSERT_FALSE(gemalt.isEmpty());
        for (const QStringList &felder : gemalt)
            EXPECT_TRUE(felder.contains("MW_ID")) << felder.join(", ").toStdString();
        // Three rows with the latest values, where point 3 has an empty one, and two in the
        // series.
        EXPECT_EQ(f.werte().size(), letzte ? 3 : 2);
    }
}

// The open series list shows each entry whole, however narrow its box.
TEST(MeasuredValues, TheOpenSeriesListShowsEveryEntryWhole) {
    ScopedFlags flags;
    SerienFixture f;
    viewFlags().bNurFernwerte = false;
    MainFlags.bLetzteMesswerte = false;
    const qint32 c = f.db.addSchutzobjekt(f.db.addBereich("Süd"), "Leitung C");
    const qint32 p = f.db.addMesspunkt(c, "001", "P", 10);
    // A title far longer than the box is wide, in an object of its own so that the list has just
    // this series beside the latest values.
    const qint32 reihe = f.reihe("2026-07-10 00:00:00",
                                 "Kontrollmessung 07/2026 nach Umbau der Schutzanlage Hirschtal");
    f.messwert(p, "2026-07-10 09:00:00", reihe, -1.07);
    f.zeigeMesswerte(c);
    ASSERT_EQ(f.cbo()->count(), 2);
    const QString lang = f.cbo()->itemText(1);
    // The entry itself must hold the full title; otherwise the width measured below would be that
    // of a shortened text.
    EXPECT_TRUE(lang.endsWith("Hirschtal")) << lang.toStdString();
    f.cbo()->showPopup();
    QAbstractItemView *liste = f.cbo()->view();
    ASSERT_TRUE(liste->isVisible());
    const QFontMetrics fm(liste->font());
    // Measured in the list's own font. The width has to be greater than the text, not equal, as an
    // entry also needs some room at its sides.
    EXPECT_GT(liste->viewport()->width(), fm.horizontalAdvance(lang));
    testsupport::saveWidgetPng(liste->window(), "view7_series_list_open");
    // Closes the popup, a window of its own, before the fixture takes the main window down.
    f.cbo()->hidePopup();
}

// A value changed by hand keeps its quality mark: the bit is stored with
// the value, although no column of the view shows QM, and the cell is
// yellow again when the view is shown anew; the point history shows it too
// and a comment written there leaves it.
TEST(QualityMark, AValueChangedByHandKeepsItsMarkInEveryView) {
    // Types a value in each of three sources, checks the number and the bits stored, then builds
    // the view again and looks at the cell's colour. Only the rebuilt view proves that the mark
    // comes from the record and not from the edit still in memory.
    ScopedFlags flags;
    testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    SerienFixture f;
    // This value starts with bit 1 already set, so the first case can show that an edit adds its
    // bit and does not replace what is there.
    f.exec("UPDATE MP_MW SET Kan1A = -1.07, QM = '1' WHERE ID = ?", {f.wertS2});
    const QVariant fernP1 = f.fernUmSieben(f.p1);
    const QVariant fernP2 = f.fernUmSieben(f.p2);
    auto serie = [&] { f.zeigeSerie(); };
    auto letzte = [&] { f.zeigeLetzte(); };
    // Sets the day without a signal, so that the view is loaded once, by the call at the end. The
    // time box then stands on its first entry, 07:00, where the value looked up for point 2 lies.
    auto fern = [&] {
        viewFlags().bNurFernwerte = true;
        {
            auto *d = f.w.findChild<Datumsfeld *>("DTPicker");
            const QSignalBlocker quiet(d);
            d->setDate(QDate(2026, 6, 29));
        }
        f.zeigeMesswerte(f.a);
    };
    // Each edited column has its own bit: 1 for Kan1E, 2 for Kan1A and 32 for StromE. The first
    // case ends at 1 | 2 = 3. Currents are stored in mA, so "2A" becomes 2000.
    const struct {
        const char *quelle;
        std::function<void()> zeige;
        QVariant wertId;
        Role spalte;
        const char *eingabe;
        double gespeichert;
        int qm;
    } faelle[] = {
        {"series, Pot. Aus of a value already marked", serie, f.wertS2, Role::Kan1A, "-1,08",
         -1.08, 1 | 2},
        {"latest values, Pot. Ein of a value without mark", letzte, fernP1, Role::Kan1E, "-1,234",
         -1.234, 1},
        {"remote values, Strom Ein in A", fern, fernP2, Role::StromE, "2A", 2000, 32},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.quelle);
        fall.zeige();
        // The row is looked up after each build, since the three sources list the values in
        // different rows.
        const int zeile = f.zeileVon(fall.wertId);
        ASSERT_GE(zeile, 0);
        const int col = f.state().role(fall.spalte);
        f.tippe(zeile, col, QString::fromUtf8(fall.eingabe));
        // Leaving the row is what makes sure it is written. The target must be another row: row 0,
        // or row 1 if the edit was in row 0.
        f.grid()->setCurrentIndex(f.model().index(zeile == 0 ? 1 : 0, col));
        EXPECT_FALSE(f.model().isDirty());
        // The database column is taken from the view's own column definition, so the check reads
        // the field the edit was meant for.
        const QString feld = f.model().column(col).dataField;
        EXPECT_DOUBLE_EQ(
            f.wert("SELECT " + feld + " FROM MP_MW WHERE ID = ?", {fall.wertId}).toDouble(),
            fall.gespeichert);
        EXPECT_EQ(f.wert("SELECT QM FROM MP_MW WHERE ID = ?", {fall.wertId}).toInt(), fall.qm);

        fall.zeige();
        const int neu = f.zeileVon(fall.wertId);
        ASSERT_GE(neu, 0);
        EXPECT_EQ(f.model().data(f.model().index(neu, col), Qt::BackgroundRole).value<QColor>(),
                  f.state().Farbe_Gelb);
    }
    testsupport::saveWidgetPng(&f.w, "view7_qm_mark");

    // The history of point 1: the marks of both values, and a comment
    // written there keeps them.
    f.zeige(f.area.Grid_ShowMPHistorie(f.p1));
    const int kan1A = f.state().role(Role::Kan1A);
    const int kan1E = f.state().role(Role::Kan1E);
    ASSERT_GE(f.zeileVon(f.wertS2), 0);
    EXPECT_EQ(f.model().data(f.model().index(f.zeileVon(f.wertS2), kan1A), Qt::BackgroundRole)
                  .value<QColor>(),
              f.state().Farbe_Gelb);
    EXPECT_EQ(f.model().data(f.model().index(f.zeileVon(fernP1), kan1E), Qt::BackgroundRole)
                  .value<QColor>(),
              f.state().Farbe_Gelb);
    // The comment column is found by its field; the potentials above are found by their role.
    int kommentar = -1;
    for (int c = 0; c < f.model().columns(); ++c)
        if (f.model().column(c).dataField == "Kommentar")
            kommentar = c;
    f.tippe(f.zeileVon(f.wertS2), kommentar, QStringLiteral("nachgemessen"));
    // Row 0 is the newest value, the remote one of 07:00, and so a different row from the one
    // commented, which leaves that row and writes it.
    f.grid()->setCurrentIndex(f.model().index(0, kommentar == 0 ? 1 : 0));
    EXPECT_EQ(f.wert("SELECT Kommentar FROM MP_MW WHERE ID = ?", {f.wertS2}).toString(),
              "nachgemessen");
    // Still 3, the bits for Kan1E and Kan1A from before: writing the comment must not put back an
    // empty or older QM.
    EXPECT_EQ(f.wert("SELECT QM FROM MP_MW WHERE ID = ?", {f.wertS2}).toInt(), 3);
    testsupport::saveWidgetPng(&f.w, "view8_qm_mark");
}

// The differences are worked out by the view's query (StromE - StromA,
// MikE - MikA). A value typed into a row changes its difference at once, as
// the view shown anew gives it: point 1 has Strom Ein 5.25 mA, Strom Aus
// 30 mA, Mikro Ein 100 and Mikro Aus 40 in every value.
TEST(MeasuredValues, AnEditedValueShowsTheDifferenceTheRebuiltViewShows) {
    // Types a value, reads the difference beside it as text and as painted, then has the view
    // built again and compares both. The edited row and the query must come to the same result,
    // down to the pixels.
    ScopedFlags flags;
    testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    SerienFixture f;
    f.exec("UPDATE MP_MW SET StromE = 5.25, StromA = 30, MikE = 100, MikA = 40 WHERE MP_ID = ?",
           {f.p1});
    const QVariant fernP1 = f.fernUmSieben(f.p1);
    auto serie = [&] { f.zeigeSerie(); };
    auto letzte = [&] { f.zeigeLetzte(); };
    // The input goes into spalte, the result is read from differenz. In the second case Strom Ein
    // is only 5.25 mA, yet the size of the difference, 994.75 mA, is enough to show it in A. In
    // the third both stay small and the text has no unit.
    const struct {
        const char *fall;
        std::function<void()> zeige;
        QVariant wertId;
        Role spalte;
        const char *eingabe;
        Role differenz;
        // Worked out by hand: the difference in mA, shown in A once it or
        // Strom Ein reaches 499.99 mA (two decimals); the micro-volt
        // difference as a whole number.
        const char *erwartet;
    } faelle[] = {
        // 2000 - 30 = 1970 mA.
        {"series, Strom Ein typed in A", serie, f.wertS2, Role::StromE, "2A", Role::StromD,
         "1,97 A"},
        // 5.25 - 1000 = -994.75 mA.
        {"latest values, Strom Aus typed in A", letzte, fernP1, Role::StromA, "1A", Role::StromD,
         "-0,99 A"},
        // 5.25 - 0.4 = 4.85 mA.
        {"series, Strom Aus typed in mA", serie, f.wertS2, Role::StromA, "0,4", Role::StromD,
         "4,85 "},
        // 250 - 40 = 210.
        {"series, Mikro Ein", serie, f.wertS2, Role::MikE, "250", Role::MikD, "210 "},
        // 100 - (-60) = 160.
        {"latest values, Mikro Aus", letzte, fernP1, Role::MikA, "-60", Role::MikD, "160 "},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.fall);
        // Puts the starting values back, because several cases edit the same record. Without this
        // the third case would start from a Strom Ein of 2000 and give 1999.6 mA where 4.85 mA is
        // expected.
        f.exec("UPDATE MP_MW SET StromE = 5.25, StromA = 30, MikE = 100, MikA = 40 "
               "WHERE MP_ID = ?",
               {f.p1});
        fall.zeige();
        int zeile = f.zeileVon(fall.wertId);
        ASSERT_GE(zeile, 0);
        const int col = f.state().role(fall.spalte);
        const int diff = f.state().role(fall.differenz);
        ASSERT_GE(diff, 0);
        f.tippe(zeile, col, QString::fromUtf8(fall.eingabe));
        // The record has to be written before the view is built again below, or the rebuild would
        // read the old numbers.
        ASSERT_FALSE(f.model().isDirty()) << "the row is written";
        ASSERT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join("|").toStdString();
        // The current cell (moved on by Enter) away from the difference,
        // here and in the view shown anew.
        const int nummer = f.state().role(Role::Nummer);
        // Brings the cell into sight and returns its picture. The rectangle is asked for after
        // scrolling and after the events, since it is given in the viewport's coordinates and
        // changes with the position.
        auto gemalt = [&](const QModelIndex &zelle) {
            f.grid()->scrollTo(zelle);
            QApplication::processEvents();
            const QRect r = f.grid()->visualRect(zelle);
            EXPECT_TRUE(f.grid()->viewport()->rect().contains(r)) << "the cell is in sight";
            return f.grid()->viewport()->grab(r).toImage();
        };
        f.grid()->setCurrentIndex(f.model().index(zeile, nummer));
        const QModelIndex zelle = f.model().index(zeile, diff);
        const std::string gezeigt = f.model().data(zelle, Qt::DisplayRole).toString().toStdString();
        // The picture is taken before the view is built again, as the rebuild replaces what is on
        // the screen.
        const QImage bild = gemalt(zelle);
        EXPECT_EQ(gezeigt, fall.erwartet);

        fall.zeige();
        // The row is looked up once more, while the column numbers are kept: it is the same kind
        // of view, so they still hold.
        zeile = f.zeileVon(fall.wertId);
        ASSERT_GE(zeile, 0);
        f.grid()->setCurrentIndex(f.model().index(zeile, nummer));
        const QModelIndex neu = f.model().index(zeile, diff);
        EXPECT_EQ(f.model().data(neu, Qt::DisplayRole).toString().toStdString(), gezeigt)
            << "the view shown anew";
        // The picture also catches what the text does not show, such as another colour or
        // alignment.
        EXPECT_TRUE(gemalt(neu) == bild) << "the cell as painted";
    }
}

// --- point history ------------------------------------------------------------

TEST(PointHistory, NewestFirstOnlyTheCommentTakesInputRowsDelete) {
    // Checks the view's settings first, then deletes two rows through the keyboard as a user
    // would, and last shows a point without values.
    SerienFixture f;
    f.zeige(f.area.Grid_ShowMPHistorie(f.p1));
    EXPECT_EQ(f.state().GridTyp, 8);
    EXPECT_EQ(auswahl().MPID, f.p1);
    EXPECT_EQ(f.model().columns(), 16);
    EXPECT_TRUE(viewFlags().bGrafikMoeglich);
    EXPECT_TRUE(viewFlags().bDruckTabelle);
    EXPECT_TRUE(f.state().GridDelErlaubt);
    EXPECT_FALSE(f.w.findChild<QWidget *>("TabStrip1")->isVisibleTo(&f.w));
    QStringList daten;
    for (int r = 0; r < f.model().dataRows(); ++r)
        daten << f.model().fieldValue(r, "Datum").toString();
    // The last two have the same time, one from each series; the dates say nothing about the order
    // between them.
    EXPECT_EQ(daten, (QStringList{"2026-06-29 07:00:00", "2026-06-29 00:00:01",
                                  "2026-03-10 09:00:00", "2026-03-10 09:00:00"}));
    for (int c = 0; c < f.model().columns(); ++c) {
        const views::ColumnDef &d = f.model().column(c);
        if (!d.visible)
            continue;
        // Input needs two things, a column that is not locked and a place to write to. Both must
        // hold for the comment and neither for another visible column.
        EXPECT_EQ(!d.locked, d.dataField == "Kommentar") << c;
        EXPECT_EQ(d.write.isSet(), d.dataField == "Kommentar") << c;
    }
    EXPECT_EQ(f.w.txtGrid(2)->width(), 195);

    // The keys are read before the deletion, because the rows can no longer be asked afterwards.
    const qint32 erste = f.model().fieldValue(0, "MW_ID").toInt();
    const qint32 zweite = f.model().fieldValue(1, "MW_ID").toInt();
    const int vorher = f.db.count("MP_MW");
    // Select without Clear adds the second row to the first; Rows widens each index to its whole
    // row.
    for (int r : {0, 1})
        f.grid()->selectionModel()->select(f.model().index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The answer to the question must be waiting before the key is sent, as keyClick() handles the
    // key, question included, before it returns.
    f.ui.answer(platform::ID_YES);
    QTest::keyClick(f.grid(), Qt::Key_Delete);
    EXPECT_EQ(f.db.count("MP_MW"), vorher - 2);
    // The count alone would also fit two wrong rows, so the two keys are checked as well.
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_MW WHERE ID IN (?, ?)", {erste, zweite}).toInt(), 0);

    f.zeige(f.area.Grid_ShowMPHistorie(f.p3));
    EXPECT_EQ(f.model().dataRows(), 1) << "one empty row for a point without values";
}

// A row of a point without a stored value cannot take input (there is no
// value record to write it into) and says so; rows with a value can.
TEST(PointValues, RowsWithoutAStoredValueRefuseInputAndSayWhy) {
    SerienFixture f;
    ScopedFlags flags;
    const struct {
        const char *ansicht;
        std::function<void()> zeige;
    } faelle[] = {
        {"history of a point without values", [&] { f.zeige(f.area.Grid_ShowMPHistorie(f.p3)); }},
        {"latest values of the object",
         [&] {
             viewFlags().bNurFernwerte = false;
             f.zeigeMesswerte(f.a);
             f.waehle(f.cbo(), 0);
         }},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.ansicht);
        c.zeige();
        // Each ends as the last row of its kind, or -1 if there is none. The history of point 3
        // has no row with a value, so the comparison with a writable row below is made only where
        // one exists.
        int ohne = -1, mit = -1;
        for (int r = 0; r < f.model().dataRows(); ++r)
            (f.model().fieldValue(r, "MW_ID").isNull() ? ohne : mit) = r;
        ASSERT_GE(ohne, 0);
        const int werte = f.db.count("MP_MW");
        int geprueft = 0;
        for (int col = 0; col < f.model().columns(); ++col) {
            const views::ColumnDef &d = f.model().column(col);
            // Skips columns that take no input in any row; refusing there would say nothing about
            // the stored value.
            if (!d.write.isSet() || d.locked || !d.visible)
                continue;
            // Counts the columns tried, so the test fails if all of them were skipped.
            ++geprueft;
            const QModelIndex zelle = f.model().index(ohne, col);
            // The refusal is checked from three sides: the table offers no editor, a direct
            // setData() is turned down too, and the tooltip gives the reason.
            EXPECT_FALSE(f.model().flags(zelle) & Qt::ItemIsEditable) << d.dataField.toStdString();
            EXPECT_FALSE(f.model().setData(zelle, "1"));
            EXPECT_TRUE(f.model().data(zelle, Qt::ToolTipRole)
                            .toString()
                            .contains("kein Messwert gespeichert"));
            if (mit >= 0)
                EXPECT_TRUE(f.model().flags(f.model().index(mit, col)) & Qt::ItemIsEditable);
        }
        EXPECT_GT(geprueft, 0);
        // A refused input leaves nothing behind: no row waiting to be written, no new record and
        // no message box.
        EXPECT_FALSE(f.model().isDirty());
        EXPECT_EQ(f.db.count("MP_MW"), werte);
        EXPECT_TRUE(f.ui.messages().empty());
    }
}

// Each of the two views selects its own tab. Selecting it must not be taken for a click of the
// user, which would build a view a second time.
TEST(PointTabs, LksSiteShowsMessAndLksWithTheViewsOwnTabSelected) {
    AreaFixture f;
    Programm.KundenProfil = "ZEB";
    const qint32 e = f.db.addBereich("LKS Nord");
    const qint32 o = f.db.addSchutzobjekt(e, "Station");
    const qint32 p = f.db.addMesspunkt(o, "1");
    f.start();
    auswahl().BereichName = "LKS Nord";
    // -1 stands for an analysis that is current, so showing the watchdog list below starts none.
    lksZustand().LKS_AnalyseAktuell = -1;
    // A counter of the builds applied so far. The start has already raised it by some amount, so
    // the test compares differences.
    const quint64 vorher = f.state().angewendet;
    f.zeige(f.area.Grid_ShowMPHistorie(p));
    EXPECT_EQ(f.state().angewendet, vorher + 1) << "one build";
    views::ViewTabs *t = f.w.tabs();
    EXPECT_TRUE(t->isVisibleTo(&f.w));
    ASSERT_EQ(t->tabCount(), 2);
    EXPECT_EQ(t->selectedCaption(), "MESS");
    EXPECT_EQ(f.state().GridTyp, 8) << "selecting MESS built nothing";
    f.zeige(f.area.Grid_ShowWatchdogs(p));
    EXPECT_EQ(f.state().angewendet, vorher + 2) << "one build";
    EXPECT_EQ(t->selectedCaption(), "LKS");
    EXPECT_EQ(f.state().GridTyp, 9);
    EXPECT_TRUE(f.w.findChild<QWidget *>("btnLKS")->isVisibleTo(&f.w));
    EXPECT_EQ(f.w.lblGrid(2)->text(), "Watchdog-Liste");
}

// --- watchdog list ------------------------------------------------------------

struct WatchFixture : AreaFixture {
    // station is the point that watches, the other three are watched by it; their names tell the
    // state analysiert() gives them, with offen left without a result.
    qint32 station = 0, aus = 0, ein = 0, offen = 0;
    WatchFixture() {
        Programm.KundenProfil = "ZEB";
        const qint32 e = db.addBereich("LKS Süd");
        const qint32 o = db.addSchutzobjekt(e, "Station");
        station = db.addMesspunkt(o, "S");
        aus = db.addMesspunkt(o, "1");
        ein = db.addMesspunkt(o, "2");
        offen = db.addMesspunkt(o, "3");
        for (qint32 p : {aus, ein, offen})
            db.addWatchdog(station, p);
        start();
        auswahl().BereichName = "LKS Süd";
    }
    // Fills the table of the analysis by hand in place of a real run. An entry holds a point's key
    // and its state, 1 for a fault and 0 for in order. All entries are cleared to -1 first, as the
    // table is global and may hold results of an earlier test.
    void analysiert() {
        for (auto &z : lksZustand().LKS_Watchpunkte)
            z[0] = z[1] = -1;
        lksZustand().LKS_Watchpunkte[0][0] = aus;
        lksZustand().LKS_Watchpunkte[0][1] = 1;
        lksZustand().LKS_Watchpunkte[1][0] = ein;
        lksZustand().LKS_Watchpunkte[1][1] = 0;
        // Marks the result as current; otherwise showing the list would run an analysis over the
        // entries just made.
        lksZustand().LKS_AnalyseAktuell = -1;
    }
};

TEST(WatchdogList, StatesDeletesAndOneAnalysisWhileCurrent) {
    WatchFixture f;
    f.analysiert();
    f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    const int wd = f.state().role(Role::Watchdog);
    // Rows follow the point numbers 1, 2 and 3, that is aus, ein and offen. The third has no entry
    // in the table and shows a question mark.
    EXPECT_EQ(f.spalte(3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(f.spalte(wd), (QStringList{"FEHLER", "OK", "?"}));
    EXPECT_EQ(f.spalte(1), (QStringList{"LKS Süd", "LKS Süd", "LKS Süd"}));
    EXPECT_EQ(f.spalte(2), (QStringList{"Station", "Station", "Station"}));
    EXPECT_EQ(f.model().data(f.model().index(0, wd), Qt::ForegroundRole).value<QColor>(),
              QColor(196, 0, 0));
    EXPECT_EQ(f.model().data(f.model().index(1, wd), Qt::ForegroundRole).value<QColor>(),
              QColor(0, 196, 0));
    EXPECT_FALSE(f.model().allowUpdate());
    testsupport::saveWidgetPng(&f.w, "view9_watchdogs");

    // The analysis was current: the tables stay as they were.
    lksZustand().LKS_Watchpunkte[1][1] = 1;
    // The state of the second point was changed behind the view's back. A new analysis would have
    // overwritten it, so the second FEHLER proves that none ran.
    f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    EXPECT_EQ(f.spalte(wd), (QStringList{"FEHLER", "FEHLER", "?"}));

    // A deleted watched point is no longer listed.
    f.exec("DELETE FROM Messpunkte WHERE ID = ?", {f.offen});
    f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    EXPECT_EQ(f.model().dataRows(), 2);

    // One of two identical assignments deleted: the other stays, and the
    // points and objects of the row stay too.
    f.db.addWatchdog(f.station, f.aus);
    // Three rows again after the deletion above: point 1 twice through the doubled assignment, and
    // point 2.
    f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    ASSERT_EQ(f.model().dataRows(), 3);
    const int punkte = f.db.count("Messpunkte");
    f.grid()->selectionModel()->select(f.model().index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.ui.answer(platform::ID_YES);
    QTest::keyClick(f.grid(), Qt::Key_Delete);
    // The two assignments are equal in both points, so exactly one can remain only if the row is
    // deleted by its own key.
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_Watchdog WHERE MPWATCH_ID = ?", {f.aus}).toInt(), 1);
    EXPECT_EQ(f.db.count("Messpunkte"), punkte);
    EXPECT_EQ(f.db.count("Schutzobjekte"), 1);
}

TEST(WatchdogList, AViewShownDuringTheAnalysisStaysShown) {
    // Asks for the watchdog list while the analysis is not current, and shows the history from
    // within it. When the analysis returns, the list must not push aside the view chosen in the
    // meantime.
    WatchFixture f;
    lksZustand().LKS_AnalyseAktuell = 0;
    // Set before the list is asked for: the timer fires when the analysis lets window events run,
    // and so inside the call below.
    QTimer::singleShot(0, [&] { f.zeige(f.area.Grid_ShowMPHistorie(f.ein)); });
    f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    EXPECT_EQ(f.state().GridTyp, 8);
    EXPECT_EQ(auswahl().MPID, f.ein);
    // The analysis was still brought to its end, though its view was no longer wanted.
    EXPECT_NE(lksZustand().LKS_AnalyseAktuell, 0);
}

// While the analysis runs (it lets window events run once), no second
// analysis starts inside it and no watchdog view is built from its tables;
// the view asked for first is shown once the tables are whole.
TEST(WatchdogList, NoAnalysisInsideAnotherAndNoViewFromItsTables) {
    WatchFixture f;
    lksZustand().LKS_AnalyseAktuell = -1;
    // Starts from another view, shown while the analysis still counts as current, so that the
    // build counted below is that of the list.
    f.zeige(f.area.Grid_ShowMPHistorie(f.ein));
    lksZustand().LKS_AnalyseAktuell = 0;
    const quint64 vorher = f.state().angewendet;
    // The three variables start with values the checks at the end reject: if the timer never fired
    // inside the analysis, the test would fail and not pass by chance.
    bool innen = true;
    bool lief = false;
    int aktuellWaehrend = -2;
    QTimer::singleShot(0, [&] {
        lief = LKS_AnalyseLaeuft();
        aktuellWaehrend = lksZustand().LKS_AnalyseAktuell;
        // A second analysis is refused and reports false; it must not start over on tables the
        // outer one is still filling.
        innen = LKS_Analyse();
        // The watchdog view asked for again, as a click on the point would.
        f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    });
    f.zeige(f.area.Grid_ShowWatchdogs(f.station));
    EXPECT_TRUE(lief);
    EXPECT_EQ(aktuellWaehrend, 0) << "not current before the tables are whole";
    EXPECT_FALSE(innen) << "no analysis inside another";
    EXPECT_FALSE(LKS_AnalyseLaeuft());
    EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, -1);
    // The request from inside and the one from outside lead to a single build between them.
    EXPECT_EQ(f.state().angewendet, vorher + 1) << "one view built, after the analysis";
    EXPECT_EQ(f.state().GridTyp, 9);
    EXPECT_EQ(f.model().dataRows(), 3);
}

}  // namespace

// --- query plans --------------------------------------------------------------

namespace {

// The point values' sources of the big object on a small big site: the
// latest values, the history of a point with remote values, the remote
// values of the last day at 07:00 and the newest series.
struct WerteQuellen {
    // The queries as the builders make them, with their bound values. They are only put together
    // here; the tests ask for their plans.
    views::SqlDef letzte, historie, fern, serie;

    // Uses EXPECT, as gtest's ASSERT returns from the function and cannot stand in a constructor.
    explicit WerteQuellen(const testsupport::BigSiteDb &big) {
        const qint32 objekt = testsupport::BigSiteDb::kGrossesObjekt;
        QSqlQuery q(big.db());
        // An aggregate without GROUP BY gives exactly one row, and SQLite lets MP_ID stand beside
        // MAX and takes it from a matching row. Which point comes out does not matter, as long as
        // it has remote values.
        EXPECT_TRUE(q.exec("SELECT MP_MW.MP_ID, MAX(MP_MW.MessreiheID) FROM MP_MW "
                           "JOIN Messpunkte ON Messpunkte.ID = MP_MW.MP_ID "
                           "WHERE Messpunkte.SO_ID = 1 AND MP_MW.Messtyp = 2") &&
                    q.next());
        const qint32 punkt = q.value(0).toInt();
        views::AreaBuilders area;
        Selection sel;
        sel.SObjektID = objekt;
        // The builder of the remote values reads day and time from a state it is given by pointer.
        // The pointer is taken back right after the one build that needs it, since this state is
        // local and ends with the constructor.
        views::ViewState s;
        s.fernDatum = big.groesse().heute;
        s.fernZeit = QTime(7, 0);
        views::ViewBuilders::setState(&s);
        // Series 0 stands for no series: the builder then asks for the remote values of the day
        // and time in the state.
        fern = area.Grid_LoadMessreihe(0, sel);
        views::ViewBuilders::setState(nullptr);
        historie = area.Grid_ShowMPHistorie(punkt).sql;
        letzte = views::AreaBuilders::letzteMesswerte(objekt);
        // The newest series here is the one with the highest key.
        EXPECT_TRUE(q.exec("SELECT MAX(MessreiheID) FROM MP_MW") && q.next());
        serie = area.Grid_LoadMessreihe(q.value(0).toInt(), sel);
    }
};

// Asks the database how it would run each query and checks the way to the values, which holds at
// any size, where a measured time would depend on the machine.
TEST(MeasuredValuesPlan, ValuesReachedThroughThePointAndDateIndex) {
    testsupport::BigSiteDb big(testsupport::BigSiteDb::Groesse::klein());
    ASSERT_TRUE(big.ok());
    const WerteQuellen quellen(big);
    // The remote values of one time may also come through the date index.
    const std::pair<views::SqlDef, bool> faelle[] = {
        {quellen.letzte, true}, {quellen.historie, true}, {quellen.fern, false}};
    for (const auto &[sql, punktIndex] : faelle) {
        const auto plan = testsupport::QueryPlan::of(big.db(), sql);
        SCOPED_TRACE(plan.sqlText.toStdString());
        EXPECT_TRUE(plan.error.isEmpty()) << plan;
        EXPECT_FALSE(plan.scansWithoutIndex("MP_MW")) << plan;
        if (punktIndex) {
            EXPECT_TRUE(plan.details.join('\n').contains("MP_MW_MP_Datum")) << plan;
        }
    }
    const auto serie = testsupport::QueryPlan::of(big.db(), quellen.serie);
    EXPECT_FALSE(serie.scansWithoutIndex("MP_MW")) << serie;
    // The first step must enter through the index on the series, so that the values of one series
    // are found before their points. value(0) gives an empty text for an empty plan, which fails
    // the check and does not crash.
    EXPECT_TRUE(serie.details.value(0).contains("MP_MW_Messreihe")) << serie;
}

// A written row is read back through its view's query by the value's key:
// straight to that value, whatever the source.
TEST(MeasuredValuesPlan, AWrittenRowIsReadBackByTheValuesKey) {
    testsupport::BigSiteDb big(testsupport::BigSiteDb::Groesse::klein());
    ASSERT_TRUE(big.ok());
    const WerteQuellen quellen(big);
    for (const views::SqlDef *sql :
         {&quellen.letzte, &quellen.historie, &quellen.fern, &quellen.serie}) {
        // A new source for each query, so that no fields or values of the one before remain.
        views::RecordSource rows;
        rows.setConnection(big.db());
        rows.setSql(*sql);
        // The field names, and with them the place of MW_ID, are known once the query has run.
        ASSERT_TRUE(rows.refresh()) << rows.lastError().toStdString();
        const int key = rows.fieldIndex("MW_ID");
        ASSERT_GE(key, 0);
        // A row with as many fields as the query, all null but the key. The key need not belong to
        // a row of this view, because only the plan of the statement is looked at.
        std::vector<QVariant> zeile(static_cast<size_t>(rows.fieldNames().size()));
        zeile[static_cast<size_t>(key)] = 1;
        const auto plan = testsupport::QueryPlan::of(big.db(), rows.rowSql({key}, zeile));
        SCOPED_TRACE(plan.sqlText.toStdString());
        EXPECT_TRUE(plan.error.isEmpty()) << plan;
        // The first step has to be the lookup by primary key. Were it a later one, the query would
        // first gather the points or values of the view and then pick a single row.
        EXPECT_TRUE(plan.details.value(0).startsWith("SEARCH MP_MW USING INTEGER PRIMARY KEY"))
            << plan;
        EXPECT_FALSE(plan.scansWithoutIndex("MP_MW")) << plan;
        EXPECT_FALSE(plan.sortsAll()) << plan;
    }
}

}  // namespace
