#pragma once
// The main window over a fixture database with the real area and sensor
// builders installed, shown offscreen, for the analysis lists.
#include <QHeaderView>

#include "AreaFixture.h"
#include "views/sensors/SensorBuilders.h"

struct AnalyseFixture : AreaFixture {
    views::SensorBuilders sensor;
    views::InstalledBuilders sensorInstalled{nullptr, &sensor};

    explicit AnalyseFixture(const QString &profil = QString()) : AreaFixture(profil) {}

    // The shown rows as "field|field|..." of the result fields `felder`.
    QStringList zeilen(const QStringList &felder) {
        QStringList l;
        for (int r = 0; r < model().dataRows(); ++r) {
            QStringList z;
            for (const QString &f : felder)
                z << model().fieldValue(r, f).toString();
            l << z.join(QLatin1Char('|'));
        }
        return l;
    }
    // Clicks the record selector of row `r`.
    void klickeZeile(int r) {
        QHeaderView *h = grid()->verticalHeader();
        const int y = h->sectionViewportPosition(r) + h->sectionSize(r) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->width() / 2, y));
    }
};
