// What was typed into the table when something rebuilds or leaves the view:
// every path (tab click, tree click, the main loop's refresh, a header
// click, a database command, closing the window) either finds it written or
// the user told once and the view still holding it; Esc drops a refused
// row. A message box held open over ticks keeps the rows as they are.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iostream>

#include "decoding/MainLoop.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/tests/TickWindow.h"
#include "mainwindow/tests/TreeFixture.h"
#include "platform/ui/QtUi.h"
#include "sitedb/MainServices.h"
#include "testsupport/Artifacts.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/ModalBox.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedUserSettings.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/ViewTabs.h"

namespace {

enum Spalte {
    cID,
    cNummer,
    cMeter,
    cOrt,
};

// The points of object L1 shown in the table (view 3), L2 beside it in the
// tree; the database refuses the location "verboten".
struct Tabelle {
    testsupport::ScopedUserSettings store;
    testsupport::FakePrintWindow print;
    TreeFixture t;
    qint32 e = 0, so = 0, so2 = 0, mp = 0;

    Tabelle() {
        t.w.setPrintPreview(&print);
        e = t.db.addBereich("Nord");
        so = t.db.addSchutzobjekt(e, "L1");
        so2 = t.db.addSchutzobjekt(e, "L2");
        mp = t.db.addMesspunkt(so, "1");
        t.db.addMesspunkt(so, "2");
        t.exec("UPDATE Messpunkte SET Ort = 'alt'");
        t.exec("CREATE TRIGGER OrtVerboten BEFORE UPDATE OF Ort ON Messpunkte "
               "WHEN NEW.Ort = 'verboten' BEGIN SELECT RAISE(ABORT, 'Ort gesperrt'); END");
        t.w.engine().data().setConnection(t.db.db());
        t.w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&t.w));
        t.start();
        t.expand(QString("E%1").arg(e));
        t.click(QString("SO%1").arg(so));
        t.w.tabs()->show();
        QApplication::processEvents();
        t.builders.clear();
        t.ui.clear();
        MainFlags.bNeueDaten = false;
    }
    ~Tabelle() { MainFlags.bNeueDaten = false; }
    views::GridView *grid() { return t.w.Grid1(); }
    views::GridModel &model() { return t.w.engine().model(); }
    // `text` typed into the editor of the first point's cell `col`, left open.
    void tippe(int col, const QString &text) {
        grid()->setFocus();
        grid()->setCurrentIndex(model().index(0, col));
        grid()->edit(model().index(0, col));
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    QString gespeichert() {
        QSqlQuery q(t.db.db());
        q.prepare("SELECT Ort FROM Messpunkte WHERE ID = ?");
        q.addBindValue(mp);
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }
    bool rief(const QString &call) { return t.calls().contains(call); }
};

struct Pfad {
    const char *name;
    std::function<void(Tabelle &)> gehe;
    // The view was rebuilt or left.
    std::function<bool(Tabelle &)> verlassen;
    // A refresh waits while a cell is edited instead of taking its text.
    bool wartetAufEditor = false;
};

const Pfad kPfade[] = {
    {"tab click",
     [](Tabelle &f) {
         views::ViewTabs *tabs = f.t.w.tabs();
         QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
     },
     [](Tabelle &f) { return f.rief(QString("Grid_ShowMesswerte(%1)").arg(f.so)); }},
    {"tree click",
     [](Tabelle &f) {
         QTreeWidget &tree = f.t.tree();
         const QRect r = tree.visualItemRect(f.t.node(QString("SO%1").arg(f.so2)));
         QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, r.center());
     },
     [](Tabelle &f) { return f.rief(QString("Grid_ShowMaskendaten(%1)").arg(f.so2)); }},
    {"refresh after new data",
     [](Tabelle &f) {
         MainFlags.bNeueDaten = true;
         f.t.w.mainLoop().refreshStep();
         f.t.w.mainLoop().refreshStep();
     },
     [](Tabelle &) { return !MainFlags.bNeueDaten; }, true},
    {"header click",
     [](Tabelle &f) {
         QHeaderView *h = f.grid()->horizontalHeader();
         const int x = h->sectionViewportPosition(cNummer) + h->sectionSize(cNummer) / 2;
         QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
     },
     [](Tabelle &f) { return f.model().headingStyle(cNummer) != views::HeadingStyle::Heading; }},
    {"database command",
     [](Tabelle &f) {
         f.t.ui.answer(platform::ID_NO);
         f.t.w.dispatcher().barMain_ToolClick("miDBcomp");
     },
     [](Tabelle &f) {
         for (const QString &m : f.t.ui.messageTexts())
             if (m.startsWith("Die Komprimierung"))
                 return true;
         return false;
     }},
    {"closing the window", [](Tabelle &f) { f.t.w.close(); },
     [](Tabelle &f) { return !f.t.w.isVisible(); }},
};

TEST(EditLifecycle, TypedRowIsWrittenBeforeEveryPathLeavesTheView) {
    for (const Pfad &p : kPfade) {
        SCOPED_TRACE(p.name);
        for (const bool editorOffen : {false, true}) {
            SCOPED_TRACE(editorOffen ? "editor still open" : "row pending after Shift+Tab");
            Tabelle f;
            f.tippe(cOrt, "Weg");
            if (!editorOffen)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(f.grid()->isEditing(), editorOffen);
            ASSERT_EQ(f.gespeichert(), "alt");
            p.gehe(f);
            EXPECT_TRUE(f.t.ui.messages().empty() ||
                        f.t.ui.messageTexts().first().startsWith("Die Komprimierung"));
            if (editorOffen && p.wartetAufEditor) {
                // The user is typing: the refresh comes on a later tick.
                EXPECT_FALSE(p.verlassen(f));
                EXPECT_TRUE(f.grid()->isEditing());
                EXPECT_EQ(f.gespeichert(), "alt");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                p.gehe(f);
            }
            EXPECT_EQ(f.gespeichert(), "Weg");
            EXPECT_TRUE(p.verlassen(f));
        }
    }
}

TEST(EditLifecycle, RefusedRowIsToldOnceKeptAsTypedAndDroppedWithEsc) {
    for (const Pfad &p : kPfade) {
        SCOPED_TRACE(p.name);
        Tabelle f;
        f.tippe(cOrt, "verboten");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_FALSE(f.grid()->isEditing());
        ASSERT_TRUE(f.model().isDirty());
        p.gehe(f);
        ASSERT_EQ(f.t.ui.messages().size(), 1u) << f.t.ui.messageTexts().join("|").toStdString();
        const QString text = f.t.ui.messages()[0].text;
        EXPECT_TRUE(text.startsWith("Die Zeile konnte nicht gespeichert werden."))
            << text.toStdString();
        EXPECT_TRUE(text.contains("Spalte: Ort")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ort gesperrt")) << text.toStdString();
        EXPECT_FALSE(p.verlassen(f));
        EXPECT_EQ(f.model().displayText(0, cOrt), "verboten") << "the view holds what was typed";
        EXPECT_EQ(f.gespeichert(), "alt");
        EXPECT_TRUE(f.t.w.isVisible());

        // Esc drops the row's edits; the path goes through now.
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Escape);
        EXPECT_FALSE(f.model().isDirty());
        EXPECT_EQ(f.model().displayText(0, cOrt), "alt");
        f.t.ui.clear();
        p.gehe(f);
        EXPECT_TRUE(p.verlassen(f));
        EXPECT_EQ(f.gespeichert(), "alt");
    }
}

TEST(EditLifecycle, RefusedInputInAnOpenEditorIsToldOnceAndStays) {
    for (const Pfad &p : kPfade) {
        SCOPED_TRACE(p.name);
        Tabelle f;
        f.tippe(cMeter, "abc");
        p.gehe(f);
        EXPECT_FALSE(p.verlassen(f));
        EXPECT_EQ(f.t.ui.messages().size(), p.wartetAufEditor ? 0u : 1u);
        if (!p.wartetAufEditor)
            EXPECT_TRUE(f.t.ui.messages()[0].text.contains("keine gültige Zahl"));
        ASSERT_TRUE(f.grid()->isEditing());
        auto *editor = qobject_cast<QLineEdit *>(f.grid()->indexWidget(f.model().index(0, cMeter)));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), "abc");
    }
}

// A refused input's message stays open while the main timer ticks three
// times with new data waiting: the rows are not read again under it (the
// box is about them), and the refresh comes with the first tick after.
TEST(EditLifecycle, MessageBoxHeldOpenOverTicksKeepsTheRowsUntilItCloses) {
    testsupport::ScopedTestViewBuilders builders;
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.w.Timer1_Timer();
    {
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec("INSERT INTO Eigentuemer (Name) VALUES ('Nord')"));
    }
    ASSERT_TRUE(t.w.engine().refresh());
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    views::GridView *grid = t.w.Grid1();
    views::GridModel &m = t.w.engine().model();
    int name = 0;
    while (name < m.columns() && m.column(name).dataField != "Name")
        ++name;
    ASSERT_LT(name, m.columns());
    grid->setFocus();
    grid->setCurrentIndex(m.index(0, name));
    grid->edit(m.index(0, name));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    const QString zuLang(300, QLatin1Char('x'));
    editor->setText(zuLang);

    int ticks = 0;
    int refreshes = 0;
    t.f.ui.whileOpen = [&] {
        for (int i = 0; i < 3; ++i) {
            MainFlags.bNeueDaten = true;
            t.w.Timer1_Timer();
            ++ticks;
            refreshes += MainFlags.bNeueDaten ? 0 : 1;
        }
    };
    QTest::keyClick(editor, Qt::Key_Return);
    t.f.ui.whileOpen = nullptr;
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(refreshes, 0) << "no refresh while the box is open";
    ASSERT_EQ(t.f.ui.messages().size(), 1u);
    EXPECT_TRUE(t.f.ui.messages()[0].text.contains("höchstens 255 Zeichen"));
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(qobject_cast<QLineEdit *>(grid->indexWidget(m.index(0, name)))->text(), zuLang);
    EXPECT_EQ(m.displayText(0, name), "Nord");

    // The editor still open: the next tick waits; Esc ends it, the tick after
    // reads the rows again.
    t.w.Timer1_Timer();
    EXPECT_TRUE(MainFlags.bNeueDaten);
    QTest::keyClick(grid->indexWidget(m.index(0, name)), Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    t.w.Timer1_Timer();
    EXPECT_FALSE(MainFlags.bNeueDaten);
    EXPECT_EQ(m.displayText(0, name), "Nord");
}

// Pictures to look at: the table holding a refused row as typed, and the
// message about it as the program shows it.
TEST(EditLifecycle, PicturesOfARefusedRowAndItsMessage) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Tabelle f;
    f.t.w.resize(1024, 768);
    QApplication::processEvents();
    f.tippe(cOrt, "verboten");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    kPfade[0].gehe(f);
    ASSERT_EQ(f.t.ui.messages().size(), 1u);
    testsupport::saveWidgetPng(&f.t.w, "edit-refused-row");

    QString bild;
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        bild = testsupport::saveWidgetPng(box, "edit-refused-row-message");
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtUi(&f.t.w).msgBox(f.t.ui.messages()[0].text, f.t.ui.messages()[0].style,
                                  f.t.ui.messages()[0].title);
    EXPECT_FALSE(bild.isEmpty());
}

// Another program holding the database's write lock for as long as it lives.
class AndereAnwendung {
public:
    explicit AndereAnwendung(const QString &pfad) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(pfad);
        m_ok = db.open() && QSqlQuery(db).exec("BEGIN IMMEDIATE");
    }
    ~AndereAnwendung() { gibFrei(); }
    bool ok() const { return m_ok; }
    void gibFrei() {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }

private:
    inline static const QString kName = "andere_anwendung";
    bool m_ok = false;
};

// The table's writes wait briefly for a lock, so that a test of one held
// for long does not wait the program's five seconds at each try.
void kurzesWarten() {
    QSqlQuery(dbMain()).exec("PRAGMA busy_timeout=100");
}

// A row refused while another program held the write lock: said once, with
// the lock named, and the typed value stays. Once the lock is gone the next
// way out writes the row without a word and goes on; the refresh, tried on
// every tick, too.
TEST(EditLifecycle, RowRefusedForALockIsWrittenOnTheNextWayOutOnceItIsGone) {
    for (const Pfad &p : kPfade) {
        SCOPED_TRACE(p.name);
        Tabelle f;
        kurzesWarten();
        AndereAnwendung andere(f.t.db.path());
        ASSERT_TRUE(andere.ok());
        f.tippe(cOrt, "Weg");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        p.gehe(f);
        ASSERT_EQ(f.t.ui.messages().size(), 1u) << f.t.ui.messageTexts().join("|").toStdString();
        const QString text = f.t.ui.messages()[0].text;
        EXPECT_TRUE(text.startsWith("Die Zeile konnte nicht gespeichert werden."))
            << text.toStdString();
        // The reason in German alone, without SQLite's English words.
        EXPECT_TRUE(text.contains("Grund: Die Datenbank ist gesperrt: ein anderes Programm "
                                  "schreibt gerade in sie oder hält sie für sich allein.\r\n"))
            << text.toStdString();
        EXPECT_FALSE(text.contains("database is locked")) << text.toStdString();
        EXPECT_TRUE(text.contains("Enter") && text.contains("Esc") &&
                    text.contains("keine neuen Messwerte"))
            << text.toStdString();
        EXPECT_FALSE(p.verlassen(f));
        EXPECT_EQ(f.model().displayText(0, cOrt), "Weg");
        EXPECT_EQ(f.gespeichert(), "alt");

        // The user's next action comes once the window's events have run.
        QApplication::processEvents();
        andere.gibFrei();
        f.t.ui.clear();
        p.gehe(f);
        EXPECT_EQ(f.gespeichert(), "Weg");
        EXPECT_TRUE(p.verlassen(f));
        for (const QString &m : f.t.ui.messageTexts())
            EXPECT_TRUE(m.startsWith("Die Komprimierung")) << m.toStdString();
    }
}

// The lock still held on the way out: the row is tried again and the user
// chooses. Yes tries once more and, refused again, says so as at first and
// stays; Cancel stays with the typed value; No drops it and goes on. The
// refresh asks nothing: the row's message said that new rows wait for it.
TEST(EditLifecycle, RowStillRefusedOnTheWayOutLetsTheUserChoose) {
    for (const Pfad &p : kPfade) {
        SCOPED_TRACE(p.name);
        Tabelle f;
        kurzesWarten();
        AndereAnwendung andere(f.t.db.path());
        ASSERT_TRUE(andere.ok());
        f.tippe(cOrt, "Weg");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        p.gehe(f);
        ASSERT_EQ(f.t.ui.messages().size(), 1u);
        f.t.ui.clear();

        QApplication::processEvents();
        const bool auffrischung = p.wartetAufEditor;  // the one path a timer takes
        if (auffrischung) {
            p.gehe(f);
            EXPECT_TRUE(f.t.ui.messages().empty());
            EXPECT_FALSE(p.verlassen(f));
            EXPECT_EQ(f.model().displayText(0, cOrt), "Weg");
            continue;
        }
        for (const int antwort : {platform::ID_YES, platform::ID_CANCEL}) {
            QApplication::processEvents();
            f.t.ui.clear();
            f.t.ui.answer(antwort);
            p.gehe(f);
            const auto boxen = f.t.ui.messages();
            ASSERT_EQ(boxen.size(), antwort == platform::ID_YES ? 2u : 1u)
                << f.t.ui.messageTexts().join("|").toStdString();
            EXPECT_EQ(boxen[0].style & 0x0F, platform::MB_YESNOCANCEL);
            EXPECT_TRUE(boxen[0].text.contains("Spalte: Ort")) << boxen[0].text.toStdString();
            EXPECT_TRUE(boxen[0].text.contains("Die Datenbank ist gesperrt"))
                << boxen[0].text.toStdString();
            EXPECT_TRUE(boxen[0].text.contains("Nein: die Eingaben verwerfen"));
            if (antwort == platform::ID_YES)
                EXPECT_TRUE(boxen[1].text.startsWith("Die Zeile konnte nicht gespeichert werden."));
            EXPECT_FALSE(p.verlassen(f));
            EXPECT_EQ(f.model().displayText(0, cOrt), "Weg");
            EXPECT_TRUE(f.t.w.isVisible());
        }

        QApplication::processEvents();
        f.t.ui.clear();
        f.t.ui.answer(platform::ID_NO);
        p.gehe(f);
        // The header click goes on to store the point order, which the lock
        // holds up in its turn.
        if (std::string(p.name) != "header click")
            EXPECT_TRUE(p.verlassen(f));
        EXPECT_EQ(f.gespeichert(), "alt");
        EXPECT_FALSE(f.model().isDirty());
    }
}

// The refused row's message promises that leaving the table writes the row
// again and asks when that fails. The promise holds however the row stands
// when the user leaves: the editor still open as the refused Enter left it,
// opened again on the row, or another value typed into it meanwhile (a
// refresh tick then says nothing either). The lock stays held throughout:
// Cancel keeps the row as typed, No drops it.
TEST(EditLifecycle, RefusedRowAsksOnTheWayOutHoweverItsEditorStands) {
    const Pfad beenden{"Beenden",
                       [](Tabelle &f) { f.t.w.dispatcher().barMain_ToolClick("miExit"); },
                       [](Tabelle &f) { return !f.t.w.isVisible(); }};
    const struct {
        const char *zeile;
        const Pfad &weg;
        // What the user does with the row after its message.
        std::function<void(Tabelle &)> danach;
        const char *angezeigt;
    } faelle[] = {
        {"editor left open by the refused Enter", kPfade[0], [](Tabelle &) {}, "Weg"},
        {"editor left open by the refused Enter", beenden, [](Tabelle &) {}, "Weg"},
        {"editor closed and opened again on the row", kPfade[1],
         [](Tabelle &f) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             ASSERT_FALSE(f.grid()->isEditing());
             QTest::keyClick(f.grid(), Qt::Key_F2);
             ASSERT_TRUE(f.grid()->isEditing());
         },
         "Weg"},
        {"another value typed, editor still open", kPfade[5],
         [](Tabelle &) { QTest::keyClicks(QApplication::focusWidget(), "2"); }, "Weg2"},
        {"another value typed and taken into the row", beenden,
         [](Tabelle &f) {
             QTest::keyClicks(QApplication::focusWidget(), "2");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
             ASSERT_FALSE(f.grid()->isEditing());
             MainFlags.bNeueDaten = true;
             f.t.w.mainLoop().refreshStep();
             EXPECT_TRUE(f.t.ui.messages().empty()) << "the refresh tick says nothing";
         },
         "Weg2"},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(std::string(fall.zeile) + ", " + fall.weg.name);
        Tabelle f;
        kurzesWarten();
        AndereAnwendung andere(f.t.db.path());
        ASSERT_TRUE(andere.ok());
        f.tippe(cOrt, "Weg");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(f.t.ui.messages().size(), 1u);
        EXPECT_TRUE(f.t.ui.messages()[0].text.contains(
            "Beim Verlassen der Tabelle wird die Zeile erneut gespeichert; gelingt das nicht, "
            "werden Sie gefragt."));
        ASSERT_TRUE(f.grid()->isEditing());
        QApplication::processEvents();
        f.t.ui.clear();
        fall.danach(f);
        f.t.ui.clear();

        QApplication::processEvents();
        f.t.ui.answer(platform::ID_CANCEL);
        fall.weg.gehe(f);
        auto boxen = f.t.ui.messages();
        ASSERT_EQ(boxen.size(), 1u) << f.t.ui.messageTexts().join("|").toStdString();
        EXPECT_EQ(boxen[0].style & 0x0F, platform::MB_YESNOCANCEL) << boxen[0].text.toStdString();
        EXPECT_TRUE(boxen[0].text.startsWith("Die Zeile konnte wieder nicht gespeichert werden."));
        EXPECT_TRUE(boxen[0].text.contains("Die Datenbank ist gesperrt"));
        EXPECT_FALSE(fall.weg.verlassen(f));
        EXPECT_TRUE(f.t.w.isVisible());
        EXPECT_EQ(f.model().displayText(0, cOrt), fall.angezeigt);

        QApplication::processEvents();
        f.t.ui.clear();
        f.t.ui.answer(platform::ID_NO);
        fall.weg.gehe(f);
        boxen = f.t.ui.messages();
        ASSERT_FALSE(boxen.empty());
        EXPECT_EQ(boxen[0].style & 0x0F, platform::MB_YESNOCANCEL);
        EXPECT_TRUE(fall.weg.verlassen(f));
        EXPECT_FALSE(f.model().isDirty());
        EXPECT_EQ(f.gespeichert(), "alt");
    }
}

// The database on a real full disk (a small tmpfs): the edit is refused
// with the disk named in German, the typed value stays in the row, and once
// there is room again the way out writes it.
TEST(EditLifecycle, RowRefusedOnAFullDiskKeepsTheValueAndIsWrittenOnceThereIsRoom) {
    testsupport::KleinesDateisystem fs(4096);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
    Tabelle f;
    ASSERT_TRUE(f.t.db.moveTo(fs.pfad()));
    // The table shown again on the moved database.
    f.t.w.engine().data().setConnection(f.t.db.db());
    f.t.click(QString("SO%1").arg(f.so));
    f.t.ui.clear();
    ASSERT_TRUE(fs.fuelle(0));
    f.tippe(cOrt, "Weg");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    kPfade[0].gehe(f);
    ASSERT_EQ(f.t.ui.messages().size(), 1u) << f.t.ui.messageTexts().join("|").toStdString();
    const QString text = f.t.ui.messages()[0].text;
    EXPECT_TRUE(text.contains("Grund: Der Datenträger der Datenbank ist voll.\r\n"))
        << text.toStdString();
    EXPECT_FALSE(kPfade[0].verlassen(f));
    EXPECT_EQ(f.model().displayText(0, cOrt), "Weg");
    EXPECT_EQ(f.gespeichert(), "alt");

    QApplication::processEvents();
    fs.leere();
    f.t.ui.clear();
    kPfade[0].gehe(f);
    EXPECT_TRUE(f.t.ui.messages().empty());
    EXPECT_TRUE(kPfade[0].verlassen(f));
    EXPECT_EQ(f.gespeichert(), "Weg");
}

// A picture to look at: the question on the way out of a row that is
// still refused, as the program shows it.
TEST(EditLifecycle, PictureOfTheQuestionOnTheWayOut) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Tabelle f;
    kurzesWarten();
    AndereAnwendung andere(f.t.db.path());
    ASSERT_TRUE(andere.ok());
    f.tippe(cOrt, "Weg");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    kPfade[0].gehe(f);
    QApplication::processEvents();
    f.t.ui.clear();
    f.t.ui.answer(platform::ID_CANCEL);
    kPfade[0].gehe(f);
    ASSERT_EQ(f.t.ui.messages().size(), 1u);
    const auto frage = f.t.ui.messages()[0];

    QString bild;
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        bild = testsupport::saveWidgetPng(box, "edit-refused-row-question");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    platform::QtUi(&f.t.w).msgBox(frage.text, frage.style, frage.title);
    EXPECT_FALSE(bild.isEmpty());
}

namespace {

// A click of the user's mouse on `w` at `p`. When a message box comes up
// while the button is down (on its press), the button comes up over the box:
// the box takes the release, `w` never gets it.
void klicke(Tabelle &f, QWidget *w, QPoint p, std::function<void()> waehrendFrage = nullptr) {
    bool losgelassen = false;
    f.t.ui.whileOpen = [&] {
        losgelassen = true;
        if (waehrendFrage)
            waehrendFrage();
    };
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    if (!losgelassen)
        QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    f.t.ui.whileOpen = nullptr;
}

// The tree's selected node and the table name the same object: the
// selection the table's view stands for, and in the points view the rows
// are that object's points.
void stimmenUeberein(Tabelle &f) {
    QTreeWidgetItem *n = f.t.tree().currentItem();
    ASSERT_NE(n, nullptr);
    const QString knoten = mainwindow::NavTree::key(n);
    EXPECT_EQ(knoten, QString("SO%1").arg(auswahl().SObjektID)) << "the tree on another object";
    EXPECT_TRUE(n->isSelected());
    if (f.t.w.engine().state().GridTyp != 3)
        return;
    QStringList punkte;
    QSqlQuery q(f.t.db.db());
    q.prepare("SELECT Nummer FROM Messpunkte WHERE SO_ID = ?");
    q.addBindValue(knoten.mid(2).toInt());
    q.exec();
    while (q.next())
        punkte << q.value(0).toString();
    QStringList zeilen;
    for (int r = 0; r < f.model().dataRows(); ++r)
        zeilen << f.model().displayText(r, cNummer);
    punkte.sort();
    zeilen.sort();
    EXPECT_EQ(zeilen, punkte) << "the table shows another object's points";
}

}  // namespace

// A row refused for another program's lock, and the user leaves it every
// way that asks, answering the question each way: "Ja" once the lock is gone
// (the row is stored), "Ja" with the lock still held (refused again, the
// view stays), "Nein" (the typed value dropped), "Abbrechen" (stays).
// Afterwards the tree's node and the table show the same object: the node
// clicked (or moved to by a key) and its view, or the old node and its view.
TEST(EditLifecycle, AfterTheQuestionOnTheWayOutTreeAndTableAgree) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    const struct {
        const char *name;
        std::function<void(Tabelle &, std::function<void()>)> gehe;
        // The way takes the user elsewhere once the row lets it go.
        std::function<bool(Tabelle &)> verlassen;
    } wege[] = {
        {"tab click",
         [](Tabelle &f, std::function<void()> frage) {
             views::ViewTabs *tabs = f.t.w.tabs();
             klicke(f, tabs, tabs->tabRect(1).center(), frage);
         },
         kPfade[0].verlassen},
        {"tree click",
         [](Tabelle &f, std::function<void()> frage) {
             QTreeWidget &tree = f.t.tree();
             const QRect r = tree.visualItemRect(f.t.node(QString("SO%1").arg(f.so2)));
             klicke(f, tree.viewport(), r.center(), frage);
         },
         kPfade[1].verlassen},
        {"tree key",
         [](Tabelle &f, std::function<void()> frage) {
             f.t.ui.whileOpen = frage;
             f.t.tree().setFocus();
             QTest::keyClick(&f.t.tree(), Qt::Key_Down);
             f.t.ui.whileOpen = nullptr;
         },
         kPfade[1].verlassen},
        {"header click",
         [](Tabelle &f, std::function<void()> frage) {
             QHeaderView *h = f.grid()->horizontalHeader();
             const int x = h->sectionViewportPosition(cNummer) + h->sectionSize(cNummer) / 2;
             klicke(f, h->viewport(), QPoint(x, 5), frage);
         },
         kPfade[3].verlassen},
        {"database command",
         [](Tabelle &f, std::function<void()> frage) {
             f.t.ui.whileOpen = frage;
             f.t.w.dispatcher().barMain_ToolClick("miDBcomp");
             f.t.ui.whileOpen = nullptr;
         },
         kPfade[4].verlassen},
        {"closing the window",
         [](Tabelle &f, std::function<void()> frage) {
             f.t.ui.whileOpen = frage;
             f.t.w.close();
             f.t.ui.whileOpen = nullptr;
         },
         kPfade[5].verlassen},
    };
    const struct {
        const char *name;
        int antwort;
        bool sperreGeht;  // the other program gives the lock back while the question shows
        const char *gespeichert;
        bool weiter;  // the way goes on
    } antworten[] = {
        {"Ja", platform::ID_YES, true, "Weg", true},
        {"Ja, noch gesperrt", platform::ID_YES, false, "alt", false},
        {"Nein", platform::ID_NO, false, "alt", true},
        {"Abbrechen", platform::ID_CANCEL, false, "alt", false},
    };
    for (const auto &weg : wege) {
        for (const auto &a : antworten) {
            SCOPED_TRACE(std::string(weg.name) + ", " + a.name);
            Tabelle f;
            f.t.db.addMesspunkt(f.so2, "21");
            // The object's node chosen in the tree, as the user does.
            f.t.tree().selectNode(f.t.node(QString("SO%1").arg(f.so)));
            f.t.w.resize(1024, 768);
            kurzesWarten();
            auto andere = std::make_unique<AndereAnwendung>(f.t.db.path());
            ASSERT_TRUE(andere->ok());
            f.tippe(cOrt, "Weg");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            f.t.ui.answer(platform::ID_OK).answer(platform::ID_NO);
            weg.gehe(f, nullptr);
            ASSERT_EQ(f.t.ui.messages().size(), 1u);
            ASSERT_TRUE(f.t.ui.messages()[0].text.startsWith("Die Zeile konnte nicht gespeichert"));
            stimmenUeberein(f);
            QApplication::processEvents();
            f.t.ui.clear();
            f.t.builders.clear();

            // The question; the answer the user gives.
            f.t.ui.answer(a.antwort);
            if (a.antwort == platform::ID_YES && !a.sperreGeht)
                f.t.ui.answer(platform::ID_OK);
            f.t.ui.answer(platform::ID_NO);  // no compaction
            weg.gehe(f, [&] {
                if (a.sperreGeht)
                    andere.reset();
            });
            const auto boxen = f.t.ui.messages();
            ASSERT_FALSE(boxen.empty());
            EXPECT_TRUE(boxen[0].text.startsWith("Die Zeile konnte wieder nicht gespeichert"))
                << boxen[0].text.toStdString();
            QApplication::processEvents();
            EXPECT_EQ(f.gespeichert(), a.gespeichert);
            // The header click goes on to store the point order, which the
            // lock still held holds up in its turn: the order waits for the
            // lock (the status line says so) and the table keeps the stored
            // one meanwhile.
            const bool kopf = std::string(weg.name) == "header click";
            EXPECT_EQ(weg.verlassen(f), a.weiter && !(kopf && !a.sperreGeht));
            if (kopf && a.weiter && !a.sperreGeht) {
                EXPECT_EQ(boxen.size(), 1u) << f.t.ui.messageTexts().join("|").toStdString();
                EXPECT_TRUE(f.t.w.engine().reihenfolgeOffen());
                EXPECT_TRUE(f.t.w.statusPanels().text("Help").contains(
                    "wird gespeichert, sobald die Datenbank frei ist"));
            } else if (kopf) {
                EXPECT_EQ(boxen.size(), a.antwort == platform::ID_YES && !a.sperreGeht ? 2u : 1u)
                    << f.t.ui.messageTexts().join("|").toStdString();
            }
            if (std::string(weg.name) == "closing the window" && a.weiter)
                continue;
            stimmenUeberein(f);
            if (std::string(weg.name) == "tree click" && a.antwort == platform::ID_YES &&
                a.sperreGeht)
                testsupport::saveWidgetPng(&f.t.w, "edit-tree-after-yes");
        }
    }
}

// Keys in the tree choose a node as a click on it does: from object L1 an
// arrow, Home, End or a typed name (a node without a key among them) moves
// to the node Qt's own navigation names, and the table shows what a click
// on that node shows: the same builders asked, the same view and heading.
TEST(EditLifecycle, TreeKeysShowTheNodesViewAsAClick) {
    Tabelle f;
    mainwindow::NavTree &tree = f.t.tree();
    QTreeWidgetItem *l1 = f.t.node(QString("SO%1").arg(f.so));
    const auto vonL1 = [&] {
        // What was typed before is forgotten, as after a pause: an empty
        // search starts the next one afresh.
        tree.keyboardSearch(QString());
        tree.selectNode(l1);
        f.t.w.TreeView1_NodeClick(l1);
        f.t.builders.clear();
    };
    // The view the table shows: its number, heading, first header field
    // (the object's name in an object's view) and rows.
    const auto ansicht = [&] {
        return QStringList{QString::number(f.t.w.engine().state().GridTyp),
                           f.t.w.lblGrid(0)->text(), f.t.w.txtGrid(0)->text(),
                           QString::number(f.model().dataRows())}
            .join('|');
    };
    const auto unter = [&](QTreeWidgetItem *n) { return tree.itemBelow(n); };
    const struct {
        const char *name;
        std::function<void()> tasten;
        std::function<QTreeWidgetItem *()> ziel;
    } faelle[] = {
        {"Down", [&] { QTest::keyClick(&tree, Qt::Key_Down); }, [&] { return unter(l1); }},
        {"Up", [&] { QTest::keyClick(&tree, Qt::Key_Up); }, [&] { return tree.itemAbove(l1); }},
        {"Left", [&] { QTest::keyClick(&tree, Qt::Key_Left); }, [&] { return l1->parent(); }},
        {"Home", [&] { QTest::keyClick(&tree, Qt::Key_Home); },
         [&] { return tree.topLevelItem(0); }},
        {"End", [&] { QTest::keyClick(&tree, Qt::Key_End); },
         [&] { return tree.topLevelItem(tree.topLevelItemCount() - 1); }},
        {"L2 typed", [&] { QTest::keyClicks(&tree, "L2"); },
         [&] { return f.t.node(QString("SO%1").arg(f.so2)); }},
        {"Nord typed", [&] { QTest::keyClicks(&tree, "Nord"); }, [&] { return l1->parent(); }},
        {"Netz typed (a node without a key)", [&] { QTest::keyClicks(&tree, "Netz"); },
         [&] {
             QTreeWidgetItem *m = f.t.node("M");
             for (int i = 0; i < m->childCount(); ++i)
                 if (m->child(i)->text(0) == QString::fromUtf8("Netzausfälle"))
                     return m->child(i);
             return static_cast<QTreeWidgetItem *>(nullptr);
         }},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.name);
        vonL1();
        QTreeWidgetItem *ziel = c.ziel();
        ASSERT_NE(ziel, nullptr);
        ASSERT_NE(ziel, l1);
        const QString zielText = ziel->text(0);
        const QString vorher = ansicht();
        tree.setFocus();
        c.tasten();
        QApplication::processEvents();
        const QString nachTaste = ansicht();
        EXPECT_NE(nachTaste, vorher) << "the table shows the view before: " << vorher.toStdString();
        const QStringList gebaut = f.t.calls();
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_EQ(tree.currentItem()->text(0), zielText);
        EXPECT_TRUE(tree.currentItem()->isSelected());

        vonL1();
        f.t.w.TreeView1_NodeClick(ziel);
        EXPECT_EQ(nachTaste, ansicht());
        // A name typed shows each node its letters pass on the way.
        const QStringList klick = f.t.calls();
        EXPECT_EQ(gebaut.mid(gebaut.size() - klick.size()), klick)
            << gebaut.join('|').toStdString();
    }
    // A key that leaves the current node where it is asks for no view.
    vonL1();
    QTest::keyClick(&tree, Qt::Key_Right);  // L1 opens
    QTest::keyClicks(&tree, "L1");
    EXPECT_EQ(tree.currentItem(), l1);
    EXPECT_TRUE(f.t.calls().isEmpty()) << f.t.calls().join('|').toStdString();
}

// Enter on a row while another program holds the write lock: for the time
// of the wait the window's events run, it shows the hourglass and says in
// its status bar what it waits for; afterwards both are gone, whether the
// lock came free during the wait (the row stored) or not (the row refused,
// told once, after the connection waited as long as it waits).
TEST(EditLifecycle, EnterWaitingForALockShowsTheWait) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    for (const bool frei : {true, false}) {
        SCOPED_TRACE(frei ? "the lock comes free" : "the lock stays");
        Tabelle f;
        f.t.w.resize(1024, 768);
        QApplication::processEvents();
        const QString vorher = f.t.w.statusPanels().text("Help");
        // The wait as long as the connection waits for a lock: where the
        // lock comes free once the wait is seen, long enough only that a
        // write that never sees it ends.
        const int wartezeitMs = frei ? 60000 : 1500;
        QSqlQuery(f.t.db.db()).exec(QString("PRAGMA busy_timeout=%1").arg(wartezeitMs));
        auto andere = std::make_unique<AndereAnwendung>(f.t.db.path());
        ASSERT_TRUE(andere->ok());
        f.tippe(cOrt, "Weg");

        // Looks every 10 ms whether the window shows the wait: the first
        // time, what it shows is taken (and the lock given free).
        bool gesehen = false;
        QString text;
        QTimer blick;
        blick.setInterval(10);
        QObject::connect(&blick, &QTimer::timeout, [&] {
            const QCursor *zeiger = QApplication::overrideCursor();
            if (gesehen || !zeiger || zeiger->shape() != Qt::WaitCursor)
                return;
            gesehen = true;
            text = f.t.w.statusPanels().text("Help");
            if (frei) {
                testsupport::saveWidgetPng(&f.t.w, "edit-waiting-for-lock");
                andere.reset();
            }
        });
        blick.start();
        QElapsedTimer uhr;
        uhr.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        blick.stop();
        EXPECT_TRUE(gesehen) << "the window's events ran and showed the hourglass during the wait";
        EXPECT_TRUE(text.contains("von einem anderen Programm gesperrt")) << text.toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(f.t.w.statusPanels().text("Help"), vorher);
        if (frei) {
            EXPECT_EQ(f.gespeichert(), "Weg");
            EXPECT_TRUE(f.t.ui.messages().empty());
        } else {
            EXPECT_GE(uhr.elapsed(), wartezeitMs) << "waited as long as the connection waits";
            EXPECT_EQ(f.gespeichert(), "alt");
            ASSERT_EQ(f.t.ui.messages().size(), 1u);
            EXPECT_TRUE(
                f.t.ui.messages()[0].text.startsWith("Die Zeile konnte nicht gespeichert werden."));
        }
    }
}

TEST(EditLifecycle, SelectingTheTabShownRaisesNoClick) {
    Tabelle f;
    views::ViewTabs *tabs = f.t.w.tabs();
    ASSERT_EQ(tabs->selectedIndex(), 1);
    tabs->select(1);
    EXPECT_TRUE(f.t.calls().isEmpty());
    tabs->select(2);
    EXPECT_EQ(f.t.calls(), QStringList{QString("Grid_ShowMesswerte(%1)").arg(f.so)});
}

}  // namespace
