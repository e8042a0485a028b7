#pragma once
// An in-memory serial port: records what is written, answers the output
// buffer count from a script and hands received bytes to the code under test.
#include <QByteArray>
#include <QList>

#include "gsm/SerialLink.h"

class FakeSerialLink : public SerialLink {
public:
    bool openResult = true;
    int openedPort = 0;
    int openCalls = 0;
    int closeCalls = 0;
    // Everything written, in order, and each write on its own.
    QByteArray written;
    QList<QByteArray> writes;
    // Answers of outBufferCount, front first; 0 once used up.
    QList<qint64> outCounts;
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
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    qint64 outBufferCount() override { return outCounts.isEmpty() ? 0 : outCounts.takeFirst(); }
    void write(const QByteArray &data) override {
        written += data;
        writes.append(data);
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
};
