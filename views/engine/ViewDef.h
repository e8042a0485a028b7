#pragma once
// What a view builder hands to the table engine: the view's number and tree
// context, the grid's permissions, the columns with their special roles and
// write targets, the header line above the table, the rows' SQL with its
// bound values, the tab strip and the view flags. Builders are plain
// functions that return a ViewDef; TableEngine::apply() turns it into the
// table.
#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sitedb/Selection.h"
#include "views/engine/Role.h"

namespace views {

// Tree context of the table (GridModus).
enum class Kontext : int {
    Bereichsbaum = 0,  // areas, objects, types, points and their tabs
    SensorWurzel = 1,  // all sensors (kAlleSensoren)
    SensorGruppe = 2,  // one serial range
    EinSensor = 3,     // one sensor
    Telefonbuch = 4,   // GSM phone book
    Analyse = 5,       // analysis lists
};

// The common look of a family of views, set before the columns.
enum class Basis {
    KKS,     // area tree, phone book, analysis lists (Grid_InitKKS)
    Sensor,  // the four sensor views (Grid_InitSensor)
};

// Column alignment codes of the views: 0 left, 1 right, 2 centred.
enum Ausrichtung : int {
    Links = 0,
    Rechts = 1,
    Zentriert = 2,
};

// One entry of a column's value list: the stored value, the text shown for
// it and the key of the picture drawn for it (either may be empty).
struct ValueItem {
    QVariant value;
    QString text;
    QString picture;
};

// Items of a value list read only when they are first needed, once: a long
// list from the database (every sensor) whose reading would otherwise grow a
// view's first screen with the site.
class SpaeteEintraege {
public:
    explicit SpaeteEintraege(std::function<std::vector<ValueItem>()> lesen)
        : m_lesen(std::move(lesen)) {}
    // The items, read on the first call.
    const std::vector<ValueItem> &items();
    bool gelesen() const { return !m_lesen; }

private:
    std::function<std::vector<ValueItem>()> m_lesen;
    std::vector<ValueItem> m_items;
};

struct ValueList {
    std::vector<ValueItem> items;
    // Items after `items`, read when they are needed: when an editor or a
    // click offers the list, or when a cell's text could be one of their
    // values. Their values are whole numbers (IDs), so a text that is no
    // whole number and not the cell's own value matches none of them.
    std::shared_ptr<SpaeteEintraege> spaeter;
    // Shows an item's text / picture in place of a matching value.
    bool translate = false;
    // A click in the cell steps to the next item's value.
    bool cycleOnClick = false;
    // Picture and text side by side.
    bool annotatePicture = false;
    // Editing offers the items in a drop-down list.
    bool dropDown = false;
    // Items visible in the open drop-down list.
    int maxVisible = 10;

    bool empty() const { return items.empty() && !spaeter; }
    // Every item in order, those read late included (reads them).
    std::vector<ValueItem> alle() const;
};

// Where an editable column is written. The row's key is read from the result
// field `keyField` (a selected key column, shown or hidden; "rowid" of the
// table is allowed) and matched against `keyColumn` of `table`.
struct WriteTarget {
    QString table;
    QString column;
    QString keyField;
    QString keyColumn = QStringLiteral("ID");
    // When the row has no key yet (an outer join found no row of `table`)
    // or the UPDATE by the key finds no row, a row is inserted in the same
    // transaction: `linkColumn` of `table` gets the value of the result field
    // `linkField` (e.g. MP_GRENZ.MP_ID from Messpunkte.ID), `column` the
    // edited value; a key of its own (not the link) is kept in `keyField`
    // afterwards.
    bool insertWhenMissing = false;
    QString linkColumn;
    QString linkField;

    bool isSet() const { return !table.isEmpty() && !column.isEmpty(); }

    static WriteTarget to(const QString &table, const QString &column, const QString &keyField,
                          const QString &keyColumn = QStringLiteral("ID")) {
        WriteTarget w;
        w.table = table;
        w.column = column;
        w.keyField = keyField;
        w.keyColumn = keyColumn;
        return w;
    }
};

// Key of the rows a view deletes: `keyColumn` of `table` equals the value of
// the result field `keyField`.
struct RowTarget {
    QString table;
    QString keyField;
    QString keyColumn = QStringLiteral("ID");

    bool isSet() const { return !table.isEmpty() && !keyField.isEmpty(); }
};

// The number format that hands a column's display text to the engine.
inline const QString kFormatTextEvent = QStringLiteral("FormatText Event");

struct ColumnDef {
    // Field of the rows shown; empty for an unbound column (its values come
    // from the engine).
    QString dataField;
    // Header text; "\r" breaks it into lines.
    QString caption;
    // Width in pixels; 0 gives the column no room.
    int width = 0;
    // 0 left, 1 right, 2 centred; unset: the alignment of the column reset.
    std::optional<int> alignment;
    // Alignment of the heading, coded as `alignment`; unset: centred.
    std::optional<int> headingAlignment;
    // A number or date pattern, or kFormatTextEvent; empty: the value as it is.
    QString numberFormat;
    ValueList values;
    bool visible = true;
    bool locked = false;
    // The view lets the user drag the column's width. The table lets the
    // user drag every column's border whatever the view says.
    bool allowSizing = false;
    // Free text (a name, a location, a comment): the column keeps its width
    // and a longer text is cut, with the whole text in the cell's tooltip.
    // Every other column grows to the widest text of the rows read.
    bool freeText = false;
    // The engine is asked for each cell's colours and picture.
    bool fetchStyle = false;
    std::optional<QColor> foreColor;
    // Most characters an edit may type (0: no limit).
    int dataWidth = 0;
    // Input mask of an edit: a leading ">" puts what is typed in upper case,
    // each "&" stands for one character (so ">&&&&&&&&" is up to eight
    // characters in upper case).
    QString editMask;
    // Where an edit of the column is stored; unset: the column is not written.
    WriteTarget write;
};

// A value bound to a named placeholder (":MessreiheID") of the view's SQL.
// A fixed value is taken as it is; a live one is worked out at each run
// from the program's clock ("today - n days" at 00:00:00, as stored text).
struct BoundValue {
    QString name;  // without the colon
    QVariant value;
    std::optional<int> todayMinusDays;

    static BoundValue fixed(const QString &name, const QVariant &value) {
        return {name, value, std::nullopt};
    }
    static BoundValue daysBeforeToday(const QString &name, int days) {
        return {name, QVariant(), days};
    }
    // The value for a run now.
    QVariant current() const;
};

struct SqlDef {
    QString text;
    std::vector<BoundValue> values;
    // The first block of rows is read on a thread of its own with a
    // connection of its own while the window stays alive (a list of the
    // whole site whose query may take longer than the window may wait).
    bool imHintergrund = false;

    bool empty() const { return text.trimmed().isEmpty(); }
    // The text with each ":name" placeholder turned into "?" and the values
    // in placeholder order (a name used twice is bound twice). Placeholders
    // inside quotes or brackets are left alone. `missing` receives the names
    // without a value.
    QString positional(QVariantList *ordered, QStringList *missing = nullptr) const;
};

// The header line above the table: up to five label/field pairs. Slot 0's
// label is the view's heading (lblGrid(0)).
enum class HeaderLayout {
    None,    // heading only; fields and further labels hidden
    Area,    // label and field side by side on one line
    Object,  // labels in one row, each field below its label
};

struct HeaderSlot {
    QString caption;     // label text
    int labelWidth = 0;  // px
    bool labelShown = false;
    QString text;  // field text (display only)
    QString tooltip;
    int fieldWidth = 0;  // px
    bool fieldShown = false;
    // The field grows beyond `fieldWidth` to show its whole text.
    bool textGanz = false;
    // A free text: the field grows beyond `fieldWidth` to show it whole as
    // far as the line has room; where it has not, the field keeps at least
    // `fieldWidth` and its text ends in "…" (the tool tip holds it whole).
    bool kuerzbar = false;
    // In the object layout: the pair on a line of its own under the first
    // pair, not beside the others.
    bool eigeneZeile = false;

    // Label and field of an info pair; the field's text is its own tooltip.
    void fill(const QString &labelCaption, int labelPx, const QString &fieldText, int fieldPx) {
        caption = labelCaption;
        labelWidth = labelPx;
        text = fieldText;
        tooltip = fieldText;
        fieldWidth = fieldPx;
    }
};

struct HeaderDef {
    HeaderLayout layout = HeaderLayout::None;
    std::array<HeaderSlot, 5> pairs;
    // Field height as a multiple of the field's font size; 0: the field's
    // own height.
    double fieldHeightFactor = 0;

    // The heading label lblGrid(0).
    void setHeading(const QString &caption, int width) {
        pairs[0].caption = caption;
        pairs[0].labelWidth = width;
        pairs[0].labelShown = true;
    }
};

// Controls beside the table that views show and the base set-ups hide.
enum class GridControl {
    btnLKS,
    chkGrid,
    chkGrid2,
    chkGrid3,
    DTPicker,
    cboGridTime,
    cboGrid,
    btnDelete,
    btnNew,
    btnCombine,
    lblGridCaption,
};

// The caption a view gives one of its controls, `width` px wide (0: as the
// text needs).
struct ControlCaption {
    GridControl control;
    QString caption;
    int width = 0;
};

// Grid permissions and selection; an unset value keeps what the base set-up
// (or the view before) left.
struct Permissions {
    std::optional<bool> allowUpdate;
    std::optional<bool> allowAddNew;
    std::optional<bool> allowDelete;
    // Whole rows can be selected (a prerequisite of any row delete).
    std::optional<bool> allowRowSelect;
    // 0 none, 1 several rows (the grid's MultiSelect).
    std::optional<int> multiSelect;
    // 1 solid cell border, 5 no marquee.
    std::optional<int> marqueeStyle;
    // Rows may be deleted through the menu (GridDelErlaubt).
    std::optional<bool> delErlaubt;
};

struct ViewDef {
    // GridTyp 0..22; GridModus where the view sets it (unset: the context
    // the tree selection recorded stays; Grid_InitKKS makes it 0).
    int gridTyp = 0;
    std::optional<int> gridModus;
    Basis basis = Basis::KKS;
    // The view number (and context) is recorded before the base set-up;
    // false: after it (views 13 to 21).
    bool recordBeforeBasis = true;

    // View flags the builder sets; unset ones stay as they are.
    std::optional<bool> bDruckTabelle;
    std::optional<bool> bDruckGrafik;
    std::optional<bool> bGrafikMoeglich;

    Permissions permissions;
    std::optional<int> headLines;
    // Row height = 9 pt x factor px, where the view sets it again.
    std::optional<double> rowHeightFactor;

    // Alignment of the column reset.
    int alignment = Links;
    std::vector<ColumnDef> columns;
    // Column index per role; kNoColumn where the view has none. An index
    // beyond the last column is allowed (it matches no column).
    std::array<int, kRoleCount> roles = emptyRoles();

    HeaderDef header;
    // Controls beside the table that this view shows.
    std::vector<GridControl> shownControls;
    // Captions (and widths in px) the view gives controls it shows.
    std::vector<ControlCaption> controlCaptions;

    // The rows. With `pointOrder` the text first goes through the engine's
    // Grid_SetSortOrder (the object's point order and the heading pictures).
    SqlDef sql;
    bool pointOrder = false;

    // Add-new rows go into `insertTable`, with `insertValues` besides the
    // typed cells; deletions use `deleteTarget`.
    QString insertTable;
    QVariantMap insertValues;
    RowTarget deleteTarget;

    // Tab strip shown; the point views build their own two tabs ("MESS",
    // "LKS") and select `pointTab` (1 or 2) with GridTabSperre set.
    bool tabStripVisible = false;
    bool pointTabs = false;
    int pointTab = 1;

    // After the rows: the main window's series check box handler and its
    // Menu_Refresh, for the views that call them.
    bool callChkGrid2Click = false;
    bool callMenuRefresh = false;
    // After the rows: the main window sets up the series controls above the
    // table and chooses the first series or the latest values (view 7).
    bool seriesRow = false;

    // Another view was shown while this one was built (the build let window
    // events run): this one is dropped and the newer stays.
    bool ueberholt = false;

    // The selection as the view stands for it (the object, point or sensor
    // shown, with what the builder read of them): the window takes it over
    // when the view is applied. Unset: the selection stays as it is.
    std::optional<Selection> auswahl;

    static std::array<int, kRoleCount> emptyRoles() {
        std::array<int, kRoleCount> r{};
        r.fill(kNoColumn);
        return r;
    }

    // Appends `c` and returns its index; with `role` that role names it.
    int addColumn(const ColumnDef &c, std::optional<Role> role = std::nullopt);
    void setRole(Role r, int column) { roles[static_cast<int>(r)] = column; }
    int role(Role r) const { return roles[static_cast<int>(r)]; }
};

}  // namespace views
