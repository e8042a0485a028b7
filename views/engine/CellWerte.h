#pragma once
// Reading cell values the way the per-cell rules read them: a missing value
// is the empty text, a number is the number the text begins with, a whole
// number is rounded half to even, a flag is true when not 0.
#include <QString>
#include <QVariant>

#include "platform/Vb.h"

namespace views::zelle {

inline QString text(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return v.toString();
}

inline bool leer(const QVariant &v) {
    return text(v).isEmpty();
}

inline double zahl(const QVariant &v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return v.toDouble();
    return vb::Val(text(v));
}

inline qint32 ganz(const QVariant &v) {
    return vb::CLng(zahl(v));
}

// A text that reads wholly as a number (blanks around it allowed).
inline bool istZahl(const QVariant &v) {
    bool ok = false;
    text(v).trimmed().toDouble(&ok);
    return ok;
}

inline bool wahr(const QVariant &v) {
    const QString t = text(v).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return vb::Val(t) != 0;
}

}  // namespace views::zelle
