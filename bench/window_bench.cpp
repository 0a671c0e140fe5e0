// The window during a long run: the whole python3.11-doc site checked from
// its index with "follow links" and every verdict listed (about 124,000
// result lines), as a user starts it: the results panel shown, the file
// added through the file dialog, the boxes clicked, Start clicked. Runs on
// Qt's offscreen platform through the stand-in's test seam, and measures
//   - the run: from the click on Start to its end, median of RUNS runs;
//   - the result list's painting during the run: how many times it was
//     painted and the longest stretch without a painting;
//   - zarvinek-check on the same file with the same options (a child
//     process, output to /dev/null) right after each run, and the ratio of
//     each pair, their median printed.
//
//   window_bench [INDEX.html [RUNS]]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win16/application.h"
#include "platform/win16/testing.h"
#include "platform/win16/win16.h"
#include "tests/child_process.h"
#include "ui/main_window.h"

namespace {

namespace seam = zarvinek::win16::testing;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run of zarvinek-check with the options of the window's run.
double RunCommandLine(const std::string& index) {
  zarvinek::testing::ChildOptions options;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--follow", "--show-all", index};
  options.out = zarvinek::testing::ChildOutput::kDrop;
  options.err = zarvinek::testing::ChildOutput::kDrop;
  options.timeout = std::chrono::minutes(10);
  const zarvinek::testing::ChildResult result = zarvinek::testing::RunChild(options);
  if (!result.started || result.timedOut)
    std::fprintf(stderr, "zarvinek-check: %s\n", result.Describe().c_str());
  return Seconds(result.elapsed);
}

std::size_t paintsBefore = 0;

struct WindowRun {
  double seconds = 0;
  long lines = 0;
  std::size_t paints = 0;
  double longestWithoutPaint = 0;
  double commandLineSeconds = 0;  // the zarvinek-check run made right after
};

// The control of the main window with identifier `id`.
HWND Control(int id) {
  for (HWND control : seam::Children(zarvinek::mainWindow)) {
    if (seam::Id(control) == id)
      return control;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string index = argc > 1 ? argv[1] : "/usr/share/doc/python3.11/html/index.html";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  auto platform = zarvinek::win16::Win16Application::Start(argv[0]);
  if (!platform)
    return 1;

  // Every file dialog chooses the index; every message box is answered OK
  // (only a document that cannot be opened would ask, Retry or Cancel).
  seam::SetFileDialogHandler([&](const seam::FileDialogRequest&) {
    seam::FileDialogAnswer answer;
    answer.path = index;
    return answer;
  });
  seam::SetMessageBoxHandler([](const seam::MessageBoxRequest&) { return IDCANCEL; });

  std::vector<WindowRun> windowRuns;
  Clock::time_point began;
  std::vector<std::function<void()>> steps;
  steps.push_back([] { seam::Click(zarvinek::controlHandles[zarvinek::kResultsButtonSlot]); });
  for (int id : {100, 108, 109, 110, 111})  // follow links; list : * @ #
    steps.push_back([id] { seam::Click(Control(id)); });
  for (int run = 0; run < runs; ++run) {
    steps.push_back([] {
      if (SendDlgItemMessage(zarvinek::mainWindow, zarvinek::kResultListId, LB_GETCOUNT, 0, 0) > 0)
        seam::Click(zarvinek::controlHandles[zarvinek::kClearResultsSlot]);
    });
    steps.push_back([] { seam::Click(zarvinek::controlHandles[zarvinek::kAddFileSlot]); });
    // The click queues the command; the run is over when the program next
    // waits for a message, which is when the step after it runs.
    steps.push_back([&began] {
      seam::RecordPaints(zarvinek::controlHandles[zarvinek::kResultListSlot]);
      paintsBefore =
          seam::RecordedPaints(zarvinek::controlHandles[zarvinek::kResultListSlot]).size();
      began = Clock::now();
      seam::Click(zarvinek::controlHandles[zarvinek::kStartSlot]);
    });
    steps.push_back([&began, &windowRuns, &index] {
      auto ended = Clock::now();
      HWND list = zarvinek::controlHandles[zarvinek::kResultListSlot];
      WindowRun result;
      result.seconds = Seconds(ended - began);
      result.lines = long(
          SendDlgItemMessage(zarvinek::mainWindow, zarvinek::kResultListId, LB_GETCOUNT, 0, 0));
      std::vector<Clock::time_point> paints = seam::RecordedPaints(list);
      paints.erase(paints.begin(), paints.begin() + long(paintsBefore));
      Clock::time_point last = began;
      for (Clock::time_point paint : paints) {
        if (paint > ended)
          break;
        result.longestWithoutPaint = std::max(result.longestWithoutPaint, Seconds(paint - last));
        last = paint;
        ++result.paints;
      }
      result.longestWithoutPaint = std::max(result.longestWithoutPaint, Seconds(ended - last));
      // zarvinek-check right after, so that each pair meets the machine
      // in the same state.
      result.commandLineSeconds = RunCommandLine(index);
      windowRuns.push_back(result);
    });
  }
  steps.push_back([] { PostQuitMessage(0); });
  seam::RunWhenIdle(std::move(steps));
  char commandLine[] = "";
  WinMain(platform->instance(), nullptr, commandLine, SW_SHOWNORMAL);

  std::vector<double> windowSeconds, cliSeconds, ratios;
  double longestGap = 0;
  for (const WindowRun& run : windowRuns) {
    windowSeconds.push_back(run.seconds);
    cliSeconds.push_back(run.commandLineSeconds);
    ratios.push_back(run.seconds / run.commandLineSeconds);
    longestGap = std::max(longestGap, run.longestWithoutPaint);
    std::printf(
        "window run: %.3f s, %ld result lines, %zu paintings, longest without one %.0f ms; "
        "zarvinek-check: %.3f s\n",
        run.seconds, run.lines, run.paints, run.longestWithoutPaint * 1000, run.commandLineSeconds);
  }
  std::printf("window: median %.3f s; longest stretch without painting the list: %.0f ms\n",
              Median(windowSeconds), longestGap * 1000);
  std::printf("zarvinek-check --follow --show-all: median %.3f s\n", Median(cliSeconds));
  std::printf("window / zarvinek-check: %.2f (median of the ratios of each pair)\n",
              Median(ratios));
  return 0;
}
