#pragma once
// Small helpers for the widgets of the programs' dialogs.
#include <QRect>
#include <QString>

#include <initializer_list>

class QComboBox;
class QListWidget;
class QHBoxLayout;
class QPushButton;
class QWidget;

// Selects the first entry whose key equals the key of `text`, or adds `text`
// and selects it. The key of an entry is its part before the first comma, or
// its first 12 characters when it has no comma; the key of `text` is its part
// before the first comma, or the whole text. An empty `text` changes nothing.
// A new entry goes where the list's own sorting puts it (a combo box sorts
// when its insert policy is InsertAlphabetically), else at the end.
void Util_SelectOrAddItem(QComboBox *list, const QString &text);
void Util_SelectOrAddItem(QListWidget *list, const QString &text);

// The open list of `list` as wide as its longest entry (and the scroll bar
// it may need), however narrow the box itself is.
void Util_ListeBreitGenug(QComboBox *list);

// A push button of a dialog with its text and object name.
QPushButton *Util_Knopf(QWidget *dialog, const QString &text, const QString &name);
// The button row of a dialog: the buttons side by side at its right edge.
QHBoxLayout *Util_Knopfzeile(std::initializer_list<QPushButton *> knoepfe);

// Where a dialog opens over the main window: centred on it, or with its top
// left corner one fifth of the window's width and height from the window's.
enum class DialogLage {
    Mitte,
    Fuenftel,
};

// The top left corner of a dialog whose frame is `rahmen` large, placed over
// the window frame `fenster` as `lage` says and then moved as little as
// needed to lie inside `bildschirm` (its top left corner inside when it is
// larger).
QPoint Util_DialogPosition(const QSize &rahmen, const QRect &fenster, const QRect &bildschirm,
                           DialogLage lage);

// Places `dialog` over `fenster` once its layout has given it its size (as
// showing it would), inside the available area of the window's screen.
void Util_PlatziereDialog(QWidget *dialog, const QWidget *fenster, DialogLage lage);
