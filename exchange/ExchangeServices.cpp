#include "exchange/ExchangeServices.h"

namespace {

class SilentExchange : public ExchangeServices {
public:
    void Import_KartexDatei() override {}
    void Export_KartexDatei() override {}
    void Import_Bereich() override {}
    void Export_Bereich() override {}
    void Import_FremdDatenbank() override {}
};

SilentExchange g_silent;
ExchangeServices *g_exchange = nullptr;
ExchangeState g_state;

}  // namespace

void ExchangeState::reset(const QDate &today) {
    *this = ExchangeState();
    dExportEnd = today;
    dExportStart = QDate(today.year(), today.month(), 1);
}

ExchangeState &exchangeState() {
    return g_state;
}

QString &sExportPath = g_state.sExportPath;
QString &sImportPath = g_state.sImportPath;
QDate &dExportStart = g_state.dExportStart;
QDate &dExportEnd = g_state.dExportEnd;
bool &bExportOnlyNewValues = g_state.bExportOnlyNewValues;
bool &bExportMeasurements = g_state.bExportMeasurements;
bool &bExportVLValues = g_state.bExportVLValues;

ExchangeServices &exchange() {
    return g_exchange ? *g_exchange : g_silent;
}

void setExchange(ExchangeServices *e) {
    g_exchange = e;
}
