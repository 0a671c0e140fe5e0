#include "ui/main_wnd_proc.h"

#include "engine/option_boxes.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/window_shape.h"

namespace zarvinek {
namespace {

/// Carries out the command of control `id`; false when it has none.
bool RunCommand(WPARAM id) {
  switch (id) {
    case kStartId:
      StartCheckRun();
      return true;
    case kQuitId:
      QuitAfterQuestion();
      return true;
    case kAddFileId:
      AddFileToCheck();
      return true;
    case kResultsButtonId:
      ToggleResultsPanel();
      return true;
    case kSaveResultsId:
      SaveResults();
      return true;
    case kClearResultsId:
      ClearResults();
      return true;
    case kBoxFollowLinks:
      FollowLinksClicked();
      return true;
    case kBoxDepthLimit:
      DepthLimitClicked();
      return true;
    case kBoxDirectoryFile:
      DirectoryFileClicked();
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The window is going: so is the program.
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // Closing the window asks the quit question, as the "&Konec" button
      // does.
      PostMessage(window, WM_COMMAND, kQuitId, 0);
      return 0;
    case WM_WINDOWPOSCHANGING:
      // Never passed on: the rule decides every size.
      return ApplySizeRule(*reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_COMMAND:
      // On the control's identifier alone; the notification is not looked
      // at.
      if (RunCommand(wParam))
        return 0;
      return DefWindowProc(window, message, wParam, lParam);
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace zarvinek
