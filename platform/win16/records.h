// The records behind the stand-in's handles: a window with the Qt widget
// that shows it, a window class, an icon, a cursor, a brush. Qt is visible
// here; nothing outside platform/win16/ includes this header.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/win16/win16.h"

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
