#include "engine/worker_start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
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
    std::size_t walked;
    std::size_t left;
    unsigned workers;
  };
  const std::vector<Case> cases = {
      {"four free cores", 7, 4.0, 50ms, 40, 100, 4},
      {"a core idle most of the time counts", 7, 2.8, 50ms, 40, 100, 3},
      {"more idle than it may have", 3, 14.0, 50ms, 40, 100, 3},
      {"two cores: one worker would cost time", 1, 1.0, 50ms, 40, 100, 0},
      {"only one core free beside the walk", 14, 1.5, 50ms, 40, 100, 0},
      {"a busy machine", 14, 0.3, 50ms, 40, 100, 0},
      {"too early to tell", 7, 6.0, 20ms, 40, 100, 0},
      {"the first documents go alone", 7, 6.0, 50ms, 31, 100, 0},
      {"too few documents left", 7, 6.0, 50ms, 40, 15, 0},
      {"the kernel's counts unreadable: every core", 5, std::nullopt, 50ms, 40, 100, 5},
  };
  for (const Case& c : cases) {
    FakeMachine machine;
    machine.idle = c.idle;
    WorkerStart start(c.most, machine.Sources());
    machine.now += c.after;
    EXPECT_EQ(start.WorkersToStart(c.walked, c.left), c.workers) << c.what;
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
    EXPECT_EQ(start.WorkersToStart(40, 100), c.workers) << c.freeAtStart.value_or(-1);
    EXPECT_EQ(machine.samples, 0);
    // Too few then: the idle time measured from the start decides later.
    machine.now += WorkerStart::kFirstLook;
    if (c.workers == 0) {
      EXPECT_EQ(start.WorkersToStart(41, 100), 6u);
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
  EXPECT_EQ(start.WorkersToStart(40, 100), 0u);
  machine.idle = 6.0;
  machine.now += WorkerStart::kNextLook / 2;
  EXPECT_EQ(start.WorkersToStart(41, 100), 0u);
  EXPECT_EQ(machine.samples, 1);
  machine.now += WorkerStart::kNextLook / 2;
  EXPECT_EQ(start.WorkersToStart(42, 100), 6u);
  EXPECT_EQ(machine.samples, 2);
}

// Once started, the workers are measured against the walk alone: a stretch
// with them, then one without; they come back only where the walk was
// clearly faster with them, to be measured again later.
TEST(WorkerStartTest, WorkersStayOnlyWhereTheWalkIsFasterWithThem) {
  struct Case {
    Clock::duration withWorkers;  // per document
    Clock::duration alone;
    bool kept;
  };
  for (const Case& c : {Case{20us, 50us, true}, Case{44us, 50us, true}, Case{46us, 50us, false},
                        Case{60us, 23us, false}}) {
    const auto shown =
        std::to_string(c.withWorkers.count()) + " " + std::to_string(c.alone.count());
    FakeMachine machine;
    machine.idle = 4.0;
    WorkerStart start(7, machine.Sources());
    machine.now += 50ms;
    std::size_t walked = 32;
    ASSERT_EQ(start.WorkersToStart(walked, 100), 4u);
    // Getting ahead: not measured, however slow.
    for (std::size_t i = 0; i < WorkerStart::kDocumentsToGetAhead; ++i) {
      machine.now += 1ms;
      EXPECT_TRUE(start.WorkersGoOn(++walked)) << shown;
    }
    for (std::size_t i = 1; i < WorkerStart::kDocumentsWithWorkers; ++i) {
      machine.now += c.withWorkers;
      EXPECT_TRUE(start.WorkersGoOn(++walked)) << shown;
    }
    machine.now += c.withWorkers;
    EXPECT_FALSE(start.WorkersGoOn(++walked)) << shown;
    // Their stopping takes a while, which is not the walk's.
    machine.now += 50ms;
    EXPECT_EQ(start.WorkersToStart(walked, 100), 0u) << shown;
    for (std::size_t i = 1; i < WorkerStart::kDocumentsAlone; ++i) {
      machine.now += c.alone;
      EXPECT_EQ(start.WorkersToStart(++walked, 100), 0u) << shown;
    }
    machine.now += c.alone;
    EXPECT_EQ(start.WorkersToStart(++walked, 100), c.kept ? 4u : 0u) << shown;
    if (c.kept) {
      // Measured so again after a while.
      const std::size_t until = WorkerStart::kDocumentsToGetAhead +
                                WorkerStart::kFirstDocumentsKept +
                                WorkerStart::kDocumentsWithWorkers - 1;
      for (std::size_t i = 0; i < until; ++i) {
        machine.now += c.withWorkers;
        ASSERT_TRUE(start.WorkersGoOn(++walked)) << shown << " " << i;
      }
      machine.now += c.withWorkers;
      EXPECT_FALSE(start.WorkersGoOn(++walked)) << shown;
    } else {
      // Alone to the end.
      machine.now += 1s;
      walked += 10'000;
      EXPECT_EQ(start.WorkersToStart(walked, 100), 0u) << shown;
    }
  }
}

}  // namespace
}  // namespace zarvinek
