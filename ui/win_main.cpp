// The entry point: the main window, its controls, and the message loop.
#include <cstddef>
#include <cstdint>

#include "engine/document_list.h"
#include "platform/win16/win16.h"
#include "ui/main_window.h"
#include "ui/main_wnd_proc.h"

namespace zarvinek {
namespace {

constexpr const char* kMainWindowClass = "MyClass";

/// The window is centred as if it were this much taller, so that it stands
/// a little above the middle of the screen.
constexpr std::int16_t kCentringAllowance = 40;

/// Row 3, box 101, is tested and shown only once rows 4 to 6 (the depth
/// field with its frame, and its label) stand.
constexpr std::size_t kDepthBoxRow = 2;
constexpr std::size_t kDepthBoxShownAfterRow = 5;

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASS windowClass;
  windowClass.style = 0;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIcon(instance, "TheIcon");
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kMainWindowClass;
  return RegisterClass(&windowClass) != 0;
}

/// Half of `length`, as a signed 16-bit division truncating toward zero
/// (a desktop narrower than the window gives a negative position).
std::int16_t Half(int length) {
  return static_cast<std::int16_t>(static_cast<std::int16_t>(length) / 2);
}

HWND CreateMainWindow(HINSTANCE instance) {
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  int x = Half(desktop.right - desktop.left - windowWidth);
  int y = Half(desktop.bottom - desktop.top - collapsedHeight - kCentringAllowance);
  return CreateWindow(kMainWindowClass, kProgramCaption, WS_OVERLAPPEDWINDOW, x, y, windowWidth,
                      collapsedHeight, nullptr, 0, instance, nullptr);
}

HWND CreateControl(const ControlRow& row, HINSTANCE instance) {
  return CreateWindow(row.className, row.caption, WS_CHILD | row.style, row.x, row.y, row.width,
                      row.height, mainWindow, static_cast<HMENU>(row.id), instance, nullptr);
}

/// Creates the controls in table order, each shown as soon as it stands;
/// false as soon as one cannot be created.
bool CreateControls(HINSTANCE instance) {
  for (std::size_t row = 0; row < controlTable.size(); ++row) {
    const ControlRow& control = controlTable[row];
    HWND handle = CreateControl(control, instance);
    if (row == kDepthBoxRow) {
      controlHandles[static_cast<std::size_t>(control.slot)] = handle;
    } else {
      if (!handle)
        return false;
      if (control.slot != kNoSlot)
        controlHandles[static_cast<std::size_t>(control.slot)] = handle;
      ShowWindow(handle, SW_SHOWNORMAL);
    }
    if (row == kDepthBoxShownAfterRow) {
      if (!BoxHandle(kBoxDepthLimit))
        return false;
      ShowWindow(BoxHandle(kBoxDepthLimit), SW_SHOWNORMAL);
    }
  }
  return true;
}

/// Takes messages until the quit message; each goes first to the dialog
/// keyboard of the main window. Returns the quit message's exit code.
int RunMessageLoop() {
  MSG message;
  while (GetMessage(&message, nullptr, 0, 0)) {
    if (!IsDialogMessage(mainWindow, &message)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  return static_cast<std::int16_t>(message.wParam);
}

}  // namespace
}  // namespace zarvinek

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR /*commandLine*/,
            int /*showCommand*/) {
  using namespace zarvinek;
  // An earlier instance has registered the class already.
  if (!previousInstance && !RegisterMainWindowClass(instance))
    return 0;
  mainWindow = CreateMainWindow(instance);
  if (!mainWindow)
    return 0;
  if (!CreateControls(instance))
    return 0;
  SetFocus(ControlAt(kAddFileSlot));
  ShowWindow(mainWindow, SW_SHOWNORMAL);
  CreateDocumentList(documentList);
  return RunMessageLoop();
}
