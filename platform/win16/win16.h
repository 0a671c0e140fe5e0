// The Windows 3.1 services that Zarvinek's window calls, and nothing more.
//
// Our own stand-in, implemented on Qt 6 Widgets (platform/win16/*.cpp). The
// names, record layouts and calling patterns are those that a Windows 3.1
// program uses, so that ui/ reads like one; every value that the program does
// not rely on (message numbers, style bits, answers other than IDOK and
// IDCANCEL) is our own. No Qt type appears here, so code that includes only
// this header cannot reach Qt.
//
// Contract
//
// Threads: every call comes from the program's one thread, after the
//   platform has started (platform/win16/application.h); the platform's own
//   main() does that and then calls WinMain.
//
// Text: every string crossing this header is zero-terminated bytes. Captions
//   and message texts are shown decoded (valid UTF-8 sequences as UTF-8,
//   every other byte as code page 1250); text typed into an "Edit" comes back
//   as code page 1250 bytes. File dialogs return paths as the file system's
//   bytes.
//
// Handles: the platform owns every handle it gives out. An HWND is valid
//   from CreateWindow until the window is destroyed (DefWindowProc on
//   WM_CLOSE destroys it and its children, WM_DESTROY reaching each window
//   procedure first); every call checks its HWND against the live windows and
//   fails harmlessly (0, FALSE or nothing) for a stale or null one. Icons,
//   cursors and brushes live until the platform shuts down; nobody frees them.
//
// Windows: a window is the platform's record (class, caption bytes, style,
//   identifier, rectangle, enabled, check state, list strings) backed by a
//   Qt widget. Geometry is absolute pixels. The rectangle of a top-level
//   window is the whole window: the platform's frame is a fixed
//   kFrameBorder-pixel border on every side and a kCaptionHeight-pixel
//   caption, so the client area, where child controls stand, is the rectangle
//   less that frame. A child's rectangle is in its parent's client
//   coordinates when it is created or moved; GetWindowRect reports screen
//   coordinates for every window. No WM_CREATE, WM_SIZE or paint message is
//   sent: the platform paints its controls itself.
//
// Built-in classes: "Button" (BS_PUSHBUTTON, BS_DEFPUSHBUTTON,
//   BS_AUTOCHECKBOX, BS_GROUPBOX), "Static" (SS_LEFT, SS_BLACKFRAME), "Edit"
//   (ES_AUTOHSCROLL; ES_OEMCONVERT accepted and without effect) and "Listbox"
//   (LBS_HASSTRINGS, never sorted, no notifications). Class names are
//   compared ignoring ASCII case. Clicking a push button or a check box (with
//   the mouse, or with Space while it has the focus) posts WM_COMMAND with the
//   control's identifier as wParam and BN_CLICKED (0) as lParam to its
//   parent; an auto check box has already toggled itself by then. Statics
//   show their text as it stands (an '&' is not a mnemonic there).
//
// Messages: PostMessage queues; SendMessage calls the window procedure at
//   once; GetMessage pumps the platform's own events (painting, input) until
//   a message is queued or the quit message is due, and returns 0 for the
//   quit message. Keyboard input reaches the program as WM_KEYDOWN / WM_KEYUP
//   (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held) posted to the window that
//   has the focus; wParam is the virtual key (VK_*, letters as their capital
//   ASCII code), lParam a token of the platform's that DispatchMessage uses to
//   hand the key to the control. TranslateMessage makes no WM_CHAR: the
//   character travels with the key message and reaches an "Edit" when that
//   is dispatched.
//
// Sizes: SetWindowPos, and every change of a top-level window's size that the
//   user makes with the frame (dragging, maximizing), first sends
//   WM_WINDOWPOSCHANGING with a WINDOWPOS whose x, y, cx, cy describe the
//   whole window as it is to be; the window then gets what the window
//   procedure left in the record (a size the window manager already gave is
//   taken back). Moving the window only, by its caption, sends nothing.
//   Closing a top-level window from its title bar posts WM_CLOSE to it.
//
// Modal boxes: MessageBox, GetOpenFileName and GetSaveFileName keep their
//   owner disabled while they are open and take no message from the queue
//   meanwhile; user input to the owner waits until they close.
//
// A long command: the result list lets the screen repaint (at most every
//   50 ms or so) while lines are added to it, and so does UpdateWindow,
//   without taking any message of the queue or handling user input, which
//   waits until the program is back in GetMessage.
#pragma once

#include <cstdint>

// --- Types -----------------------------------------------------------------

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;

/// Message parameters. wParam is 32 bits wide (not 16) so that list box
/// indexes go past 65535, and lParam is pointer-sized so that it can carry a
/// WINDOWPOS or a text; the results of window procedures are signed 32 bits.
using WPARAM = std::uint32_t;
using LPARAM = std::intptr_t;
using LRESULT = std::int32_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

struct Win16Window;
struct Win16Instance;
struct Win16Icon;
struct Win16Cursor;
struct Win16Brush;
using HWND = Win16Window*;
using HINSTANCE = Win16Instance*;
using HICON = Win16Icon*;
using HCURSOR = Win16Cursor*;
using HBRUSH = Win16Brush*;
/// There are no menus: a child window's HMENU argument is its identifier.
using HMENU = UINT;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
  int x = 0;
  int y = 0;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;  // must be 0: no extra bytes are kept
  int cbWndExtra = 0;  // must be 0
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;  // must be null: there are no menus
  LPCSTR lpszClassName = nullptr;
};

/// The coming change of a window's place and size (WM_WINDOWPOSCHANGING).
/// x, y, cx, cy always hold the values the change will apply: the current
/// ones where a SWP_NOMOVE or SWP_NOSIZE flag keeps them.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

/// The record of GetOpenFileName and GetSaveFileName. lStructSize must be
/// sizeof(OPENFILENAME). lpstrFilter is a sequence of zero-terminated
/// description and pattern texts, ended by an empty text; nFilterIndex picks
/// a pair (1 the first) and receives the pair chosen. lpstrCustomFilter,
/// lCustData, lpfnHook and lpTemplateName are not supported and must be
/// null or 0.
struct OPENFILENAME {
  DWORD lStructSize = 0;
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCSTR lpstrFilter = nullptr;
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;
  LPSTR lpstrFile = nullptr;  // receives the full path
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;  // receives the name without directory; may be null
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;  // null: the current directory
  LPCSTR lpstrTitle = nullptr;       // null: the platform's own title
  DWORD Flags = 0;
  WORD nFileOffset = 0;          // receives the offset of the name in lpstrFile
  WORD nFileExtension = 0;       // receives the offset of the extension (0: none)
  LPCSTR lpstrDefExt = nullptr;  // null: nothing is added to a name without extension
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};

// --- Constants ---------------------------------------------------------------

/// The frame of a top-level window, in pixels: a border on every side and a
/// caption above the client area.
inline constexpr int kFrameBorder = 4;
inline constexpr int kCaptionHeight = 20;

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0001;
inline constexpr UINT WM_CLOSE = 0x0002;
inline constexpr UINT WM_QUIT = 0x0003;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0004;
inline constexpr UINT WM_COMMAND = 0x0005;
inline constexpr UINT WM_KEYDOWN = 0x0010;
inline constexpr UINT WM_KEYUP = 0x0011;
inline constexpr UINT WM_SYSKEYDOWN = 0x0012;
inline constexpr UINT WM_SYSKEYUP = 0x0013;

// List box messages and answers. LB_GETTEXT writes the whole entry and a
// terminating zero into the buffer in lParam, which must hold
// LB_GETTEXTLEN + 1 bytes.
inline constexpr UINT LB_ADDSTRING = 0x0100;
inline constexpr UINT LB_GETCOUNT = 0x0101;
inline constexpr UINT LB_GETTEXT = 0x0102;
inline constexpr UINT LB_GETTEXTLEN = 0x0103;
inline constexpr UINT LB_RESETCONTENT = 0x0104;
inline constexpr LRESULT LB_ERR = -1;

// Button notification carried in the lParam of WM_COMMAND.
inline constexpr LPARAM BN_CLICKED = 0;

// Window styles.
inline constexpr DWORD WS_CHILD = 0x4000'0000;
inline constexpr DWORD WS_VISIBLE = 0x1000'0000;
inline constexpr DWORD WS_DISABLED = 0x0800'0000;
inline constexpr DWORD WS_CAPTION = 0x00C0'0000;
inline constexpr DWORD WS_VSCROLL = 0x0020'0000;
inline constexpr DWORD WS_SYSMENU = 0x0008'0000;
inline constexpr DWORD WS_THICKFRAME = 0x0004'0000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x0002'0000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x0001'0000;
inline constexpr DWORD WS_TABSTOP = 0x0000'8000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Control styles: the kind of button or static is a number in the low four
// bits; the other bits are flags.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x2;
inline constexpr DWORD BS_GROUPBOX = 0x3;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_BLACKFRAME = 0x1;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0010;
inline constexpr DWORD ES_OEMCONVERT = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD kControlKindMask = 0x000F;

// Check states.
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x1;
inline constexpr UINT SWP_NOMOVE = 0x2;
inline constexpr UINT SWP_NOZORDER = 0x4;

// MessageBox: the buttons in the low four bits, the icon in the next four.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_YESNO = 0x01;
inline constexpr UINT MB_RETRYCANCEL = 0x02;
inline constexpr UINT MB_ICONINFORMATION = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONSTOP = 0x40;
inline constexpr UINT kMessageBoxButtonsMask = 0x0F;
inline constexpr UINT kMessageBoxIconMask = 0xF0;

// Answers of MessageBox; IDOK and IDCANCEL are also the identifiers that
// Enter and Escape send in a dialog-like window.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 3;
inline constexpr int IDYES = 4;
inline constexpr int IDNO = 5;

// File dialog flags.
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;  // accepted: no read-only box is ever shown

// Virtual keys: letters and digits are their ASCII capitals and digits.
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_OTHER = 0xFF;  // any key the program does not name

/// A resource named by number instead of by text (the platform's own
/// cursors). Such a pointer is never dereferenced.
inline LPCSTR MAKEINTRESOURCE(WORD number) {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(number));
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(1);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(2);

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
         (static_cast<COLORREF>(blue) << 16);
}

// --- The program's entry point ----------------------------------------------

/// Defined by the program; the platform's main() starts the platform and
/// calls it once, with the program's instance, no earlier instance
/// (processes are separate), the command line after the program's name, and
/// SW_SHOWNORMAL. Its result is the process's exit status.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// --- Window classes and windows ----------------------------------------------

/// Registers a class for top-level windows. Fails (0) when the name is null,
/// empty, a built-in class or already registered, when there is no window
/// procedure, or when extra bytes or a menu are asked for.
ATOM RegisterClass(const WNDCLASS* windowClass);

/// Creates a window, not visible unless the style has WS_VISIBLE. A style
/// with WS_CHILD needs a live parent, stands in its client area and takes
/// `menu` as its identifier; otherwise the window is top-level (the parent
/// is then ignored) and x, y, width, height are its whole rectangle on the
/// screen. The window's procedure is its class's. Returns null when the
/// class is unknown or a child has no live parent.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);

/// Shows (SW_SHOWNORMAL) or hides (SW_HIDE) a window. A child counts as
/// visible once shown, whether or not its parent is. Returns TRUE when the
/// window was visible before.
BOOL ShowWindow(HWND window, int showCommand);

/// Enables or disables a window (and so its input). Returns TRUE when it was
/// disabled before.
BOOL EnableWindow(HWND window, BOOL enable);

/// Gives the keyboard focus to a window; returns the window that had it, or
/// null.
HWND SetFocus(HWND window);

/// Sets the caption (the text of a control); null means empty.
BOOL SetWindowText(HWND window, LPCSTR text);

/// Copies at most `maxCount` - 1 bytes of the caption and a terminating zero
/// into `buffer`; returns the number of bytes copied (0 when maxCount < 1).
int GetWindowText(HWND window, LPSTR buffer, int maxCount);

/// Sets the check state of the button `id` among the children of `dialog`.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);

/// The check state of the button `id` among the children of `dialog`;
/// BST_UNCHECKED when there is none.
UINT IsDlgButtonChecked(HWND dialog, int id);

/// SendMessage to the child `id` of `dialog`; 0 when there is none.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

/// Moves and sizes a window after WM_WINDOWPOSCHANGING (see the contract).
/// `insertAfter` is ignored: windows keep their stacking. Returns FALSE for a
/// window that is not live.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

/// Lets the screen show what changed in the window now (at most every
/// 50 ms or so; more frequent calls return at once), in the middle of a long
/// command: no message is taken from the queue and no user input is
/// handled, which waits until the program is back in GetMessage. FALSE for
/// a window that is not live.
BOOL UpdateWindow(HWND window);

/// The window's whole rectangle, in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);

/// The desktop: its rectangle is the screen's.
HWND GetDesktopWindow();

// --- Resources and drawing ---------------------------------------------------

/// The program's icon resource `name` (null when it has none), or none for a
/// number. A program ships icon N as the Qt resource ":/icons/N" linked into
/// its executable.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);

/// With a null instance, the platform's cursor IDC_ARROW or IDC_WAIT; the
/// same handle every time. Null for anything else.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);

/// Makes `cursor` the cursor over the program's windows (IDC_WAIT shows at
/// once); returns the cursor it replaces (at first the arrow).
HCURSOR SetCursor(HCURSOR cursor);

/// A brush of one colour.
HBRUSH CreateSolidBrush(COLORREF color);

// --- Messages ----------------------------------------------------------------

/// What a window procedure does with a message it leaves alone: WM_CLOSE
/// destroys the window; everything else is ignored. Returns 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// Queues a message for `window` (null: for the program itself, which no
/// window procedure receives). FALSE for a window that is not live.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// Calls the window procedure of `window` at once and returns its result; 0
/// for a window that is not live.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// Makes the quit message due, with `exitCode` as its wParam, after the
/// messages already queued.
void PostQuitMessage(int exitCode);

/// Waits for the next message and takes it from the queue. Returns 0 for
/// the quit message, nonzero for any other. The window filter and message
/// range must be null and 0: every message is taken.
BOOL GetMessage(MSG* message, HWND window, UINT firstMessage, UINT lastMessage);

/// The keyboard of a dialog for `dialog` and its children: Tab and Shift+Tab
/// move the focus over the enabled, visible WS_TABSTOP children in the order
/// of creation (wrapping round); Enter sends WM_COMMAND IDOK and Escape
/// WM_COMMAND IDCANCEL to `dialog`; Alt and the letter after an '&' in a
/// button's or group box's caption clicks that button or check box, or
/// focuses the first tab stop after that group box. Returns TRUE when it
/// handled the message (then it must not be dispatched), FALSE otherwise.
BOOL IsDialogMessage(HWND dialog, MSG* message);

/// Makes no WM_CHAR (see the contract); TRUE for a key message.
BOOL TranslateMessage(const MSG* message);

/// Hands a message to its window's procedure; returns the result (0 when the
/// window is gone or the message is the program's own).
LRESULT DispatchMessage(const MSG* message);

// --- Modal boxes and dialogs -------------------------------------------------

/// A modal message box owned by `owner` (its owner is disabled meanwhile).
/// Returns the answer: IDOK for MB_OK, IDYES / IDNO, IDRETRY / IDCANCEL;
/// closing the box answers IDOK, IDNO or IDCANCEL. 0 when it cannot be
/// shown.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

/// The modal dialogs for a file to open and for a file to write (with
/// OFN_OVERWRITEPROMPT they ask before an existing file is replaced).
/// Pattern "*.*" matches every name, and a pattern of a three-letter
/// extension ("*.htm") also matches longer extensions that begin with it
/// ("index.html"). Return TRUE with the path and name filled in when the
/// user chose a file; FALSE when cancelled, when the record is not valid, or
/// when a path or name does not fit its buffer (which is then left empty).
BOOL GetOpenFileName(OPENFILENAME* dialog);
BOOL GetSaveFileName(OPENFILENAME* dialog);
