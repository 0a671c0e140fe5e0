#include "engine/worker_start.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/idle_cores.h"

namespace zarvinek {
namespace {

std::optional<WorkerStart::Sources> sourcesForTesting;

WorkerStart::Sources MachineSources(unsigned most) {
  if (sourcesForTesting)
    return *sourcesForTesting;
  WorkerStart::Sources sources;
  sources.now = [] { return WorkerStart::Clock::now(); };
  // Too few cores to start any: the kernel's counts are never read.
  if (most >= WorkerStart::kFewestWorkers) {
    auto cores = std::make_shared<IdleCores>();
    sources.idleCores = [cores] { return cores->SinceLastSample(); };
    sources.freeAtStart = [cores] { return cores->FreeAtLastSample(); };
  } else {
    sources.idleCores = [] { return std::optional<double>(0.0); };
  }
  return sources;
}

}  // namespace

WorkerStart::WorkerStart(unsigned most) : WorkerStart(most, MachineSources(most)) {}

WorkerStart::WorkerStart(unsigned most, Sources sources)
    : most_(most), sources_(std::move(sources)), nextLook_(sources_.now() + kFirstLook) {}

unsigned WorkerStart::WorkersToStart(std::size_t documentsLeft) {
  if (most_ < kFewestWorkers || documentsLeft < kLeastDocumentsLeft)
    return 0;
  if (!lookedAtStart_) {
    lookedAtStart_ = true;
    // Not known: the first look after a while tells.
    std::optional<double> free = sources_.freeAtStart ? sources_.freeAtStart() : std::nullopt;
    if (unsigned workers = free ? WorkersFor(free) : 0)
      return workers;
  }
  const Clock::time_point now = sources_.now();
  if (now < nextLook_)
    return 0;
  nextLook_ = now + kNextLook;
  return WorkersFor(sources_.idleCores());
}

unsigned WorkerStart::WorkersFor(std::optional<double> freeCores) const {
  // Without the kernel's counts, every core but the walk's is taken for
  // free, as a run that cannot tell has always done.
  const double free = freeCores ? *freeCores : double(most_);
  // A core free for most of the time counts: the counts come in ticks.
  const auto workers = static_cast<unsigned>(std::min(double(most_), std::floor(free + 0.25)));
  return workers >= kFewestWorkers ? workers : 0;
}

void SetWorkerStartSourcesForTesting(std::optional<WorkerStart::Sources> sources) {
  sourcesForTesting = std::move(sources);
}

}  // namespace zarvinek
