#include "engine/worker_start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace zarvinek {
namespace {

using namespace std::chrono_literals;
using Clock = WorkerStart::Clock;

// A clock set by the test and the idle cores it says.
struct FakeMachine {
  Clock::time_point now{};
  std::optional<double> idle;
  int samples = 0;
  WorkerStart::Sources Sources() {
    return {[this] {
              ++samples;
              return idle;
            },
            [this] { return now; }, nullptr};
  }
};

TEST(WorkerStartTest, StartsWorkersOnlyWhereTheyCanGain) {
  struct Case {
    const char* what;
    unsigned most;
    std::optional<double> idle;
    Clock::duration after;
    std::size_t documentsLeft;
    unsigned workers;
  };
  const std::vector<Case> cases = {
      {"four free cores", 7, 4.0, 50ms, 100, 4},
      {"a core idle most of the time counts", 7, 2.8, 50ms, 100, 3},
      {"more idle than it may have", 3, 14.0, 50ms, 100, 3},
      {"two cores: one worker would cost time", 1, 1.0, 50ms, 100, 0},
      {"only one core free beside the walk", 14, 1.5, 50ms, 100, 0},
      {"a busy machine", 14, 0.3, 50ms, 100, 0},
      {"too early to tell", 7, 6.0, 20ms, 100, 0},
      {"too few documents left", 7, 6.0, 50ms, 15, 0},
      {"the kernel's counts unreadable: every core", 5, std::nullopt, 50ms, 100, 5},
  };
  for (const Case& c : cases) {
    FakeMachine machine;
    machine.idle = c.idle;
    WorkerStart start(c.most, machine.Sources());
    machine.now += c.after;
    EXPECT_EQ(start.WorkersToStart(c.documentsLeft), c.workers) << c.what;
  }
}

// A run of a fraction of a second cannot wait to measure: the threads
// ready to run when it started tell whether workers have room at once.
TEST(WorkerStartTest, FreeCoresAtTheStartLetWorkersStartAtOnce) {
  struct Case {
    std::optional<double> freeAtStart;
    unsigned workers;
  };
  for (const Case& c : {Case{3.0, 3}, Case{1.2, 0}, Case{std::nullopt, 0}}) {
    FakeMachine machine;
    machine.idle = 6.0;
    WorkerStart::Sources sources = machine.Sources();
    sources.freeAtStart = [&c] { return c.freeAtStart; };
    WorkerStart start(7, sources);
    EXPECT_EQ(start.WorkersToStart(100), c.workers) << c.freeAtStart.value_or(-1);
    EXPECT_EQ(machine.samples, 0);
    // Too few then: the idle time measured from the start decides later.
    machine.now += WorkerStart::kFirstLook;
    if (c.workers == 0) {
      EXPECT_EQ(start.WorkersToStart(100), 6u);
    }
  }
}

// Until workers start, the machine is looked at again now and then, not
// between every two documents.
TEST(WorkerStartTest, LooksAgainAfterAWhile) {
  FakeMachine machine;
  machine.idle = 0.5;
  WorkerStart start(8, machine.Sources());
  machine.now += WorkerStart::kFirstLook;
  EXPECT_EQ(start.WorkersToStart(100), 0u);
  machine.idle = 6.0;
  machine.now += WorkerStart::kNextLook / 2;
  EXPECT_EQ(start.WorkersToStart(100), 0u);
  EXPECT_EQ(machine.samples, 1);
  machine.now += WorkerStart::kNextLook / 2;
  EXPECT_EQ(start.WorkersToStart(100), 6u);
  EXPECT_EQ(machine.samples, 2);
}

}  // namespace
}  // namespace zarvinek
