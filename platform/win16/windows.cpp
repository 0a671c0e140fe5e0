// Window classes, windows and their geometry.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/ascii_case.h"
#include "platform/win16/application.h"
#include "platform/win16/frame_settling.h"
#include "platform/win16/internal.h"

namespace zarvinek::win16 {
namespace {

/// Class names are compared with a to z folded, as on the platform.
bool SameName(std::string_view a, std::string_view b) {
  return EqualFoldingAscii(a, b);
}

// Gives a pointer that outlives later registrations: the list holds each class through its own
// allocation, so growing it moves the owners and not the classes. Window records keep such
// pointers.
const WindowClass* FindClass(std::string_view name) {
  for (const auto& windowClass : Registry().classes) {
    if (SameName(windowClass->name, name))
      return windowClass.get();
  }
  return nullptr;
}

// Meant for built-in classes only, as CreateWindow checks before a child gets this far. The low
// four bits are a number and not flags, so they are compared whole: BS_GROUPBOX (3) would
// otherwise also match the bits of BS_DEFPUSHBUTTON (1) and BS_AUTOCHECKBOX (2).
ControlKind KindOf(const WindowClass& windowClass, DWORD style) {
  DWORD kind = style & kControlKindMask;
  if (SameName(windowClass.name, "Button")) {
    if (kind == BS_AUTOCHECKBOX)
      return ControlKind::kCheckBox;
    if (kind == BS_GROUPBOX)
      return ControlKind::kGroupBox;
    // BS_DEFPUSHBUTTON and any unnamed number end here too, as plain push buttons.
    return ControlKind::kPushButton;
  }
  if (SameName(windowClass.name, "Static")) {
    return kind == SS_BLACKFRAME ? ControlKind::kFrame : ControlKind::kLabel;
  }
  if (SameName(windowClass.name, "Edit"))
    return ControlKind::kEdit;
  // Any name not matched above counts as a list, so a new built-in class needs its own test before
  // this line.
  return ControlKind::kList;
}

// Turns the class's optional brush, icon and cursor and the style's buttons into a hidden widget.
// CreateWindow adds caption, geometry and visibility once the record is registered.
QWidget* MakeTopLevelWidget(Win16Window& record) {
  QWidget* widget = NewTopLevelWidget(&record);
  // DestroyWindowTree decides when the widget goes; if Qt deleted it on closing, the record would
  // stay live without its widget.
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  if (record.windowClass->background) {
    // A COLORREF has red in its lowest byte: 0x00C08040 gives red 0x40, green 0x80 and blue 0xC0.
    COLORREF color = record.windowClass->background->color;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window,
                     QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
  }
  if (record.windowClass->icon)
    widget->setWindowIcon(record.windowClass->icon->icon);
  if (record.windowClass->cursor)
    widget->setCursor(record.windowClass->cursor->shape);
  // CustomizeWindowHint drops Qt's default title bar buttons, so that only those the style asks
  // for are added below.
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (record.style & WS_SYSMENU)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (record.style & WS_MINIMIZEBOX)
    flags |= Qt::WindowMinimizeButtonHint;
  if (record.style & WS_MAXIMIZEBOX)
    flags |= Qt::WindowMaximizeButtonHint;
  // Changing the flags hides a widget that is already on the screen, so this has to come before
  // the window is first shown.
  widget->setWindowFlags(flags);
  return widget;
}

// Erasing the entry in `windows` frees the record, so that step comes last and the handle dangles
// afterwards. Callers must copy what they still need from the record first.
void Forget(HWND window) {
  WindowRegistry& registry = Registry();
  // A handle is the address of its record, and a later window may get the same address; a focus
  // left here could then pass for that window's.
  if (Queue().focus == window)
    Queue().focus = nullptr;
  if (Win16Window* record = RecordIfLive(window); record && record->widget) {
    registry.byWidget.erase(record->widget.data());
  }
  registry.windows.erase(window);
}

}  // namespace

// The handle serves only as a key until it is found, so a stale one is never dereferenced. The
// desktop is live too but stands outside `windows`, hence its own test.
Win16Window* RecordIfLive(HWND handle) {
  if (!handle)
    return nullptr;
  WindowRegistry& registry = Registry();
  if (handle == registry.desktop.get())
    return handle;
  auto found = registry.windows.find(handle);
  return found == registry.windows.end() ? nullptr : found->second.get();
}

// Climbs from the widget through its Qt parents to the first registered one, so that an inner part
// of a control leads to the control's window. Null when no ancestor is registered.
HWND WindowOfWidget(const QObject* widget) {
  WindowRegistry& registry = Registry();
  for (const QObject* object = widget; object; object = object->parent()) {
    auto found = registry.byWidget.find(object);
    if (found != registry.byWidget.end())
      return found->second;
  }
  return nullptr;
}

// Looks at this window alone, not at its ancestors. The style bit and the modal depth are
// separate, so EnableWindow does not alter the depth.
bool TakesUserInput(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record && !(record->style & WS_DISABLED) && record->modalDepth == 0;
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !record->windowClass)
    return 0;
  TestHooks& hooks = Hooks();
  // Recorded before the procedure runs, so messages it sends in turn are listed after the one that
  // caused them.
  if (hooks.recordMessages && !record->windowClass->builtIn) {
    MSG recorded;
    recorded.hwnd = window;
    recorded.message = message;
    recorded.wParam = wParam;
    recorded.lParam = lParam;
    hooks.recordedMessages.push_back(recorded);
  }
  try {
    // The procedure may destroy its own window, so the record must not be touched after this call.
    return record->windowClass->procedure(window, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    EndForLackOfMemory();
  }
}

// The focus is noted in the queue even while the window is still hidden; ShowWindow hands it to Qt
// again when a top-level window appears. A dead window changes nothing.
HWND FocusWindow(HWND window, Qt::FocusReason reason) {
  MessageQueue& queue = Queue();
  HWND previous = RecordIfLive(queue.focus) ? queue.focus : nullptr;
  Win16Window* record = RecordIfLive(window);
  if (!record || !record->widget)
    return previous;
  queue.focus = window;
  record->widget->setFocus(reason);
  return previous;
}

void ApplyGeometry(HWND window) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !record->widget)
    return;
  if (!record->parent) {
    PlaceTopLevelWidget(window);
    return;
  }
  // Only the widget's size is held at zero or more; the record keeps its rectangle as given. Left
  // 10 and right 5 make a widget of width 0.
  const RECT& rect = record->rect;
  record->widget->setGeometry(rect.left, rect.top, std::max(0, rect.right - rect.left),
                              std::max(0, rect.bottom - rect.top));
}

// For a window W with children A and B the order is: W told, A told and removed, B told and
// removed, W removed. Procedures run in between and may destroy windows themselves, so the record
// is looked up again after each such stretch.
void DestroyWindowTree(HWND window) {
  Win16Window* record = RecordIfLive(window);
  if (!record)
    return;
  // The window hears of its end first, then its children, as on the
  // platform; records go once every procedure has been told.
  CallProcedure(window, WM_DESTROY, 0, 0);
  record = RecordIfLive(window);
  if (!record)
    return;
  // A copy, because each child takes itself off the parent's list as it is destroyed, which would
  // upset a loop over the list itself.
  std::vector<HWND> children = record->children;
  for (HWND child : children)
    DestroyWindowTree(child);
  record = RecordIfLive(window);
  if (!record)
    return;
  if (Win16Window* parent = RecordIfLive(record->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  // Taken out before Forget frees the record. Forgetting first also means that WindowOfWidget no
  // longer finds the window while Qt takes the widget down; the QPointer turns null if the widget
  // has already gone.
  QPointer<QWidget> widget = record->widget;
  Forget(window);
  if (widget)
    delete widget.data();
}

}  // namespace zarvinek::win16

using namespace zarvinek::win16;

ATOM RegisterClass(const WNDCLASS* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName)
    return 0;
  if (!windowClass->lpfnWndProc || windowClass->cbClsExtra != 0 || windowClass->cbWndExtra != 0 ||
      windowClass->lpszMenuName) {
    return 0;
  }
  if (FindClass(windowClass->lpszClassName))
    return 0;
  auto registered = std::make_unique<WindowClass>();
  registered->name = windowClass->lpszClassName;
  registered->procedure = windowClass->lpfnWndProc;
  registered->icon = windowClass->hIcon;
  registered->cursor = windowClass->hCursor;
  registered->background = windowClass->hbrBackground;
  WindowRegistry& registry = Registry();
  registry.classes.push_back(std::move(registered));
  // The count after adding, so the first class does not get 0, which means failure.
  return static_cast<ATOM>(registry.classes.size());
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE /*instance*/, void* /*param*/) {
  TestHooks& hooks = Hooks();
  ++hooks.createWindowCalls;
  // Counts down over calls, including those that would fail anyway: 3 lets two calls pass this
  // point and fails the third, then stays at 0 and fails no more.
  if (hooks.failCreateWindowAt > 0 && --hooks.failCreateWindowAt == 0)
    return nullptr;
  if (!className)
    return nullptr;
  const WindowClass* windowClass = FindClass(className);
  if (!windowClass)
    return nullptr;
  bool child = (style & WS_CHILD) != 0;
  Win16Window* parentRecord = child ? RecordIfLive(parent) : nullptr;
  if (child && (!parentRecord || !parentRecord->widget))
    return nullptr;
  // Controls stand in a window; the program's classes are for top-level
  // windows.
  if (child != windowClass->builtIn)
    return nullptr;

  auto record = std::make_unique<Win16Window>();
  // The handle is the record's address, taken now because `record` is empty once it has been moved
  // into the registry; the address stays the same.
  HWND handle = record.get();
  record->windowClass = windowClass;
  record->kind = child ? KindOf(*windowClass, style) : ControlKind::kTopLevel;
  record->caption = windowName ? windowName : "";
  record->style = style;
  record->id = child ? static_cast<int>(menu) : 0;
  record->rect = {x, y, x + width, y + height};
  record->parent = child ? parent : nullptr;
  QWidget* widget =
      child ? MakeControlWidget(*record, parentRecord->widget.data()) : MakeTopLevelWidget(*record);
  record->widget = widget;
  // Both maps are filled before the caption, geometry and showing, since ApplyGeometry looks the
  // handle up and would do nothing for an unregistered window.
  Registry().byWidget[widget] = handle;
  Registry().windows[handle] = std::move(record);
  if (child)
    parentRecord->children.push_back(handle);

  Win16Window& made = *handle;
  ShowCaption(made);
  widget->setEnabled(!(style & WS_DISABLED));
  WatchKeys(widget);
  ApplyGeometry(handle);
  // A child must be hidden explicitly: Qt shows children along with their parent unless they were
  // hidden by name. A top-level widget starts hidden and needs no such call.
  if (child) {
    widget->setVisible((style & WS_VISIBLE) != 0);
  } else if (style & WS_VISIBLE) {
    widget->show();
  }
  return handle;
}

BOOL ShowWindow(HWND window, int showCommand) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !record->widget)
    return FALSE;
  // Answers from the style bit and not from Qt, which calls a shown child invisible while its
  // parent is hidden.
  BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  if (showCommand == SW_HIDE) {
    record->style &= ~WS_VISIBLE;
    record->widget->hide();
  } else {
    record->style |= WS_VISIBLE;
    if (!record->parent)
      ApplyGeometry(window);
    record->widget->show();
    if (!record->parent) {
      // Bring the focus that the program gave before showing into the window.
      if (Win16Window* focused = RecordIfLive(Queue().focus); focused && focused->widget) {
        focused->widget->setFocus(Qt::OtherFocusReason);
      }
      record->widget->activateWindow();
    }
  }
  return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !record->widget)
    return FALSE;
  BOOL wasDisabled = (record->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) {
    record->style &= ~WS_DISABLED;
  } else {
    record->style |= WS_DISABLED;
  }
  // Qt also disables the children of a disabled widget, while their own WS_DISABLED bits stay as
  // they were.
  record->widget->setEnabled(enable != FALSE);
  return wasDisabled;
}

HWND SetFocus(HWND window) {
  return FocusWindow(window, Qt::OtherFocusReason);
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  Win16Window* record = RecordIfLive(window);
  if (!record)
    return FALSE;
  record->caption = text ? text : "";
  ShowCaption(*record);
  return TRUE;
}

int GetWindowText(HWND window, LPSTR buffer, int maxCount) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !buffer || maxCount < 1)
    return 0;
  // The check for maxCount < 1 must come first, as a negative count would turn into a huge
  // unsigned one. With a caption of 6 bytes and maxCount 4, 3 bytes are copied, then the zero, and
  // 3 is returned.
  std::size_t count = std::min(record->caption.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, record->caption.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

namespace {
// Searches direct children only, in order of creation; with a repeated identifier the oldest child
// wins.
Win16Window* ChildById(HWND dialog, int id) {
  Win16Window* record = RecordIfLive(dialog);
  if (!record)
    return nullptr;
  // A window's list holds only live children (each leaves it as it is
  // destroyed), so they need no lookup of their own: a run adds every
  // result line through here.
  for (HWND child : record->children) {
    if (child->id == id)
      return child;
  }
  return nullptr;
}
}  // namespace

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  Win16Window* button = ChildById(dialog, id);
  if (!button || button->kind != ControlKind::kCheckBox)
    return FALSE;
  // Any value other than BST_CHECKED clears the box.
  button->check = check == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
  ShowCheck(*button);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  Win16Window* button = ChildById(dialog, id);
  return button ? button->check : BST_UNCHECKED;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  Win16Window* item = ChildById(dialog, id);
  return item ? SendMessage(item, message, wParam, lParam) : 0;
}

// Offers the change to the window procedure in a WINDOWPOS on the stack, then applies what comes
// back. If 300 is asked for as the width and the procedure raises cx to 400, a window at left 50
// ends at right 450.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Win16Window* record = RecordIfLive(window);
  if (!record || record == Registry().desktop.get())
    return FALSE;
  WINDOWPOS position;
  position.hwnd = window;
  position.hwndInsertAfter = insertAfter;
  position.x = (flags & SWP_NOMOVE) ? record->rect.left : x;
  position.y = (flags & SWP_NOMOVE) ? record->rect.top : y;
  position.cx = (flags & SWP_NOSIZE) ? record->rect.right - record->rect.left : width;
  position.cy = (flags & SWP_NOSIZE) ? record->rect.bottom - record->rect.top : height;
  position.flags = flags;
  SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  // The procedure may have destroyed the window, or moved it by a nested call, so the record and
  // its rectangle are read afresh.
  record = RecordIfLive(window);
  if (!record)
    return FALSE;
  RECT rect = record->rect;
  // The flags come from the record and not from the argument, so the procedure can also change
  // which parts apply. With SWP_NOMOVE set, whatever it wrote to x and y is ignored.
  if (!(position.flags & SWP_NOMOVE)) {
    rect.left = position.x;
    rect.top = position.y;
  }
  int newWidth =
      (position.flags & SWP_NOSIZE) ? record->rect.right - record->rect.left : position.cx;
  int newHeight =
      (position.flags & SWP_NOSIZE) ? record->rect.bottom - record->rect.top : position.cy;
  // Worked out last, from the final left and top: a move from left 10 to 50 with a width of 200
  // gives right 250.
  rect.right = rect.left + newWidth;
  rect.bottom = rect.top + newHeight;
  record->rect = rect;
  ApplyGeometry(window);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  if (!RecordIfLive(window))
    return FALSE;
  LetScreenPaint();
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !rect)
    return FALSE;
  if (record == Registry().desktop.get()) {
    const std::optional<QSize>& injected = Hooks().desktopSize;
    // Stays empty when there is neither an injected size nor a screen. The far edges are added up
    // below because QRect::right() is one less than left plus width: 1919 for a screen 1920 wide.
    QRect screen(QPoint(0, 0), injected ? *injected : QSize(0, 0));
    if (!injected) {
      if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry();
    }
    *rect = {screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()};
    return TRUE;
  }
  RECT result = record->rect;
  // A child's rectangle stands in its parent's client area.
  for (Win16Window* parent = RecordIfLive(record->parent); parent;
       parent = RecordIfLive(parent->parent)) {
    int originX = parent->rect.left;
    int originY = parent->rect.top;
    // Only a top-level window has a frame to skip. A control at (10, 20) in a window at (100, 50)
    // gets the origin (104, 74) and so reports (114, 94).
    if (!parent->parent) {
      originX += kFrameBorder;
      originY += kFrameBorder + kCaptionHeight;
    }
    result.left += originX;
    result.right += originX;
    result.top += originY;
    result.bottom += originY;
  }
  *rect = result;
  return TRUE;
}

// Made on first use and kept, so the handle stays the same. The record gets no class and no
// widget, so CallProcedure answers 0 for it and calls that need a widget refuse it.
HWND GetDesktopWindow() {
  WindowRegistry& registry = Registry();
  if (!registry.desktop)
    registry.desktop = std::make_unique<Win16Window>();
  return registry.desktop.get();
}

// WM_DESTROY reaches the procedure from inside this call, and the handle is dead on return; a
// procedure that passes WM_CLOSE on must not use the window afterwards.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (message == WM_CLOSE)
    DestroyWindowTree(window);
  return 0;
}
