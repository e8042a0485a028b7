#include "views/engine/HeaderLine.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace views {

void Kopffeld::zeige(const QString &text, bool kuerzbar) {
    m_voll = text;
    m_kuerzbar = kuerzbar;
    setSizePolicy(kuerzbar ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  sizePolicy().verticalPolicy());
    updateGeometry();
    kuerze();
}

int Kopffeld::breiteFuer(const QString &text) const {
    // The text and the room a line edit keeps around it.
    QStyleOptionFrame o;
    o.initFrom(this);
    const QSize inhalt(fontMetrics().horizontalAdvance(text) + 8, fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_LineEdit, &o, inhalt, this).width();
}

QSize Kopffeld::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    if (m_kuerzbar)
        s.setWidth(breiteFuer(m_voll));
    return s;
}

void Kopffeld::resizeEvent(QResizeEvent *e) {
    QLineEdit::resizeEvent(e);
    kuerze();
}

void Kopffeld::kuerze() {
    QString gezeigt = m_voll;
    if (m_kuerzbar) {
        QStyleOptionFrame o;
        initStyleOption(&o);
        const QRect inhalt = style()
                                 ->subElementRect(QStyle::SE_LineEditContents, &o, this)
                                 .marginsRemoved(textMargins());
        // A line edit keeps two pixels on each side of its text, and one for
        // the cursor.
        const int platz = inhalt.width() - 2 * 2 - 1;
        if (fontMetrics().horizontalAdvance(m_voll) > platz)
            gezeigt = fontMetrics().elidedText(m_voll, Qt::ElideRight, platz);
    }
    if (text() != gezeigt)
        setText(gezeigt);
    // A text longer than its field shows from its start.
    setCursorPosition(0);
}

void HeaderLine::create(QWidget *parent, QBoxLayout *layout) {
    area = new QWidget(parent);
    area->setObjectName(QStringLiteral("HeaderLine"));
    grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i] = new QLabel(area);
        labels[i]->setObjectName(QStringLiteral("lblGrid%1").arg(i));
        fields[i] = new Kopffeld(area);
        fields[i]->setObjectName(QStringLiteral("txtGrid%1").arg(i));
        // Display only: read-only, on the button-face colour, arrow cursor.
        fields[i]->setReadOnly(true);
        QPalette p = fields[i]->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        fields[i]->setPalette(p);
        fields[i]->setCursor(Qt::ArrowCursor);
        labels[i]->hide();
        fields[i]->hide();
    }
    place(HeaderLayout::Area);
    layout->addWidget(area);
}

void HeaderLine::place(HeaderLayout l) {
    for (size_t i = 0; i < labels.size(); ++i) {
        grid->removeWidget(labels[i]);
        grid->removeWidget(fields[i]);
    }
    const bool untereinander = l == HeaderLayout::Object;
    // The object header starts 10 px in, its pairs 15 px apart.
    grid->setHorizontalSpacing(untereinander ? 15 : 5);
    grid->setContentsMargins(untereinander ? 10 : 0, 0, 0, 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        const int n = static_cast<int>(i);
        if (untereinander) {
            // Labels in one row, each field below its label.
            labels[i]->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(labels[i], 0, n);
            grid->addWidget(fields[i], 1, n);
        } else {
            // Label and field side by side, the next label 20 px further.
            labels[i]->setContentsMargins(i == 0 ? 0 : 15, 0, 0, 0);
            grid->addWidget(labels[i], 0, 2 * n);
            grid->addWidget(fields[i], 0, 2 * n + 1);
        }
    }
    m_layout = l;
}

void HeaderLine::show(const HeaderDef &h) {
    if (h.layout != m_layout)
        place(h.layout);
    if (m_layout == HeaderLayout::Object)
        for (size_t i = 0; i < labels.size(); ++i) {
            // A pair on a line of its own goes under the first pair.
            const bool eigen = h.pairs[i].eigeneZeile;
            const int n = static_cast<int>(i);
            grid->removeWidget(labels[i]);
            grid->removeWidget(fields[i]);
            const int breite = eigen ? static_cast<int>(labels.size()) : 1;
            const Qt::Alignment links = eigen ? Qt::AlignLeft : Qt::Alignment();
            grid->addWidget(labels[i], eigen ? 2 : 0, eigen ? 0 : n, 1, breite, links);
            grid->addWidget(fields[i], eigen ? 3 : 1, eigen ? 0 : n, 1, breite, links);
        }
    for (size_t i = 0; i < labels.size(); ++i) {
        const HeaderSlot &s = h.pairs[i];
        labels[i]->setText(s.caption);
        // The view's width, or the caption's where this font needs more; the
        // width an earlier view fixed does not count (a label's size hint
        // grows with its minimum width).
        if (s.labelWidth > 0) {
            labels[i]->setMinimumWidth(0);
            labels[i]->setMaximumWidth(QWIDGETSIZE_MAX);
            labels[i]->setFixedWidth(std::max(s.labelWidth, labels[i]->sizeHint().width()));
        }
        labels[i]->setVisible(s.labelShown);
        auto *feld = static_cast<Kopffeld *>(fields[i]);
        const bool kuerzbar = s.kuerzbar && s.fieldWidth > 0;
        feld->setToolTip(s.tooltip);
        if (kuerzbar) {
            // As wide as the whole text where the line has room, never
            // narrower than the view's width.
            feld->setMinimumWidth(s.fieldWidth);
            feld->setMaximumWidth(std::max(s.fieldWidth, feld->breiteFuer(s.text)));
        } else if (s.fieldWidth > 0) {
            int breite = s.fieldWidth;
            if (s.textGanz)
                breite = std::max(breite, feld->breiteFuer(s.text));
            feld->setFixedWidth(breite);
        }
        feld->zeige(s.text, kuerzbar);
        if (h.fieldHeightFactor > 0) {
            const double pt = fields[i]->font().pointSizeF();
            fields[i]->setFixedHeight(qRound((pt > 0 ? pt : 9.0) * h.fieldHeightFactor));
        } else {
            fields[i]->setMinimumHeight(0);
            fields[i]->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        fields[i]->setVisible(s.fieldShown);
    }
    // The line's own size changes with its pairs: the window's layout must
    // give it room again.
    grid->invalidate();
    area->updateGeometry();
}

}  // namespace views
