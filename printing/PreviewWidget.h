#pragma once
// The preview area: paints the current page of a PrintDoc at a zoom factor
// (1 = real size on the screen), nothing else. It sizes itself to the page
// so that a scroll area around it can scroll a large zoom.
#include <QWidget>

namespace printing {

class PrintDoc;

class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    // The document shown (not owned; null shows an empty area).
    void setDocument(const PrintDoc *doc);
    // The page shown, from 1.
    void setPage(int page);
    int page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Repaints the page.
    void refresh();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double scale() const;
    void fitSize();

    const PrintDoc *m_doc = nullptr;
    int m_page = 1;
    double m_zoom = 1.0;
};

}  // namespace printing
