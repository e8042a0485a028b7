// The two reports (the measurement protocol, and the pipeline profile with
// a comparison series) when what they read cannot be read, because another
// program holds the file (a real second connection, BEGIN EXCLUSIVE in the
// rollback journal) or the disk refuses a read at any point: no report is
// made of the rows that were read (no page, nothing to print), and the user
// is told once why. A rendering once the rows can be read makes the whole
// report again.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

#include "platform/ui/QtUi.h"
#include "printing/PlotReport.h"
#include "printing/TableReport.h"
#include "printing/tests/OpenWindow.h"
#include "printing/tests/PipeFixture.h"
#include "sitedb/Schema.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FremdeSperre.h"
#include "testsupport/ModalBox.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/SqliteStoerung.h"

using namespace printing;
using namespace printing_test;

namespace {

class BerichtLesefehler : public ::testing::TestWithParam<qint16> {
protected:
    void SetUp() override { ASSERT_TRUE(fx.ok()); }

    // The window of the report, the plot with the spring series to compare.
    PrintTable *oeffne() {
        fenster.services.query = fx.query(8);
        // In the points' order as stored: SQLite reads row by row, not all
        // rows at the first step as for an order it sorts itself.
        fenster.services.query.sql.replace(QStringLiteral("ORDER BY P.Meter, P.ID"),
                                           QStringLiteral("ORDER BY P.ID"));
        PrintTable *w = fenster.oeffne(GetParam());
        if (GetParam() == 0) {
            const int fruehjahr = w->cboPrintCompare->findData(7);
            EXPECT_GE(fruehjahr, 0);
            w->cboPrintCompare->setCurrentIndex(fruehjahr);
            EXPECT_EQ(w->bPlotCompare, -1);
        }
        return w;
    }
    // Renders the report again, every page read from the file.
    void neu(PrintTable *w) {
        QSqlDatabase db = dbMain();
        sqlite3_db_release_memory(schema::nativeHandle(db));
        ui.clear();
        w->doc().close();
        w->btnPrint_Click(0);
    }
    // The report not made: one message with `ursache`, no page, nothing to
    // print.
    void pruefeNichtGemacht(PrintTable *w, const QString &ursache) {
        ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        const QString text = ui.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Der Bericht kann nicht erstellt werden:\r\n"
                                                   "Die Datenbank kann nicht gelesen werden.")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(ursache)) << text.toStdString();
        EXPECT_EQ(w->iPrintPages, 0);
        EXPECT_FALSE(w->btnPrint[0]->isEnabled());
    }
    // The whole report: its pages, every row, and in the profile the
    // comparison series with its date.
    void pruefeGanz(PrintTable *w) {
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(w->iPrintPages, seiten);
        EXPECT_TRUE(w->btnPrint[0]->isEnabled());
        EXPECT_EQ(w->rows().count(), 3);
        EXPECT_EQ(text(w), ganzerText);
    }
    // The texts of the report's pages.
    static QStringList text(PrintTable *w) {
        QStringList t;
        for (int seite = 1; seite <= w->doc().pageCount(); ++seite)
            for (const PrintOp &op : w->doc().ops(seite))
                for (const TextLine &l : op.lines)
                    t << l.text;
        return t;
    }

    PipeFixture fx;
    TableReportBuilder tabelle;
    PlotReportBuilder plot;
    Hauptfenster fenster{&tabelle, &plot};
    testsupport::ScopedFakeUi ui;
    int seiten = 1;  // of the whole report
    QStringList ganzerText;
};

}  // namespace

TEST_P(BerichtLesefehler, UnderAnotherProgramsLockNoReportIsMade) {
    testsupport::imRollbackJournal(fx.db.path(), 200);
    PrintTable *w = oeffne();
    ASSERT_TRUE(ui.messages().empty());
    seiten = w->iPrintPages;
    ASSERT_GT(seiten, 0);
    ganzerText = text(w);
    if (GetParam() == 0) {
        ASSERT_TRUE(ganzerText.contains(QStringLiteral("15.04.24")))
            << ganzerText.join('|').toStdString();
    }
    testsupport::FremdeSperre fremd(fx.db.path());
    fremd.sperre();
    neu(w);
    pruefeNichtGemacht(w, QStringLiteral("Die Datenbank ist gesperrt"));
    // The box as the program shows it, and the window behind it.
    const QString name = GetParam() == 0 ? QStringLiteral("leitungsprofil-nicht-gelesen")
                                         : QStringLiteral("messprotokoll-nicht-gelesen");
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        testsupport::saveWidgetPng(box, name + QStringLiteral("-meldung"));
        box->accept();
    });
    platform::QtUi(w).msgBox(ui.messages()[0].text, ui.messages()[0].style, ui.messages()[0].title);
    testsupport::saveWidgetPng(w, name);
    fremd.gibFrei();
    neu(w);
    pruefeGanz(w);
    w->close();
}

TEST_P(BerichtLesefehler, AReadTheDiskRefusesAtAnyPointMakesNoReport) {
    // Each value's comment on a page of its own: a read refused between two
    // rows leaves the rows read before it.
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE MP_MW SET Kommentar = 'Messung ' || ID || ' ' || "
                                      "printf('%.5000c', 'x')")));
    testsupport::SqliteStoerung schicht(fx.db.path());
    ASSERT_TRUE(schicht.bereit());
    // dbMain behind the layer, in the rollback journal: each statement
    // reads the file's header again, the comparison's too.
    testsupport::imRollbackJournal(fx.db.path(), 5000);
    PrintTable *w = oeffne();
    seiten = w->iPrintPages;
    ASSERT_GT(seiten, 0);
    ganzerText = text(w);
    if (GetParam() == 0) {
        ASSERT_TRUE(ganzerText.contains(QStringLiteral("15.04.24")))
            << ganzerText.join('|').toStdString();
    }
    schicht.stoereLesenAb(1000000);
    neu(w);
    const int lesevorgaenge = schicht.lesevorgaenge();
    ASSERT_GT(lesevorgaenge, 0);
    pruefeGanz(w);
    int verweigert = 0;
    for (int k = 1; k <= lesevorgaenge; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k << " of " << lesevorgaenge << " refused");
        schicht.stoereLesenAb(k, true);
        neu(w);
        schicht.aufheben();
        if (ui.messages().empty()) {
            pruefeGanz(w);
            continue;
        }
        ++verweigert;
        pruefeNichtGemacht(w, QStringLiteral("Ein-/Ausgabefehler"));
    }
    EXPECT_GT(verweigert, 0);
    neu(w);
    pruefeGanz(w);
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Berichte, BerichtLesefehler, ::testing::Values(qint16(-1), qint16(0)),
                         [](const ::testing::TestParamInfo<qint16> &i) {
                             return i.param == 0 ? std::string("Leitungsprofil")
                                                 : std::string("Messprotokoll");
                         });
