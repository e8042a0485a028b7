/*
 * Routes exchange calls to the installed implementation; until setExchange() provides one,
 * SilentExchange takes them and does nothing.
 */
#include "exchange/ExchangeServices.h"

#include "platform/Installed.h"

namespace {

class SilentExchange : public ExchangeServices {
public:
    void Import_KartexDatei(const Selection &) override {}
    bool Export_KartexDatei(const Selection &) override { return false; }
    void Import_Bereich(qint32, const QString &) override {}
    void Export_Bereich(qint32, const QString &) override {}
    void Import_FremdDatenbank(qint32) override {}
};

platform::Installed<ExchangeServices, SilentExchange> g_exchange;
ExchangeState g_state;

}  // namespace

void ExchangeState::reset(const QDate &today) {
    *this = ExchangeState();
    // Must follow the assignment above, which overwrites every field; with 17 May as today the
    // range is 1 May to 17 May.
    dExportEnd = today;
    dExportStart = QDate(today.year(), today.month(), 1);
}

ExchangeState &exchangeState() {
    return g_state;
}

ExchangeServices &exchange() {
    return g_exchange.get();
}

void setExchange(ExchangeServices *e) {
    g_exchange.install(e);
}
