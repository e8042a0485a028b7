#pragma once
// The main window over a fixture database with the real area builders
// installed (the sensor views stay the test builders'), shown offscreen.
#include <QSqlQuery>
#include <QTest>

#include "TreeFixture.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/objects/AreaBuilders.h"

struct AreaFixture : TreeFixture {
    views::AreaBuilders area;
    views::InstalledBuilders installed{&area, nullptr};

    explicit AreaFixture(const QString &kundenProfil = QString()) : TreeFixture(kundenProfil) {
        w.engine().data().setConnection(db.db());
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    views::GridView *grid() { return w.Grid1(); }
    views::GridModel &model() { return w.engine().model(); }
    views::ViewState &state() { return w.engine().state(); }
    void zeige(const views::ViewDef &v) {
        w.engine().apply(v);
        grid()->setFocus();
    }
    // The shown rows' display texts of column `col`.
    QStringList spalte(int col) {
        QStringList l;
        for (int r = 0; r < model().dataRows(); ++r)
            l << model().displayText(r, col);
        return l;
    }
    QVariant wert(const QString &sql, const QVariantList &werte = {}) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        for (const QVariant &v : werte)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    // Types `text` into cell (row, col) and ends the edit with Return.
    void tippe(int row, int col, const QString &text) {
        grid()->setFocus();
        grid()->setCurrentIndex(model().index(row, col));
        grid()->edit(model().index(row, col));
        QWidget *ed = QApplication::focusWidget();
        QTest::keyClicks(ed, text);
        QTest::keyClick(ed, Qt::Key_Return);
    }
};
