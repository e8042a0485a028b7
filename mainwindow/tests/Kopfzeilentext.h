#pragma once
// A free text of the header line (an object's or area's name, a point's
// location) on the window's screen: whole where the line has room, else cut
// with "…" and whole in its tool tip; what the field shows fits inside its
// frame, and every shown field of the line stays on the screen.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "mainwindow/MainWindow.h"

// A text of `laenge` characters with umlauts, made of numbered parts.
inline QString langerKopftext(int laenge = 200) {
    QString lang;
    for (int i = 0; lang.size() < laenge; ++i)
        lang += QString::fromUtf8("Gasleitung Nordabschnitt Hochbehälter %1 ").arg(i);
    lang.truncate(laenge);
    return lang;
}

enum class Kopftext {
    Ganz,      // whole
    Gekuerzt,  // its start (more than 40 characters) cut with "…"
    Beides,    // either, as the line's room gives it
};

// What `feld` shows of `text` as `soll` says; either way its tool tip holds
// it whole and what it shows fits inside its frame.
inline void pruefeKopftext(const QLineEdit *feld, const QString &text, Kopftext soll) {
    ASSERT_TRUE(feld->isVisible());
    EXPECT_EQ(feld->toolTip(), text);
    QStyleOptionFrame o;
    o.initFrom(feld);
    o.lineWidth = feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, feld);
    const int innen =
        feld->style()->subElementRect(QStyle::SE_LineEditContents, &o, feld).width() - 4;
    EXPECT_LE(feld->fontMetrics().horizontalAdvance(feld->text()), innen)
        << feld->text().toStdString();
    const bool ganz = feld->text() == text;
    if (soll == Kopftext::Ganz || (soll == Kopftext::Beides && ganz)) {
        EXPECT_TRUE(ganz) << feld->text().toStdString();
        return;
    }
    const QString auslassung(QChar(0x2026));
    EXPECT_TRUE(feld->text().endsWith(auslassung)) << feld->text().toStdString();
    EXPECT_TRUE(text.startsWith(feld->text().chopped(1)));
    if (soll == Kopftext::Gekuerzt)
        EXPECT_GT(feld->text().size(), 40);
}

// Fields 0 to `letztes` of the header line of `w` shown and inside it.
inline void pruefeKopfzeileImFenster(mainwindow::MainWindow &w, int letztes) {
    for (int i = 0; i <= letztes; ++i) {
        const QLineEdit *f = w.txtGrid(i);
        EXPECT_TRUE(f->isVisible()) << i;
        EXPECT_LE(f->mapTo(&w, QPoint(f->width(), 0)).x(), w.width()) << i;
    }
}
