// The controls above the table that choose and manage measurement series
// (series view of a protected object) and the filter boxes beside them.
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "dialogs/DlgLKS.h"
#include "dialogs/Kombinieren.h"
#include "dialogs/Listen.h"
#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Messreihen.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/ViewFlags.h"
#include "platform/Clock.h"
#include "platform/ui/Ui.h"
#include "dialogs/Datumsfeld.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"

namespace mainwindow {

namespace {

// A time of the remote values' list: "HH:mm", as the sensors measure on the
// minute and store midnight's values at 00:00:01; with its seconds when it
// has others, so that two times of one minute are told apart.
QString messzeitText(const QTime &t) {
    // 08:15:00 gives "08:15" and 00:00:01 gives "00:00", while 08:15:30 and 00:00:02 keep their
    // seconds.
    const bool minute = t.second() == 0 || t == QTime(0, 0, 1);
    return t.toString(minute ? u"HH:mm" : u"HH:mm:ss");
}

}  // namespace

using views::GridControl;

namespace {

const QString kLetzteMesswerte = QStringLiteral("(letzte Messwerte)");
// The series view is the object's second tab.
constexpr int kMessTab = 2;

// The hourglass for the lifetime of the object.
class Sanduhr {
public:
    // Tied to the scope so that each early return of a command also takes the hourglass away.
    explicit Sanduhr(MainServices &w) : m_w(w) { m_w.setBusyCursor(true); }
    ~Sanduhr() { m_w.setBusyCursor(false); }
    // A copy would switch the busy cursor off a second time, while the first object still needs
    // it.
    Sanduhr(const Sanduhr &) = delete;
    Sanduhr &operator=(const Sanduhr &) = delete;

private:
    MainServices &m_w;
};

// Hands the events of the objects it watches to a function; true consumes.
class EreignisFilter : public QObject {
public:
    EreignisFilter(std::function<bool(QEvent *)> f, QObject *parent)
        : QObject(parent), m_f(std::move(f)) {}

protected:
    // The watched object is not passed on: the function sees only the event, so one filter can
    // serve the box and its line edit alike.
    bool eventFilter(QObject *, QEvent *e) override { return m_f(e); }

private:
    std::function<bool(QEvent *)> m_f;
};

// The last entry of `box` whose text is `text`, -1 for none.
int letzterEintrag(const QComboBox *box, const QString &text) {
    // Two series may share date and title, so the search runs from the end and the lowest of equal
    // entries wins.
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemText(i) == text)
            return i;
    return -1;
}

// The entry of a series in cboGrid (Fill_Messreihen): "date, title".
QString reihenText(const QDate &datum, const QString &titel) {
    // Entries are also looked up by this text (letzterEintrag), so it must match the list's text
    // character for character.
    return QLocale().toString(datum, MitVierstelligemJahr(Programm.sDateFormat)) + QStringLiteral(", ") +
           titel;
}

// A series command the database refused: logged and shown with the reason.
void meldeFehler(const QString &text, const QString &fehler) {
    qCWarning(lcMainWindow) << text << fehler;
    QString meldung = text;
    if (!fehler.isEmpty())
        meldung += QStringLiteral("\r\r") + fehler;
    platform::ui().msgBox(meldung, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Corvane"));
}

}  // namespace

void MainWindow::buildSeriesRow(QWidget *side, QBoxLayout *row) {
    // Puts a control into the row, hidden, and registers it under its GridControl; the order of
    // the calls is the order in the row. The views show what they need later.
    const auto add = [&](GridControl c, QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        w->hide();
        row->addWidget(w);
        m_controls[c] = w;
    };
    auto *cbo = new QComboBox(side);
    cbo->setEditable(true);
    // Enter on an edited text must not add an entry of its own; the list is filled from the
    // database, and an edit renames the series instead.
    cbo->setInsertPolicy(QComboBox::NoInsert);
    cbo->setMinimumWidth(220);
    // A long title in the list is cut at its end, its date stays whole.
    cbo->view()->setTextElideMode(Qt::ElideRight);
    add(GridControl::cboGrid, cbo, "cboGrid");
    auto *neu = new QPushButton(side);
    neu->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    add(GridControl::btnNew, neu, "btnNew");
    auto *loeschen = new QPushButton(side);
    loeschen->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    add(GridControl::btnDelete, loeschen, "btnDelete");
    add(GridControl::btnCombine, new QPushButton(QStringLiteral("+"), side), "btnCombine");
    for (QPushButton *b :
         {neu, loeschen, static_cast<QPushButton *>(m_controls[GridControl::btnCombine])})
        b->setFixedWidth(26);
    add(GridControl::chkGrid2, new QCheckBox(side), "chkGrid2");
    add(GridControl::DTPicker,
        new Datumsfeld(QStringLiteral("Messdatum"), Datumsfeld::Uebernahme::BeimBestaetigen, side),
        "DTPicker");
    add(GridControl::cboGridTime, new QComboBox(side), "cboGridTime");
    add(GridControl::btnLKS, new QPushButton(QStringLiteral("Neuen WD einfügen"), side), "btnLKS");
    add(GridControl::chkGrid, new QCheckBox(side), "chkGrid");
    // The chart's comment labels are shown from the start.
    auto *kommentare = new QCheckBox(side);
    kommentare->setChecked(true);
    add(GridControl::chkGrid3, kommentare, "chkGrid3");
    add(GridControl::lblGridCaption, new QLabel(side), "lblGridCaption");
    // The merge button is the one control of the row shown from the start.
    m_controls[GridControl::btnCombine]->show();
}

void MainWindow::connectSeriesControls() {
    QComboBox *cbo = cboGrid();
    // `activated` comes only from a choice by the user. Code that sets the index has to call
    // cboGrid_Click itself, as chooseSeries does.
    connect(cbo, qOverload<int>(&QComboBox::activated), this, [this] { cboGrid_Click(); });
    // `textEdited` comes from typing and not from setting the text, so filling the box or choosing
    // an entry marks no edit. With MessreiheID 0 no series is shown that could be renamed.
    connect(cbo->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (sel.MessreiheID != 0)
            m_engine->state().bCboGridGeaendert = true;
    });
    auto *filter = new EreignisFilter([this](QEvent *e) { return cboGridEvent(e); }, cbo);
    m_cboFilter = filter;
    cbo->installEventFilter(filter);
    cbo->lineEdit()->installEventFilter(filter);
    const auto click = [this](GridControl c, void (MainWindow::*handler)()) {
        connect(static_cast<QAbstractButton *>(gridControl(c)), &QAbstractButton::clicked, this,
                handler);
    };
    click(GridControl::btnNew, &MainWindow::NeueMessreihe);
    click(GridControl::btnDelete, &MainWindow::btnDelete_Click);
    click(GridControl::btnCombine, &MainWindow::btnCombine_Click);
    click(GridControl::btnLKS, &MainWindow::btnLKS_Click);
    // The limit lists read the hour filter from the view state.
    connect(static_cast<QAbstractButton *>(gridControl(GridControl::chkGrid)),
            &QAbstractButton::toggled, this,
            [this](bool an) { m_engine->state().bStundenFilter = an; });
    // Qt emits `toggled` before `clicked`, so bStundenFilter already holds the new state when
    // chkGrid_Click builds the limit list again.
    click(GridControl::chkGrid, &MainWindow::chkGrid_Click);
    click(GridControl::chkGrid2, &MainWindow::chkGrid2_Click);
    click(GridControl::chkGrid3, &MainWindow::chkGrid3_Click);
    connect(static_cast<Datumsfeld *>(gridControl(GridControl::DTPicker)), &Datumsfeld::dateChosen,
            this, &MainWindow::DTPicker_Click);
    connect(static_cast<QComboBox *>(gridControl(GridControl::cboGridTime)),
            qOverload<int>(&QComboBox::activated), this, &MainWindow::cboGridTime_Click);
}

QCheckBox *MainWindow::checkBox(GridControl c) const {
    // Null when the control is missing or is no check box.
    return qobject_cast<QCheckBox *>(gridControl(c));
}

bool MainWindow::controlShown(GridControl c) const {
    const QWidget *w = gridControl(c);
    // Asks for the control's own hidden flag. isVisible() would also be false while a parent is
    // not shown yet.
    return w && !w->isHidden();
}

bool MainWindow::cboGridEvent(QEvent *event) {
    if (event->type() == QEvent::KeyPress && cboGridKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Opening the drop-down list takes the focus too, but the user is still at the box then;
    // storing the edited text at that moment would be too early. The event itself is passed on in
    // either case, so the box does its own focus work.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        cboGrid_LostFocus();
    return false;
}

// --- choosing and renaming ----------------------------------------------------

bool MainWindow::tabelleFrei() {
    // Leaving is asked for only while the table is shown; with the chart in its place there is no
    // row to finish. The commands of this row ask here before they change anything, and a false
    // answer makes them stop or put their control back.
    return !gridShown() || m_engine->mayLeaveView();
}

void MainWindow::cboGrid_Click() {
    zeigeGewaehlteReihe(true);
}

// Loads the series chosen in the box and sets the buttons and flags that depend on it.
// `kastenZuerst` is true for a choice by the user and false when showSeriesRow builds the view.
void MainWindow::zeigeGewaehlteReihe(bool kastenZuerst) {
    QComboBox *cbo = cboGrid();
    if (!tabelleFrei()) {
        // The table keeps the series shown: so does the box.
        const QSignalBlocker quiet(cbo);
        // The box has already moved to the new entry, so it is set back by the series number. A
        // number not in the list gives -1, which becomes entry 0, the latest values.
        cbo->setCurrentIndex(std::max(0, cbo->findData(sel.MessreiheID)));
        return;
    }
    // Choosing an entry drops an edit of the text: the focus moving to the
    // table below must not store the chosen entry's text under the series
    // shown so far.
    m_engine->state().bCboGridGeaendert = false;
    // The tooltip carries the whole text, as a long title is cut in the box.
    cbo->setToolTip(cbo->currentText());
    // The chosen series shows from its date on, a long title cut at its end.
    cbo->lineEdit()->setCursorPosition(0);
    if (!m_grid->isHidden())
        m_grid->setFocus();
    Sanduhr busy(*this);
    // The box shows the entry chosen while its values load. Painting now
    // would paint the whole window: a series row shown with its view is
    // painted with the view's first screen, never the point list it
    // starts from.
    if (kastenZuerst)
        cbo->repaint();
    const int index = cbo->currentIndex();
    if (index < 0)
        return;
    // With the box for remote values checked the table shows the values of a date, so no series is
    // loaded over them; only the buttons and the flag below are set.
    if (!checkBox(GridControl::chkGrid2)->isChecked()) {
        // The date has to go before the load: the remote views also load with number 0, and
        // fernDatum in the view state is what sets them apart from entry 0.
        m_engine->state().fernDatum.reset();
        m_engine->loadMessreihe(cbo->itemData(index).toInt());
    }
    const bool letzte = index == 0;
    gridControl(GridControl::btnDelete)->setEnabled(!letzte);
    // Entry 0 is no series, so merging needs at least three entries: with a count of 2 there is
    // one series and no partner for it.
    gridControl(GridControl::btnCombine)->setEnabled(!letzte && cbo->count() > 2);
    // Kept beyond this view: showSeriesRow reads it to open the next object at the latest values
    // or at its first series.
    MainFlags.bLetzteMesswerte = letzte;
}

void MainWindow::chooseSeries(int index) {
    cboGrid()->setCurrentIndex(index);
    cboGrid_Click();
}

void MainWindow::waehleMessreihe(qint32 messreiheId) {
    const int index = cboGrid()->findData(messreiheId);
    // A series that is not in the list is ignored, and the one already chosen is not loaded again.
    if (index >= 0 && index != cboGrid()->currentIndex())
        chooseSeries(index);
}

bool MainWindow::cboGridKey(QKeyEvent *e) {
    // Tab and Backtab pass before the check below, or the keyboard could not leave the box at the
    // latest values.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        return false;
    // The entry of the latest values is no series and has no title to edit, so every other key is
    // consumed here.
    if (sel.MessreiheID == 0 || cboGrid()->currentText() == kLetzteMesswerte)
        return true;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (m_engine->state().bCboGridGeaendert && enter && !m_grid->isHidden()) {
        // Moving the focus normally stores the edit through the FocusOut event. The direct call
        // covers the case that no such event comes; otherwise it finds the edit flag cleared and
        // returns. The key is consumed, so the box does not handle Enter as well.
        m_grid->setFocus();
        cboGrid_LostFocus();
        return true;
    }
    return false;
}

void MainWindow::cboGrid_LostFocus() {
    views::ViewState &s = m_engine->state();
    if (!s.bCboGridGeaendert)
        return;
    // Cleared before anything else: a message box below can take the focus again, and a second
    // call must not store the same text twice.
    s.bCboGridGeaendert = false;
    QComboBox *cbo = cboGrid();
    const MessreihenText neu = teileMessreihenText(cbo->currentText());
    if (!neu.keinDatum.isEmpty()) {
        // Told with the field's name; the series keeps its date and title.
        QDate unbenutzt;
        // Called only for its message, as the text is already known to name no date; the list is
        // then filled again, which drops the typed text.
        Lies_Datumsfeld(neu.keinDatum, lblGrid(1)->text(), &unbenutzt);
        const QSignalBlocker quiet(cbo);
        Fill_Messreihen(sel.SObjektID, cbo);
        cbo->setCurrentIndex(cbo->findData(sel.MessreiheID));
        return;
    }
    if (!Update_Messreihe(sel.MessreiheID, neu.datum, neu.titel))
        meldeFehler(QStringLiteral("Die Messreihe konnte nicht umbenannt werden."), QString());
    const QSignalBlocker quiet(cbo);
    Fill_Messreihen(sel.SObjektID, cbo);
    int index = -1;
    // The list may stand in a new order after the renaming, so the entry is found by its text. The
    // typed date is read and written anew, because the list has its own date format and ", " as
    // separator, whatever was typed.
    if (!neu.datum.isEmpty())
        index = letzterEintrag(cbo, reihenText(Lies_Datum(neu.datum).date(), neu.titel));
    cbo->setCurrentIndex(index);
    if (index >= 0)
        cboGrid_Click();
}

// --- new, delete, merge -----------------------------------------------------------

void MainWindow::showSeriesView() {
    // A click on the selected node is played again, so that the view and its series list are built
    // from the database as it is now. Tabs count from 1.
    if (QTreeWidgetItem *n = m_tree->selectedNode())
        TreeView1_NodeClick(n);
    if (m_tabs->count() >= kMessTab)
        m_tabs->select(kMessTab);
}

void MainWindow::showNodeAgain() {
    QTreeWidgetItem *node = m_tree->selectedNode();
    if (!node)
        return;
    // Tab and series are noted before the node click, which builds the view anew and may change
    // both.
    const bool objekt = NavTree::key(node).startsWith(QLatin1String("SO"));
    const int tab = m_tabs->selectedIndex();
    const qint32 reihe = sel.MessreiheID;
    TreeView1_NodeClick(node);
    if (!gridShown())
        return;
    // Tab 1 needs no selecting, and a tab number beyond the present tabs is dropped.
    if (objekt && tab > 1 && tab <= m_tabs->tabCount())
        m_tabs->select(tab);
    QComboBox *cbo = cboGrid();
    if (reihe != 0 && controlShown(GridControl::cboGrid)) {
        const int index = cbo->findData(reihe);
        // -1 means that the series no longer exists and 0 is the entry of the latest values; in
        // both cases the view stays as the node click left it.
        if (index > 0 && index != cbo->currentIndex())
            chooseSeries(index);
    }
}

void MainWindow::NeueMessreihe() {
    if (!tabelleFrei())
        return;
    if (!m_grid->isHidden())
        m_grid->setFocus();
    // A text that is no date is named and asked for again as typed; an
    // empty answer or Cancel ends the command.
    QString vorschlag = QLocale().toString(platform::today(), MitVierstelligemJahr(Programm.sDateFormat));
    QDate datum;
    for (;;) {
        const QString antwort = platform::ui().inputBox(
            QStringLiteral("Bitte geben Sie ein\rgültiges Datum für die neue Messreihe ein :"),
            QStringLiteral("Neue Messreihe erzeugen"), vorschlag);
        if (antwort.trimmed().isEmpty())
            return;
        if (Lies_Datumsfeld(antwort, QStringLiteral("Datum der neuen Messreihe"), &datum))
            break;
        vorschlag = antwort;
    }
    // Set only after the questions, so that the input box does not stand under an hourglass.
    Sanduhr busy(*this);
    QString fehler;
    if (Neue_Messreihe(sel.SObjektID, datum, &fehler) == 0) {
        meldeFehler(QStringLiteral("Die neue Messreihe konnte nicht angelegt werden."), fehler);
        return;
    }
    showSeriesView();
    QComboBox *cbo = cboGrid();
    // Entry 1, the first series of the list, is the fallback; it stays chosen when the search
    // below does not find the new one.
    if (cbo->count() > 1)
        chooseSeries(1);
    // The title must be the one Neue_Messreihe gives to a new series, or the text is not found. Of
    // several untitled series of the same date the last is taken.
    const int index = letzterEintrag(cbo, reihenText(datum, QStringLiteral("(unbenannt)")));
    if (index >= 0)
        chooseSeries(index);
}

void MainWindow::btnDelete_Click() {
    // The table is asked first, so the user does not confirm a deletion that an unfinished row
    // would then stop.
    if (!tabelleFrei() || Zeige_Meldung(meldung::MessreiheLoeschen, QString()) != platform::ID_YES)
        return;
    Sanduhr busy(*this);
    if (!m_grid->isHidden())
        m_grid->setFocus();
    // Read only after the focus has moved: leaving an edited box stores the title and fills the
    // list again, which can leave no entry chosen. Data 0 marks the entry that is no series.
    QComboBox *cbo = cboGrid();
    if (cbo->currentIndex() < 0 || cbo->currentData().toInt() == 0)
        return;
    QString fehler;
    if (!Loesche_Messreihe(sel.MessreiheID, &fehler)) {
        meldeFehler(QStringLiteral("Die Messreihe konnte nicht gelöscht werden."), fehler);
        return;
    }
    showSeriesView();
}

void MainWindow::btnCombine_Click() {
    if (!tabelleFrei())
        return;
    QComboBox *cbo = cboGrid();
    // Entry count and chosen series are noted to tell afterwards whether the merge changed the
    // box.
    const int vorher = cbo->count();
    const QVariant gewaehlt = cbo->currentData();
    {
        // The list can change while the command runs; its signals stay quiet, and the one load
        // needed is made below.
        const QSignalBlocker quiet(cbo);
        if (!Kombiniere_Messreihen())
            meldeFehler(QStringLiteral("Die Messreihen konnten nicht kombiniert werden."),
                        QString());
    }
    // A cancelled merge leaves both as they were, and the table is not loaded again.
    if (cbo->count() != vorher || cbo->currentData() != gewaehlt)
        cboGrid_Click();
}

// --- remote values of one date ---------------------------------------------------

void MainWindow::setDateColumnWidth(int px) {
    const int col = m_engine->state().role(views::Role::Datum);
    views::GridModel &model = m_engine->model();
    // A view without a date column gives an index outside the model and is left alone.
    if (col < 0 || col >= model.columns())
        return;
    // The definition is changed in a copy and set back whole, so the column's other properties
    // stay. The grid takes the width over only with applyColumnLayout.
    views::ColumnDef def = model.column(col);
    def.width = px;
    model.setColumn(col, def);
    m_grid->applyColumnLayout();
    m_grid->viewport()->update();
}

void MainWindow::chkGrid2_Click() {
    QCheckBox *box = checkBox(GridControl::chkGrid2);
    // showSeriesRow also calls this directly and therefore has to show the box first.
    if (box->isHidden())
        return;
    if (!tabelleFrei()) {
        const QSignalBlocker quiet(box);
        // The click has already turned the box over, while the flag still holds the state before
        // it, so the box is restored from the flag.
        box->setChecked(viewFlags().bNurFernwerte);
        return;
    }
    if (!gridShown()) {
        // The chart keeps its window and series boxes: only the values
        // the box filters change.
        if (!chartState().bGrafikSensor) {
            viewFlags().bNurFernwerte = box->isChecked();
            if (m_chart) {
                m_chart->Graphic_LoadMP_MW();
                m_chart->Graphic_Init();
            }
        }
        return;
    }
    const views::ViewState &s = m_engine->state();
    const bool fern = box->isChecked();
    viewFlags().bNurFernwerte = fern;
    setDateColumnWidth(fern ? s.GridBreite_DatumZeit : s.GridBreite_Datum - 9);
    // Date and time take the place of the series box and its buttons; one of the two groups is
    // shown at a time.
    for (GridControl c : {GridControl::DTPicker, GridControl::cboGridTime})
        setControlVisible(c, fern);
    for (GridControl c : {GridControl::cboGrid, GridControl::btnNew, GridControl::btnDelete,
                          GridControl::btnCombine})
        setControlVisible(c, !fern);
    lblGrid(1)->setText(fern ? QStringLiteral("Messdatum") : QStringLiteral("Messreihe"));
    if (fern) {
        // Date and time must be in the view state before the load, since number 0 alone does not
        // name them.
        fernwerteWaehlen();
        m_engine->loadMessreihe(0);
    } else
        cboGrid_Click();
}

void MainWindow::DTPicker_Click() {
    if (!tabelleFrei()) {
        auto *d = static_cast<Datumsfeld *>(gridControl(GridControl::DTPicker));
        const QSignalBlocker quiet(d);
        // Back to the date the table shows; when none is set the field keeps its own.
        d->setDate(m_engine->state().fernDatum.value_or(d->date()));
        return;
    }
    // An empty list is the sign for fernwerteWaehlen to read the times again; without this the
    // times of the former date would stay.
    static_cast<QComboBox *>(gridControl(GridControl::cboGridTime))->clear();
    fernwerteWaehlen();
    m_engine->loadMessreihe(0);
}

void MainWindow::cboGridTime_Click() {
    if (!controlShown(GridControl::cboGridTime))
        return;
    if (!tabelleFrei()) {
        auto *zeiten = static_cast<QComboBox *>(gridControl(GridControl::cboGridTime));
        const QSignalBlocker quiet(zeiten);
        // The list is not cleared in this handler, so the time still loaded can be found again by
        // its data.
        zeiten->setCurrentIndex(zeiten->findData(m_engine->state().fernZeit));
        return;
    }
    fernwerteWaehlen();
    m_engine->loadMessreihe(0);
}

// Carries date and time from the controls into the view state. The times are read only when the
// list is empty: clearing it forces a new reading, leaving it filled keeps the user's choice.
void MainWindow::fernwerteWaehlen() {
    auto *zeiten = static_cast<QComboBox *>(gridControl(GridControl::cboGridTime));
    const QDate datum = static_cast<Datumsfeld *>(gridControl(GridControl::DTPicker))->date();
    if (zeiten->count() == 0) {
        const QSignalBlocker quiet(zeiten);
        // The time itself goes along as data, because the text may leave out its seconds: "00:00"
        // can stand for 00:00:01.
        for (const QTime &t : views::ViewBuilders::area().Messzeiten(sel.SObjektID, datum))
            zeiten->addItem(messzeitText(t), t);
        zeiten->setCurrentIndex(zeiten->count() > 0 ? 0 : -1);
    }
    views::ViewState &s = m_engine->state();
    s.fernDatum = datum;
    // Without any measured time the entry has no data and fernZeit becomes an invalid time.
    s.fernZeit = zeiten->currentData().toTime();
}

void MainWindow::showSeriesRow() {
    // The tabs stay disabled until the row and its values are complete, so that no click on a tab
    // cuts into the building.
    m_tabs->setEnabled(false);
    QCheckBox *fern = checkBox(GridControl::chkGrid2);
    {
        const QSignalBlocker quiet(fern);
        fern->setChecked(viewFlags().bNurFernwerte);
    }
    for (GridControl c : {GridControl::cboGrid, GridControl::btnDelete, GridControl::btnNew,
                          GridControl::btnCombine})
        setControlVisible(c, !viewFlags().bNurFernwerte);
    for (GridControl c : {GridControl::DTPicker, GridControl::cboGridTime})
        setControlVisible(c, viewFlags().bNurFernwerte);
    gridControl(GridControl::btnDelete)->setToolTip(QStringLiteral("Messreihe löschen"));
    gridControl(GridControl::btnNew)->setToolTip(QStringLiteral("Neue Messreihe erzeugen"));
    gridControl(GridControl::btnCombine)->setToolTip(QStringLiteral("Zwei Messreihen kombinieren"));
    fern->setText(QStringLiteral("nur Vantrel"));
    fern->setToolTip(QStringLiteral("Markieren, um nur Fernüberwachungswerte anzuzeigen"));
    // 110 px, or what its caption needs in this font; the chart gives the
    // same box a longer caption.
    fern->setMinimumWidth(110);
    fern->setMaximumWidth(QWIDGETSIZE_MAX);
    fern->show();
    if (viewFlags().bNurFernwerte) {
        // The times may belong to another object or date. The call then reads them anew and loads
        // the remote values; it relies on the box being shown and checked above.
        static_cast<QComboBox *>(gridControl(GridControl::cboGridTime))->clear();
        chkGrid2_Click();
    }
    QComboBox *cbo = cboGrid();
    {
        const QSignalBlocker quiet(cbo);
        Fill_Messreihen(sel.SObjektID, cbo);
    }
    // With only entry 0 in the list, or when the user last chose the latest values, index 0 is
    // taken. A count of 4 without that flag gives index 1, the first series.
    const bool reihe = !MainFlags.bLetzteMesswerte && cbo->count() > 1;
    const int index = reihe ? 1 : 0;
    if (!viewFlags().bNurFernwerte) {
        cbo->setCurrentIndex(index);
        zeigeGewaehlteReihe(false);
    } else {
        // The remote values are already loaded, so the series box is only prepared, without a load
        // that would replace them; it is ready for when the check box is cleared.
        const QSignalBlocker quiet(cbo);
        cbo->setCurrentIndex(index);
        cbo->lineEdit()->setCursorPosition(0);
        gridControl(GridControl::btnDelete)->setEnabled(reihe);
        gridControl(GridControl::btnCombine)->setEnabled(reihe && cbo->count() > 2);
    }
    // Taken from the box in both modes, as the remote values are loaded with number 0 and name no
    // series.
    sel.MessreiheID = reihe ? cbo->itemData(index).toInt() : 0;
    m_tabs->setVisible(true);
    m_tabs->setEnabled(true);
}

// --- filter boxes and the watchdog button -------------------------------------------

void MainWindow::chkGrid_Click() {
    if (!tabelleFrei()) {
        auto *box = checkBox(GridControl::chkGrid);
        // Setting the box emits `toggled` but no `clicked`: bStundenFilter goes back with it, and
        // this handler is not entered again.
        box->setChecked(!box->isChecked());
        return;
    }
    if (gridShown()) {
        // Without a definition for the present GridTyp the table stays as it is.
        if (std::optional<views::ViewDef> v =
                views::ViewBuilders::sensor().Grid_RefreshGrenzListe(m_engine->state().GridTyp))
            m_engine->apply(*v);
        return;
    }
    // In the chart this box needs the same as chkGrid3: load the values again and draw.
    chkGrid3_Click();
}

void MainWindow::chkGrid3_Click() {
    if (!m_chart)
        return;
    // The values are loaded again before drawing, from the source that fits the chart: a sensor's
    // or the measuring points'.
    if (chartState().bGrafikSensor)
        m_chart->Graphic_LoadSensorMW();
    else
        m_chart->Graphic_LoadMP_MW();
    m_chart->Graphic_Draw();
}

void MainWindow::btnLKS_Click() {
    Dlg_LKS dlg(this);
    runDialog(dlg);
}

void MainWindow::runDialog(QDialog &dlg) {
    // A function set in m_runDialog takes the place of exec(), so a dialog can be handled without
    // its modal loop.
    if (m_runDialog)
        m_runDialog(dlg);
    else
        dlg.exec();
}

}  // namespace mainwindow
