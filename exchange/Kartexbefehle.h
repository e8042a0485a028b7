#pragma once
// The import and export commands of the main window for the selected
// protected object: a handheld file chosen in the file dialog goes to the
// reader of its kind; the export writes a measurement file, or a tank file
// for a tank installation.

struct Selection;

// Asks for a handheld file (starting in the folder of the last import),
// imports it into the selected object `sel.SObjektID`, refreshes the
// object's points in the tree and clicks the selected node again. Message 3
// without an object.
void Import_KartexDatei(const Selection &sel);

// Asks for the file name (the object's handheld file name proposed, in the
// folder of the last export) and writes the selected object: the series the
// measured-values view shows, the latest values while it shows "(letzte
// Messwerte)" (or showed them last), else the empty form. Outside the
// measured-values view the file holds no series, and true is returned once a
// file was chosen: the window then clears the series from its selection.
// Message 3 without an object.
bool Export_KartexDatei(const Selection &sel);
