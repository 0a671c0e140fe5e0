#include "platform/open_file_limit.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace zarvinek {
namespace {

// Files open at once: by each worker, and kept by the walk for itself and
// for what the run writes (the result file, the cache of answers).
constexpr std::uint64_t kFilesPerWorker = 2;
constexpr std::uint64_t kFilesForTheWalk = 4;

// A limit above this leaves room for every worker that --jobs allows
// whatever is open; the descriptors open now are counted only below it.
constexpr std::uint64_t kRoomyLimit = 1 << 16;

std::uint64_t DescriptorsOpenBelow(std::uint64_t limit) {
  std::uint64_t open = 0;
  for (std::uint64_t fd = 0; fd < limit; ++fd)
    open += ::fcntl(int(fd), F_GETFD) != -1;
  return open;
}

}  // namespace

unsigned JobsWithinOpenFileLimit(unsigned jobs) {
  struct rlimit limit;
  if (jobs <= 1 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kRoomyLimit)
    return std::max(jobs, 1u);
  const std::uint64_t allowed = limit.rlim_cur;
  const std::uint64_t open = DescriptorsOpenBelow(allowed);
  const std::uint64_t left = allowed - std::min(allowed, open);
  const std::uint64_t workers =
      left > kFilesForTheWalk ? (left - kFilesForTheWalk) / kFilesPerWorker : 0;
  return unsigned(std::min<std::uint64_t>(jobs, workers + 1));
}

}  // namespace zarvinek
