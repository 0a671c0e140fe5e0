// What the stand-in keeps between calls, one record per concern. Each record
// is reset by assigning it a fresh value (ResetState); nothing else of the
// stand-in outlives a reset. Qt is visible here; nothing outside
// platform/win16/ includes this header.
#pragma once

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/win16/records.h"
#include "platform/win16/testing.h"
#include "platform/win16/win16.h"

namespace zarvinek::win16 {

/// Every handle the platform has given out: the classes (the built-in ones
/// from the start), the live windows with the widgets that show them, the
/// desktop, and the icons and brushes, which live until a reset.
struct WindowRegistry {
  WindowRegistry();

  std::vector<std::unique_ptr<WindowClass>> classes;
  std::unordered_map<HWND, std::unique_ptr<Win16Window>> windows;
  std::unordered_map<const QObject*, HWND> byWidget;
  std::unique_ptr<Win16Window> desktop;
  std::vector<std::unique_ptr<Win16Icon>> icons;
  std::vector<std::unique_ptr<Win16Brush>> brushes;
};

/// The program's message queue and the keyboard's way through it: a key
/// that reaches a widget is queued as a message whose lParam is a token for
/// the Qt event behind it, and handed back to the widget when dispatched.
struct MessageQueue {
  std::deque<MSG> messages;
  bool quitDue = false;
  int quitCode = 0;

  std::map<LPARAM, std::unique_ptr<QKeyEvent>> keyEvents;
  LPARAM nextKeyToken = 1;
  LPARAM lastTakenKeyToken = 0;  // released by the next GetMessage
  bool replayingKey = false;     // a key handed back to its widget, not to be queued again
  HWND focus = nullptr;
  /// The event filter that turns keys into messages; made with the first
  /// widget it watches.
  std::unique_ptr<QObject> keyRouter;

  /// True while the program waits in GetMessage. At any other time a
  /// command is under way, and user input to the program's windows is held
  /// (HoldUserInput) until the program waits again.
  bool waiting = false;
  struct HeldInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };
  std::vector<HeldInput> heldInput;
  /// The application-wide event filter that holds it; made with the first
  /// widget.
  std::unique_ptr<QObject> inputHolder;

  /// When the screen was last let paint in the middle of a command.
  QElapsedTimer sinceLastPaint;
};

/// The platform's two cursors and the one shown over the program's windows.
struct CursorState {
  std::unique_ptr<Win16Cursor> arrow;
  std::unique_ptr<Win16Cursor> wait;
  HCURSOR current = nullptr;
  bool overrideSet = false;  // Qt's override cursor stands for `current`
};

/// What tests have set through platform/win16/testing.h. Empty in the
/// program; the calls that look at it (GetMessage, MessageBox, the file
/// dialogs, CreateWindow, the window procedures' calls, the desktop's
/// rectangle) behave as without tests while it is.
struct TestHooks {
  std::deque<std::function<void()>> idleSteps;
  bool scriptGiven = false;
  int createWindowCalls = 0;
  int failCreateWindowAt = 0;
  bool recordMessages = false;
  std::vector<MSG> recordedMessages;
  testing::MessageBoxHandler messageBoxHandler;
  testing::FileDialogHandler fileDialogHandler;
  std::optional<QSize> desktopSize;
  /// The paint recorders of RecordPaints, by window.
  std::map<HWND, std::unique_ptr<QObject>> paintRecorders;
};

WindowRegistry& Registry();
MessageQueue& Queue();
CursorState& Cursors();
TestHooks& Hooks();

/// Destroys every window and forgets every class, message, icon, cursor,
/// brush and test hook: the state of a freshly started platform.
void ResetState();

}  // namespace zarvinek::win16
