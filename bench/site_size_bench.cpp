// How a whole run of zarvinek-check grows with the size of the site: sites
// of 10,000 and 100,000 documents, linked in a chain and in a wide tree,
// each checked with --follow by the zarvinek-check of this build in a
// child process. Prints, per site, the best wall time of three runs and the
// peak resident memory, and the growth from 10,000 to 100,000: time and
// the memory above that of a one-document run should both grow about
// tenfold (linear in the number of paths), with no part that grows with
// the square.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/child_process.h"
#include "tests/site_generator.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using zarvinek::testing::SiteShape;

struct Measure {
  double seconds = 0;
  long peakKb = 0;
};

// One run of zarvinek-check on `start`, its output dropped.
Measure RunOnce(const std::string& start) {
  zarvinek::testing::ChildOptions options;
  options.arguments = {ZARVINEK_CHECK_PROGRAM, "--follow", "--stats", start};
  options.out = zarvinek::testing::ChildOutput::kDrop;
  options.err = zarvinek::testing::ChildOutput::kInherit;
  // A run over 100,000 documents takes seconds; ten minutes means a hang.
  options.timeout = std::chrono::minutes(10);
  const zarvinek::testing::ChildResult result = zarvinek::testing::RunChild(options);
  if (!result.ExitedWith(0))
    std::fprintf(stderr, "zarvinek-check: %s\n", result.Describe().c_str());
  Measure measure;
  measure.seconds = std::chrono::duration<double>(result.elapsed).count();
  measure.peakKb = long(result.peakResidentKb);
  return measure;
}

Measure Best(const std::string& start) {
  Measure best = RunOnce(start);
  for (int i = 0; i < 2; ++i) {
    Measure next = RunOnce(start);
    if (next.seconds < best.seconds)
      best.seconds = next.seconds;
    if (next.peakKb > best.peakKb)
      best.peakKb = next.peakKb;
  }
  return best;
}

}  // namespace

int main() {
  const zarvinek::testing::TempDir dir;
  const fs::path& root = dir.path();
  const Measure base =
      Best(zarvinek::testing::WriteSite((root / "one").string(), SiteShape::kChain, 1));
  std::printf("one document: %ld kB peak\n", base.peakKb);
  std::printf("%-10s %10s %10s %12s %14s %16s\n", "shape", "documents", "seconds", "peak kB",
              "us/document", "kB/doc over one");
  for (auto [shape, name] :
       {std::pair{SiteShape::kChain, "chain"}, std::pair{SiteShape::kWideTree, "wide tree"}}) {
    Measure small;
    for (std::size_t documents : {std::size_t(10000), std::size_t(100000)}) {
      const fs::path site = root / (std::string(name) + "-" + std::to_string(documents));
      const std::string start = zarvinek::testing::WriteSite(site.string(), shape, documents);
      // Warm the page cache, so that every run reads the same way.
      RunOnce(start);
      const Measure m = Best(start);
      std::printf("%-10s %10zu %10.3f %12ld %14.2f %16.3f\n", name, documents, m.seconds, m.peakKb,
                  m.seconds * 1e6 / double(documents),
                  double(m.peakKb - base.peakKb) / double(documents));
      if (documents == 10000) {
        small = m;
      } else {
        std::printf(
            "%-10s growth from 10,000 to 100,000: time x%.1f, memory beyond one "
            "document x%.1f\n",
            name, m.seconds / small.seconds,
            double(m.peakKb - base.peakKb) / double(small.peakKb - base.peakKb));
      }
      std::error_code ignored;
      fs::remove_all(site, ignored);
    }
  }
  return 0;
}
