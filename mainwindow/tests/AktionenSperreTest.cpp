// Three actions of the table while another program holds the site database
// (BEGIN EXCLUSIVE under a rollback journal): a heading clicked to sort an
// object's points, another series chosen in the series view, an object's
// comment edited in the area's list. None of them waits for the lock on the
// window thread (SQLite never sleeps there, the window's timers run), each
// shows what it waits for, and once the lock is given back the order is
// stored, the series shown and the comment stored as it was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "TreeFixture.h"
#include "mainwindow/StatusPanels.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FremdeSperre.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/ViewTabs.h"
#include "views/objects/AreaBuilders.h"

using views::HeadingStyle;
using views::Role;

namespace {

// Before any connection opens: each uses it.
struct SchlafZuerst {
    testsupport::Schlafzaehler schlaf;
};

// The area "Nord" with the object "Leitung 2": points B, C and A (in this
// order by their SortIndex; by Meter 300, 100, 200) and two series,
// "Frühjahr" and the newer "Herbst", a value of each point in each. The
// file in a rollback journal, the table reading on a connection of its
// own; the main window at 1024×768 with the program's area builders, the
// tree open down to the object.
struct Aktionsfenster : SchlafZuerst, TreeFixture {
    views::AreaBuilders area;
    views::InstalledBuilders installed{&area, nullptr};
    qint32 bereich = 0, objekt = 0, fruehjahr = 0, herbst = 0;
    std::vector<QVariant> werteFruehjahr, werteHerbst;
    bool fern = viewFlags().bNurFernwerte;
    bool letzte = MainFlags.bLetzteMesswerte;

    Aktionsfenster() {
        viewFlags().bNurFernwerte = false;
        MainFlags.bLetzteMesswerte = false;
        bereich = db.addBereich("Nord");
        {
            DbTransaktion t(db.db());
            objekt = db.addSchutzobjekt(bereich, "Leitung 2");
            exec("UPDATE Schutzobjekte SET Kommentar = 'alt' WHERE ID = ?", {objekt});
            fruehjahr = db.insert("Messreihen", {{"Datum", "2026-03-10 00:00:00"},
                                                 {"Titel", QString::fromUtf8("Frühjahr")}});
            herbst =
                db.insert("Messreihen", {{"Datum", "2026-10-10 00:00:00"}, {"Titel", "Herbst"}});
            const struct {
                const char *nummer;
                int sortIndex;
                double meter;
            } punkte[] = {{"B", 1, 300}, {"C", 2, 100}, {"A", 3, 200}};
            for (const auto &p : punkte) {
                const qint32 mp = db.insert("Messpunkte", {{"SO_ID", objekt},
                                                           {"Nummer", p.nummer},
                                                           {"Typ", "P"},
                                                           {"Meter", p.meter},
                                                           {"SortIndex", p.sortIndex}});
                werteFruehjahr.push_back(messwert(mp, "2026-03-10 09:00:00", fruehjahr, -1.1));
                werteHerbst.push_back(messwert(mp, "2026-10-10 09:00:00", herbst, -2.1));
            }
            EXPECT_TRUE(t.commit());
        }
        rollbackJournal();
        w.resize(1024, 768);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        start();
        node("E" + QString::number(bereich))->setExpanded(true);
        EXPECT_NE(node("SO" + QString::number(objekt)), nullptr);
    }
    ~Aktionsfenster() {
        viewFlags().bNurFernwerte = fern;
        MainFlags.bLetzteMesswerte = letzte;
    }
    qint32 messwert(qint32 mp, const QString &datum, qint32 reihe, double kan1E) {
        return db.insert("MP_MW", {{"MP_ID", mp},
                                   {"Datum", datum},
                                   {"Messtyp", 1},
                                   {"MessreiheID", reihe},
                                   {"Kan1E", kan1E}});
    }
    // The file in rollback-journal mode (the opening of dbMain puts it in
    // WAL mode, where readers are not locked out), the table on a
    // connection of its own.
    void rollbackJournal() {
        w.engine().data().closeDatabase();
        QSqlQuery j(dbMain());
        EXPECT_TRUE(j.exec("PRAGMA journal_mode=DELETE") && j.next() &&
                    j.value(0).toString() == "delete")
            << j.lastError().text().toStdString();
        j.finish();
        ASSERT_TRUE(w.engine().data().setDatabase(db.path()));
        tabellenWartezeit(60000);
    }
    // How long the table's connection waits for a lock: its writes wait so
    // long (and its reader, off the window thread).
    void tabellenWartezeit(int ms) {
        QSqlDatabase tabelle = w.engine().data().database();
        sqlite3_busy_timeout(schema::nativeHandle(tabelle), ms);
    }
    views::RecordSource &quelle() { return w.engine().data(); }
    views::GridModel &model() { return w.engine().model(); }
    views::GridView *grid() { return w.Grid1(); }
    views::TableEngine &engine() { return w.engine(); }
    void reiter(const QString &caption) {
        views::ViewTabs *t = w.findChild<views::ViewTabs *>("TabStrip1");
        for (int i = 1; i <= t->tabCount(); ++i)
            if (t->caption(i) == caption)
                t->select(i);
        QApplication::processEvents();
    }
    QString stand() { return w.statusPanels().text("Tabelle"); }
    QString frei() { return w.statusPanels().text("Help"); }
    // Waits until the view and its rows are read (or failed).
    bool gelesen() {
        return testsupport::waitUntil(
            [this] {
                return !engine().wartetAufAnsicht() && !quelle().isReading() && !quelle().zaehlt();
            },
            20000);
    }
    // The object's tab `caption`, read.
    void zeigeObjekt(const QString &caption) {
        click("SO" + QString::number(objekt));
        reiter(caption == "KKS" ? "MESS" : "KKS");
        reiter(caption);
        ASSERT_TRUE(gelesen());
        ASSERT_FALSE(engine().ansichtNichtGelesen());
    }
    // The points' numbers as the table shows them, top to bottom.
    QStringList nummern() {
        QStringList l;
        const int c = engine().state().role(Role::Nummer);
        for (int r = 0; r < model().dataRows(); ++r)
            l << model().displayText(r, c).trimmed();
        return l;
    }
    // The captions of the table's columns.
    QStringList spalten() {
        QStringList l;
        for (int c = 0; c < model().columns(); ++c)
            l << model().headerData(c, Qt::Horizontal).toString();
        return l;
    }
    // The values the table shows, by their keys.
    std::vector<QVariant> werte() {
        std::vector<QVariant> l;
        for (int r = 0; r < model().dataRows(); ++r)
            l.push_back(model().fieldValue(r, "MW_ID"));
        return l;
    }
    void klickKopf(Role rolle) {
        QHeaderView *kopf = grid()->horizontalHeader();
        const int col = engine().state().role(rolle);
        const int x = kopf->sectionViewportPosition(col) + kopf->sectionSize(col) / 2;
        QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, QPoint(x, kopf->height() / 2));
    }
    QVariant wert(const QString &sql) {
        QSqlQuery q(dbMain());
        return SqlAusfuehren(q, sql, {objekt}) && q.next() ? q.value(0) : QVariant();
    }
    int kommentarSpalte() {
        for (int c = 0; c < model().columns(); ++c)
            if (model().column(c).dataField == "Kommentar")
                return c;
        return -1;
    }
};

// The other program, the file taken for itself at once (as a compaction or
// an import of another office takes it); given back once.
struct Sperre {
    testsupport::FremdeSperre fremd;
    bool gesperrt = true;
    explicit Sperre(const QString &pfad) : fremd(pfad) { EXPECT_TRUE(fremd.sperreSobaldFrei()); }
    void freigeben() {
        if (std::exchange(gesperrt, false))
            fremd.gibFrei();
    }
};

// Types `text` into `w` as a keyboard does, the letters beyond ASCII
// (umlauts, ß) included.
void tippeText(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A window timer that counts its ticks while it lives.
struct Takt {
    int takte = 0;
    QTimer timer;
    Takt() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++takte; });
        timer.start(5);
    }
    bool lief() {
        const int vorher = takte;
        return testsupport::waitUntil([&] { return takte >= vorher + 3; }, 20000);
    }
};

const QString kLangeSperre = QStringLiteral(
    "Grund: Die Datenbank ist gesperrt: ein anderes Programm schreibt gerade in sie oder hält "
    "sie für sich allein.");

}  // namespace

// Clicks on the Nummer and Meter headings of the object's KKS tab while
// another program holds the file: no click waits, the status line says
// that the order is stored once the database is free, and the table keeps
// the stored order meanwhile; a lock that lasts longer than a write waits
// is told once; once the lock is given back the last order chosen is
// stored and the points come in it without another click. Clicking back
// to the stored order leaves nothing to store.
TEST(AktionenSperre, AHeadingClickedUnderALockStoresTheOrderOnceTheLockIsGone) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    struct Fall {
        const char *name;
        std::vector<Role> klicks;
        int code;
        QStringList folge;
        const char *reihenfolge;
    };
    const Fall faelle[] = {
        {"Nummer", {Role::Nummer}, 2, {"A", "B", "C"}, "nach Nummer aufsteigend"},
        {"Nummer twice",
         {Role::Nummer, Role::Nummer},
         3,
         {"C", "B", "A"},
         "nach Nummer absteigend"},
        {"Nummer, then Meter",
         {Role::Nummer, Role::Meter},
         4,
         {"C", "A", "B"},
         "nach Meter aufsteigend"},
        {"back to the stored order",
         {Role::Nummer, Role::Nummer, Role::Nummer},
         0,
         {"B", "C", "A"},
         ""},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aktionsfenster f;
        f.zeigeObjekt("KKS");
        ASSERT_EQ(f.nummern(), (QStringList{"B", "C", "A"}));
        // A lock lasts once it is held longer than dbMain waits for one.
        QSqlQuery(dbMain()).exec("PRAGMA busy_timeout=300");

        Sperre sperre(f.db.path());
        const int schlaefe = f.schlaf.schlaefe();
        Takt takt;
        for (Role r : fall.klicks)
            f.klickKopf(r);
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefe) << "the window waited for the lock";
        ASSERT_TRUE(takt.lief());
        if (fall.code == 0) {
            EXPECT_FALSE(f.engine().reihenfolgeOffen());
            EXPECT_EQ(f.frei(), "");
            EXPECT_EQ(f.nummern(), (QStringList{"B", "C", "A"})) << "the table keeps its rows";
        } else {
            EXPECT_TRUE(f.engine().reihenfolgeOffen());
            EXPECT_TRUE(f.frei().contains("wird gespeichert, sobald die Datenbank frei ist"))
                << f.frei().toStdString();
            if (fall.code == 2)
                testsupport::saveWidgetPng(&f.w, "sort-order-waits-for-lock");
            // The table shows the order the object keeps.
            EXPECT_EQ(f.nummern(), (QStringList{"B", "C", "A"}));
            EXPECT_EQ(f.model().headingStyle(f.engine().state().role(Role::Nummer)),
                      HeadingStyle::Heading);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !f.ui.messages().empty(); }, 20000));
            EXPECT_EQ(f.ui.messageTexts().join('|').toStdString(),
                      (QStringLiteral("Die neue Reihenfolge der Messpunkte (") + fall.reihenfolge +
                       QStringLiteral(") von „Leitung 2“ ist noch nicht gespeichert.\r\n\r\n") +
                       kLangeSperre +
                       QStringLiteral("\r\n\r\nSie wird gespeichert, sobald die Datenbank frei "
                                      "ist, und die Tabelle zeigt die Messpunkte dann in ihr; "
                                      "bis dahin gilt die gespeicherte Reihenfolge (in der "
                                      "festgelegten Reihenfolge)."))
                          .toStdString());
            EXPECT_TRUE(takt.lief());
            EXPECT_TRUE(f.engine().reihenfolgeOffen());
            EXPECT_EQ(f.schlaf.schlaefe(), schlaefe) << "the window waited for the lock";
        }
        sperre.freigeben();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !f.engine().reihenfolgeOffen(); }, 20000));
        ASSERT_TRUE(f.gelesen());
        EXPECT_EQ(f.wert("SELECT SortCrit FROM Schutzobjekte WHERE ID = ?").toInt(), fall.code);
        EXPECT_EQ(auswahl().SortCrit, fall.code);
        EXPECT_EQ(f.nummern(), fall.folge);
        EXPECT_EQ(f.frei(), "");
        EXPECT_LE(f.ui.messages().size(), 1u) << "a lasting lock is told once";
    }
}

// The program ended while an order waits for the lock: one more try, and
// the user is told that it was not stored.
TEST(AktionenSperre, AnOrderStillWaitingAtTheEndIsToldLost) {
    Aktionsfenster f;
    f.zeigeObjekt("KKS");
    Sperre sperre(f.db.path());
    f.klickKopf(Role::Meter);
    ASSERT_TRUE(f.engine().reihenfolgeOffen());
    f.w.close();
    EXPECT_FALSE(f.engine().reihenfolgeOffen());
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.ui.messageTexts()[0].toStdString(),
              (QStringLiteral("Die neue Reihenfolge der Messpunkte (nach Meter aufsteigend) von "
                              "„Leitung 2“ wurde nicht gespeichert.\r\n\r\n") +
               kLangeSperre +
               QStringLiteral("\r\n\r\nDas Objekt behält die gespeicherte Reihenfolge (in der "
                              "festgelegten Reihenfolge)."))
                  .toStdString());
    sperre.freigeben();
    EXPECT_EQ(f.wert("SELECT SortCrit FROM Schutzobjekte WHERE ID = ?").toInt(), 0);
}

// Another series chosen in the series view while another program holds the
// file: the choice returns without waiting, the table shows the wait's sign
// and nothing of a series as data; once the lock is given back the series
// chosen comes by itself (or, after Esc, with F5), its values and its name
// in the box.
TEST(AktionenSperre, ASeriesChosenUnderALockComesOnceTheLockIsGone) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc, then F5" : "by itself");
        Aktionsfenster f;
        f.zeigeObjekt("MESS");
        QComboBox *box = f.w.cboGrid();
        ASSERT_EQ(box->currentData().toInt(), f.herbst) << "the newest series";
        ASSERT_EQ(f.werte(), f.werteHerbst);
        const QStringList spalten = f.spalten();
        const int index = box->findData(f.fruehjahr);
        ASSERT_GT(index, 0);

        Sperre sperre(f.db.path());
        const int schlaefe = f.schlaf.schlaefe();
        Takt takt;
        box->setCurrentIndex(index);
        emit box->activated(index);
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefe) << "the window waited for the lock";
        ASSERT_TRUE(takt.lief());
        EXPECT_TRUE(f.engine().wartetAufAnsicht());
        EXPECT_EQ(f.grid()->cursor().shape(), Qt::WaitCursor);
        EXPECT_TRUE(f.stand().contains("Die Datenbank ist gesperrt")) << f.stand().toStdString();
        EXPECT_TRUE(f.stand().contains(QDir::toNativeSeparators(f.db.path())));
        EXPECT_EQ(f.model().dataRows(), 0) << "nothing of a series shown as data";
        EXPECT_NE(auswahl().MessreiheID, f.fruehjahr);
        if (!esc)
            testsupport::saveWidgetPng(&f.w, "series-waits-for-lock");
        if (esc) {
            QTest::keyClick(f.grid(), Qt::Key_Escape);
            EXPECT_FALSE(f.engine().wartetAufAnsicht());
            EXPECT_TRUE(f.engine().ansichtNichtGelesen());
        }
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefe) << "the window waited for the lock";

        sperre.freigeben();
        if (esc) {
            QApplication::processEvents();
            EXPECT_TRUE(f.engine().ansichtNichtGelesen()) << "after Esc only F5 reads it";
            f.grid()->setFocus();
            QTest::keyClick(f.grid(), Qt::Key_F5);
        }
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return !f.engine().ansichtNichtGelesen(); }, 20000));
        ASSERT_TRUE(f.gelesen());
        EXPECT_EQ(f.engine().state().GridTyp, 7);
        EXPECT_EQ(f.spalten(), spalten) << "the series view whole";
        EXPECT_EQ(f.werte(), f.werteFruehjahr);
        EXPECT_EQ(box->currentData().toInt(), f.fruehjahr);
        EXPECT_EQ(auswahl().MessreiheID, f.fruehjahr);
        EXPECT_EQ(f.grid()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(f.stand().contains("gesperrt")) << f.stand().toStdString();
        EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
    }
}

// An object's comment typed into the area's list and confirmed with Enter
// while another program holds the file: the column's type is not read
// then, the row's write waits with the hourglass and the status line's
// text while the window's timers run, and SQLite never sleeps on the
// window thread. Where the lock is given back during the wait the comment
// is stored as typed; where it outlasts the wait the row is refused, told
// once, and keeps what was typed, stored with the next Enter once the lock
// is gone.
TEST(AktionenSperre, ACommentEditedUnderALockIsStoredAsTyped) {
    const QString getippt =
        QString::fromUtf8("Baujahr 2007, PP-Umhüllung, Kreuzung DB-Strecke, Straße Öd");
    for (const bool bleibt : {false, true}) {
        SCOPED_TRACE(bleibt ? "the lock outlasts the wait" : "the lock goes during the wait");
        Aktionsfenster f;
        f.click("E" + QString::number(f.bereich));
        ASSERT_TRUE(f.gelesen());
        const int spalte = f.kommentarSpalte();
        ASSERT_GE(spalte, 0);
        ASSERT_EQ(f.model().dataRows(), 1);
        f.tabellenWartezeit(bleibt ? 600 : 60000);

        Sperre sperre(f.db.path());
        const int schlaefe = f.schlaf.schlaefe();
        int takteImWarten = 0;
        QString warten;
        QTimer blick;
        QObject::connect(&blick, &QTimer::timeout, [&] {
            const QCursor *zeiger = QApplication::overrideCursor();
            if (!zeiger || zeiger->shape() != Qt::WaitCursor)
                return;
            if (++takteImWarten != 3)
                return;
            warten = f.frei();
            if (!bleibt) {
                testsupport::saveWidgetPng(&f.w, "comment-write-waits-for-lock");
                sperre.freigeben();
            }
        });
        blick.start(5);
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.model().index(0, spalte));
        f.grid()->edit(f.model().index(0, spalte));
        QWidget *editor = QApplication::focusWidget();
        QTest::keySequence(editor, QKeySequence::SelectAll);
        tippeText(editor, getippt);
        QTest::keyClick(editor, Qt::Key_Return);
        blick.stop();
        EXPECT_GE(takteImWarten, 3) << "the window's timers ran during the write's wait";
        EXPECT_TRUE(warten.contains("von einem anderen Programm gesperrt")) << warten.toStdString();
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefe) << "the window waited for the lock";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (bleibt) {
            ASSERT_EQ(f.ui.messages().size(), 1u);
            const QString text = f.ui.messageTexts()[0];
            EXPECT_TRUE(text.startsWith("Die Zeile konnte nicht gespeichert werden."))
                << text.toStdString();
            EXPECT_TRUE(text.contains("gesperrt")) << text.toStdString();
            EXPECT_EQ(f.model().displayText(0, spalte), getippt) << "the cell keeps the text";
            sperre.freigeben();
            EXPECT_EQ(f.wert("SELECT Kommentar FROM Schutzobjekte WHERE ID = ?").toString(), "alt");
            f.ui.clear();
            f.grid()->setFocus();
            QTest::keyClick(f.grid(), Qt::Key_Return);
        }
        EXPECT_EQ(f.wert("SELECT Kommentar FROM Schutzobjekte WHERE ID = ?").toString(), getippt);
        EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
    }
}

// The object list shown while another program holds the file, by a way
// that does not wait for the view (a refresh of the window): the column
// types cannot be read then and nothing of that failed read is kept. An
// edit under the lock is refused, said why in German, and the text stays
// in the cell; once the lock is gone the types are read, so a comment
// longer than the column holds is refused for its length and one that
// fits is stored.
TEST(AktionenSperre, ColumnTypesThatCouldNotBeReadAreReadAgainAtTheEdit) {
    Aktionsfenster f;
    {
        Sperre sperre(f.db.path());
        // The builder's own lookups are not this test's: they fail at once.
        const DbOhneWarten sofort(dbMain());
        f.engine().apply(f.area.Grid_ShowSchutzobjekte(f.bereich));
    }
    f.grid()->setFocus();
    QTest::keyClick(f.grid(), Qt::Key_F5);
    ASSERT_TRUE(f.gelesen());
    ASSERT_EQ(f.model().dataRows(), 1);
    const int spalte = f.kommentarSpalte();
    ASSERT_GE(spalte, 0);
    const auto tippe = [&](const QString &text) {
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.model().index(0, spalte));
        f.grid()->edit(f.model().index(0, spalte));
        QWidget *editor = QApplication::focusWidget();
        QTest::keySequence(editor, QKeySequence::SelectAll);
        tippeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };

    {
        Sperre sperre(f.db.path());
        const int schlaefe = f.schlaf.schlaefe();
        tippe("kurz");
        EXPECT_EQ(f.schlaf.schlaefe(), schlaefe) << "the window waited for the lock";
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messageTexts()[0].toStdString(),
                  (QStringLiteral("Die Eingabe in der Spalte 'Kommentar (Name, Nummer)' kann "
                                  "jetzt nicht geprüft werden und wurde nicht übernommen; sie "
                                  "bleibt in der Zelle.\r\n\r\n") +
                   kLangeSperre +
                   QStringLiteral("\r\n\r\nBestätigen Sie sie erneut, sobald die Datenbank "
                                  "frei ist."))
                      .toStdString());
        const auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the cell's editor stays open";
        EXPECT_EQ(editor->text(), "kurz");
        f.ui.clear();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(f.grid(), Qt::Key_Escape);
    EXPECT_EQ(f.wert("SELECT Kommentar FROM Schutzobjekte WHERE ID = ?").toString(), "alt");

    tippe(QString(256, QChar(0x00FC)));
    ASSERT_EQ(f.ui.messages().size(), 1u) << "the text's length was not checked";
    EXPECT_EQ(f.ui.messageTexts()[0].toStdString(),
              "Die Eingabe in der Spalte 'Kommentar (Name, Nummer)' ist zu lang: erlaubt sind "
              "höchstens 255 Zeichen, eingegeben wurden 256.");
    f.ui.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(f.grid(), Qt::Key_Escape);

    const QString passt(255, QChar(0x00DF));
    tippe(passt);
    EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(f.wert("SELECT Kommentar FROM Schutzobjekte WHERE ID = ?").toString(), passt);
}
