#pragma once
// Small text, path and dialog utilities shared by the whole main program
// (the folder helpers are used by the service tool as well). The helpers for
// widgets are in platform/ui/WidgetUtils.h.
#include <QString>
#include <QVariant>

// The value unchanged, or an empty text when it is Null (a Null database
// field or an empty QVariant). Numbers stay numbers.
QVariant NullToStr(const QVariant &value);

// Makes a number text fit the decimal separator of QLocale(): with a decimal
// comma the first "." becomes ",", otherwise the first "," becomes ".". Only
// the first occurrence changes. An empty text gives "0".
QString Korrigiere_Dezimalzeichen(const QString &s);

// Everything up to and including the last separator ("\" or "/"); an empty
// text when there is none.
QString Get_PathfromFilePath(const QString &path);
// The file name after the last separator ("\" or "/"), cut before its first
// ".": "C:\a\b.c.txt" gives "b".
QString Get_FileNamefromPath(const QString &path);

// Field `n` (from 1) of a line whose fields are separated by ";". The last
// field needs no closing ";". A line with fewer fields, or n < 1, gives an
// empty text.
QString Get_Feld(const QString &line, int n);

// The text without any space character.
QString Entferne_Leerzeichen(const QString &s);
// The text without trailing / leading spaces (other white space stays).
QString Trim_Rechts(const QString &s);
QString Trim_Links(const QString &s);

// Asks for an existing file with the open dialog (filter in the form
// "Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*", `start` as the proposed name).
// A chosen name that is no existing file is reported with " nicht gefunden!"
// and the dialog is shown again. Returns an empty text on cancel and when the
// chosen name is empty or equal to `start`.
QString Util_FileOpenDialog(const QString &title, const QString &filter, const QString &start);

// The folder browser with `title` as its instruction. Returns the chosen
// folder, or 512 spaces when the user cancels (callers test the first
// character for a space).
QString Util_BrowseFolder(const QString &title);

// Creates the folder `path`; any failure (exists, parent missing, no right)
// is ignored.
void Util_MakeDir(const QString &path);
