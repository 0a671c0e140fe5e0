// How fast web mode reads Markdown pages: every .md and .markdown file that
// Debian's packages install under /usr/share/doc, held in memory (warm),
// each file one call as in a web run, on one core:
//
//   BM_ReadMarkdownPages   the whole reading of a page: cmark-gfm's parse
//                          with GitHub's extensions, the walk over its tree,
//                          the links and the headings' ids gathered;
//   BM_CmarkParseOnly      cmark-gfm's parse alone, for comparison.
//
// Each reports bytes per second, and links per second.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/page_corpus.h"
#include "engine/web/markdown_page.h"
#include "engine/web/site_pages.h"

namespace zarvinek {
namespace {

namespace fs = std::filesystem;

const Pages& GetPages() {
  static const Pages pages = ReadPagesBelow("/usr/share/doc", [](const fs::path& path) {
    return web::HasMarkdownExtension(path.string());
  });
  return pages;
}

bool NeedPages(benchmark::State& state) {
  if (!GetPages().pages.empty())
    return true;
  state.SkipWithError("needs Markdown files under /usr/share/doc");
  return false;
}

void BM_ReadMarkdownPages(benchmark::State& state) {
  if (!NeedPages(state))
    return;
  std::int64_t links = 0;
  web::PageLinks page;
  web::PageAnchors anchors;
  for (auto _ : state) {
    for (const std::string& text : GetPages().pages) {
      page.Clear();
      anchors = web::PageAnchors();
      page.CollectAnchors(&anchors);
      web::ReadMarkdownPage(text, page);
      links += std::int64_t(page.links().size());
    }
  }
  state.SetBytesProcessed(GetPages().bytes * std::int64_t(state.iterations()));
  state.counters["files"] = double(GetPages().pages.size());
  state.counters["links"] = benchmark::Counter(double(links), benchmark::Counter::kIsRate);
}

void BM_CmarkParseOnly(benchmark::State& state) {
  if (!NeedPages(state))
    return;
  cmark_gfm_core_extensions_ensure_registered();
  for (auto _ : state) {
    for (const std::string& text : GetPages().pages) {
      cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
      for (const char* name : {"autolink", "table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
      cmark_parser_feed(parser, text.data(), text.size());
      cmark_node* document = cmark_parser_finish(parser);
      benchmark::DoNotOptimize(document);
      cmark_node_free(document);
      cmark_parser_free(parser);
    }
  }
  state.SetBytesProcessed(GetPages().bytes * std::int64_t(state.iterations()));
}

BENCHMARK(BM_ReadMarkdownPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmarkParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvinek
