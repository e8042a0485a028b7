#include "testsupport/SmsSubmit.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "gsm/SmsPdu.h"

namespace testsupport {

QString submitToDeliver(QString submit, qint32 modemTyp) {
    if (modemTyp != 1)
        submit.remove(0, 2);
    int pos = 0;
    EXPECT_EQ(submit.mid(pos, 2), QStringLiteral("11"));
    pos += 4;  // first octet, message reference
    const int digits = submit.mid(pos, 2).toInt(nullptr, 16);
    const int addrChars = digits + (digits & 1);
    const QString address = submit.mid(pos, 4 + addrChars);
    pos += 4 + addrChars;
    const QString pid = submit.mid(pos, 2);
    const QString dcs = submit.mid(pos + 2, 2);
    EXPECT_EQ(submit.mid(pos + 4, 2), QStringLiteral("FF"));
    const QString userData = submit.mid(pos + 6);
    return QStringLiteral("04") + address + pid + dcs + QStringLiteral("42305141035000") + userData;
}

GesendeteSms leseSubmit(const QString &submit, qint32 modemTyp) {
    GesendeteSms s;
    QString record;
    if (!GSM_BuildRcvRecord(submitToDeliver(submit, modemTyp), false, &record))
        return s;
    // sender, payload hex, time stamp, text (the text may hold commas)
    const QStringList f = record.split(QLatin1Char(','));
    if (f.size() < 4)
        return s;
    s.ok = true;
    s.ziel = f.at(0);
    s.nutzdaten = f.at(1);
    s.text = QStringList(f.mid(3)).join(QLatin1Char(','));
    // The coding octet: 8-bit data in the general coding group (bits 3-2 =
    // 01) or in the data coding group F0 (bit 2 set).
    const QString deliver = submitToDeliver(submit, modemTyp);
    const int digits = deliver.mid(2, 2).toInt(nullptr, 16);
    const int dcs = deliver.mid(8 + digits + (digits & 1), 2).toInt(nullptr, 16);
    s.daten = (dcs & 0x80) == 0 ? ((dcs >> 2) & 3) == 1 : (dcs & 0xF4) == 0xF4;
    if (s.daten)
        s.text.clear();
    else
        s.nutzdaten.clear();
    return s;
}

}  // namespace testsupport
