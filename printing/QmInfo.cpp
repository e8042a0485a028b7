#include "printing/QmInfo.h"

#include "exchange/Codepage.h"
#include "platform/Clock.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"

namespace {

void undoShift(QString &text, const QmShiftTable &shift) {
    for (int i = 0; i < text.size(); ++i) {
        const int code = exchange::cp1252Code(text[i]);
        const int s = shift[static_cast<size_t>((i + 1) % 4)];
        if (code >= 0 && code >= s && code - s < 256)
            text[i] = exchange::cp1252Char(code - s);
    }
}

void dropField(QString &text) {
    const int semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        text.remove(0, semi + 1);
}

}  // namespace

QmFelder QM_DecodeInfo(QString &text, const QmShiftTable &shift) {
    text = Konvertiere_Win2DOS(text);
    undoShift(text, shift);
    dropField(text);
    dropField(text);
    text.append(QLatin1Char(';'));
    QmFelder felder;
    for (int n = 1; n <= 15; ++n)
        felder[static_cast<size_t>(n)] = Konvertiere_DOS2Win(Get_Feld(text, n));
    return felder;
}

QString QM_Zeile(const QmFelder &felder, int blanks, const QString &build, const QString &profil,
                 const QDate &today, const QString &dateFormat) {
    QString line;
    if (!felder[1].isEmpty()) {
        line = felder[1] + QLatin1Char(' ') + felder[2] + QLatin1Char(' ') + felder[3] +
               QLatin1Char(' ') + felder[4] + QString(blanks, QLatin1Char(' '));
    }
    line += QStringLiteral("CV 1.0") + build.right(3) + QLatin1Char(' ') + profil +
            QLatin1Char(' ') + today.toString(dateFormat);
    return line;
}

QString QM_AktZeile(int blanks) {
    QString info = auswahl().QMInfo;
    const QmFelder felder = QM_DecodeInfo(info);
    // The last three characters of the program's build text ("Build 042").
    MainServices *main = mainServices();
    const int rev = main ? main->programRevision() : 0;
    const QString build = QString::number(rev).rightJustified(3, QLatin1Char('0')).right(3);
    return QM_Zeile(felder, blanks, build, Programm.KundenProfil, platform::now().date(),
                    Programm.sDateFormat);
}
