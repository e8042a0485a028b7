/*
 * Drives the handheld dialog in its send mode by simulated clicks and checks what it lists, which
 * files land on the device and how it ends. SendDialog holds folders that stand in for the
 * devices, a site database, and fakes for the main window, messages and progress. A test adds its
 * data, usually with fill(), then calls open(), then clicks, because the lists are read from the
 * site data while the dialog loads. The dialog shares the global handheldState() with the program,
 * so the fixture sets it before the dialog is built and resets it at the end. The tests cover both
 * device generations, a lost connection, dates across locales and time zones, missing areas and
 * the column widths.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <utility>
#include <vector>

#include "exchange/Messdateiimport.h"
#include "handheld/DlgKartexRcv.h"
#include "handheld/HandheldState.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedZeitzone.h"

using namespace kartex;
using namespace handheld_test;

namespace {

// The dialog in send mode over a first-generation device on COM1 (or a
// second-generation one), the main window's tree holding "Nord" and "Süd",
// "Süd" the current area.
struct SendDialog {
    Folders f;
    Site site;
    FolderHcom hcom;
    // Built in the constructor body because its folder depends on the generation under test;
    // open() hands the dialog a reference to the object.
    std::unique_ptr<FolderCeRemote> ce;
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    // A QPointer turns null when the dialog is deleted elsewhere, so the destructor's delete is
    // harmless in that case and before open().
    QPointer<Dlg_KartexRcv> dlg;
    qint32 nord = 0;
    qint32 sued = 0;
    // The areas the dialog reported as chosen (ID, name), in order.
    std::vector<std::pair<qint32, QString>> gemeldet;
    // ID of "Bahnhofstraße", 0 until fill() has run.
    qint32 bhf = 0;

    explicit SendDialog(bool second) {
        // The serial device gets its folder for both generations; the second-generation test
        // relies on this when it expects the port log to stay empty.
        hcom.setPortFolder(1, f.kartex(QString()));
        hcom.faults.freeSpace = 1234567;
        ce = std::make_unique<FolderCeRemote>(second ? f.kartex2(QString()) : QString());
        nord = site.area("Nord");
        sued = site.area("Süd");
        // The tree keys an area as "E" plus its ID. With sued selected below, the dialog is
        // expected to open on "Süd".
        main.tree[QStringLiteral("D")] = {
            {QStringLiteral("E%1").arg(nord), QStringLiteral("Nord"), {}, false},
            {QStringLiteral("E%1").arg(sued), QStringLiteral("Süd"), {}, false}};
        main.sel.BereichID = sued;
    }
    ~SendDialog() {
        // The dialog holds references to hcom and *ce, so it has to go while these members still
        // exist. They are destroyed after this body has run.
        delete dlg.data();
        // The state is global and would otherwise carry bIsKartexDlg into the next test.
        handheldState().reset();
    }
    void open() {
        handheldState().bIsKartexDlg = true;
        dlg = new Dlg_KartexRcv(hcom, *ce);
        // The mode and the callback are set before Form_Load(), so that loading already runs in
        // send mode and a report made during it is recorded.
        dlg->bIsSendDlg = true;
        dlg->bereichGewaehlt = [this](qint32 id, const QString &name) {
            gemeldet.emplace_back(id, name);
        };
        dlg->Form_Load();
        // Called directly, so the test need not wait for the event loop to fire the timer.
        dlg->Timer1_Timer();
    }
    // Joins the first three columns with "|", so an empty short name shows as two bars in a row:
    // "Alte Leitung||0".
    QStringList rows() const {
        QStringList r;
        for (int i = 0; i < dlg->lvwKartex->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = dlg->lvwKartex->topLevelItem(i);
            r << it->text(0) + "|" + it->text(1) + "|" + it->text(2);
        }
        return r;
    }
    QStringList headers() const {
        QStringList h;
        for (int c = 0; c < dlg->lvwKartex->columnCount(); ++c)
            h << dlg->lvwKartex->headerItem()->text(c);
        return h;
    }
    void clickTab(int i) {
        QTest::mouseClick(dlg->TabStrip1, Qt::LeftButton, {}, dlg->TabStrip1->tabRect(i).center());
    }
    void clickRow(int row) {
        QTreeWidget *l = dlg->lvwKartex;
        // visualItemRect() gives viewport coordinates, so the click must go to the viewport and
        // not to the tree widget itself.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->topLevelItem(row)).center());
    }
    void chooseArea(int index) {
        dlg->cboEigentuemer->setCurrentIndex(index);
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the
        // signal is sent by hand.
        emit dlg->cboEigentuemer->activated(index);
    }
    // Two objects in "Süd" with points and series.
    void fill() {
        // "Bahnhofstraße" gets the two points "1" and "2", which the mask list counts as 3 in its
        // MP column: 2 for the first and 1 for the second. The short name is stored in lower case
        // and expected as "BHF".
        bhf = site.object(sued, "Bahnhofstraße", "bhf");
        const qint32 p1 = site.point(bhf, "1", 2);
        const qint32 p2 = site.point(bhf, "2");
        site.object(sued, "Alte Leitung", QString());
        const qint32 r1 = site.series("Frühjahr", "2025-04-14 00:00:00");
        const qint32 r2 = site.series("Herbst", "2025-10-02 00:00:00");
        // A series is tied to an object through its values at that object's points. "Alte Leitung"
        // has no points, so it appears among the masks with 0 but not in the list of series.
        site.value(r1, p1, 1.0, "2025-04-14 00:00:00");
        site.value(r2, p2, 1.0, "2025-10-02 00:00:00");
        site.point(site.object(nord, "Nordring", "NR"), "1");
    }
};

}  // namespace

TEST(DlgKartexSend, FirstGenerationListsTheCurrentAreasMasks) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    SendDialog d(false);
    d.fill();
    d.open();
    Dlg_KartexRcv &dlg = *d.dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kartex Senden"));
    EXPECT_EQ(dlg.TabStrip1->count(), 3);
    EXPECT_EQ(dlg.TabStrip1->currentIndex(), 0);
    EXPECT_EQ(dlg.cboEigentuemer->count(), 2);
    EXPECT_EQ(dlg.cboEigentuemer->currentText(), QStringLiteral("Süd"));
    EXPECT_EQ(d.headers(), QStringList({"Schutzobjekt", "Kartex", "MP"}));
    EXPECT_EQ(d.rows(), QStringList({"Alte Leitung||0", "Bahnhofstraße|BHF|3"}));
    EXPECT_EQ(dlg.lvwKartex->topLevelItem(1)->data(0, Dlg_KartexRcv::kObjectIdRole).toInt(), d.bhf);
    EXPECT_TRUE(dlg.cboPrio->isVisible());
    // 1234567 bytes / 1024 = 1205.6, shown without the fraction as 1 205.
    EXPECT_EQ(dlg.lblKartex->text(), QStringLiteral("1 205 KB frei"));
    EXPECT_TRUE(dlg.lblKartex->isVisible());
    EXPECT_FALSE(dlg.btnSend->isEnabled());
    EXPECT_FALSE(dlg.imgKartex->isVisible());

    d.chooseArea(0);
    ASSERT_FALSE(d.gemeldet.empty());
    EXPECT_EQ(d.gemeldet.back(), std::make_pair(d.nord, QStringLiteral("Nord")))
        << "the program's area follows the dialog";
    EXPECT_EQ(d.main.sel.BereichID, d.sued) << "the window writes its selection itself";
    EXPECT_EQ(d.rows(), QStringList({"Nordring|NR|1"}));
    // Back to "Süd", as "Nordring" has no series and the next tab would be empty.
    d.chooseArea(1);

    d.clickTab(1);
    EXPECT_EQ(d.headers(), QStringList({"Schutzobjekt", "Kartex", "Datum"}));
    // Newest series first, although fill() creates the older one first.
    EXPECT_EQ(d.rows(), QStringList({"Bahnhofstraße|BHF|02.10.25", "Bahnhofstraße|BHF|14.04.25"}));
    EXPECT_FALSE(dlg.cboPrio->isVisible());
    EXPECT_EQ(dlg.cboEigentuemer->currentText(), QStringLiteral("Süd"));
    d.clickTab(0);
    EXPECT_TRUE(dlg.cboPrio->isVisible());
    dlg.close();
}

TEST(DlgKartexSend, AfterASendTheSameAreaAndTabComeBackWithNothingSelected) {
    const struct {
        int tab;
        const char *landed;
    } rows[] = {{0, "OVIN/NEU/BHF.BEZ"}, {1, "OVIN/NEU/BHF.OVD"}, {2, "OVIN/ALT/BHF.OVD"}};
    for (const auto &r : rows) {
        SendDialog d(false);
        d.fill();
        d.open();
        d.clickTab(r.tab);
        // Moved off entry 0 beforehand, so that finding 0 after the send shows that the filter was
        // reset.
        d.dlg->cboPrio->setCurrentIndex(4);
        d.clickRow(1);
        EXPECT_TRUE(d.dlg->btnSend->isEnabled());
        // Drops the calls recorded while opening, so that calls.front() below is the first call of
        // the send: the timer goes off before anything else.
        d.main.clear();
        QTest::mouseClick(d.dlg->btnSend, Qt::LeftButton);
        EXPECT_TRUE(QFileInfo::exists(d.f.kartex(r.landed))) << r.landed;
        EXPECT_TRUE(d.dlg->isVisible());
        EXPECT_EQ(d.dlg->TabStrip1->currentIndex(), r.tab);
        EXPECT_EQ(d.dlg->cboEigentuemer->currentText(), QStringLiteral("Süd"));
        if (r.tab == 0) {
            EXPECT_EQ(d.dlg->cboPrio->currentIndex(), 0) << "the filter is back at \"nein\"";
        }
        EXPECT_TRUE(d.dlg->lvwKartex->selectedItems().isEmpty());
        EXPECT_FALSE(d.dlg->btnSend->isEnabled());
        EXPECT_TRUE(d.dlg->btnCancel->isEnabled());
        EXPECT_EQ(d.main.calls.front(), QStringLiteral("setTimerEnabled(0)"));
        EXPECT_TRUE(d.main.called(QStringLiteral("setTimerEnabled(1)")));
        EXPECT_FALSE(d.progress.isVisible());
    }
}

TEST(DlgKartexSend, ADeviceLostDuringTheSendClosesTheDialogAfterOneMessage) {
    SendDialog d(false);
    d.fill();
    d.open();
    d.clickRow(1);
    // Set after open(), so that the dialog loads normally and the device falls silent when the
    // file is transmitted.
    d.hcom.faults.silentFrom = HcomOp::TransmitFile;
    QTest::mouseClick(d.dlg->btnSend, Qt::LeftButton);
    ASSERT_EQ(d.ui.messages().size(), 1u);
    // The file the device was writing is told as incomplete.
    EXPECT_EQ(d.ui.last().title, QStringLiteral("Kartex-Transfer"));
    EXPECT_TRUE(d.ui.last().text.contains(QStringLiteral("Die Kartex antwortet während der "
                                                         "Übertragung nicht mehr.")))
        << d.ui.last().text.toStdString();
    EXPECT_TRUE(d.ui.last().text.contains(QStringLiteral("unvollständig")));
    EXPECT_FALSE(handheldState().bIsKartexDlg);
    // The dialog is unloaded but still exists here; the fixture's destructor deletes it.
    EXPECT_TRUE(d.dlg->isUnloaded());
    EXPECT_FALSE(d.dlg->isVisible());
    EXPECT_EQ(d.main.calls.back(), QStringLiteral("setTimerEnabled(1)"));
    EXPECT_EQ(d.hcom.portLog.last(), QStringLiteral("close COM1"));
}

TEST(DlgKartexSend, SecondGenerationHasTwoTabsAndNoFreeSpace) {
    SendDialog d(true);
    d.fill();
    d.open();
    EXPECT_EQ(d.dlg->windowTitle(), QStringLiteral("Kartex2 Senden"));
    EXPECT_EQ(d.dlg->TabStrip1->count(), 2);
    EXPECT_EQ(d.dlg->lblKartex->text(), QString());
    EXPECT_TRUE(d.hcom.portLog.isEmpty());
    d.clickRow(1);
    QTest::mouseClick(d.dlg->btnSend, Qt::LeftButton);
    // This generation writes the file name with a lower-case extension, unlike the first one's
    // BHF.OVD.
    EXPECT_TRUE(QFileInfo::exists(d.f.kartex2("Program Files/Wegmate/Neu/BHF.ovd")));
}

// A series sent to the handheld carries its day with its century in the
// file's fourth line, while the list shows "dd.MM.yy". Read back into
// another object under the other locale and time zone, the new series is
// stored on that day. Series of 1999, 2030 and 2100 (a time of day stays
// behind), on both generations, sent under German and US settings in
// Berlin and New York.
TEST(DlgKartexSend, ASeriesComesBackOnItsDayInItsCentury) {
    const char *const sprachen[] = {"de_DE.UTF-8", "en_US.UTF-8"};
    const char *const zonen[] = {"Europe/Berlin", "America/New_York"};
    const struct {
        const char *gespeichert, *liste, *zeile4;
    } reihen[] = {
        // Newest first, as the list shows them.
        {"2100-02-28 14:30:00", "28.02.00", "28.02.2100"},
        {"2030-01-02 00:00:00", "02.01.30", "02.01.2030"},
        {"1999-12-31 00:00:00", "31.12.99", "31.12.1999"},
    };
    for (const bool second : {false, true}) {
        for (int s = 0; s < 2; ++s) {
            for (int z = 0; z < 2; ++z) {
                SCOPED_TRACE(std::string(second ? "Kartex2 " : "Kartex ") + sprachen[s] + " " +
                             zonen[z]);
                SendDialog d(second);
                const qint32 bhf = d.site.object(d.sued, "Bahnhofstraße", "bhf");
                const qint32 punkt = d.site.point(bhf, "1");
                for (const auto &r : reihen)
                    d.site.value(d.site.series("Runde", r.gespeichert), punkt, -0.9, r.gespeichert);
                QList<QByteArray> gesendet;
                {
                    // The inner block ends this locale and zone before the opposite pair is set
                    // for reading back.
                    const testsupport::ScopedGebietsschema sprache(sprachen[s]);
                    const testsupport::ScopedZeitzone zone(zonen[z]);
                    d.open();
                    d.clickTab(1);
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_EQ(d.rows().value(i),
                                  QStringLiteral("Bahnhofstraße|BHF|") + reihen[i].liste);
                        // A send leaves nothing selected, so the row is clicked anew in each
                        // round.
                        d.clickRow(i);
                        QTest::mouseClick(d.dlg->btnSend, Qt::LeftButton);
                        // Read at once, because the three series go to the same file name on the
                        // device.
                        gesendet << readFile(second
                                                 ? d.f.kartex2("Program Files/Wegmate/Neu/BHF.ovd")
                                                 : d.f.kartex("OVIN/NEU/BHF.OVD"));
                        // Splitting at the line feed leaves the carriage return of the CRLF line
                        // end, hence the added '\r'.
                        EXPECT_EQ(gesendet.last().split('\n').value(3),
                                  QByteArray(reihen[i].zeile4) + '\r');
                    }
                }
                // 1 - s and 1 - z pick the other entry: a file sent under German settings in
                // Berlin is read under US settings in New York.
                const testsupport::ScopedGebietsschema sprache(sprachen[1 - s]);
                const testsupport::ScopedZeitzone zone(zonen[1 - z]);
                d.ui.clear();
                d.ui.takesProposals = true;
                for (int i = 0; i < 3; ++i) {
                    const QString datei = d.f.rcv(QStringLiteral("BHF%1.OVD").arg(i));
                    ASSERT_TRUE(writeFile(datei, gesendet.value(i)));
                    const qint32 neu = d.site.object(d.sued, QStringLiteral("Neu %1").arg(i), "");
                    ASSERT_TRUE(exchange::Import_Messdatei(datei, neu));
                    QSqlQuery q(d.site.db.db());
                    // The newest row is the series just imported. A search by date would also find
                    // the original series and hide a failed import.
                    ASSERT_TRUE(q.exec("SELECT Datum FROM Messreihen ORDER BY ID DESC LIMIT 1") &&
                                q.next());
                    // The day stays and the time goes: "2100-02-28 14:30:00" comes back as
                    // "2100-02-28 00:00:00".
                    EXPECT_EQ(q.value(0).toString(),
                              QLatin1String(reihen[i].gespeichert).left(10) + " 00:00:00");
                }
            }
        }
    }
}

TEST(DlgKartexSend, WithoutTheCurrentAreaNothingIsChosen) {
    const struct {
        const char *name;
        bool treeAreas;
        int current;  // -1: not one of the tree's areas
    } rows[] = {{"area not in the tree", true, -1}, {"no areas in the tree", false, -1}};
    for (const auto &r : rows) {
        SendDialog d(false);
        d.fill();
        if (!r.treeAreas)
            d.main.tree.clear();
        // 0 is the ID of no area in the tree, so the dialog finds nothing to preselect and must
        // not report a choice.
        d.main.sel.BereichID = 0;
        d.open();
        EXPECT_EQ(d.dlg->cboEigentuemer->currentIndex(), r.current) << r.name;
        EXPECT_EQ(d.dlg->cboEigentuemer->count(), r.treeAreas ? 2 : 0) << r.name;
        EXPECT_TRUE(d.rows().isEmpty()) << r.name;
        EXPECT_TRUE(d.gemeldet.empty()) << r.name;
    }
}

TEST(DlgKartexSend, SendViewPicture) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    SendDialog d(false);
    d.fill();
    // A long object name and a wide short name put pressure on the columns measured at the end.
    const qint32 lang =
        d.site.object(d.sued, "Kathodenschutz Hauptleitung West-Abschnitt", "KSWEST");
    for (int i = 0; i < 12; ++i)
        d.site.point(lang, QString::number(i), i % 3);
    d.site.point(d.site.object(d.sued, "Übergabestation Münster", "ÜBSTMS"), "1");
    d.open();
    d.clickRow(1);
    // The dialog over a main window of 1024 x 768.
    QImage screen(1024, 768, QImage::Format_RGB32);
    screen.fill(QColor(220, 224, 230));
    QPainter p(&screen);
    const QImage dialog = d.dlg->grab().toImage();
    p.drawImage((1024 - dialog.width()) / 2, (768 - dialog.height()) / 2, dialog);
    // The painter lives until the end of the test, so it is ended by hand before the image is
    // saved.
    p.end();
    ASSERT_FALSE(
        testsupport::saveImagePng(screen, QStringLiteral("handheld-kartex-senden")).isEmpty());
    d.clickTab(1);
    ASSERT_FALSE(
        testsupport::saveWidgetPng(d.dlg, QStringLiteral("handheld-kartex-senden-messreihen"))
            .isEmpty());
    // Numbers and dates are never cut.
    QTreeWidget *l = d.dlg->lvwKartex;
    const QFontMetrics fm(l->font());
    EXPECT_GE(l->columnWidth(2), fm.horizontalAdvance(QStringLiteral("02.10.25")) + 8);
    EXPECT_GE(l->columnWidth(1), fm.horizontalAdvance(QStringLiteral("ÜBSTMS")) + 8);
    // The three columns fit without sideways scrolling, so a long object name has to give way to
    // the short name and the date.
    EXPECT_LE(l->columnWidth(0) + l->columnWidth(1) + l->columnWidth(2), l->viewport()->width());
}
