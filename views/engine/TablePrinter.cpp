#include "views/engine/TablePrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"

namespace views {

namespace {

// Twips are twentieths of a point.
constexpr double kRandOben = 1000 / 20.0;
constexpr double kRandUnten = 440 / 20.0;
constexpr double kRandSeite = 720 / 20.0;
constexpr int kSchrift = 9;

}  // namespace

TabellenDruck TabellenDruck::ausTabelle(GridView &view, const QString &titel) {
    TabellenDruck d;
    d.titel = titel;
    GridModel *m = view.gridModel();
    if (!m)
        return d;
    while (m->canFetchMore(QModelIndex()))
        m->fetchMore(QModelIndex());
    std::vector<int> spalten;
    for (int c = 0; c < m->columns(); ++c) {
        if (view.isColumnHidden(c) || view.columnWidth(c) <= 0)
            continue;
        spalten.push_back(c);
        d.kopf << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        d.breiten.push_back(view.columnWidth(c));
        const QVariant a = m->data(m->index(0, c), Qt::TextAlignmentRole);
        d.rechts.push_back(a.isValid() && (a.toInt() & Qt::AlignRight) ? 1 : 0);
    }
    QList<int> rows = view.selectedRowIndexes();
    if (rows.isEmpty()) {
        for (int r = 0; r < m->dataRows(); ++r)
            rows << r;
    }
    for (int r : rows) {
        if (r < 0 || r >= m->dataRows())
            continue;
        QStringList z;
        for (int c : spalten)
            z << m->data(m->index(r, c), Qt::DisplayRole).toString();
        d.zeilen.push_back(z);
    }
    return d;
}

struct TablePrinter::Raster {
    QRectF flaeche;         // the page inside its margins, device units
    std::vector<double> x;  // left edge of each column, and the right end
    double zeile = 0;       // height of one row
    double kopf = 0;        // height of the heading row
    int proSeite = 1;       // rows per page
    QFont schrift;
};

void TablePrinter::seiteEinrichten(QPagedPaintDevice &device) {
    QPageLayout l = device.pageLayout();
    l.setOrientation(QPageLayout::Landscape);
    l.setUnits(QPageLayout::Point);
    l.setMargins(QMarginsF(kRandSeite, kRandOben, kRandSeite, kRandUnten));
    device.setPageLayout(l);
}

TablePrinter::Raster TablePrinter::raster(QPagedPaintDevice &device) const {
    Raster r;
    const int dpi = device.logicalDpiX();
    r.flaeche = QRectF(device.pageLayout().paintRectPixels(dpi));
    r.flaeche.moveTopLeft(QPointF(0, 0));
    r.schrift = QFont(QStringLiteral("Liberation Sans"));
    r.schrift.setPointSize(kSchrift);
    const QFontMetricsF fm(r.schrift, &device);
    r.zeile = fm.height() * 1.35;
    int kopfZeilen = 1;
    for (const QString &k : m_inhalt.kopf)
        kopfZeilen = std::max(kopfZeilen, static_cast<int>(k.count(QLatin1Char('\n'))) + 1);
    r.kopf = fm.height() * kopfZeilen + r.zeile - fm.height();

    // Screen pixels at 96 per inch, narrowed to the page when wider.
    const double summe = std::accumulate(m_inhalt.breiten.begin(), m_inhalt.breiten.end(), 0.0);
    double faktor = dpi / 96.0;
    if (summe * faktor > r.flaeche.width() && summe > 0)
        faktor = r.flaeche.width() / summe;
    r.x.push_back(0);
    for (int b : m_inhalt.breiten)
        r.x.push_back(r.x.back() + b * faktor);

    // Title and a blank line above, the footer line below the rows.
    const double frei = r.flaeche.height() - 2 * r.zeile - r.kopf - 1.5 * r.zeile;
    r.proSeite = std::max(1, static_cast<int>(frei / r.zeile));
    return r;
}

int TablePrinter::seiten(QPagedPaintDevice &device) const {
    seiteEinrichten(device);
    const Raster r = raster(device);
    const int n = static_cast<int>(m_inhalt.zeilen.size());
    return std::max(1, (n + r.proSeite - 1) / r.proSeite);
}

int TablePrinter::drucken(QPagedPaintDevice &device, int von, int bis) const {
    const int alle = seiten(device);
    const Raster r = raster(device);
    von = std::max(1, von);
    bis = bis <= 0 ? alle : std::min(bis, alle);
    QPainter p;
    if (!p.begin(&device))
        return 0;
    int gedruckt = 0;
    for (int s = von; s <= bis; ++s) {
        if (gedruckt > 0)
            device.newPage();
        seite(p, r, s);
        ++gedruckt;
    }
    p.end();
    return gedruckt;
}

void TablePrinter::seite(QPainter &p, const Raster &r, int nummer) const {
    const double breite = r.flaeche.width();
    const double rechtsEnde = r.x.back();
    QFont fett = r.schrift;
    fett.setBold(true);

    // Page header.
    p.setFont(fett);
    p.drawText(QRectF(0, 0, breite, r.zeile), Qt::AlignLeft | Qt::AlignVCenter, m_inhalt.titel);

    // Column headings.
    double y = 2 * r.zeile;
    p.fillRect(QRectF(0, y, rechtsEnde, r.kopf), QColor(224, 224, 224));
    for (size_t c = 0; c + 1 < r.x.size(); ++c) {
        const QRectF zelle(r.x[c], y, r.x[c + 1] - r.x[c], r.kopf);
        p.drawRect(zelle);
        p.drawText(zelle.adjusted(2, 0, -2, 0), Qt::AlignCenter, m_inhalt.kopf.value(int(c)));
    }
    y += r.kopf;

    // Rows of this page.
    p.setFont(r.schrift);
    const QFontMetricsF fm(r.schrift, p.device());
    const size_t erste = static_cast<size_t>((nummer - 1) * r.proSeite);
    const size_t ende = std::min(m_inhalt.zeilen.size(), erste + static_cast<size_t>(r.proSeite));
    for (size_t i = erste; i < ende; ++i) {
        const QStringList &z = m_inhalt.zeilen[i];
        for (size_t c = 0; c + 1 < r.x.size(); ++c) {
            const QRectF zelle(r.x[c], y, r.x[c + 1] - r.x[c], r.zeile);
            p.drawRect(zelle);
            const QRectF innen = zelle.adjusted(3, 0, -3, 0);
            const Qt::Alignment a =
                (m_inhalt.rechts.at(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.drawText(innen, a, fm.elidedText(z.value(int(c)), Qt::ElideRight, innen.width()));
        }
        y += r.zeile;
    }

    // Footer: the page number in the middle.
    p.drawText(QRectF(0, r.flaeche.height() - r.zeile, breite, r.zeile), Qt::AlignCenter,
               QStringLiteral("Seite: %1").arg(nummer));
}

}  // namespace views
