#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSignalSpy>

#include "dialogs/Watch.h"
#include "gsm/Driver.h"
#include "gsm/RS232.h"
#include "gsm/tests/GsmTestSupport.h"

namespace {

QString filler(int n, QChar c = QLatin1Char('x')) {
    return QString(n, c);
}

TEST(Watch, TrimsToTheNewestTextOnceTheBoxHoldsMoreThan20000Characters) {
    struct Case {
        std::vector<int> chunks;  // sizes of the received chunks, in order
        int expectedSize;
    };
    const std::vector<Case> cases = {
        {{20000}, 20000},  // exactly 20000: nothing is cut
        {{20001}, 15000},  // one more: cut back to 15000
        {{25000}, 15000},  // the monitor's own example
        {{10000, 10000}, 20000},   {{10000, 10000, 1}, 15000},
        {{19999, 2, 4999}, 19999},  // cut at 20001, then grows again
    };
    for (const auto &c : cases) {
        Watch w;
        w.show();
        QString all;
        int n = 0;
        for (int size : c.chunks) {
            QString chunk;
            for (int i = 0; i < size; ++i, ++n)
                chunk += QChar(QLatin1Char('a' + n % 26));
            all += chunk;
            w.appendTraffic(chunk);
        }
        EXPECT_EQ(w.text().size(), c.expectedSize);
        // What is left is always the end of what came in.
        EXPECT_TRUE(all.endsWith(w.text()));
        EXPECT_EQ(w.In_Watch()->toPlainText(), w.text());
        EXPECT_EQ(w.In_Watch()->textCursor().position(), w.In_Watch()->toPlainText().size());
    }
}

TEST(Watch, NeverShowsTheSimPin) {
    struct Case {
        QString pin;
        QStringList chunks;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"4711", {"AT+CPIN=\"4711\"\r\r\nOK\r\n"}, "AT+CPIN=\"****\"\r\r\nOK\r\n"},
        // The PIN command arrives cut into pieces.
        {"4711", {"AT+CP", "IN=\"47", "11\"\r\r\nOK\r\n"}, "AT+CPIN=\"****\"\r\r\nOK\r\n"},
        {"4711", {"AT+CPIN=\"4", "7", "1", "1\"\r"}, "AT+CPIN=\"****\"\r"},
        // Masked also when the driver's PIN was never handed over.
        {"", {"at+cpin = 9876\r\n"}, "at+cpin = ****\r\n"},
        // The quoted PIN on its own.
        {"4711", {"\"4711\"\r\n"}, "\"****\"\r\n"},
        // Traffic without the PIN stays as it is, even when its digits appear in data.
        {"0000",
         {"+CPIN: READY\r\n", "+CMGL: 1,0,,24\r\n0791947106004034040000\r\n"},
         "+CPIN: READY\r\n+CMGL: 1,0,,24\r\n0791947106004034040000\r\n"},
    };
    for (const auto &c : cases) {
        Watch w;
        w.setSimPin(c.pin);
        w.show();
        for (const auto &chunk : c.chunks) {
            w.appendTraffic(chunk);
            if (!c.pin.isEmpty() && c.shown.contains(QStringLiteral("****"))) {
                EXPECT_FALSE(w.In_Watch()->toPlainText().contains(c.pin)) << qPrintable(chunk);
            }
        }
        EXPECT_EQ(w.text(), c.shown) << qPrintable(c.chunks.join("|"));
    }
}

TEST(Watch, PinCommandNearTheCutIsStillMasked) {
    Watch w;
    w.setSimPin("1234");
    w.show();
    w.appendTraffic(filler(19990));
    w.appendTraffic("AT+CPIN=\"1234\"\r");
    EXPECT_EQ(w.text().size(), 15000);
    EXPECT_TRUE(w.text().endsWith("AT+CPIN=\"****\"\r"));
}

TEST(Watch, TrafficIsShownOnlyWhileTheWindowIsVisible) {
    QString buffer;
    Watch w;
    w.setSource([&buffer] {
        QString taken = buffer;
        buffer.clear();
        return taken;
    });

    buffer = "OK\r\n";
    w.pullTraffic();  // not visible: taken and dropped
    EXPECT_TRUE(buffer.isEmpty());
    w.Form_Topmost();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.text().isEmpty());

    buffer = "RING\r\n";
    w.pullTraffic();
    EXPECT_EQ(w.text(), QStringLiteral("RING\r\n"));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(Watch, HidingKeepsTheTextClosingEmptiesIt) {
    Watch w;
    QSignalSpy closedSpy(&w, &Watch::closed);
    w.Form_Topmost();
    w.appendTraffic("ATE1\r\r\nOK\r\n");

    w.hide();
    EXPECT_EQ(closedSpy.count(), 0);
    w.Form_Topmost();
    EXPECT_EQ(w.In_Watch()->toPlainText(), QStringLiteral("ATE1\n\nOK\n"));

    w.close();
    EXPECT_EQ(closedSpy.count(), 1);
    w.Form_Topmost();
    EXPECT_TRUE(w.text().isEmpty());
    EXPECT_TRUE(w.In_Watch()->toPlainText().isEmpty());
}

TEST(Watch, IsATopmostToolWindowKeepingItsPlace) {
    Watch w;
    w.move(40, 50);
    w.Form_Topmost();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Modem Überwachung"));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.windowType(), Qt::Tool);
    EXPECT_EQ(w.pos(), QPoint(40, 50));
    const QSize size = w.size();
    w.Form_Topmost();
    EXPECT_EQ(w.size(), size);
}

// The main window's handler hands the waiting traffic to the monitor, which
// shows it only while it is visible; traffic that arrives while it is closed
// is not shown later.
TEST(MSComm1OnComm, TrafficGoesToTheMonitorOnlyWhileItIsVisible) {
    gsmtest::CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    Watch watch;
    watch.setSource(GSM_TakeWatchBuffer);
    GSM_SetWatchHook([&watch]() { watch.pullTraffic(); });
    QObject::connect(&link, &SerialLink::commEvent, [](int e) { MSComm1_OnComm(e); });

    link.receive("while closed\r\n");
    EXPECT_TRUE(gsm::driver().Rs232.sWatchBuffer.isEmpty());
    watch.show();
    link.receive("OK\r\n");
    EXPECT_EQ(watch.text(), QStringLiteral("OK\r\n"));
    EXPECT_TRUE(gsm::driver().Rs232.sWatchBuffer.isEmpty());
    EXPECT_EQ(gsm::driver().Gsm.sRxText, QStringLiteral("while closed\r\nOK\r\n"));
}

}  // namespace
