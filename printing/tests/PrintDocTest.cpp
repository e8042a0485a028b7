/*
 * Checks what a PrintDoc records for text, lines and pictures, and the PDF that writePdf makes
 * from it. Most tests write into the document, take the last PrintOp of page 1 and compare its
 * lines, font size and fit factor, and often the rectangle its glyphs cover, with the box asked
 * for. Coordinates are in units of 0.1 mm with y running down the page, and a bottom of -1 leaves
 * the box open downward. Tests with a table of cases open the document again for each case, so the
 * operations they read belong to that case. The last two tests go on to the file: one reads it
 * back through the poppler tools, the other makes its writing fail.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "printing/PrintDoc.h"
#include "printing/PrintRender.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"

using namespace printing;

namespace {

// GoogleTest builds a new fixture object for each test, so no operation, pen or font is carried
// from one test to the next. Arial at 10 points is the starting font; tests that need another set
// it themselves.
class PrintDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.open();
        doc.setFont(QStringLiteral("Arial"), 10);
    }
    PrintDoc doc;
};

// Runs a poppler tool; the test is skipped when it is not installed.
QString run(const QString &tool, const QStringList &args, bool *found) {
    // The search gives an empty string when the tool is not on the PATH, and that alone decides
    // what the caller finds in found.
    const QString exe = QStandardPaths::findExecutable(tool);
    *found = !exe.isEmpty();
    if (!*found)
        return QString();
    QProcess p;
    // The arguments go to the tool as a list without a shell, so a path with spaces stays one
    // argument.
    p.start(exe, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(PrintDocTest, BoxWithOpenBottomGrowsForEachLine) {
    // The return value is the bottom the text reached, so taking off the top, 200, leaves the
    // height of one line.
    const double one = doc.textBox(100, 200, 400, -1, QStringLiteral("Potential"));
    const double lineHeight = one - 200;
    EXPECT_GT(lineHeight, 30);  // 10 pt is 35 units of glyph height
    EXPECT_LT(lineHeight, 50);
    // The box is 300 units wide, too narrow for both words at 10 points, so the text breaks at the
    // space and the box grows by exactly one more line.
    const double two = doc.textBox(100, 200, 400, -1, QStringLiteral("Potential Messstelle"));
    EXPECT_DOUBLE_EQ(two - 200, 2 * lineHeight);
    const PrintOp &op = doc.ops(1).back();
    ASSERT_EQ(op.lines.size(), 2u);
    // The space at the break stays on the first line, hence the trim here; the second line has
    // none.
    EXPECT_EQ(op.lines[0].text.trimmed(), QStringLiteral("Potential"));
    EXPECT_EQ(op.lines[1].text, QStringLiteral("Messstelle"));
    // The last object is the box with the bottom it has grown to, not the smaller area of the
    // glyphs.
    EXPECT_EQ(doc.lastObject(), QRectF(QPointF(100, 200), QPointF(400, two)));

    // A given bottom stays; right alignment ends the line at the right edge.
    doc.setTextMode(Align::Right);
    EXPECT_EQ(doc.textBox(100, 200, 400, 260, QStringLiteral("12.50 ")), 260);
    const PrintOp &right = doc.ops(1).back();
    // Baselines count from the operation's origin, not from the page edge. In a box 300 units
    // wide, a start beyond 200 puts this short number in the last third.
    EXPECT_GT(right.lines[0].baseline.x(), 200);
}

TEST_F(PrintDocTest, WordsStayWholeAndAWordWiderThanItsBoxIsMadeSmaller) {
    const struct {
        const char *name;
        int angle;
        double points;
        QRectF box;  // bottom -1: grows
        const char *text;
        QStringList zeilen;
        bool kleiner;
    } cases[] = {
        {"AC over the AC scale", 0, 8, QRectF(QPointF(325, 300), QPointF(360, -1)), "AC",
         {"AC"}, true},
        {"one long word", 0, 10, QRectF(QPointF(100, 100), QPointF(200, -1)),
         "Umhüllungswiderstand", {"Umhüllungswiderstand"}, true},
        {"two words on two lines", 0, 10, QRectF(QPointF(100, 100), QPointF(400, -1)),
         "Potential Messstelle", {"Potential ", "Messstelle"}, false},
        {"a long word among short ones", 0, 10, QRectF(QPointF(100, 100), QPointF(200, -1)),
         "am Umhüllungswiderstand", {"am ", "Umhüllungswiderstand"}, true},
        {"upright, box shorter than the word", 2700, 7, QRectF(QPointF(100, 200), QPointF(165, 260)),
         "Gewerbegebiet", {"Gewerbegebiet"}, true},
        {"fits as it is", 0, 10, QRectF(QPointF(100, 100), QPointF(200, -1)), "12,50 ", {"12,50 "},
         false},
    };
    for (const auto &c : cases) {
        doc.open();
        doc.setFont(QStringLiteral("Arial"), c.points);
        doc.setTextAngle(c.angle);
        doc.setTextMode(Align::Centre);
        // A bottom of -1 makes a rectangle of negative height, for a top of 100 a height of -101.
        // It must not be normalized: bottom() adds the two up to -1 again, and that value is what
        // asks for a growing box.
        const QRectF &b = c.box;
        doc.textBox(b.left(), b.top(), b.right(), b.bottom() == -1 ? -1 : b.bottom(),
                    QString::fromUtf8(c.text));
        const PrintOp &op = doc.ops(1).back();
        QStringList zeilen;
        for (const TextLine &l : op.lines)
            zeilen << l.text;
        // The lines are compared with their spaces: a break leaves the space at the end of the
        // line before, as in "am ", and a word is never split.
        EXPECT_EQ(zeilen, c.zeilen) << c.name;
        // The operation keeps the size that was set; the reduction stands apart in fit, so the
        // size drawn is points times fit. One factor holds for the whole operation, so in "am
        // Umhüllungswiderstand" the short word shrinks along with the long one.
        EXPECT_EQ(op.text.points, c.points) << c.name;
        EXPECT_EQ(op.fit < 1, c.kleiner) << c.name;
        // Every line's glyphs inside the box's width (its height when upright).
        const QRectF ink = inkRect(op);
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        if (c.angle == 0) {
            // Half a unit, 0.05 mm, is allowed for rounding at the glyph edges.
            EXPECT_GE(ink.left(), b.left() - 0.5) << c.name;
            EXPECT_LE(ink.right(), b.right() + 0.5) << c.name;
        } else {
            // Upright text runs along the box's height, here 60 units from 200 to 260, so top and
            // bottom are the limits that matter. Ink narrower than it is high shows that the text
            // was really turned.
            EXPECT_GE(ink.top(), b.top() - 0.5) << c.name;
            EXPECT_LE(ink.bottom(), b.bottom() + 0.5) << c.name;
            EXPECT_LT(ink.width(), ink.height()) << c.name;
        }
        // Measuring gives what writing gives.
        EXPECT_EQ(doc.measureInk(b.left(), b.top(), b.right(), b.bottom() == -1 ? -1 : b.bottom(),
                                 QString::fromUtf8(c.text)),
                  ink)
            << c.name;
    }

    // A caption of two words kept on one line: smaller instead of broken.
    doc.open();
    doc.setFont(QStringLiteral("Arial"), 10);
    doc.setTextMode(Align::Centre);
    // The caption has a space where a box 155 units wide could break it; textLine must keep it on
    // one line and lower fit instead.
    const double unten = doc.textLine(1000, 605, 1155, QStringLiteral("Strom [mA]"));
    const PrintOp &zeile = doc.ops(1).back();
    ASSERT_EQ(zeile.lines.size(), 1u);
    EXPECT_LT(zeile.fit, 1);
    EXPECT_LE(inkRect(zeile).right(), 1155.5);
    EXPECT_GE(inkRect(zeile).left(), 999.5);
    EXPECT_LT(unten - 605, 40);
}

// A text kept in a box of fixed size: smaller down to the smallest size and
// no further, then cut with "…" (free text) or broken between characters (a
// number, which is cut only when even that does not fit).
TEST_F(PrintDocTest, TextInABoxNeverSmallerThanTheSmallestSize) {
    QString wort;  // one word of 200 characters
    while (wort.size() < 200)
        wort += QStringLiteral("Nordabschnitt");
    // Sixteen copies of 13 characters give 208, cut back to 200. Without a space in it, the word
    // offers no place for a break.
    wort.truncate(200);
    QString zahl;
    // Steps of 7 modulo 10 run through 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and start over, so
    // neighbouring digits differ and a lost or swapped one shows in the comparison below.
    for (int i = 0; i < 120; ++i)
        zahl += QChar('0' + (i * 7) % 10);
    const QString auslassung(QChar(0x2026));
    // The box: 550 units wide and 89 high, as the number row of the table
    // report's header; 5 points is the smallest size.
    const struct {
        const char *name;
        double points;  // the size set
        QString text;
        bool zahl;
        double groesse;   // expected size; 0: below the size set, above 5
        const char *wie;  // "ganz" whole, "…" cut, "umbrochen" broken between characters
    } cases[] = {
        {"short text at its size", 12, QStringLiteral(": 4711"), true, 12, "ganz"},
        {"words drawn smaller", 12,
         QStringLiteral("Leitung Nord Süd zwischen Hochbehälter und Pumpwerk an der Hauptstraße"),
         false, 0, "ganz"},
        {"one long word cut", 12, QStringLiteral("Leitung : ") + wort, false, 5, "…"},
        {"a 120-digit number broken", 12, QStringLiteral(": ") + zahl, true, 5, "umbrochen"},
        {"a number too long for every line cut", 12, QStringLiteral(": ") + zahl + zahl + zahl,
         true, 5, "…"},
        {"set smaller than the smallest already", 4, QStringLiteral(": ") + zahl, true, 4,
         "umbrochen"},
    };
    // At 5 points a digit is about 10 units wide, so a line of 550 units holds some 55 of them.
    // 120 digits then take three lines of about 20 units each and fit into 89; 360 digits would
    // need seven and have to be cut. In the last case the size set, 4, is already below the limit
    // and must not be raised to 5.
    for (const auto &c : cases) {
        doc.open();
        doc.setFont(QStringLiteral("Arial"), c.points);
        doc.setTextMode(Align::Left);
        const QRectF box(QPointF(372, 359), QPointF(922, 448));
        const double pt =
            doc.textInBox(box.left(), box.top(), box.right(), box.bottom(), c.text, 5, c.zahl);
        // Sizes tried on the way to the final one must leave nothing on the page: one call, one
        // operation.
        ASSERT_EQ(doc.ops(1).size(), 1u) << c.name;
        const PrintOp &op = doc.ops(1).back();
        // Unlike textBox, textInBox writes the reduced size into the operation's points and leaves
        // fit at 1, so the returned size and op.text.points agree.
        EXPECT_EQ(op.fit, 1) << c.name;
        EXPECT_EQ(op.text.points, pt) << c.name;
        if (c.groesse > 0) {
            EXPECT_EQ(pt, c.groesse) << c.name;
        } else {
            EXPECT_LT(pt, c.points) << c.name;
            EXPECT_GT(pt, 5) << c.name;
        }
        EXPECT_EQ(doc.textState().points, c.points) << c.name << ": the size set stays";
        QString gezeigt;
        for (const TextLine &l : op.lines)
            gezeigt += l.text;
        const QString wie = QString::fromUtf8(c.wie);
        if (wie == auslassung) {
            EXPECT_TRUE(gezeigt.endsWith(auslassung)) << c.name;
            // What stands before the "…" must be an unchanged beginning of the text.
            EXPECT_TRUE(c.text.startsWith(gezeigt.chopped(1))) << c.name;
            // A lone "…" would pass both checks above, since an empty string begins every text;
            // the length shows that a useful part was kept.
            EXPECT_GT(gezeigt.size(), 20) << c.name;
        } else {
            // Joined lines may carry spaces at the breaks, so both sides are reduced to single
            // spaces before they are compared.
            EXPECT_EQ(gezeigt.simplified(), c.text.simplified()) << c.name;
            if (wie == QLatin1String("umbrochen")) {
                EXPECT_GT(op.lines.size(), 1u) << c.name;
            }
        }
        // Every glyph inside the box.
        const QRectF ink = inkRect(op);
        EXPECT_GE(ink.left(), box.left() - 0.5) << c.name;
        EXPECT_LE(ink.right(), box.right() + 0.5) << c.name;
        EXPECT_GE(ink.top(), box.top() - 0.5) << c.name;
        EXPECT_LE(ink.bottom(), box.bottom() + 0.5) << c.name;
    }
}

TEST_F(PrintDocTest, TurnedTextReadsUpwardFromTheBoxBottom) {
    doc.setTextAngle(2700);
    doc.textBox(100, 200, 150, 600, QStringLiteral("Nord"));
    const PrintOp &box = doc.ops(1).back();
    // Text that runs upward starts at the lower left corner of its box, so the origin is the
    // bottom, 600, and not the top. The baseline's x of 0 is counted from there along the text.
    EXPECT_EQ(box.origin, QPointF(100, 600));
    EXPECT_EQ(box.lines[0].baseline.x(), 0);
    EXPECT_EQ(doc.lastObject(), QRectF(QPointF(100, 200), QPointF(150, 600)));

    doc.textAt(300, 400, QStringLiteral("Kommentar"));
    const QRectF at = doc.lastObject();
    EXPECT_EQ(at.topLeft(), QPointF(300, 400));
    EXPECT_GT(at.height(), at.width());  // the text's length runs downward on the page
    // Without a box, the point given is still the top left corner of the area covered; the origin
    // lies below it by the length of the text.
    EXPECT_EQ(doc.ops(1).back().origin, QPointF(300, 400 + at.height()));
}

TEST_F(PrintDocTest, MeasuringDrawsNothing) {
    // One operation stands on the page first, so that the counts below compare with a page that is
    // not empty.
    doc.line(0, 0, 10, 10);
    const size_t before = doc.ops(1).size();
    const double b = doc.measureBox(100, 200, 180, -1, QStringLiteral("Ortsbezeichnung lang"));
    // Kept as a copy before the next call: measuring records no operation but does replace the
    // last object, as the check against at shows.
    const QRectF measured = doc.lastObject();
    const QRectF at = doc.measureAt(10, 20, QStringLiteral("x"));
    EXPECT_EQ(doc.ops(1).size(), before);
    EXPECT_EQ(doc.lastObject(), at);
    EXPECT_EQ(doc.textBox(100, 200, 180, -1, QStringLiteral("Ortsbezeichnung lang")), b);
    EXPECT_EQ(doc.lastObject(), measured);

    // A value on one line is measured on one line: "1.234.567" is not
    // broken after a point, as a box would break it.
    // (A box as wide as "1.234." breaks it into two lines.)
    const double zeile = doc.measureAt(0, 0, QStringLiteral(" ")).height();
    const QString wert = QStringLiteral("1.234.567  ");
    // Two units more than "1.234." needs: the first part fits with room to spare, the whole value
    // does not.
    const double rechts = 100 + doc.measureAt(0, 0, QStringLiteral("1.234.")).width() + 2;
    // Makes sure the width really forces a break in a box; otherwise the one-line checks below
    // would prove nothing.
    ASSERT_GT(doc.measureBox(100, 200, rechts, -1, wert) - 200, zeile);
    const size_t vorher = doc.ops(1).size();
    const double gemessen = doc.measureLine(100, 200, rechts, wert);
    const QRectF box = doc.lastObject();
    EXPECT_EQ(doc.ops(1).size(), vorher);
    // Less than a full line's height, because the value was made smaller to fit the width.
    EXPECT_LT(gemessen - 200, zeile);
    EXPECT_EQ(doc.textLine(100, 200, rechts, wert), gemessen);
    EXPECT_EQ(doc.ops(1).back().lines.size(), 1u);
    EXPECT_EQ(doc.lastObject(), box);

    // A text kept in a box: the lines it takes, as written.
    QString zahl;
    for (int i = 0; i < 60; ++i)
        zahl += QChar('0' + i % 10);
    for (const QString &t : {QStringLiteral("4711"), zahl}) {
        const QRectF zeilen = doc.measureInBox(100, 200, 250, 1900, t, 7, true);
        EXPECT_EQ(doc.lastObject(), zeilen);
        const double pt = doc.textInBox(100, 200, 250, 1900, t, 7, true);
        const PrintOp &op = doc.ops(1).back();
        // A second document set to the size drawn gives the line height at that size and leaves
        // the font of doc alone.
        PrintDoc d;
        d.open();
        d.setFont(QStringLiteral("Arial"), pt);
        const double hoehe = op.lines.size() * d.measureAt(0, 0, QStringLiteral(" ")).height();
        // The measured area has the full box width, 250 - 100 = 150, but only the height of the
        // lines used. The operation itself keeps the whole box down to 1900.
        EXPECT_EQ(zeilen, QRectF(100, 200, 150, hoehe)) << t.toStdString();
        EXPECT_EQ(op.box, QRectF(QPointF(100, 200), QPointF(250, 1900)));
    }
}

// One line of free text never drawn below its smallest size: smaller down to
// it, then cut with "…" inside the box; never broken.
TEST_F(PrintDocTest, OneLineOfFreeTextIsCutAtItsSmallestSize) {
    QString wort;
    // Eight copies of 15 characters make 120. The capital with its dots also reaches higher than
    // plain letters, which puts the top edge check below to use.
    while (wort.size() < 120)
        wort += QString::fromUtf8("ÜbergangGroßSüd");
    wort.truncate(120);
    const QString auslassung(QChar(0x2026));
    const struct {
        const char *name;
        double points;  // the size set
        QString text;
        double breite;    // the box's width
        double groesse;   // the size drawn; 0: below the size set, above 5
        bool geschnitten;
    } cases[] = {
        {"fits at its size", 10, QStringLiteral("Prüfer K1"), 400, 10, false},
        {"words made smaller, not broken", 10, QString::fromUtf8("Prüfer Süd Maß Größe"), 200, 0,
         false},
        {"one long word cut", 10, wort, 400, 5, true},
        {"words cut", 5, QString::fromUtf8("Süd Maß Größe Öl Übergang ").repeated(20), 1000, 5,
         true},
        {"set smaller than the smallest already", 4, wort, 300, 4, true},
    };
    for (const auto &c : cases) {
        doc.open();
        doc.setFont(QStringLiteral("Arial"), c.points);
        doc.setTextMode(Align::Left);
        const double unten = doc.freeTextLine(100, 160, 100 + c.breite, c.text, 5);
        ASSERT_EQ(doc.ops(1).size(), 1u) << c.name;
        const PrintOp &op = doc.ops(1).back();
        ASSERT_EQ(op.lines.size(), 1u) << c.name;
        // A single line is reduced through fit, so the size drawn is the product; being computed,
        // it is compared with a small tolerance.
        const double pt = op.text.points * op.fit;
        if (c.groesse > 0) {
            EXPECT_NEAR(pt, c.groesse, 1e-9) << c.name;
        } else {
            EXPECT_LT(pt, c.points) << c.name;
            EXPECT_GT(pt, 5) << c.name;
        }
        const QString gezeigt = op.lines[0].text;
        if (c.geschnitten) {
            EXPECT_TRUE(gezeigt.endsWith(auslassung)) << c.name;
            EXPECT_TRUE(c.text.startsWith(gezeigt.chopped(1))) << c.name;
            EXPECT_GT(gezeigt.size(), 20) << c.name;
        } else {
            // Compared without any trimming: on a single line no space may be lost.
            EXPECT_EQ(gezeigt, c.text) << c.name;
        }
        const QRectF ink = inkRect(op);
        EXPECT_GE(ink.left(), 100 - 0.5) << c.name;
        EXPECT_LE(ink.right(), 100 + c.breite + 0.5) << c.name;
        EXPECT_GE(ink.top(), 160 - 0.5) << c.name;
        EXPECT_LE(ink.bottom(), unten + 0.5) << c.name;
    }
}

TEST_F(PrintDocTest, PolylinePicturesAndPages) {
    const int h = doc.polygon(3);
    doc.addPoint(h, 10, 10);
    doc.addPoint(h, 20, 0);
    doc.addPoint(h, 30, 10);
    // The handle from polygon() is the index of its operation on the page, and addPoint extends
    // that operation instead of adding new ones.
    EXPECT_EQ(doc.ops(1)[static_cast<size_t>(h)].points.size(), 3);
    // The bounding box of the three points: x from 10 to 30, y from 0 to 10.
    EXPECT_EQ(doc.lastObject(), QRectF(10, 0, 20, 10));

    QTemporaryDir dir;
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(img.save(path));
    doc.picture(path, 2067, 225, 2467, -1);
    // With the bottom left open the height follows the image's proportions: 400 units wide at 200
    // by 100 pixels gives 200, so the bottom is 225 + 200 = 425.
    EXPECT_EQ(doc.lastObject(), QRectF(QPointF(2067, 225), QPointF(2467, 425)));
    const size_t count = doc.ops(1).size();
    // A picture file that does not exist is passed over without an operation.
    doc.picture(dir.filePath(QStringLiteral("missing.bmp")), 0, 0, 100, -1);
    EXPECT_EQ(doc.ops(1).size(), count);

    doc.newPage();
    EXPECT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.ops(2).empty());
    // Asking for a page beyond the last gives an empty list, not an error.
    EXPECT_TRUE(doc.ops(3).empty());

    doc.setPrinting(true);
    // While printing is set, close() refuses and the document stays open; it succeeds once the
    // flag is cleared.
    EXPECT_FALSE(doc.close());
    EXPECT_TRUE(doc.isOpen());
    doc.setPrinting(false);
    EXPECT_TRUE(doc.close());
    EXPECT_FALSE(doc.isOpen());
}

TEST_F(PrintDocTest, TwoPagePdfThroughPoppler) {
    doc.setPen(2, PenStyle::Solid, qRgb(0, 0, 0));
    doc.line(100, 1000, 2800, 1000);
    doc.setPen(2, PenStyle::Dot, qRgb(0, 0, 0));
    doc.line(100, 1500, 1000, 1500);
    doc.setFont(QStringLiteral("Arial"), 12);
    doc.setAlign(Align::Left, true, false, false);
    // The signs outside ASCII here and in the box below show whether text survives the font
    // encoding and can be extracted again.
    doc.textAt(200, 300, QString::fromUtf8("Schutzstromdichte = 74.27 µA / m²"));
    doc.setAlign(Align::Centre, false, false, false);
    doc.textBox(200, 500, 1200, -1, QString::fromUtf8("Umhüllungswiderstand Übersicht"));
    doc.newPage();
    doc.setFont(QStringLiteral("Courier New"), 10);
    doc.textAt(200, 300, QStringLiteral("Seite 2"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));

    bool found = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, &found);
    // The missing tool skips the test only here, after writePdf itself has been checked.
    if (!found)
        GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))))
        << info.toStdString();
    // A4 landscape, 297 by 210 mm, is 841.89 by 595.28 points; the pattern accepts the width
    // rounded either way.
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))))
        << info.toStdString();

    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &found);
    EXPECT_TRUE(text.contains(QString::fromUtf8("µA / m²"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Umhüllungswiderstand")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Übersicht")));
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 2")));

    const QString fonts = run(QStringLiteral("pdffonts"), {pdf}, &found);
    // Arial and Courier New are expected to be replaced by the Liberation fonts, which have the
    // same character widths.
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationMono"))) << fonts.toStdString();
    for (const QString &l : fonts.split(QLatin1Char('\n'))) {
        if (l.contains(QStringLiteral("Liberation"))) {
            // The "yes" after the encoding is the column for embedded fonts, so the PDF does not
            // depend on the fonts of the reader's machine.
            EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\b"))))
                << l.toStdString();
        }
    }

    // One pixel is 0.1 mm: the 2-unit line covers rows 999 and 1000.
    const QString png = testsupport::artifactDir() + QStringLiteral("/printdoc-page1");
    // 254 dots per inch are 10 per millimetre, so pixel coordinates equal page units and the page
    // becomes 2970 by 2100. With -singlefile the tool adds ".png" to the name but no page number.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, png},
        &found);
    QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 2970, 1);
    EXPECT_NEAR(page.height(), 2100, 1);
    auto grey = [&](int x, int y) { return qGray(page.pixel(x, y)); };
    for (int x : {150, 1000, 2700}) {
        EXPECT_LT(grey(x, 999), 96) << x;
        EXPECT_LT(grey(x, 1000), 96) << x;
        // Rows three away from the line on either side must be light, so a pen drawn too wide or
        // in the wrong place fails.
        EXPECT_GT(grey(x, 996), 200) << x;
        EXPECT_GT(grey(x, 1003), 200) << x;
    }
    int dark = 0, light = 0;
    // Counts 880 pixels of the dotted line, leaving out 10 at each end. A solid line would give no
    // light pixels and a missing one no dark ones, so both counts are needed.
    for (int x = 110; x < 990; ++x)
        (grey(x, 1500) < 128 ? dark : light)++;
    EXPECT_GT(dark, 100);
    EXPECT_GT(light, 300);
}

// Fault: the one writer's seam, at every system call of a report's PDF:
// the PDF before stays byte for byte, no partial file stands beside it, and
// the reason names the file.
TEST_F(PrintDocTest, APdfThatCannotBeWrittenLeavesTheOneBefore) {
    doc.setFont(QStringLiteral("Arial"), 12);
    doc.textAt(200, 300, QStringLiteral("Seite 1"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    const QByteArray alt = "%PDF-1.4 alter Bericht";
    platform::Schreibfehler fehler;
    // The three functions prepare, write and check, and share fehler and the path. ASSERT_ macros
    // return without a value, so they can stand only in the first and the last, which return
    // nothing.
    testsupport::jedenAufrufStoeren({
        [&] {
            // The file object closes at the end of this function, so the old content is on disk
            // before the PDF is written over it.
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(alt);
            // Cleared for each round, so that path and error number from an earlier failure cannot
            // satisfy the checks.
            fehler = {};
        },
        [&] { return writePdf(doc, pdf, &fehler); },
        [&](bool ok, int, int fehlernummer) {
            EXPECT_FALSE(ok);
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), alt);
            // The old report must be the only file in the directory.
            EXPECT_EQ(testsupport::dateienIn(dir.path()), QStringList{"bericht.pdf"});
            EXPECT_EQ(fehler.pfad, pdf);
            EXPECT_EQ(fehler.fehlernummer, fehlernummer);
        },
    });
}
