/*
 * Reads a check run's options from the main window's controls and shows its result lines, messages
 * and questions there.
 */
#include "ui/window_host.h"

#include "platform/win16/win16.h"
#include "ui/main_window.h"

namespace zarvinek {

bool WindowHost::IsBoxChecked(int id) {
  return IsDlgButtonChecked(mainWindow, id) == BST_CHECKED;
}

std::string WindowHost::DepthText() {
  // 1023 with the terminating zero: the field's text is read as the run has
  // always read it.
  GetWindowText(ControlAt(kDepthFieldSlot), depthText, kTextBufferSize - 1);
  return depthText;
}

void WindowHost::AddResultLine(std::string_view line) {
  // The view need not end in a zero, which the platform's calls rely on; this copy adds one.
  zeroTerminated_.assign(line);
  SendDlgItemMessage(mainWindow, kResultListId, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(zeroTerminated_.c_str()));
}

int WindowHost::Ask(std::string_view text, UINT type) {
  zeroTerminated_.assign(text);
  return MessageBox(mainWindow, zeroTerminated_.c_str(), kProgramCaption, type);
}

void WindowHost::ShowInformation(std::string_view text) {
  Ask(text, MB_OK | MB_ICONINFORMATION);
}

bool WindowHost::AskYesNo(std::string_view text) {
  return Ask(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// False for Cancel, and also when the box cannot be opened, since MessageBox then returns 0.
bool WindowHost::AskRetryCancel(std::string_view text) {
  return Ask(text, MB_RETRYCANCEL) == IDRETRY;
}

// UpdateWindow sends WM_PAINT straight to the window procedure, so invalid areas are painted
// without a return to the message loop.
void WindowHost::OnDocumentStarted(std::string_view, const CheckTally&) {
  UpdateWindow(mainWindow);
}

void WindowHost::OnVerdict(const LinkVerdict&, const CheckTally&) {
  UpdateWindow(mainWindow);
}

}  // namespace zarvinek
