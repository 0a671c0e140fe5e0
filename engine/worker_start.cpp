#include "engine/worker_start.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

unsigned WorkerStart::WorkersToStart(std::size_t documentsWalked, std::size_t documentsLeft) {
  if (most_ < kFewestWorkers || documentsLeft < kLeastDocumentsLeft)
    return 0;
  switch (stage_) {
    case Stage::kBeforeWorkers: {
      if (documentsWalked < kDocumentsBeforeWorkers)
        return 0;
      const Clock::time_point now = sources_.now();
      started_ = FreeNow(now);
      if (started_ > 0) {
        stage_ = Stage::kGettingAhead;
        from_ = documentsWalked;
      }
      return started_;
    }
    case Stage::kAlone: {
      // Measured from the first document after the workers stopped, not
      // over their stopping (their tables and the documents they held are
      // freed then).
      if (!aloneMeasured_) {
        aloneMeasured_ = true;
        PerDocumentSince(documentsWalked, sources_.now());
        return 0;
      }
      if (documentsWalked < from_ + kDocumentsAlone)
        return 0;
      const Clock::time_point now = sources_.now();
      const Clock::duration alone = PerDocumentSince(documentsWalked, now);
      if (double(withWorkers_.count()) < kGainToKeep * double(alone.count())) {
        stage_ = Stage::kGettingAhead;
        from_ = documentsWalked;
        keptFor_ = keptFor_ == 0 ? kFirstDocumentsKept : 4 * keptFor_;
        return started_;
      }
      stage_ = Stage::kDone;
      return 0;
    }
    default:
      return 0;
  }
}

bool WorkerStart::WorkersGoOn(std::size_t documentsWalked) {
  switch (stage_) {
    case Stage::kGettingAhead:
      // Started again after they paid: measured again after a while, the
      // while longer each time.
      if (documentsWalked >= from_ + kDocumentsToGetAhead + keptFor_) {
        stage_ = Stage::kWithWorkers;
        PerDocumentSince(documentsWalked, sources_.now());
      }
      return true;
    case Stage::kWithWorkers:
      if (documentsWalked < from_ + kDocumentsWithWorkers)
        return true;
      withWorkers_ = PerDocumentSince(documentsWalked, sources_.now());
      stage_ = Stage::kAlone;
      aloneMeasured_ = false;
      return false;
    default:
      return true;
  }
}

unsigned WorkerStart::FreeNow(Clock::time_point now) {
  if (!lookedAtStart_) {
    lookedAtStart_ = true;
    // Not known: the first look after a while tells.
    std::optional<double> free = sources_.freeAtStart ? sources_.freeAtStart() : std::nullopt;
    if (unsigned workers = free ? WorkersFor(free) : 0)
      return workers;
  }
  if (now < nextLook_)
    return 0;
  nextLook_ = now + kNextLook;
  return WorkersFor(sources_.idleCores());
}

WorkerStart::Clock::duration WorkerStart::PerDocumentSince(std::size_t documentsWalked,
                                                           Clock::time_point now) {
  const std::size_t walked = std::max<std::size_t>(1, documentsWalked - from_);
  const Clock::duration perDocument = (now - since_) / std::ptrdiff_t(walked);
  from_ = documentsWalked;
  since_ = now;
  return perDocument;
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
