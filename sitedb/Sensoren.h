#pragma once
// The sensor registry (table Sensoren): a sensor's serial number, as it comes
// in every message block, turned into its row ID (created when missing), the
// stored phone kept current, the firmware text, the list of serials, and two
// per-serial caches telling without a query whether a sensor has the Dualix
// add-on and whether it is doubled.
//
// Everything runs on dbMain. Serial numbers and row IDs are 32-bit.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <unordered_set>
#include <vector>

// A per-serial flag cache that answers for every serial a sensor row can
// hold. The serials 0 to 999999 (the six digits a sensor sends) are held one
// bit each, so that a lookup is one array access; a serial outside them (one
// typed into the table or brought by an area import) is kept in a set beside.
class SensorFlagCache {
public:
    static constexpr qint32 kBits = 1000000;

    // The flag of `serial`: bSensorDualix(serial).
    bool operator()(qint32 serial) const {
        if (serial >= 0 && serial < kBits)
            return (m_bits[size_t(serial) >> 6] >> (serial & 63)) & 1u;
        return !m_weitere.empty() && m_weitere.count(serial) != 0;
    }
    // The same as the stored 16-bit flag (-1 or 0).
    qint16 wert(qint32 serial) const { return (*this)(serial) ? qint16(-1) : qint16(0); }

    void set(qint32 serial, bool flag);
    void leeren();

private:
    std::vector<quint64> m_bits = std::vector<quint64>((kBits + 63) / 64);
    std::unordered_set<qint32> m_weitere;
};

// The two per-serial caches of the registry, kept for the whole run. The
// table is the lasting copy; every writer of Sensoren.DX or Sensoren.VD sets
// the matching entry in the same step.
struct SensorKanalFlags {
    // The sensor with this serial has the Dualix add-on (Sensoren.DX).
    SensorFlagCache bSensorDualix;
    // The sensor with this serial is doubled (Sensoren.VD). A sensor whose
    // row has both DX and VD set is held as add-on only.
    SensorFlagCache bSensorVD;

    // Every entry of both caches back to "not flagged".
    void leeren() {
        bSensorDualix.leeren();
        bSensorVD.leeren();
    }
};

// The program's caches.
SensorKanalFlags &sensorKanalFlags();

// A sensor of the registry: Sensoren.ID (0 = none) and its phone as stored
// after the lookup.
struct SensorEintrag {
    qint32 id = 0;
    QString telefon;
};

// The text a sensor is listed under in the tree and the sensor lists: a
// serial of fewer than five digits as a blank and four digits with leading
// zeros (" 0042", " 1234"), a longer one whole ("19999", "103508"). The
// texts stand in serial order when numbers compare by value
// (Nummernvergleich).
QString Sensor_Text(const QString &serial);

// Finds the sensor with `serial`, inserting a row (Serial, Telefon = `telefon`)
// when there is none; a new sensor makes the main window refresh the sensor
// nodes of its tree. When `telefon` is not empty and reads as another number
// than the stored phone (both read by the leading-number rule, so
// "+49 171 1234567" and "0049 1711234567" are the same), the stored phone
// becomes `telefon` and the change is written to the message log
// "GSM_Msg.Log" in the program folder with the old and the new number.
// Returns the sensor with the phone it now has; ID 0 when no row exists and
// none could be made. `ok` (optional) is false when a database statement
// failed. The selection is not touched.
SensorEintrag Get_SensorEintrag(qint32 serial, const QString &telefon, bool *ok = nullptr);
// The same, the ID only.
qint32 Get_SensorID(qint32 serial, const QString &telefon, bool *ok = nullptr);

// Sensoren.Software of the sensor with `serial`; an empty text when there is
// no such sensor or the field is empty. `ok` as above.
QString Get_SensorSoftware(qint32 serial, bool *ok = nullptr);

// Every serial in ascending order as a text of at least four digits
// ("0007", "12345"). The lists of the dialogs show them (Fill_SensorSerials
// in dialogs/Listen.h).
QStringList SensorSerials();

// Reloads both caches of sensorKanalFlags() from Sensoren on dbMain (all
// false first); false when the sensors cannot be read whole.
bool Lade_SensorKanalFlags();
// Reads both caches from Sensoren on `db` into `flags` (all false first);
// false (logged and kept as a failed statement is) when the sensors cannot
// be read whole: the caches then hold only the sensors read. Oeffne_Datenbank
// reads them after the upgrades, on the file it opens.
bool Lies_SensorKanalFlags(QSqlDatabase db, SensorKanalFlags &flags);

// Sets the add-on flag of the sensor with `serial` to `dualix` in the table
// and in the caches; setting it also clears the doubled flag (VD). Returns
// true when the cache already held the value or the sensor exists, false when
// no sensor has this serial. The database is only touched when the cached
// flag differs from `dualix`. `ok` as above.
bool Update_SensorDualix(qint32 serial, bool dualix, bool *ok = nullptr);
