/*
 * Keeps the strip's own click signal apart from index changes. A press passes the gate, then Qt's
 * tabBarClicked sets the index with signals blocked and raises clicked(). select() ends the same
 * way but skips the gate. setTabs() relabels silently, so its caller must refresh whatever depends
 * on the selected caption.
 */
#include "views/engine/ViewTabs.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace views {

ViewTabs::ViewTabs(QWidget *parent) : QTabBar(parent) {
    setExpanding(false);
    setDrawBase(false);
    connect(this, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i < 0)
            return;
        {
            const QSignalBlocker block(this);
            setCurrentIndex(i);
        }
        emit clicked();
    });
}

void ViewTabs::setTabs(const QStringList &captions, const QStringList &tips) {
    const QSignalBlocker block(this);
    while (count() > captions.size())
        removeTab(count() - 1);
    while (count() < captions.size())
        addTab(QString());
    for (int i = 0; i < captions.size(); ++i) {
        setTabText(i, captions.at(i));
        setTabToolTip(i, i < tips.size() ? tips.at(i) : QString());
    }
}

QString ViewTabs::selectedCaption() const {
    return currentIndex() < 0 ? QString() : tabText(currentIndex());
}

void ViewTabs::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && tabAt(e->position().toPoint()) >= 0 && m_gate &&
        !m_gate()) {
        e->accept();
        // Without the base class call Qt does not see the press, so no switch and no click follow.
        return;
    }
    QTabBar::mousePressEvent(e);
}

void ViewTabs::select(int i) {
    if (i < 1 || i > count() || i - 1 == currentIndex())
        return;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(i - 1);
    }
    emit clicked();
}

}  // namespace views
