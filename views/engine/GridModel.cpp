#include "views/engine/GridModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

#include <sqlite3.h>

#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DbZeit.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Schema.h"
#include "views/engine/EngineLog.h"
#include "views/engine/RecordSource.h"

namespace views {

// One row of the model for the engine's rules; edits in the buffer count.
class GridModel::Row : public RowBuffer {
public:
    Row(GridModel *m, int row) : m_m(m), m_row(row) {}
    int row() const override { return m_row; }
    bool isNewRow() const override { return m_m->isNewRow(m_row); }
    QVariant value(int col) const override { return m_m->rawValue(m_row, col); }
    QString text(int col) const override { return m_m->displayText(m_row, col); }
    QVariant field(const QString &name) const override { return m_m->fieldValue(m_row, name); }
    bool hasField(const QString &name) const override {
        return m_m->m_source->fieldIndex(name) >= 0;
    }
    bool setField(const QString &name, const QVariant &v) override {
        const int f = m_m->m_source->fieldIndex(name);
        if (f < 0 || m_m->m_bufRow != m_row)
            return false;
        m_m->m_buf[static_cast<size_t>(f)] = v;
        m_m->m_dirtyFields.insert(f);
        for (int c = 0; c < m_m->columns(); ++c)
            if (m_m->m_colField[static_cast<size_t>(c)] == f)
                m_m->m_dirty.insert(c);
        return true;
    }
    void setValue(int col, const QVariant &v) override {
        if (m_m->m_bufRow != m_row || col < 0 || col >= m_m->columns())
            return;
        const int f = m_m->fieldOf(col);
        if (f >= 0)
            m_m->m_buf[static_cast<size_t>(f)] = v;
        else
            m_m->m_bufUnbound[col] = v;
        m_m->m_dirty.insert(col);
    }

private:
    GridModel *m_m;
    int m_row;
};

GridModel::GridModel(RecordSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source) {
    // Rows read on after the first block come while the window runs.
    m_source->setRowsArrived([this](int von, int bis) { syncRows(von, bis); });
}

GridModel::~GridModel() {
    m_source->setRowsArrived({});
}

void GridModel::resetColumns(int count, int alignment) {
    beginResetModel();
    m_bufRow = -1;
    m_dirty.clear();
    m_dirtyFields.clear();
    m_rowRefused = false;
    m_leavingAsks = false;
    m_refusedCell = {};
    m_columns.clear();
    m_colField.clear();
    m_heading.clear();
    for (int i = 0; i < std::max(0, count); ++i) {
        ColumnDef c;
        c.alignment = alignment;
        m_columns.push_back(c);
        m_colField.push_back(-1);
        m_heading.push_back(HeadingStyle::Heading);
    }
    endResetModel();
}

void GridModel::setColumn(int col, const ColumnDef &def) {
    if (col < 0 || col >= columns())
        return;
    ColumnDef &c = m_columns[static_cast<size_t>(col)];
    const int alt = c.alignment.value_or(Links);
    c = def;
    if (!c.alignment)
        c.alignment = alt;
    m_colField[static_cast<size_t>(col)] =
        def.dataField.isEmpty() ? -1 : m_source->fieldIndex(def.dataField);
    emit headerDataChanged(Qt::Horizontal, col, col);
}

int GridModel::fieldOf(int col) const {
    if (col < 0 || col >= columns())
        return -1;
    return m_colField[static_cast<size_t>(col)];
}

void GridModel::setHeadingStyle(int col, HeadingStyle style) {
    if (col < 0 || col >= columns())
        return;
    m_heading[static_cast<size_t>(col)] = style;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

HeadingStyle GridModel::headingStyle(int col) const {
    if (col < 0 || col >= columns())
        return HeadingStyle::Heading;
    return m_heading[static_cast<size_t>(col)];
}

void GridModel::setAllowAddNew(bool on) {
    if (on == m_allowAddNew)
        return;
    m_allowAddNew = on;
    // Only the add-new row comes or goes: the rows shown keep their layout
    // and their measured widths. A reset would measure every row on screen
    // again, while a view is applied with the rules of the view to come
    // (the old rows' texts read through its columns' value lists, such as
    // the list of every sensor). A list told in parts gets the row with
    // its last part.
    const bool neu = neueZeileGehoert() && m_shown == datenZeilen();
    if (neu == m_neueZeile)
        return;
    if (neu) {
        beginInsertRows(QModelIndex(), m_shown, m_shown);
        m_neueZeile = true;
        endInsertRows();
    } else {
        if (m_bufRow >= m_shown)
            revertRow();
        beginRemoveRows(QModelIndex(), m_shown, m_shown);
        m_neueZeile = false;
        endRemoveRows();
    }
}

void GridModel::setRowColours(bool alternating, const QColor &even, const QColor &odd) {
    if (alternating == m_alternating && even == m_even && odd == m_odd)
        return;
    m_alternating = alternating;
    m_even = even;
    m_odd = odd;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columns() - 1)),
                         {Qt::BackgroundRole});
}

QColor GridModel::rowColour(int row) const {
    if (!m_alternating)
        return m_even;
    return row % 2 == 0 ? m_even : m_odd;
}

void GridModel::setInsertTarget(const QString &table, const QVariantMap &values) {
    m_insertTable = table;
    m_insertValues = values;
}

void GridModel::setValueList(int col, const ValueList &values) {
    if (col < 0 || col >= columns())
        return;
    m_columns[static_cast<size_t>(col)].values = values;
    if (rowCount() > 0)
        emit dataChanged(index(0, col), index(rowCount() - 1, col));
}

void GridModel::reload() {
    beginResetModel();
    m_bufRow = -1;
    m_buf.clear();
    m_bufUnbound.clear();
    m_dirty.clear();
    m_dirtyFields.clear();
    m_rowRefused = false;
    m_leavingAsks = false;
    m_refusedCell = {};
    ordneFelderZu();
    m_shown = datenZeilen();
    m_neueZeile = neueZeileGehoert();
    endResetModel();
}

void GridModel::ordneFelderZu() {
    for (int c = 0; c < columns(); ++c) {
        const QString &f = m_columns[static_cast<size_t>(c)].dataField;
        m_colField[static_cast<size_t>(c)] = f.isEmpty() ? -1 : m_source->fieldIndex(f);
    }
    m_mitFeldern = !m_source->fieldNames().isEmpty();
}

bool GridModel::neueZeileGehoert() const {
    return m_allowAddNew && m_source->laenge() && !m_source->sql().empty() &&
           !m_source->fieldNames().isEmpty();
}

int GridModel::datenZeilen() const {
    return m_source->laenge().value_or(m_source->rowCount());
}

bool GridModel::showsNewRow() const {
    return m_neueZeile;
}

void GridModel::syncRows(int von, int bis) {
    // The fields came with the first rows (their first block was refused
    // at the refresh).
    if (!m_mitFeldern && !m_source->fieldNames().isEmpty())
        ordneFelderZu();
    // The rows as the view knows them, the add-new row among them once it
    // was announced (the source reaching its end does not add it yet).
    const int vorher = rowCount();
    const int vorherDaten = m_shown;
    int daten = datenZeilen();
    // The view keeps and lays out an entry for every row it is told of
    // (some 40 ms a million): millions of rows counted are told in parts,
    // the window's events running between them.
    if (daten > m_shown + m_zeilenJeSchritt) {
        daten = m_shown + m_zeilenJeSchritt;
        if (!m_weiterMelden) {
            m_weiterMelden = true;
            QTimer::singleShot(0, this, [this] {
                m_weiterMelden = false;
                syncRows();
            });
        }
    }
    const bool neu = neueZeileGehoert() && daten == datenZeilen();
    const int nachher = daten + (neu ? 1 : 0);
    if (nachher > vorher) {
        beginInsertRows(QModelIndex(), vorher, nachher - 1);
        m_shown = daten;
        m_neueZeile = neu;
        endInsertRows();
    } else if (nachher < vorher) {
        // Rows counted are gone since (the end was read before them).
        if (m_bufRow >= nachher)
            revertRow();
        beginRemoveRows(QModelIndex(), nachher, vorher - 1);
        m_shown = daten;
        m_neueZeile = neu;
        endRemoveRows();
    } else {
        m_shown = daten;
        m_neueZeile = neu;
    }
    // Rows the view showed empty until their values came.
    const int bisDa = std::min({bis, vorherDaten, m_shown});
    if (von < bisDa && columns() > 0)
        emit dataChanged(index(von, 0), index(bisDa - 1, columns() - 1));
    emit lesestandGeaendert();
}

void GridModel::zeige(int erste, int letzte) {
    if (m_shown > 0 && erste < m_shown)
        m_source->sichtbar(std::max(0, erste), std::min(letzte, m_shown - 1));
}

void GridModel::halte(const std::vector<int> &zeilen) {
    m_source->halte(zeilen);
}

void GridModel::springe(int erste, int letzte) {
    m_source->springe(erste, letzte);
}

bool GridModel::laengeBekannt() const {
    return m_source->laenge() && m_shown == *m_source->laenge();
}

void GridModel::zaehle() {
    m_source->zaehle();
}

bool GridModel::haeltWerte(int row) const {
    return row == m_bufRow || isNewRow(row) || m_source->hat(row);
}

bool GridModel::isNewRow(int row) const {
    return showsNewRow() && row == m_shown;
}

int GridModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return m_shown + (showsNewRow() ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columns();
}

bool GridModel::canFetchMore(const QModelIndex &parent) const {
    // Once the list's length is known the view has every row: those not
    // held come as they are shown (zeige()). First rows the user stopped
    // waiting for are asked for by the user's scroll (GridView), not by
    // the view itself.
    return !parent.isValid() && !m_source->laenge() && !m_source->isReading() &&
           !m_source->angehalten();
}

void GridModel::fetchMore(const QModelIndex &parent) {
    if (parent.isValid())
        return;
    // The rows come later (syncRows): the view asks again for more while
    // its last row is in sight. A list read on is counted meanwhile: once
    // its length is known, the scroll bar spans it whole.
    m_source->requestMore();
    m_source->zaehle();
}

bool GridModel::fetchUpTo(int row) {
    const bool da = m_source->fetchUpTo(row);
    syncRows();
    return da;
}

void GridModel::fetchAll() {
    m_source->fetchAll();
    syncRows();
}

QVariant GridModel::bufferedField(int field) const {
    if (field < 0 || field >= static_cast<int>(m_buf.size()))
        return QVariant();
    return m_buf[static_cast<size_t>(field)];
}

QVariant GridModel::rawValue(int row, int col) const {
    if (col < 0 || col >= columns() || row < 0)
        return QVariant();
    const int f = m_colField[static_cast<size_t>(col)];
    if (row == m_bufRow) {
        if (f >= 0)
            return bufferedField(f);
        auto it = m_bufUnbound.find(col);
        if (it != m_bufUnbound.end())
            return it->second;
    } else if (isNewRow(row)) {
        if (f >= 0)
            return QVariant();
    } else if (f >= 0) {
        return m_source->value(row, f);
    } else if (!m_columns[static_cast<size_t>(col)].dataField.isEmpty()) {
        // A field the result lacks shows an empty cell.
        return QVariant();
    }
    if (!m_columns[static_cast<size_t>(col)].dataField.isEmpty())
        return QVariant();
    Row r(const_cast<GridModel *>(this), row);
    return (m_events ? m_events : const_cast<IGridEvents *>(&m_noEvents))
        ->unboundColumnFetch(r, col);
}

QVariant GridModel::fieldValue(int row, const QString &name) const {
    const int f = m_source->fieldIndex(name);
    if (f < 0)
        return QVariant();
    if (row == m_bufRow)
        return bufferedField(f);
    return m_source->value(row, f);
}

QString GridModel::applyPattern(const QVariant &raw, const QString &pattern) const {
    if (raw.isNull() || !raw.isValid())
        return QString();
    if (pattern.isEmpty())
        return raw.toString();
    static const QString datumZeichen = QStringLiteral("dMyHhms");
    bool datum = false;
    for (QChar c : pattern)
        if (datumZeichen.contains(c)) {
            datum = true;
            break;
        }
    if (datum) {
        const DbZeit t = leseDbZeit(raw);
        return t.isValid() ? formatiereDbZeit(t, pattern) : raw.toString();
    }
    bool zahl = false;
    const double d = raw.toDouble(&zahl);
    return zahl ? vb::Format(d, pattern) : raw.toString();
}

namespace {

// `text` is how a whole number is written ("-12", "345").
bool ganzeZahl(const QString &text) {
    const int von = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() <= von)
        return false;
    for (int i = von; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace

const ValueItem *GridModel::matchItem(const ColumnDef &c, const QString &text,
                                      const QVariant &raw) const {
    auto passt = [&](const ValueItem &it) {
        if (it.value.toString() == text)
            return true;
        bool a = false, b = false;
        const double x = it.value.toDouble(&a);
        const double y = raw.toDouble(&b);
        return a && b && !raw.isNull() && x == y && text == raw.toString();
    };
    for (const ValueItem &it : c.values.items)
        if (passt(it))
            return &it;
    // The items read late have whole numbers as values: a text can only be
    // one of them when it is a whole number or the cell's own value.
    if (c.values.spaeter && (ganzeZahl(text) || (!raw.isNull() && text == raw.toString())))
        for (const ValueItem &it : c.values.spaeter->items())
            if (passt(it))
                return &it;
    return nullptr;
}

QString GridModel::displayText(int row, int col) const {
    if (col < 0 || col >= columns())
        return QString();
    const ColumnDef &c = m_columns[static_cast<size_t>(col)];
    const QVariant raw = rawValue(row, col);
    QString text;
    if (c.numberFormat == kFormatTextEvent) {
        Row r(const_cast<GridModel *>(this), row);
        text =
            (m_events ? m_events : const_cast<IGridEvents *>(&m_noEvents))->formatText(r, col, raw);
    } else {
        text = applyPattern(raw, c.numberFormat);
    }
    if (c.values.translate)
        if (const ValueItem *it = matchItem(c, text, raw)) {
            // A picture shown beside the value keeps the value's text.
            if (c.values.annotatePicture && !it->picture.isEmpty() && it->text.isEmpty())
                return text;
            return it->text;
        }
    return text;
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    if (col >= columns())
        return QVariant();
    // A row whose values did not come yet shows empty in its colour.
    if (!haeltWerte(row))
        return role == Qt::BackgroundRole ? QVariant(rowColour(row)) : QVariant();
    const ColumnDef &c = m_columns[static_cast<size_t>(col)];
    IGridEvents *ev = m_events ? m_events : const_cast<IGridEvents *>(&m_noEvents);
    auto stil = [&]() {
        Row r(const_cast<GridModel *>(this), row);
        return ev->fetchCellStyle(r, col);
    };
    switch (role) {
    case Qt::DisplayRole: {
        if (c.fetchStyle && !isNewRow(row) && stil().pictureOnly)
            return QString();
        return displayText(row, col);
    }
    case Qt::EditRole: {
        const QVariant raw = rawValue(row, col);
        return raw.isNull() ? QVariant(QString()) : raw;
    }
    case Qt::DecorationRole: {
        // The add-new row is empty: no picture stands for a row not yet there.
        if (isNewRow(row))
            return QVariant();
        QString bild;
        if (c.fetchStyle)
            bild = stil().picture;
        if (bild.isEmpty() && c.values.translate) {
            const QVariant raw = rawValue(row, col);
            QString text;
            if (c.numberFormat == kFormatTextEvent) {
                Row r(const_cast<GridModel *>(this), row);
                text = ev->formatText(r, col, raw);
            } else {
                text = applyPattern(raw, c.numberFormat);
            }
            if (const ValueItem *it = matchItem(c, text, raw))
                bild = it->picture;
        }
        if (bild.isEmpty() || !m_pictures)
            return QVariant();
        return m_pictures(bild);
    }
    case Qt::BackgroundRole: {
        if (c.fetchStyle && !isNewRow(row))
            if (const auto s = stil(); s.background)
                return *s.background;
        return rowColour(row);
    }
    case Qt::ForegroundRole: {
        if (c.fetchStyle && !isNewRow(row)) {
            const auto s = stil();
            if (s.hideText)
                return s.background ? *s.background : rowColour(row);
            if (s.foreground)
                return *s.foreground;
        }
        if (c.foreColor)
            return *c.foreColor;
        return QVariant();
    }
    case Qt::TextAlignmentRole: {
        const int a = c.alignment.value_or(Links);
        const Qt::Alignment h = a == Rechts      ? Qt::AlignRight
                                : a == Zentriert ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole: {
        if (isNewRow(row))
            return QVariant();
        Row r(const_cast<GridModel *>(this), row);
        const QString tip = ev->fetchCellTips(r, col);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return isNewRow(section) ? QStringLiteral("*") : QString();
        return QVariant();
    }
    if (section < 0 || section >= columns())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        QString t = m_columns[static_cast<size_t>(section)].caption;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return t;
    }
    case Qt::TextAlignmentRole: {
        const int a = m_columns[static_cast<size_t>(section)].headingAlignment.value_or(Zentriert);
        const Qt::Alignment h = a == Links    ? Qt::AlignLeft
                                : a == Rechts ? Qt::AlignRight
                                              : Qt::AlignHCenter;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::DecorationRole: {
        const HeadingStyle s = m_heading[static_cast<size_t>(section)];
        if (s == HeadingStyle::Heading || !m_pictures)
            return QVariant();
        return m_pictures(s == HeadingStyle::Ascending ? QStringLiteral("SortUp")
                                                       : QStringLiteral("SortDn"));
    }
    default: return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ColumnDef &c = m_columns[static_cast<size_t>(index.column())];
    const bool erlaubt = isNewRow(index.row()) ? m_allowAddNew : m_allowUpdate;
    if (erlaubt && !c.locked && !hasNoRecord(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::hasNoRecord(int row, int col) const {
    if (col < 0 || col >= columns())
        return false;
    const WriteTarget &w = m_columns[static_cast<size_t>(col)].write;
    if (!w.isSet() || w.insertWhenMissing)
        return false;
    if (isNewRow(row))
        return w.table.compare(m_insertTable, Qt::CaseInsensitive) != 0;
    return fieldValue(row, w.keyField).isNull();
}

void GridModel::beginBuffer(int row) {
    m_bufRow = row;
    m_dirty.clear();
    m_dirtyFields.clear();
    m_bufUnbound.clear();
    m_rowRefused = false;
    m_leavingAsks = false;
    if (isNewRow(row)) {
        m_buf.assign(static_cast<size_t>(m_source->fieldNames().size()), QVariant());
        return;
    }
    // A row let go meanwhile (edited through a key while far from the
    // screen) is read again first.
    if (!m_source->hat(row))
        m_source->fetchRange(row, row + 1);
    m_buf = m_source->rowValues(row);
    m_buf.resize(static_cast<size_t>(m_source->fieldNames().size()));
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    m_refused = true;
    m_refusedValue = value;
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int col = index.column();
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    // Moving to another row writes the row edited before.
    if (m_bufRow >= 0 && m_bufRow != row && isDirty() && !submitRow())
        return false;
    const bool neu = isNewRow(row);
    if (m_bufRow != row) {
        beginBuffer(row);
        if (neu) {
            Row r(this, row);
            (m_events ? m_events : &m_noEvents)->onAddNew(r);
        }
    }
    IGridEvents *ev = m_events ? m_events : &m_noEvents;
    Row r(this, row);
    const QVariant alt = rawValue(row, col);
    QVariant neuWert = value;
    bool cancel = false;
    // The hook may change the value and other cells; on cancel they go back.
    const std::vector<QVariant> sicherung = m_buf;
    const auto sicherungUnbound = m_bufUnbound;
    const QSet<int> sicherungDirty = m_dirty;
    const QSet<int> sicherungFelder = m_dirtyFields;
    ev->beforeColUpdate(r, col, neuWert, alt, cancel);
    if (cancel) {
        m_refusedValue = neuWert;
        m_buf = sicherung;
        m_bufUnbound = sicherungUnbound;
        m_dirty = sicherungDirty;
        m_dirtyFields = sicherungFelder;
        m_refusedCell = {row, col, value, neuWert};
        return false;
    }
    r.setValue(col, neuWert);
    ev->afterColUpdate(r, col);
    m_refused = false;
    m_rowRefused = false;
    m_refusedCell = {};
    emit dataChanged(this->index(row, 0), this->index(row, columns() - 1));
    return true;
}

void GridModel::markRefusalTold() {
    m_refusalTold = true;
    QTimer::singleShot(0, this, [this] { m_refusalTold = false; });
}

bool GridModel::isRefusedValue(const QModelIndex &index, const QVariant &value) const {
    const RefusedCell &z = m_refusedCell;
    return index.isValid() && index.row() == z.row && index.column() == z.col &&
           (value == z.typed || value == z.checked);
}

void GridModel::revertRow() {
    const int row = m_bufRow;
    m_bufRow = -1;
    m_buf.clear();
    m_bufUnbound.clear();
    m_dirty.clear();
    m_dirtyFields.clear();
    m_rowRefused = false;
    m_leavingAsks = false;
    m_refusedCell = {};
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, std::max(0, columns() - 1)));
}

void GridModel::report(const QString &was, const QString &fehler) const {
    qCWarning(lcEngine) << was << fehler;
    platform::ui().msgBox(was + QStringLiteral("\r\n\r\n") + fehler,
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Corvane"));
}

QString datenbankGrund(const QSqlError &e, const QSqlDatabase &db) {
    return DB_Fehler(e, db).meldung();
}

QString GridModel::columnName(int col) const {
    const ColumnDef &c = m_columns[static_cast<size_t>(col)];
    QString t = c.caption;
    t.replace(QStringLiteral("-\r"), QString());
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t = t.simplified();
    return t.isEmpty() ? c.dataField : t;
}

// The refused row: which of its edited columns, and why.
QString GridModel::rowError(const Schreibfehler &f) const {
    QStringList namen;
    for (int c : m_dirty) {
        const WriteTarget &w = m_columns[static_cast<size_t>(c)].write;
        const bool betroffen =
            f.tabelle.isEmpty() || w.table.compare(f.tabelle, Qt::CaseInsensitive) == 0;
        if (betroffen && (m_columns[static_cast<size_t>(c)].visible || f.tabelle.isEmpty()))
            if (const QString n = columnName(c); !n.isEmpty() && !namen.contains(n))
                namen << n;
    }
    std::sort(namen.begin(), namen.end());
    const QString warum = f.text.isEmpty() ? datenbankGrund(f.db, m_source->database()) : f.text;
    qCWarning(lcEngine) << "row not written:" << f.tabelle << f.db.text() << f.text;
    return (namen.size() == 1 ? QStringLiteral("Spalte: ") : QStringLiteral("Spalten: ")) +
           namen.join(QStringLiteral(", ")) + QStringLiteral("\r\nGrund: ") + warum;
}

// The fields that name the records of a row: the keys its columns write by
// and the key its deletion goes by.
std::vector<int> GridModel::rowKeys() const {
    std::vector<int> keys;
    auto nimm = [&](const QString &name) {
        const int f = name.isEmpty() ? -1 : m_source->fieldIndex(name);
        if (f >= 0 && std::find(keys.begin(), keys.end(), f) == keys.end())
            keys.push_back(f);
    };
    for (const ColumnDef &c : m_columns)
        if (c.write.isSet())
            nimm(c.write.keyField);
    if (m_deleteTarget.isSet())
        nimm(m_deleteTarget.keyField);
    return keys;
}

// The buffered value of the row's field `name`.
QVariant GridModel::bufferedValue(const QString &name) const {
    return bufferedField(m_source->fieldIndex(name));
}

// The buffered value of column `col` (bound or not).
QVariant GridModel::bufferedColumnValue(int col) const {
    const int f = fieldOf(col);
    if (f >= 0)
        return bufferedField(f);
    auto it = m_bufUnbound.find(col);
    return it == m_bufUnbound.end() ? QVariant() : it->second;
}

namespace {

bool fehlschlag(QSqlQuery &q, const QString &tabelle, GridModel::Schreibfehler *fehler) {
    fehler->tabelle = tabelle;
    fehler->db = q.lastError();
    return false;
}

// A write that waits for another program's lock tries again after this
// long; meanwhile the window's events run.
constexpr int kWarteschrittMs = 25;

// The transaction of a row's write or deletion. On its own it takes the
// write lock at once (BEGIN IMMEDIATE), so that it waits for another writer
// instead of failing half-way; inside a transaction already open it nests.
// While another program holds the write lock, it waits for it as long as
// the connection waits for a lock (its busy timeout): on the window thread
// each try fails at once and the window's events run for kWarteschrittMs
// before the next (it paints, shows the wait (`events`), its timers tick;
// the main loop takes no message and refreshes no view, the user's clicks
// and keys wait); elsewhere SQLite waits.
class Schreibvorgang {
public:
    Schreibvorgang(QSqlDatabase db, IGridEvents *events) : m_db(db) {
        sqlite3 *h = schema::nativeHandle(m_db);
        if (h && sqlite3_get_autocommit(h)) {
            m_aussen = beginne(events);
            m_aktiv = m_aussen;
        } else {
            m_innen = std::make_unique<DbTransaktion>(m_db);
            m_aktiv = m_innen->ok();
        }
    }
    ~Schreibvorgang() {
        if (m_aussen)
            fuehreAus(QStringLiteral("ROLLBACK"));
    }
    Schreibvorgang(const Schreibvorgang &) = delete;
    Schreibvorgang &operator=(const Schreibvorgang &) = delete;
    bool ok() const { return m_aktiv; }
    bool commit() {
        if (m_innen) {
            if (m_innen->commit())
                return true;
            m_fehler = m_db.lastError();
            return false;
        }
        if (!m_aussen || !fuehreAus(QStringLiteral("COMMIT")))
            return false;
        m_aussen = false;
        return true;
    }
    // Why the transaction could not be begun or committed.
    QSqlError fehler() const { return m_fehler.isValid() ? m_fehler : m_db.lastError(); }

private:
    bool fuehreAus(const QString &sql) {
        GemerkteAnweisung a(m_db, sql);
        if (a.ausfuehren())
            return true;
        m_fehler = a->lastError();
        return false;
    }
    // BEGIN IMMEDIATE, waiting for a lock at most `ms`; `gesperrt` tells
    // whether another connection's lock refused it.
    bool versuche(int ms, bool *gesperrt) {
        const DbWartezeit warte(m_db, ms);
        const bool ok = fuehreAus(QStringLiteral("BEGIN IMMEDIATE"));
        *gesperrt = !ok && DB_Fehler(m_fehler).art == DbFehlerart::Gesperrt;
        return ok;
    }
    bool beginne(IGridEvents *events) {
        int wartezeit = 0;
        {
            const DbWartezeit gesetzt(m_db, 0);
            wartezeit = gesetzt.wartezeitVorher();
        }
        if (wartezeit < 0)
            return fuehreAus(QStringLiteral("BEGIN IMMEDIATE"));
        bool gesperrt = false;
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return versuche(wartezeit, &gesperrt);
        QElapsedTimer uhr;
        uhr.start();
        std::optional<Importsperre> ruhe;
        bool ok = versuche(0, &gesperrt);
        while (!ok && gesperrt && uhr.elapsed() < wartezeit) {
            if (!ruhe) {
                ruhe.emplace();
                if (events)
                    events->writeWaits(true);
            }
            const qint64 rest = wartezeit - uhr.elapsed();
            QEventLoop schritt;
            QTimer::singleShot(static_cast<int>(qBound(qint64{1}, rest, qint64{kWarteschrittMs})),
                               &schritt, &QEventLoop::quit);
            schritt.exec(QEventLoop::ExcludeUserInputEvents);
            // The lock that lasts was logged at the first try.
            const DbOhneLog still;
            ok = versuche(0, &gesperrt);
        }
        if (ruhe && events)
            events->writeWaits(false);
        return ok;
    }

    QSqlError m_fehler;
    QSqlDatabase m_db;
    bool m_aktiv = false;
    bool m_aussen = false;
    std::unique_ptr<DbTransaktion> m_innen;
};

QString fragezeichen(int n) {
    QStringList f;
    for (int i = 0; i < n; ++i)
        f << QStringLiteral("?");
    return f.join(QStringLiteral(", "));
}

QString inAnfuehrung(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

// The new row into the insert table: the fixed insert values, then the
// edited columns that write into that table; the new key goes into the row
// so that later edits update it.
bool GridModel::insertRecord(const std::vector<Assignment> &zuweisungen, Schreibfehler *fehler) {
    if (m_insertTable.isEmpty()) {
        fehler->text = QStringLiteral("Diese Ansicht nimmt keine neuen Zeilen auf.");
        return false;
    }
    QStringList namen;
    QVariantList werte;
    for (auto it = m_insertValues.cbegin(); it != m_insertValues.cend(); ++it) {
        namen << it.key();
        werte << it.value();
    }
    for (const Assignment &z : zuweisungen) {
        if (z.ziel.table.compare(m_insertTable, Qt::CaseInsensitive) != 0)
            continue;
        const int vorhanden = namen.indexOf(z.ziel.column);
        if (vorhanden >= 0) {
            werte[vorhanden] = z.wert;
        } else {
            namen << z.ziel.column;
            werte << z.wert;
        }
    }
    QStringList quoted;
    for (const QString &n : namen)
        quoted << inAnfuehrung(n);
    QSqlQuery q(m_source->database());
    const QString sql = namen.isEmpty()
                            ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(m_insertTable)
                            : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                  .arg(m_insertTable, quoted.join(QStringLiteral(", ")),
                                       fragezeichen(int(namen.size())));
    if (!SqlAusfuehren(q, sql, werte))
        return fehlschlag(q, m_insertTable, fehler);
    const QVariant id = q.lastInsertId();
    if (m_deleteTarget.isSet() &&
        m_deleteTarget.table.compare(m_insertTable, Qt::CaseInsensitive) == 0) {
        const int f = m_source->fieldIndex(m_deleteTarget.keyField);
        if (f >= 0)
            m_buf[static_cast<size_t>(f)] = id;
    }
    for (int c = 0; c < columns(); ++c) {
        const WriteTarget &w = m_columns[static_cast<size_t>(c)].write;
        if (w.isSet() && w.table.compare(m_insertTable, Qt::CaseInsensitive) == 0) {
            const int f = m_source->fieldIndex(w.keyField);
            if (f >= 0 && m_buf[static_cast<size_t>(f)].isNull())
                m_buf[static_cast<size_t>(f)] = id;
        }
    }
    return true;
}

// The edited columns of table `t` of an existing row: one UPDATE by the
// row's key. When the target allows it, a row of `t` is inserted, linked to
// the shown row, where the row has no key there or where the UPDATE found
// no row (it was never made or has gone since): the edit is never dropped.
bool GridModel::writeTable(const QString &t, const std::vector<Assignment> &zuweisungen,
                           Schreibfehler *fehler) {
    QStringList setzen;
    QVariantList werte;
    const WriteTarget *erstes = nullptr;
    for (const Assignment &z : zuweisungen) {
        if (z.ziel.table != t || setzen.contains(inAnfuehrung(z.ziel.column)))
            continue;
        if (!erstes)
            erstes = &z.ziel;
        setzen << inAnfuehrung(z.ziel.column);
        werte << z.wert;
    }
    const QVariant key = bufferedValue(erstes->keyField);
    QSqlQuery q(m_source->database());
    if (key.isNull()) {
        if (!erstes->insertWhenMissing) {
            fehler->tabelle = t;
            fehler->text = QStringLiteral("Zu dieser Zeile ist kein Datensatz gespeichert, in "
                                          "den die Eingabe geschrieben werden kann.");
            return false;
        }
        return insertLinked(*erstes, setzen, werte, true, fehler);
    }
    QStringList paare;
    for (const QString &s : setzen)
        paare << s + QStringLiteral(" = ?");
    QVariantList mitKey = werte;
    mitKey << key;
    if (!SqlAusfuehren(q,
                       QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\" = ?")
                           .arg(t, paare.join(QStringLiteral(", ")), erstes->keyColumn),
                       mitKey))
        return fehlschlag(q, t, fehler);
    // A key of its own (not the link) names the new row from now on.
    if (q.numRowsAffected() == 0 && erstes->insertWhenMissing)
        return insertLinked(*erstes, setzen, werte,
                            erstes->keyColumn.compare(erstes->linkColumn, Qt::CaseInsensitive) != 0,
                            fehler);
    return true;
}

// A row of `w.table` with the quoted `spalten` = `werte` and the link to the
// shown row; with `keyNeu` the new row's rowid goes into the key field.
bool GridModel::insertLinked(const WriteTarget &w, QStringList spalten, QVariantList werte,
                             bool keyNeu, Schreibfehler *fehler) {
    if (!w.linkColumn.isEmpty() && !spalten.contains(inAnfuehrung(w.linkColumn))) {
        spalten.prepend(inAnfuehrung(w.linkColumn));
        werte.prepend(bufferedValue(w.linkField));
    }
    QSqlQuery q(m_source->database());
    if (!SqlAusfuehren(q,
                       QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                           .arg(w.table, spalten.join(QStringLiteral(", ")),
                                fragezeichen(int(spalten.size()))),
                       werte))
        return fehlschlag(q, w.table, fehler);
    const int f = m_source->fieldIndex(w.keyField);
    if (keyNeu && f >= 0)
        m_buf[static_cast<size_t>(f)] = q.lastInsertId();
    return true;
}

namespace {

// Where a field of the result comes from: its table and column (empty for a
// computed field), and whether that column is the table's key.
struct Herkunft {
    QString tabelle;
    QString spalte;
    bool schluessel = false;
};

// The origin of every field of `sql`'s result, as the database resolves it
// (through joins, views and aliases); empty when the text cannot be prepared.
std::vector<Herkunft> herkunftDerFelder(QSqlDatabase db, const SqlDef &sql) {
    std::vector<Herkunft> felder;
    sqlite3 *h = schema::nativeHandle(db);
    if (!h)
        return felder;
    QVariantList werte;
    const QByteArray text = sql.positional(&werte).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), static_cast<int>(text.size()), &st, nullptr) !=
            SQLITE_OK ||
        !st) {
        sqlite3_finalize(st);
        return felder;
    }
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        Herkunft f;
        const char *tabelle = sqlite3_column_table_name(st, i);
        const char *spalte = sqlite3_column_origin_name(st, i);
        if (tabelle && spalte) {
            f.tabelle = QString::fromUtf8(tabelle);
            f.spalte = QString::fromUtf8(spalte);
            int pk = 0;
            if (sqlite3_table_column_metadata(h, sqlite3_column_database_name(st, i), tabelle,
                                              spalte, nullptr, nullptr, nullptr, &pk,
                                              nullptr) == SQLITE_OK)
                f.schluessel = pk != 0;
        }
        felder.push_back(f);
    }
    sqlite3_finalize(st);
    return felder;
}

}  // namespace

// What the buffered row writes: each edited column into its target, then
// each field the checks set that no writing column shows (the quality mark
// of a value, a new row's parent) into the table it was read from, by the key
// the view writes that table with or else the table's own key read with the
// row. A field set to the value it already had is left out.
bool GridModel::collectAssignments(bool neu, std::vector<Assignment> *zuweisungen,
                                   Schreibfehler *fehler) const {
    std::vector<int> spalten(m_dirty.begin(), m_dirty.end());
    std::sort(spalten.begin(), spalten.end());
    for (int c : spalten) {
        const WriteTarget &w = m_columns[static_cast<size_t>(c)].write;
        if (w.isSet())
            zuweisungen->push_back({w, bufferedColumnValue(c)});
    }
    std::vector<int> felder;
    for (int f : m_dirtyFields) {
        bool geschrieben = false;
        for (int c = 0; c < columns(); ++c)
            geschrieben = geschrieben || (m_colField[static_cast<size_t>(c)] == f &&
                                          m_columns[static_cast<size_t>(c)].write.isSet());
        if (geschrieben)
            continue;
        if (!neu && m_source->value(m_bufRow, f) == m_buf[static_cast<size_t>(f)])
            continue;
        felder.push_back(f);
    }
    if (felder.empty())
        return true;
    std::sort(felder.begin(), felder.end());
    const std::vector<Herkunft> herkunft = herkunftDerFelder(m_source->database(), m_source->sql());
    const QStringList namen = m_source->fieldNames();
    if (herkunft.size() != static_cast<size_t>(namen.size())) {
        fehler->text = QStringLiteral("Die Tabellen der Felder dieser Zeile lassen sich nicht "
                                      "bestimmen.");
        return false;
    }
    for (int f : felder) {
        const QString name = namen.value(f);
        const Herkunft &h = herkunft[static_cast<size_t>(f)];
        if (h.tabelle.isEmpty()) {
            fehler->text = QStringLiteral("Das Feld '%1' wird von der Ansicht berechnet und kann "
                                          "nicht gespeichert werden.")
                               .arg(name);
            return false;
        }
        std::optional<WriteTarget> ziel;
        for (const ColumnDef &c : m_columns)
            if (!ziel && c.write.isSet() &&
                c.write.table.compare(h.tabelle, Qt::CaseInsensitive) == 0)
                ziel = c.write;
        if (!ziel && neu && h.tabelle.compare(m_insertTable, Qt::CaseInsensitive) == 0)
            ziel = WriteTarget::to(m_insertTable, h.spalte, QString());
        for (int k = 0; !ziel && k < static_cast<int>(herkunft.size()); ++k) {
            const Herkunft &s = herkunft[static_cast<size_t>(k)];
            if (s.schluessel && s.tabelle.compare(h.tabelle, Qt::CaseInsensitive) == 0)
                ziel = WriteTarget::to(h.tabelle, h.spalte, namen.value(k), s.spalte);
        }
        if (!ziel) {
            fehler->tabelle = h.tabelle;
            fehler->text = QStringLiteral("Das Feld '%1' kann nicht gespeichert werden: die "
                                          "Ansicht liest den Schlüssel der Tabelle '%2' nicht mit.")
                               .arg(name, h.tabelle);
            return false;
        }
        ziel->column = h.spalte;
        zuweisungen->push_back({*ziel, m_buf[static_cast<size_t>(f)]});
    }
    return true;
}

// The buffered row in its tables: a new row first into the insert table
// (which gives it its key), then every other table its edited columns
// write, linked rows made where the row has none yet.
bool GridModel::writeRow(Schreibfehler *fehler) {
    const bool neu = isNewRow(m_bufRow);
    std::vector<Assignment> zuweisungen;
    if (!collectAssignments(neu, &zuweisungen, fehler))
        return false;
    if (neu && !insertRecord(zuweisungen, fehler))
        return false;
    std::vector<QString> tabellen;
    for (const Assignment &z : zuweisungen) {
        if (neu && z.ziel.table.compare(m_insertTable, Qt::CaseInsensitive) == 0)
            continue;
        if (std::find(tabellen.begin(), tabellen.end(), z.ziel.table) == tabellen.end())
            tabellen.push_back(z.ziel.table);
    }
    for (const QString &t : tabellen)
        if (!writeTable(t, zuweisungen, fehler))
            return false;
    Row r(this, m_bufRow);
    IGridEvents *ev = m_events ? m_events : &m_noEvents;
    if (!ev->writeDependents(m_source->database(), r, neu, &fehler->text)) {
        fehler->tabelle.clear();
        if (fehler->text.isEmpty())
            fehler->text = datenbankGrund(m_source->database().lastError(), m_source->database());
        return false;
    }
    return true;
}

bool GridModel::submitRow(bool again, bool melden) {
    if (!isDirty())
        return true;
    // A row the database refused stays as typed until it is edited again,
    // dropped with Esc, or written again on purpose (Enter).
    if (m_rowRefused && !again)
        return false;
    IGridEvents *ev = m_events ? m_events : &m_noEvents;
    const int row = m_bufRow;
    const bool neu = isNewRow(row);
    Row r(this, row);
    bool cancel = false;
    ev->beforeUpdate(r, cancel);
    if (cancel)
        return false;
    // Keys and edits as they were, should the database refuse the row.
    const std::vector<QVariant> sicherung = m_buf;
    Schreibfehler fehler;
    bool ok = false;
    {
        Schreibvorgang t(m_source->database(), ev);
        if (t.ok() && writeRow(&fehler))
            ok = t.commit();
        if (!ok && !fehler.db.isValid() && fehler.text.isEmpty())
            fehler.db = t.fehler();
    }
    if (!ok) {
        m_buf = sicherung;
        m_rowRefused = true;
        m_refusalText = rowError(fehler);
        if (melden)
            platform::ui().msgBox(
                QStringLiteral("Die Zeile konnte nicht gespeichert werden.\r\n\r\n") +
                    m_refusalText +
                    QStringLiteral("\r\n\r\nDie Eingaben bleiben stehen. Enter speichert die "
                                   "Zeile erneut, Esc setzt sie auf die gespeicherten Werte "
                                   "zurück. Beim Verlassen der Tabelle wird die Zeile erneut "
                                   "gespeichert; gelingt das nicht, werden Sie gefragt. Bis "
                                   "dahin zeigt die Tabelle keine neuen Messwerte an."),
                platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("Corvane"));
        if (melden) {
            markRefusalTold();
            m_leavingAsks = true;
        }
        return false;
    }
    // The row as the view's query gives it now: what the query works out
    // of the written values (a difference of two of them) follows them.
    const std::vector<QVariant> zeile = m_source->readRow(rowKeys(), m_buf).value_or(m_buf);
    if (neu) {
        // The written row joins the rows; a fresh add-new row follows it.
        beginInsertRows(QModelIndex(), m_shown + 1, m_shown + 1);
        m_source->appendRow(zeile);
        m_shown = datenZeilen();
        endInsertRows();
    } else {
        m_source->setRowValues(row, zeile);
    }
    m_bufRow = -1;
    m_buf.clear();
    m_bufUnbound.clear();
    m_dirty.clear();
    m_dirtyFields.clear();
    m_rowRefused = false;
    m_leavingAsks = false;
    emit dataChanged(index(row, 0), index(row, std::max(0, columns() - 1)));
    Row geschrieben(this, row);
    if (neu)
        ev->afterInsert(geschrieben);
    else
        ev->afterUpdate(geschrieben);
    return true;
}

bool GridModel::deleteRows(QList<int> rows, bool evenIfLocked) {
    if ((!m_allowDelete && !evenIfLocked) || !m_deleteTarget.isSet())
        return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    IGridEvents *ev = m_events ? m_events : &m_noEvents;
    QList<int> weg;
    QVariantList keys;
    std::vector<Row> zeilen;
    const int f = m_source->fieldIndex(m_deleteTarget.keyField);
    if (f < 0)
        return false;
    // Rows let go since they were selected are read again, and kept while
    // they are deleted.
    m_source->halte(std::vector<int>(rows.begin(), rows.end()));
    for (int row : rows)
        if (row >= 0 && row < m_shown && !m_source->hat(row))
            m_source->fetchRange(row, row + 1);
    for (int row : rows) {
        if (row < 0 || row >= m_shown || !m_source->hat(row))
            continue;
        Row r(this, row);
        bool cancel = false;
        ev->beforeDelete(r, cancel);
        if (cancel)
            continue;
        weg << row;
        keys << m_source->value(row, f);
        zeilen.emplace_back(this, row);
    }
    if (weg.isEmpty())
        return false;
    QString fehler;
    bool ok = false;
    {
        Schreibvorgang t(m_source->database(), ev);
        ok = t.ok();
        QSqlQuery q(m_source->database());
        const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?")
                                .arg(m_deleteTarget.table, m_deleteTarget.keyColumn);
        for (int i = 0; ok && i < keys.size(); ++i) {
            if (!ev->deleteDependents(m_source->database(), zeilen[static_cast<size_t>(i)],
                                      &fehler)) {
                ok = false;
            } else if (!SqlAusfuehren(q, sql, {keys.at(i)})) {
                fehler = datenbankGrund(q.lastError(), m_source->database());
                ok = false;
            }
        }
        ok = ok && t.commit();
        if (!ok && fehler.isEmpty())
            fehler = datenbankGrund(t.fehler(), m_source->database());
    }
    if (!ok) {
        report(QStringLiteral("Die Zeilen konnten nicht gelöscht werden."), fehler);
        return false;
    }
    // Edits of a deleted row go with it; those of another row stay, under
    // its place after the deletion.
    if (m_bufRow >= 0 && weg.contains(m_bufRow))
        revertRow();
    else if (m_bufRow >= 0)
        m_bufRow -= static_cast<int>(
            std::count_if(weg.begin(), weg.end(), [this](int r) { return r < m_bufRow; }));
    for (int i = weg.size() - 1; i >= 0; --i) {
        beginRemoveRows(QModelIndex(), weg.at(i), weg.at(i));
        m_source->removeRow(weg.at(i));
        m_shown = datenZeilen();
        endRemoveRows();
    }
    ev->afterDelete();
    return true;
}

}  // namespace views
