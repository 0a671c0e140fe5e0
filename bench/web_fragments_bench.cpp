// What checking fragments costs a web run: `--web --follow` over every
// page of Debian's python3.11-doc (from its directory, files warm in the
// page cache; ZARVINEK_BENCH_SITE names another directory), with the
// fragment check and without it, on one core:
//
//   BM_WebRun/0   no fragment check (--no-fragments)
//   BM_WebRun/1   fragments checked
//
// Each reports pages and links per second, and the counters of the
// fragment check: fragment links, broken ones, pages read ahead of their
// turn for their anchors, pages read for their anchors alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/web/web_run.h"
#include "platform/posix_file_system.h"

namespace zarvinek::web {
namespace {

std::string Site() {
  const char* site = std::getenv("ZARVINEK_BENCH_SITE");
  return site != nullptr && *site != '\0' ? site : "/usr/share/doc/python3.11/html";
}

class QuietHost final : public WebRunHost {
 public:
  void AddResultLine(std::string_view) override {}
  void OnDocumentNotOpened(std::string_view, const MessageText&) override {}
  void OnMessage(const MessageText&) override {}
};

void BM_WebRun(benchmark::State& state) {
  PosixFileSystem files;
  const std::string site = Site();
  if (!files.IsDirectory(site)) {
    state.SkipWithError(("needs the HTML of a site in " + site).c_str());
    return;
  }
  WebCheckOptions options;
  options.files = {site};
  options.followLinks = true;
  options.checkFragments = state.range(0) != 0;
  WebRunResult result;
  for (auto _ : state) {
    QuietHost host;
    result = RunWebCheck(options, files, host);
    benchmark::DoNotOptimize(result.tally.okCount);
  }
  auto rate = benchmark::Counter::kIsIterationInvariantRate;
  state.counters["pages"] = benchmark::Counter(double(result.tally.documentsProcessed), rate);
  state.counters["links"] = benchmark::Counter(double(result.tally.LinksFound()), rate);
  state.counters["fragment_links"] = double(result.fragmentLinks);
  state.counters["broken_fragments"] = double(result.brokenFragments);
  state.counters["read_ahead"] = double(result.pagesReadAhead);
  state.counters["read_for_anchors"] = double(result.pagesReadForAnchors);
  state.counters["read_ahead_peak_MiB"] = double(result.readAheadPeakBytes) / (1 << 20);
}
BENCHMARK(BM_WebRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvinek::web
