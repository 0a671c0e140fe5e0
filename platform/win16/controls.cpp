// The built-in control classes "Button", "Static", "Edit" and "Listbox" on
// Qt widgets, and their shared window procedure.
#include <QAbstractListModel>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <cstring>
#include <limits>

#include "platform/codepage.h"
#include "platform/win16/internal.h"

namespace zarvinek::win16 {
namespace {

/// The rows of a "Listbox" are as high as the steps in which the program
/// sizes its list (16 pixels, and 2 more for its edges), so that whole rows
/// fill it; the system font's 12 pixels fit with room to spare.
constexpr int kListRowHeight = 16;

/// A line feed inside an entry (a quoted link may hold one) shows as a mark
/// and the rest of the entry follows on the same row, instead of a second
/// line that the row cannot show.
QString OneRowText(QString text) {
  text.replace(QLatin1Char('\n'), QChar(0x23CE));  // RETURN SYMBOL, in the system font
  return text;
}

/// Home and End go to the first and the last line, as in a list box; a
/// table view would go to the first and last column of the row.
class ListView final : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action == MoveHome || action == MoveEnd)
      modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
  }
};

}  // namespace

/// The strings of a "Listbox", held as the program's bytes and decoded only
/// for the rows on screen. New lines reach the view in batches (FlushLists),
/// so that adding a million lines costs a million appends, not a million
/// view updates.
class ListModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_)
      return {};
    return OneRowText(ScreenText(lines_[static_cast<std::size_t>(index.row())]));
  }

  std::size_t size() const { return lines_.size(); }
  const std::string& at(std::size_t index) const { return lines_[index]; }
  void Append(std::string_view line) { lines_.emplace_back(line); }

  /// True when there were new lines to show.
  bool Flush() {
    if (static_cast<std::size_t>(shown_) == lines_.size())
      return false;
    int last =
        static_cast<int>(std::min<std::size_t>(lines_.size(), std::numeric_limits<int>::max()));
    beginInsertRows(QModelIndex(), shown_, last - 1);
    shown_ = last;
    endInsertRows();
    return true;
  }

  void Clear() {
    beginResetModel();
    lines_.clear();
    lines_.shrink_to_fit();
    shown_ = 0;
    endResetModel();
  }

 private:
  std::vector<std::string> lines_;
  int shown_ = 0;
};

namespace {

// Whether the last row of the list is in view (or the list has too few
// rows to scroll at all).
bool ShowsItsEnd(const QAbstractItemView& view) {
  const QScrollBar* bar = view.verticalScrollBar();
  return bar == nullptr || bar->value() >= bar->maximum();
}

QWidget* MakeButton(Win16Window& window, QWidget* parent) {
  HWND handle = &window;
  if (window.kind == ControlKind::kGroupBox) {
    auto* box = new QGroupBox(parent);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
  }
  QAbstractButton* button = nullptr;
  if (window.kind == ControlKind::kCheckBox) {
    auto* box = new QCheckBox(parent);
    QObject::connect(box, &QCheckBox::toggled, [handle](bool checked) {
      if (Win16Window* record = RecordIfLive(handle))
        record->check = checked ? BST_CHECKED : BST_UNCHECKED;
    });
    button = box;
  } else {
    auto* push = new QPushButton(parent);
    push->setAutoDefault(false);
    push->setDefault((window.style & kControlKindMask) == BS_DEFPUSHBUTTON);
    button = push;
  }
  button->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(button, &QAbstractButton::clicked, [handle] {
    Win16Window* record = RecordIfLive(handle);
    if (record)
      PostMessage(record->parent, WM_COMMAND, static_cast<WPARAM>(record->id), BN_CLICKED);
  });
  return button;
}

QWidget* MakeStatic(Win16Window& window, QWidget* parent) {
  if (window.kind == ControlKind::kFrame) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
  }
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

QWidget* MakeEdit(Win16Window& window, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);  // no WS_BORDER: a frame of its own, if any, is a control of the program
  edit->setFocusPolicy(Qt::StrongFocus);
  HWND handle = &window;
  QObject::connect(edit, &QLineEdit::textEdited, [handle](const QString& text) {
    if (Win16Window* record = RecordIfLive(handle))
      record->caption = Utf8ToCp1250(text.toStdString());
  });
  return edit;
}

/// A one-column table view without headers or grid: unlike a list view,
/// which lays every row out again whenever rows arrive, a table with fixed
/// row heights takes a million rows in well under a second.
QWidget* MakeList(Win16Window& window, QWidget* parent) {
  auto* view = new ListView(parent);
  auto* model = new ListModel(view);
  view->setModel(model);
  view->horizontalHeader()->hide();
  view->horizontalHeader()->setStretchLastSection(true);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setMinimumSectionSize(kListRowHeight);
  view->verticalHeader()->setDefaultSectionSize(kListRowHeight);
  view->setShowGrid(false);
  view->setFrameShape(QFrame::NoFrame);  // no WS_BORDER
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTextElideMode(Qt::ElideNone);
  view->setWordWrap(false);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy((window.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
  view->setFocusPolicy(Qt::StrongFocus);
  window.list = model;
  return view;
}

LRESULT ListMessage(Win16Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListModel& list = *window.list;
  switch (message) {
    case LB_ADDSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (!text || list.size() >= static_cast<std::size_t>(std::numeric_limits<LRESULT>::max())) {
        return LB_ERR;
      }
      list.Append(text);
      LetScreenPaint();
      return static_cast<LRESULT>(list.size() - 1);
    }
    case LB_GETCOUNT:
      return static_cast<LRESULT>(list.size());
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
      if (wParam >= list.size())
        return LB_ERR;
      const std::string& line = list.at(wParam);
      if (message == LB_GETTEXT) {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
          return LB_ERR;
        std::memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\0';
      }
      return static_cast<LRESULT>(line.size());
    }
    case LB_RESETCONTENT:
      list.Clear();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

QWidget* MakeControlWidget(Win16Window& window, QWidget* parent) {
  switch (window.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kGroupBox:
      return MakeButton(window, parent);
    case ControlKind::kLabel:
    case ControlKind::kFrame:
      return MakeStatic(window, parent);
    case ControlKind::kEdit:
      return MakeEdit(window, parent);
    case ControlKind::kList:
    case ControlKind::kTopLevel:
      break;
  }
  return MakeList(window, parent);
}

LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win16Window* record = RecordIfLive(window);
  if (!record)
    return 0;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      ReplayKey(window, lParam);
      return 0;
    case LB_ADDSTRING:
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_RESETCONTENT:
      return record->list ? ListMessage(*record, message, wParam, lParam) : LB_ERR;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void ShowCaption(Win16Window& window) {
  QWidget* widget = window.widget.data();
  if (!widget)
    return;
  QString text = ScreenText(window.caption);
  switch (window.kind) {
    case ControlKind::kTopLevel:
      widget->setWindowTitle(text);
      break;
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
      static_cast<QAbstractButton*>(widget)->setText(text);
      break;
    case ControlKind::kGroupBox:
      static_cast<QGroupBox*>(widget)->setTitle(text);
      break;
    case ControlKind::kLabel:
      static_cast<QLabel*>(widget)->setText(text);
      break;
    case ControlKind::kEdit:
      static_cast<QLineEdit*>(widget)->setText(text);
      break;
    case ControlKind::kFrame:
    case ControlKind::kList:
      break;
  }
}

void ShowCheck(Win16Window& window) {
  if (window.kind != ControlKind::kCheckBox || !window.widget)
    return;
  static_cast<QCheckBox*>(window.widget.data())->setChecked(window.check == BST_CHECKED);
}

void FlushLists() {
  for (auto& [handle, record] : Registry().windows) {
    if (!record->list)
      continue;
    QAbstractItemView* view = ListViewOf(*record);
    // A list that shows its last line goes on showing its last line as lines
    // come, as a log does, so that a run is seen to fill it, and the lines of
    // a second run come into view below those of the first; one that the
    // user scrolled back stays where it was.
    const bool showsItsEnd = view && ShowsItsEnd(*view);
    if (!record->list->Flush() || !view)
      continue;
    if (showsItsEnd)
      view->scrollToBottom();
    // Painted at once: an update asked of Qt would wait for its next round
    // of events, which during a run comes only with the next LetScreenPaint.
    view->viewport()->repaint();
  }
}

void LetScreenPaint(bool now) {
  constexpr qint64 kPaintIntervalMs = 50;
  QElapsedTimer& sinceLast = Queue().sinceLastPaint;
  if (!now && sinceLast.isValid() && sinceLast.elapsed() < kPaintIntervalMs)
    return;
  sinceLast.start();
  FlushLists();
  // Painting, and the window manager's news, but no user input: that waits
  // for GetMessage, as the program takes no message during a command.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QAbstractItemView* ListViewOf(const Win16Window& window) {
  return window.kind == ControlKind::kList ? static_cast<QAbstractItemView*>(window.widget.data())
                                           : nullptr;
}

QString ScreenText(std::string_view bytes) {
  return QString::fromStdString(DisplayToUtf8(bytes));
}

}  // namespace zarvinek::win16
