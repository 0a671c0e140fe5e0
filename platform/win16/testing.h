// TEST-ONLY: the seam through which tests drive the Windows 3.1 stand-in.
//
// Nothing here is used by the program. Tests answer message boxes and file
// dialogs (and see what was asked), inject the size of the desktop, run steps
// while the program waits in GetMessage, click and type through the real Qt
// widgets, and read what the platform holds of each window. Everything runs
// on the test's one thread, on Qt's offscreen platform. No Qt type appears
// here.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win16/win16.h"

namespace zarvinek::win16::testing {

/// TEST-ONLY. Forgets every window, class, queued message, handler and
/// injected value: the platform as freshly started.
void ResetPlatform();

/// TEST-ONLY. The instance handle that the platform's main() would give.
HINSTANCE ProgramInstance();

/// TEST-ONLY. The desktop's rectangle becomes (0, 0, width, height).
void SetDesktopSize(int width, int height);

/// TEST-ONLY. Steps run one at a time while GetMessage has nothing queued:
/// after a step, the messages it caused are taken before the next step
/// runs. When no step is left and nothing is queued, the quit message comes
/// with exit code kScriptEnded, so a test never waits forever.
inline constexpr int kScriptEnded = -99;
void RunWhenIdle(std::vector<std::function<void()>> steps);

/// TEST-ONLY. The `n`-th CreateWindow call from now (1 the next) fails and
/// returns null; 0 makes none fail.
void FailCreateWindowCall(int n);
/// TEST-ONLY. CreateWindow calls since the last reset.
int CreateWindowCalls();

/// TEST-ONLY. Records every message that reaches the procedure of a window
/// of a registered class (SendMessage, DispatchMessage, the platform's own).
void RecordMessages(bool on);
std::vector<MSG> RecordedMessages();

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;     // bytes as passed
  std::string caption;  // bytes as passed
  UINT type = 0;
  bool ownerEnabled = true;  // whether the owner took input while the box was open
};
/// TEST-ONLY. Answers every MessageBox instead of showing it; the answer is
/// returned to the caller as it stands. An empty handler shows real boxes.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

struct FileDialogRequest {
  bool save = false;
  HWND owner = nullptr;
  std::vector<std::pair<std::string, std::string>> filter;  // description, pattern
  DWORD filterIndex = 0;
  DWORD flags = 0;
  bool ownerEnabled = true;
};
struct FileDialogAnswer {
  std::optional<std::string> path;  // file-system bytes; none: cancelled
  DWORD filterIndex = 0;            // 0: the one asked for
};
/// TEST-ONLY. Answers every file dialog instead of showing it; the answer
/// goes through the same checks and filling of the record as a real choice.
using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void SetFileDialogHandler(FileDialogHandler handler);

// TEST-ONLY. What the platform holds of a window.
std::string ClassName(HWND window);
DWORD Style(HWND window);
int Id(HWND window);
HWND Parent(HWND window);
std::vector<HWND> Children(HWND window);  // in the order of creation
/// The rectangle as created or moved: a child's in its parent's client area.
RECT RectInParent(HWND window);
/// The client area on the screen as Qt has it: left, top, right, bottom.
RECT ClientAreaOnScreen(HWND window);
/// Enabled, and not held by an open modal box.
bool IsEnabled(HWND window);
bool IsVisibleOnScreen(HWND window);
UINT CheckState(HWND window);
/// The text that the widget shows, in UTF-8 ('&' marks as the caption has
/// them).
std::string ShownText(HWND window);
/// True when the widget's text fits inside it, unclipped, in the system
/// font (width and height).
bool CaptionFits(HWND window);
/// The rows that a "Listbox" shows, and the text of one of them in UTF-8.
int ListRowsShown(HWND window);
std::string ListShownRow(HWND window, int row);
/// The rows of a "Listbox" that can be seen now, top to bottom, in UTF-8:
/// what a capture of the screen would show of it.
std::vector<std::string> ListRowsInView(HWND window);
/// The height in pixels of a row of a "Listbox".
int ListRowHeight(HWND window);
/// The row that a "Listbox"'s cursor stands on; -1 for none.
int ListCurrentRow(HWND window);
/// The window that has the keyboard focus, or null.
HWND FocusedWindow();
bool WaitCursorShown();

struct IconFacts {
  int width = 0;
  int height = 0;
  int colours = 0;  // distinct colours, transparency not counted
};
/// The icon of the window's class (0 x 0 when it has none).
IconFacts ClassIcon(HWND window);

/// TEST-ONLY. From now on, notes the moment (on the steady clock) of every
/// time that Qt paints the widget of `window`, for a "Listbox" its rows;
/// `RecordedPaints` returns them in order. Kept until the next reset.
void RecordPaints(HWND window);
std::vector<std::chrono::steady_clock::time_point> RecordedPaints(HWND window);

// TEST-ONLY. Input through the real widgets, as a user gives it.
/// A left click in the middle of the window.
void Click(HWND window);
/// A key pressed and released on the focused widget of our windows; `key`
/// is VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_HOME, VK_END, a capital
/// letter or a digit.
void PressKey(WPARAM key, bool shift = false, bool alt = false);
/// Types UTF-8 text into the focused widget.
void TypeText(const std::string& utf8);
/// The window manager gives the top-level window this whole size.
void UserResize(HWND window, int width, int height);
/// The window manager maximizes the window.
void UserMaximize(HWND window);
/// The close button of the title bar.
void UserClose(HWND window);

}  // namespace zarvinek::win16::testing
