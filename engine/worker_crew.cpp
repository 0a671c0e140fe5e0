#include "engine/worker_crew.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace zarvinek {

WorkerCrew::WorkerCrew(unsigned most, std::function<void()> work) : work_(std::move(work)) {
  try {
    // Room for them all, so that starting one never moves the others.
    threads_.reserve(most);
    most_ = most;
  } catch (const std::bad_alloc&) {
  }
}

void WorkerCrew::Offer(std::size_t runnable) {
  const std::size_t sleeping = idle_ - std::min(idle_, wakesPending_);
  const std::size_t woken = std::min(runnable, sleeping);
  for (std::size_t i = 0; i < woken; ++i) {
    ++wakesPending_;
    workWaiting_.notify_one();
  }
  // Workers started and not yet looking take the next tasks as well.
  const std::size_t covered = woken + startsPending_;
  if (runnable > covered)
    Start(runnable - covered);
}

void WorkerCrew::WaitForWork(std::unique_lock<std::mutex>& lock) {
  ++idle_;
  workWaiting_.wait(lock);
  --idle_;
  if (wakesPending_ > 0)
    --wakesPending_;
}

void WorkerCrew::StopAndJoin(std::mutex& mutex) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping_.store(true);
  }
  workWaiting_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void WorkerCrew::Start(std::size_t count) {
  if (stopping_.load())
    return;
  count = std::min(count, most() - std::min(most(), threads_.size()));
  try {
    for (std::size_t i = 0; i < count; ++i) {
      threads_.emplace_back(work_);
      ++startsPending_;
    }
  } catch (const std::system_error&) {
    // No more threads to be had: the run goes on with those it got, or
    // with none, the walk reading every document itself.
    most_ = threads_.size();
  } catch (const std::bad_alloc&) {
    most_ = threads_.size();
  }
}

}  // namespace zarvinek
