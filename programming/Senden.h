#pragma once
// Sending a composed programming: its records go into the modem's send
// queue all together or not at all, and the programming is recorded as the
// sensor's VL_PGM row. Queue and database agree: the row is written inside a
// transaction, the records are queued, and only then is the transaction
// committed; a refusal of the queue rolls the row back, a failed commit takes
// the records out of the queue again.
#include <QDate>
#include <QString>
#include <QStringList>

#include "programming/Sendung.h"

namespace programmierung {

// Queues every record of `saetze` in order, or none: false when the queue
// has no room for all of them or refuses one (the records of this call
// already queued are taken out again). The number of slots taken is added
// to `*belegt`.
bool Einreihen(const QStringList &saetze, int *belegt = nullptr);

// Replaces the sensor's VL_PGM row (the first one when it has several) by
// the row of `z`, dated `heute` at 01:01:00 with the fetch flag, else at
// midnight, and sets Sensoren.DX (and VD = 0 with the add-on) when the
// sensor's row exists. No transaction of its own; false at the first failing
// statement. `*sensorDa` tells whether the sensor's row exists.
bool Save_Programmierung(qint32 sensorId, const PgmZeile &z, const QDate &heute,
                         bool *sensorDa = nullptr);

enum class SendeErgebnis {
    Gesendet,      // queued and recorded
    NichtGesendet  // nothing queued, nothing recorded; `meldung` says why
};

// Queues the programming `s` for the sensor (Sensoren.ID, serial), records
// it (not in the settings-report mode) and keeps the per-serial add-on
// caches in step.
SendeErgebnis Sende(const Sendung &s, qint32 sensorId, qint32 serial, const QDate &heute,
                    QString *meldung);

}  // namespace programmierung
