#include "printing/PrintRender.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "printing/PrintDoc.h"
#include "views/engine/Druckauftrag.h"

namespace printing {

namespace {

constexpr int kPdfDpi = 1200;

QPen penOf(const PenState &p) {
    const QColor c = QColor::fromRgb(p.color);
    if (p.style == PenStyle::Dot) {
        QPen pen(c, qMax(1, p.width), Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({1.0, 3.0});
        return pen;
    }
    if (p.width == 0)
        return QPen(c, 0);  // cosmetic: the thinnest line of the device
    return QPen(c, p.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void drawText(const PrintOp &op, QPainter &painter) {
    painter.save();
    painter.translate(op.origin);
    if (op.text.angle == 2700)
        painter.rotate(-90);
    TextState gezeichnet = op.text;
    gezeichnet.points *= op.fit;
    // Drawn in the layout reference's own size, ten dots a unit, so that each
    // glyph advances as far as the layout measured: at the device's size the
    // font rounds its advances to whole dots, which at a small size makes a
    // line a few percent wider or narrower than its box.
    painter.scale(1.0 / kLayoutDotsPerUnit, 1.0 / kLayoutDotsPerUnit);
    painter.setFont(fontFor(gezeichnet, painter.device()->logicalDpiY() / kLayoutDotsPerUnit));
    painter.setPen(QColor::fromRgb(op.text.color));
    for (const TextLine &l : op.lines)
        painter.drawText(l.baseline * kLayoutDotsPerUnit, l.text);
    painter.restore();
}

void drawOp(const PrintOp &op, QPainter &painter) {
    switch (op.kind) {
    case PrintOp::Line:
        painter.setPen(penOf(op.pen));
        painter.drawLine(op.line);
        break;
    case PrintOp::Rect:
        painter.setPen(penOf(op.pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(op.box);
        break;
    case PrintOp::Polyline:
        painter.setPen(penOf(op.pen));
        painter.drawPolyline(op.points);
        break;
    case PrintOp::Picture: painter.drawImage(op.box, op.image); break;
    case PrintOp::Text: drawText(op, painter); break;
    }
}

QPageLayout a4Landscape() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
}

// Paints every page, a new device page before each but the first.
template <typename Device>
bool paintAll(const PrintDoc &doc, Device &device, double scale) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int p = 1; p <= doc.pageCount(); ++p) {
        if (p > 1 && !device.newPage())
            return false;
        renderPage(doc, p, painter, scale);
    }
    return painter.end();
}

}  // namespace

void renderPage(const PrintDoc &doc, int page, QPainter &painter, double scale) {
    painter.save();
    painter.scale(scale, scale);
    for (const PrintOp &op : doc.ops(page))
        drawOp(op, painter);
    painter.restore();
}

bool writePdf(const PrintDoc &doc, const QString &path, platform::Schreibfehler *fehler) {
    return views::schreibePdf(
        path, a4Landscape(), kPdfDpi,
        [&doc](QPagedPaintDevice &pdf) { return paintAll(doc, pdf, kPdfDpi / 254.0); }, fehler);
}

bool printDocument(PrintDoc &doc, QPagedPaintDevice &device) {
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setFullPage(true);
    device.setPageLayout(a4Landscape());
    doc.setPrinting(true);
    const bool ok = paintAll(doc, device, device.logicalDpiY() / 254.0);
    doc.setPrinting(false);
    return ok;
}

}  // namespace printing
