/*
 * Splits the exchange file into records with one line of read-ahead at most: naechster() takes the
 * marker, datenzeile() its data line, and both draw on zeile(), which hands out a line put back in
 * m_vorrat before it reads on.
 */
#include "exchange/Bereichsleser.h"

namespace exchange {

bool Bereichsleser::zeile(QString *z) {
    if (m_vorrat) {
        *z = *m_vorrat;
        m_vorrat.reset();
        return true;
    }
    return m_zeilen.naechste(z);
}

std::optional<QString> Bereichsleser::datenzeile() {
    QString z;
    if (!zeile(&z))
        return std::nullopt;
    if (Lies_Satzart(z) != Satzart::Keine) {
        m_vorrat = z;
        return std::nullopt;
    }
    return z;
}

bool Bereichsleser::naechster(Bereichssatz *satz) {
    *satz = Bereichssatz();
    QString z;
    if (!zeile(&z))
        return false;
    satz->art = Lies_Satzart(z);
    if (satz->art == Satzart::Keine) {
        satz->daten = z;
        return true;
    }
    satz->daten = datenzeile();
    if (satz->art != Satzart::Reihenwert || !satz->daten)
        return true;
    QString marke;
    if (!zeile(&marke))
        return true;
    if (Lies_Satzart(marke) != Satzart::ReihenQm) {
        // m_vorrat is free here: datenzeile() fills it only when it returns nothing.
        m_vorrat = marke;
        return true;
    }
    // The QM line is free text: it is taken whatever it holds.
    QString qm;
    if (zeile(&qm))
        satz->qmInfo = qm;
    return true;
}

}  // namespace exchange
