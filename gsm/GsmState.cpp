#include "gsm/GsmState.h"

qint16 ModemState = 0;
qint32 lModemTyp = 1;
qint32 iPendingCmd = 0;
qint16 RegState = 0;
qint16 SendState = 0;
qint16 iIdleTicks = 0;
qint16 iCmgdIndex = 0;
bool bGetNewSMS = false;
bool bCmgrFallback = false;
QString sRxText;
QString sWatchBuffer;

void GSM_SetModemTyp(qint32 typ) {
    lModemTyp = typ;
}
