// TEST-ONLY: the test seam of the stand-in (platform/win16/testing.h).
#include "platform/win16/testing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include "platform/win16/internal.h"

namespace zarvinek::win16::testing {
namespace {

// Notes the moment of every paint event of the widgets it watches.
class PaintRecorder final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The moment is noted before the widget handles the event. The base class's answer lets the
    // event go on, so watching a widget does not stop it from painting.
    if (event->type() == QEvent::Paint)
      times.push_back(std::chrono::steady_clock::now());
    return QObject::eventFilter(watched, event);
  }
  std::vector<std::chrono::steady_clock::time_point> times;
};

// Gives null both for a handle that is no longer live and for a live record whose widget Qt has
// already deleted, since the record's QPointer then reads as null. Callers need just the one
// check.
QWidget* WidgetOf(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record ? record->widget.data() : nullptr;
}

// Qt's own focus comes first. When Qt reports none, the focus kept in the message queue stands in,
// so keys can still be sent; the result is null when that names no live window either.
QWidget* FocusedWidget() {
  if (QWidget* focused = QApplication::focusWidget())
    return focused;
  return WidgetOf(Queue().focus);
}

Qt::Key QtKeyOf(WPARAM key) {
  switch (key) {
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_ESCAPE:
      return Qt::Key_Escape;
    case VK_SPACE:
      return Qt::Key_Space;
    case VK_HOME:
      return Qt::Key_Home;
    case VK_END:
      return Qt::Key_End;
    default:
      return static_cast<Qt::Key>(key);  // capitals and digits are Qt's keys too
  }
}

// '&' marks take no room in this measure: "&Open" is as wide as "Open". Text that exactly fills
// the room still fits; one pixel more in either direction does not.
bool TextFits(const QFontMetrics& metrics, const QString& text, const QRect& room) {
  QSize needed = metrics.size(Qt::TextShowMnemonic, text);
  return needed.width() <= room.width() && needed.height() <= room.height();
}

}  // namespace

void ResetPlatform() {
  ResetState();
}

HINSTANCE ProgramInstance() {
  // The same address comes back on every call, and ResetPlatform leaves it alone, so a handle
  // taken before a reset still compares equal afterwards.
  static Win16Instance instance;
  return &instance;
}

void SetDesktopSize(int width, int height) {
  Hooks().desktopSize = QSize(width, height);
}

void RunWhenIdle(std::vector<std::function<void()>> steps) {
  TestHooks& hooks = Hooks();
  // Steps left over from an earlier call are dropped, not appended to. An empty list still counts
  // as a given script.
  hooks.idleSteps.assign(steps.begin(), steps.end());
  hooks.scriptGiven = true;
}

void FailCreateWindowCall(int n) {
  Hooks().failCreateWindowAt = n;
}
int CreateWindowCalls() {
  return Hooks().createWindowCalls;
}

void RecordMessages(bool on) {
  Hooks().recordMessages = on;
  // The list is emptied when recording is switched off as well as on, so a test has to read
  // RecordedMessages before it calls RecordMessages(false).
  Hooks().recordedMessages.clear();
}
std::vector<MSG> RecordedMessages() {
  return Hooks().recordedMessages;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  Hooks().messageBoxHandler = std::move(handler);
}
void SetFileDialogHandler(FileDialogHandler handler) {
  Hooks().fileDialogHandler = std::move(handler);
}

std::string ClassName(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record && record->windowClass ? record->windowClass->name : "";
}

DWORD Style(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record ? record->style : 0;
}

int Id(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record ? record->id : 0;
}

HWND Parent(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record ? record->parent : nullptr;
}

std::vector<HWND> Children(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record ? record->children : std::vector<HWND>{};
}

RECT RectInParent(HWND window) {
  Win16Window* record = RecordIfLive(window);
  return record ? record->rect : RECT{};
}

RECT ClientAreaOnScreen(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget)
    return {};
  // For a top-level widget geometry() leaves out the window frame, so it already gives the client
  // area in screen coordinates; a child's origin has to be mapped. Right and bottom are exclusive:
  // an origin of 10 and a width of 100 give a right edge of 110.
  QPoint origin = widget->isWindow() ? widget->geometry().topLeft() : widget->mapToGlobal(QPoint());
  return {origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

bool IsEnabled(HWND window) {
  return TakesUserInput(window);
}

bool IsVisibleOnScreen(HWND window) {
  QWidget* widget = WidgetOf(window);
  return widget && widget->isVisible();
}

UINT CheckState(HWND window) {
  Win16Window* record = RecordIfLive(window);
  if (!record)
    return BST_UNCHECKED;
  // A check box is read from its widget, which is what a user's click changes first; every other
  // kind of window answers from the state in its record.
  if (auto* box = qobject_cast<QCheckBox*>(record->widget.data())) {
    return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }
  return record->check;
}

std::string ShownText(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget)
    return "";
  // This test comes before the casts because a top-level window shows its text in the title bar. A
  // widget of none of the kinds below, such as a list, gives an empty string.
  if (widget->isWindow())
    return widget->windowTitle().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return button->text().toStdString();
  if (auto* box = qobject_cast<QGroupBox*>(widget))
    return box->title().toStdString();
  if (auto* label = qobject_cast<QLabel*>(widget))
    return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    return edit->text().toStdString();
  return "";
}

bool CaptionFits(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget || widget->isWindow())
    return true;
  QStyle* style = widget->style();
  QFontMetrics metrics = widget->fontMetrics();
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    // The style works out the room from this option, not from the widget alone. initFrom copies
    // the general state, such as the size and font metrics, but not the text, which has to be
    // added.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return TextFits(metrics, box->text(),
                    style->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // Some styles draw an extra frame around the default button, which leaves less room for its
    // text, so the style has to be told.
    if (button->isDefault())
      option.features |= QStyleOptionButton::DefaultButton;
    return TextFits(metrics, button->text(),
                    style->subElementRect(QStyle::SE_PushButtonContents, &option, button));
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = Qt::AlignLeft;
    QRect label =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // Two things must hold: the label's rectangle lies wholly within the group box, and the title
    // fits in that rectangle. A title that fits its label still fails when the label runs past the
    // edge of the box.
    return group->rect().contains(label) && TextFits(metrics, group->title(), label);
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    QRect room = label->contentsRect();
    // The text is wrapped at words to the label's width and then measured. Three lines of 14
    // pixels need 42, so they fail in a room 40 high; a single word wider than the room fails by
    // its width.
    QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, label->text());
    return needed.width() <= room.width() && needed.height() <= room.height();
  }
  return true;
}

int ListRowsShown(HWND window) {
  Win16Window* record = RecordIfLive(window);
  QAbstractItemView* view = record ? ListViewOf(*record) : nullptr;
  return view ? view->model()->rowCount() : 0;
}

std::string ListShownRow(HWND window, int row) {
  Win16Window* record = RecordIfLive(window);
  QAbstractItemView* view = record ? ListViewOf(*record) : nullptr;
  if (!view)
    return "";
  return view->model()->data(view->model()->index(row, 0)).toString().toStdString();
}

std::vector<std::string> ListRowsInView(HWND window) {
  std::vector<std::string> rows;
  Win16Window* record = RecordIfLive(window);
  QAbstractItemView* view = record ? ListViewOf(*record) : nullptr;
  if (!view || !view->isVisible())
    return rows;
  const QRect area = view->viewport()->rect();
  // Each step probes one point, takes the row found there and moves to just below it: a row whose
  // bottom is at 15 sends the next probe to 16. A row cut off by the lower edge is still included,
  // and the first empty point ends the walk, so a short list stops after its last row.
  for (int y = area.top(); y <= area.bottom();) {
    const QModelIndex index = view->indexAt(QPoint(area.left() + 1, y));
    if (!index.isValid())
      break;
    rows.push_back(index.data().toString().toStdString());
    y = view->visualRect(index).bottom() + 1;
  }
  return rows;
}

int ListRowHeight(HWND window) {
  Win16Window* record = RecordIfLive(window);
  auto* view = record ? qobject_cast<QTableView*>(ListViewOf(*record)) : nullptr;
  // A dead handle, a window without a list view and a view that is no table all end as null here
  // and give 0.
  return view ? view->verticalHeader()->defaultSectionSize() : 0;
}

int ListCurrentRow(HWND window) {
  Win16Window* record = RecordIfLive(window);
  QAbstractItemView* view = record ? ListViewOf(*record) : nullptr;
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

HWND FocusedWindow() {
  if (QWidget* focused = QApplication::focusWidget())
    return WindowOfWidget(focused);
  // The focus handle in the queue is checked before it is returned, so a window that has since
  // been destroyed is reported as null.
  return RecordIfLive(Queue().focus) ? Queue().focus : nullptr;
}

bool WaitCursorShown() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}

IconFacts ClassIcon(HWND window) {
  Win16Window* record = RecordIfLive(window);
  if (!record || !record->windowClass || !record->windowClass->icon)
    return {};
  const QIcon& icon = record->windowClass->icon->icon;
  QList<QSize> sizes = icon.availableSizes();
  // The first size that the icon offers is examined, or 32 x 32 when it names none.
  QImage image = icon.pixmap(sizes.isEmpty() ? QSize(32, 32) : sizes.first()).toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) != 0)
        colours.insert(pixel);
    }
  }
  return {image.width(), image.height(), static_cast<int>(colours.size())};
}

void Click(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget)
    return;
  QPoint at = widget->rect().center();
  // A check box reacts to clicks on its mark and text, and in a wide box with a short caption the
  // middle can lie beyond both. The click therefore goes to the centre of the mark.
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
  }
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void PressKey(WPARAM key, bool shift, bool alt) {
  QWidget* widget = FocusedWidget();
  if (!widget)
    return;
  Qt::KeyboardModifiers modifiers;
  if (shift)
    modifiers |= Qt::ShiftModifier;
  if (alt)
    modifiers |= Qt::AltModifier;
  QTest::keyClick(widget, QtKeyOf(key), modifiers);
}

void TypeText(const std::string& utf8) {
  QWidget* widget = FocusedWidget();
  if (!widget)
    return;
  // All characters go to the widget that had the focus at the start, even if the focus moves
  // meanwhile. Typing "a" sends key 65 with the text "a": the key code comes from the capital, the
  // text keeps the case, and no Shift is reported for capitals.
  for (QChar character : QString::fromStdString(utf8)) {
    int key = character.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

void UserResize(HWND window, int width, int height) {
  QWidget* widget = WidgetOf(window);
  if (!widget || !widget->isWindow())
    return;
  // Qt's resize sets the area inside the frame, so a border on each side and the caption come off
  // the whole size. With a border of 4 and a caption of 20, for example, 300 x 200 would become
  // 292 x 172.
  widget->resize(width - 2 * kFrameBorder, height - 2 * kFrameBorder - kCaptionHeight);
  QApplication::processEvents();
}

void UserMaximize(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget || !widget->isWindow())
    return;
  widget->showMaximized();
  QApplication::processEvents();
}

void UserClose(HWND window) {
  // close() sends the widget a close event first, which can be refused, so the window may still be
  // there afterwards.
  if (QWidget* widget = WidgetOf(window))
    widget->close();
}

void RecordPaints(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget)
    return;
  // Each window has one recorder until the reset. A second call keeps the times noted so far, and
  // installing the same filter again does not make Qt call it twice for an event.
  std::unique_ptr<QObject>& recorder = Hooks().paintRecorders[window];
  if (!recorder)
    recorder = std::make_unique<PaintRecorder>();
  // A list paints its rows on its viewport.
  if (auto* view = qobject_cast<QAbstractItemView*>(widget))
    view->viewport()->installEventFilter(recorder.get());
  widget->installEventFilter(recorder.get());
}

std::vector<std::chrono::steady_clock::time_point> RecordedPaints(HWND window) {
  auto& recorders = Hooks().paintRecorders;
  auto found = recorders.find(window);
  if (found == recorders.end())
    return {};
  // The cast relies on RecordPaints, which puts nothing but PaintRecorder objects into this map.
  // The caller gets a copy of the times, which later paints do not change.
  return static_cast<const PaintRecorder&>(*found->second).times;
}

}  // namespace zarvinek::win16::testing
