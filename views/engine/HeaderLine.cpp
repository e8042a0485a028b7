#include "views/engine/HeaderLine.h"

#include <QBoxLayout>

#include <algorithm>

namespace views {

void HeaderLine::create(QWidget *parent, QBoxLayout *layout) {
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i] = new QLabel(parent);
        labels[i]->setObjectName(QStringLiteral("lblGrid%1").arg(i));
        fields[i] = new QLineEdit(parent);
        fields[i]->setObjectName(QStringLiteral("txtGrid%1").arg(i));
        // Display only: read-only, on the button-face colour, arrow cursor.
        fields[i]->setReadOnly(true);
        QPalette p = fields[i]->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        fields[i]->setPalette(p);
        fields[i]->setCursor(Qt::ArrowCursor);
        labels[i]->hide();
        fields[i]->hide();
        layout->addWidget(labels[i]);
        layout->addWidget(fields[i]);
    }
}

void HeaderLine::show(const HeaderDef &h) {
    for (size_t i = 0; i < labels.size(); ++i) {
        const HeaderSlot &s = h.pairs[i];
        labels[i]->setText(s.caption);
        // The view's width, or the caption's where this font needs more.
        if (s.labelWidth > 0)
            labels[i]->setFixedWidth(std::max(s.labelWidth, labels[i]->sizeHint().width()));
        labels[i]->setVisible(s.labelShown);
        fields[i]->setText(s.text);
        fields[i]->setToolTip(s.tooltip);
        if (s.fieldWidth > 0)
            fields[i]->setFixedWidth(s.fieldWidth);
        fields[i]->setVisible(s.fieldShown);
    }
}

}  // namespace views
