// How fast the scanner reads real HTML, and how fast a whole site is
// checked. The corpus is the HTML of Debian's python3.11-doc package:
//
//   BM_ScanFile       the pages concatenated to 100 MB in one file, read
//                     warm through the text reader and scanned, links
//                     counted but not checked;
//   BM_ScanInMemory   the same bytes scanned from memory, without reader;
//   BM_ScanInMemoryByTable  the same with the table-driven reference loop;
//   BM_CheckSite      a whole run with --follow and every verdict listed over
//                     two copies of the site (trees of symbolic links to the
//                     installed files, so that every page has two paths),
//                     reached from one start page: about 100 MB of HTML.
//
// Each reports bytes per second and links per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/check_host.h"
#include "engine/check_run.h"
#include "engine/document_list.h"
#include "engine/html_scanner.h"
#include "platform/posix_file_system.h"
#include "platform/text_reader.h"
#include "tests/temp_dir.h"

namespace zarvinek {
namespace {

namespace fs = std::filesystem;

const fs::path kSite = "/usr/share/doc/python3.11/html";
constexpr std::size_t kCorpusBytes = 100u * 1000u * 1000u;

// The corpus, made once in a temporary directory that goes with the program.
class Corpus final {
 public:
  static Corpus& Get() {
    static Corpus corpus;
    return corpus;
  }
  bool ok() const { return ok_; }
  const std::string& file() const { return file_; }
  const std::string& bytes() const { return bytes_; }
  const std::string& startPage() const { return startPage_; }

 private:
  Corpus() {
    if (!fs::is_directory(kSite))
      return;
    std::vector<fs::path> pages;
    for (const auto& entry : fs::recursive_directory_iterator(kSite)) {
      if (entry.is_regular_file() && entry.path().extension() == ".html") {
        pages.push_back(entry.path());
      }
    }
    std::sort(pages.begin(), pages.end());
    if (pages.empty())
      return;
    while (bytes_.size() < kCorpusBytes) {
      for (const fs::path& page : pages) {
        std::ifstream in(page, std::ios::binary);
        bytes_.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes_.size() >= kCorpusBytes)
          break;
      }
    }
    file_ = (dir_.path() / "corpus.html").string();
    std::ofstream(file_, std::ios::binary).write(bytes_.data(), std::streamsize(bytes_.size()));

    for (const char* copy : {"one", "two"})
      LinkTree(kSite, dir_.path() / copy);
    startPage_ = (dir_.path() / "start.html").string();
    std::ofstream(startPage_) << "<A HREF=\"one/index.html\"><A HREF=\"two/index.html\">\n";
    ok_ = true;
  }
  // The tree of `from` again under `to`: its directories, and a symbolic
  // link for every file.
  static void LinkTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      fs::path target = to / entry.path().lexically_relative(from);
      if (entry.is_directory()) {
        fs::create_directories(target);
      } else {
        fs::create_symlink(entry.path(), target);
      }
    }
  }

  bool ok_ = false;
  testing::TempDir dir_;
  std::string file_;
  std::string bytes_;
  std::string startPage_;
};

class CountingSink final : public LinkSink {
 public:
  void OnLink(std::string_view link, LinkContext, LineNumber, LinkColumns) override {
    ++links;
    benchmark::DoNotOptimize(link.data());
  }
  std::int64_t links = 0;
};

bool NeedCorpus(benchmark::State& state) {
  if (Corpus::Get().ok())
    return true;
  state.SkipWithError("needs the HTML of python3.11-doc under /usr/share/doc/python3.11/html");
  return false;
}

void ReportRates(benchmark::State& state, std::int64_t bytes, std::int64_t links) {
  state.SetBytesProcessed(bytes);
  state.counters["links"] = benchmark::Counter(double(links), benchmark::Counter::kIsRate);
}

void BM_ScanFile(benchmark::State& state) {
  if (!NeedCorpus(state))
    return;
  const std::string& file = Corpus::Get().file();
  PosixFileSystem files;
  TextReader reader;
  std::int64_t bytes = 0, links = 0;
  for (auto _ : state) {
    if (!reader.Open(files, file)) {
      state.SkipWithError("cannot open the corpus");
      return;
    }
    HtmlScanner scanner;
    CountingSink sink;
    for (auto chunk = reader.NextChunk(); !chunk.empty(); chunk = reader.NextChunk()) {
      scanner.Feed(chunk, sink);
      bytes += std::int64_t(chunk.size());
    }
    reader.Close();
    links += sink.links;
  }
  ReportRates(state, bytes, links);
}

void ScanInMemory(benchmark::State& state, void (*scan)(std::span<const std::uint8_t>, LinkSink&)) {
  if (!NeedCorpus(state))
    return;
  const std::string& text = Corpus::Get().bytes();
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  std::int64_t links = 0;
  for (auto _ : state) {
    CountingSink sink;
    scan(bytes, sink);
    links += sink.links;
  }
  ReportRates(state, std::int64_t(text.size()) * state.iterations(), links);
}

void BM_ScanInMemory(benchmark::State& state) {
  ScanInMemory(state, ScanHtmlBytes);
}
void BM_ScanInMemoryByTable(benchmark::State& state) {
  ScanInMemory(state, ScanHtmlBytesByTable);
}

// The window's boxes for a --follow --show-all run; lines are dropped.
class SilentHost final : public CheckHost {
 public:
  bool IsBoxChecked(int id) override {
    return id == kBoxFollowLinks || (id >= kBoxUnchecked && id <= kBoxSameDocument);
  }
  std::string DepthText() override { return {}; }
  void AddResultLine(std::string_view line) override { benchmark::DoNotOptimize(line.data()); }
  void ShowInformation(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  bool AskRetryCancel(std::string_view) override { return false; }
};

void BM_CheckSite(benchmark::State& state) {
  if (!NeedCorpus(state))
    return;
  std::int64_t bytes = 0, links = 0;
  for (auto _ : state) {
    DocumentList list;
    AddDocument(list, Corpus::Get().startPage(), false, 0, 0, nullptr, true);
    SilentHost host;
    PosixFileSystem files;
    CheckTally tally = RunCheck(list, host, files, {}, {});
    links += tally.LinksFound();
    state.PauseTiming();
    for (const DocumentEntry* e = list.head; e != nullptr; e = e->next) {
      std::error_code ignored;
      if (e->toBeScanned)
        bytes += std::int64_t(fs::file_size(e->path, ignored));
    }
    state.counters["documents"] = double(tally.documentsProcessed);
    state.ResumeTiming();
  }
  ReportRates(state, bytes, links);
}

BENCHMARK(BM_ScanFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanInMemoryByTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvinek
