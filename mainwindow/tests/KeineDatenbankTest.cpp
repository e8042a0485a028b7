// The main window with no database open, reached as a user reaches it: a
// switch in the options while every opening for writing in the database's
// folder is refused from the k-th on, so that the way back fails too. Every
// command of the menus and the toolbar, and the OK of every dialog they
// open, either says the one sentence that no database is open or does its
// work without the database; no settings file changes, the window stays.
// Every way back (the options, a compaction, a new start) gives tree,
// table, tick and receiving again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include "TickWindow.h"
#include "gsm/SmsQueue.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/ViewFlags.h"
#include "platform/IniFile.h"
#include "platform/UserSettings.h"
#include "platform/ui/QtUi.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ModalBox.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

using namespace mainwindow;

namespace {

const QSize kSchirm(1024, 768);

// What no message of the program may say: SQLite's and Qt's English.
const char *const kEnglisch[] = {"database not open", "not open",       "no database",
                                 "unable to open",    "disk I/O error", "no such",
                                 "readonly database", "malformed",      "Driver not loaded"};

// Every file a command could write a setting to: Corvane.ini and the
// per-user store, with their bytes.
std::map<QString, QByteArray> einstellungen(const QString &programmordner) {
    std::map<QString, QByteArray> dateien;
    const auto lies = [&dateien](const QString &pfad) {
        QFile f(pfad);
        dateien[pfad] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    };
    lies(programmordner + QStringLiteral("/Corvane.ini"));
    QDirIterator it(platform::userSettingsRoot(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        lies(it.next());
    return dateien;
}

int zeilen(const char *tabelle) {
    QSqlQuery q(dbMain());
    return q.exec(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(tabelle)) && q.next()
               ? q.value(0).toInt()
               : -1;
}

// A loaded window after its first tick, with the site database and a
// second one in the same folder; three areas and sensor 4711, which the
// forwarding table of Corvane.ini names. Every dialog of a command is
// confirmed with OK; the options with the database `wohin` typed in.
struct Fenster : TickWindow {
    testsupport::FakeChart chart;
    testsupport::FakeHandheld handheld;
    QString vorher;
    QString andere;
    QString wohin;
    // The dialogs shown, by class.
    QStringList dialoge;
    std::optional<testsupport::SqliteStoerung> schicht;
    bool bereit = false;

    Fenster() {
        w.setChart(&chart);
        w.setHandheld(&handheld);
        w.setDialogRunner([this](QDialog &d) { bestaetige(d); });
        if (!loaded)
            return;
        w.Timer1_Timer();
        vorher = Programm.sDBPath;
        andere = QFileInfo(vorher).absolutePath() + QStringLiteral("/andere.mdb");
        QSqlQuery q(dbMain());
        for (const char *name : {"Nord", "Süd", "West"})
            q.exec(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('%1')")
                       .arg(QString::fromUtf8(name)));
        q.exec(QStringLiteral("INSERT INTO Sensoren (Serial, Telefon) VALUES (4711, '')"));
        platform::IniFile(Programm.sAppPath + QStringLiteral("Corvane.ini"))
            .write(QStringLiteral("SMS Sensoren"), QStringLiteral("1"), QStringLiteral("4711"));
        bereit = schema::createStartDatabase(andere);
        // What the options and the modem settings write, written once with
        // the database open: their OK writes the same again. Corvane.ini
        // names the database: there and back again.
        wechsle(andere);
        wechsle(vorher);
        send(QStringLiteral("miCom"));
        schicht.emplace(QFileInfo(vorher).absolutePath());
        bereit = bereit && schicht->bereit();
        f.ui.clear();
        dialoge.clear();
    }
    ~Fenster() {
        schicht.reset();
        w.setChart(nullptr);
        w.setHandheld(nullptr);
    }

    void bestaetige(QDialog &d) {
        dialoge << QString::fromLatin1(d.metaObject()->className());
        if (auto *o = qobject_cast<Dlg_Optionen *>(&d)) {
            if (!wohin.isEmpty())
                o->txtDir(0)->setText(wohin);
            o->btnOK()->click();
        } else if (auto *ok = d.findChild<QPushButton *>(QStringLiteral("btnOK"))) {
            ok->click();
        } else {
            d.accept();
        }
    }
    void send(const QString &key) { w.dispatcher().barMain_ToolClick(key); }
    // The options confirmed with the database `pfad`.
    void wechsle(const QString &pfad) {
        wohin = pfad;
        send(QStringLiteral("miOptions"));
    }

    // Leaves the window without a database: the switch to the other
    // database is refused, and so is the way back, every opening for
    // writing in the folder refused with EIO from the k-th of the switch on
    // (the first k that does it; `jedesMal` before each switch). The cause
    // lasts until heile().
    bool ohneDatenbank(const std::function<void()> &jedesMal = {}) {
        for (int k = 1; k < 80; ++k) {
            if (jedesMal)
                jedesMal();
            schicht->verweigereOpenAb(k, EIO, testsupport::SqliteStoerung::Aufrufe::ZumSchreiben,
                                      true);
            wechsle(andere);
            if (w.ohneDatenbank())
                return true;
            schicht->aufheben();
            if (Programm.sDBPath != vorher)
                wechsle(vorher);
        }
        return false;
    }
    void heile() { schicht->aufheben(); }

    // The whole program again on `pfad`: dbMain and the table on it, the
    // tree with its areas, the area list, and the timer running and taking
    // a received message from the queue into the database.
    void ganzWieder(MainWindow &fenster, const QString &pfad) {
        EXPECT_FALSE(fenster.ohneDatenbank());
        ASSERT_TRUE(dbMain().isOpen());
        EXPECT_TRUE(dbMain().databaseName().contains(pfad))
            << dbMain().databaseName().toStdString();
        EXPECT_TRUE(fenster.engine().data().database().databaseName().contains(pfad));
        EXPECT_GT(fenster.TreeView1()->topLevelItemCount(), 0);
        EXPECT_EQ(fenster.engine().state().GridTyp, 0);
        EXPECT_EQ(fenster.engine().data().rowCount(), 3);
        EXPECT_TRUE(fenster.statusPanels().text(QStringLiteral("Tabelle")).contains("3"))
            << fenster.statusPanels().text(QStringLiteral("Tabelle")).toStdString();
        EXPECT_TRUE(fenster.timer1Enabled());
        EXPECT_TRUE(fenster.Timer1().isActive());
        const int vorherEmpfangen = zeilen("SMS_Empfang");
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,140315133001,")));
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return GSM_RcvQueueCount() == 0 && zeilen("SMS_Empfang") == vorherEmpfangen + 1;
            },
            30000))
            << GSM_RcvQueueCount() << " in the queue, " << zeilen("SMS_Empfang") << " stored";
        fenster.Timer1().stop();
    }

    // The window without a database, whole: nothing open on either file's
    // connection, no tick, an empty tree and table, the state said in the
    // status bar.
    void ohneGanz() {
        EXPECT_TRUE(w.ohneDatenbank());
        EXPECT_FALSE(dbMain().isOpen());
        EXPECT_FALSE(w.engine().data().isOpen());
        EXPECT_FALSE(w.timer1Enabled());
        EXPECT_FALSE(w.Timer1().isActive());
        EXPECT_EQ(w.TreeView1()->topLevelItemCount(), 0);
        EXPECT_EQ(w.engine().data().rowCount(), 0);
        EXPECT_EQ(w.statusPanels().text(QStringLiteral("Tabelle")),
                  QStringLiteral("Keine Datenbank geöffnet"));
    }
};

}  // namespace

// The switch that leaves no database: told while no tick runs (a tick in
// the message's event loop would take a received message with dbMain
// closed), and the window is without a database as a whole.
TEST(NoDatabase, ASwitchWithNoWayBackStopsTheTickBeforeItTellsIt) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Fenster t;
    ASSERT_TRUE(t.loaded && t.bereit);
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,140315133001,")));
    std::vector<bool> tickBeiMeldung;
    t.f.ui.whileOpen = [&t, &tickBeiMeldung] {
        tickBeiMeldung.push_back(t.w.timer1Enabled());
        t.w.Timer1_Timer();
    };
    // The report window, the chart and the handheld dialog show what came
    // from the database.
    ASSERT_TRUE(t.ohneDatenbank([&t] {
        t.f.print.previewVisible = true;
        t.w.Grid1()->hide();
        t.w.picGraphic()->show();
        t.chart.calls.clear();
        t.handheld.calls.clear();
    }));
    t.f.ui.whileOpen = {};
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    ASSERT_FALSE(tickBeiMeldung.empty());
    for (const bool an : tickBeiMeldung)
        EXPECT_FALSE(an);
    t.ohneGanz();
    EXPECT_EQ(t.handheld.calls, std::vector<QString>{"closeTransferDialog()"});
    EXPECT_FALSE(t.f.print.previewVisible);
    EXPECT_TRUE(t.w.gridShown());
    EXPECT_TRUE(t.w.picGraphic()->isHidden());
    EXPECT_EQ(
        std::count(t.chart.calls.begin(), t.chart.calls.end(), QStringLiteral("Chart_Hide()")), 1);
    EXPECT_FALSE(viewFlags().bObjektGewaehlt || viewFlags().bBereichGewaehlt);
    EXPECT_FALSE(t.w.tools().isEnabled(QStringLiteral("tlExport")));
    t.w.resize(kSchirm);
    t.w.show();
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(&t.w, QStringLiteral("no-database-window")).isEmpty());
    // The sentence a refused command says, as the program shows it.
    QString bild;
    testsupport::BeiMeldung bei([&bild](QMessageBox *box) {
        bild = testsupport::saveWidgetPng(box, QStringLiteral("no-database-command-refused"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtUi(&t.w).msgBox(MainWindow::keineDatenbankText(),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION,
                                QStringLiteral("Corvane"));
    EXPECT_FALSE(bild.isEmpty());
    t.heile();
    while (GSM_RcvQueueCount() > 0)
        GSM_GetRcvMsg();
}

namespace {

// How a command goes while no database is open.
enum class Ohne {
    Abgelehnt,  // the one sentence, nothing else
    Laeuft,     // its work without the database, no message
    Oeffnet,    // opens the database Corvane.ini names: the refusal told once
};

struct Befehl {
    const char *key;
    Ohne wie;
    // The dialog its OK confirms, when it runs one.
    const char *dialog = nullptr;
    // Set up before the command, checked after it.
    std::function<void(Fenster &)> vorher = {};
    std::function<void(Fenster &)> nachher = {};
};

const std::vector<Befehl> &befehle() {
    using O = Ohne;
    static const std::vector<Befehl> liste = {
        {"tlPrintTable", O::Abgelehnt},
        {"miPrintTable", O::Abgelehnt},
        {"tlPrintGraphic", O::Abgelehnt},
        {"miPrintGraphic", O::Abgelehnt},
        {"tlImport", O::Abgelehnt},
        {"miImport", O::Abgelehnt},
        {"tlExport", O::Abgelehnt},
        {"miExport", O::Abgelehnt},
        {"tlKartex", O::Abgelehnt},
        {"miReceive", O::Abgelehnt},
        {"miSend", O::Abgelehnt},
        {"tlHandy", O::Abgelehnt},
        {"miHandy", O::Abgelehnt},
        {"tlSensor", O::Abgelehnt},
        {"miSensor", O::Abgelehnt},
        {"tlViewTable", O::Abgelehnt},
        {"miViewTable", O::Abgelehnt},
        {"tlViewGraphic", O::Abgelehnt},
        {"miViewGraphic", O::Abgelehnt},
        // Switched on, the modem would take messages no database can store.
        {"tlModem",
         O::Abgelehnt,
         nullptr,
         {},
         [](Fenster &) { EXPECT_FALSE(viewFlags().bModemAktiv); }},
        {"miModem",
         O::Abgelehnt,
         nullptr,
         {},
         [](Fenster &) { EXPECT_FALSE(viewFlags().bModemAktiv); }},
        {"miGetNewSMS", O::Abgelehnt},
        {"miDBdup", O::Abgelehnt},
        {"miDBDelVLMW", O::Abgelehnt},
        {"miDBDelMPMW", O::Abgelehnt},
        {"miDBlog", O::Abgelehnt},
        {"miDecodeReglog", O::Abgelehnt},
        {"miTIRVImport", O::Abgelehnt},
        {"miDel", O::Abgelehnt},
        {"miRenumberMeter", O::Abgelehnt},
        {"miEditLKSWatch", O::Abgelehnt},
        // Switched off it goes off, as with a database.
        {"miModem", O::Laeuft, nullptr,
         [](Fenster &t) {
             viewFlags().bModemAktiv = true;
             t.w.dispatcher().showModemTools(true);
         },
         [](Fenster &t) {
             EXPECT_FALSE(viewFlags().bModemAktiv);
             EXPECT_FALSE(t.w.tools().isChecked(QStringLiteral("tlModem")));
         }},
        {"tlPrinter", O::Laeuft, "QPageSetupDialog"},
        {"miPrinter", O::Laeuft, "QPageSetupDialog"},
        {"miCom", O::Laeuft, "Dlg_ComPort"},
        {"miWatch",
         O::Laeuft,
         nullptr,
         {},
         [](Fenster &t) {
             ASSERT_NE(t.w.dispatcher().watch(), nullptr);
             EXPECT_TRUE(t.w.dispatcher().watch()->isVisible());
             t.send(QStringLiteral("miWatch"));
         }},
        {"miKartexInstall",
         O::Laeuft,
         nullptr,
         {},
         [](Fenster &t) {
             EXPECT_EQ(t.handheld.calls, std::vector<QString>{"Kartex_DiskInstall()"});
         }},
        {"miInfo",
         O::Laeuft,
         nullptr,
         {},
         [](Fenster &t) {
             EXPECT_EQ(t.f.ui.count(testsupport::UiCall::About), 1);
             const QString text = t.f.ui.calls.empty() ? QString() : t.f.ui.calls.back().text;
             EXPECT_EQ(text, QStringLiteral("Corvane ") + t.w.version().sVersion +
                                 QStringLiteral("  ") + t.w.version().sBuild);
         }},
        // The options confirmed as they stand open the database again.
        {"miOptions", O::Oeffnet, "mainwindow::Dlg_Optionen"},
        // The compaction compacts the database once it opens.
        {"miDBcomp", O::Oeffnet, nullptr, [](Fenster &t) { t.f.ui.answer(platform::ID_YES); }},
    };
    return liste;
}

}  // namespace

// Every command of the menus and the toolbar (and the customers' own),
// while no database is open and its cause lasts: refused with the one
// sentence, or done without the database; an opening it tries told once
// with the file and the cause. No English, no file named that is not
// asked for, no settings file changed, no dialog of a refused command, the
// window open and still without a database. Then the end of the program.
TEST(NoDatabase, EveryCommandIsRefusedWithOneSentenceOrRunsWithoutTheDatabase) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    Fenster t;
    ASSERT_TRUE(t.loaded && t.bereit);
    t.w.resize(kSchirm);
    t.w.show();
    // Every tool of the window has its row.
    QStringList mitZeile;
    for (const Befehl &b : befehle())
        mitZeile << QString::fromLatin1(b.key);
    mitZeile << QStringLiteral("miExit");  // last, below
    for (const QString &key : t.w.tools().keys())
        if (!key.startsWith(QLatin1String("mnu")))
            EXPECT_TRUE(mitZeile.contains(key)) << key.toStdString() << " has no row";

    ASSERT_TRUE(t.ohneDatenbank());
    const auto dateien = einstellungen(t.f.folder());
    t.wohin.clear();
    for (const Befehl &b : befehle()) {
        SCOPED_TRACE(b.key);
        t.f.ui.clear();
        t.dialoge.clear();
        t.handheld.calls.clear();
        if (b.vorher)
            b.vorher(t);
        std::optional<testsupport::LogCapture> protokoll;
        // A command that does not open the database runs no statement.
        if (b.wie != Ohne::Oeffnet)
            protokoll.emplace(
                std::initializer_list<const char *>{"corvane.sitedb", "corvane.views.engine"});
        t.send(QString::fromLatin1(b.key));
        if (protokoll)
            EXPECT_TRUE(protokoll->lines.isEmpty()) << protokoll->lines.join('|').toStdString();
        protokoll.reset();
        const std::vector<testsupport::UiCall> meldungen = t.f.ui.messages();
        const QStringList texte = t.f.ui.messageTexts();
        for (const testsupport::UiCall &c : t.f.ui.calls)
            for (const char *wort : kEnglisch)
                EXPECT_FALSE(c.text.contains(QLatin1String(wort), Qt::CaseInsensitive))
                    << c.text.toStdString();
        switch (b.wie) {
        case Ohne::Abgelehnt:
            EXPECT_EQ(texte, QStringList{MainWindow::keineDatenbankText()})
                << texte.join('|').toStdString();
            EXPECT_EQ(t.f.ui.calls.size(), 1u);
            EXPECT_TRUE(t.dialoge.isEmpty()) << t.dialoge.join(' ').toStdString();
            EXPECT_TRUE(t.handheld.calls.empty());
            break;
        case Ohne::Laeuft: EXPECT_TRUE(texte.isEmpty()) << texte.join('|').toStdString(); break;
        case Ohne::Oeffnet: {
            // The compaction's question first.
            const int frage = QLatin1String(b.key) == QLatin1String("miDBcomp") ? 1 : 0;
            EXPECT_EQ(texte.size(), frage + 1) << texte.join('|').toStdString();
            if (texte.size() != frage + 1)
                break;
            EXPECT_TRUE(texte[frage].contains(QDir::toNativeSeparators(t.vorher)))
                << texte[frage].toStdString();
            EXPECT_NE(meldungen[frage].style & platform::MB_ICONEXCLAMATION, 0);
            break;
        }
        }
        EXPECT_EQ(t.dialoge, b.dialog ? QStringList{QString::fromLatin1(b.dialog)} : QStringList{})
            << t.dialoge.join(' ').toStdString();
        if (b.nachher)
            b.nachher(t);
        EXPECT_TRUE(einstellungen(t.f.folder()) == dateien) << "a settings file changed";
        EXPECT_TRUE(t.w.isVisible());
        EXPECT_EQ(Programm.sDBPath, t.vorher);
        t.ohneGanz();
    }

    // The program ends when the user ends it, and only then; with nothing to
    // say.
    t.f.ui.clear();
    t.send(QStringLiteral("miExit"));
    EXPECT_FALSE(t.w.isVisible());
    EXPECT_TRUE(t.f.ui.messages().empty()) << t.f.ui.messageTexts().join('|').toStdString();
    t.heile();
}

// The ways back once the cause is gone: the options confirmed as they
// stand, a compaction (the database compacted as with one open: the area
// list, the tree), and a new start; each gives the whole program again,
// the tick running and taking a received message into the database.
TEST(NoDatabase, EveryWayBackGivesTreeTableTickAndReceivingAgain) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    for (const char *weg : {"options", "compaction", "new start"}) {
        SCOPED_TRACE(weg);
        Fenster t;
        ASSERT_TRUE(t.loaded && t.bereit);
        ASSERT_TRUE(t.ohneDatenbank());
        const auto dateien = einstellungen(t.f.folder());
        t.heile();
        t.f.ui.clear();
        if (QLatin1String(weg) == QLatin1String("options")) {
            t.wechsle(t.vorher);
            EXPECT_TRUE(t.f.ui.messages().empty()) << t.f.ui.messageTexts().join('|').toStdString();
            EXPECT_TRUE(einstellungen(t.f.folder()) == dateien);
            t.ganzWieder(t.w, t.vorher);
        } else if (QLatin1String(weg) == QLatin1String("compaction")) {
            t.f.ui.answer(platform::ID_YES);
            t.send(QStringLiteral("miDBcomp"));
            EXPECT_EQ(t.f.ui.messages().size(), 1u)  // the question
                << t.f.ui.messageTexts().join('|').toStdString();
            EXPECT_TRUE(einstellungen(t.f.folder()) == dateien);
            t.ganzWieder(t.w, t.vorher);
        } else {
            t.w.Form_Unload();
            DB_Schliessen();
            MainWindow neu;
            ASSERT_TRUE(startIn(neu, t.f)) << t.f.ui.messageTexts().join('|').toStdString();
            neu.mainLoop().setDriverStep([] {});
            EXPECT_TRUE(t.f.ui.messages().empty()) << t.f.ui.messageTexts().join('|').toStdString();
            t.ganzWieder(neu, t.vorher);
            neu.Form_Unload();
        }
    }
}
