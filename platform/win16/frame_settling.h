// A top-level window's widget, and how it holds the window manager's frame
// to the size that the window procedure chose.
//
// Qt cannot refuse a size the window manager has already given, so a size
// the user gives with the frame is offered to the procedure
// (WM_WINDOWPOSCHANGING) and, where the procedure changes it, taken back.
// Most managers accept that at once. One that ignores it (while the user
// drags the frame, or while the window is maximized) sends no word back, so
// on X11 the server is asked, once the frame has been still a while, whether
// the size took, and the request goes again, less and less often, until it
// has. Qt is visible here; nothing outside platform/win16/ includes this
// header.
#pragma once

#include <QRect>
#include <QWidget>

#include "platform/win16/win16.h"

namespace zarvinek::win16 {

/// The client area on the screen of a top-level window whose whole
/// rectangle is `rect`: the rectangle less the platform's fixed frame.
QRect ClientRectOnScreen(const RECT& rect);

/// A new widget for the top-level window `window`: its client area, which
/// hands the sizes that the user gives with the frame to the window
/// procedure and closing from the title bar to WM_CLOSE. The window
/// manager's frame stands in for the platform's.
QWidget* NewTopLevelWidget(HWND window);

/// Puts the record's rectangle onto the top-level window's widget, as the
/// platform's own change (not one the user made).
void PlaceTopLevelWidget(HWND window);

}  // namespace zarvinek::win16
