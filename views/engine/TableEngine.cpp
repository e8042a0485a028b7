#include "views/engine/TableEngine.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/LesenOhneWarten.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Sortierung.h"
#include "views/engine/EngineLog.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/Pictures.h"
#include "views/engine/RecordSource.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"

namespace views {

namespace {

// &H00BBGGRR as the stored colours are written.
QColor bgr(quint32 v) {
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Tooltips of the cells appear after the set delay.
class TipStyle : public QProxyStyle {
public:
    explicit TipStyle(int delay) : m_delay(delay) {}
    void setDelay(int d) { m_delay = d; }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay && m_delay > 0)
            return m_delay;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    int m_delay;
};

const QStringList &objektReiter() {
    static const QStringList c = {QStringLiteral("KKS"), QStringLiteral("MESS"),
                                  QStringLiteral("GRENZ"), QStringLiteral("DFÜ"),
                                  QStringLiteral("PGM")};
    return c;
}
const QStringList &objektTipps() {
    static const QStringList c = {
        QStringLiteral("Maskendaten zeigen"), QStringLiteral("Messwerte zeigen"),
        QStringLiteral("Grenzwerte zeigen"), QStringLiteral("Korrekturwerte zeigen"),
        QStringLiteral("Programmierung zeigen")};
    return c;
}
const QStringList &sensorReiter() {
    static const QStringList c = {QStringLiteral("MESS"), QStringLiteral("STATUS"),
                                  QStringLiteral("BASIS"), QStringLiteral("PGM")};
    return c;
}
const QStringList &sensorTipps() {
    static const QStringList c = {QStringLiteral("Messwerte zeigen"),
                                  QStringLiteral("Technischen Status zeigen"),
                                  QStringLiteral("Telefon- und Officenummern zeigen"),
                                  QStringLiteral("Programmierung zeigen")};
    return c;
}

// What both base set-ups hide: a control one view shows never stays over
// another (the series selector over the sensor views).
const GridControl kBasisVersteckt[] = {
    GridControl::btnLKS,    GridControl::chkGrid,  GridControl::chkGrid2,
    GridControl::chkGrid3,  GridControl::DTPicker, GridControl::cboGridTime,
    GridControl::btnDelete, GridControl::btnNew,   GridControl::btnCombine,
    GridControl::cboGrid,
};

}  // namespace

TableEngine::TableEngine()
    : m_data(std::make_unique<RecordSource>()), m_model(std::make_unique<GridModel>(m_data.get())) {
    m_model->setEvents(this);
    m_model->setPictureSource(&tablePicture);
    QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, m_model.get(), [this] {
        m_taktCache.clear();
        m_taktAbfragen = 0;
    });
    QObject::connect(m_model.get(), &GridModel::lesestandGeaendert, m_model.get(),
                     [this] { zeigeLesestand(); });
    m_nochmal = std::make_unique<QTimer>();
    m_nochmal->setSingleShot(true);
    m_nochmal->setInterval(kNochmalMs);
    QObject::connect(m_nochmal.get(), &QTimer::timeout, m_model.get(), [this] {
        if (!m_offenerAufbau)
            return;
        // A build running (its read lets the window's events run) goes
        // first; the wait tries after it.
        if (m_aufbau)
            m_nochmal->start();
        else
            versuche(m_offenerAufbau, m_offeneArt, true);
    });
    m_ordnungsTakt = std::make_unique<QTimer>();
    m_ordnungsTakt->setSingleShot(true);
    m_ordnungsTakt->setInterval(kNochmalMs);
    QObject::connect(m_ordnungsTakt.get(), &QTimer::timeout, m_model.get(),
                     [this] { versucheOffeneOrdnungen(); });
}

TableEngine::~TableEngine() {
    if (&ViewBuilders::state() == &m_state)
        ViewBuilders::setState(nullptr);
    if (&ViewBuilders::options() == &m_optionen)
        ViewBuilders::setOptions(nullptr);
    if (m_form && m_form->grid() && m_form->grid()->model() == m_model.get())
        m_form->grid()->setModel(nullptr);
}

RecordSource &TableEngine::data() {
    return *m_data;
}

GridModel &TableEngine::model() {
    return *m_model;
}

void TableEngine::Grid_Init(GridHost *form) {
    m_form = form;
    ViewBuilders::setState(&m_state);
    ViewBuilders::setOptions(&m_optionen);
    ViewState &s = m_state;
    s.GridBreite_Ort = {150, 100};
    s.GridBreite_Datum = 65;
    s.GridBreite_DatumZeit = 90;
    s.GridModus = 0;
    s.GridTyp = 0;
    s.bGridNeueZeile = false;
    s.bCboGridGeaendert = false;
    s.GridPosGemerkt = false;
    s.GridDelErlaubt = false;
    s.setzePalette(form ? form->Get_MaxColors() : 0);
    if (form && form->grid()) {
        GridView *g = form->grid();
        g->setGridModel(m_model.get());
        QObject::connect(g, &GridView::zeilenwartenGeaendert, m_model.get(),
                         [this] { zeigeLesestand(); });
        QObject::connect(g, &GridView::aktualisierenGewuenscht, m_model.get(),
                         [this] { aktualisiere(); });
        g->viewport()->setStyle(new TipStyle(500));
        g->viewport()->style()->setParent(g->viewport());
    }
    apply(ViewBuilders::area().Grid_ShowEigentuemer());
    if (form)
        form->resetGridControls();
}

void TableEngine::applyLook() {
    if (!m_form || !m_form->grid())
        return;
    GridView *g = m_form->grid();
    QFont f = g->font();
    f.setPointSize(m_look.fontSize);
    g->setFont(f);
    g->horizontalHeader()->setFont(f);
    g->verticalHeader()->setDefaultSectionSize(qRound(m_look.rowHeight));
    g->setHeadLines(m_look.headLines);
    QPalette p = g->palette();
    if (m_look.highlightBack)
        p.setColor(QPalette::Highlight, *m_look.highlightBack);
    if (m_look.highlightText)
        p.setColor(QPalette::HighlightedText, *m_look.highlightText);
    g->setPalette(p);
    m_model->setRowColours(m_look.alternatingRows, m_look.evenRows, m_look.oddRows);
    if (auto *tip = dynamic_cast<TipStyle *>(g->viewport()->style()))
        tip->setDelay(m_look.cellTipsDelay);
    g->setVisible(true);
}

void TableEngine::setTabSet(const QStringList &captions, const QStringList &tips) {
    if (m_form && m_form->tabs())
        m_form->tabs()->setTabs(captions, tips);
}

void TableEngine::Grid_InitKKS() {
    grundeinstellungKKS();
    applyLook();
}

void TableEngine::Grid_InitSensor() {
    grundeinstellungSensor();
    applyLook();
}

void TableEngine::grundeinstellungKKS() {
    ViewState &s = m_state;
    s.GridModus = 0;
    if (m_optionen.bOptWertfarbe) {
        s.Farbe_Ein = QColor(0, 0, 192);
        s.Farbe_Aus = QColor(192, 0, 0);
        s.Farbe_Diff = QColor(0, 128, 0);
    } else {
        s.Farbe_Ein = s.Farbe_Aus = s.Farbe_Diff = QColor(0, 0, 0);
    }
    m_model->setAllowAddNew(true);
    m_model->setAllowDelete(true);
    m_model->setAllowUpdate(true);
    if (m_form && m_form->grid())
        m_form->grid()->setRowSelect(m_form->grid()->rowSelect(), true);
    if (m_optionen.bOptZeilenfarbe) {
        m_look.alternatingRows = true;
        m_look.evenRows = s.fewColours() ? bgr(0xB0FFFF) : bgr(0xB0F8F8);
        m_look.oddRows = bgr(0xFFFFFF);
        m_look.highlightBack = bgr(0x400000);
        m_look.highlightText = bgr(0xFFFFFF);
    } else {
        m_look.alternatingRows = false;
        m_look.evenRows = m_look.oddRows = QColor(255, 255, 255);
    }
    m_look.headLines = 3;
    m_look.fontSize = 9;
    m_look.rowHeight = m_look.fontSize * 2.5;
    m_look.cellTipsDelay = 500;
    if (m_form) {
        for (GridControl c : kBasisVersteckt)
            m_form->setControlVisible(c, false);
        m_form->setHeadingVisible(true);
        if (s.GridTyp != 0 && s.GridTyp != 8 && s.GridTyp != 9) {
            setTabSet(objektReiter(), objektTipps());
            m_form->TabStrip1_Resize();
        }
    }
}

void TableEngine::grundeinstellungSensor() {
    ViewState &s = m_state;
    m_model->setAllowAddNew(false);
    m_model->setAllowDelete(false);
    m_model->setAllowUpdate(false);
    if (m_form && m_form->grid()) {
        m_form->grid()->setRowSelect(m_form->grid()->rowSelect(), true);
        m_form->grid()->setMarqueeStyle(5);
    }
    if (m_optionen.bOptZeilenfarbe) {
        m_look.alternatingRows = true;
        m_look.evenRows = s.fewColours() ? QColor(192, 255, 192) : bgr(0xC0E0C0);
        m_look.oddRows = bgr(0xFFFFFF);
    } else {
        m_look.alternatingRows = false;
        m_look.evenRows = m_look.oddRows = QColor(255, 255, 255);
    }
    m_look.headLines = 3;
    m_look.fontSize = 9;
    m_look.rowHeight = m_look.fontSize * 2.4;
    if (m_form) {
        for (GridControl c : kBasisVersteckt)
            m_form->setControlVisible(c, false);
        if (s.GridModus == 3)
            setTabSet(sensorReiter().mid(0, 2), sensorTipps().mid(0, 2));
        else
            setTabSet(sensorReiter(), sensorTipps());
        m_form->TabStrip1_Resize();
    }
}

void TableEngine::Grid_ResetColumns(int count, int alignment) {
    m_state.GridEditAktiv = false;
    m_state.roles = ViewState::emptyRoles();
    m_model->resetColumns(count, alignment);
}

void TableEngine::recordView(const ViewDef &def) {
    m_state.GridTyp = def.gridTyp;
    if (def.gridModus)
        m_state.GridModus = *def.gridModus;
    ViewFlags &f = flags();
    if (def.bDruckTabelle)
        f.bDruckTabelle = *def.bDruckTabelle;
    if (def.bDruckGrafik)
        f.bDruckGrafik = *def.bDruckGrafik;
    if (def.bGrafikMoeglich)
        f.bGrafikMoeglich = *def.bGrafikMoeglich;
}

// Edit rights, row selection and the row look of a view.
void TableEngine::applyPermissions(const ViewDef &def) {
    const Permissions &p = def.permissions;
    if (p.allowUpdate)
        m_model->setAllowUpdate(*p.allowUpdate);
    if (p.allowAddNew)
        m_model->setAllowAddNew(*p.allowAddNew);
    if (p.allowDelete)
        m_model->setAllowDelete(*p.allowDelete);
    if (p.delErlaubt)
        m_state.GridDelErlaubt = *p.delErlaubt;
    GridView *g = m_form ? m_form->grid() : nullptr;
    if (g) {
        const bool zeilen = p.allowRowSelect.value_or(g->rowSelect());
        const bool mehrere = p.multiSelect ? *p.multiSelect != 0 : g->multiSelect();
        g->setRowSelect(zeilen, mehrere);
        if (p.marqueeStyle)
            g->setMarqueeStyle(*p.marqueeStyle);
    }
    if (def.headLines)
        m_look.headLines = *def.headLines;
    if (def.rowHeightFactor)
        m_look.rowHeight = m_look.fontSize * *def.rowHeightFactor;
}

// The point views' tab set with the view's tab selected (without running the
// tab's click), and whether the strip shows.
void TableEngine::applyTabStrip(const ViewDef &def) {
    if (m_form && m_form->tabs()) {
        ViewTabs *t = m_form->tabs();
        if (def.pointTabs) {
            setTabSet({QStringLiteral("MESS"), QStringLiteral("LKS")},
                      {QStringLiteral("Messdaten zeigen"), QStringLiteral("Watchdogs zeigen")});
            m_state.GridTabSperre = true;
            t->select(def.pointTab);
            m_state.GridTabSperre = false;
        }
        t->setVisible(def.tabStripVisible);
    }
}

void TableEngine::apply(const ViewDef &def) {
    if (def.ueberholt)
        return;
    // The types the view's edits are checked against are read with its
    // lookups, not by an edit while another program holds the file; one
    // that fails is the view's lookup that failed.
    QHash<QString, QHash<QString, QString>> typen = liesSpaltenTypen(def);
    // A view whose builder met a failed lookup is not shown with what it
    // could not read (baue() shows it as not read).
    if (m_aufbau && m_aufbau->gescheitert() && !m_aufbauAngewandt) {
        m_aufbauVerweigert = true;
        return;
    }
    if (m_aufbau)
        m_aufbauAngewandt = true;
    else
        vergissOffeneAnsicht();
    // The selection the view stands for holds from its build on, also when
    // the table keeps the view before.
    if (def.auswahl)
        auswahlMelden(*def.auswahl);
    if (!mayLeaveView())
        return;
    // A list read off the window thread is read before anything of the view
    // changes: meanwhile the window shows the view before, whole.
    std::optional<RecordSource::Lauf> vorab;
    if (def.sql.imHintergrund && !def.pointOrder)
        vorab = m_data->vorlesen(def.sql);
    ++m_state.angewendet;
    m_spaltenTypen = std::move(typen);
    m_sensorGeleert = m_vdGeaendert = false;
    // The rows of the view before go first: the table and its row header
    // take the new view's look and columns with no rows (a row height set
    // on a header that holds millions of rows resizes each of them).
    m_data->lasseZeilenLos();
    m_model->reload();
    // 1. The view, before or after the base set-up as the view needs.
    if (def.recordBeforeBasis)
        recordView(def);
    // 2. Base set-up.
    if (def.basis == Basis::Sensor)
        grundeinstellungSensor();
    else
        grundeinstellungKKS();
    if (!def.recordBeforeBasis)
        recordView(def);

    // 3. Permissions and selection; the look of both, once.
    applyPermissions(def);
    applyLook();
    GridView *g = m_form ? m_form->grid() : nullptr;

    // 4. Column reset, 5. columns and roles.
    Grid_ResetColumns(static_cast<int>(def.columns.size()), def.alignment);
    m_state.roles = def.roles;
    for (size_t i = 0; i < def.columns.size(); ++i) {
        ColumnDef c = def.columns[i];
        // A width the user dragged in this view before.
        const auto breite = m_state.GridBreite_Spalte.constFind(
            ViewState::spaltenSchluessel(def.gridTyp, c.dataField, c.caption));
        if (breite != m_state.GridBreite_Spalte.cend() && c.visible && c.width > 0)
            c.width = *breite;
        m_model->setColumn(static_cast<int>(i), c);
    }
    m_model->setInsertTarget(def.insertTable, def.insertValues);
    m_model->setDeleteTarget(def.deleteTarget);
    if (g)
        g->applyColumnLayout();

    // 6. Header line and the view's own controls.
    if (m_form) {
        m_form->showHeader(def.header);
        for (const ControlCaption &c : def.controlCaptions)
            m_form->setControlCaption(c.control, c.caption, c.width);
        for (GridControl c : def.shownControls)
            m_form->setControlVisible(c, true);
    }

    // 7. Rows.
    SqlDef sql = def.sql;
    if (def.pointOrder)
        Grid_SetSortOrder(sql.text, def.auswahl ? def.auswahl->SortCrit : auswahl().SortCrit);
    setRecordSource(sql, std::move(vorab));

    // 8. Tab strip.
    applyTabStrip(def);
    if (m_form && def.seriesRow)
        m_form->showSeriesRow();
    if (m_form && def.callChkGrid2Click)
        m_form->chkGrid2_Click();
    if (m_form && def.callMenuRefresh)
        m_form->Menu_Refresh();
}

bool TableEngine::setRecordSource(const SqlDef &sql, std::optional<RecordSource::Lauf> vorab) {
    m_data->setSql(sql);
    return ladeNeu(std::move(vorab));
}

bool TableEngine::refresh() {
    // A view not read is read whole: a refresh of its rows alone would
    // show it without what failed. While the view waits, a refresh is one
    // more of its tries.
    if (m_offenerAufbau && !m_aufbau) {
        versuche(m_offenerAufbau, m_offeneArt, m_ansichtWartet);
        return !m_offenerAufbau;
    }
    return mayLeaveView(Wechsel::Aktualisierung) && ladeNeu();
}

void TableEngine::aktualisiere() {
    if (m_offenerAufbau) {
        baue(m_offenerAufbau, m_offeneArt);
        return;
    }
    if (!mayLeaveView())
        return;
    Grid_SavePosition();
    ladeNeu();
    Grid_RestorePosition();
}

bool TableEngine::ladeNeu(std::optional<RecordSource::Lauf> vorab) {
    // The shown rows stay until the new ones are read.
    if (!vorab)
        vorab = m_data->vorlesen(m_data->sql());
    const bool ok = m_data->refresh(std::move(*vorab));
    m_model->reload();
    if (m_form && m_form->grid()) {
        m_form->grid()->applyColumnLayout();
        m_form->grid()->scrollToFirstRow();
    }
    zeigeLesestand();
    // A first block refused for a cause that may go by itself is told by
    // the status line, as a later one; the list is read once it is gone.
    if (!ok && !m_data->hatListe())
        platform::ui().msgBox(QStringLiteral("Die Tabelle konnte nicht geladen werden.\r\n\r\n") +
                                  m_data->lastError(),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Corvane"));
    return ok;
}

void TableEngine::zeigeLesestand() {
    const RecordSource &d = *m_data;
    // A query that failed is told by its box; rows that failed to come,
    // here, once for as long as they do.
    const bool fehler = !d.lastError().isEmpty() && d.hatListe();
    // A failure told stays as told while it lasts, whatever the rows'
    // number does meanwhile.
    if (fehler && d.lastError() == m_gesagterFehler)
        return;
    m_gesagterFehler = fehler ? d.lastError() : QString();
    const auto zeilen = [](int n) {
        return n == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%L1 Zeilen").arg(n);
    };
    QString text;
    // What failed last: SQLite's own text, at its end, is the first to be
    // cut where the status bar is narrower.
    const GridView *g = m_form ? m_form->grid() : nullptr;
    if (fehler && d.rowCount() == 0)
        text = QStringLiteral("Keine Zeilen gelesen; sie folgen beim Weiterblättern oder "
                              "Aktualisieren, sobald das behoben ist: ") +
               d.lastError();
    else if (fehler)
        text = (d.laenge() ? QStringLiteral("Nicht alle der %1 gelesen").arg(zeilen(*d.laenge()))
                           : QStringLiteral("Bisher %1 gelesen").arg(zeilen(d.rowCount()))) +
               QStringLiteral("; der Rest folgt beim Weiterblättern oder Aktualisieren, sobald "
                              "das behoben ist: ") +
               d.lastError();
    else if (g && g->wartetAufZeilen())
        text = QStringLiteral("Zeilen werden gelesen …");
    else if (d.fieldNames().isEmpty())
        text.clear();
    else if (d.laenge())
        text = zeilen(*d.laenge());
    else if (d.zaehlt())
        text =
            QStringLiteral("Mehr als %1 – die Zeilen werden gezählt …").arg(zeilen(d.rowCount()));
    else if (!d.zaehlFehler().isEmpty())
        text = QStringLiteral("Mehr als %1; wie viele, ließ sich nicht ermitteln: ")
                   .arg(zeilen(d.rowCount())) +
               d.zaehlFehler();
    else
        text = QStringLiteral("Mehr als %1").arg(zeilen(d.rowCount()));
    if (text == m_lesestand)
        return;
    m_lesestand = text;
    if (m_form)
        m_form->zeigeTabellenstand(text, fehler);
}

void TableEngine::Grid_ShowTab() {
    if (!mayLeaveView())
        return;
    baue([this] { zeigeReiter(); }, Aufbauart::Reiter);
}

void TableEngine::zeigeReiter() {
    Grid_SavePosition();
    ViewFlags &f = flags();
    f.bDruckGrafik = f.bDruckTabelle = f.bObjektGewaehlt = f.bBereichGewaehlt = f.bKKSTabAktiv =
        false;
    const QString caption =
        m_form && m_form->tabs() ? m_form->tabs()->selectedCaption() : QString();
    AreaViewBuilders &area = ViewBuilders::area();
    SensorViewBuilders &sensor = ViewBuilders::sensor();
    const int modus = m_state.GridModus;
    if (modus == 3) {
        if (caption == QLatin1String("MESS"))
            apply(sensor.Grid_ShowSensorMesswerteID(auswahl().SensorID));
        else if (caption == QLatin1String("STATUS"))
            apply(sensor.Grid_ShowSensorStatusID(auswahl().SensorID));
    } else if (modus == 1 || modus == 2) {
        const QString bereich = modus == 1 ? kAlleSensoren : auswahl().SensorBereich;
        if (caption == QLatin1String("MESS"))
            apply(sensor.Grid_ShowSensorMesswerte(bereich));
        else if (caption == QLatin1String("STATUS"))
            apply(sensor.Grid_ShowSensorStatus(bereich));
        else if (caption.startsWith(QLatin1Char('B')))
            apply(sensor.Grid_ShowSensorBasis(bereich));
        else if (caption.startsWith(QLatin1Char('P')))
            apply(sensor.Grid_ShowSensorProgrammierung(bereich));
    } else if (modus == 0) {
        f.bObjektGewaehlt = true;
        f.bBereichGewaehlt = false;
        const bool punktAnsicht = m_state.GridTyp == 8 || m_state.GridTyp == 9;
        if (caption == QLatin1String("KKS")) {
            apply(area.Grid_ShowMaskendaten(auswahl().SObjektID));
            f.bKKSTabAktiv = true;
        } else if (caption == QLatin1String("MESS") && !punktAnsicht) {
            apply(area.Grid_ShowMesswerte(auswahl().SObjektID));
        } else if (caption == QStringLiteral("DFÜ")) {
            apply(area.Grid_ShowKorrekturwerte(auswahl().SObjektID));
        } else if (caption == QLatin1String("GRENZ")) {
            apply(area.Grid_ShowGrenzwerte(auswahl().SObjektID));
        } else if (caption == QLatin1String("PGM")) {
            apply(area.Grid_ShowProgrammierung(auswahl().SObjektID));
        }
        if (m_state.GridTyp == 8 || m_state.GridTyp == 9) {
            if (caption == QLatin1String("LKS"))
                apply(area.Grid_ShowWatchdogs(auswahl().MPID));
            else if (caption == QLatin1String("MESS"))
                apply(area.Grid_ShowMPHistorie(auswahl().MPID));
        }
    }
    Grid_RestorePosition();
    if (m_form) {
        m_form->Menu_Refresh();
        if (m_form->grid() && m_form->grid()->isVisible())
            m_form->grid()->setFocus();
    }
}

void TableEngine::Grid_SavePosition() {
    if (m_state.GridPosGemerkt)
        return;
    GridView *g = m_form ? m_form->grid() : nullptr;
    // A row that cannot be told (no rows, the add-new row) is not restored.
    m_state.GridPosErsteZeile = -1;
    m_state.GridPosZeile = -1;
    if (g) {
        const int erste = g->firstVisibleRow();
        if (erste >= 0 && erste < m_model->dataRows())
            m_state.GridPosErsteZeile = erste;
        const int zeile = g->currentIndex().isValid() ? g->currentIndex().row() : -1;
        if (zeile >= 0 && zeile < m_model->dataRows())
            m_state.GridPosZeile = zeile;
    }
    m_state.GridPosGemerkt = true;
}

void TableEngine::Grid_RestorePosition() {
    GridView *g = m_form ? m_form->grid() : nullptr;
    const int erste = m_state.GridPosErsteZeile;
    const int zeile = m_state.GridPosZeile;
    if (g) {
        int spalte = g->currentIndex().isValid() ? g->currentIndex().column() : 0;
        while (spalte < m_model->columns() - 1 && g->isColumnHidden(spalte))
            ++spalte;
        // A row below those read so far shows once its rows came: the
        // window goes on meanwhile, and the user's first click or key
        // takes over.
        g->geheZu(erste, zeile, spalte);
    }
    m_state.GridPosGemerkt = false;
}

QString TableEngine::Grid_SetSortOrder(QString &sql) {
    return Grid_SetSortOrder(sql, auswahl().SortCrit);
}

QString TableEngine::Grid_SetSortOrder(QString &sql, int code) {
    ::Grid_SetSortOrder(sql, code);
    const HeadingStyle nummer = code == 2   ? HeadingStyle::Ascending
                                : code == 3 ? HeadingStyle::Descending
                                            : HeadingStyle::Heading;
    const HeadingStyle meter = code == 4   ? HeadingStyle::Ascending
                               : code == 5 ? HeadingStyle::Descending
                                           : HeadingStyle::Heading;
    m_model->setHeadingStyle(m_state.role(Role::Nummer), nummer);
    const int typ = m_state.GridTyp;
    if (typ == 3 || typ == 5 || typ == 7)
        m_model->setHeadingStyle(m_state.role(Role::Meter), meter);
    return sql;
}

void TableEngine::auswahlMelden(const Selection &s) {
    if (m_form)
        m_form->auswahlUebernehmen(s);
}

void TableEngine::headClick(int col) {
    Grid_HeadClickSort(col);
}

void TableEngine::writeWaits(bool waiting) {
    if (m_form)
        m_form->showLockWait(waiting);
}

void TableEngine::loadMessreihe(qint32 messreiheId) {
    if (!mayLeaveView())
        return;
    const qint32 objekt = auswahl().SObjektID;
    // The build runs again only where it failed: the table then shows the
    // series as not read instead of its view.
    auto wieder = std::make_shared<bool>(false);
    baue([this, objekt, messreiheId, wieder] {
        zeigeMessreihe(objekt, messreiheId, *wieder);
        *wieder = true;
    });
}

void TableEngine::zeigeMessreihe(qint32 objekt, qint32 messreiheId, bool ansichtFehlt) {
    if (!ansichtFehlt) {
        ladeMessreihe(messreiheId);
        return;
    }
    // The series view comes again, its box on the series chosen.
    ViewFlags &f = flags();
    f.bObjektGewaehlt = true;
    f.bBereichGewaehlt = false;
    apply(ViewBuilders::area().Grid_ShowMesswerte(objekt));
    if (m_aufbauVerweigert || !m_aufbauAngewandt)
        return;
    if (m_form && messreiheId != 0)
        m_form->waehleMessreihe(messreiheId);
}

void TableEngine::ladeMessreihe(qint32 messreiheId) {
    Selection s = auswahl();
    s.MessreiheID = messreiheId;
    SqlDef sql;
    {
        // The series' own lookup failed: nothing of it is shown, also after
        // the view around it was applied.
        const DbFehlerWache wache;
        sql = ViewBuilders::area().Grid_LoadMessreihe(messreiheId, s);
        if (wache.erster().vorhanden()) {
            m_aufbauVerweigert = true;
            return;
        }
    }
    if (m_aufbau)
        m_aufbauAngewandt = true;
    m_state.bCboGridGeaendert = false;
    Grid_SavePosition();
    auswahlMelden(s);
    Grid_SetSortOrder(sql.text, s.SortCrit);
    setRecordSource(sql);
    Grid_RestorePosition();
}

}  // namespace views
