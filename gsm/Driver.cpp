/*
 * Creates the one driver on first use; reset() closes the port first, then renews the run state,
 * keeping settings and hooks.
 */
#include "gsm/Driver.h"

namespace gsm {

Driver::Driver() = default;
Driver::~Driver() = default;

void Driver::reset() {
    RS232_Close();
    Gsm = GsmDriverState();
    Rs232 = Rs232State();
    DataCall = DataCallState();
    bUploadRunning = false;
    Queues = GsmQueueState();
    SimSlots = SimBook();
    Firmware_ClearImage();
}

Driver &driver() {
    static Driver d;
    return d;
}

}  // namespace gsm
