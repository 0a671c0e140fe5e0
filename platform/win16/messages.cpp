// The message queue, the keyboard's way through it, and the dialog keyboard.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <memory>

#include "platform/codepage.h"
#include "platform/win16/internal.h"

namespace zarvinek::win16 {
namespace {

WPARAM VirtualKeyOf(const QKeyEvent& event) {
  int key = event.key();
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    default:
      break;
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<WPARAM>(key);
  }
  return VK_OTHER;
}

/// Turns every key that reaches a widget of ours into a queued message, and
/// keeps Qt's own mnemonics and focus chain out of the way: the program's
/// IsDialogMessage decides what Tab, Enter, Escape and Alt+letter do.
class KeyRouter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    MessageQueue& queue = Queue();
    switch (event->type()) {
      case QEvent::Shortcut:
        return true;
      case QEvent::ShortcutOverride:
        if (queue.replayingKey)
          return false;
        event->accept();
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        if (queue.replayingKey)
          return false;
        HWND target = WindowOfWidget(watched);
        if (!RecordIfLive(target))
          return false;
        QueueKey(target, *static_cast<QKeyEvent*>(event));
        return true;
      }
      case QEvent::FocusIn:
        if (HWND focused = WindowOfWidget(watched); RecordIfLive(focused)) {
          queue.focus = focused;
          // The focused control always shows its focus, as on the platform,
          // however it got it: not only after Qt's own Tab key.
          static_cast<QWidget*>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        }
        return false;
      default:
        return false;
    }
  }

 private:
  static void QueueKey(HWND target, const QKeyEvent& event) {
    MessageQueue& queue = Queue();
    LPARAM token = queue.nextKeyToken++;
    queue.keyEvents[token].reset(static_cast<QKeyEvent*>(event.clone()));
    bool alt = (event.modifiers() & Qt::AltModifier) != 0;
    bool press = event.type() == QEvent::KeyPress;
    UINT message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
    PostMessage(target, message, VirtualKeyOf(event), token);
  }
};

/// Holds the user input that reaches a window of the program while a
/// command is under way (the program is not waiting in GetMessage), to hand
/// it to its widget when the program waits again. Qt itself keeps input
/// back while a command lets the screen paint, but a modal box that the
/// command opens would take it and drop it, as its owner is disabled; and
/// input that reaches a widget meanwhile by another way would be handled in
/// the middle of the command.
class InputHolder final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    MessageQueue& queue = Queue();
    if (queue.waiting || queue.replayingKey || !IsUserInput(event->type()) ||
        !watched->isWidgetType() || !InWindowOfTheProgram(static_cast<QWidget*>(watched))) {
      return false;
    }
    queue.heldInput.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }

 private:
  // A box that a command opens (a message box, a file dialog) is owned by a
  // window of the program but is a top-level window of Qt's own: its input
  // is what the box's loop, and so the command, waits for.
  static bool InWindowOfTheProgram(QWidget* widget) {
    QWidget* topLevel = widget->window();
    Win16Window* record = RecordIfLive(WindowOfWidget(topLevel));
    return record != nullptr && record->widget.data() == topLevel;
  }

  static bool IsUserInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
        return true;
      default:
        return false;
    }
  }
};

/// Hands the input held during a command to its widgets, in the order in
/// which it came; the program waits now, so nothing is held again.
void ReleaseHeldInput() {
  MessageQueue& queue = Queue();
  std::vector<MessageQueue::HeldInput> held = std::move(queue.heldInput);
  queue.heldInput.clear();
  for (MessageQueue::HeldInput& input : held) {
    if (input.receiver)
      QCoreApplication::sendEvent(input.receiver.data(), input.event.get());
  }
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

bool IsWithin(HWND window, HWND ancestor) {
  for (Win16Window* record = RecordIfLive(window); record; record = RecordIfLive(record->parent)) {
    if (record == ancestor)
      return true;
  }
  return false;
}

bool TakesInput(const Win16Window& window) {
  return (window.style & WS_VISIBLE) && !(window.style & WS_DISABLED) && window.widget;
}

/// The children of `dialog` in creation order, starting after `from` (or at
/// the first when `from` is not among them), wrapping round, forward or
/// backward; `from` itself comes last.
std::vector<HWND> ChildrenAfter(const Win16Window& dialog, HWND from, bool backward) {
  std::vector<HWND> order = dialog.children;
  if (backward)
    std::reverse(order.begin(), order.end());
  auto at = std::find(order.begin(), order.end(), from);
  if (at == order.end())
    return order;
  std::vector<HWND> result(at + 1, order.end());
  result.insert(result.end(), order.begin(), at + 1);
  return result;
}

HWND NextTabStop(const Win16Window& dialog, HWND from, bool backward) {
  for (HWND child : ChildrenAfter(dialog, from, backward)) {
    Win16Window* record = RecordIfLive(child);
    if (record && TakesInput(*record) && (record->style & WS_TABSTOP))
      return child;
  }
  return nullptr;
}

/// The mnemonic of a caption: the character after a single '&', in capitals;
/// 0 when it has none.
char32_t MnemonicOf(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&')
      continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    QString shown = ScreenText(caption.substr(i + 1, 4));
    if (shown.isEmpty())
      return 0;
    return shown.at(0).toUpper().unicode();
  }
  return 0;
}

bool MatchesMnemonic(const QKeyEvent& key, char32_t mnemonic) {
  if (mnemonic == 0)
    return false;
  if (static_cast<char32_t>(key.key()) == mnemonic)
    return true;
  QString text = key.text().toUpper();
  return text.size() == 1 && text.at(0).unicode() == mnemonic;
}

/// Alt and a mnemonic letter: clicks the button or check box, or focuses
/// the first tab stop after the group box, whose caption has it.
bool ActivateMnemonic(Win16Window& dialog, const QKeyEvent& key) {
  for (HWND child : ChildrenAfter(dialog, Queue().focus, false)) {
    Win16Window* record = RecordIfLive(child);
    if (!record || !TakesInput(*record))
      continue;
    if (record->kind != ControlKind::kPushButton && record->kind != ControlKind::kCheckBox &&
        record->kind != ControlKind::kGroupBox) {
      continue;
    }
    if (!MatchesMnemonic(key, MnemonicOf(record->caption)))
      continue;
    if (record->kind == ControlKind::kGroupBox) {
      if (HWND next = NextTabStop(dialog, child, false))
        FocusWindow(next, Qt::ShortcutFocusReason);
      return true;
    }
    if (record->kind == ControlKind::kCheckBox) {
      FocusWindow(child, Qt::ShortcutFocusReason);
      record->check = record->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      ShowCheck(*record);
    }
    SendMessage(record->parent, WM_COMMAND, static_cast<WPARAM>(record->id), BN_CLICKED);
    return true;
  }
  return false;
}

/// Enter and Escape: the command of IDOK or IDCANCEL, unless the window has
/// a disabled button of that identifier.
void SendDialogCommand(Win16Window& dialog, int id) {
  for (HWND child : dialog.children) {
    Win16Window* record = RecordIfLive(child);
    if (record && record->id == id && (record->style & WS_DISABLED))
      return;
  }
  SendMessage(&dialog, WM_COMMAND, static_cast<WPARAM>(id), BN_CLICKED);
}

/// A test's script (testing::RunWhenIdle): its next step runs only once Qt
/// has nothing left to deliver and the queue is empty; with no step left,
/// the quit message comes.
void RunTestStepWhenIdle() {
  MessageQueue& queue = Queue();
  TestHooks& hooks = Hooks();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!queue.messages.empty() || queue.quitDue)
    return;
  if (!hooks.idleSteps.empty()) {
    auto step = std::move(hooks.idleSteps.front());
    hooks.idleSteps.pop_front();
    step();
    return;
  }
  hooks.scriptGiven = false;
  PostQuitMessage(testing::kScriptEnded);
}

}  // namespace

void WatchKeys(QWidget* widget) {
  MessageQueue& queue = Queue();
  if (!queue.keyRouter)
    queue.keyRouter = std::make_unique<KeyRouter>();
  widget->installEventFilter(queue.keyRouter.get());
  if (!queue.inputHolder) {
    queue.inputHolder = std::make_unique<InputHolder>();
    QCoreApplication::instance()->installEventFilter(queue.inputHolder.get());
  }
}

void HoldUserInput() {
  if (Queue().waiting)
    return;
  // Twice: on X11 input reaches Qt in two steps (the server's events, then
  // Qt's own), and what is left for the box's loop would be dropped there.
  for (int round = 0; round < 2; ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

const QKeyEvent* KeyEventOf(LPARAM token) {
  MessageQueue& queue = Queue();
  auto found = queue.keyEvents.find(token);
  return found == queue.keyEvents.end() ? nullptr : found->second.get();
}

void ReplayKey(HWND window, LPARAM token) {
  Win16Window* record = RecordIfLive(window);
  MessageQueue& queue = Queue();
  auto found = queue.keyEvents.find(token);
  if (!record || !record->widget || found == queue.keyEvents.end())
    return;
  queue.replayingKey = true;
  QCoreApplication::sendEvent(record->widget.data(), found->second.get());
  queue.replayingKey = false;
}

}  // namespace zarvinek::win16

using namespace zarvinek::win16;

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !RecordIfLive(window))
    return FALSE;
  MSG queued;
  queued.hwnd = window;
  queued.message = message;
  queued.wParam = wParam;
  queued.lParam = lParam;
  Queue().messages.push_back(queued);
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
  return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProcedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  MessageQueue& queue = Queue();
  queue.quitDue = true;
  queue.quitCode = exitCode;
}

BOOL GetMessage(MSG* message, HWND /*window*/, UINT /*firstMessage*/, UINT /*lastMessage*/) {
  if (!message)
    return FALSE;
  MessageQueue& queue = Queue();
  if (queue.lastTakenKeyToken) {
    queue.keyEvents.erase(queue.lastTakenKeyToken);
    queue.lastTakenKeyToken = 0;
  }
  queue.waiting = true;
  ReleaseHeldInput();
  struct EndOfWaiting {
    ~EndOfWaiting() { Queue().waiting = false; }
  } endOfWaiting;
  for (;;) {
    queue.waiting = true;  // again: a test's step may have reset the platform
    FlushLists();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!queue.messages.empty()) {
      *message = queue.messages.front();
      queue.messages.pop_front();
      if (IsKeyMessage(message->message))
        queue.lastTakenKeyToken = message->lParam;
      return TRUE;
    }
    if (queue.quitDue) {
      queue.quitDue = false;
      *message = MSG{};
      message->message = WM_QUIT;
      message->wParam = static_cast<WPARAM>(queue.quitCode);
      return FALSE;
    }
    if (Hooks().scriptGiven) {
      RunTestStepWhenIdle();
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

BOOL IsDialogMessage(HWND dialog, MSG* message) {
  Win16Window* record = RecordIfLive(dialog);
  if (!record || !message || !IsKeyMessage(message->message))
    return FALSE;
  if (!IsWithin(message->hwnd, dialog))
    return FALSE;
  const QKeyEvent* key = KeyEventOf(message->lParam);
  bool down = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
  if (message->message == WM_SYSKEYDOWN) {
    return key && ActivateMnemonic(*record, *key) ? TRUE : FALSE;
  }
  switch (message->wParam) {
    case VK_TAB: {
      if (down) {
        bool backward =
            key && ((key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab);
        if (HWND next = NextTabStop(*record, Queue().focus, backward))
          FocusWindow(next, backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
      }
      return TRUE;
    }
    case VK_RETURN:
      if (down)
        SendDialogCommand(*record, IDOK);
      return TRUE;
    case VK_ESCAPE:
      if (down)
        SendDialogCommand(*record, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL TranslateMessage(const MSG* message) {
  return message && IsKeyMessage(message->message) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* message) {
  if (!message || !RecordIfLive(message->hwnd))
    return 0;
  return CallProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}
