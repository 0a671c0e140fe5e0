// The plumbing of reading documents ahead of a walk on worker threads, for
// both rule sets: the records of the documents met, the queues of what the
// workers read next, the memory budgets, the hand-over to the walk and the
// workers themselves. What a worker makes of a document (`Prepared`) and how
// it reads one are the rule set's (`LookAhead`, `web::PageLookAhead`).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/check_options.h"
#include "engine/queued_below.h"
#include "engine/worker_crew.h"
#include "platform/file_system.h"
#include "platform/system_resources.h"

namespace zarvinek {

/// The key of a path in the maps of a read-ahead: a 64-bit hash, not the
/// path, since a site of a million documents would otherwise keep every
/// path twice more. Two paths of one hash are told apart where it matters:
/// a record keeps its document's path, and an open test's answer counts
/// only while the file has the version it had when tested.
std::uint64_t ReadAheadKeyOf(std::string_view path);

/// Makes the read-aheads key paths by `keyOf` instead of their hash, so
/// that tests can make paths collide; null restores the hash.
void SetReadAheadKeysForTesting(std::uint64_t (*keyOf)(std::string_view));

/// How much a rule set's documents read ahead may hold, and when sleeping
/// workers are woken for more.
struct ReadAheadBudget {
  /// What the documents that the workers found themselves may hold, held
  /// for the walk, before the workers read only those the walk named...
  std::size_t held;
  /// ...and what those may hold besides.
  std::size_t requested;
  /// Whether the documents found below the one the walk is at (read next)
  /// stop at the budget too, or are always read.
  bool urgentWithinBudget;
  /// Sleeping workers are woken for a queue while the held bytes are below
  /// this many quarters of its budget (4: the budget itself)...
  std::size_t wakeBelowQuarters;
  /// ...and, once the walk has taken a document and freed what it held,
  /// below this many: so that a walk that frees a little at a time does
  /// not wake them for every document.
  std::size_t wakeAfterTakeBelowQuarters;
};

/// The records, queues and workers of one read-ahead. A record goes from
/// queued to being worked on to ready (its `Prepared` held) to taken by
/// the walk; a taken record stays, so that no worker reads its document
/// again. Workers take first the documents found below the one the walk is
/// at (`urgent`), then those the walk named (`requested`), then those they
/// found themselves, newest first, as the walk goes depth first.
///
/// Everything but `stopping` and `Stop` is called with `mutex()` held; the
/// owner's `work` function (run on each worker thread) calls `Serve`. The
/// owner calls `Stop` before anything that its workers use goes.
template <typename Prepared, ReadAheadBudget kBudget>
class ReadAheadQueue final {
 public:
  enum class State : std::uint8_t { kQueued, kWorking, kReady, kTaken };
  struct Record;
  struct Task {
    Record* record;  // a value of `records_`; it does not move while the map lives
    Depth depth;
    bool crawl;  // the document lies on the walk's way: its followed links lead on
  };
  struct Record {
    State state = State::kQueued;
    std::string path;  // of the document, until it is taken
    std::unique_ptr<Prepared> prepared;
    std::size_t heldBytes = 0;
    std::vector<Task> children;  // the documents first found in this one
  };
  /// A document that a worker found in the one it read.
  struct Found {
    std::string path;
    bool crawl;
  };

  /// At most `workers` threads (fewer under a limit on the address space:
  /// `ThreadsThatFit`), started only when there is a task that no idle
  /// worker takes, so that a small site starts few or none.
  ReadAheadQueue(unsigned workers, std::function<void()> work)
      : crew_(ThreadsThatFitNow(workers), std::move(work)) {}
  ~ReadAheadQueue() { Stop(); }
  ReadAheadQueue(const ReadAheadQueue&) = delete;
  ReadAheadQueue& operator=(const ReadAheadQueue&) = delete;

  /// Stops the workers and waits for them; idempotent. Without the lock.
  void Stop() {
    if (!stopped_)
      crew_.StopAndJoin(mutex_);
    stopped_ = true;
  }
  bool stopping() const { return crew_.stopping(); }
  std::size_t workers() const { return crew_.most(); }
  std::mutex& mutex() { return mutex_; }

  /// The record of the document at `path`, made (queued) when there is
  /// none; null when the record of another path of the same hash has the
  /// key: the document is left to the walk.
  Record* RecordOf(std::string_view path) {
    auto [found, added] = records_.try_emplace(ReadAheadKeyOf(path));
    Record& record = found->second;
    if (added)
      record.path = path;
    return record.path == path ? &record : nullptr;
  }

  /// The record of the document at `path`, if there is one.
  Record* FindRecordOf(std::string_view path) {
    auto found = records_.find(ReadAheadKeyOf(path));
    return found != records_.end() && found->second.path == path ? &found->second : nullptr;
  }

  /// How many documents the workers and the walk have met.
  std::size_t RecordsMet() const { return records_.size(); }

  /// Queues `record` to be read next of all, then offers the workers the
  /// tasks.
  void PutFirst(Record& record, Depth depth) {
    if (record.state != State::kQueued)
      return;
    urgent_.push_front({&record, depth, true});
    WakeWorkers();
  }
  /// Queues `record` behind the documents the walk named before.
  /// REQUIRES: a call of `WakeWorkers` follows.
  void PutRequested(Record& record, Depth depth) {
    if (record.state == State::kQueued)
      requested_.push_back({&record, depth, true});
  }
  void ClearRequested() { requested_.clear(); }

  /// Waits, with `lock` released meanwhile, while a worker reads `record`;
  /// then hands the walk what the worker made of it (null when nothing
  /// came of it) and marks it taken. What the workers found below it
  /// becomes what they read next.
  std::unique_ptr<Prepared> Take(std::unique_lock<std::mutex>& lock, Record& record) {
    if (record.state == State::kWorking) {
      walkWaiting_ = true;
      documentReady_.wait(lock, [&] { return record.state != State::kWorking; });
      walkWaiting_ = false;
    }
    std::unique_ptr<Prepared> prepared;
    if (record.state == State::kReady) {
      MakeSubtreeUrgent(record);
      prepared = Drop(record);
      WakeWorkers(kBudget.wakeAfterTakeBelowQuarters);
    }
    record.state = State::kTaken;
    std::string().swap(record.path);
    return prepared;
  }

  /// Marks `record` taken without handing anything over; what it held is
  /// given back to the caller, to be freed once the lock is let go. A
  /// worker reading it goes on, and its work is dropped.
  std::unique_ptr<Prepared> Forget(Record& record) {
    std::unique_ptr<Prepared> prepared = Drop(record);
    record.state = State::kTaken;
    WakeWorkers();
    return prepared;
  }

  /// The loop of a worker thread: the next task, read by `worker` without
  /// the lock (`worker.Prepare(path, task, found)`), handed over, and then
  /// `worker.AfterHandOver()` where the worker has one, also without the
  /// lock, until the run stops.
  /// A shortage of memory or of descriptors leaves the document to the
  /// walk, which meets the shortage there if it lasts.
  template <typename Worker>
  void Serve(Worker& worker) {
    std::vector<Found> found;
    std::unique_lock<std::mutex> lock(mutex_);
    crew_.Arrived();
    Task task;
    while (NextTask(lock, task)) {
      lock.unlock();
      std::unique_ptr<Prepared> prepared;
      found.clear();
      try {
        prepared = worker.Prepare(task.record->path, task, found);
      } catch (const std::bad_alloc&) {
        prepared.reset();
        found.clear();
      } catch (const TooManyOpenFiles&) {
        // Likewise with descriptors: the walk stops if it meets the lack.
        prepared.reset();
        found.clear();
      }
      lock.lock();
      Finish(task, std::move(prepared), found);
      if constexpr (requires { worker.AfterHandOver(); }) {
        lock.unlock();
        try {
          worker.AfterHandOver();
        } catch (const std::bad_alloc&) {
          // Hints only: the walk asks for itself.
        } catch (const TooManyOpenFiles&) {
        }
        lock.lock();
      }
    }
  }

  /// Offers the crew the tasks that a worker may start now.
  void WakeWorkers() { WakeWorkers(kBudget.wakeBelowQuarters); }

 private:
  using RecordMap = std::unordered_map<std::uint64_t, Record, std::hash<std::uint64_t>>;

  void WakeWorkers(std::size_t quarters) {
    auto below = [quarters](std::size_t budget) { return budget / 4 * quarters; };
    std::size_t runnable = 0;
    const bool requestedRoom = heldBytes_ < below(kBudget.held + kBudget.requested);
    if (!kBudget.urgentWithinBudget || requestedRoom)
      runnable += urgent_.size();
    if (requestedRoom)
      runnable += requested_.size();
    if (heldBytes_ < below(kBudget.held))
      runnable += found_.size();
    crew_.Offer(runnable);
  }

  std::unique_ptr<Prepared> Drop(Record& record) {
    heldBytes_ -= record.heldBytes;
    record.heldBytes = 0;
    return std::move(record.prepared);
  }

  bool NextTask(std::unique_lock<std::mutex>& lock, Task& task) {
    for (;;) {
      if (crew_.stopping())
        return false;
      const bool requestedRoom = heldBytes_ < kBudget.held + kBudget.requested;
      std::deque<Task>* from = nullptr;
      if (!urgent_.empty() && (!kBudget.urgentWithinBudget || requestedRoom))
        from = &urgent_;
      else if (!requested_.empty() && requestedRoom)
        from = &requested_;
      else if (!found_.empty() && heldBytes_ < kBudget.held)
        from = &found_;
      if (from == nullptr) {
        crew_.WaitForWork(lock);
        continue;
      }
      task = from->front();
      from->pop_front();
      if (task.record->state == State::kQueued) {
        task.record->state = State::kWorking;
        return true;
      }
    }
  }

  void Finish(const Task& task, std::unique_ptr<Prepared> prepared, std::vector<Found>& found) {
    Record& record = *task.record;
    // Forgotten meanwhile: the work is dropped.
    if (record.state == State::kWorking) {
      record.heldBytes = prepared ? prepared->MemoryUse() : 0;
      heldBytes_ += record.heldBytes;
      record.prepared = std::move(prepared);
      record.state = State::kReady;
    }
    if (walkWaiting_)
      documentReady_.notify_one();
    // Hints only: when memory runs short they are dropped.
    try {
      std::vector<Task> next;
      next.reserve(found.size());
      for (Found& child : found) {
        auto [entry, added] = records_.try_emplace(ReadAheadKeyOf(child.path));
        if (added) {
          entry->second.path = std::move(child.path);
          next.push_back({&entry->second, task.depth + 1, child.crawl});
        }
      }
      found_.insert(found_.begin(), next.begin(), next.end());
      record.children = std::move(next);
      WakeWorkers();
    } catch (const std::bad_alloc&) {
    }
  }

  // The walk is about to give the verdicts of `record`'s links and then
  // goes, depth first, into the documents first found there: the documents
  // that the workers found below it, nearest first, become the next ones
  // to read.
  void MakeSubtreeUrgent(Record& record) {
    CollectQueuedBelow(record, 8 * workers() + 8, subtree_, urgent_,
                       [](const Record& child) { return child.state == State::kQueued; });
    WakeWorkers();
  }

  std::mutex mutex_;  // guards everything below
  std::condition_variable documentReady_;
  RecordMap records_;
  std::deque<Task> urgent_;       // found below the document the walk is at
  std::deque<Task> requested_;    // named by the walk
  std::deque<Task> found_;        // found by the workers; the newest first
  std::vector<Record*> subtree_;  // scratch of MakeSubtreeUrgent
  std::size_t heldBytes_ = 0;     // of the documents that wait for the walk
  bool walkWaiting_ = false;      // on `documentReady_`
  bool stopped_ = false;          // by the owner's thread, which alone stops the crew
  WorkerCrew crew_;               // last: its threads use everything above
};

}  // namespace zarvinek
