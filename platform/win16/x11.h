// What the X server, rather than Qt's own record, says of a top-level
// window's size, and a size request that reaches the server whatever Qt
// believes. A window manager that ignores a request (while the user drags
// the frame, or while the window is maximized) sends no word back, so only
// the server knows that a size the stand-in took back did not take.
// Elsewhere than on X11 both answer nothing.
#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

namespace zarvinek::win16 {

/// The client area's size on the X server, in Qt's pixels; none when the
/// window is not on X11.
std::optional<QSize> ServerClientSize(QWidget& window);

/// Asks the window manager, through the X server, for this client area.
/// False when the window is not on X11.
bool RequestServerClientGeometry(QWidget& window, const QRect& client);

}  // namespace zarvinek::win16
