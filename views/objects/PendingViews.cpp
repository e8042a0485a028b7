// The area tree's views not built yet: each answers with the engine's
// stand-in. A view's own source file replaces its line here.
#include "views/objects/AreaBuilders.h"

namespace views {

ViewDef AreaBuilders::Grid_ShowKorrekturwerte(qint32 id) {
    return AreaViewBuilders::Grid_ShowKorrekturwerte(id);
}
ViewDef AreaBuilders::Grid_ShowProgrammierung(qint32 id) {
    return AreaViewBuilders::Grid_ShowProgrammierung(id);
}

}  // namespace views
