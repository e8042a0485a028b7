#pragma once
// Reading the sensor's stored programming row, and the firmware from which
// the dialog offers what. Software texts compare by character code
// ("990629:010608": CPU and firmware date; an empty text is the smallest).
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <optional>

#include "platform/Vb.h"
#include "sitedb/Utils.h"

namespace pgmfelder {

inline const QString kAbDualix = QStringLiteral("990629:010608");
inline const QString kAbNachtabschaltung = QStringLiteral("990629:070928");
inline const QString kNachSMSSpare = QStringLiteral("990629:080927");

// A stored field as text; Null reads as empty.
inline QString text(const QSqlRecord &r, const char *spalte) {
    return NullToStr(r.value(QLatin1String(spalte))).toString();
}

// A stored field read as a whole number (Null and text that is none read 0;
// anything beyond the range of a number of the table reads as its bound).
inline int zahl(const QSqlRecord &r, const char *spalte) {
    return int(qBound(-2147483647.0, vb::Fix(vb::Val(text(r, spalte))), 2147483647.0));
}

// A stored Yes/No field; Null reads as nothing.
inline std::optional<bool> flag(const QSqlRecord &r, const char *spalte) {
    const QVariant v = r.value(QLatin1String(spalte));
    if (v.isNull())
        return std::nullopt;
    return v.toInt() != 0;
}

}  // namespace pgmfelder
