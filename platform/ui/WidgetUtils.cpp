/*
 * Helps dialogs with choosing list entries, building button rows, sizing combo box lists and
 * placing windows. Both list variants find an entry through the same key comparison and add the
 * text only when no key fits. Placement is split in two: Util_PlatziereDialog() gathers sizes and
 * the screen from live widgets, and Util_DialogPosition() does the arithmetic on plain rectangles.
 */
#include "platform/ui/WidgetUtils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

// Without a comma the first 12 characters count, so the entry "123456789012 Nord" is found by the
// text "123456789012", as is "123456789012, Nord".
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
    // The comparison is exact, letter case included, and the first of several equal keys wins.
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
        // Qt applies the insert policy to what a user types, not to insertItem(), so the place is
        // worked out here.
        if (list->insertPolicy() == QComboBox::InsertAlphabetically) {
            // Alphabetical without regard to case, as the combo box itself sorts.
            for (int k = 0; k < list->count(); ++k) {
                // Stops at the first larger entry, which presumes a list already in order: "b"
                // goes between "B" and "c". With no larger entry i stays at the end.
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
    // Selected by item and not by row, since sorting may have moved it away from the end.
    list->setCurrentItem(item);
}

// The dialog is the button's parent and deletes it.
QPushButton *Util_Knopf(QWidget *dialog, const QString &text, const QString &name) {
    auto *k = new QPushButton(text, dialog);
    k->setObjectName(name);
    return k;
}

QHBoxLayout *Util_Knopfzeile(std::initializer_list<QPushButton *> knoepfe) {
    // Has no parent yet; the caller adds it to the dialog's layout, which then owns it.
    auto *zeile = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the buttons to the right.
    zeile->addStretch(1);
    for (QPushButton *k : knoepfe)
        zeile->addWidget(k);
    return zeile;
}

QPoint Util_DialogPosition(const QSize &rahmen, const QRect &fenster, const QRect &bildschirm,
                           DialogLage lage) {
    QPoint p = lage == DialogLage::Mitte
                   ? QPoint(fenster.x() + (fenster.width() - rahmen.width()) / 2,
                            fenster.y() + (fenster.height() - rahmen.height()) / 2)
                   : QPoint(fenster.x() + fenster.width() / 5, fenster.y() + fenster.height() / 5);
    // An invalid rectangle means no screen is known; the position then stays as computed.
    if (bildschirm.isValid()) {
        // The left edge is applied last and so wins. On a screen from 0 to 1920 a frame 400 wide
        // wanted at 1700 moves to 1520; one 2000 wide would get -80 and ends at 0.
        p.setX(std::max(bildschirm.left(),
                        std::min(p.x(), bildschirm.left() + bildschirm.width() - rahmen.width())));
        p.setY(std::max(bildschirm.top(),
                        std::min(p.y(), bildschirm.top() + bildschirm.height() - rahmen.height())));
    }
    return p;
}

void Util_PlatziereDialog(QWidget *dialog, const QWidget *fenster, DialogLage lage) {
    if (!dialog || !fenster)
        return;
    // The size the dialog gets when it is shown: its layout's, unless it was
    // given one.
    dialog->ensurePolished();
    // Brings pending layout changes into effect before the size is read below.
    if (QLayout *l = dialog->layout())
        l->activate();
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    // The frame the window system draws around it, as around the window.
    const QRect fensterRahmen = fenster->frameGeometry();
    // The dialog's own frame is not known before it is shown, so the window's serves as measure:
    // 816 x 639 around 800 x 600 gives 16 x 39, and a dialog of 300 x 200 counts as 316 x 239.
    const QSize rand = fensterRahmen.size() - fenster->geometry().size();
    const QSize rahmen = dialog->size() + (rand.isValid() ? rand : QSize());
    const QScreen *schirm = fenster->screen() ? fenster->screen() : QGuiApplication::primaryScreen();
    dialog->move(Util_DialogPosition(rahmen, fensterRahmen,
                                     schirm ? schirm->availableGeometry() : QRect(), lage));
}

void Util_ListeBreitGenug(QComboBox *list) {
    if (!list || !list->view())
        return;
    QAbstractItemView *v = list->view();
    // Measured in the font of the open list, which may differ from that of the box.
    const QFontMetrics fm(v->font());
    int breit = 0;
    for (int i = 0; i < list->count(); ++i)
        breit = std::max(breit, fm.horizontalAdvance(list->itemText(i)));
    // Room of an entry beside its text and of the list's frame.
    breit += 2 * fm.averageCharWidth() + 2 * v->frameWidth() +
             2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 8;
    // With more entries than fit, the scroll bar takes its width from the entries' room.
    if (list->count() > list->maxVisibleItems())
        breit += v->verticalScrollBar()->sizeHint().width();
    // Holds for the entries present now; after adding longer ones the function has to be called
    // again.
    v->setMinimumWidth(breit);
}
