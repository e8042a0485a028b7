#pragma once
// One protected object for the object tab tests: four points whose sensor
// serves channel A, a Dualix sensor's channel B, no sensor, and a link whose
// sensor is gone; a second object without criterion and without points.
#include <QApplication>
#include <QHeaderView>

#include "AreaFixture.h"
#include "sitedb/Sensoren.h"

struct ObjectTabsFixture : AreaFixture {
    qint32 bereich = 0;
    qint32 so = 0;
    qint32 leer = 0;
    qint32 sensorA = 0;
    qint32 sensorB = 0;
    qint32 frei = 0;
    // Points by their Nummer.
    qint32 mpA = 0, mpB = 0, mpOhne = 0, mpWeg = 0;

    ObjectTabsFixture() {
        bereich = db.addBereich("Nord");
        so = db.addSchutzobjekt(bereich, "Leitung LKS");
        exec("UPDATE Schutzobjekte SET Skrit = 850, KartexFile = 'LTG1' WHERE ID = ?", {so});
        leer = db.addSchutzobjekt(bereich, "Leer");
        exec("UPDATE Schutzobjekte SET Skrit = NULL WHERE ID = ?", {leer});
        sensorA = db.addSensor(1234);
        sensorB = db.addSensor(2345);
        frei = db.addSensor(3456);
        exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {sensorB});
        Lade_SensorKanalFlags();
        mpA = punkt("10", "LA", 100, "Schacht", 3);
        mpB = punkt("20", "P", 50, "Brücke", 1);
        mpOhne = punkt("5", "P", 300, "Feld", 2);
        mpWeg = punkt("30", "P", 10, "Ende", 4);
        db.insert("MP_DFU", {{"VL_ID", sensorA}, {"MP_ID", mpA}, {"DX_B", 0}, {"VD_X", 0}});
        db.insert("MP_DFU", {{"VL_ID", sensorB}, {"MP_ID", mpB}, {"DX_B", -1}, {"VD_X", 0}});
        db.insert("MP_DFU", {{"VL_ID", 9999}, {"MP_ID", mpWeg}, {"DX_B", 0}, {"VD_X", 0}});
    }
    qint32 punkt(const QString &nummer, const QString &typ, double meter, const QString &ort,
                 int sortIndex) {
        const qint32 id = db.addMesspunkt(so, nummer, typ, meter);
        exec("UPDATE Messpunkte SET Ort = ?, SortIndex = ? WHERE ID = ?", {ort, sortIndex, id});
        return id;
    }
    // The object shown on tab `tab` the way the tree and the tab strip do.
    void zeigeObjekt(qint32 id, const QString &tab = QString()) {
        start();
        expand("E" + QString::number(bereich));
        click("SO" + QString::number(id));
        if (!tab.isEmpty()) {
            views::ViewTabs *t = w.findChild<views::ViewTabs *>("TabStrip1");
            for (int i = 1; i <= t->tabCount(); ++i)
                if (t->caption(i) == tab)
                    t->select(i);
        }
        QApplication::processEvents();
        grid()->setFocus();
    }
    int zeileVon(qint32 mp) {
        for (int r = 0; r < model().dataRows(); ++r)
            if (model().fieldValue(r, "ID").toInt() == mp)
                return r;
        return -1;
    }
    // Drags the right edge of column `col`'s heading `dx` px to the right.
    void ziehe(int col, int dx) {
        QHeaderView *h = grid()->horizontalHeader();
        const QPoint von(h->sectionViewportPosition(col) + h->sectionSize(col) - 1,
                         h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, von);
        QTest::mouseMove(h->viewport(), von + QPoint(dx / 2, 0));
        QTest::mouseMove(h->viewport(), von + QPoint(dx, 0));
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, von + QPoint(dx, 0));
    }
    // A click in the middle of column `col`'s heading.
    void kopfKlick(int col) {
        QHeaderView *h = grid()->horizontalHeader();
        const QPoint mitte(h->sectionViewportPosition(col) + h->sectionSize(col) / 2,
                           h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, mitte);
    }
    // A click in the middle of cell (row, col).
    void klick(int row, int col) {
        const QRect r = grid()->visualRect(model().index(row, col));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
};
