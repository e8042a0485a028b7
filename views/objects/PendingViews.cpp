// The area tree's views not built yet: each answers with the engine's
// stand-in. A view's own source file replaces its line here.
#include "views/objects/AreaBuilders.h"

namespace views {

ViewDef AreaBuilders::Grid_ShowMesswerte(qint32 id) {
    return AreaViewBuilders::Grid_ShowMesswerte(id);
}
ViewDef AreaBuilders::Grid_ShowMPHistorie(qint32 id) {
    return AreaViewBuilders::Grid_ShowMPHistorie(id);
}
ViewDef AreaBuilders::Grid_ShowWatchdogs(qint32 id) {
    return AreaViewBuilders::Grid_ShowWatchdogs(id);
}
SqlDef AreaBuilders::Grid_LoadMessreihe(qint32 id) {
    return AreaViewBuilders::Grid_LoadMessreihe(id);
}

}  // namespace views
