#pragma once
// The work of one tick of the main timer that concerns the modem, the
// received messages and the refresh after new data, without any window: the
// main window calls tick() from its QTimer (and adds its status bar and send
// progress around it); tests call it directly.
//
// Per tick, in this order:
//   1. modem step: first the send queue's file written again where a write
//      failed (GSM_SaveSendQueue, modem or not); then, while the modem is
//      switched on, the interval is set to
//      280 ms during a data call and to 1100 ms otherwise, then the driver
//      runs one step (GSM_Poll), which may set a longer interval for the next
//      tick; while the modem is off the interval is 1100 ms;
//   2. one received message: when the receive queue holds a record, exactly
//      one is handled by Empfange_Naechste: cut before its second comma
//      (sender and user data as hex remain) and given to Dekodiere_SDU in one
//      transaction with its receipt, or only removed when its message has a
//      receipt already; the next tick follows after 140 ms. Before it the
//      outbox is looked at (Weiterleitungen_Nachsehen): the first step with
//      a database open moves forwards left in it by an earlier run, or in a
//      database opened since, into the send queue;
//   3. a failed send (driver send state 3) shows message 11 without waiting
//      for the user and clears the driver's send error;
//   4. refresh after new data: when bNeueDaten is set, the modem has been idle
//      for at least 9 ticks (with the modem off: the receive step found
//      nothing since its last record) and the table lets its rows go (no cell
//      being edited, no message box open, a pending row written), the table's
//      data source is refreshed, the sensor tree is reported for the window
//      to fill again (bSensorbaumNeu), bNeueDaten is cleared and, for the profile ZEB, the LKS analysis and reaction run
//      (which may queue switching SMS).
// The timer interval goes to the main window through MainServices.
//
// While an import holds its transaction (Importsperre), steps 2 and 4 do
// nothing: received messages stay queued. While dbMain is lent to the thread
// of a commit (DB_MainVerliehen), no step runs: the driver is not stepped
// either, as its receipt check reads dbMain; a message on the SIM stays
// there and a queued SMS waits until the next tick after the commit.
//
// While a MainLoop exists, the forward's road claims outbox rows only while
// the modem runs (switched on and answering, Weiterleitungsweg.h); a
// recording that a data call wrote into "Download"
// is handed to the recording decoder (Dekodiere_Registrierung), and the
// driver asks the receipts (Nachricht_Gespeichert) before it queues a message
// from the modem. A recording that ends while an import runs is decoded by
// the first receive step after it.
#include <QString>
#include <QStringList>

#include <functional>

class MainLoop {
public:
    static constexpr int kIntervalNormal = 1100;
    static constexpr int kIntervalDataCall = 280;
    static constexpr int kIntervalAfterMessage = 140;
    // Idle ticks of the driver after which new data is shown.
    static constexpr int kIdleTicksBeforeRefresh = 9;

    MainLoop();
    ~MainLoop();
    MainLoop(const MainLoop &) = delete;
    MainLoop &operator=(const MainLoop &) = delete;

    // The modem switch: while off, the driver is not ticked.
    void setModemActive(bool on) { m_modemActive = on; }
    bool modemActive() const { return m_modemActive; }

    // What the modem step runs as the driver's step; GSM_Poll unless replaced
    // (tests put the driver's state in place instead). Empty: GSM_Poll again.
    void setDriverStep(std::function<void()> step) { m_driverStep = std::move(step); }

    // All steps of a tick, in order.
    void tick();

    // The steps on their own, for a caller that runs its own work between
    // them. Each does what its number above says.
    void modemStep();
    // True when a message was handed to the decoder and stored.
    bool receiveStep();
    // True when a failed send was reported.
    bool sendErrorStep();
    // True when the views were refreshed.
    bool refreshStep();

    // Messages decoded since the last refresh (the status bar's counter).
    int smsCount() const { return m_smsCount; }
    void resetSmsCount() { m_smsCount = 0; }

    // The part of a receive record the decoder gets: everything before its
    // second comma (the whole record when it has fewer than two).
    static QString decoderText(const QString &record);

private:
    void setInterval(int ms);

    std::function<void()> m_driverStep;
    QStringList m_pendingRecordings;
    bool m_modemActive = false;
    int m_smsCount = 0;
    // Receive steps in a row that found no record.
    int m_quietTicks = 1;
};
