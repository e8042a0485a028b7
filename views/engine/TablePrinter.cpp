#include "views/engine/TablePrinter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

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

QFont fett(QFont f) {
    f.setBold(true);
    return f;
}

double breitestesWort(const QFontMetricsF &fm, const QString &text) {
    double w = 0;
    for (const QString &wort :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(wort));
    return w;
}

// The widths of `spalten` that fill at most `platz`: the screen widths
// `soll`, narrowed by one factor as far as needed, never below `mindest`.
std::vector<double> einpassen(const std::vector<double> &soll, const std::vector<double> &mindest,
                              double platz) {
    auto breiten = [&](double f) {
        std::vector<double> b(soll.size());
        for (size_t c = 0; c < soll.size(); ++c)
            b[c] = std::max(soll[c] * f, mindest[c]);
        return b;
    };
    auto summe = [](const std::vector<double> &b) {
        return std::accumulate(b.begin(), b.end(), 0.0);
    };
    if (summe(breiten(1)) <= platz)
        return breiten(1);
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mitte = (lo + hi) / 2;
        (summe(breiten(mitte)) <= platz ? lo : hi) = mitte;
    }
    return breiten(lo);
}

}  // namespace

bool ganzDrucken(const QString &text) {
    static const QRegularExpression ziffer(QStringLiteral("\\d"));
    static const QRegularExpression wort(QStringLiteral("\\p{L}{4,}"));
    return text.contains(ziffer) && !text.contains(wort);
}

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
        d.ausrichtung.push_back(a.isValid() ? Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask
                                            : Qt::AlignLeft);
    }
    QList<int> rows = view.selectedRowIndexes();
    if (rows.isEmpty()) {
        for (int r = 0; r < m->dataRows(); ++r)
            rows << r;
    }
    bool mitBildern = false;
    for (int r : rows) {
        if (r < 0 || r >= m->dataRows())
            continue;
        QStringList z;
        std::vector<QIcon> b;
        for (int c : spalten) {
            const QModelIndex i = m->index(r, c);
            z << m->data(i, Qt::DisplayRole).toString();
            b.push_back(m->data(i, Qt::DecorationRole).value<QIcon>());
            mitBildern = mitBildern || !b.back().isNull();
        }
        d.zeilen.push_back(z);
        d.bilder.push_back(std::move(b));
    }
    if (!mitBildern)
        d.bilder.clear();
    return d;
}

struct TablePrinter::Raster {
    QRectF flaeche;  // the page inside its margins, device units
    std::vector<Band> baender;
    double zeile = 0;  // height of one row
    double kopf = 0;   // height of the heading row
    double rand = 0;   // room between a cell's edge and its text
    double bild = 0;   // size of a cell's picture
    int proSeite = 1;  // rows per page
    QFont schrift;
};

void TablePrinter::seiteEinrichten(QPagedPaintDevice &device) {
    QPageLayout l = device.pageLayout();
    l.setOrientation(QPageLayout::Landscape);
    l.setUnits(QPageLayout::Point);
    l.setMargins(QMarginsF(kRandSeite, kRandOben, kRandSeite, kRandUnten));
    device.setPageLayout(l);
}

std::vector<TablePrinter::Band> TablePrinter::baender(QPagedPaintDevice &device) const {
    seiteEinrichten(device);
    return raster(device).baender;
}

TablePrinter::Raster TablePrinter::raster(QPagedPaintDevice &device) const {
    Raster r;
    const int dpi = device.logicalDpiX();
    r.flaeche = QRectF(device.pageLayout().paintRectPixels(dpi));
    r.flaeche.moveTopLeft(QPointF(0, 0));
    r.schrift = QFont(QStringLiteral("Liberation Sans"));
    r.schrift.setPointSize(kSchrift);
    const QFontMetricsF fm(r.schrift, &device);
    const QFontMetricsF fmKopf(fett(r.schrift), &device);
    r.zeile = fm.height() * 1.35;
    // Half a character on each side: neighbouring cells never run together.
    r.rand = fm.averageCharWidth() * 0.5;
    r.bild = fm.height() * 0.9;

    // Screen pixels at 96 per inch; at least the widest value that must print whole.
    const size_t n = m_inhalt.breiten.size();
    std::vector<double> soll(n), mindest(n);
    for (size_t c = 0; c < n; ++c) {
        soll[c] = m_inhalt.breiten[c] * dpi / 96.0;
        double w = breitestesWort(fmKopf, m_inhalt.kopf.value(int(c)));
        for (size_t z = 0; z < m_inhalt.zeilen.size(); ++z) {
            const QString t = m_inhalt.zeilen[z].value(int(c));
            double zw = ganzDrucken(t) ? fm.horizontalAdvance(t) : 0;
            if (z < m_inhalt.bilder.size() && c < m_inhalt.bilder[z].size() &&
                !m_inhalt.bilder[z][c].isNull())
                zw += r.bild + (t.isEmpty() ? 0 : r.rand);
            w = std::max(w, zw);
        }
        mindest[c] = w + 2 * r.rand + 1;
    }
    // Bands of columns that fit the page side by side.
    size_t start = 0;
    double summe = 0;
    for (size_t c = 0; c <= n; ++c) {
        if (c == n || (c > start && summe + mindest[c] > r.flaeche.width())) {
            Band b;
            b.erste = static_cast<int>(start);
            const std::vector<double> w =
                einpassen({soll.begin() + long(start), soll.begin() + long(c)},
                          {mindest.begin() + long(start), mindest.begin() + long(c)},
                          r.flaeche.width());
            b.x.push_back(0);
            for (double x : w)
                b.x.push_back(b.x.back() + x);
            r.baender.push_back(std::move(b));
            start = c;
            summe = 0;
        }
        if (c < n)
            summe += mindest[c];
    }

    // The heading row holds every heading, broken between words.
    r.kopf = r.zeile;
    for (const Band &b : r.baender) {
        for (size_t i = 0; i + 1 < b.x.size(); ++i) {
            const QRectF platz(0, 0, b.x[i + 1] - b.x[i] - 2 * r.rand, 1e6);
            const QString k = m_inhalt.kopf.value(b.erste + int(i));
            const double h =
                fmKopf.boundingRect(platz, Qt::AlignCenter | Qt::TextWordWrap, k).height();
            r.kopf = std::max(r.kopf, h + r.zeile - fm.height());
        }
    }

    // Title and a blank line above, the footer line below the rows.
    const double frei = r.flaeche.height() - 2 * r.zeile - r.kopf - 1.5 * r.zeile;
    r.proSeite = std::max(1, static_cast<int>(frei / r.zeile));
    return r;
}

int TablePrinter::seiten(QPagedPaintDevice &device) const {
    seiteEinrichten(device);
    const Raster r = raster(device);
    const int n = static_cast<int>(m_inhalt.zeilen.size());
    const int bloecke = std::max(1, (n + r.proSeite - 1) / r.proSeite);
    return bloecke * static_cast<int>(r.baender.size());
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
        if (gedruckt > 0 && !device.newPage())
            break;
        seite(p, r, s);
        ++gedruckt;
    }
    p.end();
    return gedruckt;
}

void TablePrinter::seite(QPainter &p, const Raster &r, int nummer) const {
    const double breite = r.flaeche.width();
    const int baender = static_cast<int>(r.baender.size());
    const Band &band = r.baender[static_cast<size_t>((nummer - 1) % baender)];
    const double rechtsEnde = band.x.back();

    // Page header.
    p.setFont(fett(r.schrift));
    p.drawText(QRectF(0, 0, breite, r.zeile), Qt::AlignLeft | Qt::AlignVCenter, m_inhalt.titel);

    // Column headings.
    double y = 2 * r.zeile;
    p.fillRect(QRectF(0, y, rechtsEnde, r.kopf), QColor(224, 224, 224));
    for (size_t i = 0; i + 1 < band.x.size(); ++i) {
        const QRectF zelle(band.x[i], y, band.x[i + 1] - band.x[i], r.kopf);
        p.drawRect(zelle);
        p.drawText(zelle.adjusted(r.rand, 0, -r.rand, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   m_inhalt.kopf.value(band.erste + int(i)));
    }
    y += r.kopf;

    // Rows of this page.
    p.setFont(r.schrift);
    const size_t erste = static_cast<size_t>((nummer - 1) / baender * r.proSeite);
    const size_t ende = std::min(m_inhalt.zeilen.size(), erste + static_cast<size_t>(r.proSeite));
    for (size_t z = erste; z < ende; ++z) {
        for (size_t i = 0; i + 1 < band.x.size(); ++i) {
            const QRectF rect(band.x[i], y, band.x[i + 1] - band.x[i], r.zeile);
            p.drawRect(rect);
            zelle(p, r, rect, z, static_cast<size_t>(band.erste) + i);
        }
        y += r.zeile;
    }

    // Footer: the page number in the middle.
    p.drawText(QRectF(0, r.flaeche.height() - r.zeile, breite, r.zeile), Qt::AlignCenter,
               QStringLiteral("Seite: %1").arg(nummer));
}

void TablePrinter::zelle(QPainter &p, const Raster &r, const QRectF &rect, size_t zeile,
                         size_t spalte) const {
    QRectF innen = rect.adjusted(r.rand, 0, -r.rand, 0);
    const Qt::Alignment a = m_inhalt.ausrichtung.at(spalte);
    const QString text = m_inhalt.zeilen[zeile].value(int(spalte));
    if (zeile < m_inhalt.bilder.size() && !m_inhalt.bilder[zeile].at(spalte).isNull()) {
        const QPixmap pm = m_inhalt.bilder[zeile][spalte].pixmap(QSize(64, 64));
        // Alone in its cell the picture stands as the text would; with a
        // text beside it, at the cell's left.
        double x = innen.left();
        if (text.isEmpty() && (a & Qt::AlignHCenter))
            x = innen.center().x() - r.bild / 2;
        else if (text.isEmpty() && (a & Qt::AlignRight))
            x = innen.right() - r.bild;
        const QRectF ziel(x, rect.center().y() - r.bild / 2, r.bild, r.bild);
        p.drawPixmap(ziel, pm, QRectF(pm.rect()));
        if (!text.isEmpty())
            innen.setLeft(ziel.right() + r.rand);
    }
    if (text.isEmpty())
        return;
    // Cut at the cell's edge: the text never reaches into the next cell.
    const QFontMetricsF fm(r.schrift, p.device());
    p.drawText(innen, a | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, innen.width()));
}

}  // namespace views
