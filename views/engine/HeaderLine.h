#pragma once
// The header line above the table: five label and field pairs (lblGrid and
// txtGrid 0 to 4) that a view's HeaderDef fills.
#include <QLabel>
#include <QLineEdit>

#include <array>

#include "views/engine/ViewDef.h"

class QBoxLayout;

namespace views {

struct HeaderLine {
    std::array<QLabel *, 5> labels{};
    std::array<QLineEdit *, 5> fields{};

    // Makes the pairs as hidden children of `parent`, added to `layout` in
    // order; the fields are display only (read-only, button-face
    // background, arrow cursor) for every view.
    void create(QWidget *parent, QBoxLayout *layout);
    // Texts, widths, tips and visibility from `header`.
    void show(const HeaderDef &header);
};

}  // namespace views
