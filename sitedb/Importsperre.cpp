/*
 * Counts the living lock objects, so overlapping ones hold until the last ends.
 */
#include "sitedb/Importsperre.h"

namespace {

int g_sperren = 0;

}  // namespace

Importsperre::Importsperre() {
    ++g_sperren;
}

Importsperre::~Importsperre() {
    --g_sperren;
}

bool Importsperre::aktiv() {
    return g_sperren > 0;
}
