// When a run with the default number of jobs starts its worker threads, and
// how many: from what the run finds, not from the core count alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace zarvinek {

/// Decides, between the documents of a run, whether workers are worth
/// having now. Workers start only while enough documents are left for
/// them to read ahead, and only for two cores or more, of those the process
/// may run on, free beside the walk's own: one worker beside the walk costs
/// more in the questions it asks twice and in handing documents over than
/// it saves, even on two free cores. The free cores are told by the threads
/// that were ready to run when the run started (so that a site checked in
/// a fraction of a second has its workers early); when they are too few,
/// the time that the cores spend idle is looked at after a while and then
/// now and then, since the machine may grow quieter. As many workers start
/// as there were free cores, at most `most`.
///
/// Whether they pay is then measured on the run itself: after a stretch in
/// which they get ahead (long enough that a site of a few thousand pages,
/// where they pay most, is not stopped for a measure early on, and that
/// the measuring costs the largest sites little), the walk's time per
/// document over a stretch
/// with them is set against its time per document over the next stretch
/// without them (they stop for it). They start again only when the walk
/// was clearly faster with them, and are measured so again after 1,024
/// documents, then after four times as many each time, since the later
/// documents of a site may cost the walk less or more than the earlier;
/// once the walk was not faster with them it goes on alone to the end. Where pages are small and
/// the walk's own part is most of a page's cost, or the walk mostly reaches pages before any worker
/// could read them, workers only add the questions they ask twice and the handing over. The first
/// documents of a run cost the walk more than the later ones (nearly every target is new), so the
/// walk's time is never measured on them.
class WorkerStart {
 public:
  using Clock = std::chrono::steady_clock;
  /// Where the decision looks: the idle cores since it last asked, the
  /// time, and the free cores at the start of the run, as the threads then
  /// ready to run tell them (null, or nothing: not known).
  struct Sources {
    std::function<std::optional<double>()> idleCores;
    std::function<Clock::time_point()> now;
    std::function<std::optional<double>()> freeAtStart;
  };

  static constexpr Clock::duration kFirstLook = std::chrono::milliseconds(40);
  static constexpr Clock::duration kNextLook = std::chrono::milliseconds(100);
  static constexpr std::size_t kLeastDocumentsLeft = 16;
  static constexpr unsigned kFewestWorkers = 2;
  static constexpr std::size_t kDocumentsBeforeWorkers = 32;
  static constexpr std::size_t kDocumentsToGetAhead = 1024;
  static constexpr std::size_t kDocumentsWithWorkers = 256;
  static constexpr std::size_t kDocumentsAlone = 64;
  static constexpr std::size_t kFirstDocumentsKept = 1024;
  /// How much faster per document the walk must be with workers.
  static constexpr double kGainToKeep = 0.9;

  /// For a run that may have up to `most` workers, looking at this
  /// machine (or at the sources that tests set).
  explicit WorkerStart(unsigned most);
  WorkerStart(unsigned most, Sources sources);

  /// Asked between documents while the run has no workers, with
  /// `documentsWalked` documents behind the walk since this object was
  /// made and `documentsLeft` known to be ahead of it: the workers to start
  /// now, or 0.
  unsigned WorkersToStart(std::size_t documentsWalked, std::size_t documentsLeft);

  /// Asked between documents while the run has workers: false when they
  /// are to stop now.
  bool WorkersGoOn(std::size_t documentsWalked);

 private:
  enum class Stage : std::uint8_t {
    kBeforeWorkers,  // the first documents, and until cores are free
    kGettingAhead,   // workers started; not measured yet
    kWithWorkers,    // the walk's time with them measured
    kAlone,          // they stopped; the walk's time alone measured
                     // (then kGettingAhead again, or kDone)
    kDone,           // they did not: the walk goes alone to the end
  };
  unsigned WorkersFor(std::optional<double> freeCores) const;
  unsigned FreeNow(Clock::time_point now);
  // The time per document since `from_`, and a new stretch from here.
  Clock::duration PerDocumentSince(std::size_t documentsWalked, Clock::time_point now);

  const unsigned most_;
  Sources sources_;
  Clock::time_point nextLook_;
  bool lookedAtStart_ = false;
  Stage stage_ = Stage::kBeforeWorkers;
  unsigned started_ = 0;
  std::size_t from_ = 0;  // the documents walked when the stretch began
  Clock::time_point since_;
  Clock::duration withWorkers_{};
  bool aloneMeasured_ = false;  // in kAlone: the measure has begun
  std::size_t keptFor_ = 0;     // documents with workers before they are measured again
};

/// TEST-ONLY: the sources of every WorkerStart made after it (nothing:
/// this machine's again).
void SetWorkerStartSourcesForTesting(std::optional<WorkerStart::Sources> sources);

}  // namespace zarvinek
