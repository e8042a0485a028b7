/*
 * Holds the single set of print options that callers share.
 */
#include "printing/PrintState.h"

namespace {

PrintState g_state;

}  // namespace

PrintState &printState() {
    return g_state;
}
