// The stand-in's own records and the state it keeps, shared by the
// platform/win16/*.cpp files. Qt is visible here; nothing outside platform/
// includes this header.
#pragma once

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win16/testing.h"
#include "platform/win16/win16.h"

class QAbstractButton;
class QAbstractItemView;

namespace zarvinek::win16 {

class ListModel;

enum class ControlKind {
  kTopLevel,
  kPushButton,
  kCheckBox,
  kGroupBox,
  kLabel,
  kFrame,
  kEdit,
  kList
};

struct WindowClass {
  std::string name;
  WNDPROC procedure = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool builtIn = false;
};

}  // namespace zarvinek::win16

/// A window: the record that the program's calls read and change, and the
/// Qt widget that shows it. The platform owns both; the widget belongs to
/// the top-level widget's tree and is deleted with it.
struct Win16Window {
  const zarvinek::win16::WindowClass* windowClass = nullptr;
  zarvinek::win16::ControlKind kind = zarvinek::win16::ControlKind::kTopLevel;
  std::string caption;  // bytes as the program set them, or as typed (code page 1250)
  DWORD style = 0;
  int id = 0;
  /// Top-level: the whole window on the screen. Child: in the parent's
  /// client coordinates.
  RECT rect;
  UINT check = BST_UNCHECKED;
  HWND parent = nullptr;
  std::vector<HWND> children;  // in the order of creation
  QPointer<QWidget> widget;
  zarvinek::win16::ListModel* list = nullptr;  // "Listbox" only; owned by the widget
  int modalDepth = 0;                          // modal boxes open over this window
  QSize lastRefusedSize;   // the window manager's last size taken back (HandleUserGeometry)
  int settleAttempts = 0;  // how often it was asked for again since
};

struct Win16Instance {};

struct Win16Icon {
  QIcon icon;
};

struct Win16Cursor {
  Qt::CursorShape shape = Qt::ArrowCursor;
};

struct Win16Brush {
  COLORREF color = 0;
};

namespace zarvinek::win16 {

/// Everything the stand-in keeps between calls. One per process, made on
/// first use and emptied by ResetState.
struct State {
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::unordered_map<HWND, std::unique_ptr<Win16Window>> windows;
  std::unordered_map<const QObject*, HWND> byWidget;
  std::unique_ptr<Win16Window> desktop;
  std::optional<QSize> desktopSize;  // injected by tests

  std::deque<MSG> queue;
  bool quitDue = false;
  int quitCode = 0;

  // Key events behind the tokens of queued key messages.
  std::map<LPARAM, std::unique_ptr<QKeyEvent>> keyEvents;
  LPARAM nextKeyToken = 1;
  LPARAM lastTakenKeyToken = 0;  // released by the next GetMessage
  bool replayingKey = false;

  HWND focus = nullptr;
  std::vector<std::unique_ptr<Win16Icon>> icons;
  std::unique_ptr<Win16Cursor> arrowCursor;
  std::unique_ptr<Win16Cursor> waitCursor;
  HCURSOR currentCursor = nullptr;
  bool overrideCursorSet = false;
  std::vector<std::unique_ptr<Win16Brush>> brushes;

  // Test seam.
  std::deque<std::function<void()>> idleSteps;
  bool scriptGiven = false;
  int createWindowCalls = 0;
  int failCreateWindowAt = 0;
  bool recordMessages = false;
  std::vector<MSG> recordedMessages;
  testing::MessageBoxHandler messageBoxHandler;
  testing::FileDialogHandler fileDialogHandler;
};

State& GetState();

/// Destroys every window and forgets every class, message, icon, cursor and
/// brush: the state of a freshly started platform.
void ResetState();

/// The live window of `handle`, or null.
Win16Window* Live(HWND handle);
HWND WindowOfWidget(const QObject* widget);

/// Enabled, and not held by an open modal box.
bool TakesUserInput(HWND window);

/// Calls the window's procedure (recording it for tests). Memory that runs
/// out inside the procedure ends the program here, with a message, so that
/// the exception never crosses Qt's code (a click calls procedures from
/// inside Qt).
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// SetFocus with the reason that Qt is told (Tab, a mnemonic, the program).
HWND FocusWindow(HWND window, Qt::FocusReason reason);

/// Puts the record's rectangle onto its widget.
void ApplyGeometry(HWND window);

/// Sends WM_WINDOWPOSCHANGING for a size the user or the window manager
/// gave a top-level window, and applies what the procedure leaves.
void HandleUserGeometry(HWND window);

/// Puts a top-level window back to the record's size where the window
/// manager has it otherwise.
void TakeBack(HWND window);

/// Destroys a window and its children: WM_DESTROY to each, then the
/// records and the widgets go.
void DestroyWindowTree(HWND window);

/// Makes the widget of a built-in control, with its parent's widget as its
/// Qt parent.
QWidget* MakeControlWidget(Win16Window& window, QWidget* parent);
/// The built-in controls' shared window procedure.
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Shows the record's caption on its widget.
void ShowCaption(Win16Window& window);
/// Shows the record's check state on its check box.
void ShowCheck(Win16Window& window);
/// Hands pending list lines to their views.
void FlushLists();
/// Lets Qt repaint, at most every 50 ms, without handling user input.
void LetScreenPaint(bool now = false);

/// Routes the key events of a widget of ours into the message queue.
void WatchKeys(QWidget* widget);
/// Hands a queued key event to the window's widget.
void ReplayKey(HWND window, LPARAM token);
/// The key event behind a token, or null.
const QKeyEvent* KeyEventOf(LPARAM token);

/// Ends the override cursor, if any (used at reset).
void ClearCursor();

/// The QAbstractButton of a push button or check box, or null.
QAbstractButton* ButtonOf(const Win16Window& window);
/// The list view of a "Listbox", or null.
QAbstractItemView* ListViewOf(const Win16Window& window);

/// The texts of a zero-terminated byte string, decoded for the screen.
QString ScreenText(std::string_view bytes);

}  // namespace zarvinek::win16
