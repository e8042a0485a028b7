/*
 * Decodes the QM text of the current series and prints it on one line with the program's own part.
 * QM_Drucken gets both parts from QM_AktTeile, which has QM_DecodeInfo split a copy of the stored
 * text and QM_Teile join fields 1 to 4. QM_Zeile builds the same line as a plain string, without
 * measuring. Nothing is kept between calls: selection, profile and date are read again for each
 * print.
 */
#include "printing/QmInfo.h"

#include <QStringList>

#include "exchange/Codepage.h"
#include "platform/Clock.h"
#include "printing/PrintDoc.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"

namespace {

// Positions count from 1, so the first character takes shift[1] and the fourth shift[0]. With a
// shift of 3, code 68 becomes 65, while code 2 stays because the result would be negative.
void undoShift(QString &text, const QmShiftTable &shift) {
    for (int i = 0; i < text.size(); ++i) {
        const int code = exchange::cp1252Code(text[i]);
        const int s = shift[static_cast<size_t>((i + 1) % 4)];
        if (code >= 0 && code >= s && code - s < 256)
            text[i] = exchange::cp1252Char(code - s);
    }
}

// A text without ";" stays whole: two calls on "a;b" remove only "a", and "b" becomes field 1.
void dropField(QString &text) {
    const int semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        text.remove(0, semi + 1);
}

}  // namespace

QmFelder QM_DecodeInfo(QString &text, const QmShiftTable &shift) {
    text = Konvertiere_Win2DOS(text);
    undoShift(text, shift);
    // Cut only after the shift is undone: cutting first would move the characters to other
    // positions and so to other shifts.
    dropField(text);
    dropField(text);
    text.append(QLatin1Char(';'));
    QmFelder felder;
    for (int n = 1; n <= 15; ++n)
        felder[static_cast<size_t>(n)] = Konvertiere_DOS2Win(Get_Feld(text, n));
    return felder;
}

QmTeile QM_Teile(const QmFelder &felder, const QString &build, const QString &profil,
                 const QDate &today, const QString &dateFormat) {
    QmTeile t;
    if (!felder[1].isEmpty())
        t.felder = QStringList{felder[1], felder[2], felder[3], felder[4]}.join(QLatin1Char(' '));
    t.programm = QStringLiteral("CV 1.0") + build.right(3) + QLatin1Char(' ') + profil +
                 QLatin1Char(' ') + today.toString(dateFormat);
    return t;
}

QString QM_Zeile(const QmFelder &felder, int blanks, const QString &build, const QString &profil,
                 const QDate &today, const QString &dateFormat) {
    const QmTeile t = QM_Teile(felder, build, profil, today, dateFormat);
    if (t.felder.isEmpty())
        return t.programm;
    return t.felder + QString(blanks, QLatin1Char(' ')) + t.programm;
}

QmTeile QM_AktTeile() {
    // A copy, because decoding overwrites its argument and the selection must keep the stored
    // text.
    QString info = auswahl().QMInfo;
    const QmFelder felder = QM_DecodeInfo(info);
    // The last three characters of the program's build text ("Build 042").
    MainServices *main = mainServices();
    const int rev = main ? main->programRevision() : 0;
    // Revision 42 gives "042", 1234 gives "234".
    const QString build = QString::number(rev).rightJustified(3, QLatin1Char('0')).right(3);
    return QM_Teile(felder, build, Programm.KundenProfil, platform::now().date(),
                    Programm.sDateFormat);
}

void QM_Drucken(printing::PrintDoc &doc, double left, double top, double right, int blanks) {
    const QmTeile t = QM_AktTeile();
    const double kleinste = doc.textState().points;
    const QString luecke(blanks, QLatin1Char(' '));
    const QString ganz = t.felder.isEmpty() ? t.programm : t.felder + luecke + t.programm;
    // The program's part at the right end, the blanks before it.
    const double programmLinks = right - doc.measureAt(0, 0, t.programm).width();
    // With right 2800, a program part 600 wide and blanks 20 wide, the fields must end at 2180.
    const double felderRechts = programmLinks - doc.measureAt(0, 0, luecke).width();
    if (t.felder.isEmpty() || felderRechts <= left ||
        doc.measureAt(0, 0, ganz).width() <= right - left) {
        doc.freeTextLine(left, top, right, ganz, kleinste);
        return;
    }
    doc.freeTextLine(left, top, felderRechts, t.felder, kleinste);
    doc.textAt(programmLinks, top, t.programm);
}
