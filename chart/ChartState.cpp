/*
 * Holds the one ChartState that all callers of chartState() share.
 */
#include "chart/ChartState.h"

namespace {

ChartState g_state;

}  // namespace

ChartState &chartState() {
    return g_state;
}
