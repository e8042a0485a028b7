#pragma once
// The table's print preview ("Corvane Tabellendruck"): the pages of the
// TablePrinter in a preview with German menus and tips, printing all pages,
// the current page or a page range on the printer. A print that fails is
// said with its reason; the preview and its printer settings stay usable.
#include <QDialog>

#include <functional>
#include <memory>

#include "views/engine/TablePrinter.h"

class QAction;
class QComboBox;
class QPrintDialog;
class QPrinter;
class QPrintPreviewWidget;
class QSpinBox;

namespace views {

class TableEngine;

class TablePreview : public QDialog {
    Q_OBJECT
public:
    TablePreview(TabellenDruck inhalt, QWidget *parent = nullptr);
    ~TablePreview() override;

    QPrintPreviewWidget *vorschau() const { return m_vorschau; }
    QPrinter &printer() const { return *m_printer; }
    const TablePrinter &druck() const { return m_druck; }
    // The action with the text `text` (menus and toolbar), null for none.
    QAction *aktion(const QString &text) const;

    // Prints pages `von` to `bis` (0: the last) on the printer; false (and
    // a message) when it could not.
    bool drucken(int von, int bis);
    // The page number box of the tool bar.
    QSpinBox *seitenfeld() const { return m_seite; }

private:
    void bauen();
    void verbinden(QAction *const *aktionen);
    void druckDialog();
    void seiteZeigen();
    void mehrereSeiten();

    TablePrinter m_druck;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_vorschau = nullptr;
    QComboBox *m_zoom = nullptr;
    QSpinBox *m_seite = nullptr;
};

// Opens the print preview of the table the engine shows: the selected rows
// when any are selected, else all; page header sDruckTitel.
void Grid_Tabellendruck(TableEngine &engine);

// How Grid_Tabellendruck shows the preview; exec() by default. Tests look at
// the dialog instead. An empty function restores the default.
void setTablePreviewRunner(std::function<void(TablePreview &)> runner);
// Runs the preview's print dialog; true when the user chose to print.
// exec() by default; tests answer it. An empty function restores the default.
void setTablePrintDialogRunner(std::function<bool(QPrintDialog &)> runner);

}  // namespace views
