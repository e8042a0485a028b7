#pragma once
// What the current selection and the shown view allow: the flags the tree
// selection, the tab dispatch and the view builders set and the menu and
// toolbar states are derived from. One program-wide object.
#include "views/engine/ViewState.h"

using ViewFlags = views::ViewFlags;

ViewFlags &viewFlags();
