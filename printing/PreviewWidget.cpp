/*
 * Shows one page of a document by having renderPage() paint its recorded ops at the current scale.
 * A new document or page only schedules a repaint, while a new zoom also resizes the widget.
 */
#include "printing/PreviewWidget.h"

#include <QPainter>

#include "printing/PrintDoc.h"
#include "printing/PrintRender.h"

namespace printing {

namespace {
constexpr int kMargin = 10;  // px around the page
}

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitSize();
}

void PreviewWidget::setDocument(const PrintDoc *doc) {
    m_doc = doc;
    update();
}

void PreviewWidget::setPage(int page) {
    m_page = page;
    update();
}

void PreviewWidget::setZoom(double zoom) {
    m_zoom = zoom;
    fitSize();
    update();
}

void PreviewWidget::refresh() {
    update();
}

double PreviewWidget::scale() const {
    // Pixels per 0.1 mm unit: at 96 dpi and zoom 1 this is 0.378, which makes the page 1122 px
    // wide.
    return logicalDpiX() / 254.0 * m_zoom;
}

void PreviewWidget::fitSize() {
    const double s = scale();
    setFixedSize(static_cast<int>(kPageWidth * s) + 2 * kMargin,
                 static_cast<int>(kPageHeight * s) + 2 * kMargin);
}

void PreviewWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Filled before the early return, because the opaque attribute stops Qt from clearing the
    // widget.
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_doc || !m_doc->isOpen())
        return;
    const double s = scale();
    p.translate(kMargin, kMargin);
    p.fillRect(QRectF(0, 0, kPageWidth * s, kPageHeight * s), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    renderPage(*m_doc, m_page, p, s);
}

}  // namespace printing
