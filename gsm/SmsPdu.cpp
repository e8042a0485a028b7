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

// How the user data is coded (data coding scheme, GSM 03.38).
enum class Alphabet {
    Septets,  // the 7-bit default alphabet
    Octets,   // 8-bit data (or compressed)
    Ucs2,     // UTF-16 big-endian text
};

Alphabet alphabetOf(int dcs) {
    if ((dcs & 0x80) == 0) {  // general data coding
        if (dcs & 0x20)
            return Alphabet::Octets;  // compressed
        switch ((dcs >> 2) & 3) {
        case 1: return Alphabet::Octets;
        case 2: return Alphabet::Ucs2;
        default: return Alphabet::Septets;  // 3 is reserved: the default alphabet
        }
    }
    if ((dcs & 0xF0) == 0xF0)
        return (dcs & 0x04) ? Alphabet::Octets : Alphabet::Septets;
    if ((dcs & 0xF0) == 0xE0)
        return Alphabet::Ucs2;  // message waiting, UCS2
    return Alphabet::Septets;
}

// Octets that `udl` takes: septets packed for the default alphabet, octets
// for 8-bit data and UCS2.
int userDataOctets(Alphabet a, int udl) {
    return a == Alphabet::Septets ? (udl * 7 + 7) / 8 : udl;
}

// The type of number of an address type octet: 101 is alphanumeric.
bool isAlphanumericAddress(int toa) {
    return (toa & 0x70) == 0x50;
}

// An alphanumeric sender: septets of the default alphabet, as many as the
// semi-octets (`l0`) hold. A comma would split the receive record, so it
// becomes a blank.
QString alphanumericSender(const QString &hex, int l0) {
    const QByteArray octets = QByteArray::fromHex(hex.toLatin1());
    QString name = GSM_SeptetsToText(GSM_UnpackSeptets(octets, l0 * 4 / 7));
    name.replace(QLatin1Char(','), QLatin1Char(' '));
    return name;
}

// The text of the user data `ud` (its octets, as many as `udl` takes).
// With a user-data header the text follows the header (7-bit text after
// the fill bits that bring it to a septet boundary); 8-bit data is read as
// septets whatever it holds, as the payload field is what counts there.
QString userDataText(const QByteArray &ud, int udl, Alphabet a, bool hasHeader) {
    if (a == Alphabet::Octets)
        return GSM_SeptetsToText(GSM_UnpackSeptets(ud, udl));
    const int headerOctets = hasHeader && !ud.isEmpty() ? 1 + quint8(ud.at(0)) : 0;
    if (headerOctets > ud.size())
        return QString();  // a header longer than the user data leaves no text
    if (a == Alphabet::Ucs2) {
        QString text;
        for (int i = headerOctets; i + 1 < ud.size(); i += 2)
            text.append(QChar(char16_t((quint8(ud.at(i)) << 8) | quint8(ud.at(i + 1)))));
        return text;
    }
    const int headerSeptets = (headerOctets * 8 + 6) / 7;
    return GSM_SeptetsToText(GSM_UnpackSeptets(ud, udl).mid(headerSeptets));
}

// Whether the `octets` octets after the first one of `pdu` are a service
// centre's address as a modem puts it before a PDU: a type of address with
// its top bit set (international 91, unknown 81, ...) and digits 0-9 in
// semi-octets, a pad "F" only in the last octet.
bool isServiceCentreAddress(const QString &pdu, int octets) {
    if (octets < 1 || pdu.size() < 2 * octets + 2)
        return false;
    const int toa = hexOctet(pdu, 2);
    if (toa < 0x80)
        return false;
    const QString digits = pdu.mid(4, 2 * (octets - 1));
    for (int i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        const bool pad = i >= digits.size() - 2 && (c == QLatin1Char('F') || c == QLatin1Char('f'));
        if (!c.isDigit() && !pad)
            return false;
    }
    return true;
}

// Decodes an SMS-DELIVER that begins with its first octet. `rule2499`: the
// sender's first two digits become "2499".
bool decodeDeliver(const QString &pdu, bool rule2499, QString *record) {
    // Only an SMS-DELIVER carries a sensor's message: a stored SMS-SUBMIT or
    // a status report is no record.
    const int firstOctet = hexOctet(pdu, 0);
    if (firstOctet < 0 || (firstOctet & 0x03) != 0)
        return false;

    // Sender: length in semi-octets (at most 20), type, semi-octets padded
    // with "F".
    const int l0 = hexOctet(pdu, 2);
    if (l0 < 0 || l0 > kMaxAddressDigits)
        return false;
    const int l = l0 + (l0 & 1);
    // First octet, sender, protocol, coding, time stamp (7 octets), length.
    const int udStart = 6 + l + 2 + 2 + 14 + 2;
    if (pdu.size() < udStart)
        return false;

    QString sender;
    if (isAlphanumericAddress(hexOctet(pdu, 4))) {
        sender = alphanumericSender(pdu.mid(6, l), l0);
    } else {
        sender = GSM_SwapSemiOctets(pdu.mid(6, l)).left(l0);
        if (rule2499)
            sender = QLatin1String("2499") + sender.mid(2);
    }

    const Alphabet alphabet = alphabetOf(hexOctet(pdu, 8 + l));
    const QString stamp =
        GSM_SwapSemiOctets(pdu.mid(10 + l, 6)) + GSM_SwapSemiOctets(pdu.mid(16 + l, 6));
    const int udl = hexOctet(pdu, 24 + l);

    if (udl == 0) {
        *record = sender + QLatin1String(",00, ");
        return true;
    }
    const int octets = userDataOctets(alphabet, udl);
    if (pdu.size() < udStart + 2 * octets)
        return false;

    // The payload is what the sensor decoders read: 2 x UDL characters,
    // whatever the coding, a header included.
    const QString payload = pdu.mid(udStart, 2 * udl);
    const QByteArray ud = QByteArray::fromHex(pdu.mid(udStart, 2 * octets).toLatin1());
    *record = sender + QLatin1Char(',') + payload + QLatin1Char(',') + stamp + QLatin1Char(',') +
              userDataText(ud, udl, alphabet, firstOctet & 0x40);
    return true;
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

int GSM_TextSeptets(const QString &text) {
    return static_cast<int>(GSM_TextToSeptets(text).size());
}

int GSM_DataOctets(const QString &payloadHex) {
    return static_cast<int>((payloadHex.size() + 1) / 2);
}

QString GSM_BuildSubmitPdu(const QString &digits, const QString &userData, bool is8Bit,
                           qint32 modemTyp) {
    const int udl = hexOctet(userData, 0);
    if (udl < 0 || udl > (is8Bit ? GSM_MAX_DATA_OCTETS : GSM_MAX_TEXT_SEPTETS) ||
        GSM_DataOctets(userData.mid(2)) > GSM_MAX_DATA_OCTETS)
        return QString();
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
    if (GSM_DataOctets(payloadHex) > GSM_MAX_DATA_OCTETS)
        return QString();
    return hexByte(static_cast<int>(payloadHex.size() / 2)) + payloadHex;
}

QString GSM_TextUserData(const QString &text) {
    const QByteArray septets = GSM_TextToSeptets(text);
    if (septets.size() > GSM_MAX_TEXT_SEPTETS)
        return QString();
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

bool GSM_BuildRcvRecord(const QString &pdu, bool fromLog, QString *record) {
    if (!isWholeHexOctets(pdu))
        return false;
    const int n = leadingDecimal2(pdu);
    if (decodeDeliver(pdu, n >= 20, record))
        return true;
    // A logged PDU that does not read as an SMS-DELIVER as it stands may
    // still carry its service-centre part (older logs): it is taken for one
    // when its first two characters read as a decimal number from 5 to 19
    // and the n octets after them are a service-centre address, as the
    // modem put it there. Anything else (a stored SMS-SUBMIT, a status
    // report) is no message the modem path would have taken.
    if (!fromLog || n <= 4 || n >= 20 || !isServiceCentreAddress(pdu, n))
        return false;
    return decodeDeliver(pdu.mid(2 * n + 2), false, record);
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
