#pragma once
// Fixes platform::now() for the lifetime of the object; the clock as it was
// (fixed or running) comes back on destruction.
#include <QDateTime>

#include "platform/Clock.h"

namespace testsupport {

class ScopedNow {
public:
    explicit ScopedNow(const QDateTime &t) : m_previous(platform::fixedNow()) {
        platform::setFixedNow(t);
    }
    ~ScopedNow() { platform::setFixedNow(m_previous); }
    ScopedNow(const ScopedNow &) = delete;
    ScopedNow &operator=(const ScopedNow &) = delete;

    void set(const QDateTime &t) { platform::setFixedNow(t); }
    void advanceSecs(qint64 s) { platform::setFixedNow(platform::now().addSecs(s)); }

private:
    QDateTime m_previous;
};

}  // namespace testsupport
