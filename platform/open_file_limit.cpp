#include "platform/open_file_limit.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace zarvinek {
namespace {

// Files open at once: by each worker, and kept by the walk for itself and
// for what the run writes (the result file, the cache of answers).
constexpr std::uint64_t kFilesPerWorker = 2;
constexpr std::uint64_t kFilesForTheWalk = 4;
// A connection to a server holds its socket, and while its name is
// resolved the resolver's pair and its own socket; kept beside them: the
// checker's wake-up pair and a file that TLS reads (its certificates).
constexpr std::uint64_t kFilesPerConnection = 4;
constexpr std::uint64_t kFilesBesideConnections = 3;

// A limit above this leaves room for every worker that --jobs allows
// whatever is open; the descriptors open now are counted only below it.
constexpr std::uint64_t kRoomyLimit = 1 << 16;

std::uint64_t DescriptorsOpenBelow(std::uint64_t limit) {
  std::uint64_t open = 0;
  for (std::uint64_t fd = 0; fd < limit; ++fd)
    open += ::fcntl(int(fd), F_GETFD) != -1;
  return open;
}

// The descriptors this process may still open, or nothing when the limit
// leaves room for whatever a run asks.
std::optional<std::uint64_t> DescriptorsLeft() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kRoomyLimit)
    return std::nullopt;
  const std::uint64_t allowed = limit.rlim_cur;
  return allowed - std::min(allowed, DescriptorsOpenBelow(allowed));
}

}  // namespace

unsigned JobsWithinOpenFileLimit(unsigned jobs) {
  const std::optional<std::uint64_t> left = jobs > 1 ? DescriptorsLeft() : std::nullopt;
  if (!left)
    return std::max(jobs, 1u);
  const std::uint64_t workers =
      *left > kFilesForTheWalk ? (*left - kFilesForTheWalk) / kFilesPerWorker : 0;
  return unsigned(std::min<std::uint64_t>(jobs, workers + 1));
}

int ConnectionsWithinOpenFileLimit(int connections) {
  const std::optional<std::uint64_t> left = DescriptorsLeft();
  if (!left)
    return std::max(connections, 1);
  if (*left <= kFilesBesideConnections) {
    struct rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    throw TooManyOpenFiles({},
                           "no descriptor is left for a connection to a server: too many open "
                           "files (at most " +
                               std::to_string(limit.rlim_cur) +
                               " for this process, ulimit -n); the run stopped there",
                           TooManyOpenFiles::Lack::kConnection, limit.rlim_cur);
  }
  const std::uint64_t fit =
      std::max<std::uint64_t>(1, (*left - kFilesBesideConnections) / kFilesPerConnection);
  return int(std::min<std::uint64_t>(std::uint64_t(std::max(connections, 1)), fit));
}

}  // namespace zarvinek
