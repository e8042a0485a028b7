#pragma once
// The tab strip above the table: tabs counted from 1, relabelled without a
// click, and a click also when a tab is selected in code.
#include <QStringList>
#include <QTabBar>

#include <functional>

namespace views {

class ViewTabs : public QTabBar {
    Q_OBJECT
public:
    explicit ViewTabs(QWidget *parent = nullptr);

    int tabCount() const { return count(); }
    // Makes exactly captions.size() tabs, reusing the existing ones (the
    // selected index stays where it can) and giving them captions and tips.
    // Raises no click.
    void setTabs(const QStringList &captions, const QStringList &tips);
    // 1-based; 0 when there is no tab.
    int selectedIndex() const { return currentIndex() + 1; }
    QString selectedCaption() const;
    QString caption(int i) const { return tabText(i - 1); }
    QString tip(int i) const { return tabToolTip(i - 1); }
    // Selects tab `i` (1-based) and raises the click, as a user's click does;
    // the tab already shown stays as it is, without a click.
    void select(int i);
    // Asked before a user's click switches the tab: false keeps the tab
    // shown and raises no click.
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }

signals:
    // A tab was clicked or selected in code.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    std::function<bool()> m_gate;
};

}  // namespace views
