/*
 * Writes the modem type into the driver's settings and defines the log category.
 */
#include "gsm/GsmState.h"

#include "gsm/Driver.h"
#include "gsm/GsmLog.h"

void GSM_SetModemTyp(qint32 typ) {
    gsm::driver().GsmConfig.lModemTyp = typ;
}

Q_LOGGING_CATEGORY(lcGsm, "corvane.gsm")
