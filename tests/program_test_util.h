// TEST-ONLY: running the window program offscreen, with its message boxes
// and file dialogs answered by the test and recorded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/win16/testing.h"
#include "platform/win16/win16.h"
#include "ui/main_window.h"

namespace zarvinek::testing {

namespace seam = win16::testing;

/// The program-wide variables of the window as WinMain finds them at
/// start: one run of the program in a test must not leave its shape, its
/// flags or its documents to the next.
inline void ResetProgramVariables() {
  mainWindow = nullptr;
  controlHandles.fill(nullptr);
  resultsShown = 0;
  busy = 0;
  depthText[0] = '\0';
  directoryFilePath[0] = '\0';
  directoryFileName[0] = '\0';
  EmptyDocumentList(documentList);
}

/// The answer of a cautious user to a message box: No to a question,
/// Cancel to Retry/Cancel, OK otherwise.
inline int CautiousAnswer(const seam::MessageBoxRequest& request) {
  switch (request.type & kMessageBoxButtonsMask) {
    case MB_YESNO:
      return IDNO;
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

/// Each test starts from the program as freshly started: the platform reset
/// and the program-wide variables of the window as WinMain finds them.
class ProgramTest : public ::testing::Test {
 protected:
  struct Box {
    seam::MessageBoxRequest request;
    bool busyMeanwhile;
  };
  struct Dialog {
    seam::FileDialogRequest request;
    bool busyMeanwhile;
  };

  void SetUp() override { StartWithCautiousUser(); }
  void TearDown() override {
    seam::ResetPlatform();
    ResetProgramVariables();
  }

  /// Message boxes take the answers queued here, and then answer as a
  /// cautious user would: No, Cancel or OK. File dialogs choose the paths
  /// queued here (none: cancelled), then cancel.
  void StartWithCautiousUser() {
    seam::ResetPlatform();
    ResetProgramVariables();
    boxes.clear();
    dialogs.clear();
    answers.clear();
    chosenFiles.clear();
    duringBox = nullptr;
    seam::SetMessageBoxHandler([this](const seam::MessageBoxRequest& request) {
      boxes.push_back({request, busy != 0});
      if (duringBox)
        duringBox(request);
      if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
      }
      return CautiousAnswer(request);
    });
    seam::SetFileDialogHandler([this](const seam::FileDialogRequest& request) {
      dialogs.push_back({request, busy != 0});
      seam::FileDialogAnswer answer;
      if (!chosenFiles.empty()) {
        answer.path = chosenFiles.front();
        chosenFiles.pop_front();
      }
      return answer;
    });
  }

  /// Runs the program; `steps` run one by one while it waits for messages,
  /// each after the messages that the one before caused. The program ends
  /// after the last step.
  static int RunProgram(std::vector<std::function<void()>> steps) {
    steps.push_back([] { PostQuitMessage(0); });
    seam::RunWhenIdle(std::move(steps));
    char commandLine[] = "";
    return WinMain(seam::ProgramInstance(), nullptr, commandLine, SW_SHOWNORMAL);
  }

  static bool Checked(int id) { return IsDlgButtonChecked(mainWindow, id) == BST_CHECKED; }
  static RECT WindowRect(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
  }

  static std::vector<std::string> ResultLines() {
    std::vector<std::string> lines;
    LRESULT count = SendDlgItemMessage(mainWindow, kResultListId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      auto index = static_cast<WPARAM>(i);
      std::string line(static_cast<std::size_t>(
                           SendDlgItemMessage(mainWindow, kResultListId, LB_GETTEXTLEN, index, 0)) +
                           1,
                       '\0');
      SendDlgItemMessage(mainWindow, kResultListId, LB_GETTEXT, index,
                         reinterpret_cast<LPARAM>(line.data()));
      line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  static void AddResultLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      SendDlgItemMessage(mainWindow, kResultListId, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(line.c_str()));
    }
  }

  std::vector<Box> boxes;
  std::vector<Dialog> dialogs;
  std::deque<int> answers;
  std::deque<std::optional<std::string>> chosenFiles;
  /// Called inside each message box, before it is answered.
  std::function<void(const seam::MessageBoxRequest&)> duringBox;
};

}  // namespace zarvinek::testing
