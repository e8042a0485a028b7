/*
 * Replaces the mouse handling of the stock splitter handle so that a drag obeys the window's
 * bounds and is reported. A left press stores the offset and emits dragStarted, each move goes
 * through the owner's clamp, and the left release clears m_dragging before released is emitted, so
 * a slot that asks dragging() already gets false.
 */
#include "mainwindow/Splitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace mainwindow {

class SplitterGrip : public QSplitterHandle {
public:
    SplitterGrip(Qt::Orientation o, Splitter *parent)
        : QSplitterHandle(o, parent), m_owner(parent) {
        setObjectName(QStringLiteral("imgSplitter"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton)
            return;
        m_offset = e->position().toPoint().x();
        m_owner->m_dragging = true;
        emit m_owner->dragStarted();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!m_owner->m_dragging)
            return;
        // Pressed 2 pixels inside the grip with the pointer now at 202, this gives 200: the grip
        // does not jump to the pointer.
        const int x = m_owner->mapFromGlobal(e->globalPosition().toPoint()).x() - m_offset;
        moveSplitter(m_owner->clamp(x));
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (!m_owner->m_dragging || e->button() != Qt::LeftButton)
            return;
        m_owner->m_dragging = false;
        emit m_owner->released(m_owner->gripPosition());
    }

private:
    Splitter *m_owner;
    int m_offset = 0;
};

Splitter::Splitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
    setOpaqueResize(true);
    setChildrenCollapsible(false);
}

QSplitterHandle *Splitter::createHandle() {
    return new SplitterGrip(orientation(), this);
}

int Splitter::gripPosition() const {
    return count() > 1 ? handle(1)->x() : 0;
}

}  // namespace mainwindow
