// The two shapes of the main window: collapsed (258 high, the results panel
// hidden) and expanded (at least 480 high, the panel shown with its list
// filling the height).
#pragma once

#include "platform/win16/win16.h"

namespace zarvinek {

/// The size rule, applied to every coming change of the main window's size
/// (WM_WINDOWPOSCHANGING), whoever asks for it: the width stays 470, a
/// height below the midpoint 369 collapses the window to 258, any other is
/// at least 480 and shows the panel, whose list, frame and two buttons
/// follow the height. Edits `position` in place; returns the window
/// procedure's result: 1, with nothing changed, while `busy` is set, else 0.
LRESULT ApplySizeRule(WINDOWPOS& position);

}  // namespace zarvinek
