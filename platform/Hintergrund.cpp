#include "platform/Hintergrund.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>

#include "platform/Waiter.h"

namespace platform {

void Arbeitsstand::imFenster(std::function<void()> schritt) {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    m_schritte.push_back(std::move(schritt));
}

void Arbeitsstand::ausfuehren() {
    std::vector<std::function<void()>> schritte;
    {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        schritte.swap(m_schritte);
    }
    for (const auto &s : schritte)
        s();
}

bool imHintergrund(const std::function<bool(Arbeitsstand &)> &arbeit) {
    Arbeitsstand stand;
    std::mutex mutex;
    std::condition_variable fertigMeldung;
    bool fertig = false;
    bool ergebnis = false;
    std::thread faden([&] {
        const bool e = arbeit(stand);
        const std::lock_guard<std::mutex> sperre(mutex);
        ergebnis = e;
        fertig = true;
        fertigMeldung.notify_all();
    });
    for (;;) {
        stand.ausfuehren();
        pumpEventsWithoutInput();
        std::unique_lock<std::mutex> sperre(mutex);
        if (fertigMeldung.wait_for(sperre, std::chrono::milliseconds(kTaktMs),
                                   [&] { return fertig; }))
            break;
    }
    faden.join();
    stand.ausfuehren();
    return ergebnis;
}

}  // namespace platform
