// Lookups and additions in a document list of a given size, under both
// comparisons. A lookup must cost the same at 1,000 and at 100,000 entries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/document_list.h"

namespace zarvinek {
namespace {

std::string PathOf(std::int64_t i) {
  return "/usr/share/doc/python3.11/html/library/module" + std::to_string(i) + ".html";
}

// The paths differ in their number, so no addition meets a duplicate and the list ends up with
// exactly `entries` documents.
void FillList(DocumentList& list, std::int64_t entries) {
  for (std::int64_t i = 0; i < entries; ++i)
    AddDocument(list, PathOf(i), false, 1, -1, nullptr, false);
}

void BM_FindDocument(benchmark::State& state, bool caseSensitive) {
  DocumentList list;
  FillList(list, state.range(0));
  std::vector<std::string> probes;
  // Indexes run to twice the list's size, so the probes mix hits and misses: with 1,000 entries, i
  // = 1 gives 7919 % 2000 = 1919, which is not in the list, while i = 13 gives 947, which is.
  for (std::int64_t i = 0; i < 1024; ++i)
    probes.push_back(PathOf((i * 7919) % (state.range(0) * 2)));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindDocument(list, probes[next], caseSensitive));
    // The mask wraps 1023 back to 0 without a division; it works only while the number of probes
    // is a power of two and matches it.
    next = (next + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FindDocumentExact(benchmark::State& state) {
  BM_FindDocument(state, true);
}
void BM_FindDocumentFolded(benchmark::State& state) {
  BM_FindDocument(state, false);
}

void BM_AddDocument(benchmark::State& state) {
  std::vector<std::string> paths;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    paths.push_back(PathOf(i));
  for (auto _ : state) {
    // A fresh list for each iteration keeps every addition a new entry; its destruction is timed
    // too.
    DocumentList list;
    for (const std::string& path : paths)
      AddDocument(list, path, false, 1, -1, nullptr, true);
    benchmark::DoNotOptimize(list.head);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FindDocumentExact)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindDocumentFolded)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_AddDocument)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace zarvinek
