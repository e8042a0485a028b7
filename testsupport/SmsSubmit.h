#pragma once
// Reading the SMS-SUBMIT PDUs a modem was handed, as the recipient gets them.
#include <QString>

namespace testsupport {

// Turns an SMS-SUBMIT as the driver writes it for modem type `modemTyp`
// (type 1 without a service-centre part, the others with an empty one) into
// the SMS-DELIVER the recipient gets: the destination as sender and the time
// stamp 2024-03-15 14:30:05. The frame it expects is checked on the way.
QString submitToDeliver(QString submit, qint32 modemTyp);

// What an SMS-SUBMIT carries: the destination digits and, for 8-bit data,
// the user data as hex text, or the text of a 7-bit message.
struct GesendeteSms {
    bool ok = false;  // the PDU could be read
    QString ziel;
    bool daten = false;
    QString nutzdaten;  // hex, 8-bit data only
    QString text;       // 7-bit text only
};
GesendeteSms leseSubmit(const QString &submit, qint32 modemTyp);

}  // namespace testsupport
