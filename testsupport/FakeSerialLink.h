#pragma once
// An in-memory serial port: records what is written, answers the output
// buffer count from a script or from a buffer that drains a little on each
// query, and hands received bytes to the code under test. Header only: the
// tests that use it link the modem code's library, which holds SerialLink.
#include <QByteArray>
#include <QList>

#include "gsm/SerialLink.h"

class FakeSerialLink : public SerialLink {
public:
    // What open() does: it opens the port when this is true.
    bool openResult = true;
    // What close() does: it closes the port when this is true.
    bool closeCloses = true;
    int openedPort = 0;
    int openCalls = 0;
    int closeCalls = 0;
    // Everything written, in order, and each write on its own.
    QByteArray written;
    QList<QByteArray> writes;
    // Answers of outBufferCount, front first; once used up the paced buffer
    // below answers.
    QList<qint64> outCounts;
    // The paced buffer: each write stays in it for this many queries of
    // outBufferCount (answered holdQueries, holdQueries - 1, ... 1, then 0).
    int holdQueries = 0;
    // The buffer never drains: outBufferCount answers 1 for ever.
    bool stuck = false;
    // What the paced buffer still held when each write came.
    QList<qint64> pendingAtWrite;
    // Bytes waiting to be read.
    QByteArray input;

    bool open(int port) override {
        ++openCalls;
        openedPort = port;
        m_open = openResult;
        return m_open;
    }
    void close() override {
        ++closeCalls;
        if (closeCloses)
            m_open = false;
    }
    bool isOpen() const override { return m_open; }
    qint64 outBufferCount() override {
        if (!outCounts.isEmpty())
            return outCounts.takeFirst();
        if (stuck)
            return 1;
        return m_pending > 0 ? m_pending-- : 0;
    }
    void write(const QByteArray &data) override {
        pendingAtWrite.append(m_pending);
        written += data;
        writes.append(data);
        m_pending = holdQueries;
    }
    QByteArray readAll() override {
        QByteArray out;
        out.swap(input);
        return out;
    }

    // Bytes arrive from the modem.
    void receive(const QByteArray &bytes) {
        input += bytes;
        emit commEvent(EvReceive);
    }
    void clearWritten() {
        written.clear();
        writes.clear();
    }

private:
    bool m_open = false;
    qint64 m_pending = 0;
};
