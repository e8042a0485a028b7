#include "chart/Chart.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include "chart/ChartLaden.h"
#include "chart/ChartZoom.h"

Chart::Chart(const ChartHost &host) : m_host(host) {}

void Chart::Graphic_LoadMP_MW() {
    grafik::ladePunktwerte(chartDaten(), m_host);
}

void Chart::Graphic_LoadSensorMW() {
    grafik::ladeSensorwerte(chartDaten(), m_host);
}

void Chart::Graphic_HScroll() {
    if (!m_host.HScroll1 || m_host.HScroll1->value() == m_letzteH)
        return;
    ::Graphic_HScroll(chartAnsicht(), m_host.HScroll1->value());
    uebernehmen();
    Graphic_Draw();
    fokusAufBild();
}

void Chart::Graphic_VScroll() {
    if (!m_host.VScroll1 || m_host.VScroll1->value() == m_letzteV)
        return;
    ::Graphic_VScroll(chartAnsicht(), chartDaten(), m_host.VScroll1->value());
    uebernehmen();
    Graphic_Draw();
    fokusAufBild();
}

void Chart::Graphic_ZoomXIn() {
    ::Graphic_ZoomXIn(chartAnsicht());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_ZoomXOut() {
    ::Graphic_ZoomXOut(chartAnsicht());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_ZoomYIn() {
    ::Graphic_ZoomYIn(chartAnsicht(), chartDaten());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_ZoomYOut() {
    ::Graphic_ZoomYOut(chartAnsicht(), chartDaten());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_SetHScrollBar() {
    ::Graphic_SetHScrollBar(chartAnsicht());
    uebernehmen();
}

void Chart::Graphic_SetVScrollBar() {
    ::Graphic_SetVScrollBar(chartAnsicht(), chartDaten());
    uebernehmen();
}

void Chart::uebernehmen() {
    ChartAnsicht &a = chartAnsicht();
    if (a.hBalkenGesetzt)
        setzeBalken(m_host.HScroll1, a.hBalken, &m_letzteH);
    if (a.vBalkenGesetzt)
        setzeBalken(m_host.VScroll1, a.vBalken, &m_letzteV);
    a.hBalkenGesetzt = false;
    a.vBalkenGesetzt = false;
    const std::pair<QAbstractButton *, bool> knoepfe[] = {
        {m_host.btnZoomXPlus, a.zoomXPlus},
        {m_host.btnZoomXMinus, a.zoomXMinus},
        {m_host.btnZoomYPlus, a.zoomYPlus},
        {m_host.btnZoomYMinus, a.zoomYMinus},
    };
    for (const auto &[knopf, an] : knoepfe)
        if (knopf)
            knopf->setEnabled(an);
}

void Chart::setzeBalken(QScrollBar *bar, const ChartScrollBalken &b, int *zuletzt) {
    if (!bar)
        return;
    // Lowering the maximum would move the value and report it: the whole
    // change runs with the bar's signals blocked.
    const bool vorher = bScrollSperre;
    bScrollSperre = true;
    {
        const QSignalBlocker sperre(bar);
        bar->setRange(b.minimum, b.maximum);
        bar->setSingleStep(b.kleinerSchritt);
        bar->setPageStep(b.grosserSchritt);
        bar->setValue(b.position);
    }
    bScrollSperre = vorher;
    *zuletzt = bar->value();
}

void Chart::fokusAufBild() {
    if (m_host.picGraphic)
        m_host.picGraphic->setFocus();
}
