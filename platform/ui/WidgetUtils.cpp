#include "platform/ui/WidgetUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace {

QString eintragSchluessel(const QString &eintrag) {
    const int komma = eintrag.indexOf(QLatin1Char(','));
    return komma < 0 ? eintrag.left(12) : eintrag.left(komma);
}

QString textSchluessel(const QString &text) {
    const int komma = text.indexOf(QLatin1Char(','));
    return komma < 0 ? text : text.left(komma);
}

// Index of the first entry whose key equals the key of `text`, or -1.
template <typename TextAt>
int findeEintrag(int anzahl, TextAt textAt, const QString &text) {
    const QString schluessel = textSchluessel(text);
    for (int i = 0; i < anzahl; ++i)
        if (eintragSchluessel(textAt(i)) == schluessel)
            return i;
    return -1;
}

}  // namespace

void Util_SelectOrAddItem(QComboBox *list, const QString &text) {
    if (!list || text.isEmpty())
        return;
    int i = findeEintrag(
        list->count(), [list](int k) { return list->itemText(k); }, text);
    if (i < 0) {
        i = list->count();
        if (list->insertPolicy() == QComboBox::InsertAlphabetically) {
            // Alphabetical without regard to case, as the combo box itself sorts.
            for (int k = 0; k < list->count(); ++k) {
                if (QString::compare(text, list->itemText(k), Qt::CaseInsensitive) < 0) {
                    i = k;
                    break;
                }
            }
        }
        list->insertItem(i, text);
    }
    list->setCurrentIndex(i);
}

void Util_SelectOrAddItem(QListWidget *list, const QString &text) {
    if (!list || text.isEmpty())
        return;
    const int i = findeEintrag(
        list->count(), [list](int k) { return list->item(k)->text(); }, text);
    if (i >= 0) {
        list->setCurrentRow(i);
        return;
    }
    // A list with sorting on puts the new item at its sorted place itself.
    auto *item = new QListWidgetItem(text);
    list->addItem(item);
    list->setCurrentItem(item);
}

QPushButton *Util_Knopf(QWidget *dialog, const QString &text, const QString &name) {
    auto *k = new QPushButton(text, dialog);
    k->setObjectName(name);
    return k;
}

QHBoxLayout *Util_Knopfzeile(std::initializer_list<QPushButton *> knoepfe) {
    auto *zeile = new QHBoxLayout;
    zeile->addStretch(1);
    for (QPushButton *k : knoepfe)
        zeile->addWidget(k);
    return zeile;
}
