// An area opened in the tree (the Right key) while another program holds
// the site database (BEGIN EXCLUSIVE under a rollback journal), and while a
// read of the disk fails: the window never waits for the lock, and what
// could not be read is shown as not read, never as the area's whole
// content; by itself (the lock) or with F5 (a failed read) the area then
// shows its whole content.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <optional>

#include <set>
#include <string>

#include "Leseschichten.h"
#include "TreeFixture.h"
#include "mainwindow/StatusPanels.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/Artifacts.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"
#include "testsupport/WaitUntil.h"

using namespace mainwindow;

namespace {

// Three areas of two objects with twelve points each (added in the order
// of their meter), in a rollback
// journal; dbMain opened again after the layers that count its waits and
// fail its reads, the tree built.
struct Baumlage {
    TreeFixture f;
    std::vector<qint32> bereiche;
    std::optional<Leseschichten> lesen;

    // `weitere` areas besides, with long names, each with an object of one
    // point: the areas and their first objects fill pages of their own.
    explicit Baumlage(int weitere = 0) {
        QSqlQuery w(dbMain());
        EXPECT_TRUE(
            weitere == 0 ||
            w.exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO Eigentuemer (Name) SELECT printf('Bereich %03d ', i) || "
                    "substr(hex(zeroblob(60)), 1, 120) FROM n")
                    .arg(weitere)));
        EXPECT_TRUE(weitere == 0 ||
                    w.exec("INSERT INTO Schutzobjekte (E_ID, Name, Skrit, SortCrit) "
                           "SELECT ID, 'Leitung ' || Name, 850, 0 FROM Eigentuemer"));
        EXPECT_TRUE(weitere == 0 || w.exec("INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter) "
                                           "SELECT ID, 'KP 1', 'P', 100 FROM Schutzobjekte"));
        for (const char *name : {"Nord", "Süd", "West"}) {
            const qint32 e = f.db.addBereich(QString::fromUtf8(name));
            bereiche.push_back(e);
            for (const char *leitung : {"Leitung A", "Leitung B"}) {
                const qint32 so = f.db.addSchutzobjekt(e, QString::fromUtf8(leitung));
                for (int p = 1; p <= 12; ++p)
                    f.db.addMesspunkt(so, QStringLiteral("KP %1").arg(p), "P", p * 100.0);
            }
        }
        // The table's connection would keep the file in WAL mode; the tree
        // reads through dbMain alone.
        lesen.emplace(f);
        f.start();
        f.w.show();
        lesen->oeffneFremde();
    }
    QString bereich(int i) const { return QStringLiteral("E%1").arg(bereiche[size_t(i)]); }
    // The keys of the area's branch below it, the types node and the signs
    // of content not read included.
    std::set<std::string> zweig(const QString &key) {
        std::set<std::string> s;
        QTreeWidgetItem *n = f.node(key);
        std::function<void(QTreeWidgetItem *)> sammle = [&](QTreeWidgetItem *k) {
            for (int i = 0; i < k->childCount(); ++i) {
                s.insert(NavTree::key(k->child(i)).toStdString());
                sammle(k->child(i));
            }
        };
        if (n)
            sammle(n);
        return s;
    }
    // What the opened area shows without a failure: its types node, every
    // object and, for an object not opened, its first point by the
    // object's order (here: by the point's meter), which makes it one to
    // open. Read here.
    std::set<std::string> inhalt(qint32 e) {
        std::set<std::string> s{QStringLiteral("TYP%1").arg(e).toStdString()};
        QSqlQuery q(dbMain());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT o.ID, (SELECT m.ID FROM Messpunkte m WHERE "
                                          "m.SO_ID = o.ID ORDER BY m.Meter LIMIT 1) "
                                          "FROM Schutzobjekte o WHERE o.E_ID = %1")
                               .arg(e)));
        while (q.next()) {
            s.insert(QStringLiteral("SO%1").arg(q.value(0).toInt()).toStdString());
            if (!q.value(1).isNull())
                s.insert(QStringLiteral("MP%1").arg(q.value(1).toInt()).toStdString());
        }
        EXPECT_EQ(s.size(), 5u);
        return s;
    }
    // The Right key on the collapsed area `key`, as the user opens it.
    void oeffne(const QString &key) {
        QTreeWidgetItem *n = f.node(key);
        ASSERT_TRUE(n);
        n->setExpanded(false);
        f.tree().setCurrentItem(n);
        QTest::keyClick(&f.tree(), Qt::Key_Right);
        ASSERT_TRUE(n->isExpanded());
    }
    // The sign's words (its lines one text), and its tip.
    QString zeichen(const QString &key) {
        QTreeWidgetItem *n = f.node(ungelesenSchluessel(key));
        return n ? n->text(0).replace('\n', ' ') : QString();
    }
    // The sign's text shows whole in the tree: its picture and its lines,
    // where the node begins, end within the tree's visible width.
    bool zeichenGanz(const QString &key) {
        NavTree &t = f.tree();
        QTreeWidgetItem *n = f.node(ungelesenSchluessel(key));
        if (!n)
            return false;
        t.scrollToItem(n);
        QApplication::processEvents();
        const QRect platz = t.visualItemRect(n);
        const int breite = t.sizeHintForIndex(t.indexAt(platz.center())).width();
        EXPECT_EQ(t.horizontalScrollBar()->value(), 0);
        return platz.left() + breite <= t.viewport()->width();
    }
    QString zeichenTipp(const QString &key) {
        QTreeWidgetItem *n = f.node(ungelesenSchluessel(key));
        return n ? n->toolTip(0) : QString();
    }
    QString status() const { return f.w.statusPanels().text(QStringLiteral("Help")); }
};

// A window timer fires while the tree shows the wait.
bool fensterTaktLaeuft() {
    bool gelaufen = false;
    QTimer::singleShot(1, [&gelaufen] { gelaufen = true; });
    return testsupport::waitUntil([&] { return gelaufen; }, 20000);
}

}  // namespace

// At 1024 x 768 under a German locale, the tree 132 px wide: the sign
// under the area says whole, without a tool tip, that the area is not read
// and that it comes by itself.
TEST(BaumLesen, AnAreaOpenedUnderAnotherProgramsLockIsReadOnceTheLockIsGone) {
    const testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    Baumlage b;
    b.f.w.resize(1024, 768);
    auto *teiler = b.f.w.findChild<QSplitter *>("picSplitter");
    ASSERT_TRUE(teiler);
    teiler->setSizes({132, teiler->width() - 132});
    QApplication::processEvents();
    ASSERT_EQ(b.f.tree().width(), 132);
    const QString key = b.bereich(1);
    const std::set<std::string> wahr = b.inhalt(b.bereiche[1]);
    ASSERT_TRUE(fuehreAus(b.lesen->fremd, "BEGIN EXCLUSIVE"));
    const int vorher = b.lesen->schlaf->schlaefe();
    b.oeffne(key);
    EXPECT_EQ(b.lesen->schlaf->schlaefe(), vorher) << "the window waited for the lock";
    // The area says that it was not read and comes by itself, and why over
    // the sign; the status bar too.
    EXPECT_EQ(b.zeichen(key), "Nicht gelesen – kommt von selbst");
    EXPECT_TRUE(b.zeichenTipp(key).contains("gesperrt")) << b.zeichenTipp(key).toStdString();
    EXPECT_TRUE(b.status().contains("gesperrt")) << b.status().toStdString();
    EXPECT_TRUE(b.status().contains("Süd")) << b.status().toStdString();
    EXPECT_NE(b.zweig(key), wahr);
    EXPECT_TRUE(fensterTaktLaeuft());
    EXPECT_TRUE(b.zeichenGanz(key));
    testsupport::saveWidgetPng(&b.f.w, QStringLiteral("mainwindow-tree-area-waits-for-lock"));
    // The tries while the lock stays do not wait either.
    ASSERT_TRUE(treeZustand().nachleseTakt);
    int versuche = 0;
    QObject::connect(treeZustand().nachleseTakt, &QTimer::timeout, [&versuche] { ++versuche; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return versuche >= 2; }, 20000));
    EXPECT_EQ(b.lesen->schlaf->schlaefe(), vorher) << "a try waited for the lock";
    EXPECT_FALSE(b.zeichen(key).isEmpty());
    EXPECT_TRUE(fuehreAus(b.lesen->fremd, "ROLLBACK"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.zeichen(key).isEmpty(); }, 20000));
    EXPECT_EQ(b.zweig(key), wahr);
    EXPECT_FALSE(b.status().contains("gesperrt")) << b.status().toStdString();
    EXPECT_TRUE(b.f.ui.messages().empty()) << b.f.ui.messageTexts().join('|').toStdString();
}

// The same for an object of an area opened before: its twelve points.
TEST(BaumLesen, AnObjectOpenedUnderAnotherProgramsLockIsReadOnceTheLockIsGone) {
    Baumlage b;
    b.oeffne(b.bereich(2));
    ASSERT_TRUE(b.zeichen(b.bereich(2)).isEmpty());
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MIN(ID) FROM Schutzobjekte WHERE E_ID = %1")
                           .arg(b.bereiche[2])) &&
                q.next());
    const qint32 so = q.value(0).toInt();
    q.finish();
    const QString key = QStringLiteral("SO%1").arg(so);
    std::set<std::string> wahr;
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID FROM Messpunkte WHERE SO_ID = %1").arg(so)));
    while (q.next())
        wahr.insert(QStringLiteral("MP%1").arg(q.value(0).toInt()).toStdString());
    q.finish();
    ASSERT_EQ(wahr.size(), 12u);
    ASSERT_TRUE(fuehreAus(b.lesen->fremd, "BEGIN EXCLUSIVE"));
    const int vorher = b.lesen->schlaf->schlaefe();
    b.oeffne(key);
    EXPECT_EQ(b.lesen->schlaf->schlaefe(), vorher) << "the window waited for the lock";
    EXPECT_EQ(b.zeichen(key), "Nicht gelesen – kommt von selbst");
    EXPECT_TRUE(b.zeichenTipp(key).contains("gesperrt")) << b.zeichenTipp(key).toStdString();
    EXPECT_TRUE(b.status().contains("Leitung A")) << b.status().toStdString();
    EXPECT_TRUE(fensterTaktLaeuft());
    EXPECT_TRUE(fuehreAus(b.lesen->fremd, "ROLLBACK"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.zeichen(key).isEmpty(); }, 20000));
    EXPECT_EQ(b.zweig(key), wahr);
    EXPECT_TRUE(b.f.node(key)->isExpanded());
}

// One read of the disk refused (EIO below SQLite's file layer) at each read
// in turn of the area's opening, its pages read afresh each time: the area
// shows all of its content, or says that it was not read with the file and
// the cause, in the tree and the status bar; F5 in the tree then reads it
// whole.
TEST(BaumLesen, AnAreaOpenedWhileAReadFailsSaysSoAndF5ReadsItWhole) {
    const testsupport::Systemursache &eio = testsupport::systemursache(EIO);
    Baumlage b;
    const QString key = b.bereich(0);
    const std::set<std::string> wahr = b.inhalt(b.bereiche[0]);
    int gesagt = 0;
    int k = 1;
    for (bool gestoert = true; gestoert; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        ASSERT_LT(k, 500);
        b.f.w.TreeView1_Build();
        // dbMain reads every page anew.
        vergissSeiten();
        b.lesen->schicht->stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
        b.oeffne(key);
        gestoert = b.lesen->schicht->gescheitert() > 0;
        b.lesen->schicht->aufheben();
        const QString zeichen = b.zeichen(key);
        if (zeichen.isEmpty()) {
            EXPECT_FALSE(gestoert) << "a refused read not told";
            EXPECT_EQ(b.zweig(key), wahr);
            continue;
        }
        ++gesagt;
        EXPECT_EQ(zeichen, "Nicht vollständig gelesen – F5 liest neu");
        EXPECT_TRUE(b.zeichenTipp(key).contains(QString::fromUtf8(eio.satz)))
            << b.zeichenTipp(key).toStdString();
        EXPECT_TRUE(b.status().contains(QString::fromUtf8(eio.satz))) << b.status().toStdString();
        EXPECT_TRUE(b.status().contains(QDir::toNativeSeparators(b.f.db.path())))
            << b.status().toStdString();
        for (const char *falsch : {"beschädigt", "disk I/O error", "malformed"})
            EXPECT_FALSE(b.status().contains(QString::fromUtf8(falsch)))
                << b.status().toStdString();
        EXPECT_TRUE(b.f.node(key)->isExpanded());
        if (gesagt == 1)
            testsupport::saveWidgetPng(&b.f.w, QStringLiteral("mainwindow-tree-area-not-read"));
        QTest::keyClick(&b.f.tree(), Qt::Key_F5);
        EXPECT_TRUE(b.zeichen(key).isEmpty());
        EXPECT_EQ(b.zweig(key), wahr);
        EXPECT_FALSE(b.status().contains(QString::fromUtf8(eio.satz)));
    }
    EXPECT_GT(gesagt, 0);
    std::cout << "[ fault    ] EIO on one read at each read of an area's opening: " << k - 1
              << " openings, " << gesagt << " told as not read" << std::endl;
}

// The areas read again (after an import or a switch) while a read fails:
// the areas read so far stay, the areas' node says that they were not all
// read, and F5 reads them whole. The areas fill several pages, so that a
// read fails while their rows are stepped through.
TEST(BaumLesen, TheAreasReadAgainWhileAReadFailsSaySo) {
    Baumlage b(200);
    const std::set<std::string> wahr = b.zweig("D");
    int gesagt = 0;
    int k = 1;
    for (bool gestoert = true; gestoert; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        ASSERT_LT(k, 500);
        b.f.w.TreeView1_Build();
        vergissSeiten();
        while (b.f.node("D")->childCount() > 0)
            b.f.tree().remove(b.f.node("D")->child(0));
        b.lesen->schicht->stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
        b.f.w.fillAreas();
        gestoert = b.lesen->schicht->gescheitert() > 0;
        b.lesen->schicht->aufheben();
        if (b.zeichen("D").isEmpty()) {
            EXPECT_FALSE(gestoert) << "a refused read not told";
            EXPECT_EQ(b.zweig("D"), wahr);
            continue;
        }
        ++gesagt;
        EXPECT_FALSE(b.status().isEmpty());
        b.f.tree().setFocus();
        QTest::keyClick(&b.f.tree(), Qt::Key_F5);
        EXPECT_TRUE(b.zeichen("D").isEmpty());
        EXPECT_EQ(b.zweig("D"), wahr);
    }
    EXPECT_GT(gesagt, 0);
    std::cout << "[ fault    ] EIO on one read at each read of the areas read again: " << k - 1
              << " fills, " << gesagt << " told as not read" << std::endl;
}
