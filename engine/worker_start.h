// When a run with the default number of jobs starts its worker threads, and
// how many: from what the run finds, not from the core count alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace zarvinek {

/// Decides, between the documents of a run, whether workers are worth
/// starting now. Workers start only while enough documents are left for
/// them to read ahead, and only for two cores or more, of those the process
/// may run on, free beside the walk's own: one worker beside the walk costs
/// more in the questions it asks twice and in handing documents over than
/// it saves, even on two free cores. The first time there are documents
/// enough, the free cores are told by the threads that were ready to run
/// when the run started (so that a site checked in a fraction of a second
/// has its workers from the start); when they are too few, the time that
/// the cores spent idle is measured from then on, and looked at after a
/// while and then now and then, since the machine may grow quieter. As
/// many workers start as there were free cores, at most `most`.
class WorkerStart {
 public:
  using Clock = std::chrono::steady_clock;
  /// Where the decision looks: the idle cores since it last asked, and the
  /// time.
  struct Sources {
    std::function<std::optional<double>()> idleCores;
    std::function<Clock::time_point()> now;
    // The free cores at the start of the run, as the threads then ready to
    // run tell them; null or nothing: not known.
    std::function<std::optional<double>()> freeAtStart;
  };

  static constexpr Clock::duration kFirstLook = std::chrono::milliseconds(40);
  static constexpr Clock::duration kNextLook = std::chrono::milliseconds(100);
  static constexpr std::size_t kLeastDocumentsLeft = 16;
  static constexpr unsigned kFewestWorkers = 2;

  /// For a run that may have up to `most` workers, looking at this
  /// machine (or at the sources that tests set).
  explicit WorkerStart(unsigned most);
  WorkerStart(unsigned most, Sources sources);

  /// The workers to start now, with `documentsLeft` documents known to be
  /// ahead of the walk; 0 while the walk is to go on alone. Once it has
  /// said more than 0 it is not to be asked again.
  unsigned WorkersToStart(std::size_t documentsLeft);

 private:
  unsigned WorkersFor(std::optional<double> freeCores) const;

  const unsigned most_;
  Sources sources_;
  Clock::time_point nextLook_;
  bool lookedAtStart_ = false;
};

/// TEST-ONLY: the sources of every WorkerStart made after it (nothing:
/// this machine's again).
void SetWorkerStartSourcesForTesting(std::optional<WorkerStart::Sources> sources);

}  // namespace zarvinek
