/*
 * Refills combo boxes and list widgets from the site database: series carry their ID as item data,
 * sensor serials are plain text, and a null control returns before any query.
 */
#include "dialogs/Listen.h"

#include <QComboBox>
#include <QListWidget>

#include "platform/ui/WidgetUtils.h"
#include "sitedb/Lookups.h"
#include "sitedb/Sensoren.h"

void Fill_Messreihen(qint32 soId, QComboBox *liste, bool *ok) {
    // Set before the null check, so a call without a control still reports success.
    if (ok)
        *ok = true;
    if (!liste)
        return;
    liste->clear();
    for (const auto &e : Messreihen_Liste(soId, ok))
        liste->addItem(e.first, e.second);
    // The open list shows every series whole.
    Util_ListeBreitGenug(liste);
}

void Fill_Messreihen(qint32 soId, QListWidget *liste, bool *ok) {
    if (ok)
        *ok = true;
    if (!liste)
        return;
    liste->clear();
    for (const auto &e : Messreihen_Liste(soId, ok)) {
        auto *item = new QListWidgetItem(e.first);
        item->setData(Qt::UserRole, e.second);
        // addItem hands the item over to the list widget, which deletes it on clear().
        liste->addItem(item);
    }
}

void Fill_SensorSerials(QComboBox *liste) {
    if (!liste)
        return;
    liste->clear();
    liste->addItems(SensorSerials());
}

void Fill_SensorSerials(QListWidget *liste) {
    if (!liste)
        return;
    liste->clear();
    liste->addItems(SensorSerials());
}
