#pragma once
// Waiting in a test for something that events bring about (bytes arriving at
// a serial port, a queued call): the event loop sleeps until an event comes,
// so a wait costs no processor time however long it lasts.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

// Runs the event loop until `done` holds or `deadlineMs` milliseconds have
// passed; returns whether `done` held. `done` is looked at after every batch
// of events, and at least every 10 ms for conditions that change without an
// event of this thread.
inline bool waitUntil(const std::function<bool()> &done, int deadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    QTimer wake;
    wake.setInterval(10);
    wake.start();
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace testsupport
