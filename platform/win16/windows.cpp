// Window classes, windows and their geometry.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win16/application.h"
#include "platform/win16/internal.h"
#include "platform/win16/x11.h"

namespace zarvinek::win16 {
namespace {

/// Window managers apply no size of the client's while the user drags the
/// frame, nor while the window is maximized: the size taken back is asked
/// for once more when the frame has been still this long.
constexpr int kSettleMs = 150;
constexpr int kMaxSettleMs = 5000;
constexpr int kMaxSettleAttempts = 8;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

const WindowClass* FindClass(std::string_view name) {
  for (const auto& windowClass : GetState().classes) {
    if (SameName(windowClass->name, name))
      return windowClass.get();
  }
  return nullptr;
}

void AddBuiltInClasses(State& state) {
  for (const char* name : {"Button", "Static", "Edit", "Listbox"}) {
    auto windowClass = std::make_unique<WindowClass>();
    windowClass->name = name;
    windowClass->procedure = ControlProcedure;
    windowClass->builtIn = true;
    state.classes.push_back(std::move(windowClass));
  }
}

ControlKind KindOf(const WindowClass& windowClass, DWORD style) {
  DWORD kind = style & kControlKindMask;
  if (SameName(windowClass.name, "Button")) {
    if (kind == BS_AUTOCHECKBOX)
      return ControlKind::kCheckBox;
    if (kind == BS_GROUPBOX)
      return ControlKind::kGroupBox;
    return ControlKind::kPushButton;
  }
  if (SameName(windowClass.name, "Static")) {
    return kind == SS_BLACKFRAME ? ControlKind::kFrame : ControlKind::kLabel;
  }
  if (SameName(windowClass.name, "Edit"))
    return ControlKind::kEdit;
  return ControlKind::kList;
}

QRect ClientRectOnScreen(const RECT& rect) {
  int width = std::max(0, rect.right - rect.left - 2 * kFrameBorder);
  int height = std::max(0, rect.bottom - rect.top - 2 * kFrameBorder - kCaptionHeight);
  return QRect(rect.left + kFrameBorder, rect.top + kFrameBorder + kCaptionHeight, width, height);
}

/// The top-level window's widget: its client area. The window manager's
/// frame stands in for the platform's fixed frame.
class TopLevelWidget final : public QWidget {
 public:
  explicit TopLevelWidget(HWND window) : window_(window) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, [this] { Settle(); });
  }

  bool applying = false;  // true while the stand-in itself sets the geometry

  /// Asks again for the size the procedure left, once the frame has been
  /// still a while.
  void TakeBackLater(int attempt) {
    settle_.start(std::min(kSettleMs << std::min(attempt, 5), kMaxSettleMs));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!applying)
      HandleUserGeometry(window_);
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (applying)
      return;
    if (Win16Window* record = Live(window_)) {
      QRect client = geometry();
      int width = record->rect.right - record->rect.left;
      int height = record->rect.bottom - record->rect.top;
      record->rect.left = client.x() - kFrameBorder;
      record->rect.top = client.y() - kFrameBorder - kCaptionHeight;
      record->rect.right = record->rect.left + width;
      record->rect.bottom = record->rect.top + height;
    }
  }
  void closeEvent(QCloseEvent* event) override {
    // The title bar's close button: the program decides, through WM_CLOSE.
    event->ignore();
    PostMessage(window_, WM_CLOSE, 0, 0);
  }

 private:
  /// On X11 the server tells whether the size took; the request goes again,
  /// less and less often, until it has.
  void Settle() {
    Win16Window* record = Live(window_);
    if (!record)
      return;
    QRect wanted = ClientRectOnScreen(record->rect);
    std::optional<QSize> actual = ServerClientSize(*this);
    if (actual ? *actual == wanted.size() && geometry() == wanted : geometry() == wanted)
      return;
    TakeBack(window_);
    if (actual && ++record->settleAttempts <= kMaxSettleAttempts) {
      RequestServerClientGeometry(*this, wanted);
      TakeBackLater(record->settleAttempts);
    }
  }

  HWND window_;
  QTimer settle_;
};

QWidget* MakeTopLevelWidget(Win16Window& record) {
  auto* widget = new TopLevelWidget(&record);
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  if (record.windowClass->background) {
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
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (record.style & WS_SYSMENU)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (record.style & WS_MINIMIZEBOX)
    flags |= Qt::WindowMinimizeButtonHint;
  if (record.style & WS_MAXIMIZEBOX)
    flags |= Qt::WindowMaximizeButtonHint;
  widget->setWindowFlags(flags);
  return widget;
}

void Forget(HWND window) {
  State& state = GetState();
  if (state.focus == window)
    state.focus = nullptr;
  if (Win16Window* record = Live(window); record && record->widget) {
    state.byWidget.erase(record->widget.data());
  }
  state.windows.erase(window);
}

}  // namespace

State& GetState() {
  static State* state = [] {
    auto* made = new State;
    AddBuiltInClasses(*made);
    return made;
  }();
  return *state;
}

void ResetState() {
  State& state = GetState();
  ClearCursor();
  // Top-level widgets own their children's widgets: delete those, then
  // drop every record.
  std::vector<QWidget*> topLevels;
  for (auto& [handle, record] : state.windows) {
    if (!record->parent && record->widget)
      topLevels.push_back(record->widget.data());
  }
  state.windows.clear();
  state.byWidget.clear();
  for (QWidget* widget : topLevels)
    delete widget;
  state.desktop.reset();
  state.desktopSize.reset();
  state.classes.clear();
  AddBuiltInClasses(state);
  state.queue.clear();
  state.quitDue = false;
  state.quitCode = 0;
  state.keyEvents.clear();
  state.lastTakenKeyToken = 0;
  state.replayingKey = false;
  state.focus = nullptr;
  state.icons.clear();
  state.arrowCursor.reset();
  state.waitCursor.reset();
  state.currentCursor = nullptr;
  state.brushes.clear();
  state.idleSteps.clear();
  state.scriptGiven = false;
  state.createWindowCalls = 0;
  state.failCreateWindowAt = 0;
  state.recordMessages = false;
  state.recordedMessages.clear();
  state.messageBoxHandler = nullptr;
  state.fileDialogHandler = nullptr;
}

Win16Window* Live(HWND handle) {
  if (!handle)
    return nullptr;
  State& state = GetState();
  if (handle == state.desktop.get())
    return handle;
  auto found = state.windows.find(handle);
  return found == state.windows.end() ? nullptr : found->second.get();
}

HWND WindowOfWidget(const QObject* widget) {
  State& state = GetState();
  for (const QObject* object = widget; object; object = object->parent()) {
    auto found = state.byWidget.find(object);
    if (found != state.byWidget.end())
      return found->second;
  }
  return nullptr;
}

bool TakesUserInput(HWND window) {
  Win16Window* record = Live(window);
  return record && !(record->style & WS_DISABLED) && record->modalDepth == 0;
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win16Window* record = Live(window);
  if (!record || !record->windowClass)
    return 0;
  State& state = GetState();
  if (state.recordMessages && !record->windowClass->builtIn) {
    MSG recorded;
    recorded.hwnd = window;
    recorded.message = message;
    recorded.wParam = wParam;
    recorded.lParam = lParam;
    state.recordedMessages.push_back(recorded);
  }
  try {
    return record->windowClass->procedure(window, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    EndForLackOfMemory();
  }
}

HWND FocusWindow(HWND window, Qt::FocusReason reason) {
  State& state = GetState();
  HWND previous = Live(state.focus) ? state.focus : nullptr;
  Win16Window* record = Live(window);
  if (!record || !record->widget)
    return previous;
  state.focus = window;
  record->widget->setFocus(reason);
  return previous;
}

void ApplyGeometry(HWND window) {
  Win16Window* record = Live(window);
  if (!record || !record->widget)
    return;
  if (!record->parent) {
    auto* widget = static_cast<TopLevelWidget*>(record->widget.data());
    widget->applying = true;
    widget->setGeometry(ClientRectOnScreen(record->rect));
    widget->applying = false;
    return;
  }
  const RECT& rect = record->rect;
  record->widget->setGeometry(rect.left, rect.top, std::max(0, rect.right - rect.left),
                              std::max(0, rect.bottom - rect.top));
}

void HandleUserGeometry(HWND window) {
  Win16Window* record = Live(window);
  if (!record || !record->widget || record->parent)
    return;
  QWidget* widget = record->widget.data();
  QRect client = widget->geometry();
  WINDOWPOS position;
  position.hwnd = window;
  position.x = client.x() - kFrameBorder;
  position.y = client.y() - kFrameBorder - kCaptionHeight;
  position.cx = client.width() + 2 * kFrameBorder;
  position.cy = client.height() + 2 * kFrameBorder + kCaptionHeight;
  position.flags = SWP_NOZORDER;
  int oldWidth = record->rect.right - record->rect.left;
  int oldHeight = record->rect.bottom - record->rect.top;
  if (position.cx == oldWidth && position.cy == oldHeight)
    return;  // a move, or our own size
  if (position.x == record->rect.left && position.y == record->rect.top) {
    position.flags |= SWP_NOMOVE;
  }
  const WINDOWPOS proposed = position;
  SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  record = Live(window);  // the procedure may have destroyed it
  if (!record)
    return;
  bool refused = position.cx != proposed.cx || position.cy != proposed.cy ||
                 position.x != proposed.x || position.y != proposed.y;
  record->rect = {position.x, position.y, position.x + position.cx, position.y + position.cy};
  auto* topLevel = static_cast<TopLevelWidget*>(widget);
  if (!refused) {
    record->lastRefusedSize = QSize();
    return;
  }
  // Qt cannot refuse a size the window manager has given: take it back at
  // once, which most managers accept. One that gives the same size again is
  // dragging the frame, or holds the window maximized: ask again once the
  // frame has been still a while, and less and less often while it insists.
  QSize proposedSize(proposed.cx, proposed.cy);
  if (proposedSize != record->lastRefusedSize) {
    record->lastRefusedSize = proposedSize;
    record->settleAttempts = 0;
    TakeBack(window);
  }
  topLevel->TakeBackLater(0);
}

void TakeBack(HWND window) {
  Win16Window* record = Live(window);
  if (!record || !record->widget || record->parent)
    return;
  auto* widget = static_cast<TopLevelWidget*>(record->widget.data());
  if (widget->geometry() == ClientRectOnScreen(record->rect))
    return;
  widget->applying = true;
  if (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    widget->setWindowState(widget->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
  }
  widget->applying = false;
  ApplyGeometry(window);
}

void DestroyWindowTree(HWND window) {
  Win16Window* record = Live(window);
  if (!record)
    return;
  // The window hears of its end first, then its children, as on the
  // platform; records go once every procedure has been told.
  CallProcedure(window, WM_DESTROY, 0, 0);
  record = Live(window);
  if (!record)
    return;
  std::vector<HWND> children = record->children;
  for (HWND child : children)
    DestroyWindowTree(child);
  record = Live(window);
  if (!record)
    return;
  if (Win16Window* parent = Live(record->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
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
  State& state = GetState();
  state.classes.push_back(std::move(registered));
  return static_cast<ATOM>(state.classes.size());
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE /*instance*/, void* /*param*/) {
  State& state = GetState();
  ++state.createWindowCalls;
  if (state.failCreateWindowAt > 0 && --state.failCreateWindowAt == 0)
    return nullptr;
  if (!className)
    return nullptr;
  const WindowClass* windowClass = FindClass(className);
  if (!windowClass)
    return nullptr;
  bool child = (style & WS_CHILD) != 0;
  Win16Window* parentRecord = child ? Live(parent) : nullptr;
  if (child && (!parentRecord || !parentRecord->widget))
    return nullptr;
  // Controls stand in a window; the program's classes are for top-level
  // windows.
  if (child != windowClass->builtIn)
    return nullptr;

  auto record = std::make_unique<Win16Window>();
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
  state.byWidget[widget] = handle;
  state.windows[handle] = std::move(record);
  if (child)
    parentRecord->children.push_back(handle);

  Win16Window& made = *handle;
  ShowCaption(made);
  widget->setEnabled(!(style & WS_DISABLED));
  WatchKeys(widget);
  ApplyGeometry(handle);
  if (child) {
    widget->setVisible((style & WS_VISIBLE) != 0);
  } else if (style & WS_VISIBLE) {
    widget->show();
  }
  return handle;
}

BOOL ShowWindow(HWND window, int showCommand) {
  Win16Window* record = Live(window);
  if (!record || !record->widget)
    return FALSE;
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
      if (Win16Window* focused = Live(GetState().focus); focused && focused->widget) {
        focused->widget->setFocus(Qt::OtherFocusReason);
      }
      record->widget->activateWindow();
    }
  }
  return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Win16Window* record = Live(window);
  if (!record || !record->widget)
    return FALSE;
  BOOL wasDisabled = (record->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) {
    record->style &= ~WS_DISABLED;
  } else {
    record->style |= WS_DISABLED;
  }
  record->widget->setEnabled(enable != FALSE);
  return wasDisabled;
}

HWND SetFocus(HWND window) {
  return FocusWindow(window, Qt::OtherFocusReason);
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  Win16Window* record = Live(window);
  if (!record)
    return FALSE;
  record->caption = text ? text : "";
  ShowCaption(*record);
  return TRUE;
}

int GetWindowText(HWND window, LPSTR buffer, int maxCount) {
  Win16Window* record = Live(window);
  if (!record || !buffer || maxCount < 1)
    return 0;
  std::size_t count = std::min(record->caption.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, record->caption.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

namespace {
Win16Window* ChildById(HWND dialog, int id) {
  Win16Window* record = Live(dialog);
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

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Win16Window* record = Live(window);
  if (!record || record == GetState().desktop.get())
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
  record = Live(window);
  if (!record)
    return FALSE;
  RECT rect = record->rect;
  if (!(position.flags & SWP_NOMOVE)) {
    rect.left = position.x;
    rect.top = position.y;
  }
  int newWidth =
      (position.flags & SWP_NOSIZE) ? record->rect.right - record->rect.left : position.cx;
  int newHeight =
      (position.flags & SWP_NOSIZE) ? record->rect.bottom - record->rect.top : position.cy;
  rect.right = rect.left + newWidth;
  rect.bottom = rect.top + newHeight;
  record->rect = rect;
  ApplyGeometry(window);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  if (!Live(window))
    return FALSE;
  LetScreenPaint();
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Win16Window* record = Live(window);
  if (!record || !rect)
    return FALSE;
  if (record == GetState().desktop.get()) {
    State& state = GetState();
    QSize size = state.desktopSize ? *state.desktopSize : QSize(0, 0);
    QRect screen(QPoint(0, 0), size);
    if (!state.desktopSize) {
      if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry();
    }
    *rect = {screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()};
    return TRUE;
  }
  RECT result = record->rect;
  // A child's rectangle stands in its parent's client area.
  for (Win16Window* parent = Live(record->parent); parent; parent = Live(parent->parent)) {
    int originX = parent->rect.left;
    int originY = parent->rect.top;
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

HWND GetDesktopWindow() {
  State& state = GetState();
  if (!state.desktop)
    state.desktop = std::make_unique<Win16Window>();
  return state.desktop.get();
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (message == WM_CLOSE)
    DestroyWindowTree(window);
  return 0;
}
