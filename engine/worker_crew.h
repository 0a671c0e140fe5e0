#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvinek {

// The worker threads of a look-ahead (the default mode's and web mode's):
// started one at a time when there is a task that no idle worker takes, so
// that a small site starts few or none, woken one per task, since a
// wake-up costs the waking thread a system call, and stopped and joined
// together at the end.
//
// The owner guards the crew with its own mutex, the one its tasks are
// guarded by: every call but `most`, `stopping` and `StopAndJoin` is made
// with that mutex held.
class WorkerCrew {
 public:
  /// A crew of at most `most` threads, each running `work`, which calls
  /// `Arrived` first and `WaitForWork` whenever it finds no task.
  WorkerCrew(unsigned most, std::function<void()> work);
  /// REQUIRES: `StopAndJoin` was called.
  ~WorkerCrew() = default;
  WorkerCrew(const WorkerCrew&) = delete;
  WorkerCrew& operator=(const WorkerCrew&) = delete;

  /// The threads that the crew may have: those started and those it
  /// starts once there is work for them. Lowered when no more threads can
  /// be had.
  std::size_t most() const { return most_.load(std::memory_order_relaxed); }
  bool stopping() const { return stopping_.load(); }

  /// There are `runnable` tasks that a worker may start now: wakes as many
  /// idle workers, less those already woken, and starts threads for the
  /// tasks that neither they nor the threads just started take.
  void Offer(std::size_t runnable);
  /// A started thread begins to look for tasks.
  void Arrived() { --startsPending_; }
  /// In a worker with no task: waits until it is woken (or the crew
  /// stops), with `lock` released meanwhile.
  void WaitForWork(std::unique_lock<std::mutex>& lock);
  /// Stops every worker and waits for them to end; no thread starts after
  /// it. `mutex` is the owner's, not held by the caller.
  void StopAndJoin(std::mutex& mutex);

 private:
  void Start(std::size_t count);

  const std::function<void()> work_;
  std::atomic<bool> stopping_{false};
  std::condition_variable workWaiting_;
  std::size_t idle_ = 0;           // waiting on `workWaiting_`
  std::size_t wakesPending_ = 0;   // of them, woken and not yet running
  std::size_t startsPending_ = 0;  // started, and not yet looking for a task
  // Read by StopAndJoin without the lock, after `stopping_` is set, when
  // no more are started.
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> most_{0};
};

}  // namespace zarvinek
