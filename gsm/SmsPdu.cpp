#include "gsm/SmsPdu.h"

#include "gsm/GsmAlphabet.h"

namespace {

constexpr int kMaxAddressDigits = 20;

bool isHexDigit(QChar c) {
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Two hex digits at `pos` as a number; -1 when they are not there or not hex.
int hexOctet(const QString &s, int pos) {
    if (pos < 0 || pos + 2 > s.size() || !isHexDigit(s.at(pos)) || !isHexDigit(s.at(pos + 1)))
        return -1;
    return s.mid(pos, 2).toInt(nullptr, 16);
}

QString hexByte(int v) {
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The first two characters as a decimal number, digits only ("0A" is 0).
int leadingDecimal2(const QString &s) {
    int n = 0;
    for (int i = 0; i < 2 && i < s.size() && s.at(i).isDigit(); ++i)
        n = n * 10 + (s.at(i).unicode() - '0');
    return n;
}

bool isWholeHexOctets(const QString &s) {
    if (s.size() % 2 != 0)
        return false;
    for (QChar c : s) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

// Octets that `udl` takes for the data coding scheme `dcs`: septets packed
// for the default alphabet, octets for 8-bit data and UCS2.
int userDataOctets(int dcs, int udl) {
    bool septets;
    if ((dcs & 0x80) == 0)
        septets = (dcs & 0x20) == 0 && ((dcs >> 2) & 3) == 0;  // general data coding
    else if ((dcs & 0xF0) == 0xF0)
        septets = (dcs & 0x04) == 0;
    else if ((dcs & 0xF0) == 0xE0)
        septets = false;  // message waiting, UCS2
    else
        septets = true;
    return septets ? (udl * 7 + 7) / 8 : udl;
}

}  // namespace

bool GSM_NormalizeNumber(const QString &number, QString *digits) {
    QString s = number.trimmed();
    if (s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            out.append(c);
        else if (u != ' ' && u != '-' && u != '/')
            return false;
    }
    if (out.isEmpty() || out.size() > kMaxAddressDigits)
        return false;
    if (digits)
        *digits = out;
    return true;
}

QString GSM_SwapPair(const QString &pair) {
    if (pair.size() < 2)
        return pair;
    return QString(pair.at(1)) + pair.at(0);
}

QString GSM_SwapSemiOctets(const QString &text) {
    QString out = text;
    for (int i = 0; i + 1 < out.size(); i += 2) {
        const QChar c = out.at(i);
        out[i] = out.at(i + 1);
        out[i + 1] = c;
    }
    return out;
}

QString GSM_PackSeptets(const QByteArray &septets) {
    QByteArray octets;
    octets.reserve((septets.size() * 7 + 7) / 8);
    quint32 acc = 0;
    int bits = 0;
    for (char s : septets) {
        acc |= static_cast<quint32>(static_cast<unsigned char>(s) & 0x7F) << bits;
        bits += 7;
        while (bits >= 8) {
            octets.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        octets.append(static_cast<char>(acc & 0xFF));
    return QString::fromLatin1(octets.toHex().toUpper());
}

QString GSM_Pack7Bit(const QString &text) {
    return GSM_PackSeptets(GSM_TextToSeptets(text));
}

QByteArray GSM_UnpackSeptets(const QByteArray &octets, int count) {
    QByteArray septets;
    if (count <= 0)
        return septets;
    septets.reserve(count);
    quint32 acc = 0;
    int bits = 0;
    for (char o : octets) {
        acc |= static_cast<quint32>(static_cast<unsigned char>(o)) << bits;
        bits += 8;
        while (bits >= 7) {
            if (septets.size() >= count)
                return septets;
            septets.append(static_cast<char>(acc & 0x7F));
            acc >>= 7;
            bits -= 7;
        }
    }
    return septets;
}

QString GSM_BuildSubmitPdu(const QString &digits, const QString &userData, bool is8Bit,
                           qint32 modemTyp) {
    QString address = digits;
    if (address.size() % 2 != 0)
        address.append(QLatin1Char('F'));
    QString pdu;
    if (modemTyp != 1)
        pdu += QLatin1String("00");
    pdu += QLatin1String("11");     // SMS-SUBMIT, relative validity period
    pdu += QLatin1String("00");     // message reference: set by the modem
    pdu += hexByte(digits.size());  // destination digits
    pdu += QLatin1String("91");     // international, ISDN numbering plan
    pdu += GSM_SwapSemiOctets(address);
    pdu += QLatin1String("00");                                 // protocol identifier
    pdu += is8Bit ? QLatin1String("F5") : QLatin1String("F2");  // 8-bit class 1 / 7-bit class 2
    pdu += QLatin1String("FF");                                 // validity period: the longest
    pdu += userData;
    return pdu;
}

QString GSM_DataUserData(const QString &payloadHex) {
    return hexByte(static_cast<int>(payloadHex.size() / 2)) + payloadHex;
}

QString GSM_TextUserData(const QString &text) {
    const QByteArray septets = GSM_TextToSeptets(text);
    return hexByte(septets.size()) + GSM_PackSeptets(septets);
}

int GSM_SubmitOctets(const QString &pdu, qint32 modemTyp) {
    return static_cast<int>(pdu.size() / 2) - (modemTyp != 1 ? 1 : 0);
}

bool GSM_StripServiceCentre(QString &pdu) {
    const int len = hexOctet(pdu, 0);
    if (len < 0 || pdu.size() < 2 * len + 2)
        return false;
    pdu.remove(0, 2 * len + 2);
    return true;
}

bool GSM_BuildRcvRecord(const QString &pduIn, bool fromLog, QString *record) {
    QString pdu = pduIn;
    if (!isWholeHexOctets(pdu))
        return false;

    const int n = leadingDecimal2(pdu);
    if (fromLog && n > 4 && n < 20) {
        if (pdu.size() < 2 * n + 2)
            return false;
        pdu.remove(0, 2 * n + 2);
    }

    // Only an SMS-DELIVER carries a sensor's message: a stored SMS-SUBMIT or
    // a status report is no record.
    const int firstOctet = hexOctet(pdu, 0);
    if (firstOctet < 0 || (firstOctet & 0x03) != 0)
        return false;

    // Sender: length in digits, type, semi-octets padded with "F".
    const int l0 = hexOctet(pdu, 2);
    if (l0 < 0)
        return false;
    const int l = l0 + (l0 & 1);
    // First octet, sender, protocol, coding, time stamp (7 octets), length.
    const int udStart = 6 + l + 2 + 2 + 14 + 2;
    if (pdu.size() < udStart)
        return false;

    QString sender = GSM_SwapSemiOctets(pdu.mid(6, l)).left(l0);
    if (n >= 20)
        sender = QLatin1String("2499") + sender.mid(2);

    const int dcs = hexOctet(pdu, 8 + l);
    const QString stamp =
        GSM_SwapSemiOctets(pdu.mid(10 + l, 6)) + GSM_SwapSemiOctets(pdu.mid(16 + l, 6));
    const int udl = hexOctet(pdu, 24 + l);

    if (udl == 0) {
        *record = sender + QLatin1String(",00, ");
        return true;
    }
    if (pdu.size() < udStart + 2 * userDataOctets(dcs, udl))
        return false;

    const QString payload = pdu.mid(udStart, 2 * udl);
    const QByteArray septets = GSM_UnpackSeptets(QByteArray::fromHex(payload.toLatin1()), udl);
    *record = sender + QLatin1Char(',') + payload + QLatin1Char(',') + stamp + QLatin1Char(',') +
              GSM_SeptetsToText(septets);
    return true;
}

QString GSM_CleanReceivedHeader(const QString &in) {
    QString header = in;
    // An empty third field: 3,0,,24 -> 3,0,24.
    const int first = header.indexOf(QLatin1Char(','));
    const int second = first < 0 ? -1 : header.indexOf(QLatin1Char(','), first + 1);
    if (second >= 0 && second + 1 < header.size() && header.at(second + 1) == QLatin1Char(','))
        header.remove(second + 1, 1);
    // An empty quoted field and its comma: 3,0,"",24 -> 3,0,24.
    const int quote = header.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        header.remove(quote, 3);
    return header;
}
