#pragma once
// The site database's lists as entries of combo boxes and list widgets.
#include <QtGlobal>

class QComboBox;
class QListWidget;

// Empties the control and fills it with Messreihen_Liste(soId): the text of
// each entry and the series ID as its item value (Qt::UserRole for a list
// widget). `ok` (optional) is false when a database statement failed.
void Fill_Messreihen(qint32 soId, QComboBox *liste, bool *ok = nullptr);
void Fill_Messreihen(qint32 soId, QListWidget *liste, bool *ok = nullptr);

// Empties the control and lists SensorSerials().
void Fill_SensorSerials(QComboBox *liste);
void Fill_SensorSerials(QListWidget *liste);
