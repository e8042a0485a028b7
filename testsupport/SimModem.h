#pragma once
// A simulated GSM modem for tests, playing on the master side of a pty
// (PtyPeer) while the code under test opens the slave side as its serial
// port. It understands the AT commands of the modem driver in PDU mode:
// echo (ATE0/ATE1), OK/ERROR, +CREG, +CSQ, +CPIN, listings (+CMGL) and
// single reads (+CMGR) of stored SMS-DELIVER PDUs, the "> " prompt and
// +CMGS, +CMGD (removes from the store), and it can deliver +CMTI and +CMT
// on its own. It can be scripted per command, fall silent or answer garbage.
//
// Nothing happens between calls: service() takes what the program wrote,
// answers it and writes the answer to the line.
//
//   SimModem sim;
//   link.setDeviceOverride(1, sim.slavePath());
//   sim.storeSms(1, SimModem::deliverPdu("491701234567", QByteArray("\x01\x02", 2)));
//   ... GSM_Poll(); sim.service(); ...
//   sim.sentPdus(); sim.deletedIndexes(); sim.setSilent(true);
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "testsupport/PtyPeer.h"

namespace testsupport {

class SimModem {
public:
    SimModem();
    ~SimModem();
    SimModem(const SimModem &) = delete;
    SimModem &operator=(const SimModem &) = delete;

    bool isOpen() const { return m_peer.isOpen(); }
    // Device path the program opens.
    QString slavePath() const { return m_peer.slavePath(); }

    // --- behaviour ------------------------------------------------------------
    // The habits of a modem type (1 to 5): type 1 takes SMS-SUBMIT PDUs
    // without a service-centre part, the others with one; types 4 and 5
    // reject the read-message listing "AT+CMGL=1"; type 5 numbers its SIM
    // slots from 0, the others from 1.
    void setModemType(int type);
    int modemType() const { return m_type; }
    // Echo of command lines (ATE1 turns it on, ATE0 off). On at start.
    void setEcho(bool on) { m_echo = on; }
    bool echo() const { return m_echo; }
    // Registration status of "+CREG: 0,<stat>" (1 home, 5 roaming, 0/2/3
    // not registered) and the signal of "+CSQ: <rssi>,99".
    void setRegistration(int stat) { m_creg = stat; }
    void setSignal(int rssi) { m_csq = rssi; }
    // The SIM PIN the modem expects; a wrong "AT+CPIN=" gets "+CME ERROR: 16".
    void setSimPin(const QString &pin) { m_pin = pin; }
    // Number of SIM slots (20 at start). Reading a slot beyond them gives
    // "+CMS ERROR: 321"; reading an empty slot within them gives a plain OK.
    void setSimCapacity(int count) { m_capacity = count; }
    // "AT+CMGL=1" is answered with "+CMS ERROR: 302".
    void setRejectReadList(bool on) { m_rejectReadList = on; }
    // A silent modem reads and records, but answers nothing.
    void setSilent(bool on);
    bool silent() const { return m_silent; }
    // Every command gets a line of garbage and neither OK nor ERROR.
    void setGarbage(bool on) { m_garbage = on; }
    // Output leaves in pieces of at most `bytes` bytes, one piece per
    // service() call (0: everything at once), so replies arrive split.
    void setChunkSize(int bytes) { m_chunk = bytes; }

    // Scripting. The reply of every command line that starts with `prefix`
    // becomes `reply` (written after the echo); for "AT+CMGS" the reply comes
    // after the PDU. Permanent until clearReplies().
    void setReply(const QByteArray &prefix, const QByteArray &reply);
    // As setReply for the next `times` matching commands only.
    void failNext(const QByteArray &prefix, int times,
                  const QByteArray &reply = QByteArray("\r\nERROR\r\n"));
    void clearReplies();
    // The next listing ("AT+CMGL=...") with that many entries puts `text`
    // (e.g. "\r\n+CMTI: \"SM\",3\r\n") right after the PDU line of its
    // `afterEntries`-th entry: an unsolicited result in the middle of a listing.
    void interleaveNextListing(int afterEntries, const QByteArray &text);

    // --- SIM store --------------------------------------------------------------
    // Stores an SMS-DELIVER (hex, with its service-centre part) in `index`;
    // `read` false stores it as unread (listed by "AT+CMGL=0").
    void storeSms(int index, const QString &pduHex, bool read = false);
    // Stores it in the first free slot and announces it with "+CMTI".
    // Returns the slot.
    int receiveSms(const QString &pduHex);
    QList<int> storedIndexes() const { return m_store.keys(); }
    bool hasSms(int index) const { return m_store.contains(index); }

    // --- unsolicited output -------------------------------------------------------
    void injectCmti(int index);
    // A message delivered directly: "+CMT: ,<length>" and the PDU line.
    void injectCmt(const QString &pduHex);
    // Any bytes.
    void sendRaw(const QByteArray &bytes);

    // --- data calls ---------------------------------------------------------------------
    // An incoming call rings: "RING" and, with `clip`, "+CLIP: "<number>",145"
    // (",128" for an empty number).
    void ring(const QString &number = QString(), bool clip = true);
    // The modem answers the call with `result`. From then on the program's
    // bytes go to the caller (takeOnlineData) instead of the command
    // interpreter, until hangUp().
    void connectCall(const QByteArray &result = QByteArray("CONNECT 9600"));
    // The call ends: `result` is reported and the modem takes commands again.
    void hangUp(const QByteArray &result = QByteArray("NO CARRIER"));
    bool online() const { return m_online; }
    // Bytes the program sent during data calls and not yet taken.
    QByteArray takeOnlineData();
    // Every byte the program sent during data calls, in order.
    const QByteArray &onlineLog() const { return m_onlineLog; }

    // --- running --------------------------------------------------------------------
    // Takes every complete request the program has written (waiting up to
    // `waitMs` when none is there yet or one is incomplete), answers them and
    // writes output (one piece when a chunk size is set). Returns the number
    // of requests taken.
    int service(int waitMs = 0);
    // Bytes written to the program so far, and bytes still held back.
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 bytesPending() const { return m_out.size(); }

    // --- what the program did -----------------------------------------------------------
    // Every command line, without its carriage return, in order (PDUs are
    // not command lines; see submittedPdus).
    const QList<QByteArray> &commands() const { return m_commands; }
    // PDUs written after "AT+CMGS=", accepted or not, and those accepted.
    const QStringList &submittedPdus() const { return m_submitted; }
    const QStringList &sentPdus() const { return m_sent; }
    // Slots of every "AT+CMGD=" that removed a message, in order.
    const QList<int> &deletedIndexes() const { return m_deleted; }
    // Forgets the commands, PDUs, deletions and the data-call log.
    void clearLog();

    // --- PDUs ---------------------------------------------------------------------------
    // An SMS-DELIVER with 8-bit user data as the modem shows it: service-centre
    // part (from `smsc`, or "00" when empty), first octet 04, the sender as an
    // international number, protocol 00, coding 04 (8-bit), the time stamp
    // `stamp` (YYMMDDhhmmss) with time zone 00, the user-data length and data.
    static QString deliverPdu(const QString &sender, const QByteArray &userData,
                              const QString &stamp = QStringLiteral("240315143000"),
                              const QString &smsc = QStringLiteral("491710760000"));
    // Octets of a PDU without its service-centre part (the listing's length).
    static int tpduLength(const QString &pduHex);

private:
    struct Stored {
        QString pdu;
        bool read = false;
    };
    struct Script {
        QByteArray prefix;
        QByteArray reply;
        int times = -1;  // -1: permanent
    };

    void handleLine(const QByteArray &line);
    void handlePdu(const QByteArray &pdu);
    QByteArray answer(const QByteArray &cmd);
    bool scripted(const QByteArray &cmd, QByteArray *reply);
    QByteArray listing(bool readOnes);
    QByteArray entry(const QByteArray &tag, int index, const Stored &s, bool withIndex) const;
    void out(const QByteArray &bytes);
    void flushOut();
    int firstFreeSlot() const;

    PtyPeer m_peer;
    QByteArray m_in;
    QByteArray m_out;
    qint64 m_bytesSent = 0;

    int m_type = 1;
    bool m_echo = true;
    int m_creg = 1;
    int m_csq = 20;
    QString m_pin;
    bool m_rejectReadList = false;
    int m_capacity = 20;
    bool m_silent = false;
    bool m_garbage = false;
    int m_chunk = 0;
    QList<Script> m_scripts;
    int m_interleaveAfter = -1;
    QByteArray m_interleaveText;

    // A "> " prompt was given: the next input up to Ctrl-Z is a PDU.
    bool m_inPdu = false;
    int m_pduLength = 0;
    QByteArray m_cmgsReply;  // scripted reply waiting for the PDU
    bool m_cmgsScripted = false;
    int m_messageRef = 0;

    // A data call is connected.
    bool m_online = false;
    QByteArray m_onlineIn;
    QByteArray m_onlineLog;

    QMap<int, Stored> m_store;
    QList<QByteArray> m_commands;
    QStringList m_submitted;
    QStringList m_sent;
    QList<int> m_deleted;
};

}  // namespace testsupport
