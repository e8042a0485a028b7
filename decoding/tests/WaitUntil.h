#pragma once
// Waiting in tests for something that events bring about (bytes arriving on
// a port, a timer firing): the event loop sleeps until an event comes or the
// deadline passes, instead of spinning.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace testsupport {

// Runs events until `erfuellt()` holds or `ms` milliseconds have passed.
// Returns whether it holds.
template <typename Bedingung>
bool waitUntil(Bedingung erfuellt, int ms) {
    const QDeadlineTimer frist(ms);
    while (!erfuellt()) {
        if (frist.hasExpired())
            return false;
        // The timer bounds the sleep, so the deadline is kept even when no
        // event comes.
        QTimer wecker;
        wecker.setSingleShot(true);
        wecker.start(int(std::clamp<qint64>(frist.remainingTime(), 1, 50)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace testsupport
