// The result list of the window: adding lines as a long check run does,
// with the screen repainted as the lines arrive, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/win16/application.h"
#include "platform/win16/win16.h"

namespace {

LRESULT BenchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

/// Adds state.range(0) lines to a shown list box, each through LB_ADDSTRING
/// as the result lines of a run come.
void AddLines(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = BenchWndProc;
  windowClass.lpszClassName = "BenchClass";
  RegisterClass(&windowClass);  // refused after the first time: it stays registered
  HWND window = CreateWindow("BenchClass", "Zarvinek", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 470,
                             600, nullptr, 0, nullptr, nullptr);
  HWND list = CreateWindow("Listbox", "", WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | WS_VSCROLL, 18,
                           354, 430, 162, window, 5, nullptr, nullptr);
  const std::string line = "! /home/jana/site/chapter/page.htm (123): ../images/picture.png";
  for (auto _ : state) {
    state.PauseTiming();
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    state.ResumeTiming();
    for (int i = 0; i < lines; ++i) {
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    benchmark::DoNotOptimize(SendMessage(list, LB_GETCOUNT, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * lines);
  SendMessage(window, WM_CLOSE, 0, 0);  // DefWindowProc destroys it
}

BENCHMARK(AddLines)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  auto platform = zarvinek::win16::Win16Application::Start(argv[0]);
  if (!platform)
    return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
