#pragma once
// A loaded main window whose timer the test ticks itself, with the modem
// driver put back to its start before and after.
#include <QSize>
#include <QStringList>

#include "WindowFixture.h"
#include "decoding/MainLoop.h"
#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmState.h"
#include "gsm/RS232.h"
#include "gsm/SmsQueue.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Settings.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ViewFlags.h"
#include "testsupport/FakeProgress.h"

inline void resetModem() {
    GSM_SetInputHandler({});
    gsm::driver().reset();
    GSM_SetSerialLink(nullptr);
    viewFlags().bModemAktiv = false;
    mainwindow::iniSettings().bStartModem = false;
}

// Starts `w` from the fixture's program folder as the program starts, on a
// 1024x768 screen; whether the start went through.
inline bool startIn(mainwindow::MainWindow &w, WindowFixture &f, const QStringList &args = {}) {
    w.setPrintPreview(&f.print);
    w.setScreenInfo({QSize(1024, 768), 24});
    mainwindow::StartOptions o;
    o.programFolder = f.folder();
    o.exeName = QStringLiteral("corvane");
    o.arguments = args;
    return w.Form_Load(o);
}

// A loaded window whose timer the test ticks itself; the driver's step puts
// nothing in place unless a test says so.
struct TickWindow {
    WindowFixture f;
    testsupport::FakeProgress progress;
    mainwindow::MainWindow w;
    bool loaded = false;

    explicit TickWindow(const QStringList &args = {}, bool startModem = false) {
        resetModem();
        loaded = startIn(w, f, args);
        w.Timer1().stop();
        w.mainLoop().setDriverStep([] {});
        mainwindow::iniSettings().bStartModem = startModem;
    }
    ~TickWindow() {
        w.Form_Unload();
        resetModem();
    }
    // The first tick and the modem switched on, ready and registered.
    void startReady(int signal = 10) {
        w.Timer1_Timer();
        viewFlags().bModemAktiv = true;
        GsmDriverState &Gsm = gsm::driver().Gsm;
        Gsm.ModemState = GSM_MODEM_READY;
        Gsm.RegState = GSM_REG_HOME;
        Gsm.iSignal = qint16(signal);
    }
    QString panel(const char *key) const { return w.statusPanels().text(key); }
    QString icon(const char *key) const { return w.statusPanels().iconKey(key); }
};
