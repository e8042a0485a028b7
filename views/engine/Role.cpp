/*
 * Turns a role into its GridCol_ name by indexing a table built from the enum's own list; values
 * outside it give a null string.
 */
#include "views/engine/Role.h"

namespace views {

QString roleName(Role r) {
    static const char *const names[] = {
#define CORVANE_ROLE_NAME(n) "GridCol_" #n,
        CORVANE_VIEW_ROLES(CORVANE_ROLE_NAME)
#undef CORVANE_ROLE_NAME
    };
    const int i = static_cast<int>(r);
    if (i < 0 || i >= kRoleCount)
        return QString();
    return QLatin1String(names[i]);
}

}  // namespace views
