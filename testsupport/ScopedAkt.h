#pragma once
// Keeps the program-wide selection (Akt) of a test apart: the selection
// before comes back on destruction.
#include "sitedb/AktAuswahl.h"

namespace testsupport {

class ScopedAkt {
public:
    ScopedAkt() : m_alt(Akt) {}
    ~ScopedAkt() { Akt = m_alt; }
    ScopedAkt(const ScopedAkt &) = delete;
    ScopedAkt &operator=(const ScopedAkt &) = delete;

private:
    AktuelleAuswahl m_alt;
};

}  // namespace testsupport
