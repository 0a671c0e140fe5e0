// How fast web mode's HTML tokenizer reads real HTML: every page of
// Debian's python3.11-doc package, held in memory (warm), each page one
// call as in a web run, on one core:
//
//   BM_TokenizePages     the tokenizer, each start tag's attributes counted
//                        and their values touched;
//   BM_OldScannerPages   the default mode's scanner over the same pages, for
//                        comparison.
//
// Each reports bytes per second, and start tags or links per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/page_corpus.h"
#include "engine/html_scanner.h"
#include "engine/web/html_tokenizer.h"

namespace zarvinek {
namespace {

namespace fs = std::filesystem;

const fs::path kSite = "/usr/share/doc/python3.11/html";

const Pages& GetPages() {
  static const Pages pages =
      ReadPagesBelow(kSite, [](const fs::path& path) { return path.extension() == ".html"; });
  return pages;
}

bool NeedPages(benchmark::State& state) {
  if (!GetPages().pages.empty())
    return true;
  state.SkipWithError("needs the HTML of python3.11-doc under /usr/share/doc/python3.11/html");
  return false;
}

class CountingTagSink final : public web::StartTagSink {
 public:
  void OnStartTag(const web::StartTag& tag) override {
    ++tags;
    for (const web::TagAttribute& attribute : tag.attributes) {
      benchmark::DoNotOptimize(attribute.value.data());
      ++attributes;
    }
  }
  std::int64_t tags = 0;
  std::int64_t attributes = 0;
};

void BM_TokenizePages(benchmark::State& state) {
  if (!NeedPages(state))
    return;
  std::int64_t tags = 0, attributes = 0;
  for (auto _ : state) {
    CountingTagSink sink;
    for (const std::string& page : GetPages().pages)
      web::TokenizeHtml(page, sink);
    tags += sink.tags;
    attributes += sink.attributes;
  }
  state.SetBytesProcessed(GetPages().bytes * std::int64_t(state.iterations()));
  state.counters["tags"] = benchmark::Counter(double(tags), benchmark::Counter::kIsRate);
  state.counters["attributes"] =
      benchmark::Counter(double(attributes), benchmark::Counter::kIsRate);
}

class CountingLinkSink final : public LinkSink {
 public:
  void OnLink(std::string_view link, LinkContext, LineNumber, LinkColumns) override {
    ++links;
    benchmark::DoNotOptimize(link.data());
  }
  std::int64_t links = 0;
};

void BM_OldScannerPages(benchmark::State& state) {
  if (!NeedPages(state))
    return;
  std::int64_t links = 0;
  for (auto _ : state) {
    CountingLinkSink sink;
    for (const std::string& page : GetPages().pages) {
      ScanHtmlBytes({reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}, sink);
    }
    links += sink.links;
  }
  state.SetBytesProcessed(GetPages().bytes * std::int64_t(state.iterations()));
  state.counters["links"] = benchmark::Counter(double(links), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TokenizePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OldScannerPages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvinek
