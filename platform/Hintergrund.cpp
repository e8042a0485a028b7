#include "platform/Hintergrund.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>

namespace platform {

void Arbeitsstand::imFenster(std::function<void()> schritt) {
    bool wecken = false;
    {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        wecken = m_schritte.empty() && m_wecker;
        m_schritte.push_back(std::move(schritt));
    }
    // One wake-up for all steps handed over until the window thread takes
    // them: a burst of steps costs the window thread one event, not one each.
    if (wecken)
        QMetaObject::invokeMethod(m_wecker, [this] { ausfuehren(); }, Qt::QueuedConnection);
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

namespace {

// Without an application, or off its thread, there are no window events to
// run: the calling thread only waits, running the handed steps every kTaktMs.
bool ohneFenster(const std::function<bool(Arbeitsstand &)> &arbeit, Arbeitsstand &stand) {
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
        std::unique_lock<std::mutex> sperre(mutex);
        if (fertigMeldung.wait_for(sperre, std::chrono::milliseconds(kTaktMs),
                                   [&] { return fertig; }))
            break;
    }
    faden.join();
    stand.ausfuehren();
    return ergebnis;
}

}  // namespace

bool imHintergrund(const std::function<bool(Arbeitsstand &)> &arbeit) {
    Arbeitsstand stand;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return ohneFenster(arbeit, stand);
    // The window thread waits in an event loop of its own: it wakes for its
    // events, the steps handed over and the end of the work, and otherwise
    // sleeps, taking no time from the work.
    QEventLoop schleife;
    QObject wecker;
    {
        const std::lock_guard<std::mutex> sperre(stand.m_mutex);
        stand.m_wecker = &wecker;
    }
    bool ergebnis = false;
    std::thread faden([&] {
        ergebnis = arbeit(stand);
        QMetaObject::invokeMethod(&wecker, [&schleife] { schleife.quit(); },
                                  Qt::QueuedConnection);
    });
    schleife.exec(QEventLoop::ExcludeUserInputEvents);
    faden.join();
    stand.ausfuehren();
    return ergebnis;
}

void behalteFreienSpeicher() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB from the heap (the limit glibc itself moves up to
    // as large blocks are freed), and the free memory at the heap's top
    // given back only once more than the largest page cache of long work
    // lies there.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, kGroessterSeitenCacheKb * 1024);
#endif
}

}  // namespace platform
