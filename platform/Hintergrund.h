#pragma once
// Long work on a thread of its own while the window stays alive. The window
// thread waits for the work in an event loop of its own: it paints, its
// timers run (the modem is served) and window-system events such as the
// closing of the progress window come through as they arrive; the user's
// clicks and keys wait until the work is done, so nothing the user starts
// runs between the work's steps. What the work shows (progress texts and
// bar, the busy cursor) it hands to the window thread, which carries it out
// in the order given.
//
//   const bool ok = platform::imHintergrund([&](platform::Arbeitsstand &s) {
//       s.imFenster([] { platform::progress().setText("..."); });
//       return arbeite(s);
//   });
//
// The work must not touch window objects or the window thread's database
// connection; it opens its own (a connection lent to it for the time of the
// work aside: sitedb's DbLeihe, for a commit).
#include <functional>
#include <mutex>
#include <vector>

class QObject;

namespace platform {

class Arbeitsstand {
public:
    // Runs `schritt` on the window thread, after the steps handed over
    // before it.
    void imFenster(std::function<void()> schritt);

    // The window thread's side: runs the steps handed over so far.
    void ausfuehren();

private:
    friend bool imHintergrund(const std::function<bool(Arbeitsstand &)> &arbeit);

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_schritte;
    // Woken on the window thread when steps are waiting; none without an
    // application.
    QObject *m_wecker = nullptr;
};

// Without an application: how often the waiting thread runs the steps
// handed over.
inline constexpr int kTaktMs = 10;

// Runs `arbeit` on a thread of its own and returns its result once it is
// done; the window thread lets its events run meanwhile as said above.
bool imHintergrund(const std::function<bool(Arbeitsstand &)> &arbeit);

// The largest page cache long work sets on its own connection, in KB.
inline constexpr int kGroessterSeitenCacheKb = 256 * 1024;

// Keeps the memory long work lets go with the program for the next long
// work, up to the largest page cache above and the rows it read. Otherwise the C library hands it back to the system at once
// when the work's connection closes, and the next run takes the time to get
// it again page by page (about a fifth of a duplicate removal). Called once
// at the program's start.
void behalteFreienSpeicher();

}  // namespace platform
