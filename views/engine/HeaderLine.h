#pragma once
// The header line above the table: five label and field pairs (lblGrid and
// txtGrid 0 to 4) that a view's HeaderDef fills.
#include <QLabel>
#include <QLineEdit>

#include <array>

#include "views/engine/ViewDef.h"

class QBoxLayout;
class QGridLayout;

namespace views {

// A display field of the header line. A free text (`kuerzbar`) that its
// field has no room for ends in "…"; the field's text() is what it shows,
// vollerText() the whole text.
class Kopffeld : public QLineEdit {
public:
    explicit Kopffeld(QWidget *parent) : QLineEdit(parent) {}
    void zeige(const QString &text, bool kuerzbar);
    const QString &vollerText() const { return m_voll; }
    // The width the field needs to show `text` whole.
    int breiteFuer(const QString &text) const;
    // For a free text: as wide as its whole text.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void kuerze();
    QString m_voll;
    bool m_kuerzbar = false;
};

struct HeaderLine {
    std::array<QLabel *, 5> labels{};
    std::array<QLineEdit *, 5> fields{};
    // The widget holding the pairs, and how they are placed in it.
    QWidget *area = nullptr;
    QGridLayout *grid = nullptr;

    // Makes the pairs as hidden children of a widget of their own, added to
    // `layout`; the fields are display only (read-only, button-face
    // background, arrow cursor) for every view.
    void create(QWidget *parent, QBoxLayout *layout);
    // Texts, widths, tips and visibility from `header`, placed in its
    // layout: side by side (none, area) or each field below its label
    // (object).
    void show(const HeaderDef &header);

private:
    void place(HeaderLayout l);
    HeaderLayout m_layout = HeaderLayout::None;
};

}  // namespace views
