#pragma once
// The table widget: a QTableView over the GridModel with record selectors,
// whole-row selection through them, the key that starts an edit reported to
// the engine, heading clicks and user column resizing. A refused edit keeps
// its editor open. Every column but a free-text one is at least as wide as
// its heading and the widest text of the rows shown so far (measured as
// they come on screen, so a view with many rows costs no more than its
// screen); a sort picture sits above (descending) or below (ascending) its
// heading's text.
#include <QList>
#include <QTableView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QHeaderView;
class QKeyEvent;
class QShortcut;

namespace views {

class GridModel;
class GridDelegate;

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;
    using QTableView::edit;

    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }

    // Whole rows selectable through the record selectors; `multi`: several.
    void setRowSelect(bool allow, bool multi);
    bool rowSelect() const { return m_rowSelect; }
    bool multiSelect() const { return m_multi; }
    // 1 solid border around the current cell, 5 none.
    void setMarqueeStyle(int style);
    int marqueeStyle() const { return m_marquee; }
    void setHeadLines(int lines);
    // Applies the columns' widths and visibility of the model; every column
    // can be dragged wider or narrower. A column the view gives room (width
    // above 0) is widened to its heading and, unless it holds free text, to
    // the widest text of the rows on screen; rows that come on screen later
    // (scrolled to, fetched, edited) widen it further.
    void applyColumnLayout();
    // The width column `col` needs for its heading and the texts of the rows
    // shown so far (0 for a column without room).
    int neededWidth(int col) const;
    // Width a cell needs to show `text` whole in this table's font.
    int cellWidthFor(const QString &text) const;

    // Selected rows in ascending order.
    QList<int> selectedRowIndexes() const;
    int firstVisibleRow() const;
    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // Row `row` at the top, once the rows up to it are known (see geheZu()).
    void setFirstVisibleRow(int row);
    // Row `erste` at the top (-1: as it is) and the cell of row `zeile`,
    // column `spalte` current (row -1: as it is): at once where the rows
    // are known, else as soon as they come (the top row again as the rows
    // of its screen come); meanwhile the user's clicks, keys and scrolling
    // go on, and the first of them drops the position.
    void geheZu(int erste, int zeile, int spalte);
    // A position waits for its rows.
    bool wartetAufPosition() const { return m_ziel.has_value(); }
    // Ctrl+End waits for the list's length.
    bool wartetAufsEnde() const { return m_zumEnde; }
    // Rows on screen are still being read: the table shows the hourglass
    // over it until they are there. Esc ends the wait: the table goes
    // back to the last screen it showed whole. While the list's first rows
    // are on their way, Esc anywhere in the window ends the wait for them
    // (RecordSource::brichAb()).
    bool wartetAufZeilen() const { return m_schirmWartet; }
    // After a refresh: the first row at the top.
    void scrollToFirstRow();

    // Keys pressed in the table or its open editor go to `handler` first
    // (the window's key handling); true consumes the key.
    void setKeyHandler(std::function<bool(QKeyEvent *)> handler);
    // Commits the open editor's text into the row; false when the value was
    // refused (the editor stays open). True without an open editor. With
    // `unlessRefused` a value the checks refused as it stands is not
    // committed again (false, nothing said).
    bool commitEditor(bool unlessRefused = false);
    // Closes the open editor without committing it.
    void closeOpenEditor();

    // Rows appended below the last row on screen change only the scroll
    // range: the table is laid out anew without painting its cells again
    // (a screen of a list's cells takes some 50 ms to paint, and a list
    // read on gets rows every quarter of a second).
    void doItemsLayout() override;

signals:
    // The table began or ended waiting for the rows on screen.
    void zeilenwartenGeaendert();
    // F5: the user asks for the rows anew.
    void aktualisierenGewuenscht();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Scrolling down at the end of the rows read asks for more: after a
    // block that failed or a wait for the first rows ended with Esc, the
    // next scroll reads on (the scroll bar, already at its end, does not
    // move).
    void weiterAmEnde();
    // Ctrl+End: the last row, once the list's length is known (counted
    // meanwhile, the hourglass showing; Esc or Ctrl+End again ends the
    // wait).
    void zumEnde();
    void beendeWarten();
    // After rows came or the length became known: a position or Ctrl+End
    // waiting for them is taken.
    void rowsKamen();
    // The rows on screen and the rows the view keeps (current, selected)
    // told to the model; while the table is about to show a position
    // waiting for its rows (geheZu()) or the list's last screen (Ctrl+End
    // waits for the rows counted to be told, or the thumb is held at the
    // bottom), that screen's rows instead.
    void meldeZeilen();
    // The rows of the position waiting for them; else the list's last
    // screen while the table is about to show it, once the list's length
    // is known.
    std::optional<std::pair<int, int>> kommendeZeilen() const;
    // Whether rows on screen are still being read, and the sign of it.
    bool schirmFehlt() const;
    void pruefeSchirm();
    // Esc while rows on screen are read: back to the last screen whole.
    void zurueckZumGanzen();
    // The row header's fixed rows of `zeilenhoehe` pixels and its clicks.
    void richteZeilenkopfEin(QHeaderView *kopf, int zeilenhoehe);
    // A new row header in place of the one that held a long list's rows.
    void erneuereZeilenkopf();
    // The rows from the top of the screen to its bottom; where the rows end
    // above the bottom (or the table is not laid out yet), as many as the
    // screen's height holds.
    std::pair<int, int> schirmZeilen() const;
    void meldeGehaltene();
    // Moves to the last row as Ctrl+End does.
    void geheAnsEnde();
    struct Ziel;
    void zeigePosition(const Ziel &z);
    // Shows the position `z` whose rows came; its top row waits for the
    // rows below it where they have not come yet (and the list may have
    // them), until the user moves.
    void zeigeZiel(const Ziel &z);
    // Measures the rows `first` to `last` not measured yet.
    void measureRows(int first, int last);
    // Measures the rows on screen and widens the columns they need wider.
    void measureShownRows();
    int headingWidth(int col) const;

    GridModel *m_model = nullptr;
    GridDelegate *m_delegate = nullptr;
    bool m_rowSelect = false;
    bool m_multi = false;
    int m_marquee = 1;
    bool m_keepEditor = false;
    bool m_headerPressed = false;
    std::function<bool(QKeyEvent *)> m_keyHandler;
    // Per column: the width its heading and the texts of the rows measured
    // need.
    std::vector<int> m_needed;
    // Per row: measured since the last layout.
    std::vector<bool> m_measured;
    // Since the last layout: rows were appended below the rows on screen,
    // and anything else happened that may change what the screen shows.
    bool m_angehaengt = false;
    bool m_sonstGeaendert = false;
    // The position waiting for its rows (geheZu()).
    struct Ziel {
        int erste = -1;
        int zeile = -1;
        int spalte = 0;
    };
    std::optional<Ziel> m_ziel;
    // Ctrl+End waits for the list's length.
    bool m_zumEnde = false;
    // Rows on screen are being read; the last screen shown whole (its top
    // row and current cell).
    bool m_schirmWartet = false;
    Ziel m_ganz{0, -1, 0};
    // Esc while the list's first rows are on their way.
    QShortcut *m_ersteZeilenAbbrechen = nullptr;
    // The thumb is held at the bottom: rows that come leave it there.
    bool m_untenGehalten = false;
    // The row header keeps 8 bytes for each row it was told of, and what it
    // took for the most of them until it goes: one that held more rows
    // than this is made anew when the rows are reset to none or a list
    // known to be short.
    static constexpr int kKopfErneuernAb = 100000;
    bool m_kopfLang = false;
};

}  // namespace views
