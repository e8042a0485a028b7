#pragma once
// Looking into the reports' display lists and their PDFs in the tests.
#include <QDir>
#include <QFile>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include "printing/PrintDoc.h"
#include "printing/PrintRender.h"
#include "testsupport/Artifacts.h"
#include "testsupport/TempAppDir.h"

namespace printing_test {

using printing::PrintDoc;
using printing::PrintOp;

// Runs a poppler tool; empty when it is not installed.
inline QString poppler(const QString &tool, const QStringList &args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count pdfinfo reads; -1 without pdfinfo.
inline int pdfSeiten(const QString &pdf) {
    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    const int at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// Page 1 of `pdf` as <artifactDir>/<name>.png.
inline void pdfPng(const QString &pdf, const QString &name) {
    const QString png = QDir(testsupport::artifactDir()).filePath(name);
    poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
             QStringLiteral("-singlefile"), pdf, png});
}

// Every page of `pdf` as <artifactDir>/<name>-<page>.png.
inline void pdfPngs(const QString &pdf, const QString &name) {
    poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), pdf,
             QDir(testsupport::artifactDir()).filePath(name)});
}

// The part of page 1 of `pdf` from (x, y), w wide and h high (in the report's
// units), at 200 dpi as <artifactDir>/<name>.png.
inline void seitenPng(const QString &pdf, const QString &name, double x, double y, double w,
                      double h) {
    const double px = 200.0 / 254;  // pixels per unit
    const auto zahl = [&](double units) { return QString::number(qRound(units * px)); };
    poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
             QStringLiteral("-x"), zahl(x), QStringLiteral("-y"), zahl(y), QStringLiteral("-W"),
             zahl(w), QStringLiteral("-H"), zahl(h), QStringLiteral("-singlefile"), pdf,
             QDir(testsupport::artifactDir()).filePath(name)});
}

// A word pdftotext -bbox finds, its box in page units (0.1 mm). A word
// turned to read upward has its glyphs' height across, from left to right.
struct Wort {
    QString text;
    double oben, unten;
    double links = 0, rechts = 0;
};

// The words of page `page` of `pdf` (none without poppler).
inline std::vector<Wort> woerter(const QString &pdf, int page = 1) {
    const QString seite = QString::number(page);
    const QString html = poppler(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), seite,
                                  QStringLiteral("-l"), seite, pdf, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Wort> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const double proPunkt = 254.0 / 72;
        out.push_back({m.captured(5), m.captured(2).toDouble() * proPunkt,
                       m.captured(4).toDouble() * proPunkt, m.captured(1).toDouble() * proPunkt,
                       m.captured(3).toDouble() * proPunkt});
    }
    return out;
}

// The height pdftotext gives a word of the report font at `points` (0
// without poppler).
inline double wortHoehe(double points) {
    PrintDoc d;
    d.open();
    d.setFont(QStringLiteral("Arial"), points);
    d.textAt(500, 500, QStringLiteral("Referenz"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("referenz.pdf"));
    if (!printing::writePdf(d, pdf))
        return 0;
    const std::vector<Wort> w = woerter(pdf);
    return w.size() == 1 ? w[0].unten - w[0].oben : 0;
}

// `doc` as a PDF read back with pdftotext -layout (empty without poppler);
// page 1 goes to <artifactDir>/<name>.png.
inline QString layoutText(const PrintDoc &doc, const QString &name) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    if (!printing::writePdf(doc, pdf))
        return QString();
    pdfPng(pdf, name);
    return poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// `stueck` repeated and cut to `n` characters, without blanks at its ends.
inline QString aufLaenge(const char *stueck, int n) {
    QString t;
    while (t.size() < n)
        t += QString::fromUtf8(stueck);
    return t.left(n).trimmed();
}

// `gedruckt` is `t` whole, or (`geschnitten`) its beginning of more than
// `mindestens` characters with "…" after it.
inline bool ganzOderGeschnitten(const QString &gedruckt, const QString &t, bool geschnitten,
                                int mindestens) {
    if (!geschnitten)
        return gedruckt == t;
    return gedruckt.endsWith(QChar(0x2026)) && t.startsWith(gedruckt.chopped(1)) &&
           gedruckt.size() > mindestens;
}

// The texts of `n` characters the reports' length cases print: digits, one
// word of letters with umlauts and ß, words with umlauts and ß, one long
// word; and the QM fields made of them.
struct Laengentexte {
    explicit Laengentexte(int n)
        : ziffern(aufLaenge("4711080215", n)),
          buchstaben(aufLaenge("ÜbergangGroßSüdÖl", n)),
          satz(aufLaenge("Süd Maß Größe Öl Übergang ", n)),
          wort(aufLaenge("NordabschnittGroßSüd", n)) {}
    QString ziffern, buchstaben, satz, wort;

    QStringList qmFelder() const { return {ziffern, wort, satz, QString::fromUtf8("Prüfer")}; }
    // The series' stored QM text whose fields these are.
    QString qmInfo() const {
        return QStringLiteral("K1;K2;") + qmFelder().join(QLatin1Char(';'));
    }
    // The words of the QM line in reading order hold the fields whole, or
    // (`geschnitten`) their beginning with "…", and then, whole, the
    // program's part of 14.12.2026 (revision 0, no profile).
    bool qmZeile(const QStringList &woerter, bool geschnitten) const {
        const QString programm = QStringLiteral(" CV 1.0000 14.12.26");
        const QString zeile = woerter.join(QLatin1Char(' '));
        return zeile.endsWith(programm) &&
               ganzOderGeschnitten(zeile.chopped(programm.size()),
                                   qmFelder().join(QLatin1Char(' ')), geschnitten, 200);
    }
};

// The placeholder logo `name` of the sources.
inline QString placeholderLogo(const QString &name) {
    return QDir::cleanPath(QStringLiteral(CORVANE_TEST_DATA "/../../bitmaps/") + name);
}

// Puts the placeholder logo `name` below the program folder of `app`.
inline bool legeLogo(const testsupport::TempAppDir &app, const QString &name) {
    return QDir().mkpath(app.filePath(QStringLiteral("bitmaps"))) &&
           QFile::copy(placeholderLogo(name), app.filePath(QStringLiteral("bitmaps/") + name));
}

inline QString text(const PrintOp &op) {
    QStringList l;
    for (const printing::TextLine &t : op.lines)
        l << t.text;
    return l.join(QLatin1Char('\n'));
}

// The text ops of `page` whose text is `t`.
inline std::vector<const PrintOp *> texte(const PrintDoc &doc, int page, const QString &t) {
    std::vector<const PrintOp *> out;
    for (const PrintOp &op : doc.ops(page))
        if (op.kind == PrintOp::Text && text(op) == t)
            out.push_back(&op);
    return out;
}

// The only text op of `page` whose text is `t`; null when none or several.
inline const PrintOp *einText(const PrintDoc &doc, int page, const QString &t) {
    const auto all = texte(doc, page, t);
    return all.size() == 1 ? all.front() : nullptr;
}

inline std::vector<const PrintOp *> beginnend(const PrintDoc &doc, int page,
                                              const QString &prefix) {
    std::vector<const PrintOp *> out;
    for (const PrintOp &op : doc.ops(page))
        if (op.kind == PrintOp::Text && text(op).startsWith(prefix))
            out.push_back(&op);
    return out;
}

inline bool linie(const PrintDoc &doc, int page, double x1, double y1, double x2, double y2) {
    for (const PrintOp &op : doc.ops(page))
        if (op.kind == PrintOp::Line && op.line == QLineF(x1, y1, x2, y2))
            return true;
    return false;
}

inline int bilder(const PrintDoc &doc, int page) {
    int n = 0;
    for (const PrintOp &op : doc.ops(page))
        n += op.kind == PrintOp::Picture;
    return n;
}

}  // namespace printing_test
