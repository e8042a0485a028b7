#include "views/engine/TablePrinter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <type_traits>

#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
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

double summe(const std::vector<double> &b) {
    return std::accumulate(b.begin(), b.end(), 0.0);
}

// Widths between `von` and `bis`, the same share `f` of the way for each.
std::vector<double> zwischen(const std::vector<double> &von, const std::vector<double> &bis,
                             double f) {
    std::vector<double> b(von.size());
    for (size_t c = 0; c < von.size(); ++c)
        b[c] = von[c] + f * std::max(0.0, bis[c] - von[c]);
    return b;
}

// The largest share f in [0, 1] whose widths fill at most `platz`.
double groessterAnteil(const std::vector<double> &von, const std::vector<double> &bis,
                       double platz) {
    if (summe(zwischen(von, bis, 1)) <= platz)
        return 1;
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mitte = (lo + hi) / 2;
        (summe(zwischen(von, bis, mitte)) <= platz ? lo : hi) = mitte;
    }
    return lo;
}

// The widths of one band in at most `platz`: the value columns at their
// screen width `soll` and the text columns at the width their text needs
// (`wunsch`); if that is too wide, the value columns shrink to `mindest`
// first, then the text columns (down to `mindest`, their texts wrapping).
std::vector<double> einpassen(const std::vector<double> &soll, const std::vector<double> &wunsch,
                              const std::vector<double> &mindest, const std::vector<bool> &text,
                              double platz) {
    const size_t n = soll.size();
    std::vector<double> vMin(n), vSoll(n), tMin(n), tWunsch(n);
    for (size_t c = 0; c < n; ++c) {
        vMin[c] = text[c] ? 0 : mindest[c];
        vSoll[c] = text[c] ? 0 : std::max(soll[c], mindest[c]);
        tMin[c] = text[c] ? mindest[c] : 0;
        tWunsch[c] = text[c] ? std::max(wunsch[c], mindest[c]) : 0;
    }
    const double textVoll = summe(tWunsch);
    const double f = groessterAnteil(vMin, vSoll, std::max(0.0, platz - textVoll));
    const std::vector<double> werte = zwischen(vMin, vSoll, f);
    const double g = groessterAnteil(tMin, tWunsch, std::max(0.0, platz - summe(werte)));
    const std::vector<double> texte = zwischen(tMin, tWunsch, g);
    std::vector<double> b(n);
    for (size_t c = 0; c < n; ++c)
        b[c] = text[c] ? texte[c] : werte[c];
    return b;
}

// How a text is broken inside `breite`: between words, and inside a word
// only where that word alone is wider.
int umbruch(const QFontMetricsF &fm, const QString &text, double breite) {
    return breitestesWort(fm, text) > breite ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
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
    m->fetchAll();
    RecordSource &quelle = m->source();
    // A list whose reading failed before its end: its rows are not all.
    d.unvollstaendig = !quelle.fieldNames().isEmpty() && !quelle.atEnd();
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
    bool mitFarben = false;
    // The table holds a window of a long list's rows: the rest are read
    // again block by block as they are printed.
    for (int r : rows) {
        if (r < 0 || r >= m->dataRows())
            continue;
        if (!m->haeltWerte(r))
            quelle.fetchRange(r, r + 16 * RecordSource::kBlockSize);
        if (!m->haeltWerte(r)) {
            d.unvollstaendig = true;
            break;
        }
        QStringList z;
        std::vector<QIcon> b;
        std::vector<QColor> hinten, vorn;
        for (int c : spalten) {
            const QModelIndex i = m->index(r, c);
            z << m->data(i, Qt::DisplayRole).toString();
            b.push_back(m->data(i, Qt::DecorationRole).value<QIcon>());
            mitBildern = mitBildern || !b.back().isNull();
            // The colours of the cell itself, not the row's.
            const QVariant bg = m->data(i, Qt::BackgroundRole);
            const QColor farbe = bg.value<QColor>();
            hinten.push_back(bg.isValid() && farbe != m->rowColour(r) ? farbe : QColor());
            const QVariant fg = m->data(i, Qt::ForegroundRole);
            vorn.push_back(fg.isValid() ? fg.value<QColor>() : QColor());
            mitFarben = mitFarben || hinten.back().isValid() || vorn.back().isValid();
        }
        d.zeilen.push_back(z);
        d.bilder.push_back(std::move(b));
        d.hintergrund.push_back(std::move(hinten));
        d.vordergrund.push_back(std::move(vorn));
    }
    if (!mitBildern)
        d.bilder.clear();
    if (!mitFarben) {
        d.hintergrund.clear();
        d.vordergrund.clear();
    }
    return d;
}

struct TablePrinter::Raster {
    QRectF flaeche;  // the page inside its margins, device units
    std::vector<Band> baender;
    double zeile = 0;  // height of a row of one line
    double kopf = 0;   // height of the heading row
    double rand = 0;   // room between a cell's edge and its text
    double bild = 0;   // size of a cell's picture
    std::vector<double> hoehe;   // height of each row (its longest text wrapped)
    std::vector<size_t> anfang;  // first row of each page's rows, and the end
    std::vector<bool> text;      // text columns
    QFont schrift;
};

std::vector<bool> TablePrinter::textSpalten() const {
    std::vector<bool> text(m_inhalt.breiten.size(), false);
    for (const QStringList &z : m_inhalt.zeilen)
        for (size_t c = 0; c < text.size(); ++c) {
            const QString t = z.value(int(c));
            text[c] = text[c] || (!t.trimmed().isEmpty() && !ganzDrucken(t));
        }
    return text;
}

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

// What the columns need, each in device units.
struct TablePrinter::Bedarf {
    std::vector<double> soll;     // the screen width
    std::vector<double> mindest;  // the least it prints in
    std::vector<double> wunsch;   // what its texts and headings want
};

TablePrinter::Raster TablePrinter::raster(QPagedPaintDevice &device) const {
    Raster r = seitenmasse(device);
    const QFontMetricsF fm(r.schrift, &device);
    const QFontMetricsF fmKopf(fett(r.schrift), &device);
    r.text = textSpalten();
    r.baender = baenderBilden(spaltenbedarf(r, fm, fmKopf, device.logicalDpiX()), r.text,
                              r.flaeche.width());
    r.kopf = kopfhoehe(r, fm, fmKopf);
    r.hoehe = zeilenhoehen(r, fm);
    // A page holds the rows that fit under the title (and a blank line) and
    // the headings, above the footer line.
    r.anfang = seitenanfaenge(r.hoehe, r.flaeche.height() - 2 * r.zeile - r.kopf - 1.5 * r.zeile);
    return r;
}

TablePrinter::Raster TablePrinter::seitenmasse(QPagedPaintDevice &device) {
    Raster r;
    r.flaeche = QRectF(device.pageLayout().paintRectPixels(device.logicalDpiX()));
    r.flaeche.moveTopLeft(QPointF(0, 0));
    r.schrift = QFont(QStringLiteral("Liberation Sans"));
    r.schrift.setPointSize(kSchrift);
    const QFontMetricsF fm(r.schrift, &device);
    r.zeile = fm.height() * 1.35;
    // Half a character on each side: neighbouring cells never run together.
    r.rand = fm.averageCharWidth() * 0.5;
    r.bild = fm.height() * 0.9;
    return r;
}

TablePrinter::Bedarf TablePrinter::spaltenbedarf(const Raster &r, const QFontMetricsF &fm,
                                                 const QFontMetricsF &fmKopf, int dpi) const {
    // Screen pixels at 96 per inch; at least the widest value that must print
    // whole; a text column wants its longest text and needs at least its
    // longest word (up to a third of the page, beyond that a word breaks).
    const size_t n = m_inhalt.breiten.size();
    Bedarf b{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    for (size_t c = 0; c < n; ++c) {
        b.soll[c] = m_inhalt.breiten[c] * dpi / 96.0;
        double w = breitestesWort(fmKopf, m_inhalt.kopf.value(int(c)));
        double lang = 0;
        for (size_t z = 0; z < m_inhalt.zeilen.size(); ++z) {
            const QString t = m_inhalt.zeilen[z].value(int(c));
            double zw = ganzDrucken(t) ? fm.horizontalAdvance(t) : 0;
            double zl = fm.horizontalAdvance(t);
            if (r.text[c])
                zw = std::min(breitestesWort(fm, t), r.flaeche.width() / 3);
            if (z < m_inhalt.bilder.size() && c < m_inhalt.bilder[z].size() &&
                !m_inhalt.bilder[z][c].isNull()) {
                zw += r.bild + (t.isEmpty() ? 0 : r.rand);
                zl += r.bild + (t.isEmpty() ? 0 : r.rand);
            }
            w = std::max(w, zw);
            lang = std::max(lang, zl);
        }
        // The heading's lines unbroken where there is room.
        for (const QString &kopfzeile : m_inhalt.kopf.value(int(c)).split(QLatin1Char('\n')))
            lang = std::max(lang, fmKopf.horizontalAdvance(kopfzeile.trimmed()));
        b.mindest[c] = w + 2 * r.rand + 1;
        b.wunsch[c] = std::max(b.mindest[c], lang + 2 * r.rand + 1);
    }
    return b;
}

std::vector<TablePrinter::Band>
TablePrinter::baenderBilden(const Bedarf &bedarf, const std::vector<bool> &text, double breite) {
    // Bands of columns that fit the page side by side.
    const size_t n = bedarf.soll.size();
    const auto teil = [](const auto &v, size_t von, size_t bis) {
        return std::decay_t<decltype(v)>(v.begin() + long(von), v.begin() + long(bis));
    };
    std::vector<Band> baender;
    size_t start = 0;
    double summe = 0;
    for (size_t c = 0; c <= n; ++c) {
        if (c == n || (c > start && summe + bedarf.mindest[c] > breite)) {
            Band b;
            b.erste = static_cast<int>(start);
            const std::vector<double> w =
                einpassen(teil(bedarf.soll, start, c), teil(bedarf.wunsch, start, c),
                          teil(bedarf.mindest, start, c), teil(text, start, c), breite);
            b.x.push_back(0);
            for (double x : w)
                b.x.push_back(b.x.back() + x);
            baender.push_back(std::move(b));
            start = c;
            summe = 0;
        }
        if (c < n)
            summe += bedarf.mindest[c];
    }
    return baender;
}

double TablePrinter::kopfhoehe(const Raster &r, const QFontMetricsF &fm,
                               const QFontMetricsF &fmKopf) const {
    // The heading row holds every heading, broken between words.
    double kopf = r.zeile;
    for (const Band &b : r.baender) {
        for (size_t i = 0; i + 1 < b.x.size(); ++i) {
            const QRectF platz(0, 0, b.x[i + 1] - b.x[i] - 2 * r.rand, 1e6);
            const QString k = m_inhalt.kopf.value(b.erste + int(i));
            const double h =
                fmKopf.boundingRect(platz, Qt::AlignCenter | Qt::TextWordWrap, k).height();
            kopf = std::max(kopf, h + r.zeile - fm.height());
        }
    }
    return kopf;
}

std::vector<double> TablePrinter::zeilenhoehen(const Raster &r, const QFontMetricsF &fm) const {
    // Each row as high as its longest text wrapped in its cell, in whichever
    // band.
    const double luft = r.zeile - fm.height();
    std::vector<double> hoehe(m_inhalt.zeilen.size(), r.zeile);
    for (size_t z = 0; z < m_inhalt.zeilen.size(); ++z)
        for (const Band &b : r.baender)
            for (size_t i = 0; i + 1 < b.x.size(); ++i) {
                const size_t c = static_cast<size_t>(b.erste) + i;
                const QString t = m_inhalt.zeilen[z].value(int(c));
                if (!r.text[c] || t.isEmpty())
                    continue;
                double breite = b.x[i + 1] - b.x[i] - 2 * r.rand;
                if (z < m_inhalt.bilder.size() && !m_inhalt.bilder[z].at(c).isNull())
                    breite -= r.bild + r.rand;
                const double h =
                    fm.boundingRect(QRectF(0, 0, std::max(1.0, breite), 1e6),
                                    Qt::AlignLeft | umbruch(fm, t, breite), t)
                        .height();
                hoehe[z] = std::max(hoehe[z], h + luft);
            }
    return hoehe;
}

std::vector<size_t> TablePrinter::seitenanfaenge(const std::vector<double> &hoehe, double frei) {
    std::vector<size_t> anfang{0};
    double belegt = 0;
    for (size_t z = 0; z < hoehe.size(); ++z) {
        if (belegt > 0 && belegt + hoehe[z] > frei) {
            anfang.push_back(z);
            belegt = 0;
        }
        belegt += hoehe[z];
    }
    anfang.push_back(hoehe.size());
    return anfang;
}

int TablePrinter::seiten(QPagedPaintDevice &device) const {
    seiteEinrichten(device);
    const Raster r = raster(device);
    const int bloecke = std::max(1, static_cast<int>(r.anfang.size()) - 1);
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
    const size_t block = static_cast<size_t>((nummer - 1) / baender);
    const size_t erste = block < r.anfang.size() ? r.anfang[block] : m_inhalt.zeilen.size();
    const size_t ende =
        block + 1 < r.anfang.size() ? r.anfang[block + 1] : m_inhalt.zeilen.size();
    for (size_t z = erste; z < ende; ++z) {
        for (size_t i = 0; i + 1 < band.x.size(); ++i) {
            const QRectF rect(band.x[i], y, band.x[i + 1] - band.x[i], r.hoehe[z]);
            zelle(p, r, rect, z, static_cast<size_t>(band.erste) + i);
            p.drawRect(rect);
        }
        y += r.hoehe[z];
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
    const QColor hinten =
        zeile < m_inhalt.hintergrund.size() ? m_inhalt.hintergrund[zeile].at(spalte) : QColor();
    const QColor vorn =
        zeile < m_inhalt.vordergrund.size() ? m_inhalt.vordergrund[zeile].at(spalte) : QColor();
    if (hinten.isValid())
        p.fillRect(rect, hinten);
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
    const QFontMetricsF fm(r.schrift, p.device());
    const QPen stift = p.pen();
    if (vorn.isValid())
        p.setPen(vorn);
    if (r.text.at(spalte)) {
        // A text wraps inside its cell, which the row's height makes room for.
        p.save();
        p.setClipRect(rect);
        p.drawText(innen, a | Qt::AlignVCenter | umbruch(fm, text, innen.width()), text);
        p.restore();
    } else {
        // A value fits its cell; should it not, it is cut at the cell's edge.
        p.drawText(innen, a | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, innen.width()));
    }
    p.setPen(stift);
}

}  // namespace views
