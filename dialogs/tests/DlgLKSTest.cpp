// The watchdog dialog, driven through its controls offscreen.
#include "decoding/tests/LKSTestUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/DlgLKS.h"

using namespace lkstest;
using testsupport::UiCall;

namespace {

// Entries are read by index, so comparing the result checks their order in the list as well as
// their texts.
QStringList eintraege(const QComboBox *c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Adds three things to the base fixture: an emptied selection around each test, points with freely
// chosen columns, and a count of stored pairs. The dialog takes its station and sort criterion
// from auswahl(), so tests set these before they build it.
class DlgLKSTest : public LKSTest {
protected:
    void SetUp() override {
        LKSTest::SetUp();
        // Runs after the base SetUp, so a test starts from an empty selection whatever the base
        // class put there, and sets just the fields it needs.
        auswahl().leeren();
    }
    void TearDown() override {
        // The selection outlives the fixture object, so an MPID or SortCrit left here would reach
        // the next test.
        auswahl().leeren();
        LKSTest::TearDown();
    }
    // Returns the id of the new row, which the dialog carries as the data of its list entry.
    // Nummer, Typ and Ort can be stored as NULL by passing QVariant(). SortIndex is 0 for every
    // point made here, so it cannot decide their order.
    qint32 punktMit(qint32 so, const QString &nummer, const QVariant &typ, const QVariant &ort,
                    double meter = 0) {
        return db.insert(QStringLiteral("Messpunkte"), {{QStringLiteral("SO_ID"), so},
                                                        {QStringLiteral("Nummer"), nummer},
                                                        {QStringLiteral("Typ"), typ},
                                                        {QStringLiteral("Ort"), ort},
                                                        {QStringLiteral("Meter"), meter},
                                                        {QStringLiteral("SortIndex"), 0}});
    }
    // Counts instead of asking for existence, so a pair stored twice would show as 2. The station
    // belongs in MP_ID and the watched point in MPWATCH_ID; a pair stored the wrong way round
    // gives 0.
    int watchdogs(qint32 station, qint32 punkt) {
        return wert(QStringLiteral(
                        "SELECT count(*) FROM MP_Watchdog WHERE MP_ID = ? AND MPWATCH_ID = ?"),
                    {station, punkt})
            .toInt();
    }
};

}  // namespace

TEST_F(DlgLKSTest, WithoutAnyAreaAllListsAreEmptyAndNothingCanBeInserted) {
    // Both tables must be emptied, since SetUp leaves an area with an object in it. The dialog
    // comes afterwards because its lists are filled while it is constructed; it isn't even shown
    // here.
    ausfuehren(QStringLiteral("DELETE FROM Schutzobjekte"));
    ausfuehren(QStringLiteral("DELETE FROM Eigentuemer"));
    Dlg_LKS dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Neuen Watchdog einfügen"));
    EXPECT_EQ(dlg.cbEigentuemer()->count(), 0);
    EXPECT_EQ(dlg.cboSchutzobjekt()->count(), 0);
    EXPECT_EQ(dlg.cboMesspunkte()->count(), 0);
    EXPECT_FALSE(dlg.cboSchutzobjekt()->isEnabled());
    EXPECT_FALSE(dlg.cboMesspunkte()->isEnabled());
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
}

TEST_F(DlgLKSTest, ListsFollowTheChosenAreaAndObject) {
    // Areas and objects by name; "Leitung Nord" (in "Nord") comes from SetUp.
    const qint32 ost = db.addBereich(QStringLiteral("Ost"));
    // "Archiv" sorts before "Nord" and "Ost", so the area without objects is the one selected when
    // the dialog opens.
    const qint32 leer = db.addBereich(QStringLiteral("Archiv"));
    const qint32 b = db.addSchutzobjekt(bereich, QStringLiteral("Abzweig"));
    const qint32 o = db.addSchutzobjekt(ost, QStringLiteral("Tank"));
    punktMit(b, QStringLiteral("3"), QStringLiteral("LA"), QVariant());
    punktMit(objekt, QStringLiteral("12"), QStringLiteral("KKS"), QStringLiteral("Brücke"));
    punktMit(o, QStringLiteral("1"), QStringLiteral("T"), QStringLiteral("Dach"));
    // The id isn't needed, only the row; this keeps the compiler from warning about the variable.
    Q_UNUSED(leer);

    Dlg_LKS dlg;
    dlg.show();
    EXPECT_EQ(eintraege(dlg.cbEigentuemer()), (QStringList{"Archiv", "Nord", "Ost"}));
    // The first area has no objects.
    EXPECT_EQ(dlg.cboSchutzobjekt()->count(), 0);
    EXPECT_FALSE(dlg.cboSchutzobjekt()->isEnabled());
    EXPECT_FALSE(dlg.cboMesspunkte()->isEnabled());
    EXPECT_FALSE(dlg.btnOK()->isEnabled());

    // Index 1 is "Nord". One change of area refills both lists below it: the first object,
    // "Abzweig", becomes current, and its point is listed without a further choice.
    dlg.cbEigentuemer()->setCurrentIndex(1);
    EXPECT_EQ(eintraege(dlg.cboSchutzobjekt()), (QStringList{"Abzweig", "Leitung Nord"}));
    EXPECT_EQ(dlg.cboSchutzobjekt()->currentData().toInt(), b);
    EXPECT_TRUE(dlg.cboSchutzobjekt()->isEnabled());
    // The type fills four columns: "3", a space, "LA" with two blanks, another space and an empty
    // place give three blanks at the end.
    EXPECT_EQ(eintraege(dlg.cboMesspunkte()), QStringList{QStringLiteral("3 LA   ")});
    EXPECT_TRUE(dlg.cboMesspunkte()->isEnabled());
    EXPECT_TRUE(dlg.btnOK()->isEnabled());

    dlg.cboSchutzobjekt()->setCurrentIndex(1);
    EXPECT_EQ(eintraege(dlg.cboMesspunkte()), QStringList{QStringLiteral("12 KKS  Brücke")});

    // An object without points.
    db.addSchutzobjekt(ost, QStringLiteral("Zaun"));
    // "Zaun" was added while the dialog was open and still appears, so the objects are read again
    // when the area changes. In "Ost", index 0 is "Tank" and index 1 is "Zaun".
    dlg.cbEigentuemer()->setCurrentIndex(2);
    dlg.cboSchutzobjekt()->setCurrentIndex(1);
    EXPECT_EQ(dlg.cboSchutzobjekt()->currentText(), QStringLiteral("Zaun"));
    EXPECT_EQ(dlg.cboMesspunkte()->count(), 0);
    EXPECT_FALSE(dlg.cboMesspunkte()->isEnabled());
    // Label 3 goes with the list of points: disabled while that list is empty, enabled again once
    // "Tank" brings its point back.
    EXPECT_FALSE(dlg.lblLKS(3)->isEnabled());
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    dlg.cboSchutzobjekt()->setCurrentIndex(0);
    EXPECT_TRUE(dlg.lblLKS(3)->isEnabled());
    EXPECT_TRUE(dlg.btnOK()->isEnabled());
}

TEST_F(DlgLKSTest, PointEntryTexts) {
    // The function is static, so no dialog and no rows are needed. An entry is the number, a
    // space, the type cut or padded to four characters, a space and the place. "LAFRX" becomes
    // "LAFR", and a null type still takes its four blanks, which puts six between "7" and "a b". A
    // null number leaves the leading space.
    struct Fall {
        QVariant nummer, typ, ort;
        QString text;
    };
    const std::vector<Fall> faelle = {
        {QStringLiteral("12"), QStringLiteral("LA"), QVariant(), QStringLiteral("12 LA   ")},
        {QStringLiteral("12"), QStringLiteral("LAFRX"), QStringLiteral("Ufer"),
         QStringLiteral("12 LAFR Ufer")},
        {QStringLiteral("7"), QVariant(), QStringLiteral("a b"), QStringLiteral("7      a b")},
        {QVariant(), QStringLiteral("KKS"), QVariant(), QStringLiteral(" KKS  ")},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(Dlg_LKS::Eintragstext(f.nummer, f.typ, f.ort), f.text) << f.text.toStdString();
}

TEST_F(DlgLKSTest, PointsComeInTheOrderOfTheCurrentSortCriterion) {
    // Only the three points below may be listed, as each expected order names exactly these.
    ausfuehren(QStringLiteral("DELETE FROM Messpunkte"));
    punktMit(objekt, QStringLiteral("B"), QStringLiteral("P"), QVariant(), 30);
    punktMit(objekt, QStringLiteral("A"), QStringLiteral("P"), QVariant(), 20);
    punktMit(objekt, QStringLiteral("C"), QStringLiteral("P"), QVariant(), 10);
    // Criteria 2 and 3 order by number, up and down; 4 and 5 order by Meter, up and down. With A
    // at 20, B at 30 and C at 10, criterion 4 gives C, A, B and criterion 5 gives B, A, C.
    struct Fall {
        qint16 sortCrit;
        QString folge;
    };
    for (const Fall &f : {Fall{2, "ABC"}, Fall{3, "CBA"}, Fall{4, "CAB"}, Fall{5, "BAC"}}) {
        SCOPED_TRACE(f.sortCrit);
        // Set before the dialog is built, and with a new dialog for each case, because the
        // constructor fills the list.
        auswahl().SortCrit = f.sortCrit;
        Dlg_LKS dlg;
        QString folge;
        for (const QString &e : eintraege(dlg.cboMesspunkte()))
            folge += e.left(1);
        EXPECT_EQ(folge, f.folge);
    }
}

TEST_F(DlgLKSTest, InsertStoresThePairClosesAndAnalysesAgain) {
    const qint32 station = punktMit(objekt, QStringLiteral("1"), QStringLiteral("LKS"), QVariant());
    const qint32 p2 = punktMit(objekt, QStringLiteral("2"), QStringLiteral("P"), QVariant());
    // The station isn't chosen in the dialog: it is the selected point, and the entry picked in
    // the list becomes the point it watches.
    auswahl().MPID = station;
    // Sorting by number puts the station "1" at index 0 and the point "2" at index 1, which the
    // choice below relies on.
    auswahl().SortCrit = 2;
    lksZustand().LKS_AnalyseAktuell = -1;

    Dlg_LKS dlg;
    dlg.show();
    dlg.cboMesspunkte()->setCurrentIndex(1);
    // Stops before the click if index 1 is some other point, since the checks after it would then
    // mislead.
    ASSERT_EQ(dlg.cboMesspunkte()->currentData().toInt(), p2);
    QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);

    EXPECT_EQ(watchdogs(station, p2), 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dienste.called(QStringLiteral("refreshData()")));
    // This value alone can't show that an analysis ran, as it was -1 before the click. The filled
    // lists and the log entry below show it.
    EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, -1);
    EXPECT_EQ(gefuellt(lksZustand().LKS_Stationen),
              (std::vector<std::pair<qint32, qint32>>{{station, 0}}));
    EXPECT_EQ(gefuellt(lksZustand().LKS_Watchpunkte),
              (std::vector<std::pair<qint32, qint32>>{{p2, 0}}));
    // Must be fatal: first() may not be called on an empty list.
    ASSERT_FALSE(logtexte().isEmpty());
    EXPECT_EQ(logtexte().first(), QStringLiteral("LKS-Analyse"));
    EXPECT_TRUE(ui.calls.empty());
}

// An existing pair, the station itself, or a point text that names no entry
// store nothing and leave the dialog open.
TEST_F(DlgLKSTest, NothingIsStoredTwiceOrForTheStationItself) {
    const qint32 station = punktMit(objekt, QStringLiteral("1"), QStringLiteral("LKS"), QVariant());
    const qint32 p2 = punktMit(objekt, QStringLiteral("2"), QStringLiteral("P"), QVariant());
    // This one row is why the count is expected to stay at 1 in every case below; a second row
    // would mean something was stored.
    db.addWatchdog(station, p2);
    auswahl().MPID = station;
    auswahl().SortCrit = 2;

    struct Fall {
        const char *name;
        int eintrag;      // entry chosen
        QString getippt;  // then typed over it (unless empty)
        QString meldung;
    };
    const std::vector<Fall> faelle = {
        {"the station itself", 0, QString(),
         QStringLiteral("Eine LKS-Station kann sich nicht selbst überwachen.")},
        {"an existing pair", 1, QString(),
         QStringLiteral("Dieser Messpunkt wird von der LKS-Station schon überwacht.")},
        {"a typed text of no entry", 1, QStringLiteral("99 P"),
         QStringLiteral("Bitte einen Messpunkt aus der Liste wählen.")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The recorded messages, service calls and log are shared by all rounds, so each round has
        // to start with them empty.
        ui.clear();
        dienste.clear();
        leereLogbuch();
        Dlg_LKS dlg;
        dlg.show();
        dlg.cboMesspunkte()->setCurrentIndex(f.eintrag);
        // Replacing the text leaves the chosen index at 1, the pair that already exists. The
        // message about choosing from the list therefore shows that the text is looked up before
        // the index counts.
        if (!f.getippt.isEmpty())
            dlg.cboMesspunkte()->lineEdit()->setText(f.getippt);
        QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);

        EXPECT_EQ(ui.messageTexts(), QStringList{f.meldung});
        EXPECT_EQ(ui.messages().at(0).title, QStringLiteral("Neuen Watchdog einfügen"));
        EXPECT_EQ(db.count(QStringLiteral("MP_Watchdog")), 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dienste.called(QStringLiteral("refreshData()")));
        EXPECT_TRUE(logbuch().isEmpty());
    }
}

TEST_F(DlgLKSTest, TypedTextOfAnotherEntryChoosesThatEntry) {
    const qint32 station = punktMit(objekt, QStringLiteral("1"), QStringLiteral("LKS"), QVariant());
    const qint32 p3 =
        punktMit(objekt, QStringLiteral("3"), QStringLiteral("P"), QStringLiteral("Hof"));
    // Inserted after "3" but listed before it, so index 1 is point "2" and not the point the test
    // wants.
    punktMit(objekt, QStringLiteral("2"), QStringLiteral("P"), QVariant());
    auswahl().MPID = station;
    auswahl().SortCrit = 2;

    Dlg_LKS dlg;
    dlg.show();
    dlg.cboMesspunkte()->setCurrentIndex(1);
    // Same layout as a list entry: "P" padded to four, then the separating space, makes four
    // blanks before "Hof". The text wins over index 1, which still stands for point "2".
    dlg.cboMesspunkte()->lineEdit()->setText(QStringLiteral("3 P    Hof"));
    QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    EXPECT_EQ(watchdogs(station, p3), 1);
    // The total shows that point "2" was not stored along with the typed one.
    EXPECT_EQ(db.count(QStringLiteral("MP_Watchdog")), 1);
}

TEST_F(DlgLKSTest, ARefusedInsertIsReportedAndClosesWithoutAnalysis) {
    punktMit(objekt, QStringLiteral("2"), QStringLiteral("P"), QVariant());
    // With MPID 0 there is no valid station for the pair. Unlike a wrong choice in the list, which
    // keeps the dialog open, this failure is reported and then ends the dialog as rejected.
    auswahl().MPID = 0;  // no station shown
    lksZustand().LKS_AnalyseAktuell = -1;

    Dlg_LKS dlg;
    dlg.show();
    QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);

    EXPECT_EQ(db.count(QStringLiteral("MP_Watchdog")), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    // Only the start is compared; the reason after the colon is left open.
    EXPECT_TRUE(ui.messages()[0].text.startsWith(
        QStringLiteral("Der Watchdog konnte nicht gespeichert werden:")));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(logbuch().isEmpty());
    EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, -1);
}

TEST_F(DlgLKSTest, CancelWritesNothing) {
    const qint32 station = punktMit(objekt, QStringLiteral("1"), QStringLiteral("LKS"), QVariant());
    // A second point gives the list something that could be stored, so the empty table is due to
    // Cancel.
    punktMit(objekt, QStringLiteral("2"), QStringLiteral("P"), QVariant());
    auswahl().MPID = station;
    Dlg_LKS dlg;
    dlg.show();
    QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(db.count(QStringLiteral("MP_Watchdog")), 0);
    EXPECT_TRUE(logbuch().isEmpty());
    EXPECT_FALSE(dienste.called(QStringLiteral("refreshData()")));
}

// Areas and objects come in German order: umlauts with their base letter,
// case not first.
TEST_F(DlgLKSTest, NamesInGermanOrder) {
    db.addBereich(QStringLiteral("Zeta"));
    // Sorted by character code, "Ärger" would come last, after "ost". It has to come first, which
    // also makes it the selected area, so its objects are listed without a choice.
    const qint32 aerger = db.addBereich(QStringLiteral("Ärger"));
    db.addBereich(QStringLiteral("ost"));
    db.addSchutzobjekt(aerger, QStringLiteral("Zaun"));
    db.addSchutzobjekt(aerger, QStringLiteral("öl"));
    db.addSchutzobjekt(aerger, QStringLiteral("Pumpe"));
    Dlg_LKS dlg;
    EXPECT_EQ(eintraege(dlg.cbEigentuemer()), (QStringList{"Ärger", "Nord", "ost", "Zeta"}));
    EXPECT_EQ(eintraege(dlg.cboSchutzobjekt()), (QStringList{"öl", "Pumpe", "Zaun"}));
}
