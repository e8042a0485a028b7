// The views a click in the tree or on a tab shows while another program
// holds the site database (BEGIN EXCLUSIVE under a rollback journal), and
// while the disk refuses a read of it: no click waits for the lock on the
// window thread, the view shows the wait's sign until the lock goes and
// then the true values without a new click; a view whose lookups failed is
// never shown with what they could not read, and the user is told why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <optional>

#include <sqlite3.h>

#include "TreeFixture.h"
#include "mainwindow/StatusPanels.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "sitedb/Typen.h"
#include "testsupport/Artifacts.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/ViewTabs.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

// Before any connection opens: each uses it.
struct SchlafZuerst {
    testsupport::Schlafzaehler schlaf;
};

// The area "Nord" (comment "Hauptleitung", LA its own code) with "Leitung 1"
// of 40 points, 2 of them LA, and "Leitung 2" of 50 points, 1 of them LA
// and its last one fed by sensor 4711; a rollback journal. The main window
// with the program's builders, the table reading on a connection of its
// own, the tree opened down to the point and the sensor.
struct Knotenfenster : SchlafZuerst, TreeFixture {
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    views::InstalledBuilders installed{&area, &sensor};
    qint32 bereich = 0, so1 = 0, so2 = 0, punkt = 0, sensorId = 0;

    Knotenfenster() {
        // The type codes as the opening of a database loads them.
        TypTabelle_Standard();
        bereich = db.addBereich("Nord");
        {
            DbTransaktion t(db.db());
            exec("UPDATE Eigentuemer SET Kommentar = 'Hauptleitung' WHERE ID = ?", {bereich});
            db.insert("Typen",
                      {{"E_ID", bereich}, {"Standard", "LA"}, {"User", "LA"}, {"SortIndex", 1}});
            db.insert("Typen",
                      {{"E_ID", bereich}, {"Standard", "LAA"}, {"User", "LAA"}, {"SortIndex", 2}});
            so1 = db.addSchutzobjekt(bereich, "Leitung 1");
            so2 = db.addSchutzobjekt(bereich, "Leitung 2");
            for (int i = 1; i <= 40; ++i)
                db.addMesspunkt(so1, QString::number(i), i <= 2 ? "LA" : "P");
            for (int i = 1; i <= 50; ++i)
                punkt = db.addMesspunkt(so2, QString::number(i), i == 1 ? "LA" : "P");
            sensorId = db.addSensor(4711);
            db.addZuordnung(sensorId, punkt);
            EXPECT_TRUE(t.commit());
        }
        rollbackJournal();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        start();
        oeffne("MP" + QString::number(punkt));
        oeffne("VL" + QString::number(sensorId));
    }
    // The file in rollback-journal mode (the opening of dbMain puts it in
    // WAL mode, where readers are not locked out).
    void rollbackJournal() {
        // The table's connection lets the file go while its journal changes.
        w.engine().data().closeDatabase();
        QSqlQuery j(dbMain());
        EXPECT_TRUE(j.exec("PRAGMA journal_mode=DELETE") && j.next() &&
                    j.value(0).toString() == "delete")
            << j.lastError().text().toStdString();
        j.finish();
        verbindeTabelle();
    }
    // The table on a connection of its own, waiting for a lock far longer
    // than the test runs (off the window thread).
    void verbindeTabelle() {
        ASSERT_TRUE(w.engine().data().setDatabase(db.path()));
        QSqlDatabase tabelle = w.engine().data().database();
        sqlite3_busy_timeout(schema::nativeHandle(tabelle), 60000);
    }
    // Expands the tree until node `key` is there.
    void oeffne(const QString &key) {
        for (int runde = 0; runde < 6 && !node(key); ++runde) {
            QList<QTreeWidgetItem *> offen;
            for (int i = 0; i < tree().topLevelItemCount(); ++i)
                offen << tree().topLevelItem(i);
            while (!offen.isEmpty()) {
                QTreeWidgetItem *n = offen.takeFirst();
                n->setExpanded(true);
                for (int i = 0; i < n->childCount(); ++i)
                    offen << n->child(i);
            }
        }
        ASSERT_NE(node(key), nullptr) << key.toStdString();
    }
    views::RecordSource &quelle() { return w.engine().data(); }
    views::GridModel &model() { return w.engine().model(); }
    views::GridView *grid() { return w.Grid1(); }
    void reiter(const QString &caption) {
        views::ViewTabs *t = w.findChild<views::ViewTabs *>("TabStrip1");
        for (int i = 1; i <= t->tabCount(); ++i)
            if (t->caption(i) == caption)
                t->select(i);
        QApplication::processEvents();
    }
    QString stand() { return w.statusPanels().text("Tabelle"); }
    // Waits until the view and its rows are read (or failed).
    bool gelesen() {
        return testsupport::waitUntil(
            [this] {
                return !w.engine().wartetAufAnsicht() && !quelle().isReading() &&
                       !quelle().zaehlt();
            },
            20000);
    }
    // What the user sees of the view: the header line's fields, the
    // columns' captions, every row's texts, and the selection the view
    // stands for.
    QStringList bild() {
        QStringList l;
        for (int i = 0; i < 5; ++i)
            if (w.txtGrid(i)->isVisibleTo(&w))
                l << QStringLiteral("kopf %1: %2").arg(i).arg(w.txtGrid(i)->text());
        QStringList spalten;
        for (int c = 0; c < model().columns(); ++c)
            spalten << model().headerData(c, Qt::Horizontal).toString();
        l << "spalten " + spalten.join('|');
        for (int r = 0; r < model().dataRows(); ++r) {
            QStringList z;
            for (int c = 0; c < model().columns(); ++c)
                z << model().displayText(r, c);
            l << z.join('|');
        }
        const Selection &s = auswahl();
        l << QStringLiteral("auswahl %1 %2 %3 %4 %5 %6 %7")
                 .arg(s.BereichName, s.SObjektName, s.MPNummer)
                 .arg(s.SObjektID)
                 .arg(s.MPID)
                 .arg(s.Serial)
                 .arg(s.Korrosionsmeter);
        return l;
    }
    // The three counts of the object list's row `r`.
    QStringList zaehler(int r) {
        return {model().displayText(r, 5), model().displayText(r, 6), model().displayText(r, 7)};
    }
};

// A user step: what comes before it, and the step.
struct Schritt {
    const char *name;
    std::function<void(Knotenfenster &)> vorher;
    std::function<void(Knotenfenster &)> tun;
};

std::vector<Schritt> schritte() {
    const auto objekt = [](Knotenfenster &f) { f.click("SO" + QString::number(f.so2)); };
    std::vector<Schritt> s = {
        {"an area node", [](Knotenfenster &f) { f.click("D"); },
         [](Knotenfenster &f) { f.click("E" + QString::number(f.bereich)); }},
        {"the types node", [](Knotenfenster &f) { f.click("D"); },
         [](Knotenfenster &f) { f.click("TYP" + QString::number(f.bereich)); }},
        {"an object node", [](Knotenfenster &f) { f.click("D"); }, objekt},
        {"a point node", objekt,
         [](Knotenfenster &f) { f.click("MP" + QString::number(f.punkt)); }},
        {"a sensor node", [](Knotenfenster &f) { f.click("D"); },
         [](Knotenfenster &f) { f.click("VL" + QString::number(f.sensorId)); }},
    };
    for (const char *tab : {"MESS", "GRENZ", "DFÜ", "PGM", "KKS"}) {
        const QString caption = QString::fromUtf8(tab);
        s.push_back({tab, [objekt, caption](Knotenfenster &f) {
                         objekt(f);
                         // Another tab first, so that the step is a change.
                         f.reiter(caption == "KKS" ? "MESS" : "KKS");
                     },
                     [caption](Knotenfenster &f) { f.reiter(caption); }});
    }
    return s;
}

// `gezeigt` is the view of `ganz` with its first rows only, and the
// status line `stand` says that more follow: the table read its first
// screen again after the failure and reads the rest when scrolled to.
bool teilDavon(const QStringList &gezeigt, const QStringList &ganz, const QString &stand) {
    if (!stand.startsWith("Mehr als") || gezeigt.size() >= ganz.size() || gezeigt.isEmpty() ||
        gezeigt.last() != ganz.last())
        return false;
    for (int i = 0; i + 1 < gezeigt.size(); ++i)
        if (gezeigt[i] != ganz[i])
            return false;
    return true;
}

// A second connection holding the file for itself, as a compaction or an
// import of another office does.
struct FremdeSperre {
    QSqlDatabase fremd;
    explicit FremdeSperre(const QString &pfad) {
        fremd = QSqlDatabase::addDatabase("QSQLITE", "fremd");
        fremd.setDatabaseName(pfad);
        fremd.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        EXPECT_TRUE(fremd.open());
        QSqlQuery q(fremd);
        EXPECT_TRUE(SqlAusfuehren(q, "BEGIN EXCLUSIVE"));
    }
    void freigeben() {
        if (!fremd.isOpen())
            return;
        QSqlQuery q(fremd);
        EXPECT_TRUE(SqlAusfuehren(q, "ROLLBACK"));
        q = QSqlQuery();
        fremd.close();
    }
    ~FremdeSperre() {
        freigeben();
        fremd = QSqlDatabase();
        QSqlDatabase::removeDatabase("fremd");
    }
};

}  // namespace

// Each node kind and each object tab clicked while another program holds
// the file: the click returns without SQLite sleeping on the window thread,
// the window's timers run during the wait, the table shows the sign and
// nothing of the view as data; once the lock is given back the view comes
// by itself, as the same click shows it without the lock (the object list
// with 40 / 2 / 0 and 50 / 1 / 1 and the area's comment).
TEST(KnotenLesen, NoClickWaitsForAnotherProgramsLockAndTheTrueValuesComeByThemselves) {
    for (const Schritt &s : schritte()) {
        SCOPED_TRACE(s.name);
        Knotenfenster f;
        s.vorher(f);
        s.tun(f);
        ASSERT_TRUE(f.gelesen());
        const QStringList erwartet = f.bild();
        ASSERT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
        if (QString(s.name) == "an area node") {
            ASSERT_EQ(f.model().dataRows(), 2);
            EXPECT_EQ(f.zaehler(0), (QStringList{"40", "2", "0"}));
            EXPECT_EQ(f.zaehler(1), (QStringList{"50", "1", "1"}));
            EXPECT_EQ(erwartet.filter(QRegularExpression("^kopf .: Hauptleitung$")).size(), 1)
                << erwartet.join('\n').toStdString();
        }
        s.vorher(f);
        ASSERT_TRUE(f.gelesen());

        FremdeSperre sperre(f.db.path());
        const int schlaefeVorher = f.schlaf.schlaefe();
        int takte = 0;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&takte] { ++takte; });
        takt.start(5);
        s.tun(f);
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefeVorher) << "the window waited for the lock";
        ASSERT_TRUE(testsupport::waitUntil([&] { return takte >= 3; }, 20000));
        EXPECT_TRUE(f.w.engine().wartetAufAnsicht());
        EXPECT_EQ(f.grid()->cursor().shape(), Qt::WaitCursor);
        EXPECT_TRUE(f.stand().contains("Die Ansicht wird gelesen, sobald die Datenbank frei ist"))
            << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains("Die Datenbank ist gesperrt")) << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains(QDir::toNativeSeparators(f.db.path())));
        EXPECT_EQ(f.model().dataRows(), 0) << "nothing of the view shown as data";
        EXPECT_FALSE(viewFlags().bObjektGewaehlt || viewFlags().bBereichGewaehlt);
        if (QString(s.name) == "an area node")
            testsupport::saveWidgetPng(&f.w, "view-waits-for-lock");
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefeVorher) << "the window waited for the lock";

        sperre.freigeben();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !f.w.engine().ansichtNichtGelesen(); },
                                           20000));
        ASSERT_TRUE(f.gelesen());
        EXPECT_EQ(f.bild().join('\n').toStdString(), erwartet.join('\n').toStdString());
        EXPECT_FALSE(f.stand().contains("gesperrt")) << f.stand().toStdString();
        EXPECT_EQ(f.grid()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
    }
}

// Esc ends the wait: the view stays not read, said in the warning's colour
// with what F5 does; F5 once the lock is gone reads the whole view, the
// counts included. Another view in the meantime forgets the one not read.
TEST(KnotenLesen, EscEndsTheWaitAndF5ReadsTheWholeView) {
    Knotenfenster f;
    f.click("D");
    ASSERT_TRUE(f.gelesen());
    {
        FremdeSperre sperre(f.db.path());
        f.click("E" + QString::number(f.bereich));
        ASSERT_TRUE(f.w.engine().wartetAufAnsicht());
        QTest::keyClick(f.tree().viewport(), Qt::Key_Escape);
        EXPECT_FALSE(f.w.engine().wartetAufAnsicht());
        EXPECT_TRUE(f.w.engine().ansichtNichtGelesen());
        EXPECT_NE(f.grid()->cursor().shape(), Qt::WaitCursor);
        EXPECT_TRUE(f.stand().contains("Aktualisieren (F5) liest die Ansicht neu")) << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains("Die Datenbank ist gesperrt")) << f.stand().toStdString();
        QApplication::processEvents();
        testsupport::saveWidgetPng(&f.w, "view-not-read-notice");
        sperre.freigeben();
    }
    QApplication::processEvents();
    EXPECT_TRUE(f.w.engine().ansichtNichtGelesen()) << "after Esc only F5 reads it";
    f.grid()->setFocus();
    QTest::keyClick(f.grid(), Qt::Key_F5);
    ASSERT_TRUE(f.gelesen());
    EXPECT_FALSE(f.w.engine().ansichtNichtGelesen());
    ASSERT_EQ(f.model().dataRows(), 2);
    EXPECT_EQ(f.zaehler(0), (QStringList{"40", "2", "0"}));
    EXPECT_EQ(f.zaehler(1), (QStringList{"50", "1", "1"}));

    // Waiting for one view, the user clicks another: the first is not
    // shown afterwards.
    {
        FremdeSperre sperre(f.db.path());
        f.click("SO" + QString::number(f.so1));
        ASSERT_TRUE(f.w.engine().wartetAufAnsicht());
        sperre.freigeben();
    }
    f.click("D");
    ASSERT_TRUE(f.gelesen());
    EXPECT_FALSE(f.w.engine().ansichtNichtGelesen());
    EXPECT_EQ(f.w.engine().state().GridTyp, 0);
}

// One read of the site database the disk refuses (EIO in the system's read
// below SQLite), at each read in turn of each user step: the step shows
// the view as the same step without the failure shows it, or it says the
// input/output error (German, in the status line) and shows nothing of
// what failed as data; F5 then shows the true view.
TEST(KnotenLesen, AReadFailingAtEachReadOfEachStepIsToldNeverShownAsData) {
    const testsupport::Systemursache &eio = testsupport::systemursache(EIO);
    for (const Schritt &s : schritte()) {
        SCOPED_TRACE(s.name);
        Knotenfenster f;
        testsupport::SqliteStoerung schicht(f.db.path());
        ASSERT_TRUE(schicht.bereit());
        // Every connection through the layer.
        ASSERT_TRUE(f.db.connect());
        f.rollbackJournal();
        s.vorher(f);
        s.tun(f);
        ASSERT_TRUE(f.gelesen());
        const QStringList erwartet = f.bild();
        int gesagt = 0;
        bool gestoert = true;
        for (int k = 1; gestoert; ++k) {
            SCOPED_TRACE(testing::Message() << "read " << k);
            ASSERT_LT(k, 200) << "the step never passes";
            s.vorher(f);
            ASSERT_TRUE(f.gelesen());
            schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
            s.tun(f);
            ASSERT_TRUE(f.gelesen());
            gestoert = schicht.gescheitert() > 0;
            schicht.aufheben();
            const QStringList gezeigt = f.bild();
            if (f.w.engine().ansichtNichtGelesen()) {
                ++gesagt;
                EXPECT_EQ(f.model().dataRows(), 0);
                EXPECT_TRUE(f.stand().contains(QString::fromUtf8(eio.satz)))
                    << f.stand().toStdString();
                EXPECT_TRUE(f.stand().contains("Aktualisieren (F5)")) << f.stand().toStdString();
            } else if (gezeigt != erwartet && !teilDavon(gezeigt, erwartet, f.stand())) {
                // What the table itself read only in part is told there.
                ++gesagt;
                EXPECT_TRUE(f.stand().contains(QString::fromUtf8(eio.satz)))
                    << f.stand().toStdString() << "\n"
                    << gezeigt.join('\n').toStdString() << "\nexpected:\n"
                    << erwartet.join('\n').toStdString();
            }
            for (const QString &t : f.ui.messageTexts())
                EXPECT_TRUE(t.contains(QString::fromUtf8(eio.satz))) << t.toStdString();
            f.ui.clear();
            f.grid()->setFocus();
            QTest::keyClick(f.grid(), Qt::Key_F5);
            ASSERT_TRUE(f.gelesen());
            EXPECT_EQ(f.bild().join('\n').toStdString(), erwartet.join('\n').toStdString())
                << "after F5";
        }
        EXPECT_GT(gesagt, 0) << "no read of the step failed where it was seen";
    }
}
