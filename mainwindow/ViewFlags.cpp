/*
 * Holds the program's one ViewFlags object, handed out by reference.
 */
#include "mainwindow/ViewFlags.h"

namespace {
ViewFlags g_flags;
}

ViewFlags &viewFlags() {
    return g_flags;
}
