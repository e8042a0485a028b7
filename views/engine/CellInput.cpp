/*
 * Reads typed cell text as a double by a pattern check and then the conversion; the unit variant
 * scales what stands before the letter.
 */
#include "views/engine/CellInput.h"

#include <QRegularExpression>

namespace views {

std::optional<double> zellZahl(const QString &text) {
    static const QRegularExpression zahl(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty() || !zahl.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<double> zellZahlMitEinheit(const QString &text, QChar einheit) {
    const int i = text.indexOf(einheit, 0, Qt::CaseInsensitive);
    if (i < 0)
        return zellZahl(text);
    const std::optional<double> d = zellZahl(text.left(i));
    if (!d)
        return std::nullopt;
    return *d * 1000.0;
}

}  // namespace views
