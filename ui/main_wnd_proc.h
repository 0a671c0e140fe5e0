// The window procedure of the class "MyClass", the main window's.
#pragma once

#include "platform/win16/win16.h"

namespace zarvinek {

/// Handles the messages of the main window; every message it leaves alone
/// goes to DefWindowProc, whose result it returns.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zarvinek
