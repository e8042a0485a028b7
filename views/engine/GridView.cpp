#include "views/engine/GridView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <utility>

#include "views/engine/GridDelegate.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"

namespace views {

namespace {

// Side of a heading's sort picture, px.
constexpr int kSortBild = 10;

// The table's heading: a column's sort picture (its heading style) sits
// above the caption for a descending order and below it for an ascending
// one, so that it covers no letter of the caption.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->icon = QIcon();
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const auto *m = qobject_cast<const GridModel *>(model());
        if (!m || logicalIndex < 0 || logicalIndex >= m->columns())
            return;
        const HeadingStyle stil = m->headingStyle(logicalIndex);
        if (stil == HeadingStyle::Heading)
            return;
        const QIcon bild =
            qvariant_cast<QIcon>(m->headerData(logicalIndex, Qt::Horizontal, Qt::DecorationRole));
        if (bild.isNull())
            return;
        const int x = rect.center().x() - kSortBild / 2 + 1;
        const int y =
            stil == HeadingStyle::Descending ? rect.top() + 2 : rect.bottom() - kSortBild - 1;
        bild.paint(painter, QRect(x, y, kSortBild, kSortBild));
    }
};

}  // namespace

GridView::GridView(QWidget *parent) : QTableView(parent) {
    setHorizontalHeader(new GridHeader(this));
    m_ersteZeilenAbbrechen = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_ersteZeilenAbbrechen->setContext(Qt::WindowShortcut);
    m_ersteZeilenAbbrechen->setEnabled(false);
    connect(m_ersteZeilenAbbrechen, &QShortcut::activated, this, [this] {
        if (m_model)
            m_model->source().brichAb();
    });
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->viewport()->installEventFilter(this);
    richteZeilenkopfEin(verticalHeader(), 22);
    // The thumb pressed: the list is counted, so that its range spans the
    // whole list; held at the bottom, it stays there as rows come.
    QScrollBar *leiste = verticalScrollBar();
    connect(leiste, &QScrollBar::sliderPressed, this, [this] {
        m_ziel.reset();
        if (m_model)
            m_model->zaehle();
    });
    // The user scrolls (an arrow or the bar clicked): a position waiting
    // for its rows is dropped.
    connect(leiste, &QScrollBar::actionTriggered, this, [this] { m_ziel.reset(); });
    connect(leiste, &QScrollBar::valueChanged, this, [this, leiste](int wert) {
        m_untenGehalten = leiste->isSliderDown() && wert == leiste->maximum();
    });
    connect(leiste, &QScrollBar::sliderReleased, this, [this] {
        // The rows where it was let go are asked for, the list's last ones
        // or others.
        m_untenGehalten = false;
        meldeZeilen();
        pruefeSchirm();
    });
    connect(leiste, &QScrollBar::rangeChanged, this, [this, leiste](int, int bis) {
        if (m_untenGehalten && leiste->isSliderDown())
            leiste->setValue(bis);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (m_model && m_model->events())
            m_model->events()->headClick(col);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int neu) {
        if (!m_headerPressed || !m_model || col >= m_model->columns())
            return;
        // The last column fills what is left; its width follows the others.
        const QHeaderView *kopf = horizontalHeader();
        int letzte = kopf->count() - 1;
        while (letzte > 0 && kopf->isSectionHidden(kopf->logicalIndex(letzte)))
            --letzte;
        if (kopf->stretchLastSection() && kopf->logicalIndex(letzte) == col)
            return;
        // The dragged width is the column's own from now on, also after a
        // refresh of the rows.
        m_model->setColumnWidth(col, neu);
        if (m_model->events())
            m_model->events()->colResize(col, neu);
    });
}

GridView::~GridView() {
    beendeWarten();
}

void GridView::richteZeilenkopfEin(QHeaderView *kopf, int zeilenhoehe) {
    kopf->setSectionResizeMode(QHeaderView::Fixed);
    kopf->setDefaultSectionSize(zeilenhoehe);
    kopf->setMinimumWidth(14);
    kopf->viewport()->installEventFilter(this);
}

void GridView::erneuereZeilenkopf() {
    QHeaderView *alt = verticalHeader();
    auto *neu = new QHeaderView(Qt::Vertical, this);
    neu->setFont(alt->font());
    neu->setHidden(alt->isHidden());
    // As the table's own: a record selector clicked selects its row.
    neu->setSectionsClickable(alt->sectionsClickable());
    neu->setHighlightSections(alt->highlightSections());
    richteZeilenkopfEin(neu, alt->defaultSectionSize());
    // The old header is deleted: its events while it goes are none of the
    // table's.
    alt->viewport()->removeEventFilter(this);
    setVerticalHeader(neu);
}

void GridView::setGridModel(GridModel *model) {
    m_model = model;
    setModel(model);
    // The row header keeps what it took for a long list's rows after they
    // are gone: a header of its own for no rows or a list known to be short
    // gives it back. One for a list that may be long would take as much
    // again as its rows come (a tenth of a second more of the window's
    // time going back to the 2,000,000th row).
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_kopfLang = verticalHeader()->count() > kKopfErneuernAb;
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        const int zeilen = m_model->rowCount();
        const bool kurz = zeilen == 0 || (m_model->laengeBekannt() && zeilen <= kKopfErneuernAb);
        if (std::exchange(m_kopfLang, false) && kurz)
            erneuereZeilenkopf();
    });
    connect(model, &GridModel::lesestandGeaendert, this, &GridView::rowsKamen);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_ziel.reset();
        beendeWarten();
    });
    if (!m_delegate || m_delegate->parent() != this) {
        m_delegate = new GridDelegate(model, this);
        m_delegate->setKeyHandler(m_keyHandler);
        setItemDelegate(m_delegate);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::applyColumnLayout);
    // Rows fetched and cells whose texts changed widen their columns where
    // needed once they are on screen.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int) {
                const int unten = rowAt(viewport()->height() - 1);
                if (unten >= 0 && first > unten)
                    m_angehaengt = true;
                else
                    m_sonstGeaendert = true;
                measureShownRows();
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_sonstGeaendert = true; });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_sonstGeaendert = true; });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { m_sonstGeaendert = true; });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { m_sonstGeaendert = true; });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                m_sonstGeaendert = true;
                const int n = static_cast<int>(m_measured.size());
                if (first < n)
                    m_measured.erase(m_measured.begin() + first,
                                     m_measured.begin() + std::min(n, last + 1));
                measureShownRows();
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &a, const QModelIndex &b, const QList<int> &roles) {
                if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
                    return;
                const int bis = std::min(b.row(), static_cast<int>(m_measured.size()) - 1);
                for (int r = std::max(0, a.row()); r <= bis; ++r)
                    m_measured[size_t(r)] = false;
                measureShownRows();
            });
}

void GridView::setRowSelect(bool allow, bool multi) {
    m_rowSelect = allow;
    m_multi = multi;
    clearSelection();
    setSelectionMode(!allow  ? QAbstractItemView::NoSelection
                     : multi ? QAbstractItemView::MultiSelection
                             : QAbstractItemView::SingleSelection);
}

void GridView::setMarqueeStyle(int style) {
    m_marquee = style;
}

void GridView::setHeadLines(int lines) {
    const int zeile = fontMetrics().lineSpacing();
    horizontalHeader()->setFixedHeight(std::max(1, lines) * zeile + 6);
}

void GridView::applyColumnLayout() {
    if (!m_model)
        return;
    const int n = m_model->columns();
    m_needed.assign(static_cast<size_t>(n), 0);
    for (int c = 0; c < n; ++c)
        if (m_model->column(c).visible && m_model->column(c).width > 0 &&
            !m_model->column(c).caption.trimmed().isEmpty())
            m_needed[size_t(c)] = headingWidth(c);
    // A long list's marks are given back with it.
    std::vector<bool>().swap(m_measured);
    for (int c = 0; c < n; ++c) {
        const ColumnDef &s = m_model->column(c);
        setColumnHidden(c, !s.visible);
        horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
        setColumnWidth(c, std::max(s.width, m_needed[size_t(c)]));
    }
    horizontalHeader()->setStretchLastSection(true);
    measureShownRows();
}

std::pair<int, int> GridView::schirmZeilen() const {
    const int hoehe = std::max(1, viewport()->height());
    const int erste = std::max(0, rowAt(0));
    int letzte = rowAt(hoehe - 1);
    if (letzte < 0)
        letzte = erste + hoehe / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    return {erste, letzte};
}

void GridView::meldeZeilen() {
    if (!m_model)
        return;
    // The last rows are read while the rows counted are told to the view
    // (the screen moving with them would ask for others each time).
    if (const auto kommend = kommendeZeilen()) {
        m_model->springe(kommend->first, kommend->second);
        return;
    }
    if (m_model->dataRows() <= 0)
        return;
    const auto [erste, letzte] = schirmZeilen();
    m_model->zeige(erste, letzte);
}

std::optional<std::pair<int, int>> GridView::kommendeZeilen() const {
    if (!m_model)
        return std::nullopt;
    const int zeilen = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize());
    // A position waiting for its rows: rows coming above it in the
    // meantime (a part of its own rows with the rows before them not
    // held) do not make its rows far from the screen.
    if (m_ziel) {
        const int oben = m_ziel->erste >= 0 ? m_ziel->erste : m_ziel->zeile;
        return std::make_pair(oben, std::max(oben, m_ziel->zeile) + zeilen);
    }
    if (!(m_zumEnde || m_untenGehalten))
        return std::nullopt;
    const std::optional<int> laenge = m_model->source().laenge();
    if (!laenge || *laenge <= 0)
        return std::nullopt;
    return std::make_pair(std::max(0, *laenge - zeilen - 1), *laenge - 1);
}

bool GridView::schirmFehlt() const {
    if (!m_model)
        return false;
    // Rows that failed to come are told by the status line, not waited for.
    const RecordSource &s = m_model->source();
    if (!s.isReading() || !s.lastError().isEmpty())
        return false;
    // The list's first rows are on their way (another program held the
    // file when the list was read).
    if (m_model->dataRows() <= 0)
        return s.hatListe() && s.rowCount() == 0;
    const auto [erste, letzte] = schirmZeilen();
    for (int r = erste; r <= std::min(letzte, m_model->dataRows() - 1); ++r)
        if (!m_model->haeltWerte(r))
            return true;
    return false;
}

void GridView::pruefeSchirm() {
    const bool wartet = schirmFehlt();
    const QModelIndex aktuell = currentIndex();
    if (!wartet && m_model && m_model->dataRows() > 0 &&
        (!aktuell.isValid() || m_model->haeltWerte(aktuell.row()))) {
        m_ganz.erste = std::max(0, rowAt(0));
        m_ganz.zeile = aktuell.isValid() ? aktuell.row() : -1;
        m_ganz.spalte = aktuell.isValid() ? aktuell.column() : 0;
    }
    // Esc anywhere in the window ends a wait for the list's first rows:
    // the click that showed the list leaves the focus elsewhere.
    m_ersteZeilenAbbrechen->setEnabled(wartet && m_model && m_model->dataRows() <= 0);
    if (wartet == m_schirmWartet)
        return;
    m_schirmWartet = wartet;
    if (wartet)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    emit zeilenwartenGeaendert();
}

void GridView::zurueckZumGanzen() {
    if (m_model->dataRows() <= 0) {
        // No screen was shown whole: the wait for the first rows ends.
        m_model->source().brichAb();
        return;
    }
    m_ziel.reset();
    m_untenGehalten = false;
    const Ziel z = m_ganz;
    if (z.erste < m_model->dataRows())
        zeigePosition(z);
    meldeZeilen();
    pruefeSchirm();
}

void GridView::meldeGehaltene() {
    if (!m_model || !selectionModel())
        return;
    std::vector<int> zeilen;
    if (currentIndex().isValid())
        zeilen.push_back(currentIndex().row());
    // The selection by its ranges: a selection of every row is no list of
    // them.
    for (const QItemSelectionRange &r : selectionModel()->selection()) {
        for (int z = r.top(); z <= r.bottom() &&
                              static_cast<int>(zeilen.size()) < RecordSource::kHoechstensGehalten;
             ++z)
            zeilen.push_back(z);
    }
    m_model->halte(zeilen);
}

void GridView::measureShownRows() {
    meldeZeilen();
    pruefeSchirm();
    if (!m_model || static_cast<int>(m_needed.size()) != m_model->columns())
        return;
    const int zeilen = m_model->dataRows();
    if (zeilen <= 0)
        return;
    const auto [erste, letzte] = schirmZeilen();
    measureRows(erste, std::min(letzte, zeilen - 1));
    for (int c = 0; c < m_model->columns(); ++c)
        if (!isColumnHidden(c) && columnWidth(c) < m_needed[size_t(c)])
            setColumnWidth(c, m_needed[size_t(c)]);
}

void GridView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    measureShownRows();
}

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        measureShownRows();
}

int GridView::neededWidth(int col) const {
    return col >= 0 && col < static_cast<int>(m_needed.size()) ? m_needed[size_t(col)] : 0;
}

int GridView::cellWidthFor(const QString &text) const {
    // The cell's text keeps this margin on either side; the grid line takes
    // one pixel of the column.
    const int rand = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text)) + 2 * rand + (showGrid() ? 1 : 0) +
           1;
}

int GridView::headingWidth(int col) const {
    const QStringList zeilen =
        m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    const QFontMetricsF fm(horizontalHeader()->font());
    qreal breit = 0;
    for (const QString &z : zeilen)
        breit = std::max(breit, fm.horizontalAdvance(z));
    const int rand = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // A heading with its sort picture keeps its whole caption beside it.
    int bild = 0;
    if (m_model->headerData(col, Qt::Horizontal, Qt::DecorationRole).isValid())
        bild = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, horizontalHeader()) + rand;
    return qCeil(breit) + 2 * rand + 2 + bild;
}

void GridView::measureRows(int first, int last) {
    last = std::min(last, m_model->dataRows() - 1);
    if (first < 0 || first > last)
        return;
    if (static_cast<int>(m_measured.size()) <= last)
        m_measured.resize(size_t(last) + 1, false);
    for (int r = first; r <= last; ++r) {
        if (m_measured[size_t(r)])
            continue;
        m_measured[size_t(r)] = true;
        for (int c = 0; c < m_model->columns(); ++c) {
            const ColumnDef &s = m_model->column(c);
            if (s.freeText || !s.visible || s.width <= 0)
                continue;
            const QString text = m_model->displayText(r, c);
            if (!text.isEmpty())
                m_needed[size_t(c)] = std::max(m_needed[size_t(c)], cellWidthFor(text));
        }
    }
}

QList<int> GridView::selectedRowIndexes() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int GridView::firstVisibleRow() const {
    return rowAt(0);
}

void GridView::setFirstVisibleRow(int row) {
    if (!m_model || row < 0)
        return;
    if (row >= m_model->rowCount()) {
        geheZu(row, -1, 0);
        return;
    }
    // The scroll range follows the rows known just now.
    updateGeometries();
    verticalScrollBar()->setValue(row);
}

void GridView::geheZu(int erste, int zeile, int spalte) {
    m_ziel.reset();
    const int bis = std::max(erste, zeile);
    if (!m_model || bis < 0)
        return;
    const Ziel z{erste, zeile, spalte};
    if (bis < m_model->dataRows()) {
        zeigeZiel(z);
        return;
    }
    // The list has fewer rows.
    if (m_model->laengeBekannt())
        return;
    m_ziel = z;
    meldeZeilen();
}

void GridView::zeigePosition(const Ziel &z) {
    const int daten = m_model->dataRows();
    const bool ersteGeht = z.erste >= 0 && z.erste < daten;
    if (ersteGeht)
        setFirstVisibleRow(z.erste);
    if (z.zeile >= 0 && z.zeile < daten)
        selectionModel()->setCurrentIndex(m_model->index(z.zeile, z.spalte),
                                          QItemSelectionModel::NoUpdate);
    // Making the row current may have scrolled.
    if (ersteGeht)
        setFirstVisibleRow(z.erste);
}

void GridView::zeigeZiel(const Ziel &z) {
    zeigePosition(z);
    // Rows below the top row not there yet (the rows up to the current one
    // came in a part of their own) hold the screen up to a screen higher:
    // the top row waits for them.
    if (z.erste >= 0 && verticalScrollBar()->value() < z.erste && !m_model->laengeBekannt()) {
        m_ziel = Ziel{z.erste, -1, 0};
        meldeZeilen();
    }
}

void GridView::rowsKamen() {
    if (!m_model)
        return;
    if (m_zumEnde) {
        if (m_model->laengeBekannt()) {
            beendeWarten();
            geheAnsEnde();
        } else if (m_model->source().laenge()) {
            // Counted: the last rows are read while the rows are told.
            meldeZeilen();
        } else if (!m_model->source().zaehlt()) {
            // The count failed: the status line says why.
            beendeWarten();
        }
    }
    if (m_ziel) {
        const Ziel z = *m_ziel;
        if (std::max(z.erste, z.zeile) < m_model->dataRows()) {
            m_ziel.reset();
            zeigeZiel(z);
        } else if (m_model->laengeBekannt()) {
            m_ziel.reset();
        }
    }
    pruefeSchirm();
}

void GridView::zumEnde() {
    if (!m_model)
        return;
    if (m_model->laengeBekannt()) {
        geheAnsEnde();
        return;
    }
    m_zumEnde = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_model->zaehle();
    // Nothing to count (a table without rows or reader): no wait.
    if (!m_model->source().zaehlt())
        rowsKamen();
}

void GridView::beendeWarten() {
    if (!m_zumEnde)
        return;
    m_zumEnde = false;
    QGuiApplication::restoreOverrideCursor();
}

void GridView::geheAnsEnde() {
    if (!m_model || m_model->rowCount() == 0 || m_model->columns() == 0)
        return;
    // Ctrl+End moves from the current cell: without one, from the first.
    if (!currentIndex().isValid()) {
        int spalte = 0;
        while (spalte < m_model->columns() - 1 && isColumnHidden(spalte))
            ++spalte;
        selectionModel()->setCurrentIndex(m_model->index(0, spalte),
                                          QItemSelectionModel::NoUpdate);
    }
    QKeyEvent ende(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QTableView::keyPressEvent(&ende);
}

void GridView::scrollToFirstRow() {
    updateGeometries();
    verticalScrollBar()->setValue(0);
}

void GridView::setKeyHandler(std::function<bool(QKeyEvent *)> handler) {
    m_keyHandler = std::move(handler);
    if (m_delegate)
        m_delegate->setKeyHandler(m_keyHandler);
}

bool GridView::commitEditor(bool unlessRefused) {
    if (!isEditing())
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    if (unlessRefused && m_model && m_delegate &&
        m_model->isRefusedValue(currentIndex(), m_delegate->editorValue(editor)))
        return false;
    commitData(editor);
    m_keepEditor = false;
    return !(m_model && m_model->lastEditRefused());
}

void GridView::closeOpenEditor() {
    if (!isEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::doItemsLayout() {
    const bool nurAngehaengt = m_angehaengt && !m_sonstGeaendert;
    m_angehaengt = m_sonstGeaendert = false;
    if (!nurAngehaengt) {
        QTableView::doItemsLayout();
        return;
    }
    // The cells on screen stay as they are: only the scroll range grows,
    // unless the rows move with it (the last row stood at the bottom edge
    // of a table scrolled to its end, and now the top row at the top edge).
    const int oben = verticalOffset();
    const int links = horizontalOffset();
    updateGeometries();
    if (verticalOffset() != oben || horizontalOffset() != links)
        viewport()->update();
    if (!verticalHeader()->updatesEnabled())
        verticalHeader()->setUpdatesEnabled(true);
}

bool GridView::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::Resize: m_sonstGeaendert = true; break;
    default: break;
    }
    // Esc or Ctrl+End while Ctrl+End waits ends the wait, before the
    // window's own handling of the key; Esc while rows on screen are read
    // ends that wait.
    if (event->type() == QEvent::KeyPress && m_zumEnde) {
        const auto *taste = static_cast<QKeyEvent *>(event);
        if (taste->key() == Qt::Key_Escape || taste->key() == Qt::Key_End) {
            beendeWarten();
            // The last rows are wanted no more.
            meldeZeilen();
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && m_schirmWartet && !isEditing() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        zurueckZumGanzen();
        event->accept();
        return true;
    }
    // Before the widget's own Tab handling moves the focus.
    if (event->type() == QEvent::KeyPress && m_keyHandler &&
        m_keyHandler(static_cast<QKeyEvent *>(event)))
        return true;
    return QTableView::event(event);
}

void GridView::keyPressEvent(QKeyEvent *event) {
    // The user's key goes before a position still waiting for its rows.
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control &&
        event->key() != Qt::Key_Alt && event->key() != Qt::Key_Meta)
        m_ziel.reset();
    const Qt::KeyboardModifiers mod = event->modifiers() & ~Qt::KeypadModifier;
    bool ende = false;
    if (event->key() == Qt::Key_End && mod == Qt::ControlModifier) {
        ende = true;
    } else if (event->key() == Qt::Key_End && mod == Qt::NoModifier && m_model) {
        // End where there is no column to move to: to the list's end.
        int letzte = m_model->columns() - 1;
        while (letzte > 0 && isColumnHidden(letzte))
            --letzte;
        ende = !currentIndex().isValid() || currentIndex().column() >= letzte;
    }
    if (ende) {
        zumEnde();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F5 && mod == Qt::NoModifier) {
        emit aktualisierenGewuenscht();
        event->accept();
        return;
    }
    // Delete with whole rows selected: the table deletes them itself where
    // the view allows it.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && m_model &&
        m_model->allowDelete()) {
        const QList<int> rows = selectedRowIndexes();
        if (!rows.isEmpty()) {
            m_model->deleteRows(rows);
            clearSelection();
            event->accept();
            return;
        }
    }
    const bool abwaerts = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
    QTableView::keyPressEvent(event);
    if (abwaerts)
        weiterAmEnde();
}

void GridView::mousePressEvent(QMouseEvent *event) {
    m_ziel.reset();
    QTableView::mousePressEvent(event);
}

void GridView::wheelEvent(QWheelEvent *event) {
    m_ziel.reset();
    QTableView::wheelEvent(event);
    if (event->angleDelta().y() < 0)
        weiterAmEnde();
}

void GridView::weiterAmEnde() {
    if (!m_model || verticalScrollBar()->value() != verticalScrollBar()->maximum())
        return;
    if (m_model->canFetchMore(QModelIndex()) || m_model->source().angehalten())
        m_model->fetchMore(QModelIndex());
    else
        meldeZeilen();
}

bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    if (!index.isValid() || !m_model || !(m_model->flags(index) & Qt::ItemIsEditable))
        return QTableView::edit(index, trigger, event);
    const bool startet = trigger == AnyKeyPressed || trigger == EditKeyPressed ||
                         trigger == DoubleClicked || trigger == SelectedClicked ||
                         trigger == AllEditTriggers;
    // Another row is edited only once the pending one is written.
    if (startet && state() != EditingState && m_model->isDirty() &&
        index.row() != m_model->bufferRow() && !m_model->submitRow())
        return false;
    if (startet && state() != EditingState && m_model->events()) {
        int taste = 0;
        if (event && event->type() == QEvent::KeyPress)
            taste = static_cast<QKeyEvent *>(event)->key();
        if (!m_model->events()->beforeColEdit(index.column(), taste))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void GridView::commitData(QWidget *editor) {
    QTableView::commitData(editor);
    m_keepEditor = m_model && m_model->lastEditRefused();
    // The refused text as the checks left it (a name upper-cased).
    if (m_keepEditor)
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(m_model->refusedValue().toString());
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_keepEditor) {
        // The value was refused: the editor stays with the typed text.
        m_keepEditor = false;
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (!m_model)
        return;
    meldeGehaltene();
    const int puffer = m_model->bufferRow();
    if (previous.isValid() && current.row() != previous.row() && m_model->isDirty() &&
        current.row() != puffer && !m_model->submitRow()) {
        // The row was not written: the current cell goes back to it.
        selectionModel()->setCurrentIndex(m_model->index(puffer, previous.column()),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    if (m_model->events())
        m_model->events()->rowColChange();
}

void GridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    QTableView::selectionChanged(selected, deselected);
    meldeGehaltene();
    if (m_model && m_model->events())
        m_model->events()->selChange();
}

bool GridView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    } else if (watched == verticalHeader()->viewport() && !m_rowSelect) {
        // Without row selection the record selectors select nothing.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove)
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace views
