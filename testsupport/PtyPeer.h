#pragma once
// The far end of a serial line for tests: a pseudo-terminal pair whose slave
// side the code under test opens like a serial device (QSerialPort on
// slavePath()), while the test plays the modem or sensor on the master side.
// Every wait pumps Qt events, so a QSerialPort in the same thread keeps
// writing and reading while the peer waits.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isOpen() const { return m_master >= 0; }
    // Device path of the slave side (e.g. "/dev/pts/5").
    QString slavePath() const { return m_slavePath; }

    // Waits up to waitMs for data from the program; returns everything
    // received so far (possibly empty).
    QByteArray readAvailable(int waitMs);
    // Waits up to timeoutMs until `marker` has arrived; returns the data up to
    // and including the marker, keeping the rest for later reads. On time-out
    // returns an empty array and keeps what arrived.
    QByteArray readUntil(const QByteArray &marker, int timeoutMs);
    // Sends bytes to the program. False when they could not all be written.
    bool write(const QByteArray &bytes);

    // Script mode. A request is the received data up to and including the
    // first CR or Ctrl-Z (0x1A). The first rule whose prefix the request
    // starts with sends its reply; rules stay in force and are tried in the
    // order they were added (an empty prefix matches every request).
    void addRule(const QByteArray &expectPrefix, const QByteArray &reply);
    void clearRules() { m_rules.clear(); }
    // Waits up to timeoutMs for one complete request, answers it by the
    // rules and returns it (empty on time-out; no rule matching: no reply).
    QByteArray serviceOnce(int timeoutMs);
    // Every request serviceOnce has taken, in order.
    QList<QByteArray> requests;

    // The master side's descriptor (non-blocking), for a peer that reads and
    // writes it itself, e.g. from its own thread; -1 after hangUp().
    int masterFd() const { return m_master; }
    // Closes both sides: the program sees the line hang up.
    void hangUp();

    // Data received but not yet handed out.
    const QByteArray &pending() const { return m_buffer; }

private:
    static void removeLeftoverPortLock(const QString &device);
    // Reads what the master has now into m_buffer; true when something came.
    bool drain();
    // Pumps events and polls for at most `ms`; true when data came.
    bool waitForData(int ms);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_buffer;
    QList<QPair<QByteArray, QByteArray>> m_rules;
};

}  // namespace testsupport
