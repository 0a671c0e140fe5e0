// Icons, cursors and brushes.
#include <QApplication>
#include <QFile>
#include <QIcon>

#include "platform/win16/internal.h"

namespace zarvinek::win16 {

void ClearCursor() {
  State& state = GetState();
  if (state.overrideCursorSet) {
    QApplication::restoreOverrideCursor();
    state.overrideCursorSet = false;
  }
  state.currentCursor = nullptr;
}

namespace {

bool IsNumbered(LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

HCURSOR ArrowCursor() {
  State& state = GetState();
  if (!state.arrowCursor) {
    state.arrowCursor = std::make_unique<Win16Cursor>();
    state.arrowCursor->shape = Qt::ArrowCursor;
  }
  return state.arrowCursor.get();
}

}  // namespace
}  // namespace zarvinek::win16

using namespace zarvinek::win16;

HICON LoadIcon(HINSTANCE /*instance*/, LPCSTR name) {
  if (!name || IsNumbered(name))
    return nullptr;
  QString path = QStringLiteral(":/icons/") + QString::fromUtf8(name);
  if (!QFile::exists(path))
    return nullptr;
  auto icon = std::make_unique<Win16Icon>();
  icon->icon = QIcon(path);
  if (icon->icon.isNull())
    return nullptr;
  State& state = GetState();
  state.icons.push_back(std::move(icon));
  return state.icons.back().get();
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (instance)
    return nullptr;  // the program ships no cursors
  State& state = GetState();
  if (name == IDC_ARROW)
    return ArrowCursor();
  if (name == IDC_WAIT) {
    if (!state.waitCursor) {
      state.waitCursor = std::make_unique<Win16Cursor>();
      state.waitCursor->shape = Qt::WaitCursor;
    }
    return state.waitCursor.get();
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  State& state = GetState();
  HCURSOR previous = state.currentCursor ? state.currentCursor : ArrowCursor();
  state.currentCursor = cursor;
  bool wait = cursor && cursor->shape != Qt::ArrowCursor;
  if (wait && !state.overrideCursorSet) {
    QApplication::setOverrideCursor(QCursor(cursor->shape));
    state.overrideCursorSet = true;
  } else if (wait) {
    QApplication::changeOverrideCursor(QCursor(cursor->shape));
  } else if (state.overrideCursorSet) {
    QApplication::restoreOverrideCursor();
    state.overrideCursorSet = false;
  }
  LetScreenPaint(true);  // the cursor shows before a long command goes on
  return previous;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<Win16Brush>();
  brush->color = color;
  State& state = GetState();
  state.brushes.push_back(std::move(brush));
  return state.brushes.back().get();
}
