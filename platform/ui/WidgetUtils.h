#pragma once
// Small helpers for the widgets of the programs' dialogs.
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

// A push button of a dialog with its text and object name.
QPushButton *Util_Knopf(QWidget *dialog, const QString &text, const QString &name);
// The button row of a dialog: the buttons side by side at its right edge.
QHBoxLayout *Util_Knopfzeile(std::initializer_list<QPushButton *> knoepfe);
