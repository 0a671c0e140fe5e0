#include "platform/system_resources.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zarvinek {
namespace {

TEST(SystemResourcesTest, ThreadsTakeAtMostHalfOfTheAddressSpaceLeft) {
  constexpr std::uint64_t kMiB = 1u << 20;
  struct Case {
    unsigned wanted;
    std::optional<std::uint64_t> spaceLeft;
    std::uint64_t perThread;
    unsigned started;
  };
  const std::vector<Case> cases = {
      {14, std::nullopt, 72 * kMiB, 14},  // no limit
      {14, 4096 * kMiB, 72 * kMiB, 14},   // room for all
      {14, 1000 * kMiB, 72 * kMiB, 6},
      {63, 290 * kMiB, 72 * kMiB, 2},
      {14, 143 * kMiB, 72 * kMiB, 0},  // not even one: the walk reads alone
      {14, 0, 72 * kMiB, 0},           // the limit is reached already
      {0, 4096 * kMiB, 72 * kMiB, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThreadsThatFit(c.wanted, c.spaceLeft, c.perThread), c.started)
        << c.wanted << " wanted, " << (c.spaceLeft ? *c.spaceLeft / kMiB : 0) << " MiB left";
  }
}

// taskset narrows what a run may use: the default jobs follow the mask,
// not the machine's count of cores.
TEST(SystemResourcesTest, DefaultJobsFollowTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned cores = ProcessorCores();
  const unsigned jobs = DefaultJobs();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(cores, 1u);
  EXPECT_EQ(jobs, 1u);
  EXPECT_EQ(ProcessorCores(), unsigned(CPU_COUNT(&before)));
}

}  // namespace
}  // namespace zarvinek
