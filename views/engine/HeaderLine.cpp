#include "views/engine/HeaderLine.h"

#include <QBoxLayout>

namespace views {

void HeaderLine::create(QWidget *parent, QBoxLayout *layout) {
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i] = new QLabel(parent);
        labels[i]->setObjectName(QStringLiteral("lblGrid%1").arg(i));
        fields[i] = new QLineEdit(parent);
        fields[i]->setObjectName(QStringLiteral("txtGrid%1").arg(i));
        fields[i]->setReadOnly(true);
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
        if (s.labelWidth > 0)
            labels[i]->setFixedWidth(s.labelWidth);
        labels[i]->setVisible(s.labelShown);
        fields[i]->setText(s.text);
        fields[i]->setToolTip(s.tooltip);
        if (s.fieldWidth > 0)
            fields[i]->setFixedWidth(s.fieldWidth);
        fields[i]->setVisible(s.fieldShown);
    }
}

}  // namespace views
