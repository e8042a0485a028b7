/*
 * Holds the one program-wide set of exchange settings and resets it to its start values.
 */
#include "exchange/ExchangeState.h"

namespace {

ExchangeState g_state;

}  // namespace

void ExchangeState::reset(const QDate &today) {
    *this = ExchangeState();
    bereichsexport.bis = today;
    bereichsexport.von = QDate(today.year(), today.month(), 1);
}

ExchangeState &exchangeState() {
    return g_state;
}
