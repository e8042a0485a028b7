// The views a click in the tree or on a tab shows while another program
// holds the site database (BEGIN EXCLUSIVE under a rollback journal), and
// while the disk refuses a read of it: no click waits for the lock on the
// window thread, the view shows the wait's sign until the lock goes and
// then the true values without a new click; a view whose lookups failed is
// never shown with what they could not read, and the user is told why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <array>
#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>

#include <sqlite3.h>

#include "BeiJederAnweisung.h"
#include "TreeFixture.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/Wartetasten.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "sitedb/Typen.h"
#include "testsupport/Artifacts.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/ScopedLocale.h"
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
        s.push_back({tab,
                     [objekt, caption](Knotenfenster &f) {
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

// Returns once a window timer due three of the wait's tries later fired:
// the window's timers fire in the order they are due, so a try by itself
// that was due has run by then, however busy the machine is.
bool spaeterAlsEinVersuch() {
    bool gefeuert = false;
    QTimer::singleShot(3 * views::TableEngine::kNochmalMs, Qt::PreciseTimer,
                       [&gefeuert] { gefeuert = true; });
    return testsupport::waitUntil([&gefeuert] { return gefeuert; }, 60000);
}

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
        EXPECT_TRUE(f.stand().startsWith("Nicht gelesen – die Ansicht kommt von selbst, sobald "
                                         "die Datenbank frei ist (Esc bricht ab)."))
            << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains("Die Datenbank ist gesperrt")) << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains(QDir::toNativeSeparators(f.db.path())));
        EXPECT_EQ(f.model().dataRows(), 0) << "nothing of the view shown as data";
        EXPECT_FALSE(viewFlags().bObjektGewaehlt || viewFlags().bBereichGewaehlt);
        if (QString(s.name) == "an area node")
            testsupport::saveWidgetPng(&f.w, "view-waits-for-lock");
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefeVorher) << "the window waited for the lock";

        sperre.freigeben();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return !f.w.engine().ansichtNichtGelesen(); }, 20000));
        ASSERT_TRUE(f.gelesen());
        EXPECT_EQ(f.bild().join('\n').toStdString(), erwartet.join('\n').toStdString());
        EXPECT_FALSE(f.stand().contains("gesperrt")) << f.stand().toStdString();
        EXPECT_EQ(f.grid()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
    }
}

// Esc ends the wait while the lock goes on: the view stays not read, said
// in the warning's colour with what F5 does, and nothing of it is read or
// waited for again by itself, during the lock or after it; F5 once the
// lock is gone reads the whole view, the counts included. Another view in
// the meantime forgets the one not read.
TEST(KnotenLesen, EscEndsTheWaitAndF5ReadsTheWholeView) {
    Knotenfenster f;
    f.click("D");
    ASSERT_TRUE(f.gelesen());
    int anweisungen = 0;
    const mainwindow::BeiJederAnweisung zaehler([&anweisungen](const QString &) { ++anweisungen; });
    {
        FremdeSperre sperre(f.db.path());
        f.click("E" + QString::number(f.bereich));
        ASSERT_TRUE(f.w.engine().wartetAufAnsicht());
        QTest::keyClick(f.tree().viewport(), Qt::Key_Escape);
        anweisungen = 0;
        // Longer than the wait's tries by itself take, the lock held.
        ASSERT_TRUE(spaeterAlsEinVersuch());
        EXPECT_EQ(anweisungen, 0) << "read again by itself after Esc";
        EXPECT_FALSE(f.w.engine().wartetAufAnsicht());
        EXPECT_TRUE(f.w.engine().ansichtNichtGelesen());
        EXPECT_NE(f.grid()->cursor().shape(), Qt::WaitCursor);
        EXPECT_TRUE(
            f.stand().startsWith("Nicht gelesen – Aktualisieren (F5) liest die Ansicht neu."))
            << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains("Die Datenbank ist gesperrt")) << f.stand().toStdString();
        EXPECT_EQ(f.w.lblGrid(0)->text(),
                  "Nicht gelesen – Aktualisieren (F5) liest die Ansicht neu.");
        testsupport::saveWidgetPng(&f.w, "view-not-read-notice");
        sperre.freigeben();
    }
    ASSERT_TRUE(spaeterAlsEinVersuch());
    EXPECT_EQ(anweisungen, 0) << "read by itself after Esc";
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

namespace {

// A user's step during a wait, driven by QTest's events.
enum class Tat {
    Knoten,
    Reiter,
    Esc,
    F5,
};

struct Klickfenster : Knotenfenster {
    std::vector<QString> knoten{"D",
                                "E" + QString::number(bereich),
                                "TYP" + QString::number(bereich),
                                "SO" + QString::number(so1),
                                "SO" + QString::number(so2),
                                "MP" + QString::number(punkt),
                                "VL" + QString::number(sensorId)};
    // What each node shows with each of its tabs ("": a view without),
    // read without a lock.
    std::map<std::pair<QString, QString>, QStringList> soll;

    Klickfenster() {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    views::ViewTabs *reiterleiste() { return w.findChild<views::ViewTabs *>("TabStrip1"); }
    void klickeKnoten(const QString &key) {
        QTreeWidgetItem *n = node(key);
        tree().scrollToItem(n);
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(n).center());
    }
    void klickeReiter(int i) {
        views::ViewTabs *t = reiterleiste();
        QTest::mouseClick(t, Qt::LeftButton, {}, t->tabRect(i).center());
    }
    QString aktuellerKnoten() { return mainwindow::NavTree::key(tree().currentItem()); }
    // The tab shown for the view ("" where the view shows none).
    QString reiter() {
        views::ViewTabs *t = reiterleiste();
        return t->isVisible() ? t->selectedCaption() : QString();
    }
    void lerneSoll() {
        for (const QString &k : knoten) {
            klickeKnoten(k);
            ASSERT_TRUE(gelesen());
            soll[{k, reiter()}] = ansicht();
            for (int i = 0; reiterleiste()->isVisible() && i < reiterleiste()->count(); ++i) {
                klickeReiter(i);
                ASSERT_TRUE(gelesen());
                soll[{k, reiter()}] = ansicht();
            }
        }
    }
    // The view as the user sees it, without the selection (which keeps
    // what earlier nodes set and this one does not).
    QStringList ansicht() {
        QStringList b = bild();
        b.removeLast();
        return b;
    }
    // The selection names the object, point or sensor of node `k`.
    bool auswahlNennt(const QString &k) const {
        const Selection &s = auswahl();
        const auto id = [&k](int ab) { return k.mid(ab).toInt(); };
        if (k.startsWith("SO"))
            return s.SObjektID == id(2);
        if (k.startsWith("MP"))
            return s.MPID == id(2);
        if (k.startsWith("VL"))
            return s.SensorID == id(2);
        return true;
    }
    // The window's Esc shortcuts that Qt would take: enabled, on a shown
    // widget.
    int escTasten() {
        int n = 0;
        for (QShortcut *s : w.findChildren<QShortcut *>()) {
            auto *bei = qobject_cast<QWidget *>(s->parent());
            n += s->key() == QKeySequence(Qt::Key_Escape) && s->isEnabled() && bei &&
                 bei->isVisible();
        }
        return n;
    }
};

}  // namespace

// Clicks on nodes and on the tabs shown, Esc and F5 (on the tree, the table
// or the tab strip) in random order while another program holds the file:
// meanwhile a view not read offers no tabs but those of the node the tree
// shows, shows nothing as data and leaves no command on, Esc is one key of
// the window; once the lock is gone the table shows the view of the tree's
// current node with the tab shown (its header, rows and selection) or says
// that it is not read, and F5 then reads that node's view.
TEST(KnotenLesen, ClicksDuringAWaitEndOnTheTreesNodeOrSayItIsNotRead) {
    Klickfenster f;
    f.lerneSoll();
    ASSERT_FALSE(HasFatalFailure());
    constexpr unsigned kSaat = 20261218;
    std::mt19937 zufall(kSaat);
    SCOPED_TRACE(testing::Message() << "seed " << kSaat);
    const auto wahl = [&zufall](int n) {
        return int(std::uniform_int_distribution<>(0, n - 1)(zufall));
    };
    int nichtGelesenAmEnde = 0;
    int anweisungen = 0;
    const mainwindow::BeiJederAnweisung zaehler([&anweisungen](const QString &) { ++anweisungen; });
    for (int runde = 0; runde < 12; ++runde) {
        SCOPED_TRACE(testing::Message() << "round " << runde);
        f.klickeKnoten(f.knoten[size_t(wahl(int(f.knoten.size())))]);
        ASSERT_TRUE(f.gelesen());
        QStringList taten;
        {
            FremdeSperre sperre(f.db.path());
            for (int schritt = 0; schritt < 8; ++schritt) {
                int art = wahl(4);
                if (art == int(Tat::Reiter) && !f.reiterleiste()->isVisible())
                    art = int(Tat::Knoten);
                QWidget *ziel = std::array<QWidget *, 3>{&f.tree(), f.grid(),
                                                         f.reiterleiste()}[size_t(wahl(3))];
                switch (Tat(art)) {
                case Tat::Knoten: {
                    const QString k = f.knoten[size_t(wahl(int(f.knoten.size())))];
                    taten << "node " + k;
                    f.klickeKnoten(k);
                    break;
                }
                case Tat::Reiter: {
                    const int i = wahl(f.reiterleiste()->count());
                    taten << "tab " + f.reiterleiste()->tabText(i);
                    f.klickeReiter(i);
                    break;
                }
                case Tat::Esc:
                case Tat::F5:
                    taten << QString(art == int(Tat::Esc) ? "Esc" : "F5") + " on " +
                                 ziel->metaObject()->className();
                    ziel->setFocus();
                    QTest::keyClick(ziel, art == int(Tat::Esc) ? Qt::Key_Escape : Qt::Key_F5);
                    break;
                }
                SCOPED_TRACE(taten.join(", ").toStdString());
                // Sometimes the wait tries by itself first.
                if (f.w.engine().wartetAufAnsicht() && wahl(2) == 0) {
                    const int vorher = anweisungen;
                    ASSERT_TRUE(
                        testsupport::waitUntil([&] { return anweisungen > vorher; }, 20000));
                }
                EXPECT_LE(f.escTasten(), 1) << "Esc is two shortcuts: Qt fires neither";
                EXPECT_EQ(f.w.wartetasten().escAktiv(), f.w.engine().wartetAufAnsicht());
                if (!f.w.engine().ansichtNichtGelesen())
                    continue;
                EXPECT_EQ(f.model().dataRows(), 0);
                EXPECT_FALSE(viewFlags().bObjektGewaehlt || viewFlags().bBereichGewaehlt ||
                             viewFlags().bDruckTabelle || viewFlags().bGrafikMoeglich);
                EXPECT_EQ(f.grid()->cursor().shape() == Qt::WaitCursor,
                          f.w.engine().wartetAufAnsicht());
                if (f.reiterleiste()->isVisible())
                    EXPECT_TRUE(f.auswahlNennt(f.aktuellerKnoten()))
                        << "tabs of another node offered: " << f.bild().last().toStdString();
            }
            sperre.freigeben();
        }
        SCOPED_TRACE(taten.join(", ").toStdString());
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return !f.w.engine().wartetAufAnsicht(); }, 20000));
        ASSERT_TRUE(f.gelesen());
        const std::pair<QString, QString> jetzt{f.aktuellerKnoten(), f.reiter()};
        if (f.w.engine().ansichtNichtGelesen()) {
            ++nichtGelesenAmEnde;
            EXPECT_TRUE(f.stand().startsWith("Nicht gelesen – Aktualisieren (F5)"))
                << f.stand().toStdString();
            EXPECT_EQ(f.model().dataRows(), 0);
            f.tree().setFocus();
            QTest::keyClick(&f.tree(), Qt::Key_F5);
            ASSERT_TRUE(f.gelesen());
            ASSERT_FALSE(f.w.engine().ansichtNichtGelesen());
        }
        const auto soll = f.soll.find({f.aktuellerKnoten(), f.reiter()});
        ASSERT_NE(soll, f.soll.end()) << "node " << jetzt.first.toStdString() << ", tab "
                                      << jetzt.second.toStdString() << " shows no view of its own";
        EXPECT_EQ(f.ansicht().join('\n').toStdString(), soll->second.join('\n').toStdString());
        EXPECT_TRUE(f.auswahlNennt(jetzt.first)) << f.bild().last().toStdString();
    }
    std::cout << "[ rounds   ] 12 rounds of 8 steps, " << nichtGelesenAmEnde
              << " ended as not read (Esc last)" << std::endl;
}

// While a view waits, its sign stays as it is through the tries by itself:
// the hourglass over the table is never taken away or set again and no
// hourglass comes over the whole window while a try runs (the user did
// nothing); the sign goes once the view came.
TEST(KnotenLesen, TheHourglassOverAWaitingViewIsSteady) {
    Knotenfenster f;
    f.click("D");
    ASSERT_TRUE(f.gelesen());
    int wechsel = 0;
    struct Zaehler : QObject {
        int &n;
        explicit Zaehler(int &z) : n(z) {}
        bool eventFilter(QObject *, QEvent *e) override {
            n += e->type() == QEvent::CursorChange;
            return false;
        }
    } zaehler(wechsel);
    f.grid()->installEventFilter(&zaehler);
    FremdeSperre sperre(f.db.path());
    f.click("SO" + QString::number(f.so2));
    ASSERT_TRUE(f.w.engine().wartetAufAnsicht());
    ASSERT_EQ(f.grid()->cursor().shape(), Qt::WaitCursor);
    wechsel = 0;
    int versuche = 0, sanduhrImVersuch = 0, pfeilImVersuch = 0;
    const mainwindow::BeiJederAnweisung waehrend([&](const QString &) {
        if (!f.w.engine().versuchtVonSelbst())
            return;
        ++versuche;
        sanduhrImVersuch += QGuiApplication::overrideCursor() != nullptr;
        pfeilImVersuch += f.grid()->cursor().shape() != Qt::WaitCursor;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return versuche >= 3; }, 60000));
    EXPECT_EQ(sanduhrImVersuch, 0) << "the window's hourglass flickers at each try";
    EXPECT_EQ(pfeilImVersuch, 0) << "the table's hourglass goes during a try";
    EXPECT_EQ(wechsel, 0) << "the table's pointer changes during the wait";
    EXPECT_TRUE(f.w.engine().wartetAufAnsicht());
    sperre.freigeben();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.w.engine().ansichtNichtGelesen(); }, 20000));
    EXPECT_NE(f.grid()->cursor().shape(), Qt::WaitCursor);
    f.grid()->removeEventFilter(&zaehler);
}

// At 1024 x 768 under a German locale, the tree 132 px wide: the sign of
// a view that waits says in the status bar, before the cause and the file,
// that the view is not read, that it comes by itself and that Esc ends the
// wait, without a tool tip; the heading over the table says the same; after
// Esc both say what F5 does. The tabs of the object shown before are gone.
TEST(KnotenLesen, TheSignOfAViewNotReadIsReadableAt1024x768) {
    const testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    Klickfenster f;
    f.w.resize(1024, 768);
    auto *teiler = f.w.findChild<QSplitter *>("picSplitter");
    ASSERT_TRUE(teiler);
    teiler->setSizes({132, teiler->width() - 132});
    QApplication::processEvents();
    f.klickeKnoten("SO" + QString::number(f.so2));
    ASSERT_TRUE(f.gelesen());
    views::ViewTabs *reiter = f.w.findChild<views::ViewTabs *>("TabStrip1");
    ASSERT_TRUE(reiter->isVisible());
    FremdeSperre sperre(f.db.path());
    f.klickeKnoten("TYP" + QString::number(f.bereich));
    ASSERT_TRUE(f.w.engine().wartetAufAnsicht());
    QApplication::processEvents();
    EXPECT_FALSE(reiter->isVisible()) << "Leitung 2's tabs offered for the types node";
    const QString pfad = QDir::toNativeSeparators(f.db.path());
    const struct {
        const char *name;
        QString ansage;
    } faelle[] = {
        {"view-waits-for-lock-1024x768",
         "Nicht gelesen – die Ansicht kommt von selbst, sobald die Datenbank frei ist (Esc bricht "
         "ab)."},
        {"view-not-read-1024x768", "Nicht gelesen – Aktualisieren (F5) liest die Ansicht neu."},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.name);
        if (fall.ansage.contains("F5")) {
            QTest::keyClick(&f.tree(), Qt::Key_Escape);
            QApplication::processEvents();
        }
        QLabel *panel = f.w.statusPanels().panel("Tabelle");
        // What the panel shows, its end cut where it is too narrow.
        EXPECT_TRUE(panel->text().startsWith(fall.ansage)) << panel->text().toStdString();
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(fall.ansage),
                  panel->contentsRect().width());
        EXPECT_GT(f.stand().indexOf(pfad), int(fall.ansage.size()));
        EXPECT_TRUE(f.stand().contains("Die Datenbank ist gesperrt")) << f.stand().toStdString();
        QLabel *kopf = f.w.lblGrid(0);
        EXPECT_EQ(kopf->text(), fall.ansage);
        EXPECT_LE(kopf->fontMetrics().horizontalAdvance(fall.ansage), kopf->contentsRect().width());
        EXPECT_LE(kopf->mapTo(&f.w, QPoint(kopf->width(), 0)).x(), f.w.width());
        testsupport::saveWidgetPng(&f.w, fall.name);
    }
}
