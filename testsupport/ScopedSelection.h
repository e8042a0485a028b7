#pragma once
// Gives a test a selection of its own. The selection lives in the installed
// main-window services; when none are installed, a FakeMainServices is
// installed for the object's lifetime. The selection before comes back on
// destruction.
#include <memory>

#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "testsupport/FakeMainServices.h"

namespace testsupport {

class ScopedSelection {
public:
    ScopedSelection() {
        if (!mainServices())
            m_fake = std::make_unique<ScopedFakeMainServices>();
        m_alt = auswahl();
    }
    ~ScopedSelection() { auswahl() = m_alt; }
    ScopedSelection(const ScopedSelection &) = delete;
    ScopedSelection &operator=(const ScopedSelection &) = delete;

    // The selection of the installed services.
    Selection &sel() const { return auswahl(); }

private:
    std::unique_ptr<ScopedFakeMainServices> m_fake;
    Selection m_alt;
};

}  // namespace testsupport
