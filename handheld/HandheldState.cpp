/*
 * Keeps the single handheld state; callers change it through the returned reference.
 */
#include "handheld/HandheldState.h"

namespace {

HandheldState g_state;

}  // namespace

HandheldState &handheldState() {
    return g_state;
}
