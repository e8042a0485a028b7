// Long work on a thread of its own: the window thread's timers run while it
// waits, what the work hands over runs there in order, and the result comes
// back.
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/Hintergrund.h"

TEST(Hintergrund, TimersRunAndHandedStepsRunInOrderOnTheWindowThread) {
    int ticks = 0;
    QTimer takt;
    takt.setInterval(5);
    QObject::connect(&takt, &QTimer::timeout, [&] { ++ticks; });
    takt.start();
    QThread *fenster = QThread::currentThread();
    std::vector<int> schritte;
    bool aufDemFenster = true;
    QThread *arbeiter = nullptr;
    const bool ergebnis = platform::imHintergrund([&](platform::Arbeitsstand &s) {
        arbeiter = QThread::currentThread();
        for (int i = 0; i < 5; ++i) {
            s.imFenster([&, i] {
                aufDemFenster = aufDemFenster && QThread::currentThread() == fenster;
                schritte.push_back(i);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return true;
    });
    EXPECT_TRUE(ergebnis);
    EXPECT_NE(arbeiter, fenster);
    EXPECT_EQ(schritte, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(aufDemFenster);
    // The work took 200 ms at least; the timer came through while it ran.
    EXPECT_GE(ticks, 3);
}
