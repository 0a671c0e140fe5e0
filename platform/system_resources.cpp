/*
 * Asks the system afresh at each call, keeping nothing: the core count comes from the affinity
 * mask, and ThreadsThatFitNow passes the measured room and the cost of a thread to ThreadsThatFit,
 * which only calculates.
 */
#include "platform/system_resources.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace zarvinek {

unsigned ProcessorCores() {
  unsigned cores = 0;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    cores = unsigned(CPU_COUNT(&set));
  if (cores == 0)
    cores = std::thread::hardware_concurrency();
  // hardware_concurrency may itself return 0 when it cannot tell.
  return cores > 0 ? cores : 1;
}

unsigned DefaultJobs() {
  return ProcessorCores();
}

std::optional<std::uint64_t> AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::nullopt;
  // Stays 0 if statm cannot be read, so the whole limit then counts as left.
  std::uint64_t mapped = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long pages = 0;
    if (std::fscanf(statm, "%lu", &pages) == 1)
      mapped = std::uint64_t(pages) * std::uint64_t(sysconf(_SC_PAGESIZE));
    std::fclose(statm);
  }
  // A limit lowered below what is already mapped would wrap the unsigned subtraction.
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

std::uint64_t AddressSpaceOfAThread() {
  std::uint64_t stack = 8u << 20;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    std::size_t size = 0;
    if (pthread_attr_getstacksize(&attributes, &size) == 0 && size > 0)
      stack = size;
    pthread_attr_destroy(&attributes);
  }
  return stack + (std::uint64_t(8 * sizeof(long)) << 20);
}

unsigned ThreadsThatFit(unsigned wanted, std::optional<std::uint64_t> spaceLeft,
                        std::uint64_t perThread) {
  if (!spaceLeft || perThread == 0)
    return wanted;
  // With 1 GiB left and 72 MiB per thread, 512 / 72 lets 7 of 8 start. The minimum is taken in 64
  // bits, so narrowing cannot cut a large quotient.
  return unsigned(std::min<std::uint64_t>(wanted, *spaceLeft / 2 / perThread));
}

unsigned ThreadsThatFitNow(unsigned wanted) {
  return ThreadsThatFit(wanted, AddressSpaceLeft(), AddressSpaceOfAThread());
}

}  // namespace zarvinek
