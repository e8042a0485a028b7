// Long work on a thread of its own: the window thread's timers run while it
// waits, what the work hands over runs there in order, the progress
// window's cancel wish reaches only work that asks for it, and the result
// comes back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/Hintergrund.h"
#include "platform/Progress.h"

namespace {

// A progress display whose cancel wish the test sets.
class Abbruchwunsch : public platform::Progress {
public:
    Abbruchwunsch() { platform::setProgress(this); }
    ~Abbruchwunsch() override { platform::setProgress(nullptr); }
    bool cancel = false;
    void setText(const QString &) override {}
    QString text() const override { return {}; }
    void setRange(int, int) override {}
    void setValue(int) override {}
    int value() const override { return 0; }
    int maximum() const override { return 0; }
    void setBarVisible(bool) override {}
    void setCaption(const QString &) override {}
    QString caption() const override { return {}; }
    void show() override {}
    void hide() override {}
    bool isVisible() const override { return false; }
    void raise() override {}
    void repaint() override {}
    bool cancelRequested() const override { return cancel; }
    void clearCancel() override { cancel = false; }
};

}  // namespace

TEST(Hintergrund, TimersRunAndHandedStepsRunInOrderOnTheWindowThread) {
    Abbruchwunsch fortschritt;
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
    // The work took 200 ms; the timer came through while it ran.
    EXPECT_GE(ticks, 3);
}

TEST(Hintergrund, TheCancelWishReachesOnlyWorkThatAsksForIt) {
    Abbruchwunsch fortschritt;
    fortschritt.cancel = true;
    const auto arbeit = [](platform::Arbeitsstand &s) {
        // Waits up to a second for the wish.
        for (int i = 0; i < 100 && !s.abgebrochen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return s.abgebrochen();
    };
    EXPECT_TRUE(platform::imHintergrund(arbeit, true));
    EXPECT_FALSE(platform::imHintergrund(arbeit, false));
}
