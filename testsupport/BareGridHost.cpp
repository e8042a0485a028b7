/*
 * Lays out the header line and tab strip above a stretching table, and keeps what the engine
 * passes in so that tests can compare it.
 */
#include "testsupport/BareGridHost.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace testsupport {

BareGridHost::BareGridHost(QWidget *parent) : QWidget(parent) {
    auto *spalten = new QVBoxLayout(this);
    auto *kopf = new QHBoxLayout;
    line.create(this, kopf);
    kopf->addStretch(1);
    m_tabs = new views::ViewTabs(this);
    kopf->addWidget(m_tabs);
    spalten->addLayout(kopf);
    m_grid = new views::GridView(this);
    spalten->addWidget(m_grid, 1);
    resize(640, 360);
}

int BareGridHost::count(const QString &name) const {
    int n = 0;
    // Only whole names match: Menu_Refresh, chkGrid2_Click, Menu_Refresh gives 2 for
    // "Menu_Refresh".
    for (const QString &c : calls)
        n += c == name ? 1 : 0;
    return n;
}

void BareGridHost::showHeader(const views::HeaderDef &h) {
    header = h;
    line.show(h);
    // Starts from the first pair's flag; a later setHeadingVisible() changes this and the label,
    // but not the stored `header`.
    headingVisible = h.pairs[0].labelShown;
}

void BareGridHost::setHeadingVisible(bool visible) {
    headingVisible = visible;
    labels[0]->setVisible(visible);
}

void BareGridHost::setControlVisible(views::GridControl control, bool visible) {
    controls[control] = visible;
}

}  // namespace testsupport
