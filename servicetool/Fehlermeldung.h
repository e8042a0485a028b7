#pragma once
// The service tool's numbered error boxes (OK button), shown through
// platform::ui():
//   1 calibration file of serial `zusatz` not found (names the calibration folder)
//   2 serial port `zusatz` not found
//   3 port `zusatz` held by another program
//   4 firmware not allowed for serials below 3500 (no insert)
//   5 COM ports 1 to `zusatz` all busy
// Other numbers show nothing. Returns the box's answer (0 for none).
#include <QString>

int Fehlermeldung(int iError, const QString &zusatz);

// Text and title of box `iError` (empty text for an unknown number).
QString fehlermeldungText(int iError, const QString &zusatz);
QString fehlermeldungTitel(int iError);
