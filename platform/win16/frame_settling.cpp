#include "platform/win16/frame_settling.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <optional>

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

class TopLevelWidget final : public QWidget {
 public:
  explicit TopLevelWidget(HWND window) : window_(window) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, [this] { Settle(); });
  }

  /// Puts the record's rectangle onto the widget, as the platform's own
  /// change.
  void Place() {
    Win16Window* record = RecordIfLive(window_);
    if (!record)
      return;
    placing_ = true;
    setGeometry(ClientRectOnScreen(record->rect));
    placing_ = false;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!placing_)
      HandleUserGeometry();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (placing_)
      return;
    if (Win16Window* record = RecordIfLive(window_)) {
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
  /// Offers the size that the user or the window manager gave to the
  /// procedure, and keeps what it leaves.
  void HandleUserGeometry() {
    Win16Window* record = RecordIfLive(window_);
    if (!record)
      return;
    QRect client = geometry();
    WINDOWPOS position;
    position.hwnd = window_;
    position.x = client.x() - kFrameBorder;
    position.y = client.y() - kFrameBorder - kCaptionHeight;
    position.cx = client.width() + 2 * kFrameBorder;
    position.cy = client.height() + 2 * kFrameBorder + kCaptionHeight;
    position.flags = SWP_NOZORDER;
    int oldWidth = record->rect.right - record->rect.left;
    int oldHeight = record->rect.bottom - record->rect.top;
    if (position.cx == oldWidth && position.cy == oldHeight)
      return;  // a move, or our own size
    if (position.x == record->rect.left && position.y == record->rect.top)
      position.flags |= SWP_NOMOVE;
    const WINDOWPOS proposed = position;
    SendMessage(window_, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    record = RecordIfLive(window_);  // the procedure may have destroyed it
    if (!record)
      return;
    bool refused = position.cx != proposed.cx || position.cy != proposed.cy ||
                   position.x != proposed.x || position.y != proposed.y;
    record->rect = {position.x, position.y, position.x + position.cx, position.y + position.cy};
    if (!refused) {
      lastRefusedSize_ = QSize();
      return;
    }
    // Take the size back at once, which most managers accept. One that
    // gives the same size again is dragging the frame, or holds the window
    // maximized: ask again once the frame has been still a while.
    QSize proposedSize(proposed.cx, proposed.cy);
    if (proposedSize != lastRefusedSize_) {
      lastRefusedSize_ = proposedSize;
      settleAttempts_ = 0;
      TakeBack();
    }
    TakeBackLater(0);
  }

  /// Puts the window back to the record's size where the window manager
  /// has it otherwise.
  void TakeBack() {
    Win16Window* record = RecordIfLive(window_);
    if (!record || geometry() == ClientRectOnScreen(record->rect))
      return;
    placing_ = true;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
      setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    placing_ = false;
    Place();
  }

  /// Asks again for the size the procedure left, once the frame has been
  /// still a while, and less and less often while the manager insists.
  void TakeBackLater(int attempt) {
    settle_.start(std::min(kSettleMs << std::min(attempt, 5), kMaxSettleMs));
  }

  /// On X11 the server tells whether the size took; the request goes again
  /// until it has.
  void Settle() {
    Win16Window* record = RecordIfLive(window_);
    if (!record)
      return;
    QRect wanted = ClientRectOnScreen(record->rect);
    std::optional<QSize> actual = ServerClientSize(*this);
    if (actual ? *actual == wanted.size() && geometry() == wanted : geometry() == wanted)
      return;
    TakeBack();
    if (actual && ++settleAttempts_ <= kMaxSettleAttempts) {
      RequestServerClientGeometry(*this, wanted);
      TakeBackLater(settleAttempts_);
    }
  }

  HWND window_;
  QTimer settle_;
  bool placing_ = false;    // true while the stand-in itself sets the geometry
  QSize lastRefusedSize_;   // the window manager's last size taken back
  int settleAttempts_ = 0;  // how often it was asked for again since
};

}  // namespace

QRect ClientRectOnScreen(const RECT& rect) {
  int width = std::max(0, rect.right - rect.left - 2 * kFrameBorder);
  int height = std::max(0, rect.bottom - rect.top - 2 * kFrameBorder - kCaptionHeight);
  return QRect(rect.left + kFrameBorder, rect.top + kFrameBorder + kCaptionHeight, width, height);
}

QWidget* NewTopLevelWidget(HWND window) {
  return new TopLevelWidget(window);
}

void PlaceTopLevelWidget(HWND window) {
  Win16Window* record = RecordIfLive(window);
  if (record && record->widget && !record->parent)
    static_cast<TopLevelWidget*>(record->widget.data())->Place();
}

}  // namespace zarvinek::win16
