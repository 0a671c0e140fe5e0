// Icons, cursors and brushes.
#include <QApplication>
#include <QFile>
#include <QIcon>

#include "platform/win16/internal.h"

namespace zarvinek::win16 {

// Qt keeps the override cursor itself, apart from this record. ResetState therefore calls this
// before it replaces the record: once overrideSet was lost, nothing would take the override away.
void ClearCursor() {
  CursorState& cursors = Cursors();
  if (cursors.overrideSet) {
    QApplication::restoreOverrideCursor();
    cursors.overrideSet = false;
  }
  cursors.current = nullptr;
}

namespace {

// A resource may be named by a number carried in the pointer itself, such as 1 or 0xFFFF. Such a
// value points at no text, so LoadIcon must test for it before it reads the name as a string.
bool IsNumbered(LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

/// The platform's cursor of this shape, made on first use.
HCURSOR SharedCursor(std::unique_ptr<Win16Cursor>& cursor, Qt::CursorShape shape) {
  if (!cursor) {
    cursor = std::make_unique<Win16Cursor>();
    cursor->shape = shape;
  }
  return cursor.get();
}

HCURSOR ArrowCursor() {
  return SharedCursor(Cursors().arrow, Qt::ArrowCursor);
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
  // The vector owns the icons through pointers, so growing it leaves earlier handles valid.
  // Loading the same name twice adds two records with two handles.
  auto& icons = Registry().icons;
  icons.push_back(std::move(icon));
  return icons.back().get();
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (instance)
    return nullptr;  // the program ships no cursors
  if (name == IDC_ARROW)
    return ArrowCursor();
  if (name == IDC_WAIT)
    return SharedCursor(Cursors().wait, Qt::WaitCursor);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& cursors = Cursors();
  // With no cursor set, the arrow is reported as the previous one, so a caller can always hand the
  // result back to SetCursor.
  HCURSOR previous = cursors.current ? cursors.current : ArrowCursor();
  cursors.current = cursor;
  bool wait = cursor && cursor->shape != Qt::ArrowCursor;
  // Qt stacks override cursors, and each one set needs its own restore. At most one is kept here:
  // a second non-arrow cursor changes the top entry, and null or the arrow removes it.
  if (wait && !cursors.overrideSet) {
    QApplication::setOverrideCursor(QCursor(cursor->shape));
    cursors.overrideSet = true;
  } else if (wait) {
    QApplication::changeOverrideCursor(QCursor(cursor->shape));
  } else if (cursors.overrideSet) {
    QApplication::restoreOverrideCursor();
    cursors.overrideSet = false;
  }
  LetScreenPaint(true);  // the cursor shows before a long command goes on
  return previous;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<Win16Brush>();
  brush->color = color;
  auto& brushes = Registry().brushes;
  brushes.push_back(std::move(brush));
  return brushes.back().get();
}
