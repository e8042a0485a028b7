#pragma once
// The splitter between the tree and the table side. Its grip is dragged with
// the mouse: while dragged the position stays inside the bounds the window
// gives (clampPx), and the release is reported, so the window can lay out
// again and show the selected node's view once more.
#include <QSplitter>

#include <functional>

namespace mainwindow {

class Splitter : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(QWidget *parent = nullptr);

    // Bounds of the grip's position (in the splitter's pixels); the position
    // is passed through it on every move of a drag.
    void setClamp(std::function<int(int)> clampPx) { m_clamp = std::move(clampPx); }
    int clamp(int px) const { return m_clamp ? m_clamp(px) : px; }
    // The grip is being dragged.
    bool dragging() const { return m_dragging; }
    // The grip's position (the left part's width).
    int gripPosition() const;

signals:
    void dragStarted();
    // The grip was let go at `pos` (pixels).
    void released(int pos);

protected:
    QSplitterHandle *createHandle() override;

private:
    friend class SplitterGrip;
    std::function<int(int)> m_clamp;
    bool m_dragging = false;
};

}  // namespace mainwindow
