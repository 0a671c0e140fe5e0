#include "platform/idle_cores.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarvinek {
namespace {

using CoreTimes = IdleCores::CoreTimes;

TEST(IdleCoresTest, ReadsTheLinesOfSingleCores) {
  struct Case {
    std::string line;
    std::optional<unsigned> index;
    std::uint64_t idle;
    std::uint64_t total;
  };
  const std::vector<Case> cases = {
      {"cpu3 4705 356 584 3699 23 23 0 0 0 0\n", 3, 3722, 9390},
      {"cpu12 10 0 10 80 0 0 0 0", 12, 80, 100},
      // Old kernels give only four counts.
      {"cpu0 1 2 3 4", 0, 4, 10},
      {"cpu  4705 356 584 3699 23 23 0 0 0 0", std::nullopt, 0, 0},  // all cores together
      {"intr 1234 5 6", std::nullopt, 0, 0},
      {"cpu7 1 2", std::nullopt, 0, 0},
      {"cpux 1 2 3 4", std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<CoreTimes> times = IdleCores::ParseLine(c.line);
    ASSERT_EQ(times.has_value(), c.index.has_value()) << c.line;
    if (!times)
      continue;
    EXPECT_EQ(times->index, *c.index) << c.line;
    EXPECT_EQ(times->idle, c.idle) << c.line;
    EXPECT_EQ(times->total, c.total) << c.line;
  }
}

TEST(IdleCoresTest, SumsTheIdleShareOfEachCore) {
  const std::vector<CoreTimes> before = {{0, 100, 1000}, {1, 100, 1000}, {5, 100, 1000}};
  // Core 0 idle all the time, core 1 half of it, core 5 never.
  EXPECT_DOUBLE_EQ(
      *IdleCores::IdleBetween(before, {{0, 200, 1100}, {1, 150, 1100}, {5, 100, 1100}}), 1.5);
  // A core whose counts started again (taken offline and back) says nothing.
  EXPECT_DOUBLE_EQ(*IdleCores::IdleBetween(before, {{0, 200, 1100}, {1, 5, 50}}), 1.0);
  EXPECT_EQ(IdleCores::IdleBetween(before, before), std::nullopt);
  EXPECT_EQ(IdleCores::IdleBetween({}, before), std::nullopt);
}

TEST(IdleCoresTest, FreeCoresFromTheThreadsReadyToRun) {
  struct Case {
    unsigned mask, online, running;
    double free;
  };
  const std::vector<Case> cases = {
      {4, 16, 1, 3.0},                     // alone: every core of the mask but the caller's
      {4, 16, 9, 1.0},                     // eight others, a quarter of them on the mask
      {4, 4, 3, 1.0},                      // two others on the mask itself
      {15, 15, 23, 0.0},                   // more threads than cores
      {1, 8, 1, 0.0},    {4, 16, 0, 3.0},  // the caller not counted
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(IdleCores::FreeCores(c.mask, c.online, c.running), c.free)
        << c.mask << " of " << c.online << ", " << c.running << " running";
  }
}

// On this machine: some share of the cores that the process may run on,
// never more than all of them.
TEST(IdleCoresTest, SamplesThisMachine) {
  IdleCores cores;
  ASSERT_GE(cores.cores(), 1u);
  volatile unsigned long spin = 0;
  std::optional<double> idle;
  for (int i = 0; i < 200 && !idle; ++i) {
    for (int j = 0; j < 1'000'000; ++j)
      spin = spin + 1;
    idle = cores.SinceLastSample();
  }
  if (!idle)
    GTEST_SKIP() << "the kernel's counts of the cores cannot be read";
  EXPECT_GE(*idle, 0.0);
  EXPECT_LE(*idle, double(cores.cores()));
  ASSERT_TRUE(cores.FreeAtLastSample().has_value());
  EXPECT_LE(*cores.FreeAtLastSample(), double(cores.cores()) - 1.0);
}

}  // namespace
}  // namespace zarvinek
