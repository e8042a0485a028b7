// The options dialog of the area export and its command, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "exchange/ExchangeState.h"
#include "exchange/ui/BereichsexportDialog.h"
#include "platform/ScreenMetrics.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchangeui;

namespace {

// Gives each test its own ExchangeState, a faked user interface, the German locale and a fixed
// scale of 15 twips per pixel, so that pixel sizes do not depend on the screen.
class BereichsexportDialogTest : public ::testing::Test {
protected:
    BereichsexportDialogTest() {
        platform::setTwipsPerPixelOverride(15);
        // For 17.05.2024 the reset sets the range from the first of that month to the day itself,
        // which the first test checks in the date fields.
        stand.reset(QDate(2024, 5, 17));
        stand.sExportPath = QStringLiteral("/daten/Kartex/Nord.cvd");
    }
    // The override lies outside the fixture object, so it has to be taken back here or it would
    // carry over into later tests.
    ~BereichsexportDialogTest() override { platform::setTwipsPerPixelOverride(0); }

    ExchangeState stand;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedLocale de{testsupport::ScopedLocale::deutsch()};
};

// The place of `w` in its parent, in twips.
QRect twips(const QWidget *w) {
    // Multiplying back is exact because the expected twip values are multiples of 15: a width of
    // 1215 is 81 pixels and returns as 1215.
    const QRect r = w->geometry();
    return {r.x() * 15, r.y() * 15, r.width() * 15, r.height() * 15};
}

}  // namespace

// Builds the dialog with the only-new box shown and compares its contents and geometry with the
// intended layout, then checks that the texts fit.
TEST_F(BereichsexportDialogTest, ShowsTheSettingsInTheirPlaces) {
    stand.bExportMeasurements = true;
    BereichsexportDialog dlg(nullptr, stand, true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Exportiere Bereich/Kunde"));
    // 6675 / 15 = 445 and 2595 / 15 = 173.
    EXPECT_EQ(dlg.size(), QSize(445, 173));
    EXPECT_EQ(dlg.start()->date(), QDate(2024, 5, 1));
    EXPECT_EQ(dlg.ende()->date(), QDate(2024, 5, 17));
    EXPECT_TRUE(dlg.start()->calendarPopup());
    EXPECT_TRUE(dlg.fernwerte()->isChecked());
    EXPECT_TRUE(dlg.messreihen()->isChecked());
    EXPECT_FALSE(dlg.nurNeue()->isChecked());
    EXPECT_EQ(dlg.pfad()->text(), QStringLiteral("/daten/Kartex/Nord.cvd"));

    EXPECT_EQ(twips(dlg.start()), QRect(720, 480, 1215, 330));
    EXPECT_EQ(twips(dlg.ende()), QRect(720, 1080, 1215, 330));
    EXPECT_EQ(twips(dlg.pfad()), QRect(120, 2160, 5055, 285));
    EXPECT_EQ(twips(dlg.ordner()), QRect(5280, 2160, 255, 285));
    EXPECT_EQ(twips(dlg.exportieren()), QRect(5400, 240, 1095, 375));
    EXPECT_EQ(twips(dlg.abbrechen()), QRect(5400, 840, 1095, 375));
    // Only the corner is compared here; the width is checked further down against the size hint.
    EXPECT_EQ(twips(dlg.fernwerte()).topLeft(), QPoint(240, 390));
    auto *datum = qobject_cast<QGroupBox *>(dlg.start()->parentWidget());
    auto *umfang = qobject_cast<QGroupBox *>(dlg.fernwerte()->parentWidget());
    ASSERT_TRUE(datum && umfang);
    EXPECT_EQ(datum->title(), QStringLiteral("Export Datumsgrenzen"));
    EXPECT_EQ(twips(datum), QRect(120, 120, 2175, 1575));
    EXPECT_EQ(umfang->title(), QStringLiteral("Export Umfang"));
    EXPECT_EQ(twips(umfang), QRect(2400, 120, 2775, 1575));
    // Shares the group box with the other two options, so its position is relative to the same
    // corner.
    EXPECT_EQ(dlg.nurNeue()->parentWidget(), umfang);

    dlg.show();
    QStringList texte;
    for (const QLabel *l : dlg.findChildren<QLabel *>())
        texte << l->text();
    // findChildren goes depth first in order of creation, so the two labels inside the date box
    // come before the one placed on the dialog itself.
    EXPECT_EQ(texte, (QStringList{"Start :", "Ende :", "Export in Datei :"}));
    // Every text whole in its control.
    for (QWidget *w : dlg.findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w))
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
        // Leaves 4 pixels for the frame. The tightest case is "...": its button is 255 twips or 17
        // pixels wide, so the text must stay below 13 pixels.
        if (auto *b = qobject_cast<QPushButton *>(w))
            EXPECT_LT(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 4)
                << b->text().toStdString();
    }
    testsupport::saveWidgetPng(&dlg, QStringLiteral("bereichsexport-dialog"));
}

// The dates are entered the wrong way round on purpose, and each of the other settings is given a
// value of its own, so that a setting left out or mixed up on the way to the state shows.
TEST_F(BereichsexportDialogTest, ExportTakesTheSettingsOverWithReversedDatesSwapped) {
    BereichsexportDialog dlg(nullptr, stand, false);
    dlg.start()->setDate(QDate(2024, 5, 31));
    dlg.ende()->setDate(QDate(2024, 5, 1));
    dlg.fernwerte()->setChecked(false);
    dlg.messreihen()->setChecked(true);
    dlg.nurNeue()->setChecked(true);  // hidden, still passed on
    dlg.pfad()->setText(QStringLiteral("/tmp/x.cvd"));
    // The click goes through the connected slot; the dialog need not be shown or executed for
    // that.
    QTest::mouseClick(dlg.exportieren(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(stand.dExportStart, QDate(2024, 5, 1));
    EXPECT_EQ(stand.dExportEnd, QDate(2024, 5, 31));
    EXPECT_FALSE(stand.bExportVLValues);
    EXPECT_TRUE(stand.bExportMeasurements);
    EXPECT_TRUE(stand.bExportOnlyNewValues);
    EXPECT_EQ(stand.sExportPath, QStringLiteral("/tmp/x.cvd"));
}

// Goes through the button, the close box and Escape, with a new dialog and a refilled path in each
// round, so that one way cannot profit from the clearing done by another.
TEST_F(BereichsexportDialogTest, CancelAndCloseBoxLeaveNoTarget) {
    for (int weg = 0; weg < 3; ++weg) {
        stand.sExportPath = QStringLiteral("/tmp/x.cvd");
        BereichsexportDialog dlg(nullptr, stand, false);
        // QDialog turns a close into a reject() only while it is visible, so the close box case
        // depends on this.
        dlg.show();
        if (weg == 0)
            QTest::mouseClick(dlg.abbrechen(), Qt::LeftButton);
        else if (weg == 1)
            dlg.close();  // the close box
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(stand.sExportPath.isEmpty()) << weg;
        // Rejected is also the result a new dialog starts with, so the emptied path above is the
        // stronger check.
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << weg;
    }
    // The command then writes nothing.
    EXPECT_FALSE(Bereichsexport_Schreiben(1));
    EXPECT_TRUE(ui.calls.empty());
}

// Checks what the "..." button hands to the save dialog and what it does with the answer.
TEST_F(BereichsexportDialogTest, FolderButtonAsksForTheFileName) {
    BereichsexportDialog dlg(nullptr, stand, false);
    // Emptied after the dialog was built, so the proposal checked below can come only from the
    // text field.
    stand.sExportPath.clear();
    dlg.pfad()->setText(QStringLiteral("/daten/Kartex/Netz 2.0.cvd"));
    // A single answer is supplied. The first click uses it up, and the second click stands for a
    // cancelled dialog.
    ui.answerText(QStringLiteral("/anders/Ziel.cvd"));
    QTest::mouseClick(dlg.ordner(), Qt::LeftButton);
    ASSERT_EQ(ui.count(testsupport::UiCall::SaveFile), 1);
    EXPECT_EQ(ui.last().title, QStringLiteral("Bereich/Kunde exportieren"));
    EXPECT_EQ(ui.last().arg, QStringLiteral("Bereichsdatei (*.cvd)|*.cvd|Alle Dateien (*.*)|*.*"));
    // The proposed name ends at its first ".".
    EXPECT_EQ(ui.last().start, QStringLiteral("/daten/Kartex/Netz 2.cvd"));
    EXPECT_EQ(dlg.pfad()->text(), QStringLiteral("/anders/Ziel.cvd"));
    // Cancelled: the text stays.
    QTest::mouseClick(dlg.ordner(), Qt::LeftButton);
    EXPECT_EQ(dlg.pfad()->text(), QStringLiteral("/anders/Ziel.cvd"));
}

TEST(BereichsexportBefehlTest, ProposedTarget) {
    // The literal is split after \xc3\xbc because "d" is a hex digit and would otherwise be read
    // as part of the escape. The cases cover removed characters, a dot within the name, the folder
    // of an earlier export and a path with backslashes.
    const struct {
        const char *name, *letzter, *erwartet;
    } faelle[] = {
        {"Nord/S\xc3\xbc" "d: A*B?", "", "/opt/corvane/Kartex/NordS\xc3\xbc" "d AB.cvd"},
        {"Netz 2.0", "", "/opt/corvane/Kartex/Netz 2.0.cvd"},
        {"Nord", "/daten/alt/West.cvd", "/daten/alt/Nord.cvd"},
        {"a\\b", "C:\\daten\\West.cvd", "C:\\daten\\ab.cvd"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Bereichsexport_Vorschlag(QString::fromUtf8(f.name), QString::fromUtf8(f.letzter),
                                           QStringLiteral("/opt/corvane/")),
                  QString::fromUtf8(f.erwartet))
            << f.name;
}

// The profile and the column are both needed: "QAF" without the column hides the box, and so do
// "qaf", an unlisted profile and an empty one with it.
TEST(BereichsexportBefehlTest, OnlyNewBoxForThreeProfilesWithTheColumn) {
    // Profile and column flag are globals, so they are saved here and put back after the loop. The
    // loop uses EXPECT, which carries on after a failure, so the restoring lines are still
    // reached.
    const QString alt = Programm.KundenProfil;
    const bool spalte = DbSpalten.bDBHat_IsExported;
    const struct {
        const char *profil;
        bool spalte, sichtbar;
    } faelle[] = {
        {"QAF", true, true},     {"QAFGAS", true, true}, {"BRAMMEL", true, true},
        {"QAF", false, false},   {"qaf", true, false},   {"ZEB", true, false},
        {"", true, false},
    };
    for (const auto &f : faelle) {
        Programm.KundenProfil = QString::fromLatin1(f.profil);
        DbSpalten.bDBHat_IsExported = f.spalte;
        EXPECT_EQ(Bereichsexport_NurNeueSichtbar(), f.sichtbar) << f.profil << f.spalte;
    }
    Programm.KundenProfil = alt;
    DbSpalten.bDBHat_IsExported = spalte;
}

// Writes a real file from a fixture database and checks that the date limits of the state reach
// the writer.
TEST(BereichsexportBefehlTest, WritesTheSelectedAreaWithTheSettings) {
    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    const qint32 bereich = db.addBereich(QStringLiteral("Nord"));
    const qint32 mp = db.addMesspunkt(db.addSchutzobjekt(bereich, QStringLiteral("L1")), "1");
    // With the range 01.05.2024 to 17.05.2024 set below, this value lies inside and the next one,
    // of 10 June, outside.
    db.addMesswert(mp, QStringLiteral("2024-05-10 08:00:00"), 2, -0.9);
    db.addMesswert(mp, QStringLiteral("2024-06-10 08:00:00"), 2, -0.9);
    // Bereichsexport_Schreiben reads the global state, so the test sets that one up and keeps a
    // copy to put back at the end.
    ExchangeState &s = exchangeState();
    const ExchangeState alt = s;
    s.reset(QDate(2024, 5, 17));
    s.sExportPath = db.folder() + QStringLiteral("/Nord.cvd");
    EXPECT_TRUE(Bereichsexport_Schreiben(bereich));
    QFile datei(s.sExportPath);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const QByteArray inhalt = datei.readAll();
    // The file holds the time as day.month.year, unlike the year-first form stored in the
    // database.
    EXPECT_TRUE(inhalt.contains("10.05.2024 08:00:00"));
    EXPECT_FALSE(inhalt.contains("10.06.2024"));
    s = alt;
}
