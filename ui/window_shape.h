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
/// procedure's result. While `busy` is set the height passes untouched and
/// the result is 1 (EndBusy puts it through the rule afterwards); the width
/// stays 470 even then.
LRESULT ApplySizeRule(WINDOWPOS& position);

/// Ends a command's busy time: clears `busy`, and puts the size that the
/// window has now (the window manager may have given it any while the
/// command ran or its box was open) through the size rule, so that the
/// window is in one of its two shapes again.
void EndBusy();

}  // namespace zarvinek
